// devservice's messaging endpoints: invitation answers kept one by one, message receipts and IPv6
// address reports, and the control view of them, through Router::dispatch.

#include "LineStream.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MessagingRoutesTest : public ::testing::Test
{
protected:
    MessagingRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    QJsonObject call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(router.dispatch(r).body).object();
    }
    static int code(const QJsonObject &reply) { return reply.value(QStringLiteral("Code")).toInt(-1); }

    ServiceState state;
    Router router;
};

TEST_F(MessagingRoutesTest, AnswersReceiptsAndReportsAreKept)
{
    struct Row
    {
        const char *path;
        QMap<QString, QString> fields;
        int code;
    } rows[] = {
        {"/api/message/inviteAnswer", {{"Action", "1"}, {"MeetingNo", "123"}, {"MeetingId", "m-1"}, {"Token", "t"}, {"ReplyTo", "app"}}, 0},
        {"/api/message/inviteAnswer", {{"Action", "4"}, {"MeetingNo", "9"}, {"MeetingId", "m-2"}}, 0},
        {"/api/message/imReceipt", {{"MessageId", "id-1"}, {"Token", "t"}, {"ApiTicket", "a"}}, 0},
        {"/api/message/imReceipt", {{"MessageId", "id-2"}, {"Token", "t"}}, 4006},
        {"/api/message/imReceipt", {{"Token", "t"}, {"ApiTicket", "a"}}, 1001},
        {"/api/user/reportIPV6Addr", {{"Token", "t"}, {"IP", "2001:db8::1"}}, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(code(call(QStringLiteral("POST"), QString::fromLatin1(r.path), r.fields)), r.code) << r.path;
    const QJsonObject im = call(QStringLiteral("GET"), QStringLiteral("/__control/im"));
    const QJsonArray answers = im.value(QStringLiteral("answers")).toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].toObject(), (QJsonObject{{"Action", "1"}, {"MeetingNo", "123"}, {"MeetingId", "m-1"}, {"ReplyTo", "app"}}));
    EXPECT_EQ(im.value(QStringLiteral("receipts")).toArray(), QJsonArray{"id-1"});
    EXPECT_EQ(im.value(QStringLiteral("ipv6Reports")).toArray(), QJsonArray{"2001:db8::1"});
}

}  // namespace

namespace {

class ImChannelTest : public MessagingRoutesTest
{
protected:
    QString signIn()
    {
        const QString password =
            QString::fromLatin1(QCryptographicHash::hash("10000177", QCryptographicHash::Md5).toHex()).left(20);
        const QJsonObject r = call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                                   {{QStringLiteral("IMId"), QStringLiteral("13800000001")}, {QStringLiteral("imToken"), password}});
        EXPECT_EQ(code(r), 0);
        return r.value(QStringLiteral("Session")).toString();
    }
    QJsonArray poll(const QString &session)
    {
        return call(QStringLiteral("GET"), QStringLiteral("/im/poll"), {{QStringLiteral("Session"), session}})
            .value(QStringLiteral("Items"))
            .toArray();
    }
};

// The messaging page takes faults like any endpoint: the faulted load gets the fault's answer, the
// next one the page.
TEST_F(ImChannelTest, ThePageTakesFaults)
{
    const auto page = [this] {
        DevRequest r;
        r.method = QStringLiteral("GET");
        r.path = QStringLiteral("/im/");
        return router.dispatch(r);
    };
    call(QStringLiteral("POST"), QStringLiteral("/__control/fault"),
         {{QStringLiteral("path"), QStringLiteral("im/")}, {QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), QStringLiteral("503")}});
    const DevResponse faulted = page();
    EXPECT_EQ(faulted.status, 503);
    EXPECT_FALSE(faulted.body.contains("function Login"));
    const DevResponse next = page();
    EXPECT_EQ(next.status, 200);
    EXPECT_TRUE(next.body.contains("function Login"));
}

