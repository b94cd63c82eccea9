#include "platform/sdk/VexoSDK.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/sdk/VexoSDKEngine.h"

namespace {
SingletonHolder<VexoSDK> g_sdk;
}

// ---- values ----
std::shared_ptr<const VexoSDKWebinarAttendeeStatus> VexoSDKUserInfo::GetWebinarAttendeeStatus() const
{
    if (m_gone || !m_webinarAttendee || m_role != VexoSDKUserRole_Attendee)
        return nullptr;
    return std::make_shared<VexoSDKWebinarAttendeeStatus>(m_canTalk);
}

QVariantMap VexoSDKWebinarMeetingStatus::toVariantMap() const
{
    return {{QStringLiteral("isSupportAttendeeTalk"), supportAttendeeTalk},
            {QStringLiteral("isAllowPanellistStartVideo"), allowPanelistStartVideo},
            {QStringLiteral("isAllowAttendeeChat"), allowAttendeeChat}};
}

// ---- root ----
VexoSDK &VexoSDK::sharedSDK() { return g_sdk.get(); }

VexoSDK::VexoSDK() : m_engine(new VexoSDKEngine) {}
VexoSDK::~VexoSDK() = default;

VexoSDKError VexoSDK::initSDK(bool customizedUI) { return engine().initSDK(customizedUI); }
bool VexoSDK::isInitialized() const { return engine().isInitialized(); }
VexoSDKError VexoSDK::enableDefaultLog(bool enable, int fileSizeMB) { return engine().enableDefaultLog(enable, fileSizeMB); }
VexoSDKError VexoSDK::setVexoDomain(const QString &domain) { return engine().setDomain(domain); }
QString VexoSDK::getVexoDomain() const { return engine().domain(); }
QString VexoSDK::getSDKVersionNumber() const { return QStringLiteral("5.2.0 (stand-in)"); }
VexoSDKAuthService *VexoSDK::getAuthService() { return &engine().authService(); }
VexoSDKMeetingService *VexoSDK::getMeetingService() { return &engine().meetingService(); }
VexoSDKSettingService *VexoSDK::getSettingService() { return &engine().settingService(); }
VexoSDKNetworkService *VexoSDK::getNetworkService() { return &engine().networkService(); }
VexoSDKEngine &VexoSDK::engine() const
{
    TRV_ASSERT_MAIN_THREAD();
    return *m_engine;
}

VexoSDKEngine &VexoSDKServiceBase::engine() const
{
    TRV_ASSERT_MAIN_THREAD();
    return m_engine;
}

