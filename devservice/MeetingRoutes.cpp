// The meeting services of the client's request catalogue, the IP service, the IP report, the log
// upload and the quality-feedback collection, plus fault injection for them:
//
//   POST /__control/fault       path=<endpoint or address path>
//                               kind=delay|error|malformed|drop|portal|stall|hang
//                               [ms=<delay, 0..30000>] [status=<HTTP status, 100..599>]
//                               [count=<times, 1..1000, default 1>]
//                               (path "" or kind "" clears every fault; any other bad field: 400)
//                               A delay ends early at /__control/reset and when the server stops.
//                               stall: the status line, the headers and half the body, then
//                               silence; hang: nothing at all (no status); both until
//                               /__control/reset or the server stops.
//   GET  /__control/fault       {"served": {key: n}}: the faults served per key, counted when the
//                               request arrives (before a delay's pause); reset empties it
//   GET  /__control/meetings    the area's state as JSON (ended meetings, options, uploads, ...)
//   GET  /__control/im          the messaging answers: invitation answers, receipts, IPv6 reports
//   POST /__control/options     refuse=<option key>: "user/setOption" answers 1002 "The option
//                               <key> cannot be changed" to a request carrying that key, and
//                               stores nothing of it; refuse="" accepts every key again. Any
//                               other field is stored as the user's option ("user/getOption"
//                               reads "true"/"false" as booleans, "CloudRecord" as a JSON object).
//                               {"ok":true,"refused":[...]}
//
// Replies follow the service's envelope. A meeting id "risk-*" makes the fraud check answer 1.
// "meeting/subtitleSettings", "meeting/summarySettings" and "meeting/closeSubtitleAndSummary"
// store the meeting's switches and push them as Action 41 to every signed-in messaging session
// (with --demo, the first switch on also starts a line stream to those sessions, and both off
// stop what is not delivered yet); "meeting/subtitleGroup" names the meeting the control page's
// subtitle switches act on;
// "Summary/GetInMeetingSummary" answers the meeting's transcript (the finals of a line stream,
// MessagingRoutes.cpp) as one text.

#include "DemoData.h"
#include "Faults.h"
#include "LineStream.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <optional>

