#pragma once
// The application's top-level windows as the features see them: the one current window, the
// switch to a new one (creatWindow), and new sign-in and main windows from the factories the
// application installs. The application delegate (main/AppDelegate) implements it and
// AppServices::install() installs it at start-up; the features below src/main (the SDK bridge,
// the account dialogs, the sign-in pages) call it here and never include main/.
//
// Until one is installed, instance() answers a stand-in that has no window and logs each switch
// it is asked for (a start-up that forgot to install it shows in the log, not as a crash).
// Main thread only. The installed pointer is process-wide state (reset between tests); it is not
// owned, and an implementation that goes away uninstalls itself (uninstall).

#include <functional>

class QWidget;

class TRVAppWindows
{
public:
    using WindowFactory = std::function<QWidget *()>;

    virtual ~TRVAppWindows() = default;

    /// The installed implementation, or the logging stand-in.
    static TRVAppWindows &instance();
    /// Installs `windows` (not owned; null uninstalls).
    static void install(TRVAppWindows *windows);
    /// Uninstalls `windows` if it is the installed one (an implementation's destructor calls it).
    static void uninstall(TRVAppWindows *windows);
    static bool isInstalled();

    /// The window the application shows now (null: none).
    virtual QWidget *currentWindow() const = 0;
    /// Forgets the current window without closing it (the caller closes it).
    virtual void setCurrentWindow(QWidget *window) = 0;
    /// Nothing for null; otherwise brings `window` to the front as the active window, centres it,
    /// closes the previous current window and keeps the new one.
    virtual void creatWindow(QWidget *window) = 0;
    /// A new sign-in window from the installed factory (null without one).
    virtual QWidget *newSignInWindow() = 0;
    /// A new main window from the installed factory (null without one).
    virtual QWidget *newMainWindow() = 0;
    /// Replaces the main-window factory (the application installs it; tests replace it).
    virtual void setMainWindowFactory(WindowFactory f) = 0;
};
