// Starting and joining meetings (booking check, free-plan time, SDK call), leaving, and the
// bridge's own handling of the SDK's meeting statuses.

#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKHelperLog.h"

#include "core/LogRedaction.h"
#include "core/TRVMeetingService.h"
#include "core/ToastSink.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"

#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

using TRVSDKHelperLog::logMeeting;

namespace {

constexpr qint64 kJoinDelayMs = 200;
constexpr qint64 kCloseSubtitlesDelayMs = 1000;
constexpr qint64 kTimeRefused = -10;
constexpr qint64 kTimeFailed = -11;
constexpr qint64 kMinimumSeconds = 60;

}  // namespace

void TRVSDKHelper::noteOwnMuteMicJoin(bool own)
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isChangeMuteMicJoinVoip)
        return;
    if (m_muteMicRestore) {
        // An earlier join's put-back has not run: the setting still reads that join's switch.
        // This join takes the put-back over (its own restore does it, when this join ends).
        Scheduler::instance().cancel(m_muteMicRestore);
        m_muteMicRestore = 0;
        own = m_muteMicRestoreValue;
    }
    m_isChangeMuteMicJoinVoip = true;
    m_ChangeMuteMicValue = !own;
}

bool TRVSDKHelper::ownMuteMicJoin() const
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isChangeMuteMicJoinVoip)
        return !m_ChangeMuteMicValue;
    if (m_muteMicRestore)
        return m_muteMicRestoreValue;
    VexoSDKSettingService *s = m_sdk->getSettingService();
    return s && s->getAudioSetting()->isMuteMicWhenJoinMeetingOn();
}

void TRVSDKHelper::setOwnMuteMicJoin(bool mute)
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isChangeMuteMicJoinVoip) {
        m_ChangeMuteMicValue = !mute;
        return;
    }
    if (m_muteMicRestore) {
        m_muteMicRestoreValue = mute;
        return;
    }
    if (VexoSDKSettingService *s = m_sdk->getSettingService())
        s->getAudioSetting()->enableMuteMicJoinVoip(mute);
}

void TRVSDKHelper::askMuteMicJoin(bool mute)
{
    TRV_ASSERT_MAIN_THREAD();
    VexoSDKSettingService *s = m_sdk->getSettingService();
    if (!s)
        return;
    VexoSDKAudioSetting *audio = s->getAudioSetting();
    noteOwnMuteMicJoin(audio->isMuteMicWhenJoinMeetingOn());
    if (audio->isMuteMicWhenJoinMeetingOn() != mute)
        audio->enableMuteMicJoinVoip(mute);
}

void TRVSDKHelper::askVideoOffJoin(bool off)
{
    TRV_ASSERT_MAIN_THREAD();
    VexoSDKSettingService *s = m_sdk->getSettingService();
    if (!s)
        return;
    VexoSDKVideoSetting *video = s->getVideoSetting();
    const bool current = video->isMuteMyVideoWhenJoinMeetingOn();
    if (current == off)
        return;
    noteOwnVideoOffJoin(current);
    video->disableVideoJoinMeeting(off);
}

void TRVSDKHelper::settleOwnJoinSettings()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_isChangeMuteMicJoinVoip)
        putBackMuteMicJoin();
}

void TRVSDKHelper::putBackMuteMicJoin()
{
    if (!m_muteMicRestore)
        return;
    Scheduler::instance().cancel(m_muteMicRestore);
    m_muteMicRestore = 0;
    if (VexoSDKSettingService *s = m_sdk->getSettingService())
        s->getAudioSetting()->enableMuteMicJoinVoip(m_muteMicRestoreValue);
}

void TRVSDKHelper::restoreOwnJoinSettings()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isChangeMuteMicJoinVoip) {
        m_isChangeMuteMicJoinVoip = false;
        // Until the put-back runs it holds the user's value (a join in between notes it).
        m_muteMicRestoreValue = !m_ChangeMuteMicValue;
        logMeeting(QStringLiteral("mute-on-join back to %1").arg(int(m_muteMicRestoreValue)));
        Scheduler::instance().cancel(m_muteMicRestore);
        m_muteMicRestore = Scheduler::instance().after(kRestoreMicMs, this, [this] { putBackMuteMicJoin(); });
    }
    if (m_isChangeVideoJoinVoip) {
        m_isChangeVideoJoinVoip = false;
        if (VexoSDKSettingService *s = m_sdk->getSettingService())
            s->getVideoSetting()->disableVideoJoinMeeting(!m_ChangeVideoJoinVoip);
    }
}

// ---- stage 1: booking check ------------------------------------------------------------------

