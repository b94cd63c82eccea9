#include "uikit/TRVMainWindow.h"

#include "platform/Singletons.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> &registered()
{
    static QPointer<QWidget> w;
    static const bool once = [] {
        Singletons::registerReset([] { registered().clear(); });
        return true;
    }();
    (void)once;
    return w;
}
}  // namespace

void TRVMainWindow::setMainWindow(QWidget *window) { registered() = window ? window->window() : nullptr; }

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
