#pragma once
// What the main window's session needs from pieces built elsewhere, as small interfaces that
// their owners fill at start-up (AppServices), and tests replace:
//
// - TRVMainSdkPort: the meeting SDK bridge (authorisation, SDK sign-in, the current meeting and
//   its flags, the meeting-status and meeting-UI hooks). The default, TRVMainSdkDirect, uses the
//   SDK's public API and the session manager's SDK port until the bridge installs its own.
// - TRVMainMessagingPort: the messaging session (connect with the main window as its delegate).
//   The default logs that no messaging session is available yet.
// - TRVMainViewHooks: the main view controller (made for the window; `initInfo` once the SDK
//   sign-in succeeded). Without hooks the window holds an empty view.
// - The HTTP transport (the session manager's Poster form); null: TRVUtilHttp::postInfo.

#include "core/TRVLoginManager.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TRVMainWindowController;

class TRVMainSdkPort
{
public:
    virtual ~TRVMainSdkPort() = default;
    /// The bridge's authorisation run (`authorizeSDK`).
    virtual void authorizeSDK() = 0;
    /// Adds `controller` (kept weakly, once) as authorisation observer: onVexoSDKAuthReturn and
    /// onVexoSDKLogin reach it.
    virtual void addSDKAuthObserver(TRVMainWindowController *controller) = 0;
    virtual bool isAuthorized() const = 0;
    virtual void sdkAuth(const QString &appKey, const QString &appSecret) = 0;
    virtual void sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe) = 0;
    /// Adds `controller` (weakly, once) as meeting-status observer (onMeetingStatusChange).
    virtual void addSDKMeetingStatusObserver(TRVMainWindowController *controller) = 0;
    /// Makes `controller` the delegate of the SDK's meeting-UI controller.
    virtual void setMeetingUIDelegate(TRVMainWindowController *controller) = 0;
    /// Whether the bridge holds a current meeting record.
    virtual bool hasMeetingInfo() const = 0;
    virtual bool cTokenExpired() const = 0;
    virtual void setCTokenExpired(bool on) = 0;
    /// Leaves the current meeting through the SDK's meeting service (0 = leave).
    virtual void leaveMeetingWithCmd(int cmd) = 0;
};

class TRVMainMessagingPort
{
public:
    virtual ~TRVMainMessagingPort() = default;
    /// Makes `delegate` the messaging session's delegate (onIMStatusReturn) and connects.
    virtual void connectServer(TRVMainWindowController *delegate) = 0;
};

struct TRVMainViewHooks
{
    /// The main view controller for `window` (owned by the window).
    std::function<QWidget *(QWidget *window)> make;
    /// `initInfo` of the main view controller (after the SDK sign-in).
    std::function<void(QWidget *view)> initInfo;
};

/// The installed pieces (process-wide, reset with the other singletons).
class TRVMainWindowPorts
{
public:
    static TRVMainWindowPorts &shared();

    TRVMainSdkPort &sdk();
    void setSdk(std::shared_ptr<TRVMainSdkPort> port) { m_sdk = std::move(port); }
    TRVMainMessagingPort &messaging();
    void setMessaging(std::shared_ptr<TRVMainMessagingPort> port) { m_messaging = std::move(port); }
    const TRVMainViewHooks &mainView() const { return m_mainView; }
    void setMainView(TRVMainViewHooks hooks) { m_mainView = std::move(hooks); }
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    /// POST through the installed transport.
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);

private:
    std::shared_ptr<TRVMainSdkPort> m_sdk;
    std::shared_ptr<TRVMainMessagingPort> m_messaging;
    TRVMainViewHooks m_mainView;
    TRVLoginManager::Poster m_poster;
};
