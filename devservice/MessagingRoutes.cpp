// The web-IM channel: the messaging page the client loads in a hidden web view, its sign-in, a
// long-poll channel (cpp-httplib as Debian ships it has no WebSocket), and the controls that push
// messages and page events:
//
//   GET  /im/                     the messaging page (ES5): Login(id, password) signs in, then it
//                                 polls and calls the client's app callbacks
//   POST /im/login                IMId, imToken: checked against the account (the messaging
//                                 password is derived from the user and enterprise ids)
//   GET  /im/poll?Session=        waits up to 25 s for items; ended early by /__control/reset and
//                                 at shutdown; a message with "Id" and Action 0, 1 or 5 is
//                                 delivered again 10 s (service clock) after each delivery until
//                                 "message/imReceipt" acknowledges it
//   POST /__control/im/push       message=<JSON text> [IMId, default the demo account] [count=1..10]
//                                 [sent=absent|stale|future|now: sets "UTCSendTime"]
//                                 or a subtitle line stream: lines=1..20000 [MeetingId] [speakers=
//                                 Ann,Bob] [pattern=ppf: per sentence, partials "p" then the final
//                                 "f", the whole sentence] [length=1..2000: at least the characters
//                                 a partial adds, to a word's end] [rate=1..1000 lines/s] [IMId]
//                                 [numbered=true: "<sentence>:<piece> " before each line]; the
//                                 finals join the meeting's transcript as they are delivered;
//                                 answers how many lines were queued ("lines"; 503 when none).
//                                 A queue holds at most 200 messages, commands
//                                 and events (a push beyond: 503, nothing queued) and 20000 items
//                                 in all (a message into a full queue drops the oldest line)
//   POST /__control/verifyIdentity mobile [default the demo account]: ends that account's pending
//                                 real-name check (its sign-ins no longer ask for one) and queues
//                                 the Action 45 command for it (IMId = mobile); unknown account
//                                 or no check pending: 400
//   POST /__control/endedByHost   [MeetingId, default the meeting of the last "meeting/subtitleGroup"]
//                                 [IMId, default every signed-in session]: the meeting ends (its
//                                 lines stop) and the leave command {"Action":7,"MeetingId",
//                                 "IsMeetingEnd":true} is queued; no meeting: 400
//   POST /__control/assistantConsent [IMId, default every signed-in session]: the assistant
//                                 consent: the option "AuthorizeAMiner" and the command {"Action":57}
//   POST /__control/im/event      callback=<one of the ten page callbacks> [reason] [IMId]
//   GET  /__control/im            answers, receipts, IPv6 reports, pending items, polls
//
// Faults (/__control/fault) apply to the page ("im/"), "im/poll" and "im/login" like any endpoint.

#include "DemoData.h"
#include "Faults.h"
#include "LineStream.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <optional>

