// The bridge's live stream (addresses from the live API), webinar wrappers and their callbacks.

#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKHelperLog.h"
#include "sdkbridge/TRVLiveUrls.h"

#include "core/ToastSink.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

// Relative path for the live-address request made by requestLive.
const char *const TRVSDKHelper::kLiveUrlsPath = "live/getUrls";

using TRVSDKHelperLog::logMeeting;

void TRVSDKHelper::requestLive(const TRVMessageMeeting &m, bool isStart)
{
    TRV_ASSERT_MAIN_THREAD();
    // The checks run in order and each stops the request silently, except the permission check,
    // which also shows a toast.
    if (!m.IsLive && !m.WithLive)
        return;
    if (!myselfIsHost())
        return;
    if (!isInThisMeeting(m)) {
        // Only the host of the meeting that is running and matches this message's id gets this
        // far.
        logMeeting(QStringLiteral("不在会中，暂时无法直播"));
        return;
    }
    const auto user = TRVLoginManager::sharedManager().userInfo();
    if (!user || !user->AllowCustomLive) {
        ToastSink::show(TRVLocalized(QStringLiteral("LN_Live_Permissions")));
        return;
    }
    // The meeting id is empty without meeting info; Type is sent as the string "1", not a number.
    const QVariantMap body{{QStringLiteral("Id"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()},
                           {QStringLiteral("Type"), QStringLiteral("1")}};
    // isStart is captured so the reply is decided with the same flag; a failed request is only
    // logged and shows nothing.
    post(QString::fromLatin1(kLiveUrlsPath), body, [this, isStart](const QVariant &reply) { onLiveUrls(reply, isStart); },
         [](const TRVHttpError &error) {
             logMeeting(QStringLiteral("live/getUrls failed (%1)").arg(error.code));
         });
}

void TRVSDKHelper::onLiveUrls(const QVariant &reply, bool isStart)
{
    // decide receives the reply, the flag, the current time in epoch seconds and a time formatter,
    // and returns one of four outcomes.
    const TRVLiveUrls urls = TRVLiveUrls::decide(reply, isStart, Clock::instance().now().toSecsSinceEpoch(),
                                                 &TRVUtil::getTimeStrWithString);
    // Only Start reaches the SDK; Skip returns quietly, while Failed and NotYet each show a toast.
    switch (urls.outcome) {
    case TRVLiveUrls::Failed:
        ToastSink::show(TRVLocalized(QStringLiteral("Failed to start live broadcast")));
        return;
    case TRVLiveUrls::Skip:
        return;
    case TRVLiveUrls::NotYet:
        ToastSink::show(TRVLocalized(QStringLiteral("Live time not arrived")));
        return;
    case TRVLiveUrls::Start:
        break;
    }
    VexoSDKLiveStreamHelper *live = m_sdk->getMeetingService()->getLiveStreamHelper();
    // The helper becomes the stream delegate before starting, so onLiveStreamStatusChange receives
    // this stream's statuses.
    live->setDelegate(this);
    // The stream key is registered as this session's secret before it is handed to the SDK call.
    TRVLogs::setSessionSecret(TRVLogs::Secret::StreamKey, urls.streamKey);
    const int err = live->startLiveStreamByURL(urls.pushUrl, urls.streamKey, urls.viewUrl);
    if (err != 0)
        TRVLogs::logLevelError(QStringLiteral("startLiveStreamByURL refused: %1").arg(err), TRVLogs::TagMeetingControl);
}

// ---- webinar ---------------------------------------------------------------------------------

VexoSDKWebinarController *TRVSDKHelper::getWebinarController()
{
    // The delegate is set again on every fetch, so each wrapper below makes this helper the
    // receiver of the result notifications before it calls.
    VexoSDKWebinarController *c = m_sdk->getMeetingService()->getWebinarController();
    c->setDelegate(this);
    return c;
}

int TRVSDKHelper::PromoteAttendee2Panelist(unsigned int userID) { return getWebinarController()->PromoteAttendee2Panelist(userID); }

int TRVSDKHelper::DepromotePanelist2Attendee(unsigned int userID)
{
    return getWebinarController()->DepromotePanelist2Attendee(userID);
}

void TRVSDKHelper::IsallowAttendeeTalk(unsigned int userID, bool enable)
{
    // The SDK call runs later on the scheduler, so this returns before anything changes and a
    // refusal reaches only the log.
    Scheduler::instance().async(this, [this, userID, enable] {
        VexoSDKWebinarController *c = getWebinarController();
        const int err = enable ? c->DisallowAttendeeTalk(userID) : c->AllowAttendeeTalk(userID);
        if (err != 0)
            logMeeting(QStringLiteral("IsallowAttendeeTalk %1 refused: %2").arg(userID).arg(err));
    });
}

// Fetching the controller here also sets its delegate, like every other wrapper.
QList<unsigned int> TRVSDKHelper::getAttendeeList() { return getWebinarController()->getAttendeeList(); }

void TRVSDKHelper::onPromoteAttendee2PanelistResultNoti(unsigned int result)
{
    // Promote results pass true and depromote results pass false to the same callback; with no
    // callback set, the result is dropped.
    if (m_promoteBlack)
        m_promoteBlack(result, true);
}

void TRVSDKHelper::onDepromotePanelist2AttendeeResultNoti(unsigned int result)
{
    if (m_promoteBlack)
        m_promoteBlack(result, false);
}

void TRVSDKHelper::onAttendeeAudioStatusNoti(unsigned int userID, bool canTalk, bool isMuted)
{
    // Forwarded unchanged; dropped when no callback is set.
    if (m_attendeeAudioBlock)
        m_attendeeAudioBlock(userID, canTalk, isMuted);
}
