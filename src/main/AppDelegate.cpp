#include "main/AppDelegate.h"

#include "uikit/TRVFirstPaint.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVStartupWarmup.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVQuitOnUserClose.h"

#include "main/LaunchLink.h"
#include "main/TRVPageKit.h"

#include "account/UserOnlineView.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"

#include "core/AES.h"
#include "core/HostStorage.h"
#include "core/TRVDevice.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVNetworkService.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUtil.h"
#include "core/Tracking.h"

#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {
void trace(const char *step) { AppDelegate::startupTrace(step); }
}  // namespace

namespace {
bool startupTraceOn()
{
    static const bool on = qEnvironmentVariableIsSet("TALVORINE_STARTUP_TRACE");
    return on;
}

/// With --quit-at-first-window, a window that is not painted within this time still ends the
/// process.
constexpr qint64 kFirstPaintLimitMs = 10000;
}  // namespace

void AppDelegate::startupTrace(const char *step)
{
    if (!startupTraceOn())
        return;
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // The process's processor time beside the wall time: on a busy machine it shows what the
    // steps themselves cost.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "startup %7.1f ms (cpu %6.1f ms)  %s\n", double(clock.nsecsElapsed()) / 1e6,
                 double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, step);
}

namespace {

void onTerminate()
{
    // Crash protection's place: say what happened, get the lines written so far onto disk.
    QString what = QStringLiteral("unknown exception");
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            what = QString::fromLocal8Bit(ex.what());
        } catch (...) {
        }
    } else {
        what = QStringLiteral("terminate without an exception");
    }
    TRVLogs::logLevelError(QStringLiteral("terminate: %1").arg(what), TRVLogs::TagError);
    LogHub::flush();
    std::abort();
}
}  // namespace

AppDelegate &AppDelegate::shared()
{
    static SingletonHolder<AppDelegate> holder;
    return holder.get();
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    TRVAppWindows::uninstall(this);
    delete m_tray;
    delete m_trayMenu;
}

void AppDelegate::installSessionHooks()
{
    TRVLoginUiHooks::setKickingQuestion([](const std::function<void()> &confirm) { UserOnlineView::askModally(confirm); });
    TRVLoginUiHooks::setLogoutIM([] { TRVIMManager::sharedManager().logoutIM(); });
}

// ---- start-up -----------------------------------------------------------------------------------

QString AppDelegate::userAgent()
{
    return QStringLiteral("%1 (%2;%3)")
        .arg(QStringLiteral("Narel/") + TRVDevice::fetchVersion(),
             TRVDevice::SystemName() + QLatin1Char(' ') + TRVDevice::fetchSystemVersion(), TRVDevice::ProductBuildVersion());
}

QString AppDelegate::logHeaderLine()
{
    return QStringLiteral("#AppName=%1#ClientVersion=%2#SystemVersion=%3#Platform=mac#clientId=[%4]#Fileds=datetime|level|tags|message")
        .arg(TRVDevice::displayName(), TRVDevice::fetchVersion(), TRVDevice::fetchSystemVersion(), TRVUtil::uuidString());
}

QStringList AppDelegate::writeHeader()
{
    QStringList lines{logHeaderLine()};
    const QString keyLine = AES::logKeyLine();
    if (!keyLine.isEmpty())
        lines << keyLine;
    return lines;
}

void AppDelegate::prefetchUserRecordPassword()
{
    if (m_passwordRead.valid())
        return;
    // Only when there is something to decrypt: otherwise the keychain is never touched.
    if (HostStorage::fetchAccount().isEmpty() || HostStorage::unarchiveObjForKey(storageUserInfoKey).userType() != QMetaType::QString)
        return;
    TRVUtil::keychainService();  // the bundle read on this thread before the worker uses it
    // Read only: a failure is logged by handLoginInfo on the main thread, after the log encryption
    // has started (a line from here could reach the new log file in clear before it).
    m_passwordRead = std::async(std::launch::async, [] { return HostStorage::readUserRecordPassword(); }).share();
}