namespace {

const char *const kCallbacks[] = {"onIMConnect",   "onIMReceiveMessages", "onIMReceiveCmdMessages", "onIMOnline",
                                  "onIMOffline",   "onIMLoginFail",       "onIMDisconnect",         "onIMError",
                                  "onIMLoginTimeout", "onIMUserNotFound"};
constexpr qint64 kPollMs = 25000;
constexpr qint64 kPollStepMs = 200;

const char kPage[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>IM</title></head><body>
<script>
var session = null;
function call(name, text) { if (window.app && app[name]) app[name](text === undefined ? '' : String(text)); }
function enc(o) { var a = []; for (var k in o) a.push(encodeURIComponent(k) + '=' + encodeURIComponent(o[k])); return a.join('&'); }
function request(method, path, body, done) {
  var x = new XMLHttpRequest();
  x.open(method, path, true);
  if (body !== null) x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  x.onreadystatechange = function () {
    if (x.readyState !== 4) return;
    var r = null;
    try { r = JSON.parse(x.responseText); } catch (e) { r = null; }
    done(x.status, r);
  };
  x.send(body);
}
function Login(id, password) {
  session = null;
  request('POST', '/im/login', enc({IMId: id, imToken: password}), function (status, r) {
    if (status !== 200 || !r) { call('onIMError', 'login ' + status); return; }
    if (r.Code === 0) { session = r.Session; call('onIMConnect', 'connected'); call('onIMOnline', 'online'); poll(session); }
    else if (r.Code === 404) call('onIMUserNotFound', r.Message);
    else call('onIMLoginFail', r.Message);
  });
  return 'login';
}
function poll(mine) {
  if (!session || mine !== session) return;
  request('GET', '/im/poll?Session=' + encodeURIComponent(mine), null, function (status, r) {
    if (mine !== session) return;
    if (status !== 200 || !r || r.Code !== 0) { session = null; call('onIMOffline', 'poll ' + status); return; }
    var items = r.Items || [];
    for (var i = 0; i < items.length; i++) {
      var it = items[i];
      if (it.Kind === 'message') call('onIMReceiveMessages', it.Text);
      else if (it.Kind === 'event') {
        call(it.Callback, it.Reason);
        if (it.Callback === 'onIMDisconnect' || it.Callback === 'onIMOffline') { session = null; return; }
      }
    }
    poll(mine);
  });
}
</script></body></html>
)HTML";

QString derivedImToken(const QString &userId)
{
    const QByteArray digest = QCryptographicHash::hash((userId + QLatin1String(DemoData::kEnterpriseId)).toUtf8(),
                                                       QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).left(20).toLower();
}

QJsonObject itemJson(const MessagingData::Item &it)
{
    if (it.kind == QLatin1String("event"))
        return {{QStringLiteral("Kind"), it.kind}, {QStringLiteral("Callback"), it.text}, {QStringLiteral("Reason"), it.reason}};
    return {{QStringLiteral("Kind"), it.kind}, {QStringLiteral("Text"), it.text}};
}

/// The answer to a push that found `imId`'s queue full of messages: 503, nothing queued.
DevResponse queueFull(const MessagingData &m, const QString &imId)
{
    return DevResponse::json({{QStringLiteral("error"), QStringLiteral("the queue of %1 holds %2 messages, commands and events: nothing queued")
                                                            .arg(imId)
                                                            .arg(m.waitingMessages(imId))}},
                             503);
}

/// Takes what is due for `imId`: new items, and acknowledgement-awaiting messages delivered
/// more than 10 s ago. A delivered final line joins its meeting's transcript.
QJsonArray takeDue(ServiceData &d, const QString &imId, qint64 nowMs)
{
    QJsonArray out;
    MessagingData &m = d.messaging;
    QList<MessagingData::Item> &queue = m.queues[imId];
    for (int i = 0; i < queue.size();) {
        MessagingData::Item &it = queue[i];
        const bool due = (it.deliveries == 0 && it.dueMs <= nowMs) || (it.deliveries > 0 && nowMs - it.deliveredMs >= MessagingData::kRedeliverAfterMs);
        if (!due) {
            ++i;
            continue;
        }
        out.append(itemJson(it));
        if (!it.transcriptLine.isEmpty()) {
            QStringList &transcript = d.meeting.transcripts[it.streamOf];
            transcript << it.transcriptLine;
            while (transcript.size() > MeetingData::kMaxTranscriptLines)
                transcript.removeFirst();
        }
        if (it.id.isEmpty()) {
            queue.removeAt(i);
            continue;
        }
        it.deliveredMs = nowMs;
        ++it.deliveries;
        ++i;
    }
    return out;
}


}  // namespace