namespace {

/// A whole number in [low, high] from field `name` (`fallback` when absent); nothing otherwise.
std::optional<qint64> boundedField(const DevRequest &r, const char *name, qint64 fallback, qint64 low, qint64 high)
{
    const QString key = QLatin1String(name);
    if (!r.hasField(key))
        return fallback;
    bool ok = false;
    const qint64 n = r.field(key).toLongLong(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

/// The fault that /__control/fault's fields describe, or nothing (with the reason) when a field
/// is not what it must be.
std::optional<FaultData::Fault> parseFault(const DevRequest &r, QString *error)
{
    FaultData::Fault f;
    f.kind = r.field(QStringLiteral("kind"));
    static const QStringList kinds{QStringLiteral("delay"), QStringLiteral("error"), QStringLiteral("malformed"),
                                   QStringLiteral("drop"), QStringLiteral("portal"), QStringLiteral("stall"),
                                   QStringLiteral("hang")};
    if (!kinds.contains(f.kind)) {
        *error = QStringLiteral("kind must be one of delay, error, malformed, drop, portal, stall, hang");
        return std::nullopt;
    }
    const std::optional<qint64> ms = boundedField(r, "ms", 0, 0, FaultData::kMaxDelayMs);
    const std::optional<qint64> status = boundedField(r, "status", 500, 100, 599);
    const std::optional<qint64> count = boundedField(r, "count", 1, 1, 1000);
    if (!ms)
        *error = QStringLiteral("ms must be a whole number from 0 to %1").arg(FaultData::kMaxDelayMs);
    else if (!status)
        *error = QStringLiteral("status must be an HTTP status from 100 to 599");
    else if (!count)
        *error = QStringLiteral("count must be a whole number from 1 to 1000");
    if (!ms || !status || !count)
        return std::nullopt;
    f.ms = *ms;
    f.status = int(*status);
    f.count = int(*count);
    return f;
}

QJsonArray decodeList(const DevRequest &request)
{
    // "List[<i>][<key>]" form fields back into records.
    static const QRegularExpression re(QStringLiteral("^List\\[(\\d+)\\]\\[([^\\]]+)\\]$"));
    QMap<int, QJsonObject> records;
    for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
        const auto m = re.match(it.key());
        if (!m.hasMatch())
            continue;
        bool number = false;
        const qlonglong n = it.value().toLongLong(&number);
        records[m.captured(1).toInt()].insert(m.captured(2), number ? QJsonValue(n) : QJsonValue(it.value()));
    }
    QJsonArray out;
    for (const QJsonObject &o : records)
        out.append(o);
    return out;
}

}  // namespace



void registerMeetingRoutes(Router &router, ServiceState &state)
{
    auto api = [&router, &state](const QString &endpoint, std::function<DevResponse(const DevRequest &)> h) {
        router.api(endpoint, [&state, h](const DevRequest &r) { return withFault(state, r, [&] { return h(r); }); });
    };
    auto needMeeting = [](const DevRequest &r) -> std::optional<DevResponse> {
        if (r.field(QStringLiteral("MeetingId")).isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("MeetingId is required"));
        return std::nullopt;
    };

    api(QStringLiteral("user/fraudDetect"), [needMeeting](const DevRequest &r) {
        if (auto e = needMeeting(r))
            return *e;
        const bool risk = r.field(QStringLiteral("MeetingId")).startsWith(QLatin1String("risk-"));
        return risk ? DevResponse::envelope(1, QStringLiteral("fraud risk found")) : DevResponse::success();
    });
    api(QStringLiteral("user/ignoreFraudDetect"), [&state](const DevRequest &) {
        state.with([](ServiceData &d) { d.meeting.ignoreFraud = true; return 0; });
        return DevResponse::success();
    });
    api(QStringLiteral("meeting/end"), [&state, needMeeting](const DevRequest &r) {
        if (auto e = needMeeting(r))
            return *e;
        const QString id = r.field(QStringLiteral("MeetingId"));
        const bool already = state.with([&id](ServiceData &d) {
            const bool was = d.meeting.ended.contains(id);
            d.meeting.ended.insert(id);
            stopLineStreams(id, d);  // an ended meeting speaks no more
            return was;
        });
        return already ? DevResponse::envelope(2004, QStringLiteral("The meeting has already ended"))
                       : DevResponse::success();
    });
    api(QStringLiteral("meeting/closeMeetingControl"), [needMeeting](const DevRequest &r) {
        if (auto e = needMeeting(r))
            return *e;
        return DevResponse::success();
    });
    for (const QString &ep : {QStringLiteral("message/hdAttendeeJoin"), QStringLiteral("message/mediaAttendeeJoin")}) {
        api(ep, [&state, ep](const DevRequest &r) {
            state.with([&](ServiceData &d) {
                QJsonObject o;
                for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
                    o.insert(it.key(), it.value());
                o.insert(QStringLiteral("endpoint"), ep);
                d.meeting.attendeeReports.append(o);
                return 0;
            });
            return DevResponse::success();
        });
    }
    api(QStringLiteral("user/setOption"), [&state](const DevRequest &r) {
        if (r.fields.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("no option given"));
        const QString refused = state.with([&r](ServiceData &d) {
            for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
                if (d.meeting.refusedOptions.contains(it.key()))
                    return it.key();
            return QString();
        });
        if (!refused.isEmpty())
            return DevResponse::envelope(1002, QStringLiteral("The option %1 cannot be changed").arg(refused));
        state.with([&r](ServiceData &d) {
            for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
                if (it.key() != QLatin1String("RID") && it.key() != QLatin1String("Token"))
                    d.meeting.options.insert(it.key(), it.value());
            return 0;
        });
        return DevResponse::success();
    });
    for (const QString &ep : {QStringLiteral("meeting/subtitleSettings"), QStringLiteral("meeting/summarySettings"),
                              QStringLiteral("meeting/closeSubtitleAndSummary")}) {
        api(ep, [&state, ep, needMeeting](const DevRequest &r) {
            if (auto e = needMeeting(r))
                return *e;
            const bool demo = state.context().demo;
            state.with([&](ServiceData &d) {
                QJsonObject o = d.meeting.subtitles.value(r.field(QStringLiteral("MeetingId"))).toObject();
                const auto anyOn = [](const QJsonObject &s) {
                    return s.value(QStringLiteral("OpenSubtitle")).toBool() || s.value(QStringLiteral("OpenSummary")).toBool();
                };
                const bool wasOn = anyOn(o);
                if (ep.endsWith(QLatin1String("closeSubtitleAndSummary"))) {
                    o.insert(QStringLiteral("OpenSubtitle"), false);
                    o.insert(QStringLiteral("OpenSummary"), false);
                }
                for (const char *k : {"OpenSubtitle", "OpenSummary"})
                    if (r.hasField(QString::fromLatin1(k)))
                        o.insert(QString::fromLatin1(k), r.field(QString::fromLatin1(k)) == QLatin1String("true"));
                d.meeting.subtitles.insert(r.field(QStringLiteral("MeetingId")), o);
                // The meeting's participants hear of the new switches (Action 41) on their
                // messaging channel: every signed-in messaging session gets it.
                QJsonObject message{{QStringLiteral("Action"), 41},
                                    {QStringLiteral("MeetingId"), r.field(QStringLiteral("MeetingId"))},
                                    {QStringLiteral("OpenSubtitle"), o.value(QStringLiteral("OpenSubtitle")).toBool()},
                                    {QStringLiteral("OpenSummary"), o.value(QStringLiteral("OpenSummary")).toBool()}};
                const QSet<QString> ids(d.messaging.sessions.begin(), d.messaging.sessions.end());
                for (const QString &imId : ids) {
                    MessagingData::Item it;
                    it.kind = QStringLiteral("message");
                    it.text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
                    d.messaging.enqueue(imId, it);  // a queue full of messages misses this one
                }
                // The demo speaks while subtitles or transcription are on: its line stream
                // starts when the first switch goes on and stops (what is not delivered yet)
                // when both are off.
                const QString meetingId = r.field(QStringLiteral("MeetingId"));
                if (demo && !wasOn && anyOn(o) && !d.meeting.ended.contains(meetingId) && !lineStreamPending(meetingId, d)) {
                    for (const QString &imId : d.messaging.signedInOrDemo())
                        queueLineStream(demoLineStream(imId, meetingId), d);
                } else if (!anyOn(o)) {
                    stopLineStreams(meetingId, d);
                }
                return 0;
            });
            return DevResponse::success();
        });
    }
    api(QStringLiteral("User/GetImToken"), [](const DevRequest &) {
        return DevResponse::success(QJsonObject{{QStringLiteral("ImToken"), QStringLiteral("im-demo-token")}});
    });
    api(QStringLiteral("Summary/GetInMeetingSummary"), [&state, needMeeting](const DevRequest &r) {
        if (auto e = needMeeting(r))
            return *e;
        // The meeting's transcribed lines (the finals of /__control/im/push lines=) as one text.
        const QString text = state.with([&r](ServiceData &d) {
            return d.meeting.transcripts.value(r.field(QStringLiteral("MeetingId"))).join(QLatin1Char('\n'));
        });
        return DevResponse::success(QJsonValue(text));
    });
    api(QStringLiteral("meeting/subtitleGroup"), [&state, needMeeting](const DevRequest &r) {
        if (auto e = needMeeting(r))
            return *e;
        // The client asks for it as its meeting starts: the control page's subtitle switches act
        // on this meeting.
        state.with([&r](ServiceData &d) {
            d.meeting.subtitleMeeting = r.field(QStringLiteral("MeetingId"));
            return 0;
        });
        return DevResponse::success(QJsonObject{{QStringLiteral("GroupId"), QStringLiteral("sg-") + r.field(QStringLiteral("MeetingId"))}});
    });
    api(QStringLiteral("message/inviteAnswer"), [&state](const DevRequest &r) {
        // Each answer is kept (never its token).
        state.with([&r](ServiceData &d) {
            d.meeting.inviteAnswers += 1;
            d.meeting.inviteAnswerList.append(QJsonObject{{QStringLiteral("Action"), r.field(QStringLiteral("Action"))},
                                                          {QStringLiteral("MeetingNo"), r.field(QStringLiteral("MeetingNo"))},
                                                          {QStringLiteral("MeetingId"), r.field(QStringLiteral("MeetingId"))},
                                                          {QStringLiteral("ReplyTo"), r.field(QStringLiteral("ReplyTo"))}});
            return 0;
        });
        return DevResponse::success();
    });
    api(QStringLiteral("message/imReceipt"), [&state](const DevRequest &r) {
        if (r.field(QStringLiteral("Token")).isEmpty() || r.field(QStringLiteral("ApiTicket")).isEmpty())
            return DevResponse::envelope(4006, QStringLiteral("Token and ApiTicket are required"));
        if (r.field(QStringLiteral("MessageId")).isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("MessageId is required"));
        state.with([&r](ServiceData &d) {
            d.meeting.imReceipts.append(r.field(QStringLiteral("MessageId")));
            // Acknowledged: no longer delivered again.
            for (auto &queue : d.messaging.queues) {
                for (int i = queue.size() - 1; i >= 0; --i)
                    if (queue[i].id == r.field(QStringLiteral("MessageId")) && queue[i].deliveries > 0)
                        queue.removeAt(i);
            }
            return 0;
        });
        return DevResponse::success();
    });
    api(QStringLiteral("user/reportIPV6Addr"), [&state](const DevRequest &r) {
        state.with([&r](ServiceData &d) {
            d.meeting.ipv6Reports.append(r.field(QStringLiteral("IP")));
            return 0;
        });
        return DevResponse::success();
    });
    router.get(QStringLiteral("/__control/im"), [&state](const DevRequest &) {
        const QJsonObject o = state.with([](ServiceData &d) {
            return QJsonObject{{QStringLiteral("answers"), d.meeting.inviteAnswerList},
                               {QStringLiteral("receipts"), d.meeting.imReceipts},
                               {QStringLiteral("ipv6Reports"), d.meeting.ipv6Reports}};
        });
        return DevResponse::json(o);
    });
    api(QStringLiteral("message/meetingStatusChange"), [&state](const DevRequest &r) {
        state.with([&r](ServiceData &d) {
            d.meeting.statusChanges += 1;
            QJsonObject o;
            for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
                if (it.key() != QLatin1String("Token") && it.key() != QLatin1String("RID"))
                    o.insert(it.key(), it.value());
            d.join.statusBodies.append(o);
            while (d.join.statusBodies.size() > JoinData::kMaxRecords)
                d.join.statusBodies.removeFirst();
            return 0;
        });
        return DevResponse::success();
    });

    // Addresses on the other hosts (all of them this service in development).
    auto rooted = [&router, &state](const QString &path, std::function<DevResponse(const DevRequest &)> h) {
        router.post(path, [&state, h](const DevRequest &r) { return withFault(state, r, [&] { return h(r); }); });
    };
    rooted(QStringLiteral("/IPservice-Api"), [](const DevRequest &) {
        return DevResponse::success(QJsonObject{{QStringLiteral("Ip"), QStringLiteral("127.0.0.1")},
                                                {QStringLiteral("Overseas"), false}});
    });
    rooted(QStringLiteral("/User/ReportIp"), [&state](const DevRequest &) {
        const int code = state.with([](ServiceData &d) { d.meeting.ipReports += 1; return d.meeting.ipReportCode; });
        return code == 0 ? DevResponse::success() : DevResponse::envelope(code, QStringLiteral("report refused"));
    });
    rooted(QStringLiteral("/client/upload"), [&state](const DevRequest &r) {
        // The multipart body must carry the archive under "logfile".
        const auto file = r.files.value(QStringLiteral("logfile"));
        const bool hasFile = file.fileName == QLatin1String("logFiles.zip") && file.content.startsWith("PK\x03\x04");
        if (!hasFile)
            return DevResponse::envelope(1001, QStringLiteral("logfile is missing"));
        state.with([&r](ServiceData &d) {
            d.meeting.uploads += 1;
            d.meeting.lastUploadBytes = r.files.value(QStringLiteral("logfile")).content.size();
            return 0;
        });
        return DevResponse::success();
    });
    rooted(QStringLiteral("/CollectLog/QualityFeedback"), [&state](const DevRequest &r) {
        const QJsonArray list = decodeList(r);
        if (list.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("List is empty"));
        state.with([&list](ServiceData &d) {
            d.meeting.feedbackBatches.append(list);
            return 0;
        });
        return DevResponse::success();
    });

    router.post(QStringLiteral("/__control/fault"), [&state](const DevRequest &r) {
        const QString path = faultKey(r.field(QStringLiteral("path")));
        const QString kind = r.field(QStringLiteral("kind"));
        if (path.isEmpty() || kind.isEmpty()) {
            state.with([](ServiceData &d) {
                d.faults.pending.clear();
                return 0;
            });
            return DevResponse::json({{QStringLiteral("ok"), true}});
        }
        QString error;
        const std::optional<FaultData::Fault> f = parseFault(r, &error);
        if (!f)
            return DevResponse::json({{QStringLiteral("error"), error}}, 400);
        state.with([&](ServiceData &d) {
            d.faults.pending.insert(path, *f);
            return 0;
        });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });
    router.get(QStringLiteral("/__control/fault"), [&state](const DevRequest &) {
        const QJsonObject served = state.with([](ServiceData &d) {
            QJsonObject o;
            for (auto it = d.faults.served.cbegin(); it != d.faults.served.cend(); ++it)
                o.insert(it.key(), it.value());
            return o;
        });
        return DevResponse::json({{QStringLiteral("served"), served}});
    });
    router.post(QStringLiteral("/__control/options"), [&state](const DevRequest &r) {
        if (r.fields.isEmpty())
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("refuse=<option key> or option fields are required")}}, 400);
        const bool refuse = r.hasField(QStringLiteral("refuse"));
        const QString key = r.field(QStringLiteral("refuse"));
        const QJsonArray refused = state.with([&r, &key, refuse](ServiceData &d) {
            // Every other field is stored as the user's option (read back by "user/getOption").
            for (auto it = r.fields.begin(); it != r.fields.end(); ++it)
                if (it.key() != QLatin1String("refuse"))
                    d.meeting.options.insert(it.key(), it.value());
            if (refuse && key.isEmpty())
                d.meeting.refusedOptions.clear();
            else if (refuse)
                d.meeting.refusedOptions.insert(key);
            QJsonArray out;
            for (const QString &k : d.meeting.refusedOptions)
                out.append(k);
            return out;
        });
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("refused"), refused}});
    });
    router.get(QStringLiteral("/__control/meetings"), [&state](const DevRequest &) {
        const QJsonObject o = state.with([](ServiceData &d) {
            QJsonArray ended;
            for (const QString &id : d.meeting.ended)
                ended.append(id);
            return QJsonObject{{QStringLiteral("ended"), ended},
                               {QStringLiteral("options"), d.meeting.options},
                               {QStringLiteral("subtitles"), d.meeting.subtitles},
                               {QStringLiteral("subtitleMeeting"), d.meeting.subtitleMeeting},
                               {QStringLiteral("attendeeReports"), d.meeting.attendeeReports},
                               {QStringLiteral("ignoreFraud"), d.meeting.ignoreFraud},
                               {QStringLiteral("uploads"), d.meeting.uploads},
                               {QStringLiteral("ipReports"), d.meeting.ipReports},
                               {QStringLiteral("inviteAnswers"), d.meeting.inviteAnswers},
                               {QStringLiteral("statusChanges"), d.meeting.statusChanges},
                               {QStringLiteral("statusBodies"), d.join.statusBodies},
                               {QStringLiteral("feedbackBatches"), d.meeting.feedbackBatches}};
        });
        return DevResponse::json(o);
    });
}
