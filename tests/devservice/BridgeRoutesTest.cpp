// devservice's endpoints of the meeting SDK bridge, through Router::dispatch.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh ServiceState built from a default ServiceContext, with every route
// registered on its own Router. No booking, report, counter or fault carries over from another
// test.
class BridgeRoutesTest : public ::testing::Test
{
protected:
    BridgeRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    // Builds a DevRequest from the method, path and form fields and returns router.dispatch's raw
    // response. Tests that check the HTTP status use this; tests that check the JSON reply use the
    // helpers below.
    DevResponse call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    // POSTs to "/api/" + endpoint and parses the body. A body that is not a JSON object gives an
    // empty QJsonObject, so code() on it returns -1 and can never match an expected 0.
    QJsonObject api(const QString &endpoint, QMap<QString, QString> fields = {})
    {
        return QJsonDocument::fromJson(call(QStringLiteral("POST"), QStringLiteral("/api/") + endpoint, std::move(fields)).body).object();
    }
    // Reads the control-side snapshot at GET /__control/bridge, which holds the counters and
    // stored reports that the tests inspect.
    QJsonObject bridge() { return QJsonDocument::fromJson(call(QStringLiteral("GET"), QStringLiteral("/__control/bridge")).body).object(); }
    // Returns -1 when "Code" is missing or not a number, so a malformed reply fails every code
    // comparison.
    int code(const QJsonObject &reply) { return reply.value(QStringLiteral("Code")).toInt(-1); }

    // state is declared before router, so it is constructed first and destroyed last.
    // registerAllRoutes runs in the constructor body, after both members exist.
    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(BridgeRoutesTest, BookingCheckAnswersNotStartedUntilTheMeetingStarts)
{
    // A check with no Id answers 1001. An Id that was never booked ("free") answers 0, so only
    // booked meetings are held back.
    EXPECT_EQ(code(api(QStringLiteral("meeting/canJoinMeeting"))), 1001);
    EXPECT_EQ(code(api(QStringLiteral("meeting/canJoinMeeting"), {{QStringLiteral("Id"), QStringLiteral("free")}})), 0);

    // Booking with only MeetingId gets HTTP 400. The full booking below also sends MeetingNo,
    // OwnerId and WithLive, and it succeeds.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/bookMeeting"), {{QStringLiteral("MeetingId"), QStringLiteral("b1")}}).status, 400);
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/bookMeeting"),
                   {{QStringLiteral("MeetingId"), QStringLiteral("b1")}, {QStringLiteral("MeetingNo"), QStringLiteral("111")},
                    {QStringLiteral("OwnerId"), QStringLiteral("100001")}, {QStringLiteral("WithLive"), QStringLiteral("true")}})
                  .status,
              200);
    // The booked meeting b1 has not started, so the check answers 6017 with a non-empty Message,
    // even though meeting info is requested.
    const QJsonObject refused = api(QStringLiteral("meeting/canJoinMeeting"),
                                    {{QStringLiteral("Id"), QStringLiteral("b1")}, {QStringLiteral("NeedMeetingInfo"), QStringLiteral("true")}});
    EXPECT_EQ(code(refused), 6017);
    EXPECT_FALSE(refused.value(QStringLiteral("Message")).toString().isEmpty());

    // Booking b1 again with started=true makes the same check answer 0 and return the booked
    // MeetingNo in Data. This call's status is not checked, and it sends no OwnerId or WithLive.
    call(QStringLiteral("POST"), QStringLiteral("/__control/bookMeeting"),
         {{QStringLiteral("MeetingId"), QStringLiteral("b1")}, {QStringLiteral("MeetingNo"), QStringLiteral("111")},
          {QStringLiteral("started"), QStringLiteral("true")}});
    const QJsonObject ok = api(QStringLiteral("meeting/canJoinMeeting"),
                               {{QStringLiteral("Id"), QStringLiteral("b1")}, {QStringLiteral("NeedMeetingInfo"), QStringLiteral("true")}});
    EXPECT_EQ(code(ok), 0);
    EXPECT_EQ(ok.value(QStringLiteral("Data")).toObject().value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("111"));

    // meeting/get: the booked meeting, or "does not exist".
    EXPECT_EQ(code(api(QStringLiteral("meeting/get"), {{QStringLiteral("Id"), QStringLiteral("nope")}})), 1004);
    EXPECT_EQ(api(QStringLiteral("meeting/get"), {{QStringLiteral("Id"), QStringLiteral("b1")}}).value(QStringLiteral("Data")).toObject().value(QStringLiteral("Id")).toString(),
              QStringLiteral("b1"));
    // meetingGets is 2, counting both the miss on "nope" and the hit on "b1". The earlier
    // canJoinMeeting calls therefore do not add to it.
    EXPECT_EQ(bridge().value(QStringLiteral("meetingGets")).toInt(), 2);
}

