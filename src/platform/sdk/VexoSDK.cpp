/*
 * A thin facade: VexoSDK owns one VexoSDKEngine, and each service and controller object holds a
 * reference to that same engine and forwards its calls to it. Most calls start with a main-thread
 * guard that logs and returns a fallback (VexoSDKError_WrongUsage, or a value-initialized result
 * such as false, 0, an empty list or a null pointer) before the engine is touched. Configuration
 * and setting calls write straight into the engine's config() or settings() structures, and those
 * that change UI-related state follow up with configChanged(). A few calls first ask the engine
 * for a forced error by name and return it unchanged when one is present.
 */
#include "platform/sdk/VexoSDK.h"

#include "platform/TRVLogs.h"

// Every public call of the SDK is main-thread only: from another thread it is refused (the
// error WrongUsage, or an empty value) and logged, and touches nothing.
#define VEXO_REFUSE_OFF_MAIN_THREAD(fallback)                                                      \
    do {                                                                                           \
        if (!Scheduler::isMainThread()) {                                                          \
            vexoRefuseOffMainThread(Q_FUNC_INFO);                                                  \
            return fallback;                                                                       \
        }                                                                                          \
    } while (false)
// Variant of the guard for functions returning void, where there is no fallback value to return.
#define VEXO_REFUSE_OFF_MAIN_THREAD_VOID()                                                         \
    do {                                                                                           \
        if (!Scheduler::isMainThread()) {                                                          \
            vexoRefuseOffMainThread(Q_FUNC_INFO);                                                  \
            return;                                                                                \
        }                                                                                          \
    } while (false)

namespace {
// Q_FUNC_INFO passes the full signature of the refused call, so the log line names exactly which
// method was used from the wrong thread.
void vexoRefuseOffMainThread(const char *call)
{
    TRVLogs::logLevelError(QStringLiteral("VexoSDK: %1 called off the main thread: refused").arg(QString::fromLatin1(call)),
                           TRVLogs::TagSDK);
}
}  // namespace

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/sdk/VexoSDKEngine.h"

namespace {
// Holder of the process-wide instance returned by sharedSDK().
SingletonHolder<VexoSDK> g_sdk;
}

// ---- values ----
std::shared_ptr<const VexoSDKWebinarAttendeeStatus> VexoSDKUserInfo::GetWebinarAttendeeStatus() const
{
    // Null unless the user is still present, was marked a webinar attendee and currently has the
    // attendee role; otherwise each call builds a new status object from the current talk
    // permission.
    if (m_gone || !m_webinarAttendee || m_role != VexoSDKUserRole_Attendee)
        return nullptr;
    return std::make_shared<VexoSDKWebinarAttendeeStatus>(m_canTalk);
}

// The keys are spelled as shown and differ from the field names; readers of this map must look up
// these exact strings.
QVariantMap VexoSDKWebinarMeetingStatus::toVariantMap() const
{
    return {{QStringLiteral("isSupportAttendeeTalk"), supportAttendeeTalk},
            {QStringLiteral("isAllowPanellistStartVideo"), allowPanelistStartVideo},
            {QStringLiteral("isAllowAttendeeChat"), allowAttendeeChat}};
}

// ---- root ----
VexoSDK &VexoSDK::sharedSDK() { return g_sdk.get(); }

// The engine is created with the root object and owns all the services handed out below, so their
// pointers stay valid for as long as this object lives.
VexoSDK::VexoSDK() : m_engine(new VexoSDKEngine) {}
VexoSDK::~VexoSDK() = default;

VexoSDKError VexoSDK::initSDK(bool customizedUI) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().initSDK(customizedUI); }
// The `{}` fallback here means false off the main thread.
bool VexoSDK::isInitialized() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().isInitialized(); }
VexoSDKError VexoSDK::enableDefaultLog(bool enable, int fileSizeMB) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().enableDefaultLog(enable, fileSizeMB); }
VexoSDKError VexoSDK::setVexoDomain(const QString &domain) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setDomain(domain); }
QString VexoSDK::getVexoDomain() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().domain(); }
// A constant string that touches no state, so it carries no thread guard.
QString VexoSDK::getSDKVersionNumber() const { return QStringLiteral("5.2.0 (stand-in)"); }
// These accessors have no thread guard; the guard sits on the calls made through the returned
// service objects.
VexoSDKAuthService *VexoSDK::getAuthService() { return &m_engine->authService(); }
VexoSDKMeetingService *VexoSDK::getMeetingService() { return &m_engine->meetingService(); }
VexoSDKSettingService *VexoSDK::getSettingService() { return &m_engine->settingService(); }
VexoSDKNetworkService *VexoSDK::getNetworkService() { return &m_engine->networkService(); }
// Asserts the main thread again, which catches paths that skip the refusal macro, such as the
// configuration flag accessors below.
VexoSDKEngine &VexoSDK::engine() const
{
    TRV_ASSERT_MAIN_THREAD();
    return *m_engine;
}

