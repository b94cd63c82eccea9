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
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Same fixture shape as the join tests, but call returns the parsed body, and ImChannelTest and
// DemoImChannelTest build on it.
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
    // One request: path, form and expected reply code.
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
    // The control view keeps the two answers in order; the first holds Action, MeetingNo,
    // MeetingId and ReplyTo but not the Token sent; only the accepted receipt id-1 and the one
    // IPv6 address are recorded.
    const QJsonObject im = call(QStringLiteral("GET"), QStringLiteral("/__control/im"));
    const QJsonArray answers = im.value(QStringLiteral("answers")).toArray();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].toObject(), (QJsonObject{{"Action", "1"}, {"MeetingNo", "123"}, {"MeetingId", "m-1"}, {"ReplyTo", "app"}}));
    EXPECT_EQ(im.value(QStringLiteral("receipts")).toArray(), QJsonArray{"id-1"});
    EXPECT_EQ(im.value(QStringLiteral("ipv6Reports")).toArray(), QJsonArray{"2001:db8::1"});
}

}  // namespace

namespace {

// Adds messaging sign-in and polling over /im on the same non-demo service.
class ImChannelTest : public MessagingRoutesTest
{
protected:
    /// A messaging session of the demo account (or of the personal one, 13800000002).
    QString signIn(const QString &imId = QStringLiteral("13800000001"))
    {
        // IMId 13800000002 maps to user 100002, any other to 100001; the imToken is the first 20
        // hex characters of the MD5 of the user id followed by "77", so for the demo account it
        // hashes "10000177".
        const QByteArray userId = imId == QLatin1String("13800000002") ? "100002" : "100001";
        const QString password =
            QString::fromLatin1(QCryptographicHash::hash(userId + "77", QCryptographicHash::Md5).toHex()).left(20);
        const QJsonObject r = call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                                   {{QStringLiteral("IMId"), imId}, {QStringLiteral("imToken"), password}});
        // EXPECT rather than ASSERT since the helper returns a value; a failed sign-in yields an
        // empty Session, which callers check.
        EXPECT_EQ(code(r), 0);
        return r.value(QStringLiteral("Session")).toString();
    }
    // Returns the poll reply's Items array, empty when the reply has none.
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
    // Dispatches GET /im/ itself, since the page is HTML and call would only parse JSON.
    const auto page = [this] {
        DevRequest r;
        r.method = QStringLiteral("GET");
        r.path = QStringLiteral("/im/");
        return router.dispatch(r);
    };
    // A fault for path "im/" of kind error with status 503 hits the next load only: it gets 503
    // without the page script, and the load after it gets the page with status 200.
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
    // A wrong imToken gives 4002, and an IMId with no account gives 404.
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"),
                        {{QStringLiteral("IMId"), QStringLiteral("13800000001")}, {QStringLiteral("imToken"), QStringLiteral("x")}})),
              4002);
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/im/login"), {{QStringLiteral("IMId"), QStringLiteral("139")}})), 404);
    const QString session = signIn();
    ASSERT_FALSE(session.isEmpty());

    // "[1]" is not a JSON object, so the push is answered with an "error".
    EXPECT_TRUE(call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{QStringLiteral("message"), QStringLiteral("[1]")}})
                    .contains(QStringLiteral("error")));
    // The message is pushed with sent=stale and then an event is queued; one poll returns both in
    // that order, the message as JSON text in "Text" with UTCSendTime added and the event as a
    // plain object with Kind, Callback and Reason.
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
    // After 10 s only one item comes back, the unacknowledged message; the event is delivered
    // once.
    items = poll(session);
    ASSERT_EQ(items.size(), 1);
    // The receipt names inv-1 and carries ApiTicket, which the first test showed is needed for
    // code 0; after another 10 s the poll is empty.
    call(QStringLiteral("POST"), QStringLiteral("/api/message/imReceipt"),
         {{QStringLiteral("MessageId"), QStringLiteral("inv-1")}, {QStringLiteral("Token"), QStringLiteral("t")}, {QStringLiteral("ApiTicket"), QStringLiteral("a")}});
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("10000")}});
    state.shutdown();  // an empty poll answers at once
    EXPECT_TRUE(poll(session).isEmpty());
    // An unknown session is answered with 401.
    EXPECT_EQ(code(call(QStringLiteral("GET"), QStringLiteral("/im/poll"), {{QStringLiteral("Session"), QStringLiteral("nope")}})), 401);
}

}  // namespace