TEST_F(ImChannelTest, SignInPushPollAndRedeliveryUntilTheReceipt)
{
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                        {{QStringLiteral("IMId"), QStringLiteral("13800000001")}, {QStringLiteral("imToken"), QStringLiteral("x")}})),
              4002);
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"), {{QStringLiteral("IMId"), QStringLiteral("139")}})), 404);
    const QString session = signIn();
    ASSERT_FALSE(session.isEmpty());

    EXPECT_TRUE(call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{QStringLiteral("message"), QStringLiteral("[1]")}})
                    .contains(QStringLiteral("error")));
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"),
         {{QStringLiteral("message"), QStringLiteral(R"({"Action":0,"Id":"inv-1","MeetingNo":"1"})")}, {QStringLiteral("sent"), QStringLiteral("stale")}});
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/event"),
         {{QStringLiteral("callback"), QStringLiteral("onIMError")}, {QStringLiteral("reason"), QStringLiteral("16")}});
    QJsonArray items = poll(session);
    ASSERT_EQ(items.size(), 2);
    const QJsonObject message = QJsonDocument::fromJson(items[0].toObject().value(QStringLiteral("Text")).toString().toUtf8()).object();
    EXPECT_EQ(message.value(QStringLiteral("Id")).toString(), QStringLiteral("inv-1"));
    EXPECT_TRUE(message.contains(QStringLiteral("UTCSendTime")));
    EXPECT_EQ(items[1].toObject(), (QJsonObject{{"Kind", "event"}, {"Callback", "onIMError"}, {"Reason", "16"}}));

    // Not acknowledged: delivered again 10 s later (the service's clock); acknowledged: never.
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("10000")}});
    items = poll(session);
    ASSERT_EQ(items.size(), 1);
    call(QStringLiteral("POST"), QStringLiteral("/api/message/imReceipt"),
         {{QStringLiteral("MessageId"), QStringLiteral("inv-1")}, {QStringLiteral("Token"), QStringLiteral("t")}, {QStringLiteral("ApiTicket"), QStringLiteral("a")}});
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("10000")}});
    state.shutdown();  // an empty poll answers at once
    EXPECT_TRUE(poll(session).isEmpty());
    EXPECT_EQ(code(call(QStringLiteral("GET"), QStringLiteral("/im/poll"), {{QStringLiteral("Session"), QStringLiteral("nope")}})), 401);
}

}  // namespace

namespace {

TEST_F(ImChannelTest, SubtitleLineStreamSwitchesAndTranscript)
{
    const QString session = signIn();
    ASSERT_FALSE(session.isEmpty());
    auto push = [&](QMap<QString, QString> fields) { return call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), fields); };
    for (const auto &bad : {QMap<QString, QString>{{"lines", "0"}}, QMap<QString, QString>{{"lines", "3"}, {"pattern", "pp"}},
                            QMap<QString, QString>{{"lines", "3"}, {"rate", "5000"}}, QMap<QString, QString>{{"lines", "3"}, {"speakers", ","}}})
        EXPECT_TRUE(push(bad).contains(QStringLiteral("error")));

    // Six lines at 2 per second: the first is due now, the others 500 ms apart (service clock).
    EXPECT_TRUE(push({{"lines", "6"}, {"MeetingId", "m-1"}, {"length", "4"}, {"rate", "2"}, {"speakers", "Ann,Bob"}})
                    .value(QStringLiteral("ok")).toBool());
    QJsonArray items = poll(session);
    ASSERT_EQ(items.size(), 1);
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("3000")}});
    const QJsonArray rest = poll(session);
    for (const QJsonValue &v : rest)
        items.append(v);
    ASSERT_EQ(items.size(), 6);
    const char *pgs[] = {"1", "1", "0", "1", "1", "0"};
    const char *names[] = {"Ann", "Ann", "Ann", "Bob", "Bob", "Bob"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject line = QJsonDocument::fromJson(items[i].toObject().value(QStringLiteral("Text")).toString().toUtf8()).object();
        EXPECT_TRUE(line.value(QStringLiteral("IsSubtitleInfo")).toBool());
        EXPECT_EQ(line.value(QStringLiteral("IsPGS")).toString(), QString::fromLatin1(pgs[i]));
        EXPECT_EQ(line.value(QStringLiteral("UserName")).toString(), QString::fromLatin1(names[i]));
        EXPECT_EQ(line.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-1"));
        // Each piece of a sentence is 4 characters longer than the one before.
        EXPECT_EQ(line.value(QStringLiteral("Msg")).toString().section(QLatin1Char(' '), 1).size(), 4 * (i % 3 + 1));
    }

    // A switch change reaches the signed-in sessions as Action 41.
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/api/meeting/summarySettings"),
                        {{QStringLiteral("MeetingId"), QStringLiteral("m-1")}, {QStringLiteral("OpenSummary"), QStringLiteral("true")}})),
              0);
    items = poll(session);
    ASSERT_EQ(items.size(), 1);
    const QJsonObject command = QJsonDocument::fromJson(items[0].toObject().value(QStringLiteral("Text")).toString().toUtf8()).object();
    EXPECT_EQ(command.value(QStringLiteral("Action")).toInt(), 41);
    EXPECT_TRUE(command.value(QStringLiteral("OpenSummary")).toBool());
    EXPECT_FALSE(command.value(QStringLiteral("OpenSubtitle")).toBool());

    // The transcript: the finals, one text.
    const QJsonObject summary = call(QStringLiteral("POST"), QStringLiteral("/api/Summary/GetInMeetingSummary"),
                                     {{QStringLiteral("MeetingId"), QStringLiteral("m-1")}});
    EXPECT_EQ(code(summary), 0);
    const QStringList lines = summary.value(QStringLiteral("Data")).toString().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Ann: 0:2 ")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Bob: 1:2 ")));
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/Summary/GetInMeetingSummary"), {{QStringLiteral("MeetingId"), QStringLiteral("other")}})
                  .value(QStringLiteral("Data")).toString(),
              QString());
}

}  // namespace

