// TRVMainViewController: messaging commands and invitations. The invitation rules and the ringing
// window's answer, the invitation answer, every command of the messaging service by its Action,
// the pause gate, the room-device call-out, the log upload, the multimedia-pause alert and the
// cloud-recording options.

#include "main/TRVMainViewController.h"

#include "core/CloudRecord.h"
#include "dialogs/RiskWarningView.h"
#include "dialogs/TRVSignWindowController.h"
#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "main/TRVMainFlows.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainWindowPorts.h"
#include "messaging/TRVIMManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKObservers.h"
#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAlertAction.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>

namespace {

// Every line goes to the info level under the messaging tag, so the invitation, command and
// call-out trail of this file reads as one log.
void logIM(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMessaging); }

// Gives the SDK's current meeting status, or 0 when there is no meeting service. The checks below
// compare with 1 and 3, so a missing service matches neither.
unsigned int meetingStatus()
{
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    return service ? service->getMeetingStatus() : 0;
}

// Turns the message into compact one-line JSON. This is the text argument handed to tab-page
// functions and proxy selectors.
QString jsonOf(const TRVMessageMeeting &m)
{
    return QString::fromUtf8(QJsonDocument(m.toJSONObject()).toJson(QJsonDocument::Compact));
}

/// Ends the call-out round when a meeting ends (a member of the SDK bridge's status list).
class CalloutRoundWatch : public QObject, public TRVSDKMeetingStatusObserver
{
public:
    // The watch is parented to the controller, so it is deleted with it. The reset callback
    // captures the controller itself.
    CalloutRoundWatch(std::function<void()> reset, QObject *parent) : QObject(parent), m_reset(std::move(reset)) {}
    // Only the status is read; the error and end-reason arguments are ignored.
    void onMeetingStatusChange(unsigned int status, unsigned int, unsigned int) override
    {
        // Status 7 is the one that clears the queued devices, the called entries and the running
        // flag. Without this, a round left unfinished would carry into the next meeting.
        if (status == 7)
            m_reset();
    }

private:
    std::function<void()> m_reset;
};

}  // namespace

// The bridge delivers status changes only to registered observers, so the watch must be added
// there. It is also kept in m_calloutRound.
void TRVMainViewController::setUpMessaging()
{
    auto *watch = new CalloutRoundWatch([this] { resetCalloutRound(); }, this);
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(watch);
    m_calloutRound = watch;
}

// ---- invitations --------------------------------------------------------------------------------

void TRVMainViewController::onIMReceiveMeeting(const TRVMessageMeeting &meeting)
{
    TRV_ASSERT_MAIN_THREAD();
    // Set by setIsVideoPermiss after a multimedia pause aimed at this user. While it is set,
    // invitations are dropped without any answer to the service, unlike the busy case below.
    if (m_isVideoPermiss) {
        logIM(QStringLiteral("onIMReceiveMeeting: multimedia paused, invitation dropped"));
        return;
    }
    const unsigned int status = meetingStatus();
    // At status 1 or 3 the invitation is answered automatically and no ringing window appears. The
    // answer is 3 when the service's property 5 equals the invitation's MeetingNo (for example
    // "123456" and "123456"), otherwise 4.
    if (status == 1 || status == 3) {
        VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
        const QString current = service ? service->getMeetingProperty(5) : QString();
        _sendInviteStatus(meeting, current == meeting.MeetingNo() ? 3 : 4);
        return;
    }
    // Another ringing window already holds the flag, so this invitation is dropped with no answer
    // and no window.
    if (HostStorage::isHasInviteAlter()) {
        logIM(QStringLiteral("onIMReceiveMeeting: a ringing window is up, invitation dropped"));
        // The flag of a window that still rings stays set.
        Scheduler::instance().after(kInviteFlagClearMs, this, [this] {
            // The flag is cleared only when no ringing window is tracked or the tracked one is
            // closed. A flag left by a window that went away therefore stops blocking later
            // invitations after kInviteFlagClearMs.
            if (!m_ringVC || m_ringVC->isClosed())
                HostStorage::setHasInviteAlter(false);
        });
        return;
    }
    TRVRingWindowController *ring = TRVRingWindowController::ringMeetingWithInfo(meeting);
    ring->setDelegate(this, this);
    ring->ringShow();
    // The invitation is remembered so that commands 7, 18, 27 and 33 can find it and dismiss the
    // ringing. m_ringVC is what the flag-clearing check above inspects.
    m_RingMeeting = meeting;
    m_ringVC = ring;
}

