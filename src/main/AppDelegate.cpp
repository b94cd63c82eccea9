#include "main/AppDelegate.h"

#include "account/UserOnlineView.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "core/Tracking.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QGuiApplication>
#include <QScreen>

AppDelegate &AppDelegate::shared()
{
    static SingletonHolder<AppDelegate> holder;
    return holder.get();
}

void AppDelegate::installSessionHooks()
{
    TRVLoginUiHooks::setKickingQuestion([](const std::function<void()> &confirm) { UserOnlineView::askModally(confirm); });
    TRVLoginUiHooks::setLogoutIM([] { TRVIMManager::sharedManager().logoutIM(); });
}

void AppDelegate::applicationWillFinishLaunching()
{
    installSessionHooks();
    // The SDK bridge holds the SDK's delegates; the session reaches the SDK through it.
    TRVSDKHelper::installAsSessionPort();
    TRVLoginManager::sharedManager().initMeetingSDK();
    if (!m_trackingRegistered) {
        m_trackingRegistered = true;
        TrackingRepo::shared().registerWithTrackingProvider(std::make_shared<ProbeTrackingProvider>());
    }
    handLoginInfo();
}

bool AppDelegate::handLoginInfo()
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    const bool restored = m.restoreUserInfo();
    if (restored)
        TRVLogs::logLevelInfo(QStringLiteral("handLoginInfo: restored the session of user %1 (%2)")
                                  .arg(m.userInfo()->UserId,
                                       m.userInfo()->Token().isEmpty() ? QStringLiteral("no token") : QStringLiteral("token present")),
                              TRVLogs::TagStartup);
    else
        TRVLogs::logLevelInfo(QStringLiteral("handLoginInfo: no stored session"), TRVLogs::TagStartup);
    return restored;
}

void AppDelegate::applicationDidFinishLaunching()
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    m.setAppStartTime(TRVUtil::getTimeInterval());
    m.setHasToken(m.userInfo() && !m.userInfo()->Token().isEmpty());
    const WindowFactory &factory = m.hasToken() ? m_mainFactory : m_signInFactory;
    if (!factory) {
        TRVLogs::logLevelError(m.hasToken() ? QStringLiteral("no main window is available yet")
                                            : QStringLiteral("no sign-in window is available yet"),
                               TRVLogs::TagStartup);
        return;
    }
    creatWindow(factory());
}

QWidget *AppDelegate::newSignInWindow() { return m_signInFactory ? m_signInFactory() : nullptr; }

void AppDelegate::creatWindow(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    QPointer<QWidget> previous = m_currentWindow;
    m_currentWindow = window;
    if (previous && previous != window)
        previous->close();
}
