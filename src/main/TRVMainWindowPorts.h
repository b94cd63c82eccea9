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
#include "core/TRVMessageMeeting.h"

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

    // ---- the meeting window's hooks (defaults: no meeting record, nothing done) ----
    /// The bridge's current meeting record (null when none).
    virtual std::shared_ptr<TRVMessageMeeting> meetingInfo() const { return nullptr; }
    virtual bool isMeetingLocked() const { return false; }
    virtual void setMeetingLocked(bool on) { Q_UNUSED(on); }
    virtual void setIslive(bool on) { Q_UNUSED(on); }
    /// Starts or stops the meeting's live stream (`requestLive:isStart:`).
    virtual void requestLive(const std::shared_ptr<TRVMessageMeeting> &meeting, bool start)
    {
        Q_UNUSED(meeting);
        Q_UNUSED(start);
    }
    /// Mutes the own audio (`MuteAudio`).
    virtual void MuteAudio() {}
    /// The SDK's meeting-action command (0 = success).
    virtual int actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen);
    /// The participant's audio facts: whether muted and the audio status (2 = on); false when gone.
    virtual bool participantAudio(unsigned int userID, bool *muted, int *audioStatus) const;
};

/// The in-meeting page windows (participant control, custom live), built by the page layer.
class TRVControlWindowPort
{
public:
    virtual ~TRVControlWindowPort() = default;
    /// A new window for the page (not shown); owned by the caller, deleted when closed.
    virtual QWidget *openPage(const QString &page) = 0;
    /// Calls the page function `name` with `param` through the window's page bridge.
    virtual void ocCallJs(QWidget *window, const QString &name, const QString &param) = 0;
    /// The control page's broadcast flag ("1" / "0"), through its bridge's StartBroadcast.
    virtual void startBroadcast(QWidget *window, const QString &flag) = 0;
    virtual void reloadWebView(QWidget *window) = 0;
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
    /// `onLiveBlock:` of the main view controller: gives it the live-stream status handler.
    std::function<void(QWidget *view, std::function<void(int status)> handler)> onLiveBlock;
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
    TRVControlWindowPort &controlWindows();
    void setControlWindows(std::shared_ptr<TRVControlWindowPort> port) { m_control = std::move(port); }
    const TRVMainViewHooks &mainView() const { return m_mainView; }
    void setMainView(TRVMainViewHooks hooks) { m_mainView = std::move(hooks); }
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    /// POST through the installed transport.
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);

private:
    std::shared_ptr<TRVMainSdkPort> m_sdk;
    std::shared_ptr<TRVMainMessagingPort> m_messaging;
    std::shared_ptr<TRVControlWindowPort> m_control;
    TRVMainViewHooks m_mainView;
    TRVLoginManager::Poster m_poster;
};
