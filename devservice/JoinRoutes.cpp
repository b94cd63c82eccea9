// Joining a meeting by number, check-ins, the user options read back, the AI assistant's address,
// renames and feedback texts; every endpoint honours /__control/fault.
//
//   meeting/joinMeeting     MeetingNo, Password, Token, NeedMeetingInfo
//                           0 (Data: the meeting), 6004 unknown number, 6013 ended, 6017 booked
//                           and not started (Data, with OwnerId), 6023 a password is needed,
//                           6024 wrong password, 6051 group members only, 6052 too many wrong
//                           passwords (until /__control/joinMeeting sets the meeting again),
//                           6053 locked
//   signIn/signIn           MeetingId, OrderNum: stored per meeting (/__control/meetings "signIns")
//   user/getOption          what "user/setOption" and /__control/options stored
//   user/getAiAssistantUrl  Data {"Url"}
//   user/changeName         Name (1..20 characters): renames the token's account; a name set
//                           by /__control/names refuse= gets 1003 with its Message
//   feedback/opinion        Content (not empty), stored
//   meeting/myMeeting       the session's own meeting room (the meetings page's "Start my
//                           meeting"): Data {Id, MeetingNo, OwnerId}; 4005 without a session
//
//   POST /__control/joinMeeting  MeetingNo [Id] [Topic] [OwnerId] [Password] [groupOnly]
//                                [ended] [booked] [locked] (flags "true"/"false"): adds or
//                                changes a meeting to join by number (wrong tries start again)
//   POST /__control/names        refuse=<name> [Message]: "user/changeName" refuses that name
//                                (1003, Message, default "This name cannot be used") and stores
//                                nothing; refuse= (empty) accepts every name again
//   (POST /__control/options, which sets the stored options, lives with "user/setOption")

#include "DemoData.h"
#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <optional>

namespace {

// The own meeting room of user `userId`: the demo account's is "m-demo", number 123456789 (the
// one the docs and the demo steps name); every other account's is "m-<UserId>" with a number of
// its own ("3" and the user id in eight digits).
QJsonObject ownMeeting(const QString &userId)
{
    // Each account's room defaults to "m-" plus its user id; only the demo account's id is
    // replaced below.
    QString id = QStringLiteral("m-") + userId;
    QString number;
    bool numeric = false;
    // A user id is numeric only when it parses whole as a 64-bit integer, so "42" qualifies and
    // "u42" or "" do not.
    const qint64 n = userId.toLongLong(&numeric);
    // The demo account is checked first, so it keeps "m-demo" and 123456789 even if its id is
    // numeric.
    if (userId == QLatin1String(DemoData::kUserId)) {
        id = QStringLiteral("m-demo");
        number = QStringLiteral("123456789");
    } else if (numeric && n >= 0 && n < 100000000) {
        // Ids from 0 to 99999999 become nine digits: "3" plus the id zero-padded to eight, so "42"
        // gives "300000042". Negative or larger ids fall through to the hash branch.
        number = QStringLiteral("3%1").arg(n, 8, 10, QLatin1Char('0'));
    } else {
        // Not a user id devservice gives out: a number from its hash all the same.
        const QByteArray h = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256);
        // The first four bytes of the SHA-256 of the id are read as one big-endian 32-bit value.
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint8(h.at(i));
        // Adding 400000000 to the value modulo 100000000 yields a nine-digit number from 400000000
        // to 499999999. Such numbers never start with 3, so they cannot equal a number from the
        // numeric branch or the demo number.
        number = QString::number(400000000 + v % 100000000);
    }
    return QJsonObject{{QStringLiteral("Id"), id}, {QStringLiteral("MeetingNo"), number}, {QStringLiteral("OwnerId"), userId}};
}

// Turns a stored option, which "user/setOption" and /__control/options keep as text, into the JSON
// type it is read back as. "CloudRecord" is parsed as JSON and becomes an empty object when the
// text is not an object (for example "[1]" or invalid JSON). "true" (any case) and "1" become
// true, "false" (any case) and "0" become false. Other strings and non-string values pass through
// unchanged.
QJsonValue optionValue(const QString &key, const QJsonValue &v)
{
    if (v.isString()) {
        const QString s = v.toString();
        if (key == QLatin1String("CloudRecord")) {
            const QJsonDocument doc = QJsonDocument::fromJson(s.toUtf8());
            return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QJsonObject());
        }
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return false;
    }
    return v;
}

