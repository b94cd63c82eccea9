#include "uikit/TRVMainWindow.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace {
/// The registered main window and the windows that were main in front, the latest first; a reset
/// forgets them (and stops following the activations).
struct State
{
    State()
    {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::focusWindowChanged, &context, [this] {
                QWidget *active = QApplication::activeWindow();
                if (canBeMain(active))
                    cameToFront(active);
            });
    }
    static bool canBeMain(QWidget *w)
    {
        if (!w || !w->isVisible())
            return false;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Dialog
            || type == Qt::Sheet || type == Qt::Drawer)
            return false;
        // A window raised above the normal level (a floating panel such as the check-in window,
        // TRVWindowLevel) is a panel too: it never becomes main.
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return false;
        return !w->inherits("KQWindow") && !w->inherits("CTToastWindow");
    }
    void cameToFront(QWidget *w)
    {
        fronts.removeAll(w);
        fronts.removeAll(nullptr);
        fronts.prepend(w);
        while (fronts.size() > kFrontsKept)
            fronts.removeLast();
    }
    /// The window that came to the front last of those still shown that can be main.
    QWidget *latestShownFront() const
    {
        for (const QPointer<QWidget> &w : fronts)
            if (canBeMain(w))
                return w;
        return nullptr;
    }
    static constexpr int kFrontsKept = 16;
    QPointer<QWidget> registered;
    QList<QPointer<QWidget>> fronts;
    QObject context;  // the activation connection ends with the state
};

State &state()
{
    static SingletonHolder<State> holder;
    return holder.get();
}
}  // namespace

void TRVMainWindow::setMainWindow(QWidget *window)
{
    TRV_ASSERT_MAIN_THREAD();
    state().registered = window ? window->window() : nullptr;
}

QWidget *TRVMainWindow::mainWindow()
{
    QWidget *w = state().registered;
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

QWidget *TRVMainWindow::frontMainWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    State &s = state();
    QWidget *active = QApplication::activeWindow();
    if (State::canBeMain(active)) {
        s.cameToFront(active);
        return active;
    }
    // Nothing that can be main is active: a panel is, or the active window has just closed (the
    // platform names the next one later). The window in front then is the one that came to the
    // front last and is still shown: the meeting window once a window opened over it has closed.
    if (QWidget *front = s.latestShownFront())
        return front;
    return mainWindow();
}

QList<QRect> TRVMainWindow::panelsOver(const QWidget *window)
{
    TRV_ASSERT_MAIN_THREAD();
    QList<QRect> out;
    if (!window)
        return out;
    const QRect area = window->frameGeometry();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->isMinimized() || State::canBeMain(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || w->inherits("CTToastWindow"))
            continue;
        const QRect r = w->frameGeometry();
        if (r.intersects(area))
            out << r;
    }
    return out;
}

QWidget *TRVMainWindow::contentView(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *mw = qobject_cast<QMainWindow *>(window))
        return mw->centralWidget() ? mw->centralWidget() : window;
    return window;
}
