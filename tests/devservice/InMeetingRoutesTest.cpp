// devservice's in-meeting endpoints (own audio check, live-stream addresses), through Router::dispatch.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh ServiceState and its own Router with every route registered. state is
// declared first, so it exists before registerAllRoutes runs in the constructor body.
class InMeetingRoutesTest : public ::testing::Test
{
protected:
    InMeetingRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    // Used where the HTTP status matters, such as control calls and faults. post() is used for
    // JSON replies.
    DevResponse call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    // A body that is not a JSON object gives an empty QJsonObject, and code() turns that into -1.
    QJsonObject post(const QString &path, QMap<QString, QString> fields = {})
    {
        return QJsonDocument::fromJson(call(QStringLiteral("POST"), path, std::move(fields)).body).object();
    }
    // Returns -1 when "Code" is missing or not a number.
    static int code(const QJsonObject &reply) { return reply.value(QStringLiteral("Code")).toInt(-1); }

    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(InMeetingRoutesTest, CanUnMuteAudioFollowsTheControlSetting)
{
    // A request without Id answers 1001. With Id and nothing set on the control side, Data is
    // true.
    EXPECT_EQ(code(post(QStringLiteral("/api/message/canUnMuteAudio"))), 1001);
    const QMap<QString, QString> m{{QStringLiteral("Id"), QStringLiteral("m-1")}};
    QJsonObject r = post(QStringLiteral("/api/message/canUnMuteAudio"), m);
    EXPECT_EQ(code(r), 0);
    EXPECT_TRUE(r.value(QStringLiteral("Data")).toBool());
    // After allowed=false for m-1, Data must be an actual JSON false. The isBool check is needed
    // because toBool also gives false for a missing value.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/canUnMuteAudio"),
                   {{QStringLiteral("MeetingId"), QStringLiteral("m-1")}, {QStringLiteral("allowed"), QStringLiteral("false")}})
                  .status,
              200);
    r = post(QStringLiteral("/api/message/canUnMuteAudio"), m);
    EXPECT_TRUE(r.value(QStringLiteral("Data")).isBool());
    EXPECT_FALSE(r.value(QStringLiteral("Data")).toBool());
    // The control call with no fields gets HTTP 400.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/canUnMuteAudio")).status, 400);
}

TEST_F(InMeetingRoutesTest, LiveUrlsPerMeetingUnderTheLiveAddress)
{
    const QMap<QString, QString> ask{{QStringLiteral("Id"), QStringLiteral("m-1")}, {QStringLiteral("Type"), QStringLiteral("1")}};
    // Before any live setup for m-1, a request with Id and Type answers 1004. Leaving out Type
    // answers 1001.
    EXPECT_EQ(code(post(QStringLiteral("/live/live/getUrls"), ask)), 1004);
    EXPECT_EQ(code(post(QStringLiteral("/live/live/getUrls"), {{QStringLiteral("Id"), QStringLiteral("m-1")}})), 1001);
    // Setting live data without MeetingId gets HTTP 400.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/live"), {{QStringLiteral("LiveStatus"), QStringLiteral("x")}}).status, 400);
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/live"),
                   {{QStringLiteral("MeetingId"), QStringLiteral("m-1")}, {QStringLiteral("LiveStatus"), QStringLiteral("2")},
                    {QStringLiteral("PushUrl"), QStringLiteral("rtmp://push/1")}, {QStringLiteral("StreamKey"), QStringLiteral("k")},
                    {QStringLiteral("ViewUrl"), QStringLiteral("https://view/1")},
                    {QStringLiteral("LiveStartTime"), QStringLiteral("2030-01-01 10:00:00")}})
                  .status,
              200);
    // The stored values come back unchanged. LiveStatus, sent as text, must come back as a number.
    const QJsonObject r = post(QStringLiteral("/live/live/getUrls"), ask);
    EXPECT_EQ(code(r), 0);
    const QJsonObject d = r.value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(d.value(QStringLiteral("LiveStatus")).toInt(), 2);
    EXPECT_EQ(d.value(QStringLiteral("PushUrl")).toString(), QStringLiteral("rtmp://push/1"));
    EXPECT_EQ(d.value(QStringLiteral("StreamKey")).toString(), QStringLiteral("k"));
    EXPECT_EQ(d.value(QStringLiteral("ViewUrl")).toString(), QStringLiteral("https://view/1"));
    EXPECT_EQ(d.value(QStringLiteral("LiveStartTime")).toString(), QStringLiteral("2030-01-01 10:00:00"));
    // Without a push address the reply has no "PushUrl" key.
    call(QStringLiteral("POST"), QStringLiteral("/__control/live"), {{QStringLiteral("MeetingId"), QStringLiteral("m-2")}});
    // For m-2 nothing but MeetingId was set, so Data must lack the PushUrl key entirely, not carry
    // an empty string.
    EXPECT_FALSE(post(QStringLiteral("/live/live/getUrls"), {{QStringLiteral("Id"), QStringLiteral("m-2")}, {QStringLiteral("Type"), QStringLiteral("1")}})
                     .value(QStringLiteral("Data")).toObject().contains(QStringLiteral("PushUrl")));
    const QJsonObject seen = QJsonDocument::fromJson(call(QStringLiteral("GET"), QStringLiteral("/__control/inMeeting")).body).object();
    // After four getUrls calls, liveRequests from GET /__control/inMeeting must be 3.
    EXPECT_EQ(seen.value(QStringLiteral("liveRequests")).toInt(), 3);
    // Faults apply here too.
    call(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
         {{QStringLiteral("path"), QStringLiteral("live/live/getUrls")}, {QStringLiteral("kind"), QStringLiteral("error")},
          {QStringLiteral("status"), QStringLiteral("503")}});
    // The fault is one-shot here too: 503, then 200.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/live/live/getUrls"), ask).status, 503);
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/live/live/getUrls"), ask).status, 200);
}