// Both the 6017 answer and a successful join use this shape. MeetingType, both mute flags and
// Status are fixed, and OrderMode is 1 only for a booked meeting.
QJsonObject meetingJson(const JoinData::Meeting &m)
{
    return QJsonObject{{QStringLiteral("Id"), m.id},
                       {QStringLiteral("MeetingNo"), m.number},
                       {QStringLiteral("Topic"), m.topic},
                       {QStringLiteral("OwnerId"), m.ownerId},
                       {QStringLiteral("Password"), m.password},
                       {QStringLiteral("MeetingType"), 0},
                       {QStringLiteral("OrderMode"), m.booked ? 1 : 0},
                       {QStringLiteral("MuteAudioJoin"), false},
                       {QStringLiteral("MuteVideoJoin"), false},
                       {QStringLiteral("Status"), 1}};
}

// Drops the oldest entries from the front until at most `max` remain. It works for any list with
// size() and removeFirst(), such as QJsonArray or QList.
template <typename T>
void bounded(T &list, int max)
{
    while (list.size() > max)
        list.removeFirst();
}

}  // namespace

// The handlers keep references to `router` and `state`, so both must outlive every route
// registered here.
void registerJoinRoutes(Router &router, ServiceState &state)
{
    // Wraps each API handler in withFault, so a fault set for that endpoint is served instead of,
    // or around, the handler's answer. The handler `h` is copied into the route.
    auto api = [&router, &state](const QString &endpoint, std::function<DevResponse(const DevRequest &)> h) {
        router.api(endpoint, [&state, h](const DevRequest &r) { return withFault(state, r, [&] { return h(r); }); });
    };
    // The session's user: the "v-token" header every signed-in request carries (a "Token" field
    // where a request has one and no header came).
    auto userOf = [&state](const DevRequest &r) {
        // The header wins over the field; when neither names a known session, the value lookup
        // gives an empty user id.
        QString token = r.header(QStringLiteral("v-token"));
        if (token.isEmpty())
            token = r.field(QStringLiteral("Token"));
        return state.with([&token](ServiceData &d) { return d.auth.sessions.value(token); });
    };

    // The order of the checks decides which code wins when flags overlap: a meeting that is both
    // booked and locked answers 6017, and an ended one always answers 6013.
    api(QStringLiteral("meeting/joinMeeting"), [&state](const DevRequest &r) {
        const QString number = r.field(QStringLiteral("MeetingNo"));
        if (number.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("MeetingNo is required"));
        const QString password = r.field(QStringLiteral("Password"));
        return state.with([&](ServiceData &d) {
            // Every request that names a number is counted, including the ones that fail below.
            d.join.joins += 1;
            auto it = d.join.meetings.find(number);
            if (it == d.join.meetings.end())
                return DevResponse::envelope(6004, QStringLiteral("The meeting does not exist"));
            // A reference, so the wrong-password counter raised below stays on the stored meeting.
            JoinData::Meeting &m = *it;
            if (m.ended)
                return DevResponse::envelope(6013, QStringLiteral("The meeting has ended"));
            if (m.booked)
                return DevResponse::envelope(6017, QStringLiteral("The meeting has not started"), meetingJson(m));
            if (m.groupOnly)
                return DevResponse::envelope(6051, QStringLiteral("Only members of the group can join"));
            if (m.locked)
                return DevResponse::envelope(6053, QStringLiteral("The meeting is locked"));
            // Password checks apply only to meetings that have a password; a meeting without one
            // ignores any password sent.
            if (!m.password.isEmpty()) {
                // The lockout is checked before the password itself, so once kMaxWrongPasswords
                // wrong tries are reached, even the right password gets 6052. Only
                // /__control/joinMeeting clears the counter.
                if (m.wrongPasswords >= JoinData::kMaxWrongPasswords)
                    return DevResponse::envelope(6052, QStringLiteral("Too many wrong passwords, please try again later"));
                // An empty password asks for one and does not count as a wrong try.
                if (password.isEmpty())
                    return DevResponse::envelope(6023, QStringLiteral("A password is required"));
                if (password != m.password) {
                    m.wrongPasswords += 1;
                    return DevResponse::envelope(6024, QStringLiteral("Wrong password"));
                }
            }
            return DevResponse::success(meetingJson(m));
        });
    });

    // OrderNum must parse as a whole number; a sign-in without a session is still stored, with an
    // empty UserId.
    api(QStringLiteral("signIn/signIn"), [&state, userOf](const DevRequest &r) {
        const QString id = r.field(QStringLiteral("MeetingId"));
        bool ok = false;
        const qint64 order = r.field(QStringLiteral("OrderNum")).toLongLong(&ok);
        if (id.isEmpty() || !ok)
            return DevResponse::envelope(1001, QStringLiteral("MeetingId and OrderNum are required"));
        const QString user = userOf(r);
        state.with([&](ServiceData &d) {
            // Once kMaxRecords meetings have sign-in lists, a new meeting id is not stored, but
            // the request still answers success.
            if (!d.join.signIns.contains(id) && d.join.signIns.size() >= JoinData::kMaxRecords)
                return 0;
            // operator[] creates an empty list for a meeting's first sign-in.
            QJsonArray &list = d.join.signIns[id];
            list.append(QJsonObject{{QStringLiteral("OrderNum"), order}, {QStringLiteral("UserId"), user}});
            // Each meeting keeps only its newest kMaxRecords sign-ins.
            bounded(list, JoinData::kMaxRecords);
            return 0;
        });
        return DevResponse::success();
    });

    api(QStringLiteral("user/getOption"), [&state](const DevRequest &) {
        // The options are copied out inside state.with, and each one is converted after that call
        // returns.
        const QJsonObject stored = state.with([](ServiceData &d) { return d.meeting.options; });
        QJsonObject data;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            data.insert(it.key(), optionValue(it.key(), it.value()));
        return DevResponse::success(data);
    });

    api(QStringLiteral("user/getAiAssistantUrl"), [&state](const DevRequest &) {
        const QString url = state.with([&state](ServiceData &d) {
            // Without a configured address, the answer is this service's own origin plus "/ai/".
            return d.join.aiAssistantUrl.isEmpty() ? state.context().origin() + QStringLiteral("/ai/") : d.join.aiAssistantUrl;
        });
        return DevResponse::success(QJsonObject{{QStringLiteral("Url"), url}});
    });

    api(QStringLiteral("user/changeName"), [&state, userOf](const DevRequest &r) {
        // The name is trimmed before every check, so "  Ann  " is stored as "Ann". The
        // 20-character limit counts QString units (UTF-16) of the trimmed name.
        const QString name = r.field(QStringLiteral("Name")).trimmed();
        if (name.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("Name is required"));
        if (name.size() > 20)
            return DevResponse::envelope(1002, QStringLiteral("The name is too long"));
        // The session check comes after the name checks, so a bad name answers 1001 or 1002 even
        // without a session.
        const QString user = userOf(r);
        if (user.isEmpty())
            return DevResponse::envelope(4005, QStringLiteral("Please sign in again"));
        // The lookup is by exact match on the trimmed name, the same form /__control/names stores.
        const std::optional<QString> refused = state.with([&](ServiceData &d) -> std::optional<QString> {
            if (d.join.refusedNames.contains(name))
                return d.join.refusedNames.value(name);
            return std::nullopt;
        });
        if (refused)
            return DevResponse::envelope(1003, *refused);
        state.with([&](ServiceData &d) {
            // An account that already has a stored name can always rename. A new account is stored
            // only while fewer than kMaxRecords names exist, yet it is answered success either
            // way.
            if (d.join.names.contains(user) || d.join.names.size() < JoinData::kMaxRecords)
                d.join.names.insert(user, name);
            return 0;
        });
        return DevResponse::success();
    });

    // The answer is derived from the user id alone, without reading state, so the same account
    // always gets the same room.
    api(QStringLiteral("meeting/myMeeting"), [userOf](const DevRequest &r) {
        const QString user = userOf(r);
        if (user.isEmpty())
            return DevResponse::envelope(4005, QStringLiteral("Please sign in again"));
        return DevResponse::success(ownMeeting(user));
    });

    api(QStringLiteral("feedback/opinion"), [&state, userOf](const DevRequest &r) {
        // Content is not trimmed, so whitespace alone is accepted; only the newest kMaxRecords
        // feedback texts are kept.
        const QString content = r.field(QStringLiteral("Content"));
        if (content.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("Content is required"));
        const QString user = userOf(r);
        state.with([&](ServiceData &d) {
            d.join.feedback.append(QJsonObject{{QStringLiteral("UserId"), user}, {QStringLiteral("Content"), content}});
            bounded(d.join.feedback, JoinData::kMaxRecords);
            return 0;
        });
        return DevResponse::success();
    });

    router.post(QStringLiteral("/__control/names"), [&state](const DevRequest &r) {
        // The field must be present even when empty, because an empty `refuse` is what clears the
        // list.
        if (!r.hasField(QStringLiteral("refuse")))
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("refuse=<name> is required")}}, 400);
        const QString name = r.field(QStringLiteral("refuse")).trimmed();
        // The refusal message is capped at 200 characters.
        const QString message = r.field(QStringLiteral("Message"), QStringLiteral("This name cannot be used")).left(200);
        const QJsonArray refused = state.with([&](ServiceData &d) {
            // A name that trims to empty clears every refusal. A new name is added only while
            // fewer than kMaxRecords are refused, and an already-refused name just gets its
            // message replaced.
            if (name.isEmpty())
                d.join.refusedNames.clear();
            else if (d.join.refusedNames.contains(name) || d.join.refusedNames.size() < JoinData::kMaxRecords)
                d.join.refusedNames.insert(name, message);
            // The answer lists every name refused after this change, in the map's key order.
            QJsonArray names;
            for (auto it = d.join.refusedNames.constBegin(); it != d.join.refusedNames.constEnd(); ++it)
                names.append(it.key());
            return names;
        });
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("refused"), refused}});
    });

    router.post(QStringLiteral("/__control/joinMeeting"), [&state](const DevRequest &r) {
        const QString number = r.field(QStringLiteral("MeetingNo"));
        if (number.isEmpty())
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("MeetingNo is required")}}, 400);
        state.with([&](ServiceData &d) {
            // A new number is not stored once kMaxRecords meetings exist, but the request still
            // answers ok.
            if (!d.join.meetings.contains(number) && d.join.meetings.size() >= JoinData::kMaxRecords)
                return 0;
            // operator[] creates a default meeting for a new number; an existing meeting keeps
            // every field this request does not name.
            JoinData::Meeting &m = d.join.meetings[number];
            m.number = number;
            // The id "join-<number>" is given only to a meeting with no id yet.
            if (m.id.isEmpty())
                m.id = QStringLiteral("join-") + number;
            for (const char *k : {"Id", "Topic", "OwnerId", "Password"}) {
                const QString key = QLatin1String(k);
                if (!r.hasField(key))
                    continue;
                // A field that is present but empty clears that value, so "Password=" removes the
                // password. An empty Id is the exception and keeps the existing id.
                const QString v = r.field(key);
                if (key == QLatin1String("Id") && !v.isEmpty())
                    m.id = v;
                else if (key == QLatin1String("Topic"))
                    m.topic = v;
                else if (key == QLatin1String("OwnerId"))
                    m.ownerId = v;
                else if (key == QLatin1String("Password"))
                    m.password = v;
            }
            // Each flag changes only when its field is sent; an absent flag keeps its earlier
            // value.
            if (r.hasField(QStringLiteral("groupOnly")))
                m.groupOnly = r.flag(QStringLiteral("groupOnly"));
            if (r.hasField(QStringLiteral("ended")))
                m.ended = r.flag(QStringLiteral("ended"));
            if (r.hasField(QStringLiteral("booked")))
                m.booked = r.flag(QStringLiteral("booked"));
            if (r.hasField(QStringLiteral("locked")))
                m.locked = r.flag(QStringLiteral("locked"));
            // Every call restarts the wrong-password count, which is the only way to end a 6052
            // lockout.
            m.wrongPasswords = 0;
            return 0;
        });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    router.get(QStringLiteral("/__control/join"), [&state](const DevRequest &) {
        // Gathers counters and records from several state areas: the join counters and lists, the
        // bridge's meetingGets and the meeting area's attendeeReports.
        const QJsonObject o = state.with([](ServiceData &d) {
            QJsonObject signIns;
            for (auto it = d.join.signIns.begin(); it != d.join.signIns.end(); ++it)
                signIns.insert(it.key(), it.value());
            QJsonObject names;
            for (auto it = d.join.names.begin(); it != d.join.names.end(); ++it)
                names.insert(it.key(), it.value());
            return QJsonObject{{QStringLiteral("joins"), d.join.joins},
                               {QStringLiteral("meetingGets"), d.bridge.meetingGets},
                               {QStringLiteral("signIns"), signIns},
                               {QStringLiteral("names"), names},
                               {QStringLiteral("feedback"), d.join.feedback},
                               {QStringLiteral("statusBodies"), d.join.statusBodies},
                               {QStringLiteral("attendeeReports"), d.meeting.attendeeReports}};
        });
        return DevResponse::json(o);
    });
}