TEST_F(MessagingRoutesTest, VerifyIdentityEndsThePendingCheckAndQueuesAction45Once)
{
    const QString mobile = QStringLiteral("13911112222");
    struct Row { const char *name; QMap<QString, QString> fields; bool ok; };
    call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"mobile", mobile}, {"IDVerifyRequired", "true"}});
    const Row rows[] = {
        {"unknown account", {{"mobile", "13000000000"}}, false},
        {"pending check", {{"mobile", mobile}}, true},
        {"nothing pending any more", {{"mobile", mobile}}, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/verifyIdentity"), r.fields).value("ok").toBool(), r.ok) << r.name;
    const QJsonObject account = call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"mobile", mobile}});
    EXPECT_FALSE(account.value("IDVerifyRequired").toBool());
    const QJsonArray pending = call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value(mobile).toArray();
    ASSERT_EQ(pending.size(), 1);
    const QJsonObject message = QJsonDocument::fromJson(pending[0].toObject().value("Text").toString().toUtf8()).object();
    EXPECT_EQ(message.value("Action").toInt(), 45);
}

namespace {

/// devservice started with --demo.
class DemoImChannelTest : public ImChannelTest
{
protected:
    DemoImChannelTest()
    {
        ServiceContext c;
        c.demo = true;
        demoState = std::make_unique<ServiceState>(c);
        demoRouter = std::make_unique<Router>();
        registerAllRoutes(*demoRouter, *demoState);
    }
    QJsonObject demoCall(const QString &path, QMap<QString, QString> fields = {}, const QString &method = QStringLiteral("POST"))
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return QJsonDocument::fromJson(demoRouter->dispatch(r).body).object();
    }
    /// The demo account's items waiting in the demo service's queue.
    QJsonArray pending() { return demoCall(QStringLiteral("/__control/im/state"), {}, QStringLiteral("GET")).value("pending").toObject().value("13800000001").toArray(); }
    int lines()
    {
        int n = 0;
        for (const QJsonValue &v : pending())
            n += QJsonDocument::fromJson(v.toObject().value("Text").toString().toUtf8()).object().value("IsSubtitleInfo").toBool();
        return n;
    }
    std::unique_ptr<ServiceState> demoState;
    std::unique_ptr<Router> demoRouter;
};