// The window's answer type goes to the service unchanged; type 1 also starts the meeting through
// the bridge. m_ringVC is dropped for every type, while m_RingMeeting is only cleared by
// dismissRinging.
void TRVMainViewController::onRingWindowRespond(const TRVMessageMeeting &meeting, int type)
{
    logIM(QStringLiteral("ringWindowRespond:%1").arg(type));
    _sendInviteStatus(meeting, type);
    if (type == 1)
        TRVSDKHelper::sharedHelper().startMeetingWithInfo(meeting);
    m_ringVC = nullptr;
}

// Nothing is sent when the meeting id, the number or the signed-in user's token is empty, or when
// the number does not parse as an integer.
void TRVMainViewController::_sendInviteStatus(const TRVMessageMeeting &meeting, int type)
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    const QString token = user ? user->Token() : QString();
    if (meeting.MeetingId().isEmpty() || meeting.MeetingNo().isEmpty() || token.isEmpty()) {
        logIM(QStringLiteral("sendInviteStatus parameters error"));
        return;
    }
    bool ok = false;
    // Surrounding spaces are removed before parsing: " 123 " gives 123. "12a" fails, so no answer
    // is sent and only an error is logged.
    const qlonglong number = meeting.MeetingNo().trimmed().toLongLong(&ok);
    if (!ok) {
        TRVLogs::logLevelError(QStringLiteral("sendInviteStatus: MeetingNo %1 is not a number, no answer sent").arg(meeting.MeetingNo()),
                               TRVLogs::TagMessaging);
        return;
    }
    // MeetingNo travels as a number, not as text. ReplyTo echoes the invitation's FromType.
    const QVariantMap body{{QStringLiteral("Action"), type},
                           {QStringLiteral("MeetingNo"), number},
                           {QStringLiteral("MeetingId"), meeting.MeetingId()},
                           {QStringLiteral("Token"), token},
                           {QStringLiteral("ReplyTo"), meeting.FromType}};
    // The token stays out of the log.
    logIM(QStringLiteral("sendInviteStatus Action:%1 MeetingNo:%2 MeetingId:%3").arg(type).arg(number).arg(meeting.MeetingId()));
    TRVMainWindowPorts::shared().post(
        body, QString::fromLatin1(kInviteAnswerPath),
        [](const QVariant &reply) {
            // Both callbacks only log, so a failed answer is never retried. A reply without a
            // readable Code is logged as "none".
            const std::optional<qint64> code = RequestModel::codeOf(reply);
            logIM(QStringLiteral("sendInviteStatus reply Code:%1").arg(code ? QString::number(*code) : QStringLiteral("none")));
        },
        [](const TRVHttpError &error) { logIM(QStringLiteral("sendInviteStatus failed:%1").arg(error.code)); });
}

// Posts the ring window's dismiss notification, then forgets the remembered invitation. Later
// commands then no longer match it.
void TRVMainViewController::dismissRinging()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVRingWindowController::kDissMissRing));
    m_RingMeeting.reset();
}

// ---- commands -----------------------------------------------------------------------------------

void TRVMainViewController::onIMMessageReceive(const TRVMessageMeeting &message)
{
    TRV_ASSERT_MAIN_THREAD();
    // The message is logged before the pause check, so dropped commands still leave a trace.
    logIM(QStringLiteral("onIMMessageReceive:, meetingNo: %1, messageAction: %2").arg(message.MeetingNo()).arg(message.Action));
    if (m_isVideoPermiss)
        return;
    runCommand(message);
}

// A null page or a missing factory only logs. A null argument becomes an invalid QVariant, so the
// function gets no argument; an empty but non-null string is passed as an empty string.
void TRVMainViewController::callTab(QWidget *page, const QString &function, const QString &argument)
{
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    if (!page || !pages) {
        logIM(QStringLiteral("page call %1: no page").arg(function));
        return;
    }
    pages->callTabPage(page, function, argument.isNull() ? QVariant() : QVariant(argument));
}