namespace {

TEST_F(ImChannelTest, SubtitleLineStreamSwitchesAndTranscript)
{
    const QString session = signIn();
    ASSERT_FALSE(session.isEmpty());
    auto push = [&](QMap<QString, QString> fields) { return call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), fields); };
    // Each bad form is answered with an "error": zero lines, pattern "pp", rate 5000, and speakers
    // "," which names nobody.
    for (const auto &bad : {QMap<QString, QString>{{"lines", "0"}}, QMap<QString, QString>{{"lines", "3"}, {"pattern", "pp"}},
                            QMap<QString, QString>{{"lines", "3"}, {"rate", "5000"}}, QMap<QString, QString>{{"lines", "3"}, {"speakers", ","}}})
        EXPECT_TRUE(push(bad).contains(QStringLiteral("error")));

    // Six lines at 2 per second: the first is due now, the others 500 ms apart (service clock).
    const QJsonObject pushed = push({{"lines", "6"}, {"MeetingId", "m-1"}, {"length", "4"}, {"rate", "2"}, {"speakers", "Ann,Bob"}});
    // The reply reports ok and the 6 lines queued.
    EXPECT_TRUE(pushed.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(pushed.value(QStringLiteral("lines")).toInt(), 6);
    // Only the first line is due at once.
    QJsonArray items = poll(session);
    ASSERT_EQ(items.size(), 1);
    // 3000 ms covers the other five, the last being due 2500 ms after the first at 500 ms spacing.
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{QStringLiteral("advanceMs"), QStringLiteral("3000")}});
    const QJsonArray rest = poll(session);
    for (const QJsonValue &v : rest)
        items.append(v);
    ASSERT_EQ(items.size(), 6);
    // Each sentence is sent as two partials (IsPGS "1") then its final ("0"), so six lines make
    // two sentences, and speakers take whole sentences in the order given: Ann, then Bob.
    const char *pgs[] = {"1", "1", "0", "1", "1", "0"};
    const char *names[] = {"Ann", "Ann", "Ann", "Bob", "Bob", "Bob"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject line = QJsonDocument::fromJson(items[i].toObject().value(QStringLiteral("Text")).toString().toUtf8()).object();
        EXPECT_TRUE(line.value(QStringLiteral("IsSubtitleInfo")).toBool());
        EXPECT_EQ(line.value(QStringLiteral("IsPGS")).toString(), QString::fromLatin1(pgs[i]));
        EXPECT_EQ(line.value(QStringLiteral("UserName")).toString(), QString::fromLatin1(names[i]));
        EXPECT_EQ(line.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-1"));
        // Whole words: each partial is its sentence's start, at least 4 characters more than the
        // one before, cut at a word's end; the final is the whole sentence.
        const QString text = line.value(QStringLiteral("Msg")).toString();
        // i / 3 is the sentence and i % 3 the piece; for i = 4 this is sentence 1, second partial,
        // which must be at least 8 characters long.
        const QString sentence = LineStream::sentence(i / 3);
        if (i % 3 == 2) {
            EXPECT_EQ(text, sentence);
        } else {
            EXPECT_TRUE(sentence.startsWith(text)) << text.toStdString();
            EXPECT_GE(text.size(), 4 * (i % 3 + 1)) << text.toStdString();
            EXPECT_TRUE(QStringLiteral(" ,:").contains(sentence.at(text.size()))) << "cut inside a word: " << text.toStdString();
        }
    }

    // A switch change reaches the signed-in sessions as Action 41.
    EXPECT_EQ(code(call(QStringLiteral("POST"), QStringLiteral("/api/meeting/summarySettings"),
                        {{QStringLiteral("MeetingId"), QStringLiteral("m-1")}, {QStringLiteral("OpenSummary"), QStringLiteral("true")}})),
              0);
    // The settings change queues one command item for the signed-in session; the only earlier
    // items were the six lines, all taken by the polls above.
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
    // Data is one text, one line per final delivered, as "Speaker: sentence"; a meeting with no
    // lines gets an empty text.
    const QStringList lines = summary.value(QStringLiteral("Data")).toString().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Ann: ") + LineStream::sentence(0));
    EXPECT_EQ(lines[1], QStringLiteral("Bob: ") + LineStream::sentence(1));
    EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/Summary/GetInMeetingSummary"), {{QStringLiteral("MeetingId"), QStringLiteral("other")}})
                  .value(QStringLiteral("Data")).toString(),
              QString());
}

}  // namespace