void AppDelegate::applicationWillFinishLaunching()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_launched)
        return;
    m_launched = true;
    prefetchUserRecordPassword();
    trace("begin");
    // 1. The SDK's version, to the console only (no logger exists yet).
    std::fprintf(stderr, "SDKVersion -- %s\n", qPrintable(VexoSDK::sharedSDK().getSDKVersionNumber()));
    // 2. Crash protection: an escaped exception is logged and the logs flushed before the abort.
    std::set_terminate(onTerminate);
    trace("1-2 SDK version, terminate handler");
    // 3-4. Configuration and language.
    TRVGetConfig::readConfig();
    TRVLoginManager::sharedManager().setLanguage(TRVDevice::language());
    Bundle::mainBundle().setLanguage(TRVDevice::jsFommartLanguage());
    trace("3-4 configuration, language");
    // 5-6. Registered defaults.
    UserDefaults::standard().registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), true},
                                               {QStringLiteral("UserAgent"), userAgent()}});
    trace("5-6 defaults");
    // 7-10. Loggers; every new file begins with writeHeader()'s lines, written in clear.
    if (!LogHub::fileLogger()) {
        LogHub::addLogger(std::make_shared<ConsoleLogger>());
        auto fileLogger = std::make_shared<RollingFileLogger>();
        fileLogger->setHeaderWriter(&AppDelegate::writeHeader);
        LogHub::addLogger(fileLogger);
        TRVLogs::attachNewFileNotification();
        fileLogger->currentFilePath();
    }
    trace("7-10 loggers");
    // 11. Debug logging.
    TRVLogs::setLogDebug(true);
    // 12-14. Log key drawn, "#QRK=" written in clear, then the encryption hook.
    AES::startLogEncryption();
    trace("11-14 debug switch, log key");
    // 15. System profile.
    TRVLogs::logLevelInfo(QStringLiteral("#SystemProfile=%1").arg(TRVDevice::getSystemProfiler()), TRVLogs::TagStartup);
    trace("15 system profile");
    // 16-17. Stored sign-in error and invitation flag.
    HostStorage::RemoveLoginError();
    HostStorage::setHasInviteAlter(false);
    trace("16-17 flags");
    // 18. Meeting SDK (with the session's UI hooks).
    installSessionHooks();
    // The SDK bridge holds the SDK's delegates; the session reaches the SDK through it.
    TRVSDKHelper::installAsSessionPort();
    TRVLoginManager::sharedManager().initMeetingSDK();
    trace("18 meeting SDK");
    // 19. Probe tracking provider.
    if (!m_trackingRegistered) {
        m_trackingRegistered = true;
        TrackingRepo::shared().registerWithTrackingProvider(std::make_shared<ProbeTrackingProvider>());
    }
    trace("19 tracking");
    // 20. The restored session, at once when the keychain was not asked or has answered already;
    // otherwise applicationDidFinishLaunching takes the answer before it chooses the first window,
    // so that the read goes on while the services are installed instead of holding this step.
    if (!m_passwordRead.valid() || m_passwordRead.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        handLoginInfo();
    trace("20 restored session");
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate, Qt::UniqueConnection);
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged,
                Qt::UniqueConnection);
    }
}

bool AppDelegate::handLoginInfo()
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    const QString account = HostStorage::fetchAccount();
    std::optional<QString> json;
    if (!account.isEmpty() && HostStorage::unarchiveObjForKey(storageUserInfoKey).userType() == QMetaType::QString) {
        const std::optional<QString> password = m_passwordRead.valid()
                                                    ? HostStorage::userRecordPasswordFrom(m_passwordRead.get())
                                                    : HostStorage::userRecordPassword(false);
        if (password)
            json = HostStorage::unarchiveUserRecord(account, *password);
    }
    m_passwordRead = {};
    std::optional<TRVUserInfo> user;
    if (json && !json->isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(json->toUtf8());
        if (doc.isObject())
            user = TRVUserInfo::fromJSON(doc.object());
    }
    if (!user) {
        // The archive stays: the next successful sign-in overwrites it.
        TRVLogs::logLevelInfo(QStringLiteral("handLoginInfo: no stored session"), TRVLogs::TagStartup);
        return false;
    }
    m.setUserInfo(std::make_shared<TRVUserInfo>(*user));
    TRVLogs::logLevelInfo(QStringLiteral("handLoginInfo: restored the session of user %1 (%2)")
                              .arg(user->UserId, user->Token().isEmpty() ? QStringLiteral("no token") : QStringLiteral("token present")),
                          TRVLogs::TagStartup);
    return !user->Token().isEmpty();
}