// Services reach the same engine as the root object through this reference.
VexoSDKEngine &VexoSDKServiceBase::engine() const
{
    TRV_ASSERT_MAIN_THREAD();
    return m_engine;
}

// ---- auth ----
VexoSDKError VexoSDKAuthService::setDelegate(VexoSDKAuthDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    // Hands the stored delegate slot and the new delegate to bindDelegate and returns its result;
    // every setDelegate below follows this pattern.
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKAuthService::sdkAuth(const QString &appKey, const QString &appSecret)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().sdkAuth(appKey, appSecret);
}
bool VexoSDKAuthService::isAuthorized() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().isAuthorized(); }
VexoSDKError VexoSDKAuthService::login(const QString &email, const QString &password, bool rememberMe)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().login(email, password, rememberMe);
}
VexoSDKError VexoSDKAuthService::logout() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().logout(); }
bool VexoSDKAuthService::isLoggedIn() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().isLoggedIn(); }

// ---- meeting service ----
VexoSDKMeetingService::VexoSDKMeetingService(VexoSDKEngine &engine)
    : VexoSDKServiceBase(engine), m_action(engine), m_configuration(engine), m_ui(engine), m_as(engine),
      m_record(engine), m_waitingRoom(engine), m_webinar(engine), m_liveStream(engine), m_h323(engine), m_qa(engine)
{
}
// Defaulted; the member controllers are destroyed with the service.
VexoSDKMeetingService::~VexoSDKMeetingService() = default;

VexoSDKError VexoSDKMeetingService::setDelegate(VexoSDKMeetingServiceDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// Off the main thread the status and type read as 0 and the property as an empty string.
unsigned int VexoSDKMeetingService::getMeetingStatus() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().meetingStatus(); }
int VexoSDKMeetingService::getMeetingType() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().meetingType(); }
QString VexoSDKMeetingService::getMeetingProperty(int property) const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().meetingProperty(property); }
VexoSDKError VexoSDKMeetingService::startMeeting(const VexoSDKStartMeetingElements &elements)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().startMeeting(elements);
}
VexoSDKError VexoSDKMeetingService::joinMeeting(const VexoSDKJoinMeetingElements &elements)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().joinMeeting(elements);
}
// The command value is passed through unchecked; the engine decides what is valid.
VexoSDKError VexoSDKMeetingService::leaveMeetingWithCmd(int cmd) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().leaveMeeting(cmd); }
// Off the main thread this yields 0 rather than an error code, since the return type is a plain
// int.
int VexoSDKMeetingService::getConnectionQuality(int component, bool sending) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().connectionQuality(component, sending);
}

// ---- action controller ----
VexoSDKError VexoSDKMeetingActionController::setDelegate(VexoSDKMeetingActionControllerDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// `onScreen` is passed through with the command and the target user.
VexoSDKError VexoSDKMeetingActionController::actionMeetingWithCmd(int cmd, unsigned int userID, bool onScreen)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().actionMeeting(cmd, userID, onScreen);
}
QList<unsigned int> VexoSDKMeetingActionController::getParticipantsList() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().participantIDs(); }
// Off the main thread this returns a null pointer, so callers must check the result.
VexoSDKUserInfoPtr VexoSDKMeetingActionController::getUserByUserID(unsigned int userID) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().user(userID);
}
VexoSDKError VexoSDKMeetingActionController::makeHost(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().makeHost(userID); }
// Assigning and revoking share one engine call, with true or false as the new co-host state.
VexoSDKError VexoSDKMeetingActionController::assignCoHost(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setCoHost(userID, true); }
VexoSDKError VexoSDKMeetingActionController::revokeCoHost(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setCoHost(userID, false); }
VexoSDKError VexoSDKMeetingActionController::expelUser(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().expelUser(userID); }
VexoSDKError VexoSDKMeetingActionController::sendChat(const QString &content, unsigned int toUser, int chatType)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().sendChat(content, toUser, chatType);
}
VexoSDKError VexoSDKMeetingActionController::raiseHand(bool raise, unsigned int userID)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().raiseHand(raise, userID);
}
VexoSDKError VexoSDKMeetingActionController::allowLocalRecord(bool allow, unsigned int userID)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().allowLocalRecord(allow, userID);
}
VexoSDKError VexoSDKMeetingActionController::changeUserName(unsigned int userID, const QString &newName)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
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