TEST_F(MessagingRoutesTest, VerifyIdentityEndsThePendingCheckAndQueuesAction45Once)
{
    const QString mobile = QStringLiteral("13911112222");
    struct Row { const char *name; QMap<QString, QString> fields; bool ok; };
    // The account is created with a pending identity check; the three calls then go, in order, to
    // an unknown mobile (refused), the pending check (ok) and the same mobile again (refused,
    // nothing pending).
    call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"mobile", mobile}, {"IDVerifyRequired", "true"}});
    const Row rows[] = {
        {"unknown account", {{"mobile", "13000000000"}}, false},
        {"pending check", {{"mobile", mobile}}, true},
        {"nothing pending any more", {{"mobile", mobile}}, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/__control/verifyIdentity"), r.fields).value("ok").toBool(), r.ok) << r.name;
    // Posting only the mobile reads the account back, whose flag the successful check cleared.
    const QJsonObject account = call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"mobile", mobile}});
    EXPECT_FALSE(account.value("IDVerifyRequired").toBool());
    // Exactly one item, an Action 45 command, is queued for that mobile, although verifyIdentity
    // was called twice for it.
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
    // A second service built with demo = true sits beside the fixture's non-demo one; demoCall
    // reaches the demo pair and call the other, so one test can compare them.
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
    // Counts the demo account's waiting items whose Text has IsSubtitleInfo true; each bool adds 0
    // or 1.
    int lines()
    {
        int n = 0;
        for (const QJsonValue &v : pending())
            n += QJsonDocument::fromJson(v.toObject().value("Text").toString().toUtf8()).object().value("IsSubtitleInfo").toBool();
        return n;
    }
    // Held by unique_ptr so they can be built in the constructor body, after the context's demo
    // flag is set.
    std::unique_ptr<ServiceState> demoState;
    std::unique_ptr<Router> demoRouter;
};

// With --demo the meeting speaks while subtitles or transcription are on: the first switch on
// starts one stream of lines (a second switch on adds none), both off drop what is not delivered,
// and a meeting without --demo gets none.
TEST_F(DemoImChannelTest, TheDemoSpeaksWhileASwitchIsOn)
{
    // Posts one switch for meeting m-demo to /api/meeting/<path> and returns the reply code.
    auto set = [&](const char *path, const char *key, const char *value) {
        return code(demoCall(QStringLiteral("/api/meeting/") + QLatin1String(path),
                             {{QStringLiteral("MeetingId"), QStringLiteral("m-demo")}, {QString::fromLatin1(key), QString::fromLatin1(value)}}));
    };
    // Each step gives the switch change and whether a line stream should be waiting afterwards.
    struct Row { const char *step; const char *path; const char *key; const char *value; bool streaming; } rows[] = {
        {"subtitles on", "subtitleSettings", "OpenSubtitle", "true", true},
        {"transcription on too", "summarySettings", "OpenSummary", "true", true},
        {"subtitles off, transcription still on", "subtitleSettings", "OpenSubtitle", "false", true},
        {"transcription off", "summarySettings", "OpenSummary", "false", false},
        {"on again", "summarySettings", "OpenSummary", "true", true},
        {"both closed", "closeSubtitleAndSummary", "MeetingId", "m-demo", false},
    };
    // The expected stream length is taken from demoLineStream itself, so it follows whatever that
    // function builds.
    const int stream = demoLineStream(QStringLiteral("x"), QStringLiteral("m")).lines;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.step);
        ASSERT_EQ(set(r.path, r.key, r.value), 0);
        // After each step exactly one stream or none is waiting: turning on a second switch adds
        // no second stream, and turning off the last switch removes the undelivered lines.
        EXPECT_EQ(lines(), r.streaming ? stream : 0);
    }
    // The lines are the meeting's, three speakers in turn, due a third of a second apart.
    set("subtitleSettings", "OpenSubtitle", "true");
    const QJsonArray items = pending();
    // More than nine items are waiting so that the newest stream's first nine can be read.
    ASSERT_GT(items.size(), 9);
    QStringList names;
    for (int i = 0; i < 9; ++i) {
        // The newest stream is the last `stream` items; among its first nine, items 0 to 2 share
        // one speaker and the speaker changes at items 3 and 6.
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
    // The non-demo service leaves the demo account's queue empty after the same switch.
    EXPECT_TRUE(call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray().isEmpty());
}

}  // namespace

