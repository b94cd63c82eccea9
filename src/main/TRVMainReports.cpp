// The main view's reports to the service: the "in meeting" report (status, attendee join, then the
// participant report), the short status reports, and the feedback text.
//
// The "in meeting" report's two requests run side by side on the main thread; a count of their
// completions (reply or failure, each once) starts the participant report after both, whatever
// their outcome. Nothing blocks.

#include "main/TRVMainFlows.h"

#include "core/LogRedaction.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTToast.h"

namespace {
const char kStatusPath[] = "message/meetingStatusChange";
const char kReportPath[] = "message/reportMeetingUserStatus";

void reportLog(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagReportReply); }

void logStatusReply(const QVariant &reply)
{
    const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
    reportLog(QStringLiteral("meetingStatusChange Code is 0: %1").arg(code && *code == 0 ? 1 : 0));
}

void logFailure(const char *what, const TRVHttpError &error)
{
    TRVLogs::logLevelError(QStringLiteral("%1 failed: %2 %3").arg(QLatin1String(what)).arg(error.code).arg(error.description),
                           TRVLogs::TagReportReply);
}
}  // namespace

QVariantMap TRVMainViewController::meetingStatusBody(int status, qint64 kqUserId) const
{
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    // The service takes the number as an integer: a number that is none is refused (an empty
    // body; the caller sends nothing), never sent as 0.
    bool numeric = false;
    const qlonglong number = meeting->MeetingNo().trimmed().toLongLong(&numeric);
    if (!numeric) {
        TRVLogs::logLevelError(QStringLiteral("meetingStatusChange: MeetingNo %1 is not a number, no report sent").arg(meeting->MeetingNo()),
                               TRVLogs::TagReportReply);
        return {};
    }
    QVariantMap body;
    body.insert(QStringLiteral("Status"), status);
    body.insert(QStringLiteral("MeetingNo"), number);
    body.insert(QStringLiteral("MeetingId"), meeting->MeetingId().isEmpty() ? QString(QLatin1String("")) : meeting->MeetingId());
    body.insert(QStringLiteral("Token"), TRVMainFlows::token());
    body.insert(QStringLiteral("KQUserId"), kqUserId);
    body.insert(QStringLiteral("MeetingFrom"), qint64(meeting->meetingFromType));
    body.insert(QStringLiteral("MeetingType"), meeting->MeetingType);
    if (!meeting->meetingUUID.isEmpty())
        body.insert(QStringLiteral("MeetingUUId"), meeting->meetingUUID);
    return body;
}

void TRVMainViewController::sendInMeetingStatus()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!TRVSDKHelper::sharedHelper().meetingInfo()) {
        reportLog(QStringLiteral("sendMeetingStatusInfoError"));
        return;
    }
    const QVariantMap body = meetingStatusBody(3, qint64(TRVSDKHelper::fetchMyselfID()));
    QPointer<TRVMainViewController> self(this);
    if (body.isEmpty()) {
        // The status and the attendee report are refused; the participant report (which takes
        // the number as text) still goes.
        Scheduler::instance().async(this, [self] {
            if (self)
                self->sendParticipantReport();
        });
        return;
    }
    auto remaining = std::make_shared<int>(2);
    auto completed = [self, remaining] {
        if (--*remaining != 0 || !self)
            return;
        // Queued, so the report never runs inside a request's own completion.
        Scheduler::instance().async(self.data(), [self] { self->sendParticipantReport(); });
    };
    // The completion counts whether or not this view still exists; the report needs it.
    TRVMainFlows::post(
        qApp, QString::fromLatin1(kStatusPath), body,
        [completed](const QVariant &reply) {
            logStatusReply(reply);
            completed();
        },
        [completed](const TRVHttpError &error) {
            logFailure("meetingStatusChange", error);
            completed();
        });
    TRVMainFlows::attendeeJoin(body, completed);
}

void TRVMainViewController::sendParticipantReport()
{
    auto &bridge = TRVSDKHelper::sharedHelper();
    const auto meeting = bridge.meetingInfo();
    if (!meeting) {
        reportLog(QStringLiteral("sendMeetingStatusInfoError"));
        return;
    }
    const unsigned int own = TRVSDKHelper::fetchMyselfID();
    const QStringList users{bridge.reportUserEventValue(own, 3)};
    TRVLogs::logLevelInfo(QStringLiteral("sendereport:(%1)").arg(users.join(QLatin1String(", "))), TRVLogs::TagMeetingControl);
    QVariantMap body;
    body.insert(QStringLiteral("MeetingType"), meeting->MeetingType);
    body.insert(QStringLiteral("Users"), QVariantList{users.first()});
    if (!meeting->meetingUUID.isEmpty())
        body.insert(QStringLiteral("MeetingUUId"), meeting->meetingUUID);
    body.insert(QStringLiteral("MeetingId"), meeting->MeetingId());
    body.insert(QStringLiteral("MeetingNo"), meeting->MeetingNo());
    body.insert(QStringLiteral("KQUserId"), qint64(own));
    body.insert(QStringLiteral("Token"), TRVMainFlows::token());
    TRVMainFlows::post(
        qApp, QString::fromLatin1(kReportPath), body,
        [](const QVariant &reply) {
            if (TRVLogs::wouldLog(TRVLogs::TagReportReply))
                reportLog(QStringLiteral("reportMeetingUserStatus:") + LogRedaction::describe(reply));
        },
        [](const TRVHttpError &error) { logFailure("reportMeetingUserStatus", error); });
}

void TRVMainViewController::_sendMeetingStatus(int status)
{
    TRV_ASSERT_MAIN_THREAD();
    const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
    if (!meeting) {
        reportLog(QStringLiteral("sendMeetingStatusInfoError"));
        return;
    }
    const QVariantMap body = meetingStatusBody(status, meeting->KQuserId);
    if (body.isEmpty())
        return;
    TRVMainFlows::post(qApp, QString::fromLatin1(kStatusPath), body, logStatusReply,
                       [](const TRVHttpError &error) { logFailure("meetingStatusChange", error); });
}

void TRVMainViewController::_feedBack(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    if (text.isEmpty()) {
        CTToast::toast(qtTrId("Please input your question"));
        return;
    }
    TRVMainFlows::post(
        this, QStringLiteral("feedback/opinion"), {{QStringLiteral("Token"), TRVMainFlows::token()}, {QStringLiteral("Content"), text}},
        [](const QVariant &reply) {
            // Only a Code 0 is a success; any other answer says why in its Message.
            const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
            if (code && *code == 0)
                CTToast::toast(qtTrId("FeedbackSuccess"));
            else if (!TRVMainFlows::replyMessage(reply).isEmpty())
                CTToast::toast(TRVMainFlows::replyMessage(reply));
            else
                CTToast::toast(qtTrId("Failed to send your feedback. Please try again later."));
        },
        [](const TRVHttpError &) { CTToast::toast(qtTrId("Failed to send your feedback. Please try again later.")); });
}