// Each line expands to a setter and a getter for one field of the engine's config(); the setter
// always calls configChanged() after writing. These accessors have no refusal guard, so only the
// assertion in engine() checks the thread.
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
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    // A forced error is returned as is, before the button type is checked and before anything
    // changes.
    if (auto forced = engine().takeForcedError(QStringLiteral("hideSDKButtons")))
        return static_cast<VexoSDKError>(*forced);
    // Only the listed button types are accepted; any other value returns InvalidParameter and
    // leaves the hidden set unchanged.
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
    // Called after every accepted request, even when the button was already in the requested
    // state.
    engine().configChanged();
    return VexoSDKError_Success;
}
bool VexoSDKMeetingConfiguration::isSDKButtonHidden(int buttonType) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().config().hiddenButtons.contains(buttonType);
}

// ---- UI controller ----
VexoSDKError VexoSDKMeetingUIController::setDelegate(VexoSDKMeetingUIControllerDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// `inPanel` and `frame` are accepted but ignored; only the component, the window out-parameter and
// the show flag reach the engine.
VexoSDKError VexoSDKMeetingUIController::showMeetingComponent(int component, QWidget **window, bool show,
                                                              bool inPanel, const QRect &frame)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    Q_UNUSED(inPanel);
    Q_UNUSED(frame);
    return engine().showMeetingComponent(component, window, show);
}
VexoSDKUI::JQConfMainWindow *VexoSDKMeetingUIController::getMeetingMainWindow() const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().meetingWindow();
}

// ---- share ----
VexoSDKError VexoSDKASController::setDelegate(VexoSDKASControllerDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKASController::startMonitorShare(unsigned int displayID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().startSelfShare(displayID); }
VexoSDKError VexoSDKASController::stopShare() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().stopSelfShare(); }
// The source is filled in only when the asked-for user is the current sharer; userID 0 is
// excluded, so asking for 0 while the engine reports 0 still yields the default, non-sharing
// source.
VexoSDKShareSource VexoSDKASController::getShareSourcebyUserId(unsigned int userID) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    VexoSDKShareSource s;
    if (userID != 0 && engine().sharingUserID() == userID) {
        s.userID = userID;
        s.isSharing = true;
        s.sourceName = QStringLiteral("Screen");
    }
    return s;
}
unsigned int VexoSDKASController::getSharingUserID() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().sharingUserID(); }

// ---- record ----
VexoSDKError VexoSDKRecordController::setDelegate(VexoSDKMeetingRecordDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
VexoSDKError VexoSDKRecordController::requestCustomizedLocalRecordingNotification(bool request)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().requestCustomizedRecordingNotification(request);
}
// Answers with an error code rather than a bool, so off the main thread the answer is WrongUsage.
VexoSDKError VexoSDKRecordController::isSupportLocalRecording(unsigned int userID) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().isSupportLocalRecording(userID);
}
VexoSDKError VexoSDKRecordController::startRecording() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().startRecording(); }
VexoSDKError VexoSDKRecordController::stopRecording() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().stopRecording(); }
bool VexoSDKRecordController::isRecording() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().isRecording(); }

// ---- waiting room ----
VexoSDKError VexoSDKWaitingRoomController::setDelegate(VexoSDKWaitingRoomDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
QList<unsigned int> VexoSDKWaitingRoomController::getWaitRoomUserList() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().waitingRoomIDs(); }
// Returns a null pointer off the main thread or when the engine has no such waiting user.
VexoSDKUserInfoPtr VexoSDKWaitingRoomController::getWaitingRoomUserInfoByID(unsigned int userID) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().waitingRoomUser(userID);
}
VexoSDKError VexoSDKWaitingRoomController::admitToMeeting(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().admitToMeeting(userID); }
VexoSDKError VexoSDKWaitingRoomController::putInWaitingRoom(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().putInWaitingRoom(userID); }
VexoSDKError VexoSDKWaitingRoomController::enableWaitingRoomOnEntry(bool enable)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().enableWaitingRoomOnEntry(enable);
}
bool VexoSDKWaitingRoomController::isEnableWaitingRoomOnEntry() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().isWaitingRoomOnEntry(); }