TEST_F(InMeetingRoutesTest, SetOptionStoresOrRefusesByKeyAndEndAnswers2004Once)
{
    // setOption takes option names as field keys. Here OpenVideoWatermark=true is accepted and
    // stored.
    const QMap<QString, QString> watermark{{QStringLiteral("OpenVideoWatermark"), QStringLiteral("true")}};
    EXPECT_EQ(code(post(QStringLiteral("/api/user/setOption"), watermark)), 0);
    // The options control call with no refuse field gets HTTP 400.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/options")).status, 400);
    ASSERT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/options"),
                   {{QStringLiteral("refuse"), QStringLiteral("OpenVideoWatermark")}})
                  .status,
              200);
    // Once OpenVideoWatermark is refused, setting it answers 1002 with a non-empty Message.
    const QJsonObject refused =
        post(QStringLiteral("/api/user/setOption"), {{QStringLiteral("OpenVideoWatermark"), QStringLiteral("false")}});
    EXPECT_EQ(code(refused), 1002);
    EXPECT_FALSE(refused.value(QStringLiteral("Message")).toString().isEmpty());
    // Another key still goes through; the refused one kept its stored value.
    EXPECT_EQ(code(post(QStringLiteral("/api/user/setOption"), {{QStringLiteral("AutoCloudRecord"), QStringLiteral("true")}})), 0);
    // Options are stored and reported as strings. The refused key keeps "true" from the first
    // call, and AutoCloudRecord is stored normally.
    QJsonObject meetings = QJsonDocument::fromJson(call(QStringLiteral("GET"), QStringLiteral("/__control/meetings")).body).object();
    const QJsonObject options = meetings.value(QStringLiteral("options")).toObject();
    EXPECT_EQ(options.value(QStringLiteral("OpenVideoWatermark")).toString(), QStringLiteral("true"));
    EXPECT_EQ(options.value(QStringLiteral("AutoCloudRecord")).toString(), QStringLiteral("true"));
    // An empty refuse value lifts the refusal, so the watermark is accepted again.
    call(QStringLiteral("POST"), QStringLiteral("/__control/options"), {{QStringLiteral("refuse"), QString()}});
    EXPECT_EQ(code(post(QStringLiteral("/api/user/setOption"), watermark)), 0);

    const QMap<QString, QString> end{{QStringLiteral("MeetingId"), QStringLiteral("m-9")}};
    // Ending m-9 answers 0 the first time and 2004 for the same MeetingId afterwards. m-9 then
    // appears in the ended list.
    EXPECT_EQ(code(post(QStringLiteral("/api/meeting/end"), end)), 0);
    EXPECT_EQ(code(post(QStringLiteral("/api/meeting/end"), end)), 2004);
    meetings = QJsonDocument::fromJson(call(QStringLiteral("GET"), QStringLiteral("/__control/meetings")).body).object();
    EXPECT_TRUE(meetings.value(QStringLiteral("ended")).toArray().contains(QStringLiteral("m-9")));
}