void TRVSDKHelper::startMeetingWithInfo(const TRVMessageMeeting &info)
{
    TRV_ASSERT_MAIN_THREAD();
    // The main view's progress overlay until the meeting answers: any status but "connecting"
    // (the main view hides it), or a step here that starts nothing (hidden there).
    TRVUtil::showHub();
    logMeeting(QStringLiteral("OrderMode:%1").arg(info.OrderMode));
    if (info.OrderMode != 1) {
        handStartMeeting(info);
        return;
    }
    const QVariantMap body{{QStringLiteral("Id"), info.MeetingId()},
                           {QStringLiteral("MeetingNo"), info.MeetingNo()},
                           {QStringLiteral("NeedMeetingInfo"), QStringLiteral("true")}};
    QPointer<TRVSDKHelper> self(this);
    post(QStringLiteral("meeting/canJoinMeeting"), body,
         [self, info](const QVariant &replyValue) {
             if (!self)
                 return;
             const std::optional<qint64> code = RequestModel::codeOf(replyValue);
             if (code == qint64(0)) {
                 self->handStartMeeting(info);
                 return;
             }
             if (code == qint64(kBookingOwnerOnly)) {
                 const auto user = TRVLoginManager::sharedManager().userInfo();
                 if (user && !info.OwnerId.isEmpty() && info.OwnerId == user->UserId) {
                     self->handStartMeeting(info);
                     return;
                 }
             }
             // Refused, or no readable Code (a failure, never the go-ahead 0): nothing starts, so no
             // status follows; what this join switched goes back now.
             TRVUtil::hideHub();
             self->restoreOwnJoinSettings();
             ToastSink::show(code ? RequestModel::messageOf(replyValue) : TRVMeetingService::unreadableReplyText(replyValue));
         },
         [self, info](const TRVHttpError &error) {
             // The service enforces the booking itself; a check that cannot be made starts anyway.
             if (!self)
                 return;
             TRVLogs::logLevelError(QStringLiteral("canJoinMeeting failed (%1): starting anyway").arg(error.code),
                                    TRVLogs::TagMeetingControl);
             self->handStartMeeting(info);
         });
}

// ---- stage 2: free-plan time -----------------------------------------------------------------

void TRVSDKHelper::handStartMeeting(const TRVMessageMeeting &info)
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    if (!user || !user->IsTrial) {
        _sdkStartMeeting(info);
        return;
    }
    const QVariantMap body{{QStringLiteral("Token"), user->Token()},
                           {QStringLiteral("Timestamp"), TRVUtil::getTimeInterval()},
                           {QStringLiteral("UTCTime"), TRVUtil::zeroOfDate()}};
    QPointer<TRVSDKHelper> self(this);
    post(QStringLiteral("meeting/getCanUseTime"), body,
         [self, info, user](const QVariant &replyValue) {
             const QVariantMap reply = replyValue.toMap();
             if (TRVLogs::wouldLog(TRVLogs::TagMeetingControl))
                 logMeeting(QStringLiteral("getCanUseTime") + LogRedaction::describe(reply));
             // Only a Code that reads as 0 gives a time; anything else (false, 0.4 included) refuses.
             qint64 value = kTimeRefused;
             if (RequestModel::isSuccess(replyValue)) {
                 value = reply.value(QStringLiteral("Data")).toLongLong();
                 user->CanUseTime = value;
             }
             if (self)
                 Scheduler::instance().async(self, [self, info, value] { self->onCanUseTime(info, value); });
         },
         [self, info](const TRVHttpError &) {
             if (self)
                 Scheduler::instance().async(self, [self, info] { self->onCanUseTime(info, kTimeFailed); });
         });
}

void TRVSDKHelper::onCanUseTime(const TRVMessageMeeting &info, qint64 value)
{
    logMeeting(QStringLiteral("OnGetCanUseTime:%1").arg(value));
    if (value < kMinimumSeconds) {
        // 300 to 302 start nothing.
        const unsigned int status = value == kTimeFailed    ? kStatusTimeFailed
                                    : value == kTimeRefused ? kStatusTimeRefused
                                                            : kStatusTimeTooShort;
        onMeetingStatusChange(status, 0, 0);
        return;
    }
    onMeetingStatusChange(kStatusTimeEnough, 0, 0);
    _sdkStartMeeting(info);
}

// ---- stage 3: start or join ------------------------------------------------------------------