void TRVMainViewController::runCommand(const TRVMessageMeeting &message)
{
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    TRVLoginManager &lm = TRVLoginManager::sharedManager();
    // Each Action maps to one case; any value not listed falls to default and does nothing.
    switch (message.Action) {
    case 2:
        // The schedule page refreshes at most once per kReloadGuardMs. Messages arriving inside
        // that window are dropped, not deferred.
        if (!m_isNotifi) {
            m_isNotifi = true;
            if (m_scheVc && TRVPageModule::shared().factory())
                TRVPageModule::shared().factory()->refreshSchedule(m_scheVc);
            Scheduler::instance().after(kReloadGuardMs, this, [this] { m_isNotifi = false; });
        }
        break;
    case 3:
        // An empty device list leaves a running round untouched.
        if (!message.deviceInfoArray.isEmpty()) {
            // The devices still waiting give way to the new ones; a device being called finishes,
            // and its result stays under it: one round at a time, never two side by side.
            m_sipArray.clear();
            // Each device is queued through calloutH323Device. Only the first one starts a call,
            // and only when none is running.
            for (const H323DeviceInfo &device : message.deviceInfoArray)
                calloutH323Device(&device);
        }
        break;
    case 4:
        nc.post(QStringLiteral("Logout_Notification"));
        sdk.leaveMeetingWithCmd(0);
        // The session ends but the login flag is kept. The error text shown next is the one set
        // just below.
        lm.logoutKeepingLoginFlag();
        HostStorage::setLoginError(qtTrId("OtherDeviceLoginedOrOffline"));
        break;
    case 5:
        m_popovers->cleanCacheAndCookie();
        lm.logoutAndClearLogin();
        // The error text is ErrorUtil's message for 4006, or empty when it has none.
        HostStorage::setLoginError(ErrorUtil::exchangeError(4006).value_or(QString()));
        break;
    // Deleting the account wipes the cookies, the keychain item, the stored account and auto-login
    // before signing out.
    case 6:
        m_popovers->cleanCacheAndCookie();
        HostStorage::setLoginError(qtTrId("AccountDeleted"));
        TRVUtil::deletKeychainItem();
        HostStorage::deletAccount();
        HostStorage::setAutoLogin(false);
        nc.post(QStringLiteral("Logout_Notification"));
        lm.logoutAndClearLogin();
        break;
    case 7:
    case 18:
        // The user leaves only when the message is for the meeting they are in. Separately, a
        // ringing invitation with the same MeetingId is dismissed.
        if (TRVSDKHelper::isInThisMeeting(message)) {
            CTToast::toast(qtTrId(message.IsMeetingEnd ? "EndedByHost" : "RemoveByHost"));
            sdk.leaveMeetingWithCmd(0);
        }
        if (HostStorage::isHasInviteAlter() && m_RingMeeting && m_RingMeeting->MeetingId() == message.MeetingId())
            dismissRinging();
        break;
    case 8:
        // Own audio is muted, then commands 5 and 6 are sent for the user's own id.
        if (TRVSDKHelper::isInThisMeeting(message)) {
            sdk.MuteAudio();
            if (VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService()) {
                const unsigned int self = TRVSDKHelper::fetchMyselfID();
                service->getMeetingActionController()->actionMeetingWithCmd(5, self, false);
                service->getMeetingActionController()->actionMeetingWithCmd(6, self, false);
            }
        }
        break;
    case 9:
        if (TRVSDKHelper::isInThisMeeting(message)) {
            sdk.UnMuteAudio();
            // Only an open control page hears it (nothing without one).
            TRVProxy::runSelector(TRVProxyMessage::H323Handler);
        }
        break;
    case 10: {
        const auto current = sdk.meetingInfo();
        // The participant list is refreshed only when the message's MeetingId matches the bridge's
        // current meeting.
        if (current && current->MeetingId() == message.MeetingId())
            TRVProxy::runSelector(TRVProxyMessage::onRefreshParticipants, jsonOf(message));
        break;
    }
    case 16:
    case 17:
        // The whole message goes along as a map under the "object" key.
        nc.post(QStringLiteral("NSNotification_RefushVoiceMeeting"), nullptr,
                {{QStringLiteral("object"), message.toJSONObject().toVariantMap()}});
        break;
    case 22:
        // stopShare runs on a later turn of the event loop, and the service is looked up at that
        // moment, not when the message arrived.
        Scheduler::instance().async(this, [] {
            if (VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService())
                service->getASController()->stopShare();
        });
        break;
    case 24:
        callTab(m_meetVc, QStringLiteral("refreshLiveListHandler"));
        break;
    case 25:
        TRVLogs::logLevelInfo(QStringLiteral("TRVIMAction_refreshToken"), TRVLogs::TagMeetingControl);
        // A message without a valid SendTime is ignored, as is one sent before the app started.
        // For example, with a start of 1000 s and a SendTime of 999 s, nothing is posted.
        if (message.SendTime.isValid() && lm.appStartTime() < message.SendTime.toSecsSinceEpoch())
            nc.post(QStringLiteral("handContactToken"));
        break;
    case 26:
        // The schedule page gets the message JSON; the file page gets no argument.
        callTab(m_scheVc, QStringLiteral("getCloudRecordList"), jsonOf(message));
        callTab(m_fileVc, QStringLiteral("getCloudRecordList"));
        break;
    case 27:
        // Dismisses the ringing only while an invitation is remembered.
        if (m_RingMeeting)
            dismissRinging();
        break;
    case 32:
        getOption1();
        break;
    case 33:
        if (m_RingMeeting)
            dismissRinging();
        // May set the multimedia pause, which then drops later invitations and commands.
        handerVideo(message);
        break;
    case 34:
        SignIn(message);
        break;
    case 35:
        // Check-in ended: the open check-in window goes.
        if (m_signVC) {
            m_signVC->close();
            m_signVC = nullptr;
        }
        break;
    case 38:
        logIM(QStringLiteral("onIMMessageReceive:TRVIMAction_UploadLogFiles"));
        // One upload at a time. Requests are dropped while the flag is set; the upload's
        // completion clears it.
        if (m_isUploadLogFiles)
            break;
        m_isUploadLogFiles = true;
        // Mobile is sent as decimal text.
        uploadZiplogWithWithParams({{QStringLiteral("Mobile"), QString::number(message.Mobile)},
                                    {QStringLiteral("Guid"), message.Guid}});
        break;
    case 40:
        TRVProxy::runSelector(TRVProxyMessage::onCallJsUserJoinHandler, jsonOf(message));
        break;
    case 42:
        // The toast is shown only while the status is not 3.
        if (meetingStatus() != 3)
            CTToast::toast(qtTrId("The meeting is crowded during peak hours, please try again later"));
        break;
    case 43:
    case 44:
        if (meetingStatus() == 3) {
            const auto current = sdk.meetingInfo();
            // A warning is shown only at status 3, when the meeting does not set noRiskWarning (or
            // there is no meeting info), and when no warning window is visible yet.
            if ((!current || !current->noRiskWarning) && !(m_riskWindow && m_riskWindow->isVisible())) {
                auto *window = new KQWindow(new RiskWarningView);
                // Closed (by its buttons or at the meeting's end) it goes: no hidden warnings pile up.
                window->setAttribute(Qt::WA_DeleteOnClose, true);
                m_riskWindow = window;
                window->show();
                window->raise();
                // The window is centred on the primary screen's available area. Without a screen
                // it stays where it was shown.
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    window->move(screen->availableGeometry().center() - window->rect().center());
            }
        }
        break;
    case 57:
        lm.setAuthorizeAMiner(true);
        break;
    case 60:
        // Both handlers get the same JSON.
        callTab(m_scheVc, QStringLiteral("refreshRealtimeTranscriptionHandler"), jsonOf(message));
        callTab(m_scheVc, QStringLiteral("refreshRealtimeTranscriptionHandler1"), jsonOf(message));
        break;
    case 61:
        callTab(m_scheVc, QStringLiteral("refreshIntelligentRecordingHandler"), jsonOf(message));
        callTab(m_scheVc, QStringLiteral("refreshIntelligentRecordingHandler1"), jsonOf(message));
        break;
    case 62:
        callTab(m_scheVc, QStringLiteral("refreshRealtimeTranscriptionHandler"), jsonOf(message));
        break;
    case 1010: {
        // The live request gets a copy with IsLive set; the received message stays unchanged.
        TRVMessageMeeting live = message.copyMeeting();
        live.IsLive = true;
        sdk.requestLive(live, false);
        break;
    }
    case 1011:
        m_popovers->stopLive();
        break;
    case 1020:
        CTToast::toast(qtTrId("You don’t have enough space to use the live recording function"));
        break;
    default:
        break;
    }
}

