// The main view's reaction to the meeting SDK's status changes (and the bridge's own start-check
// statuses): the common steps, the status step, the error step and the closing tracking events;
// putting back the SDK's join settings that a start had overridden.

#include "main/TRVMainFlows.h"

#include "core/Tracking.h"
#include "core/TRVLoginManager.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "dialogs/EndByHostView.h"
#include "dialogs/TRVSignWindowController.h"
#include "main/TRVMainPopovers.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesView.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"

#include <QPushButton>

namespace {

// Delays in milliseconds for the scheduled steps below: the live request and in-meeting report
// after status 3, restarting a waited meeting and clearing the record after 7, and the waiting
// room's status report.
constexpr qint64 kLiveDelayMs = 1000;
constexpr qint64 kReportDelayMs = 5000;
constexpr qint64 kWaitingStartMs = 1000;
constexpr qint64 kClearMeetingMs = 200;
constexpr qint64 kWaitingRoomReportMs = 1000;
// The one status that keeps a start's progress overlay up.
constexpr unsigned int kStatusConnecting = 1;

void statusLog(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }

// Empty when no user is signed in, so the owner checks also require a non-empty OwnerId.
QString userId()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user ? user->UserId : QString();
}

QString imId()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user ? user->IMId : QString();
}

void broadcastAlertClose()
{
    if (TRVProxy::sharedInstance().respondsToSelector(TRVProxyMessage::alertClose))
        TRVProxy::sharedInstance().send(TRVProxyMessage::alertClose);
}

// Maps an SDK meeting error to its toast text, which is also its key in the closing-notice set,
// and to the code sent with the failure tracking event.
struct ErrorRow
{
    unsigned int error;
    const char *toast;  // null: none (or another kind of notice, see errorStep)
    const char *code;
};
// Errors 3, 9 and 10 have no toast because errorStep handles them itself; error 4 has none and no
// special case either, so it shows nothing and only its code reaches tracking.
const ErrorRow kErrors[] = {
    {2, "ReConnFail", "MeetingError_ReconnectFailed"},
    {3, nullptr, "MeetingError_MMRError"},
    {4, nullptr, "MeetingError_PasswordError"},
    {5, "MeetingSessionError", "MeetingError_SessionError"},
    {6, "MeetingEnded", "MeetingError_MeetingOver"},
    {7, "MeetingUnStart", "MeetingError_MeetingNotStart"},
    {8, "MeetingNotExist", "MeetingError_MeetingNotExist"},
    {9, nullptr, "MeetingError_UserFull"},
    {10, nullptr, "MeetingError_ClientIncompatible"},
    {12, "MeetingLocked", "MeetingError_MeetingLocked"},
    {61, "RemoveByHost", "MeetingError_RemovedByHost"},
};

// Linear search; any unlisted error, including 0, returns null.
const ErrorRow *errorRow(unsigned int error)
{
    for (const ErrorRow &r : kErrors)
        if (r.error == error)
            return &r;
    return nullptr;
}

}  // namespace

QString TRVMainViewController::meetingErrorToast(unsigned int error)
{
    const ErrorRow *r = errorRow(error);
    return r && r->toast ? QString::fromLatin1(r->toast) : QString();
}

QString TRVMainViewController::meetingErrorCode(unsigned int error)
{
    const ErrorRow *r = errorRow(error);
    // An unlisted error gives an empty but non-null string, so the tracking event always carries a
    // code string.
    return r ? QString::fromLatin1(r->code) : QString(QLatin1String(""));
}

// For example, meetingFromType 2 gives 5, and any unlisted type falls back to 3.
int TRVMainViewController::successTrackingName(quint64 meetingFromType)
{
    switch (meetingFromType) {
    case 2:
        return 5;
    case 3:
        return 4;
    case 0:
        return 1;
    default:
        return 3;
    }
}

// Unlike the success mapping, an unlisted type gives -1, and the status-6 step then sends no
// tracking event.
int TRVMainViewController::failureTrackingName(quint64 meetingFromType)
{
    switch (meetingFromType) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 3:
        return 4;
    case 2:
        return 5;
    default:
        return -1;
    }
}

