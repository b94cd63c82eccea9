// What the meeting SDK bridge asks of the service: the booking check, the participant-status
// reports (kept per meeting), the meeting record and the host-change notice; with fault
// injection (/__control/fault) like every other endpoint.
//
//   POST /__control/bookMeeting  MeetingId=<id> MeetingNo=<number> [OwnerId=] [Topic=]
//                                [started=true|false (default false)] [WithLive=true|false]
//   GET  /__control/bridge       {"bookings":{id:{...}}, "reports":{id:[batch...]},
//                                 "hostChanges":{id:n}, "meetingGets":n}
//
// "meeting/canJoinMeeting" answers 6017 for a booked meeting that has not started (the client
// lets only its owner start it), 0 otherwise (with the meeting's data when asked for).
// "message/reportMeetingUserStatus" takes "Users[<i>]" fields ("EventType,id,,bits").

#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace {

constexpr int kNotStartedYet = 6017;

// Gives the one shape a booking has in every reply: the check, meeting/get, the booking reply and
// the dump. "Id" and "MeetingId" both carry the meeting id, and "OrderMode" is always 1.
QJsonObject bookingJson(const BridgeData::Booking &b)
{
    return QJsonObject{{QStringLiteral("Id"), b.meetingId},          {QStringLiteral("MeetingId"), b.meetingId},
                       {QStringLiteral("MeetingNo"), b.meetingNo},   {QStringLiteral("OwnerId"), b.ownerId},
                       {QStringLiteral("Topic"), b.topic},           {QStringLiteral("OrderMode"), 1},
                       {QStringLiteral("WithLive"), b.withLive},     {QStringLiteral("Started"), b.started}};
}

/// "Users[<i>]" form fields in index order.
QJsonArray decodeUsers(const DevRequest &request)
{
    // Anchored and digits only, so keys such as "Users[]", "Users[x]" or "Users[1].a" are skipped.
    static const QRegularExpression re(QStringLiteral("^Users\\[(\\d+)\\]$"));
    // Keyed by the parsed integer, so the order is numeric, not textual. Users[0]=a, Users[10]=c,
    // Users[2]=b comes out as [a, b, c]. Gaps in the indices are allowed. Two keys that parse to
    // the same index (Users[1], Users[01]) keep one value.
    QMap<int, QString> users;
    for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
        const auto m = re.match(it.key());
        if (m.hasMatch())
            users.insert(m.captured(1).toInt(), it.value());
    }
    QJsonArray out;
    for (const QString &u : users)
        out.append(u);
    return out;
}

}  // namespace

