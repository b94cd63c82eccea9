#pragma once
// The application delegate: the start-up sequence, the restored session, the one top-level window
// of the process and its swaps, launch links, activation and reopen, and the only way the process
// ends.
//
// Start-up, strictly in this order, all on the main thread (applicationWillFinishLaunching):
//   1 "SDKVersion -- <version>" to the console only      11 debug logging on
//   2 terminate handler (logs, flushes the logs)          12-14 log key drawn, "#QRK=" written in
//   3 configuration read and installed                          clear, then the encryption hook
//   4 the session's interface language                    15 "#SystemProfile="
//   5 default "NSApplicationCrashOnExceptions" = YES      16 "loginError" removed
//   6 default "UserAgent"                                 17 "InviteAlterKey" = NO
//   7 writeHeader() becomes the file logger's header      18 meeting SDK set up and authorised
//   8 console logger                                      19 probe tracking provider (once)
//   9 rolling file logger (7 days, 100 files, no reuse)  20 handLoginInfo (the restored session)
//  10 a current log file made sure of
// Every log file begins with the header line and, once the key exists, the "#QRK=" line, in
// clear; each file thus reads on its own.
//
// Nothing waits on the keychain or the network before the first window: the user record's password
// is read only when an archive and a stored account exist, on a worker started before step 1; step
// 20 takes its answer, or leaves it to applicationDidFinishLaunching while it is not in yet.
//
// Ending: Qt's quit-on-last-window-closed is off; the process ends only through the UI kit's one
// quit path (TRVQuitOnUserClose: QCoreApplication::quit(), so logs flush and files close): when the
// user closes the sign-in window (marked by it), and on temp() (the tray's Quit). A window swap, a sign-out or the sign-in step's
// pause never ends it. On the way out (aboutToQuit) "loginError" is removed and the logs flushed.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include "platform/Keychain.h"
#include "uikit/TRVAppWindows.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

class AppDelegate : public QObject, public TRVAppWindows
{
    Q_OBJECT
public:
    static AppDelegate &shared();
    AppDelegate();
    ~AppDelegate() override;

    static constexpr const char *kOpenUrlNotification = "openUrlNotification";