// With --demo the meeting speaks while subtitles or transcription are on: the first switch on
// starts one stream of lines (a second switch on adds none), both off drop what is not delivered,
// and a meeting without --demo gets none.
TEST_F(DemoImChannelTest, TheDemoSpeaksWhileASwitchIsOn)
{
    auto set = [&](const char *path, const char *key, const char *value) {
        return code(demoCall(QStringLiteral("/api/meeting/") + QLatin1String(path),
                             {{QStringLiteral("MeetingId"), QStringLiteral("m-demo")}, {QString::fromLatin1(key), QString::fromLatin1(value)}}));
    };
    struct Row { const char *step; const char *path; const char *key; const char *value; bool streaming; } rows[] = {
        {"subtitles on", "subtitleSettings", "OpenSubtitle", "true", true},
        {"transcription on too", "summarySettings", "OpenSummary", "true", true},
        {"subtitles off, transcription still on", "subtitleSettings", "OpenSubtitle", "false", true},
        {"transcription off", "summarySettings", "OpenSummary", "false", false},
        {"on again", "summarySettings", "OpenSummary", "true", true},
        {"both closed", "closeSubtitleAndSummary", "MeetingId", "m-demo", false},
    };
    const int stream = demoLineStream(QStringLiteral("x"), QStringLiteral("m")).lines;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.step);
        ASSERT_EQ(set(r.path, r.key, r.value), 0);
        EXPECT_EQ(lines(), r.streaming ? stream : 0);
    }
    // The lines are the meeting's, three speakers in turn, due a third of a second apart.
    set("subtitleSettings", "OpenSubtitle", "true");
    const QJsonArray items = pending();
    ASSERT_GT(items.size(), 9);
    QStringList names;
    for (int i = 0; i < 9; ++i) {
        const QJsonObject line = QJsonDocument::fromJson(items[items.size() - stream + i].toObject().value("Text").toString().toUtf8()).object();
        EXPECT_EQ(line.value("MeetingId").toString(), QStringLiteral("m-demo"));
        names << line.value("UserName").toString();
    }
    EXPECT_EQ(names.mid(0, 3), (QStringList{names[0], names[0], names[0]}));
    EXPECT_NE(names[3], names[0]);
    EXPECT_NE(names[6], names[3]);

    // Without --demo a switch starts nothing.
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/api/meeting/subtitleSettings"),
                        {{QStringLiteral("MeetingId"), QStringLiteral("m-demo")}, {QStringLiteral("OpenSubtitle"), QStringLiteral("true")}})),
              0);
    EXPECT_TRUE(call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray().isEmpty());
}

}  // namespace