void AppDelegate::applicationDidFinishLaunching()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_passwordRead.valid()) {
        if (m_passwordRead.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // While the keychain answers: the first window's font, which its first text loads
            // whichever window it is (the font list, the face, the shaper), so that the wait does
            // that work instead of the window's construction after it.
            TRVStartupWarmup::wait();
            QFontMetrics(TRVFont::systemFontOfSize(14)).horizontalAdvance(QStringLiteral("Talvorine"));
            trace("first window's font loaded");
        }
        // Step 20 left the keychain's answer to here (handLoginInfo takes it and forgets it).
        handLoginInfo();
        trace("20 restored session (the keychain answered)");
    }
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    m.setAppStartTime(TRVUtil::getTimeInterval());
    m.setHasToken(m.userInfo() && !m.userInfo()->Token().isEmpty());
    const WindowFactory &factory = m.hasToken() ? m_mainFactory : m_signInFactory;
    // The font configuration, read on a thread of its own since the process started (main.cpp).
    TRVStartupWarmup::wait();
    trace("warm-up done");
    if (!factory) {
        TRVLogs::logLevelError(m.hasToken() ? QStringLiteral("no main window is available yet")
                                            : QStringLiteral("no sign-in window is available yet"),
                               TRVLogs::TagStartup);
    } else {
        creatWindow(factory());
    }
    trace(m.hasToken() ? "first window (main)" : "first window (sign-in)");
    std::signal(SIGPIPE, SIG_IGN);
    m_firstWindowUp = true;
    const QList<QVariantMap> pending = std::exchange(m_pendingLinks, {});
    for (const QVariantMap &items : pending)
        announceLink(items);
    if (m_quitAtFirstWindow || startupTraceOn()) {
        // Start-up measurement: the first window's first paint (painted and flushed). With
        // --quit-at-first-window the process says when (on the monotonic clock, for
        // bench/startup.sh) and ends there; the pages module, loaded after that window, is not
        // part of it.
        const bool quit = m_quitAtFirstWindow;
        const char *kind = m.hasToken() ? "main" : "sign-in";
        TRVFirstPaint::watch(m_currentWindow, [quit, kind] {
            trace("first paint");
            if (!quit)
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first paint at %lld us (%s window)\n",
                         static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000, kind);
            quitApplication();
        });
    }
    if (m_quitAtFirstWindow) {
        // A window that is never painted (or none at all) still ends the measurement.
        Scheduler::instance().after(m_currentWindow ? kFirstPaintLimitMs : 0, this, [] { quitApplication(); });
        return;
    }
    // The pages module (QtWebKit) on the next turn of the event loop: the first window is up and
    // painted first. What asks for pages meanwhile waits for it (TRVPageModule::whenReady).
    if (!TRVPageModule::shared().isReady())
        Scheduler::instance().async(this, [] { loadPagesModule(); });
}

void AppDelegate::loadPagesModule()
{
    TRV_ASSERT_MAIN_THREAD();
    trace("pages module: loading");
    TRVPageModule::shared().load();
    trace("pages module: done");
}

// ---- windows ------------------------------------------------------------------------------------

QWidget *AppDelegate::newSignInWindow() { return m_signInFactory ? m_signInFactory() : nullptr; }

QWidget *AppDelegate::newMainWindow() { return m_mainFactory ? m_mainFactory() : nullptr; }

void AppDelegate::centerWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect own(QPoint(0, 0), window->size());
    own.moveCenter(area.center());
    // The frame as Qt knows it now (none before the window manager framed the window).
    const QRect g = window->geometry();
    const QRect f = window->frameGeometry();
    const QRect frame = own.adjusted(f.left() - g.left(), f.top() - g.top(), f.right() - g.right(), f.bottom() - g.bottom());
    // Kept inside the area (a frame taller or wider than the area keeps its top or left edge, the
    // title bar, inside).
    const int dx = frame.width() > area.width() || frame.left() < area.left() ? area.left() - frame.left()
                   : frame.right() > area.right()                            ? area.right() - frame.right()
                                                                              : 0;
    const int dy = frame.height() > area.height() || frame.top() < area.top() ? area.top() - frame.top()
                   : frame.bottom() > area.bottom()                          ? area.bottom() - frame.bottom()
                                                                              : 0;
    window->setGeometry(own.translated(dx, dy));
}

void AppDelegate::showWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::creatWindow(QWidget *window)
{
    if (!window)
        return;
    showWindow(window);
    centerWindow(window);
    QPointer<QWidget> previous = m_currentWindow;
    m_currentWindow = window;
    if (previous && previous != window)
        previous->close();
}

// ---- links --------------------------------------------------------------------------------------