    // ---- start-up ----
    /// The start-up sequence (above). Once per process.
    void applicationWillFinishLaunching();
    /// appStartTime = now, hasToken = the restored record has a token; then opens the main window
    /// (token) or the sign-in window; SIGPIPE ignored; links that arrived before are announced.
    void applicationDidFinishLaunching();
    /// Restores the archived user record into the session; true when one with a token was set.
    /// A record that cannot be read leaves the archive in place.
    bool handLoginInfo();
    /// Starts the keychain read of the user-record password when there is something to decrypt
    /// (called by applicationWillFinishLaunching; public for tests).
    void prefetchUserRecordPassword();
    bool userRecordPasswordPrefetched() const { return m_passwordRead.valid(); }
    /// Tests: the prefetched read has its answer.
    bool userRecordPasswordAnswered() const
    {
        return m_passwordRead.valid() && m_passwordRead.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    /// Start-up measurement: quit at the first window's first paint (before the pages module loads).
    void setQuitAtFirstWindow(bool on) { m_quitAtFirstWindow = on; }
    /// Loads the pages module (applicationDidFinishLaunching queues it after the first window).
    static void loadPagesModule();

    /// The header lines of a new log file: the header line, then the "#QRK=" line when the key exists.
    static QStringList writeHeader();
    /// With TALVORINE_STARTUP_TRACE set: prints `step` with the time since the first call to the
    /// console (bench/startup.sh --trace); otherwise nothing.
    static void startupTrace(const char *step);
    static QString logHeaderLine();
    static QString userAgent();

    // ---- windows ----
    // The features below src/main reach these through TRVAppWindows (installed by AppServices).
    QWidget *currentWindow() const override { return m_currentWindow.data(); }
    void setCurrentWindow(QWidget *window) override { m_currentWindow = window; }
    /// Nothing for null; otherwise brings `window` to the front as the active window, centres it,
    /// closes the previous current window and keeps the new one.
    void creatWindow(QWidget *window) override;
    void setMainWindowFactory(WindowFactory f) override { m_mainFactory = std::move(f); }
    void setSignInWindowFactory(WindowFactory f) { m_signInFactory = std::move(f); }
    bool hasSignInWindowFactory() const { return bool(m_signInFactory); }
    /// A new sign-in window from the installed factory (null without one).
    QWidget *newSignInWindow() override;
    /// A new main window from the installed factory, or null when none is installed.
    QWidget *newMainWindow() override;
    /// Shows `window` (or the current window) and brings it to the front.
    static void showWindow(QWidget *window);
    /// Centres the window's own area (without the window manager's frame) on its screen's
    /// available area, the frame kept inside that area where Qt knows it; a maximised or full-screen
    /// window stays as it is. Right after a window is mapped Qt knows no frame yet, so centring by
    /// the frame placed the first showing higher than every later one (openbox: 7 px, its frame
    /// being 20 above and 5 below): by its own area every showing lands on the same place.
    static void centerWindow(QWidget *window);

    // ---- links ----
    /// Launch links: the first address only; other schemes are ignored (logged); a link with query
    /// items is stored (HostStorage::saveOpenInfo) and announced 0.1 s later through delayMethod,
    /// after the first window when it is not up yet.
    void applicationOpenURLs(const QList<QUrl> &urls);
    void applicationOpenLinkText(const QString &text);
    /// Logs "linkdelayMethod:" and posts "openUrlNotification" with userInfo {"info": items}.
    void delayMethod(const QVariantMap &items);

    // ---- activation, reopen, menus ----
    /// Shows the current window, then checks the proxy (0.5 s later, once for activations in
    /// between): read on a worker, applied on the main thread.
    void applicationDidBecomeActive();
    /// The application's state as Qt reports it: an activation runs applicationDidBecomeActive,
    /// unless it is one of the client's own popups opening (the tray's menu while the windows are
    /// hidden), which shows no window.
    void applicationStateChanged(Qt::ApplicationState state);
    static constexpr qint64 kProxyCheckDelayMs = 500;
    bool isProxyCheckPending() const { return m_proxyCheckRunning; }
    /// A second launch without a link (the Dock icon's place): shows and centres the current window.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    /// Answers NO: the process ends only where the design says (see the header).
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    /// aboutToQuit: removes "loginError" and flushes the logs.
    void applicationWillTerminate();
    /// No Dock on Linux: logs "not supported" and answers nothing.
    QMenu *applicationDockMenu();
    /// No screen-recording settings page to open on Linux: logs "not supported".
    void openSetting();
    /// The application's Quit.
    void temp();
    /// The only place the process is told to end.
    static void quitApplication();

    /// The tray icon with Show and Quit (translated), where the desktop has a tray (null otherwise).
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    void installTrayIcon();
    /// The tray entry's menu: "Show" and "Quit" in the client's language (the caller owns it).
    QMenu *newTrayMenu();
    /// True when a hidden window can be brought back from the desktop (the tray entry): the main
    /// window's close then hides it; without one it minimises it, so the client never runs on
    /// unseen.
    bool canBringBackHiddenWindows() const { return m_tray != nullptr || m_trayForTesting; }
    /// Tests: answer as if the desktop had a tray entry.
    void setTrayForTesting(bool on) { m_trayForTesting = on; }

    /// The session's UI hooks: the signed-in-elsewhere question and the messaging sign-out.
    static void installSessionHooks();

private:
    void announceLink(const QVariantMap &items);

    QPointer<QWidget> m_currentWindow;
    WindowFactory m_mainFactory;
    WindowFactory m_signInFactory;
    bool m_trackingRegistered = false;
    bool m_launched = false;
    bool m_firstWindowUp = false;
    bool m_quitAtFirstWindow = false;
    bool m_proxyCheckRunning = false;
    QList<QVariantMap> m_pendingLinks;
    std::shared_future<Keychain::Result> m_passwordRead;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    bool m_trayForTesting = false;
};