namespace {

// A meeting that ends speaks no more: "meeting/end" (the host's End) and the host ending it
// elsewhere (/__control/endedByHost) drop its lines not yet delivered, and a switch turned on
// afterwards starts none.
TEST_F(DemoImChannelTest, AnEndedMeetingsLineStreamStops)
{
    // Turns subtitles on for the named meeting on the demo service and returns the reply code.
    auto subtitlesOn = [&](const char *meeting) {
        return code(demoCall(QStringLiteral("/api/meeting/subtitleSettings"),
                             {{QStringLiteral("MeetingId"), QLatin1String(meeting)}, {QStringLiteral("OpenSubtitle"), QStringLiteral("true")}}));
    };
    const int stream = demoLineStream(QStringLiteral("x"), QStringLiteral("m")).lines;
    // Two ways to end a meeting, each run on its own meeting so the rows don't affect each other.
    struct Row { const char *name; const char *meeting; std::function<void()> end; } rows[] = {
        {"the host's End", "m-end", [&] { EXPECT_EQ(code(demoCall(QStringLiteral("/api/meeting/end"), {{"MeetingId", "m-end"}})), 0); }},
        {"ended by the host elsewhere", "m-host", [&] {
             EXPECT_TRUE(demoCall(QStringLiteral("/__control/endedByHost"), {{"MeetingId", "m-host"}}).value("ok").toBool());
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(subtitlesOn(r.meeting), 0);
        // A full stream is waiting before the end, and none after it.
        ASSERT_EQ(lines(), stream);
        r.end();
        EXPECT_EQ(lines(), 0);
        // Off and on again for the ended meeting: nothing more.
        demoCall(QStringLiteral("/api/meeting/closeSubtitleAndSummary"), {{"MeetingId", QLatin1String(r.meeting)}});
        // Switching subtitles on again for the ended meeting queues no lines.
        ASSERT_EQ(subtitlesOn(r.meeting), 0);
        EXPECT_EQ(lines(), 0);
    }
    // The host's ending reached the participant as the leave command that says so.
    bool leave = false;
    // Looks through everything still waiting for an Action 7 command for m-host with IsMeetingEnd
    // true.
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
    // Returns the whole DevResponse, since the refusals below are told by status 503.
    auto push = [&](QMap<QString, QString> fields) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QStringLiteral("/__control/im/push");
        r.fields = std::move(fields);
        return router.dispatch(r);
    };
    auto queued = [&] { return call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray(); };
    const QString invitation = QStringLiteral(R"({"Action":0,"Id":"inv-9","MeetingNo":"123456789","MeetingId":"m-9"})");

    // Fills the demo account's queue with exactly kMaxQueuedLines numbered lines at rate 1.
    ASSERT_EQ(push({{"lines", QString::number(MessagingData::kMaxQueuedLines)}, {"MeetingId", "m-talk"}, {"rate", "1"}, {"numbered", "true"}}).status,
              200);
    ASSERT_EQ(queued().size(), MessagingData::kMaxQueuedLines);
    // An invitation pushed onto the full line queue still succeeds and the queue stays at
    // kMaxQueuedLines items, the invitation last.
    const DevResponse ok = push({{"message", invitation}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(ok.body).object().value("ok").toBool());
    QJsonArray items = queued();
    ASSERT_EQ(items.size(), MessagingData::kMaxQueuedLines);
    // The stored text is the message written back from its JSON object, whose keys come out
    // sorted, so MeetingId comes before MeetingNo here though it was pushed last.
    EXPECT_EQ(items.last().toObject().value("Text").toString(), QStringLiteral(R"({"Action":0,"Id":"inv-9","MeetingId":"m-9","MeetingNo":"123456789"})"));
    // The oldest line (sentence 0, piece 0) made room.
    EXPECT_TRUE(items.first().toObject().value("Text").toString().contains(QStringLiteral("\"0:1 ")));

    // Messages up to their bound, then refusals.
    for (int i = 1; i < MessagingData::kMaxQueued - 5; ++i)
        ASSERT_EQ(push({{"message", R"({"Action":2})"}}).status, 200) << i;
    // The invitation and the loop leave kMaxQueued - 5 messages waiting (195 with the bound of
    // 200), so 10 more copies would pass the bound: the push is refused with 503 and an error, and
    // none of its copies are queued.
    const DevResponse partly = push({{"message", R"({"Action":2})"}, {"count", "10"}});
    EXPECT_EQ(partly.status, 503);
    EXPECT_FALSE(QJsonDocument::fromJson(partly.body).object().value("error").toString().isEmpty());
    // The count is unchanged by the refused push, and the 5 copies pushed next fill the queue to
    // exactly kMaxQueued.
    EXPECT_EQ(state.with([](ServiceData &d) { return d.messaging.waitingMessages(QStringLiteral("13800000001")); }), MessagingData::kMaxQueued - 5);
    EXPECT_EQ(push({{"message", R"({"Action":2})"}, {"count", "5"}}).status, 200);
    // With the message queue full, each control route that queues a message answers 503; before
    // verifyIdentity an account with a pending check is set up so that call would otherwise queue
    // its command.
    for (const char *path : {"/__control/im/push", "/__control/im/event", "/__control/verifyIdentity", "/__control/assistantConsent"}) {
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QLatin1String(path);
        r.fields = {{"message", R"({"Action":2})"}, {"callback", "onIMError"}};
        if (QLatin1String(path) == QLatin1String("/__control/verifyIdentity"))
            call(QStringLiteral("POST"), QStringLiteral("/__control/account"), {{"IDVerifyRequired", "true"}});
        EXPECT_EQ(router.dispatch(r).status, 503) << path;
    }
    // None of these four refused calls queued anything.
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
    // Pattern "pf" at rate 1 sends partial, final, partial, final and so on one second apart, so
    // six lines are three sentences; the transcript stays empty until a final has been polled.
    call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{"lines", "6"}, {"MeetingId", "m-t"}, {"rate", "1"}, {"pattern", "pf"}});
    EXPECT_EQ(transcript(), QString());
    poll(session);  // the first partial
    EXPECT_EQ(transcript(), QString());
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{"advanceMs", "1000"}});
    poll(session);  // the first final
    EXPECT_EQ(transcript(), QStringLiteral("Ann: ") + LineStream::sentence(0));
    // After another 10 s the poll takes all the remaining lines, and the transcript holds the
    // three finals.
    call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{"advanceMs", "10000"}});
    poll(session);
    EXPECT_EQ(transcript().split(QLatin1Char('\n')).size(), 3);
}

