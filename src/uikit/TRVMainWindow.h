#pragma once
// Which window is the application's main window: the one dialogs attach to by default and toasts
// appear over. The main window controller registers its window here; while none is registered
// (or it is hidden), the active top-level window that is not a dialog, tool or pop-up counts.
// Toasts go to the window in front that can be main (frontMainWindow), which is the registered
// window only while it is the one in front.

#include <QList>
#include <QRect>

class QWidget;

class TRVMainWindow
{
public:
    static void setMainWindow(QWidget *window);
    /// The main window if it is visible, else null.
    static QWidget *mainWindow();
    /// The application's main window in the platform's sense, where toasts appear: the active
    /// top-level window that can be main (not a dialog, tool, pop-up, floating window, KQWindow
    /// or toast window);
    /// while such a panel is active, or nothing is (the active window has just closed and the
    /// platform has not named the next one yet), the window that can be main that came to the
    /// front last (was activated last) and is still shown; else mainWindow().
    /// A meeting window in front is it, also in the turn a window opened over it closes (the
    /// cloud-recording binding window); the registered window is it once it is active again.
    static QWidget *frontMainWindow();
    /// Where a window's content lives: a QMainWindow's central widget, else the window itself.
    static QWidget *contentView(QWidget *window);
    /// The shown panels that overlap `window` (screen rectangles with their frames): the
    /// application's visible top-level windows other than `window` that can never be main (tool,
    /// dialog, floating window, KQWindow), pop-ups, tooltips and toast windows aside.
    static QList<QRect> panelsOver(const QWidget *window);
};
