// devservice's joining, check-in, option, assistant, rename and feedback endpoints, through
// Router::dispatch.

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "SignInReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class JoinRoutesTest : public ::testing::Test
{
protected:
    // Both members are constructed before the body runs, since state is declared before router, so
    // registerAllRoutes gets a live state to register every route against; each test starts from a
    // fresh default ServiceContext.
    JoinRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    // Builds a DevRequest with only method, path and fields set (no headers) and returns the whole
    // DevResponse, so a caller can check the HTTP status as well as the body.
    DevResponse call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    // Posts to /api/<endpoint> and parses the body; a body that is not a JSON object parses to an
    // empty object, for which code() gives -1.
    QJsonObject api(const QString &endpoint, QMap<QString, QString> fields = {})
    {
        return QJsonDocument::fromJson(call(QStringLiteral("POST"), QStringLiteral("/api/") + endpoint, std::move(fields)).body).object();
    }
    // GET /__control/join is the control view these tests read to see what the check-in, rename,
    // feedback and status endpoints stored: "signIns", "names", "feedback" and "statusBodies".
    QJsonObject join() { return QJsonDocument::fromJson(call(QStringLiteral("GET"), QStringLiteral("/__control/join")).body).object(); }
    // A missing or non-numeric "Code" gives -1, so a broken reply never passes for code 0.
    static int code(const QJsonObject &reply) { return reply.value(QStringLiteral("Code")).toInt(-1); }

    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(JoinRoutesTest, JoinByNumberTable)
{
    // set posts a meeting's settings to /__control/joinMeeting and keeps only the status; the five
    // calls below set meetings 1 to 5, each with one setting (password, ended, booked with an
    // owner, group only, locked), and an empty form is refused with 400.
    auto set = [this](QMap<QString, QString> f) { return call(QStringLiteral("POST"), QStringLiteral("/__control/joinMeeting"), f).status; };
    ASSERT_EQ(set({{"MeetingNo", "1"}, {"Password", "pw"}}), 200);
    ASSERT_EQ(set({{"MeetingNo", "2"}, {"ended", "true"}}), 200);
    ASSERT_EQ(set({{"MeetingNo", "3"}, {"booked", "true"}, {"OwnerId", "100001"}}), 200);
    ASSERT_EQ(set({{"MeetingNo", "4"}, {"groupOnly", "true"}}), 200);
    ASSERT_EQ(set({{"MeetingNo", "5"}, {"locked", "true"}}), 200);
    EXPECT_EQ(set({}), 400);
    // One join attempt: the number and password sent and the reply code expected.
    struct Row
    {
        const char *number;
        const char *password;
        int code;
    };
    // Traced: an empty number gives 1001 and the never-set 404 gives 6004; meeting 1 gives 6023
    // without a password, 6024 with a wrong one and 0 with "pw"; meetings 2 to 5 each give the
    // code tied to their one setting.
    const Row rows[] = {{"", "", 1001}, {"404", "", 6004}, {"1", "", 6023}, {"1", "bad", 6024}, {"1", "pw", 0},
                        {"2", "", 6013}, {"3", "", 6017}, {"4", "", 6051}, {"5", "", 6053}};
    for (const Row &r : rows) {
        const QJsonObject reply = api(QStringLiteral("meeting/joinMeeting"), {{"MeetingNo", r.number}, {"Password", r.password}});
        EXPECT_EQ(code(reply), r.code) << r.number << " " << r.password;
        // Only the successful join and the booked meeting's 6017 reply are checked to carry
        // Data.MeetingNo, which must echo the number asked for.
        if (r.code == 0 || r.code == 6017) {
            EXPECT_EQ(reply.value("Data").toObject().value("MeetingNo").toString(), QString::fromLatin1(r.number));
        }
    }
    // The table already sent one wrong password for meeting 1; after kMaxWrongPasswords more, even
    // the right password is answered with 6052.
    for (int i = 0; i < JoinData::kMaxWrongPasswords; ++i)
        api(QStringLiteral("meeting/joinMeeting"), {{"MeetingNo", "1"}, {"Password", "bad"}});
    EXPECT_EQ(code(api(QStringLiteral("meeting/joinMeeting"), {{"MeetingNo", "1"}, {"Password", "pw"}})), 6052);
    set({{"MeetingNo", "1"}});  // set again: the tries start over
    EXPECT_EQ(code(api(QStringLiteral("meeting/joinMeeting"), {{"MeetingNo", "1"}, {"Password", "pw"}})), 0);
    // The demo meeting with a password.
    EXPECT_EQ(code(api(QStringLiteral("meeting/joinMeeting"), {{"MeetingNo", "8880001"}})), 6023);
}

TEST_F(JoinRoutesTest, CheckInOptionsAssistantRenameFeedbackAndStatusBodies)
{
    // Registers a new token as the session of user 100001 directly in state, so the endpoints
    // below accept that token.
    const QString token = SignInReply::newToken();
    SignInReply::rememberSession(state, token, QStringLiteral("100001"));

    // A check-in without OrderNum and Token is refused with 1001; with both it succeeds and
    // exactly one entry is kept under meeting "m".
    EXPECT_EQ(code(api("signIn/signIn", {{"MeetingId", "m"}})), 1001);
    EXPECT_EQ(code(api("signIn/signIn", {{"MeetingId", "m"}, {"OrderNum", "2"}, {"Token", token}})), 0);
    EXPECT_EQ(join().value("signIns").toObject().value("m").toArray().size(), 1);

    // One option is set through the API and two through the control endpoint, where CloudRecord is
    // given as JSON text; getOption returns all three, with CloudRecord as an object rather than a
    // string.
    api("user/setOption", {{"MuteAudio", "true"}, {"Token", token}});
    call("POST", "/__control/options", {{"CloudRecord", R"({"EnableCMR":true})"}, {"OpenSubtitle", "false"}});
    const QJsonObject options = api("user/getOption", {{"Token", token}}).value("Data").toObject();
    EXPECT_EQ(options.value("MuteAudio"), QJsonValue(true));
    EXPECT_EQ(options.value("OpenSubtitle"), QJsonValue(false));
    EXPECT_TRUE(options.value("CloudRecord").toObject().value("EnableCMR").toBool());

    // Only the "/ai/" ending of the assistant URL is checked.
    EXPECT_TRUE(api("user/getAiAssistantUrl").value("Data").toObject().value("Url").toString().endsWith("/ai/"));

    // A blank name gives 1001, a 21-character name 1002 and an unknown token 4005; only the last,
    // valid call stores "New" under user 100001.
    EXPECT_EQ(code(api("user/changeName", {{"Name", " "}, {"Token", token}})), 1001);
    EXPECT_EQ(code(api("user/changeName", {{"Name", QString(21, 'x')}, {"Token", token}})), 1002);
    EXPECT_EQ(code(api("user/changeName", {{"Name", "New"}, {"Token", "unknown"}})), 4005);
    EXPECT_EQ(code(api("user/changeName", {{"Name", "New"}, {"Token", token}})), 0);
    EXPECT_EQ(join().value("names").toObject().value("100001").toString(), "New");

    // Feedback without Content gives 1001; with it, one entry is kept.
    EXPECT_EQ(code(api("feedback/opinion", {{"Token", token}})), 1001);
    EXPECT_EQ(code(api("feedback/opinion", {{"Token", token}, {"Content", "hello"}})), 0);
    EXPECT_EQ(join().value("feedback").toArray().size(), 1);

    // Two status changes for the same meeting are both kept, in the order received, with Status
    // stored as a string.
    api("message/meetingStatusChange", {{"Status", "3"}, {"MeetingNo", "1"}, {"Token", token}});
    api("message/meetingStatusChange", {{"Status", "7"}, {"MeetingNo", "1"}, {"Token", token}});
    const QJsonArray bodies = join().value("statusBodies").toArray();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].toObject().value("Status").toString(), "3");
    EXPECT_EQ(bodies[1].toObject().value("Status").toString(), "7");
    EXPECT_FALSE(bodies[0].toObject().contains("Token"));  // no secret kept
}