void TRVMainViewController::onMeetingStatusChange(unsigned int status, unsigned int meetingError, unsigned int endReason)
{
    TRV_ASSERT_MAIN_THREAD();
    // 1-3
    statusLog(QStringLiteral("meetingStatus:%1,EndReason:%2").arg(status).arg(endReason));
    // A failure is told at status 6 and its end (status 7, the same error) follows: the notices
    // of the 6 are kept for that 7 only.
    if (status != 7)
        m_closingNotices.clear();
    // 300 to 302: the bridge's start checks refused the meeting; what the page's join had
    // switched for it goes back now, not at some later meeting.
    if (status == 3 || status == 6 || status == 7 || (status >= 300 && status <= 302))
        restoreAudioAndVideo();
    // Posted before the status step, so listeners hear the new status before this controller's own
    // clean-up runs.
    NotificationCenter::defaultCenter().post(QStringLiteral("NSNotification_MeetingStatusChange"), nullptr,
                                             {{QStringLiteral("status"), status}});
    // 4: after this call returns.
    Scheduler::instance().async(this, [] {
        // Reads the meeting record when it runs, not when scheduled; a missing record makes the
        // info-button flag false.
        VexoSDK &sdk = VexoSDK::sharedSDK();
        if (VexoSDKMeetingService *service = sdk.getMeetingService()) {
            VexoSDKMeetingConfiguration *config = service->getMeetingConfiguration();
            const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
            config->setHideShowKeypadButton(true);
            config->setHideMeetingInfoButtonOnVideo(m && m->MeetingType == 1);
        }
        if (VexoSDKSettingService *settings = sdk.getSettingService())
            settings->getGeneralSetting()->hideSettingComponent(5, !settings->getVirtualBGSetting()->isSupportVirtualBG());
    });
    // 5: the end by the host is told whatever the status.
    if (endReason == 2) {
        // Deletes itself when closed, so no reference is kept.
        auto *window = new KQWindow(new EndByHostView);
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->setShowsCloseButton(true);  // KQWindow hides it by default; this notice offers it
        window->runNormal();
    }
    // 6
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    switch (status) {
    case 2:
        if (meeting)
            meeting->trackExceptionCode = QStringLiteral("reservedconference_not_avg_5");
        break;
    case 3:
        if (meeting)
            statusInMeeting(*meeting);
        else
            statusLog(QStringLiteral("meetingStatus:3 without a meeting record"));
        // Cleared here so the next status 7 runs the disconnect clean-up unless a status 4 came
        // first.
        m_disconnectCleaned = false;
        getMeetingQuality();
        break;
    case 4:
        statusDisconnecting();
        break;
    case 6:
        _sendMeetingStatus(6);
        break;
    case 7:
        // The SDK may end a meeting without passing through 4 (ended by the host, removed): its
        // clean-up runs here then, so nothing of the meeting outlives it.
        if (!m_disconnectCleaned)
            statusDisconnecting();
        statusEnded(endReason);
        break;
    case 10:
        statusWaitingRoom();
        break;
    default:
        break;
    }
    // A start's progress overlay ends with the meeting's answer: every status but "connecting"
    // (the bridge's 300 to 303 included: those start nothing or go on to the SDK's statuses).
    if (status != kStatusConnecting)
        TRVUtil::hideHub();
    // The top bar's meeting-information button: while a meeting runs.
    if (status == 3) {
        // Shown only at status 3; statuses not listed in the else branch leave the button as it
        // is.
        m_meetingInfoButton->show();
    } else if (status == 4 || status == 6 || status == 7 || status == 10) {
        m_meetingInfoButton->hide();
        // The popover may belong to the meeting-information button, so it goes with it.
        if (m_myPopover)
            m_myPopover->close();
    }
    // Runs for every status; an error of 0 has no row and shows nothing.
    errorStep(meetingError);
    // Example: status 6 with error 6 toasts MeetingEnded and stores that key; the following 7 with
    // error 6 finds the key and stays silent, then the set is emptied for the next meeting.
    if (status == 7)
        m_closingNotices.clear();
    if (status == 6) {
        // With no record the type is taken as 0, which maps to 1.
        const int name = failureTrackingName(meeting ? meeting->meetingFromType : 0);
        if (name >= 0)
            TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(qint64(name), imId(), QStringLiteral("2"),
                                                                        QString::number(meetingError), meetingErrorCode(meetingError)));
    }
}

