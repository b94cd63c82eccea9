#pragma once
// The Vexo meeting SDK: our own Linux stand-in of the closed meeting component, with a simulated
// meeting engine behind it (VexoSDKEngine) and its own meeting window (VexoSDKUI).
//
// Root `VexoSDK::sharedSDK()` hands out the services; each service hands out its controllers.
// All objects belong to the SDK and live as long as it does. Use it on the main thread only: a
// public call made from another thread is refused (WrongUsage or an empty value) and logged.
// Calls answer a VexoSDKError (0 = accepted); their results arrive later through the delegates,
// queued on the main thread through the Scheduler (never inside the call).

#include "platform/sdk/VexoSDKDelegates.h"
#include "platform/sdk/VexoSDKTypes.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantList>

#include <memory>

class QWidget;
class VexoSDKEngine;
namespace VexoSDKUI {
class JQConfMainWindow;
}

/// A delegate slot: held weakly when the delegate is also a QObject.
template <typename T>
class VexoSDKDelegateRef
{
public:
    void set(T *d)
    {
        m_ptr = d;
        m_guard = dynamic_cast<QObject *>(d);
        m_guarded = !m_guard.isNull();
    }
    T *get() const
    {
        if (!m_ptr || (m_guarded && m_guard.isNull()))
            return nullptr;
        return m_ptr;
    }

private:
    T *m_ptr = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

/// Base of every service and controller. The SDK is main-thread only: each public call reaches
/// the engine (or its delegate slot) through engine()/bindDelegate() first, and those abort the
/// process when entered from another thread (TRV_ASSERT_MAIN_THREAD).
class VexoSDKServiceBase
{
public:
    explicit VexoSDKServiceBase(VexoSDKEngine &engine) : m_engine(engine) {}
    virtual ~VexoSDKServiceBase() = default;
    VexoSDKServiceBase(const VexoSDKServiceBase &) = delete;
    VexoSDKServiceBase &operator=(const VexoSDKServiceBase &) = delete;

protected:
    /// The engine; main thread only.
    VexoSDKEngine &engine() const;
    /// Sets a delegate slot; main thread only.
    template <typename T>
    VexoSDKError bindDelegate(VexoSDKDelegateRef<T> &slot, T *delegate) const
    {
        engine();
        slot.set(delegate);
        return VexoSDKError_Success;
    }

private:
    VexoSDKEngine &m_engine;
};

// ------------------------------------------------------------------------------------------
class VexoSDKAuthService : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKAuthDelegate *delegate);
    VexoSDKAuthDelegate *delegate() const { return m_delegate.get(); }
    /// Authorises the SDK with the application's key and secret; result: onVexoSDKAuthReturn:.
    VexoSDKError sdkAuth(const QString &appKey, const QString &appSecret);
    bool isAuthorized() const;
    /// Signs the SDK account in; result: onVexoSDKLogin:failReason: (1 signed in, 2 failed).
    VexoSDKError login(const QString &email, const QString &password, bool rememberMe);
    /// Signs out; 0 means onVexoSDKLogout follows.
    VexoSDKError logout();
    bool isLoggedIn() const;

private:
    VexoSDKDelegateRef<VexoSDKAuthDelegate> m_delegate;
};

// ------------------------------------------------------------------------------------------
class VexoSDKMeetingActionController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKMeetingActionControllerDelegate *delegate);
    VexoSDKMeetingActionControllerDelegate *delegate() const { return m_delegate.get(); }
    VexoSDKError actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen);
    /// Ids of everyone in the meeting (the own participant included, waiting room excluded).
    QList<unsigned int> getParticipantsList() const;
    /// The participant, or empty when nobody has this id.
    VexoSDKUserInfoPtr getUserByUserID(unsigned int userID) const;
    VexoSDKError makeHost(unsigned int userID);
    VexoSDKError assignCoHost(unsigned int userID);
    VexoSDKError revokeCoHost(unsigned int userID);
    VexoSDKError expelUser(unsigned int userID);
    VexoSDKError sendChat(const QString &content, unsigned int toUser, int chatType);
    VexoSDKError raiseHand(bool raise, unsigned int userID);
    VexoSDKError allowLocalRecord(bool allow, unsigned int userID);
    VexoSDKError changeUserName(unsigned int userID, const QString &newName);

