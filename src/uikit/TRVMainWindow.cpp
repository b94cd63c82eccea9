#include "uikit/TRVMainWindow.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace {
/// The registered main window; a reset forgets it.
QPointer<QWidget> &registered()
{
    static SingletonHolder<QPointer<QWidget>> holder;
    return holder.get();
}
}  // namespace

void TRVMainWindow::setMainWindow(QWidget *window)
{
    TRV_ASSERT_MAIN_THREAD();
    registered() = window ? window->window() : nullptr;
}

QWidget *TRVMainWindow::mainWindow()
{
    QWidget *w = registered();
    if (w)
        return w->isVisible() ? w : nullptr;
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        return nullptr;
    const Qt::WindowType type = active->windowType();
    if (type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return nullptr;
    if (active->inherits("KQWindow") || active->inherits("CTToastWindow"))
        return nullptr;
    return active;
}

QWidget *TRVMainWindow::contentView(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *mw = qobject_cast<QMainWindow *>(window))
        return mw->centralWidget() ? mw->centralWidget() : window;
    return window;
}