// ---- room-device call-out -----------------------------------------------------------------------

void TRVMainViewController::resetCalloutRound()
{
    // Results not yet reported are dropped without a toast.
    m_sipArray.clear();
    m_callSipArray.clear();
    m_runSip = false;
}

void TRVMainViewController::calloutH323Device(const H323DeviceInfo *device)
{
    TRV_ASSERT_MAIN_THREAD();  // SDK callbacks and commands all arrive here: no lock
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    // The delegate is set on every call, so the helper's status callbacks reach this controller.
    if (service)
        service->getH323Helper()->setDelegate(this);
    const unsigned int status = meetingStatus();
    // Outside status 3, nothing is queued or advanced: a new device is not kept, and a null call
    // leaves m_runSip as it was.
    if (status == 3) {
        // With a device, it is queued and started only when the round is idle. With null (a status
        // arrived or a call was refused), the round moves on to the next device, or reports when
        // none is left.
        if (device) {
            m_sipArray << *device;
            if (!m_runSip)
                processSIP();
        } else {
            m_runSip = false;
            processSIP();
        }
    }
    logIM(QStringLiteral("calloutH323Device: meetingStatus:%1, device:%2, runSip:%3")
              .arg(status)
              .arg(device ? device->ip : QStringLiteral("(null)"))
              .arg(int(m_runSip)));
}

