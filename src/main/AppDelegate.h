#pragma once
// The application delegate: the launch steps of the session (SDK set-up, the probe back end, the
// restored user record), the choice between the main window and the sign-in window, and the one
// top-level window of the application. The rest of the launch sequence (configuration, loggers,
// log key, defaults) and the two windows themselves are added by the start-up and sign-in work;
// until a window's factory is installed, no window of that kind is opened (and that is logged).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget *()>;

    static AppDelegate &shared();

    /// The session's launch steps, in order: initMeetingSDK, the probe tracking back end
    /// (registered once per process), handLoginInfo. Also installs the session's UI hooks.
    void applicationWillFinishLaunching();
    /// appStartTime = now, hasToken = the restored record has a token; then opens the main
    /// window (token) or the sign-in window.
    void applicationDidFinishLaunching();
    /// Restores the archived user record into the session; true when one was restored.
    bool handLoginInfo();

    /// The application's one top-level window (sign-in or main window).
    QWidget *currentWindow() const { return m_currentWindow.data(); }
    void setCurrentWindow(QWidget *window) { m_currentWindow = window; }
    /// Nothing for null; otherwise brings `window` to the front as the active window, centres
    /// it, closes the previous current window and keeps the new one.
    void creatWindow(QWidget *window);

    void setMainWindowFactory(WindowFactory f) { m_mainFactory = std::move(f); }
    void setSignInWindowFactory(WindowFactory f) { m_signInFactory = std::move(f); }
    /// A new sign-in window from the installed factory (null without one).
    QWidget *newSignInWindow();

    /// The session's UI hooks: the signed-in-elsewhere question and the messaging sign-out.
    static void installSessionHooks();

private:
    QPointer<QWidget> m_currentWindow;
    WindowFactory m_mainFactory;
    WindowFactory m_signInFactory;
    bool m_trackingRegistered = false;
};