void registerMessagingRoutes(Router &router, ServiceState &state)
{
    router.get(QStringLiteral("/im/"), [&state](const DevRequest &r) {
        return withFault(state, r, [] { return DevResponse::text(QByteArray(kPage), 200, "text/html; charset=utf-8"); });
    });
    router.post(QStringLiteral("/im/login"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString imId = r.field(QStringLiteral("IMId"));
            const QString password = r.field(QStringLiteral("imToken"));
            return state.with([&](ServiceData &d) {
                const auto account = d.session.accounts.constFind(imId);
                if (account == d.session.accounts.constEnd())
                    return DevResponse::json({{QStringLiteral("Code"), 404}, {QStringLiteral("Message"), QStringLiteral("no such user")}});
                if (password.isEmpty() || password != derivedImToken(account->userId))
                    return DevResponse::json({{QStringLiteral("Code"), 4002}, {QStringLiteral("Message"), QStringLiteral("wrong messaging password")}});
                const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
                d.messaging.sessions.insert(session, imId);
                return DevResponse::json({{QStringLiteral("Code"), 0}, {QStringLiteral("Session"), session}});
            });
        });
    });
    router.get(QStringLiteral("/im/poll"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString session = r.field(QStringLiteral("Session"));
            const QString imId = state.with([&](ServiceData &d) {
                ++d.messaging.polls;
                return d.messaging.sessions.value(session);
            });
            if (imId.isEmpty())
                return DevResponse::json({{QStringLiteral("Code"), 401}, {QStringLiteral("Message"), QStringLiteral("no session")}});
            for (qint64 waited = 0;; waited += kPollStepMs) {
                const QJsonArray items = state.with([&](ServiceData &d) {
                    if (!d.messaging.sessions.contains(session))
                        return QJsonArray{QJsonObject{{QStringLiteral("Kind"), QStringLiteral("event")},
                                                      {QStringLiteral("Callback"), QStringLiteral("onIMOffline")},
                                                      {QStringLiteral("Reason"), QStringLiteral("reset")}}};
                    return takeDue(d, imId, d.nowMs());
                });
                if (!items.isEmpty() || waited >= kPollMs)
                    return DevResponse::json({{QStringLiteral("Code"), 0}, {QStringLiteral("Items"), items}});
                if (!state.pause(kPollStepMs))  // reset or shutdown: answer now
                    return DevResponse::json({{QStringLiteral("Code"), 0}, {QStringLiteral("Items"), QJsonArray()}});
            }
        });
    });
    router.post(QStringLiteral("/__control/im/push"), [&state](const DevRequest &r) {
        if (r.hasField(QStringLiteral("lines"))) {
            QString error;
            std::optional<LineStream> stream = LineStream::fromRequest(r, &error);
            if (!stream)
                return DevResponse::json({{QStringLiteral("error"), error}}, 400);
            if (stream->imId.isEmpty())
                stream->imId = QString::fromLatin1(DemoData::kMobile);
            // What was queued: "lines" of this push, "queued" the items now waiting for IMId (as a
            // message's push answers); lines beyond the queue's bound are not queued and said
            // so, and a push that queued none is refused.
            return state.with([&](ServiceData &d) {
                const int lines = queueLineStream(*stream, d);
                const int waiting = d.messaging.queues.value(stream->imId).size();
                if (lines == 0)
                    return DevResponse::json({{QStringLiteral("error"), QStringLiteral("the queue of %1 holds %2 items, its bound: no line queued")
                                                                            .arg(stream->imId)
                                                                            .arg(waiting)},
                                              {QStringLiteral("lines"), 0},
                                              {QStringLiteral("queued"), waiting}},
                                             503);
                QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("lines"), lines}, {QStringLiteral("queued"), waiting}};
                if (lines < stream->lines)
                    answer.insert(QStringLiteral("notQueued"), stream->lines - lines);
                return DevResponse::json(answer);
            });
        }
        const QJsonDocument doc = QJsonDocument::fromJson(r.field(QStringLiteral("message")).toUtf8());
        bool ok = true;
        const int count = r.field(QStringLiteral("count"), QStringLiteral("1")).toInt(&ok);
        const QString sent = r.field(QStringLiteral("sent"));
        if (!doc.isObject() || !ok || count < 1 || count > 10
            || !(sent.isEmpty() || sent == QLatin1String("absent") || sent == QLatin1String("stale")
                 || sent == QLatin1String("future") || sent == QLatin1String("now")))
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("message (a JSON object), count 1..10, sent absent|stale|future|now")}}, 400);
        const QString imId = r.field(QStringLiteral("IMId"), QString::fromLatin1(DemoData::kMobile));
        QJsonObject message = doc.object();
        return state.with([&](ServiceData &d) {
            const qint64 now = d.nowMs();
            if (sent == QLatin1String("absent"))
                message.remove(QStringLiteral("UTCSendTime"));
            else if (!sent.isEmpty()) {
                const qint64 at = sent == QLatin1String("stale") ? now - 700000 : sent == QLatin1String("future") ? now + 120000 : now;
                message.insert(QStringLiteral("UTCSendTime"), QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate));
            }
            const int action = message.value(QStringLiteral("Action")).toVariant().toInt();
            const bool acknowledged = action == 0 || action == 1 || action == 5;
            MessagingData::Item it;
            it.kind = QStringLiteral("message");
            it.text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
            // Repeated pushes are duplicates the client must recognise: only the first waits
            // for its receipt.
            if (acknowledged)
                it.id = message.value(QStringLiteral("Id")).toVariant().toString();
            if (!d.messaging.enqueue(imId, it, count))
                return queueFull(d.messaging, imId);
            return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("queued"), d.messaging.queues.value(imId).size()}});
        });
    });
    router.post(QStringLiteral("/__control/verifyIdentity"), [&state](const DevRequest &r) {
        const QString mobile = r.field(QStringLiteral("mobile"), QString::fromLatin1(DemoData::kMobile));
        return state.with([&](ServiceData &d) {
            auto account = d.session.accounts.find(mobile);
            if (account == d.session.accounts.end())
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("unknown account")}}, 400);
            if (!account->idVerifyRequired)
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("no real-name check pending")}}, 400);
            MessagingData::Item it;
            it.kind = QStringLiteral("message");
            it.text = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Action"), 45}}).toJson(QJsonDocument::Compact));
            if (!d.messaging.enqueue(mobile, it))
                return queueFull(d.messaging, mobile);
            account->idVerifyRequired = false;
            return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("queued"), d.messaging.queues.value(mobile).size()}});
        });
    });
    // The host ends the meeting the client is in: the meeting ends (its line streams stop) and
    // the participants get the leave command with "IsMeetingEnd" (the client says "ended by the
    // host" and leaves).
    router.post(QStringLiteral("/__control/endedByHost"), [&state](const DevRequest &r) {
        return state.with([&](ServiceData &d) {
            const QString meetingId = r.field(QStringLiteral("MeetingId"), d.meeting.subtitleMeeting);
            if (meetingId.isEmpty())
                return DevResponse::json({{QStringLiteral("error"), QStringLiteral("MeetingId: none given and no meeting asked \"meeting/subtitleGroup\" yet")}}, 400);
            d.meeting.ended.insert(meetingId);
            stopLineStreams(meetingId, d);
            MessagingData::Item it;
            it.kind = QStringLiteral("message");
            it.text = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Action"), 7},
                                                                  {QStringLiteral("MeetingId"), meetingId},
                                                                  {QStringLiteral("IsMeetingEnd"), true}})
                                            .toJson(QJsonDocument::Compact));
            const QStringList imIds = r.hasField(QStringLiteral("IMId")) ? QStringList{r.field(QStringLiteral("IMId"))}
                                                                         : d.messaging.signedInOrDemo();
            for (const QString &imId : imIds)
                if (!d.messaging.enqueue(imId, it))
                    return queueFull(d.messaging, imId);
            return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("MeetingId"), meetingId},
                                      {QStringLiteral("to"), QJsonArray::fromStringList(imIds)}});
        });
    });
    // The user agreed to the meeting assistant elsewhere: the consent command (Action 57), for
    // the signed-in user (every signed-in messaging session, the demo account when none).
    router.post(QStringLiteral("/__control/assistantConsent"), [&state](const DevRequest &r) {
        return state.with([&](ServiceData &d) {
            const QStringList imIds = r.hasField(QStringLiteral("IMId")) ? QStringList{r.field(QStringLiteral("IMId"))}
                                                                         : d.messaging.signedInOrDemo();
            MessagingData::Item it;
            it.kind = QStringLiteral("message");
            it.text = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Action"), 57}}).toJson(QJsonDocument::Compact));
            // All or none: a full queue refuses before any other gets the command.
            for (const QString &imId : imIds)
                if (d.messaging.waitingMessages(imId) >= MessagingData::kMaxQueued)
                    return queueFull(d.messaging, imId);
            for (const QString &imId : imIds)
                d.messaging.enqueue(imId, it);
            d.meeting.options.insert(QStringLiteral("AuthorizeAMiner"), QStringLiteral("true"));
            return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("to"), QJsonArray::fromStringList(imIds)}});
        });
    });
    router.post(QStringLiteral("/__control/im/event"), [&state](const DevRequest &r) {
        const QString callback = r.field(QStringLiteral("callback"));
        bool known = false;
        for (const char *c : kCallbacks)
            known = known || callback == QLatin1String(c);
        if (!known)
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("callback: one of the ten page callbacks")}}, 400);
        const QString imId = r.field(QStringLiteral("IMId"), QString::fromLatin1(DemoData::kMobile));
        return state.with([&](ServiceData &d) {
            MessagingData::Item it;
            it.kind = QStringLiteral("event");
            it.text = callback;
            it.reason = r.field(QStringLiteral("reason"));
            if (!d.messaging.enqueue(imId, it))
                return queueFull(d.messaging, imId);
            return DevResponse::json({{QStringLiteral("ok"), true}});
        });
    });
    router.get(QStringLiteral("/__control/im/state"), [&state](const DevRequest &) {
        return state.with([](ServiceData &d) {
            QJsonObject pending;
            for (auto q = d.messaging.queues.constBegin(); q != d.messaging.queues.constEnd(); ++q) {
                QJsonArray items;
                for (const auto &it : q.value())
                    items.append(itemJson(it));
                pending.insert(q.key(), items);
            }
            return DevResponse::json({{QStringLiteral("pending"), pending},
                                      {QStringLiteral("sessions"), d.messaging.sessions.size()},
                                      {QStringLiteral("polls"), d.messaging.polls}});
        });
    });
}