void TRVSDKHelper::_sdkStartMeeting(const TRVMessageMeeting &info)
{
    // Again: the free-plan check's status 303 hid it just before this call.
    TRVUtil::showHub();
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    manager.setIsShare(false);
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    const unsigned int status = meeting->getMeetingStatus();
    if (status == kStatusConnecting || status == kStatusInMeeting) {
        logMeeting(QStringLiteral("you are already in a meeting"));
        // A meeting that is connecting still reads the settings, and its own statuses restore
        // them; one that runs has read them already: this join's switch goes back now.
        TRVUtil::hideHub();
        if (status == kStatusInMeeting)
            restoreOwnJoinSettings();
        return;
    }
    // What no step of this join asked for reads the user's own value (an earlier join's switch
    // may still stand, its put-back pending).
    settleOwnJoinSettings();
    m_meetingInfo = std::make_shared<TRVMessageMeeting>(info.copyMeeting());
    const auto user = manager.userInfo();
    const QString email = user ? user->Email : QString();
    if (info.Action == 1) {
        VexoSDKStartMeetingElements el;
        el.userType = 100;
        el.meetingNumber = info.MeetingNo().toLongLong();
        el.participantId = email;
        el.isDirectShare = false;
        el.displayID = 0;
        el.isNoVideo = info.DisableVideo;
        el.isNoAuido = false;
        if (const VexoSDKError rc = meeting->startMeeting(el); rc != VexoSDKError_Success) {
            logMeeting(QStringLiteral("startMeeting refused: %1").arg(int(rc)));
            TRVUtil::hideHub();
            restoreOwnJoinSettings();
        }
        return;
    }
    if (info.Action != 0) {
        TRVUtil::hideHub();
        restoreOwnJoinSettings();
        return;
    }
    logMeeting(QStringLiteral("SDK加会 DisableVideo:%1 DisableAudio:%2 MeetingNo:%3")
                   .arg(info.DisableVideo)
                   .arg(info.DisableAudio)
                   .arg(info.MeetingNo()));
    // The user's own setting is noted unless a step of this join (the page bridge) already
    // noted it: the restore afterwards goes back to it, whoever switched it.
    if (info.DisableAudio)
        askMuteMicJoin(true);
    VexoSDKJoinMeetingElements el;
    el.userType = 100;
    el.meetingNumber = info.MeetingNo().toLongLong();
    el.participantId = email;
    el.displayName = user ? user->UserName : QString();
    el.password = info.Password;
    TRVLogs::setSessionSecret(TRVLogs::Secret::MeetingPassword, info.Password);
    el.isDirectShare = false;
    el.displayID = 0;
    el.isNoVideo = info.DisableVideo;
    el.isNoAuido = false;
    Scheduler::instance().after(kJoinDelayMs, this, [this, el] {
        if (const VexoSDKError rc = m_sdk->getMeetingService()->joinMeeting(el); rc != VexoSDKError_Success) {
            // Refused at once (no status follows): nothing of this join stays switched.
            logMeeting(QStringLiteral("joinMeeting refused: %1").arg(int(rc)));
            TRVUtil::hideHub();
            restoreOwnJoinSettings();
        }
    });
}

void TRVSDKHelper::leaveMeetingWithCmd(int cmd)
{
    Scheduler::instance().async(this, [this, cmd] { m_sdk->getMeetingService()->leaveMeetingWithCmd(cmd); });
}

bool TRVSDKHelper::isInThisMeeting(const TRVMessageMeeting &info)
{
    TRVSDKHelper &helper = sharedHelper();
    if (helper.m_sdk->getMeetingService()->getMeetingStatus() != kStatusInMeeting)
        return false;
    return helper.m_meetingInfo && info.MeetingId() == helper.m_meetingInfo->MeetingId();
}

// ---- meeting statuses ------------------------------------------------------------------------

void TRVSDKHelper::onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason)
{
    TRV_ASSERT_MAIN_THREAD();
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    Scheduler::instance().async(this, [this] {
        VexoSDKMeetingConfiguration *config = m_sdk->getMeetingService()->getMeetingConfiguration();
        config->hideSDKButtons(true, 20);
        config->hideSDKButtons(true, 19);
        config->setHideMainWindowMeetingInfo(true);
        config->hideSDKButtons(true, 13);
    });
    if (state == kStatusEnded) {
        releaseLogoutWait();
        m_meetingLocked = false;
        m_mineUserId = 0;
        m_islive = false;
        m_userChangeDictionary.clear();
    }
    if (state == kStatusInMeeting) {
        if (!m_meetingInfo)
            m_meetingInfo = std::make_shared<TRVMessageMeeting>();
        const QString uuid = meeting->getMeetingProperty(7);
        // Only empty fields are filled: a known meeting id is never replaced by the SDK's UUID.
        if (m_meetingInfo->MeetingId().isEmpty())
            m_meetingInfo->setMeetingId(uuid);
        if (m_meetingInfo->MeetingNo().isEmpty())
            m_meetingInfo->setMeetingNo(meeting->getMeetingProperty(5));
        meeting->getWaitingRoomController()->setDelegate(this);
        m_meetingInfo->meetingUUID = uuid;
        Scheduler::instance().async(this, [this] {
            VexoSDKMeetingService *m = m_sdk->getMeetingService();
            m->getMeetingConfiguration()->setDisableToolbarInviteButtonClickOriginAction(true);
            m->getASController()->setDelegate(this);
        });
        Scheduler::instance().after(kCloseSubtitlesDelayMs, this, [this] {
            const unsigned int me = fetchMyselfID();
            const VexoSDKUserInfoPtr user = m_sdk->getMeetingService()->getMeetingActionController()->getUserByUserID(me);
            if (!user || user->getUserRole() != 1 || !m_meetingInfo)
                return;
            const SubtitleAndSummary &s = m_meetingInfo->SubtitleAndSummary;
            if (s.OpenSubtitle || s.OpenSummary)
                closeSubtitleAndSummary();
        });
    }
    if (error == kErrorLocked)
        m_meetingLocked = true;
    // The meeting has read the join settings (3), or it or its start ended (6, 7, 300 to 302).
    if (state == kStatusInMeeting || state == kStatusFailed || state == kStatusEnded
        || (state >= kStatusTimeRefused && state <= kStatusTimeTooShort))
        restoreOwnJoinSettings();
    forwardStatus(state, error, reason);
}