TEST_F(BridgeRoutesTest, ReportsAreKeptPerMeetingInOrder)
{
    // A report without MeetingId answers 1001. A report with MeetingId but no Users[i] fields also
    // answers 1001.
    EXPECT_EQ(code(api(QStringLiteral("message/reportMeetingUserStatus"), {{QStringLiteral("Users[0]"), QStringLiteral("1,5,,0")}})), 1001);
    EXPECT_EQ(code(api(QStringLiteral("message/reportMeetingUserStatus"), {{QStringLiteral("MeetingId"), QStringLiteral("m")}})), 1001);
    // With twelve entries, the QMap sorts its keys as text: Users[0], Users[10], Users[11],
    // Users[1], Users[2]… In that order, element 2 would be "1,12,,0". The check below expects
    // "1,3,,0", which proves the entries are stored by their numeric index.
    QMap<QString, QString> fields{{QStringLiteral("MeetingId"), QStringLiteral("m")}, {QStringLiteral("KQUserId"), QStringLiteral("16778240")}};
    for (int i = 0; i < 12; ++i)
        fields.insert(QStringLiteral("Users[%1]").arg(i), QStringLiteral("1,%1,,0").arg(i + 1));
    EXPECT_EQ(code(api(QStringLiteral("message/reportMeetingUserStatus"), fields)), 0);
    // A report for "other" goes into its own list, so "m" still holds exactly one report
    // afterwards.
    EXPECT_EQ(code(api(QStringLiteral("message/reportMeetingUserStatus"),
                       {{QStringLiteral("MeetingId"), QStringLiteral("other")}, {QStringLiteral("Users[0]"), QStringLiteral("3,9,,2")}})),
              0);
    const QJsonObject reports = bridge().value(QStringLiteral("reports")).toObject();
    const QJsonArray m = reports.value(QStringLiteral("m")).toArray();
    ASSERT_EQ(m.size(), 1);
    const QJsonArray users = m[0].toObject().value(QStringLiteral("Users")).toArray();
    ASSERT_EQ(users.size(), 12);
    EXPECT_EQ(users[2].toString(), QStringLiteral("1,3,,0"));
    EXPECT_EQ(users[10].toString(), QStringLiteral("1,11,,0"));  // index order, not text order
    // KQUserId is sent as text but must come back as a JSON number. toInt would give 0 for a
    // string.
    EXPECT_EQ(m[0].toObject().value(QStringLiteral("KQUserId")).toInt(), 16778240);
    EXPECT_EQ(reports.value(QStringLiteral("other")).toArray().size(), 1);

    // hostChange also answers 1001 without an Id. With an Id, hostChanges counts calls per
    // meeting.
    EXPECT_EQ(code(api(QStringLiteral("message/hostChange"))), 1001);
    api(QStringLiteral("message/hostChange"), {{QStringLiteral("Id"), QStringLiteral("m")}});
    EXPECT_EQ(bridge().value(QStringLiteral("hostChanges")).toObject().value(QStringLiteral("m")).toInt(), 1);

    // POST /__control/reset empties the stored reports.
    call(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
    EXPECT_TRUE(bridge().value(QStringLiteral("reports")).toObject().isEmpty());
}

TEST_F(BridgeRoutesTest, FaultsApplyToTheBridgeEndpoints)
{
    // The fault path is given without the "/api/" prefix. The fault applies only once: the first
    // request gets 503 and the next gets 200.
    call(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
         {{QStringLiteral("path"), QStringLiteral("message/reportMeetingUserStatus")}, {QStringLiteral("kind"), QStringLiteral("error")},
          {QStringLiteral("status"), QStringLiteral("503")}});
    const QMap<QString, QString> fields{{QStringLiteral("MeetingId"), QStringLiteral("m")}, {QStringLiteral("Users[0]"), QStringLiteral("1,5,,0")}};
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/message/reportMeetingUserStatus"), fields).status, 503);
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/message/reportMeetingUserStatus"), fields).status, 200);
    // Only the request that got 200 left a report, so the faulted request stored nothing.
    EXPECT_EQ(bridge().value(QStringLiteral("reports")).toObject().value(QStringLiteral("m")).toArray().size(), 1);
}