// ---- auth ----
VexoSDKError VexoSDKAuthService::setDelegate(VexoSDKAuthDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKAuthService::sdkAuth(const QString &appKey, const QString &appSecret)
{
    return engine().sdkAuth(appKey, appSecret);
}
bool VexoSDKAuthService::isAuthorized() const { return engine().isAuthorized(); }
VexoSDKError VexoSDKAuthService::login(const QString &email, const QString &password, bool rememberMe)
{
    return engine().login(email, password, rememberMe);
}
VexoSDKError VexoSDKAuthService::logout() { return engine().logout(); }
bool VexoSDKAuthService::isLoggedIn() const { return engine().isLoggedIn(); }

// ---- meeting service ----
VexoSDKMeetingService::VexoSDKMeetingService(VexoSDKEngine &engine)
    : VexoSDKServiceBase(engine), m_action(engine), m_configuration(engine), m_ui(engine), m_as(engine),
      m_record(engine), m_waitingRoom(engine), m_webinar(engine), m_liveStream(engine), m_h323(engine), m_qa(engine)
{
}
VexoSDKMeetingService::~VexoSDKMeetingService() = default;

VexoSDKError VexoSDKMeetingService::setDelegate(VexoSDKMeetingServiceDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
unsigned int VexoSDKMeetingService::getMeetingStatus() const { return engine().meetingStatus(); }
int VexoSDKMeetingService::getMeetingType() const { return engine().meetingType(); }
QString VexoSDKMeetingService::getMeetingProperty(int property) const { return engine().meetingProperty(property); }
VexoSDKError VexoSDKMeetingService::startMeeting(const VexoSDKStartMeetingElements &elements)
{
    return engine().startMeeting(elements);
}
VexoSDKError VexoSDKMeetingService::joinMeeting(const VexoSDKJoinMeetingElements &elements)
{
    return engine().joinMeeting(elements);
}
VexoSDKError VexoSDKMeetingService::leaveMeetingWithCmd(int cmd) { return engine().leaveMeeting(cmd); }
int VexoSDKMeetingService::getConnectionQuality(int component, bool sending) const
{
    return engine().connectionQuality(component, sending);
}

// ---- action controller ----
VexoSDKError VexoSDKMeetingActionController::setDelegate(VexoSDKMeetingActionControllerDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKMeetingActionController::actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen)
{
    return engine().actionMeeting(cmd, userID, onScreen);
}
QList<unsigned int> VexoSDKMeetingActionController::getParticipantsList() const { return engine().participantIDs(); }
VexoSDKUserInfoPtr VexoSDKMeetingActionController::getUserByUserID(unsigned int userID) const
{
    return engine().user(userID);
}
VexoSDKError VexoSDKMeetingActionController::makeHost(unsigned int userID) { return engine().makeHost(userID); }
VexoSDKError VexoSDKMeetingActionController::assignCoHost(unsigned int userID) { return engine().setCoHost(userID, true); }
VexoSDKError VexoSDKMeetingActionController::revokeCoHost(unsigned int userID) { return engine().setCoHost(userID, false); }
VexoSDKError VexoSDKMeetingActionController::expelUser(unsigned int userID) { return engine().expelUser(userID); }
VexoSDKError VexoSDKMeetingActionController::sendChat(const QString &content, unsigned int toUser, int chatType)
{
    return engine().sendChat(content, toUser, chatType);
}
VexoSDKError VexoSDKMeetingActionController::raiseHand(bool raise, unsigned int userID)
{
    return engine().raiseHand(raise, userID);
}
VexoSDKError VexoSDKMeetingActionController::allowLocalRecord(bool allow, unsigned int userID)
{
    return engine().allowLocalRecord(allow, userID);
}
VexoSDKError VexoSDKMeetingActionController::changeUserName(unsigned int userID, const QString &newName)
{
    return engine().changeUserName(userID, newName);
}

// ---- configuration ----
#define VEXO_CONFIG_FLAG(Setter, Getter, field)                                                    \
    void VexoSDKMeetingConfiguration::Setter(bool v)                                               \
    {                                                                                              \
        engine().config().field = v;                                                               \
        engine().configChanged();                                                                  \
    }                                                                                              \
    bool VexoSDKMeetingConfiguration::Getter() const { return engine().config().field; }

VEXO_CONFIG_FLAG(setHideMainWindowMeetingInfo, isHideMainWindowMeetingInfo, hideMainWindowMeetingInfo)
VEXO_CONFIG_FLAG(setEnableGlobalShortcuts, isEnableGlobalShortcuts, enableGlobalShortcuts)
VEXO_CONFIG_FLAG(setHideChooseSaveRecordingFilePathWindow, isHideChooseSaveRecordingFilePathWindow,
                 hideChooseSaveRecordingFilePathWindow)
VEXO_CONFIG_FLAG(setDisableToolbarInviteButtonClickOriginAction, isDisableToolbarInviteButtonClickOriginAction,
                 disableToolbarInviteOriginAction)
VEXO_CONFIG_FLAG(setDisableCustomLiveStreamAction, isDisableCustomLiveStreamAction, disableCustomLiveStreamAction)
VEXO_CONFIG_FLAG(setHideShowKeypadButton, isHideShowKeypadButton, hideShowKeypadButton)
VEXO_CONFIG_FLAG(setHideMeetingInfoButtonOnVideo, isHideMeetingInfoButtonOnVideo, hideMeetingInfoButtonOnVideo)
#undef VEXO_CONFIG_FLAG

VexoSDKError VexoSDKMeetingConfiguration::hideSDKButtons(bool hide, int buttonType)
{
    if (auto forced = engine().takeForcedError(QStringLiteral("hideSDKButtons")))
        return static_cast<VexoSDKError>(*forced);
    switch (buttonType) {
    case VexoSDKButtonType_Audio:
    case VexoSDKButtonType_Video:
    case VexoSDKButtonType_Participants:
    case VexoSDKButtonType_Share:
    case VexoSDKButtonType_Record:
    case VexoSDKButtonType_Invite:
    case VexoSDKButtonType_More:
    case VexoSDKButtonType_Leave:
    case VexoSDKButtonType_BreakoutRooms:
    case VexoSDKButtonType_Summary:
    case VexoSDKButtonType_Captions:
        break;
    default:
        return VexoSDKError_InvalidParameter;
    }
    if (hide)
        engine().config().hiddenButtons.insert(buttonType);
    else
        engine().config().hiddenButtons.remove(buttonType);
    engine().configChanged();
    return VexoSDKError_Success;
}
bool VexoSDKMeetingConfiguration::isSDKButtonHidden(int buttonType) const
{
    return engine().config().hiddenButtons.contains(buttonType);
}

// ---- UI controller ----
VexoSDKError VexoSDKMeetingUIController::setDelegate(VexoSDKMeetingUIControllerDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKMeetingUIController::showMeetingComponent(int component, QWidget **window, bool show,
                                                              bool inPanel, const QRect &frame)
{
    Q_UNUSED(inPanel);
    Q_UNUSED(frame);
    return engine().showMeetingComponent(component, window, show);
}
VexoSDKUI::JQConfMainWindow *VexoSDKMeetingUIController::getMeetingMainWindow() const
{
    return engine().meetingWindow();
}

// ---- share ----
VexoSDKError VexoSDKASController::setDelegate(VexoSDKASControllerDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKASController::startMonitorShare(unsigned int displayID) { return engine().startSelfShare(displayID); }
VexoSDKError VexoSDKASController::stopShare() { return engine().stopSelfShare(); }
VexoSDKShareSource VexoSDKASController::getShareSourcebyUserId(unsigned int userID) const
{
    VexoSDKShareSource s;
    if (userID != 0 && engine().sharingUserID() == userID) {
        s.userID = userID;
        s.isSharing = true;
        s.sourceName = QStringLiteral("Screen");
    }
    return s;
}
unsigned int VexoSDKASController::getSharingUserID() const { return engine().sharingUserID(); }

// ---- record ----
VexoSDKError VexoSDKRecordController::setDelegate(VexoSDKMeetingRecordDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKRecordController::requestCustomizedLocalRecordingNotification(bool request)
{
    return engine().requestCustomizedRecordingNotification(request);
}
VexoSDKError VexoSDKRecordController::isSupportLocalRecording(unsigned int userID) const
{
    return engine().isSupportLocalRecording(userID);
}
VexoSDKError VexoSDKRecordController::startRecording() { return engine().startRecording(); }
VexoSDKError VexoSDKRecordController::stopRecording() { return engine().stopRecording(); }
bool VexoSDKRecordController::isRecording() const { return engine().isRecording(); }

// ---- waiting room ----
VexoSDKError VexoSDKWaitingRoomController::setDelegate(VexoSDKWaitingRoomDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
QList<unsigned int> VexoSDKWaitingRoomController::getWaitRoomUserList() const { return engine().waitingRoomIDs(); }
VexoSDKUserInfoPtr VexoSDKWaitingRoomController::getWaitingRoomUserInfoByID(unsigned int userID) const
{
    return engine().waitingRoomUser(userID);
}
VexoSDKError VexoSDKWaitingRoomController::admitToMeeting(unsigned int userID) { return engine().admitToMeeting(userID); }
VexoSDKError VexoSDKWaitingRoomController::putInWaitingRoom(unsigned int userID) { return engine().putInWaitingRoom(userID); }
VexoSDKError VexoSDKWaitingRoomController::enableWaitingRoomOnEntry(bool enable)
{
    return engine().enableWaitingRoomOnEntry(enable);
}
bool VexoSDKWaitingRoomController::isEnableWaitingRoomOnEntry() const { return engine().isWaitingRoomOnEntry(); }

// ---- webinar ----
VexoSDKError VexoSDKWebinarController::setDelegate(VexoSDKWebinarControllerDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKWebinarController::PromoteAttendee2Panelist(unsigned int userID) { return engine().promoteAttendee(userID); }
VexoSDKError VexoSDKWebinarController::DepromotePanelist2Attendee(unsigned int userID)
{
    return engine().depromotePanelist(userID);
}
VexoSDKError VexoSDKWebinarController::AllowAttendeeTalk(unsigned int userID) { return engine().setAttendeeTalk(userID, true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeTalk(unsigned int userID)
{
    return engine().setAttendeeTalk(userID, false);
}
VexoSDKError VexoSDKWebinarController::AllowPanelistStartVideo() { return engine().setPanelistStartVideo(true); }
VexoSDKError VexoSDKWebinarController::DisallowPanelistStartVideo() { return engine().setPanelistStartVideo(false); }
VexoSDKError VexoSDKWebinarController::AllowAttendeeChat() { return engine().setAttendeeChat(true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeChat() { return engine().setAttendeeChat(false); }
std::shared_ptr<const VexoSDKWebinarMeetingStatus> VexoSDKWebinarController::getVexoSDKWebinarMeetingStatus() const
{
    return engine().webinarStatus();
}
QList<unsigned int> VexoSDKWebinarController::getAttendeeList() const { return engine().attendeeIDs(); }

// ---- live stream ----
VexoSDKError VexoSDKLiveStreamHelper::setDelegate(VexoSDKLiveStreamHelperDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKLiveStreamHelper::canStartLiveStream() const { return engine().canStartLiveStream(); }
VexoSDKError VexoSDKLiveStreamHelper::startLiveStreamByURL(const QString &streamURL, const QString &streamKey,
                                                           const QString &broadcastURL)
{
    return engine().startLiveStream(streamURL, streamKey, broadcastURL);
}
VexoSDKError VexoSDKLiveStreamHelper::stopLiveStream() { return engine().stopLiveStream(); }
int VexoSDKLiveStreamHelper::getLiveStreamStatus() const { return engine().liveStreamStatus(); }

// ---- H.323 ----
VexoSDKError VexoSDKH323Helper::setDelegate(VexoSDKH323HelperDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKH323Helper::calloutH323Device(const H323DeviceInfo &device) { return engine().calloutH323(device); }
VexoSDKError VexoSDKH323Helper::cancelCalloutH323() { return engine().cancelCalloutH323(); }

// ---- Q&A ----
QVariantList VexoSDKQAController::getAllQuestionList() const { return engine().questions(); }

// ---- settings ----
bool VexoSDKAudioSetting::isMuteMicWhenJoinMeetingOn() const { return engine().settings().muteMicWhenJoin; }
VexoSDKError VexoSDKAudioSetting::enableMuteMicJoinVoip(bool enable)
{
    engine().settings().muteMicWhenJoin = enable;
    return VexoSDKError_Success;
}
bool VexoSDKAudioSetting::isAutoJoinVoipOn() const { return engine().settings().autoJoinVoip; }
VexoSDKError VexoSDKAudioSetting::enableAutoJoinVoip(bool enable)
{
    engine().settings().autoJoinVoip = enable;
    return VexoSDKError_Success;
}

bool VexoSDKVideoSetting::isMuteMyVideoWhenJoinMeetingOn() const { return engine().settings().videoOffWhenJoin; }
VexoSDKError VexoSDKVideoSetting::disableVideoJoinMeeting(bool disable)
{
    engine().settings().videoOffWhenJoin = disable;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKRecordSetting::setRecordingPath(const QString &path)
{
    if (auto forced = engine().takeForcedError(QStringLiteral("setRecordingPath")))
        return static_cast<VexoSDKError>(*forced);
    if (path.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    engine().settings().recordingPath = path;
    return VexoSDKError_Success;
}
QString VexoSDKRecordSetting::getRecordingPath() const { return engine().recordingFolder(); }
VexoSDKError VexoSDKRecordSetting::chooseRecordingPathWhenMeetingEnd(bool choose)
{
    engine().settings().chooseRecordingPathWhenMeetingEnd = choose;
    return VexoSDKError_Success;
}
bool VexoSDKRecordSetting::isChooseRecordingPathWhenMeetingEnd() const
{
    return engine().settings().chooseRecordingPathWhenMeetingEnd;
}

bool VexoSDKGeneralSetting::isEnableConfirmLeavingMeeting() const { return engine().settings().confirmLeavingMeeting; }
VexoSDKError VexoSDKGeneralSetting::enableConfirmLeavingMeeting(bool enable)
{
    engine().settings().confirmLeavingMeeting = enable;
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKGeneralSetting::hideSettingComponent(int component, bool hide)
{
    if (component < VexoSDKSettingComponent_General || component > VexoSDKSettingComponent_Shortcuts)
        return VexoSDKError_InvalidParameter;
    if (hide)
        engine().settings().hiddenSettingComponents.insert(component);
    else
        engine().settings().hiddenSettingComponents.remove(component);
    engine().configChanged();
    return VexoSDKError_Success;
}
bool VexoSDKGeneralSetting::isSettingComponentHidden(int component) const
{
    return engine().settings().hiddenSettingComponents.contains(component);
}
VexoSDKError VexoSDKGeneralSetting::setCustomFeedbackURL(const QString &url)
{
    engine().settings().customFeedbackURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomFeedbackURL() const { return engine().settings().customFeedbackURL; }
VexoSDKError VexoSDKGeneralSetting::enableMeetingSetting(bool enable, int settingCmd)
{
    if (settingCmd < VexoSDKSettingCmd_AutoCopyInviteLink || settingCmd > VexoSDKSettingCmd_MuteOnEntry)
        return VexoSDKError_InvalidParameter;
    if (enable)
        engine().settings().meetingSettingsOn.insert(settingCmd);
    else
        engine().settings().meetingSettingsOn.remove(settingCmd);
    if (settingCmd == VexoSDKSettingCmd_MuteOnEntry)
        return engine().actionMeeting(enable ? VexoSDKActionCmd_MuteOnEntryOn : VexoSDKActionCmd_MuteOnEntryOff, 0, false);
    return VexoSDKError_Success;
}
bool VexoSDKGeneralSetting::isMeetingSettingOn(int settingCmd) const
{
    return engine().settings().meetingSettingsOn.contains(settingCmd);
}
VexoSDKError VexoSDKGeneralSetting::setCustomInviteURL(const QString &url)
{
    engine().settings().customInviteURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomInviteURL() const { return engine().settings().customInviteURL; }

bool VexoSDKVirtualBGSetting::isSupportVirtualBG() const { return engine().settings().supportVirtualBG; }

// ---- network ----
VexoSDKError VexoSDKNetworkService::setDelegate(VexoSDKNetworkSeviceDelegate *delegate)
{
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKNetworkService::ConfigureProxy(const VexoSDKProxySettings &settings)
{
    return engine().configureProxy(settings);
}
VexoSDKProxySettings VexoSDKNetworkService::getProxySettings() const { return engine().proxySettings(); }