void TRVMainViewController::statusInMeeting(TRVMessageMeeting &m)
{
    auto &bridge = TRVSDKHelper::sharedHelper();
    const std::shared_ptr<TRVMessageMeeting> record = bridge.meetingInfo();
    // The lambda holds its own shared pointer to the record, so the live request still has it if
    // the record is cleared within the second.
    Scheduler::instance().after(kLiveDelayMs, this, [record] { TRVSDKHelper::sharedHelper().requestLive(*record, true); });
    if (m.MeetingType == 1) {
        _sendInviteStatus(m, 1);
    }
    // Stored on the record because _sendMeetingStatus later reports this id, including the waiting
    // room's delayed report.
    m.KQuserId = qint64(TRVSDKHelper::fetchMyselfID());
    if (VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService())
        m.meetingUUID = service->getMeetingProperty(7);
    Scheduler::instance().after(kReportDelayMs, this, [this] { sendInMeetingStatus(); });
    if (m.MeetingType == 2) {
        for (QWidget *b : {bridge.confToolbarMenuBtn(), bridge.plistBottomBtn()})
            if (b)
                b->setGeometry(QRect());
    }
    TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(qint64(successTrackingName(m.meetingFromType)), imId(),
                                                                QStringLiteral("1"), m.trackExceptionCode, QString()));
    // Requiring a non-empty OwnerId keeps an empty owner from matching the empty id returned when
    // no user is signed in.
    const bool owner = !m.OwnerId.isEmpty() && m.OwnerId == userId();
    if (m.SubtitleAndSummary.OpenSubtitle) {
        if (owner)
            bridge.closeSubtitleAndSummary();
        else
            NotificationCenter::defaultCenter().post(QStringLiteral("showSubtitlesHandler"), nullptr,
                                                     {{QStringLiteral("object"), true}});
    }
    if (m.SubtitleAndSummary.OpenSummary) {
        if (owner) {
            bridge.closeSubtitleAndSummary();
        } else {
            CTToast::toast(qtTrId("The host has enabled real-time transcription"));
            showZxBtn();
        }
    }
    if (m.meetingFromType == 1 && m_meetVc && TRVPageModule::shared().isReady())
        TRVPageModule::shared().factory()->callTabPage(m_meetVc, QStringLiteral("refreshMeetingNums"));
    if (m.MeetingType != 1)
        TRVMainFlows::subtitleGroup(m.MeetingId());
}

void TRVMainViewController::statusDisconnecting()
{
    // Set first so that a status 7 for the same meeting does not run this clean-up a second time.
    m_disconnectCleaned = true;
    NotificationCenter::defaultCenter().post(QStringLiteral("Close_TRVControlWindowController"));
    broadcastAlertClose();
    // The strip lives in the SDK's meeting view: removed with the reference, so a later meeting
    // in the same view never shows a stale one.
    if (m_subtitlesView) {
        m_subtitlesView->hide();
        m_subtitlesView->deleteLater();
        m_subtitlesView = nullptr;
    }
    // Only a visible end-meeting window is stopped and released; a hidden one keeps its reference.
    if (m_endMeetingWin && m_endMeetingWin->isVisible()) {
        m_endMeetingWin->stopNormal();
        m_endMeetingWin->deleteLater();
        m_endMeetingWin = nullptr;
    }
    if (m_riskWindow && m_riskWindow->isVisible()) {
        // The risk window may or may not be a KQWindow; either way only the reference is dropped,
        // not the window.
        if (auto *w = qobject_cast<KQWindow *>(m_riskWindow.data()))
            w->stopNormal();
        else
            m_riskWindow->close();
        m_riskWindow = nullptr;
    }
    if (m_zhuanxieWin) {
        m_zhuanxieWin->stopNormal();
        m_zhuanxieWin->deleteLater();
        m_zhuanxieWin = nullptr;
    }
    if (m_zxBtn) {
        m_zxBtn->hide();
        m_zxBtn->deleteLater();
        m_zxBtn = nullptr;
    }
    if (m_settingWin) {
        m_settingWin->stopChildMask();
        m_settingWin->deleteLater();
        m_settingWin = nullptr;
    }
    stopMeetingQuality();
}

