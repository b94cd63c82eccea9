// Free-plan meeting time. The remaining seconds (userInfo.CanUseTime) are fetched at sign-in
// and counted down once a second while a free-plan user is in a meeting; the countdown, the
// instant-meeting wait and the fetch's result all run on the main thread through the Scheduler,
// so no lock guards CanUseTime. -10 (refused) and -11 (failed) mean "unknown": nothing is
// counted from them, and entering a meeting fetches again.

#include "core/TRVLoginManager.h"

#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/TRVUtil.h"

#include "platform/Clock.h"
#include "platform/TRVLogs.h"

namespace {
constexpr qint64 kRefused = -10;
constexpr qint64 kFailed = -11;
constexpr unsigned int kInMeeting = 3;
constexpr unsigned int kEnded = 7;
void logSdkInfo(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagSDK); }
}  // namespace

void TRVLoginManager::_fetchCanjoinmeetingTime(std::function<void()> whenKnown)
{
    const std::shared_ptr<TRVUserInfo> user = m_userInfo;
    if (!user)
        return;
    const QVariantMap body{{QStringLiteral("Token"), user->Token()},
                           {QStringLiteral("Timestamp"), TRVUtil::getTimeInterval()},
                           {QStringLiteral("UTCTime"), TRVUtil::zeroOfDate()}};
    QPointer<TRVLoginManager> self(this);
    auto finish = [self, user, whenKnown](qint64 result) {
        if (!self || self->m_userInfo != user)
            return;  // signed out or another user meanwhile
        user->CanUseTime = result;
        if (result >= 0 && whenKnown)
            whenKnown();
    };
    post(body, QStringLiteral("meeting/getCanUseTime"),
         [finish](const QVariant &replyValue) {
             const QVariantMap reply = replyValue.toMap();
             if (TRVLogs::wouldLog(TRVLogs::TagSDK))
                 logSdkInfo(QStringLiteral("getCanUseTime:") + LogRedaction::describe(reply));
             // Only a Code that reads as 0 gives a time; anything else (false, 0.4 included) refuses.
             const qint64 data = reply.value(QStringLiteral("Data")).toLongLong();
             finish(RequestModel::isSuccess(replyValue) ? data : kRefused);
         },
         [finish](const TRVHttpError &) { finish(kFailed); });
}

void TRVLoginManager::onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason)
{
    Q_UNUSED(error);
    Q_UNUSED(endReason);
    logSdkInfo(QStringLiteral("onMeetingStatusChange:%1").arg(status));
    const bool instant = sdkPort().isInstanceMeeting();
    if (status == kInMeeting && !instant) {
        logSdkInfo(QStringLiteral("In a not instaceMeeting"));
        _startNotVipTimer();
    }
    if (status == kEnded) {
        _stopNotVipTimer();
        // Nobody joined: the wait ends with the meeting, and nothing is charged.
        m_instanceGroup.reset();
    }
    if (status == kInMeeting && instant && m_userInfo && m_userInfo->IsTrial && !isWaitingForJoin() && !isFreePlanCounting()) {
        QPointer<TRVLoginManager> self(this);
        const qint64 start = Clock::instance().monotonicMs();
        m_instanceGroup = std::make_shared<TRVJoinWait>(start, [self, start] {
            if (!self)
                return;
            const qint64 elapsed = (Clock::instance().monotonicMs() - start) / 1000;
            self->m_instanceGroup.reset();
            logSdkInfo(QStringLiteral("Have used time:%1").arg(elapsed / 60));
            if (self->m_userInfo && self->m_userInfo->CanUseTime >= 0)
                self->m_userInfo->CanUseTime -= elapsed;
            self->_startNotVipTimer();
        });
        logSdkInfo(QStringLiteral("Wait for other join meeting"));
    }
}

void TRVLoginManager::onUserJoin(const QList<unsigned int> &userIds)
{
    logSdkInfo(QStringLiteral("onUserJoin"));
    if (!m_userInfo || !m_userInfo->IsTrial || userIds.isEmpty() || !sdkPort().isInstanceMeeting() || isFreePlanCounting())
        return;
    logSdkInfo(QStringLiteral("onUserJoin to startNotVipTimer"));
    if (m_instanceGroup) {
        // Released once: the first join takes the wait; later joins find none.
        const std::shared_ptr<TRVJoinWait> wait = m_instanceGroup;
        wait->release();
    }
}

void TRVLoginManager::_startNotVipTimer()
{
    if (!m_userInfo || !m_userInfo->IsTrial)
        return;
    if (isFreePlanCounting())
        return;  // already counting: a repeated start changes nothing
    if (m_userInfo->CanUseTime < 0) {
        // Unknown (the fetch failed): ask again and count once the value is known, if the
        // meeting still runs.
        QPointer<TRVLoginManager> self(this);
        _fetchCanjoinmeetingTime([self] {
            if (self && self->sdkPort().meetingStatus() == kInMeeting)
                self->_startNotVipTimer();
        });
        return;
    }
    logSdkInfo(QStringLiteral("start to time"));
    m_notVipTimer = Scheduler::instance().every(1000, this, [this] { _notVipTimerFireMethod(); });
}

void TRVLoginManager::_stopNotVipTimer()
{
    if (m_notVipTimer)
        Scheduler::instance().cancel(m_notVipTimer);
    m_notVipTimer = 0;
}

void TRVLoginManager::_notVipTimerFireMethod()
{
    if (!m_userInfo) {
        _stopNotVipTimer();
        return;
    }
    const qint64 left = --m_userInfo->CanUseTime;
    if (left == 300) {
        _doOnTrialUserTimeChange(0, 5);
    } else if (left <= 0) {
        _stopNotVipTimer();
        if (sdkPort().meetingStatus() == kInMeeting) {
            sdkPort().leaveMeetingWithCmd(0);
            _doOnTrialUserTimeChange(1, 0);
        }
    }
}

void TRVLoginManager::_doOnTrialUserTimeChange(qint64 type, qint64 time)
{
    // Observer calls arrive at the next turn of the main loop, never inside the tick.
    Scheduler::instance().async(this, [this, type, time] {
        m_observers.forEach([type, time](TRVLoginDelegate *o) { o->onTrialUserTimeChange(type, time); });
    });
}
