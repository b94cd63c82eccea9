/*
 * Sends the main view's meeting requests through one transport that can be replaced. After
 * setPoster installs a poster, every request goes to it. Otherwise post uses TRVUtil::postInfo and
 * the two fixed requests use TRVMeetingService. The poster is held in a process-wide FlowPorts
 * singleton, so installing one changes every later call. The reply helpers read the Message and
 * Data fields of a reply object.
 */
#include "main/TRVMainFlows.h"

#include "main/TRVJoinReply.h"

#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QPointer>

namespace {

struct FlowPorts
{
    TRVMainViewController::Poster poster;
};

// Created lazily through SingletonHolder. The poster stays empty until setPoster is called, and
// each request checks for exactly that.
FlowPorts &ports()
{
    static SingletonHolder<FlowPorts> holder;
    return holder.get();
}

}  // namespace

void TRVMainViewController::setPoster(Poster poster) { ports().poster = std::move(poster); }

const char *const TRVMainViewController::kErrorLblNotification = "errorLblNotification";

namespace TRVMainFlows {

void post(QObject *guard, const QString &path, const QVariantMap &body, TRVMainViewController::PostSuccess ok,
          TRVMainViewController::PostFailure fail)
{
    TRV_ASSERT_MAIN_THREAD();
    // The QPointer turns null when guard is destroyed, so a reply that comes back later is dropped
    // rather than calling into a deleted object. A null guard drops every reply.
    QPointer<QObject> alive(guard);
    auto success = [alive, ok](const QVariant &reply) {
        if (alive && ok)
            ok(reply);
    };
    auto failure = [alive, fail](const TRVHttpError &error) {
        if (alive && fail)
            fail(error);
    };
    if (ports().poster) {
        ports().poster(path, body, success, failure);
        return;
    }
    TRVUtil::postInfo(
        body, path, [success](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { success(reply); },
        [failure](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { failure(error); });
}

void attendeeJoin(const QVariantMap &body, std::function<void()> done)
{
    // Once, whichever way the request ends.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [once] {
        // std::exchange empties the shared function before calling it, so a second success or
        // failure finds it empty and does nothing.
        if (auto f = std::exchange(*once, {}))
            f();
    };
    if (ports().poster) {
        ports().poster(QStringLiteral("message/mediaAttendeeJoin"), body, [finish](const QVariant &) { finish(); },
                       [finish](const TRVHttpError &) { finish(); });
        return;
    }
    TRVMeetingService::requestAttendeeJoinWithParams(
        body, [finish](bool, const QString &, const std::optional<RequestModel> &) { finish(); });
}

void subtitleGroup(const QString &meetingId)
{
    const QVariantMap body{{QStringLiteral("MeetingId"), meetingId}};
    if (ports().poster) {
        ports().poster(QStringLiteral("meeting/subtitleGroup"), body, [](const QVariant &) {}, [](const TRVHttpError &) {});
        return;
    }
    TRVMeetingService::requestSubtitleGroupWithParams(body, [](bool, const QString &, const std::optional<RequestModel> &) {});
}

std::optional<qint64> replyCode(const QVariant &reply) { return RequestModel::codeOf(reply); }

QString replyMessage(const QVariant &reply)
{
    const QVariant m = reply.toMap().value(QStringLiteral("Message"));
    // A Message that is absent or not a string gives an empty string, never a converted number or
    // object.
    return m.type() == QVariant::String ? m.toString() : QString();
}

QVariantMap replyData(const QVariant &reply) { return reply.toMap().value(QStringLiteral("Data")).toMap(); }

QString token()
{
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user ? user->Token() : QString(QLatin1String(""));
}

}  // namespace TRVMainFlows