// ---- webinar ----
VexoSDKError VexoSDKWebinarController::setDelegate(VexoSDKWebinarControllerDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// Promotion and demotion are separate engine calls, while talk, video and chat permissions below
// go through one setter each with a flag.
VexoSDKError VexoSDKWebinarController::PromoteAttendee2Panelist(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().promoteAttendee(userID); }
VexoSDKError VexoSDKWebinarController::DepromotePanelist2Attendee(unsigned int userID)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().depromotePanelist(userID);
}
VexoSDKError VexoSDKWebinarController::AllowAttendeeTalk(unsigned int userID) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setAttendeeTalk(userID, true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeTalk(unsigned int userID)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().setAttendeeTalk(userID, false);
}
VexoSDKError VexoSDKWebinarController::AllowPanelistStartVideo() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setPanelistStartVideo(true); }
VexoSDKError VexoSDKWebinarController::DisallowPanelistStartVideo() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setPanelistStartVideo(false); }
VexoSDKError VexoSDKWebinarController::AllowAttendeeChat() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setAttendeeChat(true); }
VexoSDKError VexoSDKWebinarController::DisallowAttendeeChat() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().setAttendeeChat(false); }
// Off the main thread this returns a null pointer instead of a status object.
std::shared_ptr<const VexoSDKWebinarMeetingStatus> VexoSDKWebinarController::getVexoSDKWebinarMeetingStatus() const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().webinarStatus();
}
QList<unsigned int> VexoSDKWebinarController::getAttendeeList() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().attendeeIDs(); }

// ---- live stream ----
VexoSDKError VexoSDKLiveStreamHelper::setDelegate(VexoSDKLiveStreamHelperDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// Reports through an error code, so WrongUsage off the main thread means "cannot start".
VexoSDKError VexoSDKLiveStreamHelper::canStartLiveStream() const { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().canStartLiveStream(); }
VexoSDKError VexoSDKLiveStreamHelper::startLiveStreamByURL(const QString &streamURL, const QString &streamKey,
                                                           const QString &broadcastURL)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    // The stream URL, key and broadcast URL are passed on unchecked.
    return engine().startLiveStream(streamURL, streamKey, broadcastURL);
}
VexoSDKError VexoSDKLiveStreamHelper::stopLiveStream() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().stopLiveStream(); }
int VexoSDKLiveStreamHelper::getLiveStreamStatus() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().liveStreamStatus(); }

// ---- H.323 ----
VexoSDKError VexoSDKH323Helper::setDelegate(VexoSDKH323HelperDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// The device description goes to the engine unchanged; cancelling needs no argument.
VexoSDKError VexoSDKH323Helper::calloutH323Device(const H323DeviceInfo &device) { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().calloutH323(device); }
VexoSDKError VexoSDKH323Helper::cancelCalloutH323() { VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage); return engine().cancelCalloutH323(); }

// ---- Q&A ----
QVariantList VexoSDKQAController::getAllQuestionList() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().questions(); }

// ---- settings ----
bool VexoSDKAudioSetting::isMuteMicWhenJoinMeetingOn() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().muteMicWhenJoin; }
// These setting writes do not call configChanged(), unlike hideSettingComponent() and the
// configuration flags.
VexoSDKError VexoSDKAudioSetting::enableMuteMicJoinVoip(bool enable)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().muteMicWhenJoin = enable;
    return VexoSDKError_Success;
}
bool VexoSDKAudioSetting::isAutoJoinVoipOn() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().autoJoinVoip; }
VexoSDKError VexoSDKAudioSetting::enableAutoJoinVoip(bool enable)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().autoJoinVoip = enable;
    return VexoSDKError_Success;
}