void AppDelegate::applicationOpenURLs(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    applicationOpenLinkText(urls.first().toString(QUrl::FullyEncoded));
}

void AppDelegate::applicationOpenLinkText(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    const LaunchLink::Result link = LaunchLink::parse(text);
    if (!link.schemeMatches) {
        TRVLogs::logLevelInfo(QStringLiteral("link ignored: %1").arg(link.error), TRVLogs::TagError);
        return;
    }
    if (link.items.isEmpty())
        return;
    if (TRVLogs::wouldLog(TRVLogs::TagError))
        TRVLogs::logLevelInfo(QStringLiteral("link:%1").arg(LaunchLink::redacted(link.items)), TRVLogs::TagError);
    HostStorage::saveOpenInfo(link.items);
    if (!m_firstWindowUp) {
        m_pendingLinks << link.items;
        return;
    }
    announceLink(link.items);
}

void AppDelegate::announceLink(const QVariantMap &items)
{
    Scheduler::instance().after(100, this, [this, items] { delayMethod(items); });
}

void AppDelegate::delayMethod(const QVariantMap &items)
{
    if (TRVLogs::wouldLog(TRVLogs::TagMeetingControl))
        TRVLogs::logLevelInfo(QStringLiteral("linkdelayMethod:%1").arg(LaunchLink::redacted(items)), TRVLogs::TagMeetingControl);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kOpenUrlNotification), nullptr,
                                             {{QStringLiteral("info"), items}});
}

// ---- activation, reopen, ending -----------------------------------------------------------------

void AppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    // On X11 the tray's menu, opened while no window of the client is active, activates the
    // application by itself: the user reaches for Quit or Show there, not for the hidden window
    // (whose showing would also close the menu at once).
    if (state == Qt::ApplicationActive && !QApplication::activePopupWidget())
        applicationDidBecomeActive();
}

void AppDelegate::applicationDidBecomeActive()
{
    TRV_ASSERT_MAIN_THREAD();
    showWindow(m_currentWindow);
    if (m_proxyCheckRunning)
        return;
    m_proxyCheckRunning = true;
    // Half a second later (activations in between share it, and a process that quits at once
    // never starts it), the system proxy is read on a worker (it may run a script) and the
    // result applied here.
    Scheduler::instance().after(kProxyCheckDelayMs, this, [this] {
        auto sys = std::make_shared<std::optional<TRVProxyInfo>>();
        Scheduler::instance().background(this, [sys] { *sys = TRVNetworkService::getSystemProxy(); },
                                         [this, sys] {
                                             m_proxyCheckRunning = false;
                                             TRVNetworkService::handerWebproxyWith(*sys);
                                         });
    });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows);
    showWindow(m_currentWindow);
    centerWindow(m_currentWindow);
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    HostStorage::RemoveLoginError();
    UserDefaults::standard().synchronize();
    LogHub::flush();
}

QMenu *AppDelegate::applicationDockMenu()
{
    TRVLogs::logLevelInfo(QStringLiteral("applicationDockMenu: not supported on this platform"), TRVLogs::TagStartup);
    return nullptr;
}

void AppDelegate::openSetting()
{
    TRVLogs::logLevelInfo(QStringLiteral("openSetting: not supported on this platform"), TRVLogs::TagStartup);
}

void AppDelegate::temp() { quitApplication(); }

void AppDelegate::quitApplication()
{
    TRVQuitOnUserClose::quit(QStringLiteral("application quits"));
}

QMenu *AppDelegate::newTrayMenu()
{
    auto *menu = new QMenu;
    QAction *show = menu->addAction(TRVLocalized(QStringLiteral("Show")));
    connect(show, &QAction::triggered, this, [this] { applicationShouldHandleReopen(true); });
    QAction *quit = menu->addAction(TRVLocalized(QStringLiteral("Quit")));
    connect(quit, &QAction::triggered, this, [this] { temp(); });
    return menu;
}

void AppDelegate::installTrayIcon()
{
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayMenu = newTrayMenu();
    // The application's icon (set at start-up); a tray entry without one would be blank.
    const QIcon icon = QApplication::windowIcon().isNull() ? TRVImages::applicationIcon() : QApplication::windowIcon();
    m_tray = new QSystemTrayIcon(icon);
    m_tray->setToolTip(TRVDevice::displayName());
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            applicationShouldHandleReopen(true);
    });
    m_tray->show();
}