// The assistant consent reached by hand: the option and the command (Action 57), for the
// signed-in user: every signed-in messaging session, the demo account when none, the IMId given.
TEST_F(ImChannelTest, AssistantConsentGoesToTheSignedInAccount)
{
    // One scenario: who is signed in, the form sent, and which IMIds must get the command.
    struct Row
    {
        const char *what;
        QStringList signedIn;
        QMap<QString, QString> fields;
        QStringList to;
    } rows[] = {
        {"nobody signed in", {}, {}, {"13800000001"}},
        {"only the personal account", {"13800000002"}, {}, {"13800000002"}},
        {"only the demo account", {"13800000001"}, {}, {"13800000001"}},
        {"both", {"13800000002", "13800000001"}, {}, {"13800000001", "13800000002"}},
        {"an IMId given", {"13800000002"}, {{"IMId", "13900000009"}}, {"13900000009"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a reset, so no sessions or queued items carry over.
        call(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
        for (const QString &imId : row.signedIn)
            ASSERT_FALSE(signIn(imId).isEmpty());
        // The reply's "to" lists the recipients; with both accounts signed in the demo account
        // comes first although it signed in last.
        const QJsonObject reply = call(QStringLiteral("POST"), QStringLiteral("/__control/assistantConsent"), row.fields);
        EXPECT_TRUE(reply.value("ok").toBool());
        EXPECT_EQ(reply.value("to").toVariant().toStringList(), row.to);
        // The option is read back without a token and must be true in every row.
        EXPECT_EQ(call(QStringLiteral("POST"), QStringLiteral("/api/user/getOption")).value("Data").toObject().value("AuthorizeAMiner"), QJsonValue(true));
        const QJsonObject pending = call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject();
        // Each recipient has exactly one waiting item with the text {"Action":57}; every other
        // IMId has none.
        for (const char *imId : {"13800000001", "13800000002", "13900000009"}) {
            const QJsonArray items = pending.value(QLatin1String(imId)).toArray();
            ASSERT_EQ(items.size(), row.to.contains(QLatin1String(imId)) ? 1 : 0) << imId;
            if (!items.isEmpty()) {
                EXPECT_EQ(items[0].toObject().value("Text").toString(), QStringLiteral(R"({"Action":57})"));
            }
        }
    }
}

// A line push says what it queued: "lines" of this push and the items now waiting ("queued");
// lines past the queue's bound are counted as not queued; a push that queued none is refused.
TEST_F(ImChannelTest, ALinePushSaysWhatItQueued)
{
    // Each row: lines already waiting, lines asked, expected status, lines queued by this push,
    // and the expected notQueued.
    constexpr int kBound = MessagingData::kMaxQueuedLines;
    struct Row
    {
        const char *what;
        int before;  ///< lines waiting before the push
        int lines;   ///< asked
        int status;
        int queuedLines;
        int notQueued;  ///< -1: not in the answer
    } rows[] = {
        {"an empty queue", 0, 6, 200, 6, -1},
        {"all but the last fit", kBound - 5, 6, 200, 5, 1},
        {"exactly to the bound", kBound - 6, 6, 200, 6, -1},
        {"a full queue", kBound, 1, 503, 0, -1},
    };
    // Traced for "all but the last fit": kBound - 5 lines waiting and 6 asked queue 5, report
    // notQueued 1 and queued kBound.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        call(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
        // The lines waiting before are pushed for another meeting, so they count toward the bound
        // but are not this push's lines.
        if (row.before > 0)
            call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), {{"lines", QString::number(row.before)}, {"MeetingId", "m-a"}});
        DevRequest r;
        r.method = QStringLiteral("POST");
        r.path = QStringLiteral("/__control/im/push");
        r.fields = {{"lines", QString::number(row.lines)}, {"MeetingId", "m-b"}};
        const DevResponse response = router.dispatch(r);
        const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(reply.value("ok").toBool(), row.status == 200);
        EXPECT_EQ(reply.value("error").toString().isEmpty(), row.status == 200) << reply.value("error").toString().toStdString();
        EXPECT_EQ(reply.value("lines").toInt(-1), row.queuedLines);
        // queued is the total waiting after the push, capped at kBound.
        EXPECT_EQ(reply.value("queued").toInt(-1), std::min(kBound, row.before + row.queuedLines));
        EXPECT_EQ(reply.value("notQueued").toInt(-1), row.notQueued);
        const QJsonArray waiting = call(QStringLiteral("GET"), QStringLiteral("/__control/im/state")).value("pending").toObject().value("13800000001").toArray();
        // The queue grows by exactly the lines reported, so a refused push adds nothing.
        EXPECT_EQ(waiting.size(), row.before + row.queuedLines);
    }
}