private:
    VexoSDKDelegateRef<VexoSDKMeetingActionControllerDelegate> m_delegate;
};

class VexoSDKMeetingConfiguration : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError hideSDKButtons(bool hide, int buttonType);
    bool isSDKButtonHidden(int buttonType) const;
    void setHideMainWindowMeetingInfo(bool hide);
    bool isHideMainWindowMeetingInfo() const;
    void setEnableGlobalShortcuts(bool enable);
    bool isEnableGlobalShortcuts() const;
    void setHideChooseSaveRecordingFilePathWindow(bool hide);
    bool isHideChooseSaveRecordingFilePathWindow() const;
    void setDisableToolbarInviteButtonClickOriginAction(bool disable);
    bool isDisableToolbarInviteButtonClickOriginAction() const;
    void setDisableCustomLiveStreamAction(bool disable);
    bool isDisableCustomLiveStreamAction() const;
    void setHideShowKeypadButton(bool hide);
    bool isHideShowKeypadButton() const;
    void setHideMeetingInfoButtonOnVideo(bool hide);
    bool isHideMeetingInfoButtonOnVideo() const;
};

class VexoSDKMeetingUIController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKMeetingUIControllerDelegate *delegate);
    VexoSDKMeetingUIControllerDelegate *delegate() const { return m_delegate.get(); }
    /// Shows or hides a part of the SDK's interface (7 = the settings window). `window`, when
    /// given, receives the window shown. `inPanel` and `frame` are accepted and ignored.
    VexoSDKError showMeetingComponent(int component, QWidget **window, bool show, bool inPanel,
                                      const QRect &frame);
    /// The meeting window while a meeting runs, else null.
    VexoSDKUI::JQConfMainWindow *getMeetingMainWindow() const;

private:
    VexoSDKDelegateRef<VexoSDKMeetingUIControllerDelegate> m_delegate;
};

class VexoSDKASController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKASControllerDelegate *delegate);
    VexoSDKASControllerDelegate *delegate() const { return m_delegate.get(); }
    /// Starts sharing the own screen (display 0 = the main one).
    VexoSDKError startMonitorShare(unsigned int displayID);
    /// Stops the own share.
    VexoSDKError stopShare();
    VexoSDKShareSource getShareSourcebyUserId(unsigned int userID) const;
    /// Who shares now (0 = nobody).
    unsigned int getSharingUserID() const;

private:
    VexoSDKDelegateRef<VexoSDKASControllerDelegate> m_delegate;
};

class VexoSDKRecordController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKMeetingRecordDelegate *delegate);
    VexoSDKMeetingRecordDelegate *delegate() const { return m_delegate.get(); }
    VexoSDKError requestCustomizedLocalRecordingNotification(bool request);
    /// 0 when the participant may record locally, else NoPermission (or WrongUsage outside a
    /// meeting).
    VexoSDKError isSupportLocalRecording(unsigned int userID) const;
    VexoSDKError startRecording();
    VexoSDKError stopRecording();
    bool isRecording() const;

private:
    VexoSDKDelegateRef<VexoSDKMeetingRecordDelegate> m_delegate;
};

class VexoSDKWaitingRoomController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKWaitingRoomDelegate *delegate);
    VexoSDKWaitingRoomDelegate *delegate() const { return m_delegate.get(); }
    QList<unsigned int> getWaitRoomUserList() const;
    VexoSDKUserInfoPtr getWaitingRoomUserInfoByID(unsigned int userID) const;
    VexoSDKError admitToMeeting(unsigned int userID);
    VexoSDKError putInWaitingRoom(unsigned int userID);
    VexoSDKError enableWaitingRoomOnEntry(bool enable);
    bool isEnableWaitingRoomOnEntry() const;

private:
    VexoSDKDelegateRef<VexoSDKWaitingRoomDelegate> m_delegate;
};

class VexoSDKWebinarController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKWebinarControllerDelegate *delegate);
    VexoSDKWebinarControllerDelegate *delegate() const { return m_delegate.get(); }
    VexoSDKError PromoteAttendee2Panelist(unsigned int userID);
    VexoSDKError DepromotePanelist2Attendee(unsigned int userID);
    VexoSDKError AllowAttendeeTalk(unsigned int userID);
    VexoSDKError DisallowAttendeeTalk(unsigned int userID);
    VexoSDKError AllowPanelistStartVideo();
    VexoSDKError DisallowPanelistStartVideo();
    VexoSDKError AllowAttendeeChat();
    VexoSDKError DisallowAttendeeChat();
    /// The webinar's switches; empty outside a webinar.
    std::shared_ptr<const VexoSDKWebinarMeetingStatus> getVexoSDKWebinarMeetingStatus() const;
    QList<unsigned int> getAttendeeList() const;