void TRVMainViewController::processSIP()
{
    // Works in two phases. While devices are queued, it takes the first, records an entry for it
    // and calls it. Once the queue is empty, it shows a toast for each recorded failure and clears
    // the entries.
    if (!m_sipArray.isEmpty()) {
        m_runSip = true;
        const H323DeviceInfo device = m_sipArray.takeFirst();
        // One entry per called device, so each status lands on its own device.
        QVariantMap entry{{QStringLiteral("ip"), device.ip}};
        // Without a name the entry has no "name" key, and the toast later reads an empty string.
        if (!device.name.isEmpty())
            entry.insert(QStringLiteral("name"), device.name);
        m_callSipArray << entry;
        VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
        // A missing meeting service counts as Uninit, which is a refusal.
        const VexoSDKError rc = service ? service->getH323Helper()->calloutH323Device(device) : VexoSDKError_Uninit;
        logIM(QStringLiteral("processSIP: %1").arg(device.ip));
        if (rc != VexoSDKError_Success) {
            // Refused at once (no address, not in a meeting): no status will come, the next goes.
            logIM(QStringLiteral("processSIP: call-out refused (%1)").arg(int(rc)));
            // Deferred, so the next device starts after this call returns rather than re-entering
            // processSIP from within itself.
            Scheduler::instance().async(this, [this] { calloutH323Device(nullptr); });
        }
        return;
    }
    if (m_callSipArray.isEmpty())
        return;
    for (const QVariantMap &entry : qAsConst(m_callSipArray)) {
        // An entry without a result reads as 0 and shows nothing. Result 2 shows the text for
        // 80003, result 3 the text for 80004.
        const qint64 result = entry.value(QStringLiteral("callSipResult")).toLongLong();
        // A device without an address shows no result of its own.
        if (!entry.value(QStringLiteral("ip")).toString().isEmpty() && (result == 2 || result == 3)) {
            const QString why = ErrorUtil::exchangeError(result == 3 ? 80004 : 80003).value_or(QString());
            // The device's name (outside text) bounded on its own, so the reason after it stays.
            CTToast::toast(CTToast::shownText(entry.value(QStringLiteral("name")).toString(), kMaxDeviceNameShown) + why);
        }
        logIM(QStringLiteral("H323CalloutStatus: %1").arg(result));
    }
    // Cleared after reporting, so each round reports once.
    m_callSipArray.clear();
}

void TRVMainViewController::onCalloutStatusReceived(int status)
{
    logIM(QStringLiteral("onCalloutStatusReceived: %1").arg(status));
    // Status 1 is ignored and the call continues. Any other status is stored on the last entry,
    // the device called most recently, and the round then advances: with A and B queued, a status
    // for A lands on A and B is called next.
    if (status == 1)
        return;
    if (!m_callSipArray.isEmpty())
        m_callSipArray.last().insert(QStringLiteral("callSipResult"), status);
    calloutH323Device(nullptr);
}