// What the demo's speakers say reads as speech: whole sentences in the finals, each partial the
// start of its sentence cut at a word's end, no numbers of the test streams ("16:0 on friday af").
// "numbered=true" puts "<sentence>:<piece> " before each line for the tests that follow the order.
TEST_F(ImChannelTest, TheLinesAreWholeSentencesSplitAtWordBoundaries)
{
    const QString session = signIn();
    struct Row { const char *what; QMap<QString, QString> fields; bool numbered; } rows[] = {
        {"the demo's stream", {}, false},
        {"a push", {{"lines", "90"}, {"MeetingId", "m-s"}, {"rate", "1000"}, {"length", "6"}}, false},
        {"a numbered push", {{"lines", "90"}, {"MeetingId", "m-s"}, {"rate", "1000"}, {"numbered", "true"}}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        call(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
        const QString again = signIn();
        ASSERT_FALSE(again.isEmpty());
        // An empty form means the demo's own stream, queued directly under state.with instead of
        // through the control route.
        if (row.fields.isEmpty())
            state.with([](ServiceData &d) { return queueLineStream(demoLineStream(QStringLiteral("13800000001"), QStringLiteral("m-d")), d); });
        else
            call(QStringLiteral("POST"), QStringLiteral("/__control/im/push"), row.fields);
        // 30 s is enough for every line of each stream to be due, so one poll takes them.
        call(QStringLiteral("POST"), QStringLiteral("/__control/clock"), {{"advanceMs", "30000"}});
        const QJsonArray items = poll(again);
        // At least 60 lines arrive, at least 20 sentences of three pieces.
        ASSERT_GE(items.size(), 60);
        QString final;
        // Runs backwards so each sentence's final is seen before its partials and can be compared
        // with them.
        for (int i = items.size() - 1; i >= 0; --i) {
            const QJsonObject line = QJsonDocument::fromJson(items[i].toObject().value("Text").toString().toUtf8()).object();
            QString text = line.value("Msg").toString();
            // The mark is "<sentence>:<piece> "; item 7 must start with "2:1 ".
            const QString mark = QStringLiteral("%1:%2 ").arg(i / 3).arg(i % 3);
            EXPECT_EQ(text.startsWith(mark), row.numbered) << text.toStdString();
            if (row.numbered)
                text = text.mid(mark.size());
            // With the mark removed no digit remains anywhere in the line.
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d")))) << text.toStdString();
            if (line.value("IsPGS").toString() == QLatin1String("0")) {
                final = text;
                // A sentence: a capital first, its mark last, single spaces between words.
                EXPECT_TRUE(text.at(0).isUpper()) << text.toStdString();
                EXPECT_TRUE(text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?'))) << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String("  "))) << text.toStdString();
            } else if (!final.isEmpty()) {  // (the partials of a sentence not yet due in full: none to compare with)
                EXPECT_TRUE(final.startsWith(text)) << text.toStdString() << " / " << final.toStdString();
                EXPECT_LT(text.size(), final.size());
                EXPECT_TRUE(QStringLiteral(" ,:").contains(final.at(text.size()))) << "cut inside a word: " << text.toStdString();
                // A partial ends on a letter or an apostrophe, never on a space or punctuation.
                EXPECT_TRUE(text.at(text.size() - 1).isLetter() || text.at(text.size() - 1) == QLatin1Char('\''))
                    << text.toStdString();
            }
        }
    }
    // The session taken before the first reset is only checked for having been issued.
    EXPECT_FALSE(session.isEmpty());
}

}  // namespace