private:
    VexoSDKDelegateRef<VexoSDKWebinarControllerDelegate> m_delegate;
};

class VexoSDKLiveStreamHelper : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKLiveStreamHelperDelegate *delegate);
    VexoSDKLiveStreamHelperDelegate *delegate() const { return m_delegate.get(); }
    VexoSDKError canStartLiveStream() const;
    VexoSDKError startLiveStreamByURL(const QString &streamURL, const QString &streamKey,
                                      const QString &broadcastURL);
    VexoSDKError stopLiveStream();
    int getLiveStreamStatus() const;

private:
    VexoSDKDelegateRef<VexoSDKLiveStreamHelperDelegate> m_delegate;
};

class VexoSDKH323Helper : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKH323HelperDelegate *delegate);
    VexoSDKH323HelperDelegate *delegate() const { return m_delegate.get(); }
    VexoSDKError calloutH323Device(const H323DeviceInfo &device);
    VexoSDKError cancelCalloutH323();

private:
    VexoSDKDelegateRef<VexoSDKH323HelperDelegate> m_delegate;
};

class VexoSDKQAController : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    /// Every question as a map {"questionID", "senderName", "text", "timeMs", "answered"}.
    QVariantList getAllQuestionList() const;
};

// ------------------------------------------------------------------------------------------
class VexoSDKMeetingService : public VexoSDKServiceBase
{
public:
    explicit VexoSDKMeetingService(VexoSDKEngine &engine);
    ~VexoSDKMeetingService() override;
    VexoSDKError setDelegate(VexoSDKMeetingServiceDelegate *delegate);
    VexoSDKMeetingServiceDelegate *delegate() const { return m_delegate.get(); }

    unsigned int getMeetingStatus() const;
    int getMeetingType() const;
    /// The property as text; a null text when the meeting has none (or outside a meeting).
    QString getMeetingProperty(int property) const;
    VexoSDKError startMeeting(const VexoSDKStartMeetingElements &elements);
    VexoSDKError joinMeeting(const VexoSDKJoinMeetingElements &elements);
    VexoSDKError leaveMeetingWithCmd(int cmd);
    int getConnectionQuality(int component, bool sending) const;

    VexoSDKMeetingActionController *getMeetingActionController() { return &m_action; }
    VexoSDKMeetingConfiguration *getMeetingConfiguration() { return &m_configuration; }
    VexoSDKMeetingUIController *getMeetingUIController() { return &m_ui; }
    VexoSDKASController *getASController() { return &m_as; }
    VexoSDKRecordController *getRecordController() { return &m_record; }
    VexoSDKWaitingRoomController *getWaitingRoomController() { return &m_waitingRoom; }
    VexoSDKWebinarController *getWebinarController() { return &m_webinar; }
    VexoSDKLiveStreamHelper *getLiveStreamHelper() { return &m_liveStream; }
    VexoSDKH323Helper *getH323Helper() { return &m_h323; }
    VexoSDKQAController *getQAController() { return &m_qa; }

private:
    VexoSDKDelegateRef<VexoSDKMeetingServiceDelegate> m_delegate;
    VexoSDKMeetingActionController m_action;
    VexoSDKMeetingConfiguration m_configuration;
    VexoSDKMeetingUIController m_ui;
    VexoSDKASController m_as;
    VexoSDKRecordController m_record;
    VexoSDKWaitingRoomController m_waitingRoom;
    VexoSDKWebinarController m_webinar;
    VexoSDKLiveStreamHelper m_liveStream;
    VexoSDKH323Helper m_h323;
    VexoSDKQAController m_qa;
};

// ---- settings ----
class VexoSDKAudioSetting : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    bool isMuteMicWhenJoinMeetingOn() const;
    VexoSDKError enableMuteMicJoinVoip(bool enable);
    bool isAutoJoinVoipOn() const;
    VexoSDKError enableAutoJoinVoip(bool enable);
};