TEST_F(JoinRoutesTest, RefusedNameGetsItsMessageAndStoresNothingUntilAcceptedAgain)
{
    const QString token = SignInReply::newToken();
    SignInReply::rememberSession(state, token, QStringLiteral("100001"));
    // A refused name's message is set here; changeName with exactly "Boss" then gets 1003 with
    // that message and stores nothing for the user, while another name is still accepted.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/names")).status, 400);  // no refuse=
    call(QStringLiteral("POST"), QStringLiteral("/__control/names"), {{"refuse", "Boss"}, {"Message", "Name already taken"}});

    const QJsonObject refused = api("user/changeName", {{"Name", "Boss"}, {"Token", token}});
    EXPECT_EQ(code(refused), 1003);
    EXPECT_EQ(refused.value("Message").toString(), "Name already taken");
    EXPECT_FALSE(join().value("names").toObject().contains("100001"));
    EXPECT_EQ(code(api("user/changeName", {{"Name", "Other"}, {"Token", token}})), 0);  // only that name

    // An empty refuse value clears the refusal, after which "Boss" is accepted and stored.
    call(QStringLiteral("POST"), QStringLiteral("/__control/names"), {{"refuse", ""}});
    EXPECT_EQ(code(api("user/changeName", {{"Name", "Boss"}, {"Token", token}})), 0);
    EXPECT_EQ(join().value("names").toObject().value("100001").toString(), "Boss");
}

// The check-in's user comes from the session's header ("v-token"), as the client sends it (the
// request has no "Token" field); the other user endpoints read it the same way.
TEST_F(JoinRoutesTest, TheCheckInsUserIsTheSessionsOfTheHeader)
{
    const QString token = SignInReply::newToken();
    SignInReply::rememberSession(state, token, QStringLiteral("100001"));
    // withHeader puts the token only in the "v-token" header and sends no "Token" field, so a 0
    // reply shows the endpoint took the user from the header.
    auto withHeader = [&](const QString &endpoint, QMap<QString, QString> fields) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QStringLiteral("/api/") + endpoint;
        r.fields = std::move(fields);
        r.headers.insert(QStringLiteral("v-token"), token);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    };
    EXPECT_EQ(code(withHeader(QStringLiteral("signIn/signIn"), {{"MeetingId", "m"}, {"OrderNum", "1"}})), 0);
    EXPECT_EQ(code(withHeader(QStringLiteral("feedback/opinion"), {{"Content", "hi"}})), 0);
    const QJsonObject seen = join();
    // Both stored entries carry UserId 100001, the user the token was registered for.
    EXPECT_EQ(seen.value("signIns").toObject().value("m").toArray().at(0).toObject().value("UserId").toString(), QStringLiteral("100001"));
    EXPECT_EQ(seen.value("feedback").toArray().at(0).toObject().value("UserId").toString(), QStringLiteral("100001"));
}