void registerBridgeRoutes(Router &router, ServiceState &state)
{
    // Every endpoint registered this way passes through withFault, so an injected fault can stand
    // in for the handler's reply. The handlers hold state by reference, so state must outlive the
    // router.
    auto api = [&router, &state](const QString &endpoint, std::function<DevResponse(const DevRequest &)> h) {
        router.api(endpoint, [&state, h](const DevRequest &r) { return withFault(state, r, [&] { return h(r); }); });
    };
    // Returns a 1001 envelope when the field is empty, or nothing so that the caller goes on.
    auto required = [](const DevRequest &r, const QString &name) -> std::optional<DevResponse> {
        if (r.field(name).isEmpty())
            return DevResponse::envelope(1001, name + QStringLiteral(" is required"));
        return std::nullopt;
    };

    api(QStringLiteral("meeting/canJoinMeeting"), [&state, required](const DevRequest &r) {
        if (auto e = required(r, QStringLiteral("Id")))
            return *e;
        const QString id = r.field(QStringLiteral("Id"));
        // A missing id yields a default Booking. An empty meetingId therefore means "not booked",
        // since bookMeeting never stores an empty one.
        const auto booking = state.with([&id](ServiceData &d) { return d.bridge.bookings.value(id); });
        // Only a booked, not yet started meeting is refused. Unknown meetings may be joined.
        if (!booking.meetingId.isEmpty() && !booking.started)
            return DevResponse::envelope(kNotStartedYet, QStringLiteral("The meeting has not started yet"));
        if (!r.flag(QStringLiteral("NeedMeetingInfo")))
            return DevResponse::success();
        // An unbooked meeting still gets data: its own Id and the MeetingNo the request sent.
        if (booking.meetingId.isEmpty())
            return DevResponse::success(QJsonObject{{QStringLiteral("Id"), id}, {QStringLiteral("MeetingNo"), r.field(QStringLiteral("MeetingNo"))}});
        return DevResponse::success(bookingJson(booking));
    });

    api(QStringLiteral("message/reportMeetingUserStatus"), [&state, required](const DevRequest &r) {
        if (auto e = required(r, QStringLiteral("MeetingId")))
            return *e;
        const QJsonArray users = decodeUsers(r);
        if (users.isEmpty())
            return DevResponse::envelope(1001, QStringLiteral("Users is empty"));
        const QString id = r.field(QStringLiteral("MeetingId"));
        const QJsonObject batch{{QStringLiteral("Users"), users},
                                {QStringLiteral("MeetingUUId"), r.field(QStringLiteral("MeetingUUId"))},
                                {QStringLiteral("MeetingNo"), r.field(QStringLiteral("MeetingNo"))},
                                {QStringLiteral("MeetingType"), r.field(QStringLiteral("MeetingType")).toLongLong()},
                                {QStringLiteral("KQUserId"), r.field(QStringLiteral("KQUserId")).toLongLong()}};
        state.with([&](ServiceData &d) {
            BridgeData &b = d.bridge;
            // Only a meeting's first batch enters reportOrder, so eviction goes by first report,
            // not by latest. With a cap of 2 and meetings A and B reported, a first report for C
            // drops all of A's batches.
            if (!b.reports.contains(id)) {
                b.reportOrder << id;
                while (b.reportOrder.size() > BridgeData::kMaxMeetings)
                    b.reports.remove(b.reportOrder.takeFirst());
            }
            QJsonArray &list = b.reports[id];
            list.append(batch);
            // Keeps only the newest kMaxBatchesPerMeeting batches of the meeting, dropping from
            // the front.
            while (list.size() > BridgeData::kMaxBatchesPerMeeting)
                list.removeFirst();
            return 0;
        });
        return DevResponse::success();
    });

    api(QStringLiteral("meeting/get"), [&state, required](const DevRequest &r) {
        if (auto e = required(r, QStringLiteral("Id")))
            return *e;
        const QString id = r.field(QStringLiteral("Id"));
        const auto booking = state.with([&id](ServiceData &d) {
            // Counts every lookup, including those for unknown ids.
            d.bridge.meetingGets += 1;
            return d.bridge.bookings.value(id);
        });
        // An unknown id answers 1004.
        if (booking.meetingId.isEmpty())
            return DevResponse::envelope(1004, QStringLiteral("The meeting does not exist"));
        return DevResponse::success(bookingJson(booking));
    });

    api(QStringLiteral("message/hostChange"), [&state, required](const DevRequest &r) {
        if (auto e = required(r, QStringLiteral("Id")))
            return *e;
        const QString id = r.field(QStringLiteral("Id"));
        state.with([&id](ServiceData &d) {
            // A new id is counted only while fewer than kMaxMeetings ids are tracked. Known ids
            // keep counting. The first notice takes a fresh entry from 0 to 1.
            if (d.bridge.hostChanges.contains(id) || d.bridge.hostChanges.size() < BridgeData::kMaxMeetings)
                d.bridge.hostChanges[id] += 1;
            return 0;
        });
        return DevResponse::success();
    });

    router.post(QStringLiteral("/__control/bookMeeting"), [&state](const DevRequest &r) {
        BridgeData::Booking b;
        b.meetingId = r.field(QStringLiteral("MeetingId"));
        b.meetingNo = r.field(QStringLiteral("MeetingNo"));
        // Refused as plain JSON with status 400, not as an API envelope, like the other control
        // endpoints.
        if (b.meetingId.isEmpty() || b.meetingNo.isEmpty())
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("MeetingId and MeetingNo are required")}}, 400);
        b.ownerId = r.field(QStringLiteral("OwnerId"));
        b.topic = r.field(QStringLiteral("Topic"), QStringLiteral("Booked meeting"));
        b.started = r.flag(QStringLiteral("started"));
        b.withLive = r.flag(QStringLiteral("WithLive"));
        const bool ok = state.with([&b](ServiceData &d) {
            // Rebooking an existing id replaces it even at the cap. A new id is refused once
            // kMaxMeetings bookings exist; bookings, unlike reports, are never evicted.
            if (!d.bridge.bookings.contains(b.meetingId) && d.bridge.bookings.size() >= BridgeData::kMaxMeetings)
                return false;
            d.bridge.bookings.insert(b.meetingId, b);
            return true;
        });
        if (!ok)
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("too many bookings")}}, 400);
        // Echoes the booking as stored, in the same shape canJoinMeeting and meeting/get return.
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("booking"), bookingJson(b)}});
    });

    router.get(QStringLiteral("/__control/bridge"), [&state](const DevRequest &) {
        const QJsonObject o = state.with([](ServiceData &d) {
            QJsonObject bookings, reports, hostChanges;
            for (auto it = d.bridge.bookings.begin(); it != d.bridge.bookings.end(); ++it)
                bookings.insert(it.key(), bookingJson(it.value()));
            // Each meeting's value is already its array of batches, oldest first, and is copied as
            // it is.
            for (auto it = d.bridge.reports.begin(); it != d.bridge.reports.end(); ++it)
                reports.insert(it.key(), it.value());
            for (auto it = d.bridge.hostChanges.begin(); it != d.bridge.hostChanges.end(); ++it)
                hostChanges.insert(it.key(), it.value());
            return QJsonObject{{QStringLiteral("bookings"), bookings},
                               {QStringLiteral("reports"), reports},
                               {QStringLiteral("hostChanges"), hostChanges},
                               {QStringLiteral("meetingGets"), d.bridge.meetingGets}};
        });
        return DevResponse::json(o);
    });
}