void TRVMainViewController::statusEnded(unsigned int endReason)
{
    auto &bridge = TRVSDKHelper::sharedHelper();
    const auto meeting = bridge.meetingInfo();
    if (m_isVideoPermiss) {
        showVideoPermisAlter(true);
    }
    if (m_signVC) {
        m_signVC->close();
        m_signVC = nullptr;
    }
    // Keyed like error 61's toast: a 7 with end reason 1 and error 61 shows RemoveByHost here
    // once, and errorStep then finds the key and stays silent.
    if (endReason == 1 && firstNotice(QStringLiteral("RemoveByHost")))
        CTToast::toast(qtTrId("RemoveByHost"));
    // Sent while the record still exists; the record is only cleared 200 ms later.
    _sendMeetingStatus(7);
    bridge.setLeftUsers(std::nullopt);
    if (m_isWaitMeeting) {
        m_isWaitMeeting = false;
        // Reads m_meetModel when the timer fires, not when it is scheduled.
        Scheduler::instance().after(kWaitingStartMs, this, [this] { TRVSDKHelper::sharedHelper().startMeetingWithInfo(m_meetModel); });
    }
    if (meeting && meeting->isZhuanxie && !meeting->OwnerId.isEmpty() && meeting->OwnerId == userId()) {
        auto *window = new KQWindow(new ZhuanxieEndView);
        window->setObjectName(QStringLiteral("zhuanxieEndWin"));
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->runNormal();
        // Changing window flags hides a visible Qt window, so it is shown again on the next line.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
    }
    broadcastAlertClose();
    // A promoted meeting keeps its record; any other record is cleared after 200 ms.
    if (!meeting || !meeting->isPromote) {
        Scheduler::instance().after(kClearMeetingMs, this, [] { TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr); });
    }
}

void TRVMainViewController::statusWaitingRoom()
{
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    if (meeting)
        meeting->isShowSubtitles = false;
    if (m_subtitlesView) {
        m_subtitlesView->hide();
        m_subtitlesView->deleteLater();
        m_subtitlesView = nullptr;
    }
    // Reports status 3 after a second, using the record's KQuserId from its last in-meeting step.
    Scheduler::instance().after(kWaitingRoomReportMs, this, [this] { _sendMeetingStatus(3); });
    // Only hidden here, unlike the disconnect step, which also deletes the button.
    if (m_zxBtn)
        m_zxBtn->hide();
    if (m_zhuanxieWin) {
        m_zhuanxieWin->stopNormal();
        m_zhuanxieWin->deleteLater();
        m_zhuanxieWin = nullptr;
    }
    if (meeting)
        meeting->trackExceptionCode = QStringLiteral("waitingroom_not_avg_5");
}

// Returns true once per key until m_closingNotices is cleared, which happens on any status other
// than 7 and after a 7's error step.
bool TRVMainViewController::firstNotice(const QString &key)
{
    if (m_closingNotices.contains(key))
        return false;
    m_closingNotices.insert(key);
    return true;
}

void TRVMainViewController::errorStep(unsigned int error)
{
    switch (error) {
    case 3:
        // Shares its key with nothing else, so a 6 and then a 7 with error 3 show the message
        // once.
        if (firstNotice(QStringLiteral("MMRError")))
            TRVUtil::showMBHubInView(this, qtTrId("MMRError"));
        return;
    case 9: {
        if (!firstNotice(QStringLiteral("MeetingUserMoreThanLimit1")))
            return;
        // Presented over this view and named so it can be found; like the toast, it is shown once
        // per closing.
        auto *alert = TRVBaseAlertController::alertControllerWithTitle(QString(), qtTrId("MeetingUserMoreThanLimit1"));
        alert->setObjectName(QStringLiteral("userFullAlert"));
        TRVPresentation::presentViewController(this, alert, TRVPresentAnimator::create());
        return;
    }
    case 10:
        statusLog(QStringLiteral("meetingError:10 client version incompatible"));
        return;
    default:
        break;
    }
    const QString toast = meetingErrorToast(error);
    if (!toast.isEmpty() && firstNotice(toast))
        CTToast::toast(qtTrId(toast.toLatin1().constData()));
}

void TRVMainViewController::restoreAudioAndVideo()
{
    TRV_ASSERT_MAIN_THREAD();
    // The bridge's one restore (it runs it on its own statuses too; a second call finds nothing).
    TRVSDKHelper::sharedHelper().restoreOwnJoinSettings();
}
