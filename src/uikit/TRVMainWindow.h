#pragma once
// Which window is the application's main window: the one dialogs attach to by default and toasts
// appear over. The main window controller registers its window here; while none is registered
// (or it is hidden), the active top-level window that is not a dialog, tool or pop-up counts.

class QWidget;

class TRVMainWindow
{
public:
    static void setMainWindow(QWidget *window);
    /// The main window if it is visible, else null.
    static QWidget *mainWindow();
    /// Where a window's content lives: a QMainWindow's central widget, else the window itself.
    static QWidget *contentView(QWidget *window);
};