namespace {

// A meeting that ends speaks no more: "meeting/end" (the host's End) and the host ending it
// elsewhere (/__control/endedByHost) drop its lines not yet delivered, and a switch turned on
// afterwards starts none.
TEST_F(DemoImChannelTest, AnEndedMeetingsLineStreamStops)
{
    auto subtitlesOn = [&](const char *meeting) {
        return code(demoCall(QStringLiteral("/api/meeting/subtitleSettings"),
                             {{QStringLiteral("MeetingId"), QLatin1String(meeting)}, {QStringLiteral("OpenSubtitle"), QStringLiteral("true")}}));
    };
    const int stream = demoLineStream(QStringLiteral("x"), QStringLiteral("m")).lines;
    struct Row { const char *name; const char *meeting; std::function<void()> end; } rows[] = {
        {"the host's End", "m-end", [&] { EXPECT_EQ(code(demoCall(QStringLiteral("/api/meeting/end"), {{"MeetingId", "m-end"}})), 0); }},
        {"ended by the host elsewhere", "m-host", [&] {
             EXPECT_TRUE(demoCall(QStringLiteral("/__control/endedByHost"), {{"MeetingId", "m-host"}}).value("ok").toBool());
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(subtitlesOn(r.meeting), 0);
        ASSERT_EQ(lines(), stream);
        r.end();
        EXPECT_EQ(lines(), 0);
        // Off and on again for the ended meeting: nothing more.
        demoCall(QStringLiteral("/api/meeting/closeSubtitleAndSummary"), {{"MeetingId", QLatin1String(r.meeting)}});
        ASSERT_EQ(subtitlesOn(r.meeting), 0);
        EXPECT_EQ(lines(), 0);
    }
    // The host's ending reached the participant as the leave command that says so.
    bool leave = false;
    for (const QJsonValue &v : pending()) {
        const QJsonObject m = QJsonDocument::fromJson(v.toObject().value("Text").toString().toUtf8()).object();
        leave = leave || (m.value("Action").toInt() == 7 && m.value("MeetingId").toString() == "m-host" && m.value("IsMeetingEnd").toBool());
    }
    EXPECT_TRUE(leave);
    // Without a meeting named or asked for, there is nothing to end.
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/endedByHost")).value("error").toString().isEmpty(), false);
}

// The queue's bounds: a message into a queue full of subtitle lines takes the oldest line's
// place; with 200 messages waiting a push is refused with an error (503) and queues nothing,
// also when only part of its copies would fit.
TEST_F(ImChannelTest, AFullQueueKeepsTheInvitationAndARefusedPushSaysSo)
{
    auto push = [&](QMap<QString, QString> fields) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QStringLiteral("/__control/im/push");
        r.fields = std::move(fields);
        return router.dispatch(r);
    };
    auto queued = [&] { return call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray(); };
    const QString invitation = QStringLiteral(R"({"Action":0,"Id":"inv-9","MeetingNo":"123456789","MeetingId":"m-9"})");

    ASSERT_EQ(push({{"lines", QString::number(MessagingData::kMaxQueuedLines)}, {"MeetingId", "m-talk"}, {"rate", "1"}}).status, 200);
    ASSERT_EQ(queued().size(), MessagingData::kMaxQueuedLines);
    const DevResponse ok = push({{"message", invitation}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(ok.body).object().value("ok").toBool());
    QJsonArray items = queued();
    ASSERT_EQ(items.size(), MessagingData::kMaxQueuedLines);
    EXPECT_EQ(items.last().toObject().value("Text").toString(), QStringLiteral(R"({"Action":0,"Id":"inv-9","MeetingId":"m-9","MeetingNo":"123456789"})"));
    // The oldest line (sentence 0, piece 0) made room.
    EXPECT_TRUE(items.first().toObject().value("Text").toString().contains(QStringLiteral("\"0:1 ")));

    // Messages up to their bound, then refusals.
    for (int i = 1; i < MessagingData::kMaxQueued - 5; ++i)
        ASSERT_EQ(push({{"message", R"({"Action":2})"}}).status, 200) << i;
    const DevResponse partly = push({{"message", R"({"Action":2})"}, {"count", "10"}});
    EXPECT_EQ(partly.status, 503);
    EXPECT_FALSE(QJsonDocument::fromJson(partly.body).object().value("error").toString().isEmpty());
    EXPECT_EQ(state.with([](ServiceData &d) { return d.messaging.waitingMessages(QStringLiteral("13800000001")); }), MessagingData::kMaxQueued - 5);
    EXPECT_EQ(push({{"message", R"({"Action":2})"}, {"count", "5"}}).status, 200);
    for (const char *path : {"/__control/im/push", "/__control/im/event", "/__control/verifyIdentity", "/__control/assistantConsent"}) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QLatin1String(path);
        r.fields = {{"message", R"({"Action":2})"}, {"callback", "onIMError"}};
        if (QLatin1String(path) == QLatin1String("/__control/verifyIdentity"))
            call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"IDVerifyRequired", "true"}});
        EXPECT_EQ(router.dispatch(r).status, 503) << path;
    }
    EXPECT_EQ(state.with([](ServiceData &d) { return d.messaging.waitingMessages(QStringLiteral("13800000001")); }), MessagingData::kMaxQueued);
}

// The transcript holds what was delivered: nothing while the lines wait, the finals as the
// polls take them.
TEST_F(ImChannelTest, TheTranscriptHoldsTheLinesDeliveredSoFar)
{
    const QString session = signIn();
    auto transcript = [&] {
        return call(QStringLiteral("POST"), QStringLiteral("/api/Summary/GetInMeetingSummary"), {{"MeetingId", "m-t"}}).value("Data").toString();
    };
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{"lines", "6"}, {"MeetingId", "m-t"}, {"rate", "1"}, {"pattern", "pf"}});
    EXPECT_EQ(transcript(), QString());
    poll(session);  // the first partial
    EXPECT_EQ(transcript(), QString());
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{"advanceMs", "1000"}});
    poll(session);  // the first final
    EXPECT_EQ(transcript().split(QLatin1Char('\n')).size(), 1);
    EXPECT_TRUE(transcript().startsWith(QLatin1String("Ann: 0:1 ")));
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{"advanceMs", "10000"}});
    poll(session);
    EXPECT_EQ(transcript().split(QLatin1Char('\n')).size(), 3);
}

// The assistant consent reached by hand: the option and the command (Action 57).
TEST_F(MessagingRoutesTest, AssistantConsentSetsTheOptionAndQueuesTheCommand)
{
    EXPECT_TRUE(call(QStringLiteral("POST"), QStringLiteral("/__control/assistantConsent")).value("ok").toBool());
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/user/getOption")).value("Data").toObject().value("AuthorizeAMiner"), QJsonValue(true));
    const QJsonArray pending = call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("Text").toString(), QStringLiteral(R"({"Action":57})"));
}

}  // namespace