// ---- log upload ---------------------------------------------------------------------------------

void TRVMainViewController::uploadZiplogWithWithParams(const QVariantMap &params)
{
    // The completion may run after the controller is gone; through the pointer it clears the flag
    // only while the controller exists.
    QPointer<TRVMainViewController> self(this);
    auto done = [self] {
        if (self)
            self->m_isUploadLogFiles = false;
    };
    // An injected uploader takes precedence. Either way, success and failure both just clear the
    // flag.
    if (m_logUploader) {
        m_logUploader(params, done);
        return;
    }
    TRVMeetingService::uploadLogFilesWithParams(params, [done](bool, const QString &, const std::optional<RequestModel> &) { done(); });
}

// ---- multimedia pause ---------------------------------------------------------------------------

void TRVMainViewController::handerVideo(const TRVMessageMeeting &message)
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // The pause applies only when Pause is set and the message's UserId equals the signed-in
    // user's non-empty UserId. An empty id never matches.
    if (message.Pause && user && !user->UserId.isEmpty() && message.UserId == user->UserId)
        setIsVideoPermiss(true);
}

void TRVMainViewController::setIsVideoPermiss(bool v)
{
    m_isVideoPermiss = v;
    // Clearing the flag only lifts the gate; no alert is dismissed.
    if (!v)
        return;
    const auto current = TRVSDKHelper::sharedHelper().meetingInfo();
    // An instant meeting shows the alert at its end.
    if (!current || !current->instanceMeeting)
        showVideoPermisAlter(false);
}

void TRVMainViewController::showVideoPermisAlter(bool atEnd)
{
    // An alert already up is dismissed first and the popovers' alert flag is reset, so a new one
    // can replace it.
    if (m_alertVc) {
        QWidget *alert = m_alertVc;
        m_alertVc = nullptr;
        m_popovers->setIsAltering(false);
        TRVPresentation::dismissViewController(this, alert);
    }
    // Any other alert that the popovers mark as showing blocks this one.
    if (m_popovers->isAltering())
        return;
    m_popovers->setIsAltering(true);
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(
        qtTrId("Hint"), qtTrId(atEnd ? "[MultiMediaPause_title" : "MultiMediaPause_InMeeting_title"));
    alert->setObjectName(QStringLiteral("videoPermisAlert"));
    // There is no close button, so only OK leaves the alert.
    alert->setEnableClose(false);
    QPointer<TRVMainViewController> self(this);
    // OK removes the stored user record and signs out. The flag and alert state are reset only
    // while the controller still exists.
    alert->addAction(TRVAlertAction::actionWithTitle(qtTrId("OK"), 2, [self](TRVAlertAction *) {
        HostStorage::removeArchiveObjForKey(QStringLiteral("storageUserInfoKey"));
        TRVLoginManager::sharedManager().logoutAndClearLogin();
        if (self) {
            self->m_isVideoPermiss = false;
            self->m_alertVc = nullptr;
            self->m_popovers->setIsAltering(false);
        }
    }));
    m_alertVc = alert;
    TRVPresentation::presentViewController(this, alert, TRVPresentAnimator::create());
}

// ---- cloud-recording options --------------------------------------------------------------------

void TRVMainViewController::getOption1()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Sends the user's token, or an empty one when nobody is signed in.
    TRVMainWindowPorts::shared().post(
        {{QStringLiteral("Token"), user ? user->Token() : QString()}}, QString::fromLatin1(kGetOptionPath),
        [](const QVariant &reply) {
            // Only a whole-number Code 0 is success (a missing, null, "x", false or 0.5 one is not).
            if (TRVMainFlows::replyCode(reply) != std::optional<qint64>(0))
                return;
            const QVariantMap map = reply.toMap();
            // The record is read from Data.CloudRecord. If mapping fails, the stored model stays
            // as it was; transport errors are ignored.
            const QJsonValue record = QJsonValue::fromVariant(map.value(QStringLiteral("Data")).toMap().value(QStringLiteral("CloudRecord")));
            if (auto model = TRVJsonMapper::modelWithJSON<CloudRecord>(record))
                TRVLoginManager::sharedManager().setCloudRecordModel(std::make_shared<CloudRecord>(*model));
        },
        [](const TRVHttpError &) {});
}
