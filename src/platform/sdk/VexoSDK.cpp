#include "platform/sdk/VexoSDK.h"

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

VexoSDKError VexoSDK::initSDK(bool customizedUI) { return m_engine->initSDK(customizedUI); }
bool VexoSDK::isInitialized() const { return m_engine->isInitialized(); }
VexoSDKError VexoSDK::enableDefaultLog(bool enable, int fileSizeMB) { return m_engine->enableDefaultLog(enable, fileSizeMB); }
VexoSDKError VexoSDK::setVexoDomain(const QString &domain) { return m_engine->setDomain(domain); }
QString VexoSDK::getVexoDomain() const { return m_engine->domain(); }
QString VexoSDK::getSDKVersionNumber() const { return QStringLiteral("5.2.0 (stand-in)"); }
VexoSDKAuthService *VexoSDK::getAuthService() { return &m_engine->authService(); }
VexoSDKMeetingService *VexoSDK::getMeetingService() { return &m_engine->meetingService(); }
VexoSDKSettingService *VexoSDK::getSettingService() { return &m_engine->settingService(); }
VexoSDKNetworkService *VexoSDK::getNetworkService() { return &m_engine->networkService(); }
VexoSDKEngine &VexoSDK::engine() { return *m_engine; }

// ---- auth ----
VexoSDKError VexoSDKAuthService::setDelegate(VexoSDKAuthDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKAuthService::sdkAuth(const QString &appKey, const QString &appSecret)
{
    return m_engine.sdkAuth(appKey, appSecret);
}
bool VexoSDKAuthService::isAuthorized() const { return m_engine.isAuthorized(); }
VexoSDKError VexoSDKAuthService::login(const QString &email, const QString &password, bool rememberMe)
{
    return m_engine.login(email, password, rememberMe);
}
VexoSDKError VexoSDKAuthService::logout() { return m_engine.logout(); }
bool VexoSDKAuthService::isLoggedIn() const { return m_engine.isLoggedIn(); }

// ---- meeting service ----
VexoSDKMeetingService::VexoSDKMeetingService(VexoSDKEngine &engine)
    : VexoSDKServiceBase(engine), m_action(engine), m_configuration(engine), m_ui(engine), m_as(engine),
      m_record(engine), m_waitingRoom(engine), m_webinar(engine), m_liveStream(engine), m_h323(engine), m_qa(engine)
{
}
VexoSDKMeetingService::~VexoSDKMeetingService() = default;

VexoSDKError VexoSDKMeetingService::setDelegate(VexoSDKMeetingServiceDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
unsigned int VexoSDKMeetingService::getMeetingStatus() const { return m_engine.meetingStatus(); }
int VexoSDKMeetingService::getMeetingType() const { return m_engine.meetingType(); }
QString VexoSDKMeetingService::getMeetingProperty(int property) const { return m_engine.meetingProperty(property); }
VexoSDKError VexoSDKMeetingService::startMeeting(const VexoSDKStartMeetingElements &elements)
{
    return m_engine.startMeeting(elements);
}
VexoSDKError VexoSDKMeetingService::joinMeeting(const VexoSDKJoinMeetingElements &elements)
{
    return m_engine.joinMeeting(elements);
}
VexoSDKError VexoSDKMeetingService::leaveMeetingWithCmd(int cmd) { return m_engine.leaveMeeting(cmd); }
int VexoSDKMeetingService::getConnectionQuality(int component, bool sending) const
{
    return m_engine.connectionQuality(component, sending);
}

// ---- action controller ----
VexoSDKError VexoSDKMeetingActionController::setDelegate(VexoSDKMeetingActionControllerDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKMeetingActionController::actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen)
{
    return m_engine.actionMeeting(cmd, userID, onScreen);
}
QList<unsigned int> VexoSDKMeetingActionController::getParticipantsList() const { return m_engine.participantIDs(); }
VexoSDKUserInfoPtr VexoSDKMeetingActionController::getUserByUserID(unsigned int userID) const
{
    return m_engine.user(userID);
}
VexoSDKError VexoSDKMeetingActionController::makeHost(unsigned int userID) { return m_engine.makeHost(userID); }
VexoSDKError VexoSDKMeetingActionController::assignCoHost(unsigned int userID) { return m_engine.setCoHost(userID, true); }
VexoSDKError VexoSDKMeetingActionController::revokeCoHost(unsigned int userID) { return m_engine.setCoHost(userID, false); }
VexoSDKError VexoSDKMeetingActionController::expelUser(unsigned int userID) { return m_engine.expelUser(userID); }
VexoSDKError VexoSDKMeetingActionController::sendChat(const QString &content, unsigned int toUser, int chatType)
{
    return m_engine.sendChat(content, toUser, chatType);
}
VexoSDKError VexoSDKMeetingActionController::raiseHand(bool raise, unsigned int userID)
{
    return m_engine.raiseHand(raise, userID);
}
VexoSDKError VexoSDKMeetingActionController::allowLocalRecord(bool allow, unsigned int userID)
{
    return m_engine.allowLocalRecord(allow, userID);
}
VexoSDKError VexoSDKMeetingActionController::changeUserName(unsigned int userID, const QString &newName)
{
    return m_engine.changeUserName(userID, newName);
}

// ---- configuration ----
#define VEXO_CONFIG_FLAG(Setter, Getter, field)                                                    \
    void VexoSDKMeetingConfiguration::Setter(bool v)                                               \
    {                                                                                              \
        m_engine.config().field = v;                                                               \
        m_engine.configChanged();                                                                  \
    }                                                                                              \
    bool VexoSDKMeetingConfiguration::Getter() const { return m_engine.config().field; }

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
    if (auto forced = m_engine.takeForcedError(QStringLiteral("hideSDKButtons")))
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
        m_engine.config().hiddenButtons.insert(buttonType);
    else
        m_engine.config().hiddenButtons.remove(buttonType);
    m_engine.configChanged();
    return VexoSDKError_Success;
}
bool VexoSDKMeetingConfiguration::isSDKButtonHidden(int buttonType) const
{
    return m_engine.config().hiddenButtons.contains(buttonType);
}

// ---- UI controller ----
VexoSDKError VexoSDKMeetingUIController::setDelegate(VexoSDKMeetingUIControllerDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKMeetingUIController::showMeetingComponent(int component, QWidget **window, bool show,
                                                              bool inPanel, const QRect &frame)
{
    Q_UNUSED(inPanel);
    Q_UNUSED(frame);
    return m_engine.showMeetingComponent(component, window, show);
}
VexoSDKUI::JQConfMainWindow *VexoSDKMeetingUIController::getMeetingMainWindow() const
{
    return m_engine.meetingWindow();
}

// ---- share ----
VexoSDKError VexoSDKASController::setDelegate(VexoSDKASControllerDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKASController::startMonitorShare(unsigned int displayID) { return m_engine.startSelfShare(displayID); }
VexoSDKError VexoSDKASController::stopShare() { return m_engine.stopSelfShare(); }
VexoSDKShareSource VexoSDKASController::getShareSourcebyUserId(unsigned int userID) const
{
    VexoSDKShareSource s;
    if (userID != 0 && m_engine.sharingUserID() == userID) {
        s.userID = userID;
        s.isSharing = true;
        s.sourceName = QStringLiteral("Screen");
    }
    return s;
}
unsigned int VexoSDKASController::getSharingUserID() const { return m_engine.sharingUserID(); }

// ---- record ----
VexoSDKError VexoSDKRecordController::setDelegate(VexoSDKMeetingRecordDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKRecordController::requestCustomizedLocalRecordingNotification(bool request)
{
    return m_engine.requestCustomizedRecordingNotification(request);
}
VexoSDKError VexoSDKRecordController::isSupportLocalRecording(unsigned int userID) const
{
    return m_engine.isSupportLocalRecording(userID);
}
VexoSDKError VexoSDKRecordController::startRecording() { return m_engine.startRecording(); }
VexoSDKError VexoSDKRecordController::stopRecording() { return m_engine.stopRecording(); }
bool VexoSDKRecordController::isRecording() const { return m_engine.isRecording(); }

// ---- waiting room ----
VexoSDKError VexoSDKWaitingRoomController::setDelegate(VexoSDKWaitingRoomDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
QList<unsigned int> VexoSDKWaitingRoomController::getWaitRoomUserList() const { return m_engine.waitingRoomIDs(); }
VexoSDKUserInfoPtr VexoSDKWaitingRoomController::getWaitingRoomUserInfoByID(unsigned int userID) const
{
    return m_engine.waitingRoomUser(userID);
}
VexoSDKError VexoSDKWaitingRoomController::admitToMeeting(unsigned int userID) { return m_engine.admitToMeeting(userID); }
VexoSDKError VexoSDKWaitingRoomController::putInWaitingRoom(unsigned int userID) { return m_engine.putInWaitingRoom(userID); }
VexoSDKError VexoSDKWaitingRoomController::enableWaitingRoomOnEntry(bool enable)
{
    return m_engine.enableWaitingRoomOnEntry(enable);
}
bool VexoSDKWaitingRoomController::isEnableWaitingRoomOnEntry() const { return m_engine.isWaitingRoomOnEntry(); }

// ---- webinar ----
VexoSDKError VexoSDKWebinarController::setDelegate(VexoSDKWebinarControllerDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKWebinarController::PromoteAttendee2Panelist(unsigned int userID) { return m_engine.promoteAttendee(userID); }
VexoSDKError VexoSDKWebinarController::DepromotePanelist2Attendee(unsigned int userID)
{
    return m_engine.depromotePanelist(userID);
}
VexoSDKError VexoSDKWebinarController::AllowAttendeeTalk(unsigned int userID) { return m_engine.setAttendeeTalk(userID, true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeTalk(unsigned int userID)
{
    return m_engine.setAttendeeTalk(userID, false);
}
VexoSDKError VexoSDKWebinarController::AllowPanelistStartVideo() { return m_engine.setPanelistStartVideo(true); }
VexoSDKError VexoSDKWebinarController::DisallowPanelistStartVideo() { return m_engine.setPanelistStartVideo(false); }
VexoSDKError VexoSDKWebinarController::AllowAttendeeChat() { return m_engine.setAttendeeChat(true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeChat() { return m_engine.setAttendeeChat(false); }
std::shared_ptr<const VexoSDKWebinarMeetingStatus> VexoSDKWebinarController::getVexoSDKWebinarMeetingStatus() const
{
    return m_engine.webinarStatus();
}
QList<unsigned int> VexoSDKWebinarController::getAttendeeList() const { return m_engine.attendeeIDs(); }

// ---- live stream ----
VexoSDKError VexoSDKLiveStreamHelper::setDelegate(VexoSDKLiveStreamHelperDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKLiveStreamHelper::canStartLiveStream() const { return m_engine.canStartLiveStream(); }
VexoSDKError VexoSDKLiveStreamHelper::startLiveStreamByURL(const QString &streamURL, const QString &streamKey,
                                                           const QString &broadcastURL)
{
    return m_engine.startLiveStream(streamURL, streamKey, broadcastURL);
}
VexoSDKError VexoSDKLiveStreamHelper::stopLiveStream() { return m_engine.stopLiveStream(); }
int VexoSDKLiveStreamHelper::getLiveStreamStatus() const { return m_engine.liveStreamStatus(); }

// ---- H.323 ----
VexoSDKError VexoSDKH323Helper::setDelegate(VexoSDKH323HelperDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKH323Helper::calloutH323Device(const H323DeviceInfo &device) { return m_engine.calloutH323(device); }
VexoSDKError VexoSDKH323Helper::cancelCalloutH323() { return m_engine.cancelCalloutH323(); }

// ---- Q&A ----
QVariantList VexoSDKQAController::getAllQuestionList() const { return m_engine.questions(); }

// ---- settings ----
bool VexoSDKAudioSetting::isMuteMicWhenJoinMeetingOn() const { return m_engine.settings().muteMicWhenJoin; }
VexoSDKError VexoSDKAudioSetting::enableMuteMicJoinVoip(bool enable)
{
    m_engine.settings().muteMicWhenJoin = enable;
    return VexoSDKError_Success;
}
bool VexoSDKAudioSetting::isAutoJoinVoipOn() const { return m_engine.settings().autoJoinVoip; }
VexoSDKError VexoSDKAudioSetting::enableAutoJoinVoip(bool enable)
{
    m_engine.settings().autoJoinVoip = enable;
    return VexoSDKError_Success;
}

bool VexoSDKVideoSetting::isMuteMyVideoWhenJoinMeetingOn() const { return m_engine.settings().videoOffWhenJoin; }
VexoSDKError VexoSDKVideoSetting::disableVideoJoinMeeting(bool disable)
{
    m_engine.settings().videoOffWhenJoin = disable;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKRecordSetting::setRecordingPath(const QString &path)
{
    if (auto forced = m_engine.takeForcedError(QStringLiteral("setRecordingPath")))
        return static_cast<VexoSDKError>(*forced);
    if (path.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    m_engine.settings().recordingPath = path;
    return VexoSDKError_Success;
}
QString VexoSDKRecordSetting::getRecordingPath() const { return m_engine.recordingFolder(); }
VexoSDKError VexoSDKRecordSetting::chooseRecordingPathWhenMeetingEnd(bool choose)
{
    m_engine.settings().chooseRecordingPathWhenMeetingEnd = choose;
    return VexoSDKError_Success;
}
bool VexoSDKRecordSetting::isChooseRecordingPathWhenMeetingEnd() const
{
    return m_engine.settings().chooseRecordingPathWhenMeetingEnd;
}

bool VexoSDKGeneralSetting::isEnableConfirmLeavingMeeting() const { return m_engine.settings().confirmLeavingMeeting; }
VexoSDKError VexoSDKGeneralSetting::enableConfirmLeavingMeeting(bool enable)
{
    m_engine.settings().confirmLeavingMeeting = enable;
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKGeneralSetting::hideSettingComponent(int component, bool hide)
{
    if (component < VexoSDKSettingComponent_General || component > VexoSDKSettingComponent_Shortcuts)
        return VexoSDKError_InvalidParameter;
    if (hide)
        m_engine.settings().hiddenSettingComponents.insert(component);
    else
        m_engine.settings().hiddenSettingComponents.remove(component);
    m_engine.configChanged();
    return VexoSDKError_Success;
}
bool VexoSDKGeneralSetting::isSettingComponentHidden(int component) const
{
    return m_engine.settings().hiddenSettingComponents.contains(component);
}
VexoSDKError VexoSDKGeneralSetting::setCustomFeedbackURL(const QString &url)
{
    m_engine.settings().customFeedbackURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomFeedbackURL() const { return m_engine.settings().customFeedbackURL; }
VexoSDKError VexoSDKGeneralSetting::enableMeetingSetting(bool enable, int settingCmd)
{
    if (settingCmd < VexoSDKSettingCmd_AutoCopyInviteLink || settingCmd > VexoSDKSettingCmd_MuteOnEntry)
        return VexoSDKError_InvalidParameter;
    if (enable)
        m_engine.settings().meetingSettingsOn.insert(settingCmd);
    else
        m_engine.settings().meetingSettingsOn.remove(settingCmd);
    if (settingCmd == VexoSDKSettingCmd_MuteOnEntry)
        return m_engine.actionMeeting(enable ? VexoSDKActionCmd_MuteOnEntryOn : VexoSDKActionCmd_MuteOnEntryOff, 0, false);
    return VexoSDKError_Success;
}
bool VexoSDKGeneralSetting::isMeetingSettingOn(int settingCmd) const
{
    return m_engine.settings().meetingSettingsOn.contains(settingCmd);
}
VexoSDKError VexoSDKGeneralSetting::setCustomInviteURL(const QString &url)
{
    m_engine.settings().customInviteURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomInviteURL() const { return m_engine.settings().customInviteURL; }

bool VexoSDKVirtualBGSetting::isSupportVirtualBG() const { return m_engine.settings().supportVirtualBG; }

// ---- network ----
VexoSDKError VexoSDKNetworkService::setDelegate(VexoSDKNetworkSeviceDelegate *delegate)
{
    m_delegate.set(delegate);
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKNetworkService::ConfigureProxy(const VexoSDKProxySettings &settings)
{
    return m_engine.configureProxy(settings);
}
VexoSDKProxySettings VexoSDKNetworkService::getProxySettings() const { return m_engine.proxySettings(); }