class VexoSDKVideoSetting : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    bool isMuteMyVideoWhenJoinMeetingOn() const;
    VexoSDKError disableVideoJoinMeeting(bool disable);
};

class VexoSDKRecordSetting : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    /// The folder for local recordings (made when the first recording is written).
    VexoSDKError setRecordingPath(const QString &path);
    QString getRecordingPath() const;
    VexoSDKError chooseRecordingPathWhenMeetingEnd(bool choose);
    bool isChooseRecordingPathWhenMeetingEnd() const;
};

class VexoSDKGeneralSetting : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    bool isEnableConfirmLeavingMeeting() const;
    VexoSDKError enableConfirmLeavingMeeting(bool enable);
    VexoSDKError hideSettingComponent(int component, bool hide);
    bool isSettingComponentHidden(int component) const;
    VexoSDKError setCustomFeedbackURL(const QString &url);
    QString getCustomFeedbackURL() const;
    VexoSDKError enableMeetingSetting(bool enable, int settingCmd);
    bool isMeetingSettingOn(int settingCmd) const;
    VexoSDKError setCustomInviteURL(const QString &url);
    QString getCustomInviteURL() const;
};

class VexoSDKVirtualBGSetting : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    bool isSupportVirtualBG() const;
};

class VexoSDKSettingService : public VexoSDKServiceBase
{
public:
    explicit VexoSDKSettingService(VexoSDKEngine &engine)
        : VexoSDKServiceBase(engine), m_audio(engine), m_video(engine), m_record(engine), m_general(engine),
          m_virtualBG(engine)
    {
    }
    VexoSDKAudioSetting *getAudioSetting() { return &m_audio; }
    VexoSDKVideoSetting *getVideoSetting() { return &m_video; }
    VexoSDKRecordSetting *getRecordSetting() { return &m_record; }
    VexoSDKGeneralSetting *getGeneralSetting() { return &m_general; }
    VexoSDKVirtualBGSetting *getVirtualBGSetting() { return &m_virtualBG; }

private:
    VexoSDKAudioSetting m_audio;
    VexoSDKVideoSetting m_video;
    VexoSDKRecordSetting m_record;
    VexoSDKGeneralSetting m_general;
    VexoSDKVirtualBGSetting m_virtualBG;
};

class VexoSDKNetworkService : public VexoSDKServiceBase
{
public:
    using VexoSDKServiceBase::VexoSDKServiceBase;
    VexoSDKError setDelegate(VexoSDKNetworkSeviceDelegate *delegate);
    VexoSDKNetworkSeviceDelegate *delegate() const { return m_delegate.get(); }
    /// Sets the proxy the SDK connects through; a proxy that wants credentials asks for them
    /// with onProxySettingNotification:.
    VexoSDKError ConfigureProxy(const VexoSDKProxySettings &settings);
    VexoSDKProxySettings getProxySettings() const;

private:
    VexoSDKDelegateRef<VexoSDKNetworkSeviceDelegate> m_delegate;
};

// ------------------------------------------------------------------------------------------
class VexoSDK
{
public:
    /// The process-wide SDK object.
    static VexoSDK &sharedSDK();

    VexoSDK();
    ~VexoSDK();
    VexoSDK(const VexoSDK &) = delete;
    VexoSDK &operator=(const VexoSDK &) = delete;

    /// Prepares the SDK; `customizedUI` asks for a custom interface, which this build does not
    /// offer (the SDK's own meeting window is used either way).
    VexoSDKError initSDK(bool customizedUI);
    bool isInitialized() const;
    /// Switches the SDK's own log (lines through TRVLogs with the SDK tag) on or off;
    /// `fileSizeMB` is kept for the caller's information.
    VexoSDKError enableDefaultLog(bool enable, int fileSizeMB);
    VexoSDKError setVexoDomain(const QString &domain);
    QString getVexoDomain() const;
    QString getSDKVersionNumber() const;

    VexoSDKAuthService *getAuthService();
    VexoSDKMeetingService *getMeetingService();
    VexoSDKSettingService *getSettingService();
    VexoSDKNetworkService *getNetworkService();

    /// The simulated engine (the driver and the SDK's own views use it); main thread only.
    VexoSDKEngine &engine() const;

private:
    std::unique_ptr<VexoSDKEngine> m_engine;
};