bool VexoSDKVideoSetting::isMuteMyVideoWhenJoinMeetingOn() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().videoOffWhenJoin; }
VexoSDKError VexoSDKVideoSetting::disableVideoJoinMeeting(bool disable)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().videoOffWhenJoin = disable;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKRecordSetting::setRecordingPath(const QString &path)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    // A forced error short-circuits the call before the path is validated or stored.
    if (auto forced = engine().takeForcedError(QStringLiteral("setRecordingPath")))
        return static_cast<VexoSDKError>(*forced);
    // Empty or whitespace-only paths are refused; any other path is stored untrimmed.
    if (path.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    engine().settings().recordingPath = path;
    return VexoSDKError_Success;
}
// Reads the engine's recordingFolder() rather than the stored recordingPath field.
QString VexoSDKRecordSetting::getRecordingPath() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().recordingFolder(); }
VexoSDKError VexoSDKRecordSetting::chooseRecordingPathWhenMeetingEnd(bool choose)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().chooseRecordingPathWhenMeetingEnd = choose;
    return VexoSDKError_Success;
}
bool VexoSDKRecordSetting::isChooseRecordingPathWhenMeetingEnd() const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().settings().chooseRecordingPathWhenMeetingEnd;
}

bool VexoSDKGeneralSetting::isEnableConfirmLeavingMeeting() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().confirmLeavingMeeting; }
VexoSDKError VexoSDKGeneralSetting::enableConfirmLeavingMeeting(bool enable)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().confirmLeavingMeeting = enable;
    return VexoSDKError_Success;
}
VexoSDKError VexoSDKGeneralSetting::hideSettingComponent(int component, bool hide)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    // Anything outside the inclusive range from General to Shortcuts is refused without changing
    // the hidden set.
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
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().settings().hiddenSettingComponents.contains(component);
}
VexoSDKError VexoSDKGeneralSetting::setCustomFeedbackURL(const QString &url)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().customFeedbackURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomFeedbackURL() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().customFeedbackURL; }
// Settings outside the inclusive range from AutoCopyInviteLink to MuteOnEntry are refused;
// accepted ones are recorded in meetingSettingsOn.
VexoSDKError VexoSDKGeneralSetting::enableMeetingSetting(bool enable, int settingCmd)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    if (settingCmd < VexoSDKSettingCmd_AutoCopyInviteLink || settingCmd > VexoSDKSettingCmd_MuteOnEntry)
        return VexoSDKError_InvalidParameter;
    if (enable)
        engine().settings().meetingSettingsOn.insert(settingCmd);
    else
        engine().settings().meetingSettingsOn.remove(settingCmd);
    // MuteOnEntry is also applied to the meeting through actionMeeting with user 0, and that
    // result is returned; the stored flag was already updated, so it stays changed even when the
    // action reports an error.
    if (settingCmd == VexoSDKSettingCmd_MuteOnEntry)
        return engine().actionMeeting(enable ? VexoSDKActionCmd_MuteOnEntryOn : VexoSDKActionCmd_MuteOnEntryOff, 0, false);
    return VexoSDKError_Success;
}
bool VexoSDKGeneralSetting::isMeetingSettingOn(int settingCmd) const
{
    VEXO_REFUSE_OFF_MAIN_THREAD({});
    return engine().settings().meetingSettingsOn.contains(settingCmd);
}
VexoSDKError VexoSDKGeneralSetting::setCustomInviteURL(const QString &url)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    engine().settings().customInviteURL = url;
    return VexoSDKError_Success;
}
QString VexoSDKGeneralSetting::getCustomInviteURL() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().customInviteURL; }

// Read-only here: nothing in this facade sets supportVirtualBG.
bool VexoSDKVirtualBGSetting::isSupportVirtualBG() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().settings().supportVirtualBG; }

// ---- network ----
VexoSDKError VexoSDKNetworkService::setDelegate(VexoSDKNetworkSeviceDelegate *delegate)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return bindDelegate(m_delegate, delegate);
}
// The proxy settings go to the engine unchanged, and its result is returned.
VexoSDKError VexoSDKNetworkService::ConfigureProxy(const VexoSDKProxySettings &settings)
{
    VEXO_REFUSE_OFF_MAIN_THREAD(VexoSDKError_WrongUsage);
    return engine().configureProxy(settings);
}
// Off the main thread this returns default-constructed proxy settings.
VexoSDKProxySettings VexoSDKNetworkService::getProxySettings() const { VEXO_REFUSE_OFF_MAIN_THREAD({}); return engine().proxySettings(); }
