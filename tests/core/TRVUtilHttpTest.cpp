// The HTTP client against a loopback server: headers, form encoding, reply handling, failures,
// time-outs in virtual time, cancellation, threads, uploads and downloads.

#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/ErrorUtil.h"
#include "core/FormEncoding.h"
#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/TRVDevice.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Records how one request ended: either callback sets done, ok tells which one ran, and reply or
// error holds what it delivered.
struct UtilHttpOutcome
{
    bool done = false;
    bool ok = false;
    QVariant reply;
    TRVHttpError error;
    // True when the callback ran on the QCoreApplication's thread.
    bool onMainThread = false;
};

// Each test gets its own loopback server, so its routes and recorded requests start empty.
struct HttpFixture : ::testing::Test
{
    FakeHttpServer server;

    // The callback keeps a reference to o, so o must stay alive until the callback has run.
    HttpSuccess success(UtilHttpOutcome &o)
    {
        return [&o](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) {
            o.done = true;
            o.ok = true;
            o.reply = r;
            o.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
    HttpFailure failure(UtilHttpOutcome &o)
    {
        return [&o](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
            o.done = true;
            o.ok = false;
            o.error = e;
            o.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
    // post sends a form POST to the server's base address plus "/" and the path, so path "a" goes
    // to the base followed by "/a".
    std::shared_ptr<TRVHttpTask> post(const QVariantMap &params, const QString &path, UtilHttpOutcome &o)
    {
        return TRVUtil::postInfo(params, server.baseUrl() + QStringLiteral("/"), path, success(o), failure(o));
    }
    // Spins until either callback has set o.done; the tests assert on the result before reading o.
    bool wait(UtilHttpOutcome &o) { return spinUntil([&] { return o.done; }); }
};

TEST_F(HttpFixture, SendsTheFiveHeadersAndAFreshRequestIdEachTime)
{
    // The User-Agent header comes from the "UserAgent" user default, which is set here before the
    // first request.
    UserDefaults::standard().setString(QStringLiteral("UserAgent"), QStringLiteral("Narel/1.0 (Debian 12;6.1)"));
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    UtilHttpOutcome o1, o2;
    post({{QStringLiteral("x"), 1}}, QStringLiteral("a"), o1);
    ASSERT_TRUE(wait(o1));
    TestSupport::clock().advance(1000);
    post({}, QStringLiteral("a"), o2);
    ASSERT_TRUE(wait(o2));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2);
    const FakeRequest &r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.headers.value("user-agent"), "Narel/1.0 (Debian 12;6.1)");
    EXPECT_EQ(r.headers.value("appid"), "93550772");
    EXPECT_EQ(r.headers.value("lang"), TRVDevice::jsFommartLanguage().toUtf8());
    // The rid header is 13 digits, an underscore and a lower-case UUID, and the next check
    // requires a different value for each request.
    EXPECT_TRUE(QString::fromUtf8(r.headers.value("rid")).contains(QRegularExpression(
        QStringLiteral("^\\d{13}_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))))
        << r.headers.value("rid").constData();
    EXPECT_NE(reqs[0].headers.value("rid"), reqs[1].headers.value("rid"));
    // With no user signed in, no v-token header is sent.
    EXPECT_FALSE(r.headers.contains("v-token"));  // nobody signed in
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpFixture, RequestIdOfTheBodyGoesIntoTheHeaderAndStaysInTheBody)
{
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    UtilHttpOutcome o;
    // A "RID" field in the body is sent as the rid header in place of a generated one, and it also
    // stays in the form.
    post({{QStringLiteral("RID"), QStringLiteral("1700000000000_abc")}, {QStringLiteral("k"), QStringLiteral("v")}},
         QStringLiteral("a"), o);
    ASSERT_TRUE(wait(o));
    const FakeRequest r = server.requests().value(0);
    EXPECT_EQ(r.headers.value("rid"), "1700000000000_abc");
    EXPECT_EQ(r.form().value(QStringLiteral("RID")), QStringLiteral("1700000000000_abc"));
}

TEST_F(HttpFixture, FormValuesEscapePlusSlashAndEquals)
{
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    UtilHttpOutcome o;
    post({{QStringLiteral("Sign"), QStringLiteral("a+b/c==")}, {QStringLiteral("name"), QStringLiteral("李 &x")}},
         QStringLiteral("a"), o);
    ASSERT_TRUE(wait(o));
    const FakeRequest r = server.requests().value(0);
    // +, / and = are percent-encoded as %2B, %2F and %3D, so the server can't read + as a blank or
    // = as a separator, and the decoded form gives back the exact value.
    EXPECT_TRUE(r.body.contains("Sign=a%2Bb%2Fc%3D%3D")) << r.body.constData();
    EXPECT_EQ(r.form().value(QStringLiteral("Sign")), QStringLiteral("a+b/c=="));
    // Chinese text, a blank and & round-trip as well.
    EXPECT_EQ(r.form().value(QStringLiteral("name")), QStringLiteral("李 &x"));
}

TEST(FormEncodingTest, NestedListsUseIndexedBrackets)
{
    const QVariantMap body{{QStringLiteral("List"),
                            QVariantList{QVariantMap{{QStringLiteral("Code"), 200}, {QStringLiteral("Type"), 0}},
                                         QVariantMap{{QStringLiteral("Message"), QStringLiteral("")}}}}};
    // Nested values get indexed bracket keys with [ and ] escaped as %5B and %5D: the first map's
    // Code becomes List[0][Code]=200, and the second map's empty Message leaves nothing after "=".
    EXPECT_EQ(FormEncoding::encode(body), "List%5B0%5D%5BCode%5D=200&List%5B0%5D%5BType%5D=0&List%5B1%5D%5BMessage%5D=");
    // Keys come out sorted, a before b, and true and 1.5 are written as "true" and "1.5".
    EXPECT_EQ(FormEncoding::encode({{QStringLiteral("b"), true}, {QStringLiteral("a"), 1.5}}), "a=1.5&b=true");
}

TEST_F(HttpFixture, ReplyWithNonZeroCodeIsASuccess)
{
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":3001,"Message":"bad code"})"));
    UtilHttpOutcome o;
    post({}, QStringLiteral("a"), o);
    ASSERT_TRUE(wait(o));
    // A nonzero Code still goes to the success callback; reading Code is left to the caller,
    // through RequestModel.
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.onMainThread);
    EXPECT_EQ(RequestModel::fromReply(o.reply).Code, 3001);
}

TEST_F(HttpFixture, FailuresReachTheFailureBlockWithTheirCodes)
{
    struct Case { const char *path; FakeReply reply; int code; };
    // HTTP status 500 fails even with a JSON body whose Code is 0; a non-JSON body and an empty
    // body can't be parsed; a dropped connection is reported as lost.
    const Case cases[] = {
        {"/e500", FakeReply::json(R"({"Code":0})", 500), TRVHttpError::BadServerResponse},
        {"/bad", FakeReply::json("<html>not json"), TRVHttpError::CannotParseResponse},
        {"/empty", FakeReply::json(""), TRVHttpError::CannotParseResponse},
        {"/drop", FakeReply::drop(), TRVHttpError::NetworkConnectionLost},
    };
    for (const Case &c : cases) {
        server.route(QString::fromLatin1(c.path), c.reply);
        UtilHttpOutcome o;
        // mid(1) drops the leading slash, because post adds its own "/" after the base.
        post({}, QString::fromLatin1(c.path).mid(1), o);
        ASSERT_TRUE(wait(o)) << c.path;
        EXPECT_FALSE(o.ok) << c.path;
        EXPECT_EQ(o.error.code, c.code) << c.path;
    }
    UtilHttpOutcome refused;
    // Port 1 on the loopback address is expected to refuse the connection, which gives
    // CannotConnectToHost.
    TRVUtil::postInfo({}, QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("x"), success(refused), failure(refused));
    ASSERT_TRUE(wait(refused));
    EXPECT_EQ(refused.error.code, TRVHttpError::CannotConnectToHost);
}

TEST_F(HttpFixture, TimesOutAfterThirtySecondsOfVirtualTime)
{
    server.route(QStringLiteral("/slow"), FakeReply::hang());
    UtilHttpOutcome o;
    post({}, QStringLiteral("slow"), o);
    // Waiting until the server holds the request keeps virtual time still until the request is in
    // flight.
    ASSERT_TRUE(server.waitForRequests(1));
    TestSupport::scheduler().advance(29999);
    // Pending events are processed, so a completion that was already due would have run before
    // done is checked.
    TestSupport::processEvents();
    EXPECT_FALSE(o.done);
    // This last millisecond makes 30000 ms and fires the time-out.
    TestSupport::scheduler().advance(1);
    ASSERT_TRUE(wait(o));
    EXPECT_EQ(o.error.code, TRVHttpError::TimedOut);
}

TEST_F(HttpFixture, ShortManagerTimesOutAfterTenSecondsAndUsesNoProxy)
{
    // Proxy use is switched on in the user defaults, yet the short manager must still report
    // NoProxy.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    server.route(QStringLiteral("/slow"), FakeReply::hang());
    auto m = TRVUtil::shortSessionManager();
    EXPECT_EQ(m->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(m->header("AppId"), "93550772");
    UtilHttpOutcome o;
    m->POST(QUrl(server.baseUrl() + QStringLiteral("/slow")), {}, success(o), failure(o));
    ASSERT_TRUE(server.waitForRequests(1));
    // 10000 ms of virtual time are enough for this manager to time out, a third of the 30000 ms
    // that postInfo needs.
    TestSupport::scheduler().advance(10000);
    ASSERT_TRUE(wait(o));
    EXPECT_EQ(o.error.code, TRVHttpError::TimedOut);
}

TEST_F(HttpFixture, CancelTaskCancelsTheLatestRequestAndItsTimeOut)
{
    // (The full table of cases is in HttpHardeningTest.)
    server.route(QStringLiteral("/slow"), FakeReply::hang());
    UtilHttpOutcome a, b;
    post({}, QStringLiteral("slow"), a);
    post({}, QStringLiteral("slow"), b);
    ASSERT_TRUE(server.waitForRequests(2));
    // cancelTask cancels only the most recent request, b, whose failure callback gets Cancelled.
    TRVUtil::cancelTask();
    ASSERT_TRUE(wait(b));
    EXPECT_EQ(b.error.code, TRVHttpError::Cancelled);
    TestSupport::processEvents();
    EXPECT_FALSE(a.done);  // the earlier request runs on
    // Only a is still in flight after the cancel.
    EXPECT_EQ(TRVHttpTask::tasksInFlight().size(), 1);
    // The cancelled task's time-out went with it: only the earlier request times out.
    b.done = false;
    // 60 virtual seconds are past the 30-second time-out, yet only a, which is still running,
    // times out.
    TestSupport::scheduler().advance(60000);
    ASSERT_TRUE(wait(a));
    EXPECT_EQ(a.error.code, TRVHttpError::TimedOut);
    EXPECT_FALSE(b.done);
}

TEST_F(HttpFixture, CompletionsRunOnTheMainThreadWhenStartedElsewhere)
{
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    UtilHttpOutcome o;
    // post is called on a worker thread that has ended before the request completes.
    std::thread worker([&] { post({}, QStringLiteral("a"), o); });
    worker.join();
    ASSERT_TRUE(spinUntil([&] {
        // Scheduled work runs on each spin, so the completion can be handed over to the main
        // thread.
        TestSupport::scheduler().runPending();
        return o.done;
    }));
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.onMainThread);
}

TEST_F(HttpFixture, UploadSendsFieldsAndFilePartsAndRefusesUnequalLists)
{
    server.route(QStringLiteral("/client/upload"), FakeReply::json(R"({"Code":0})"));
    UtilHttpOutcome o;
    // There is one field and one file part: "logfile" names the part, "logFiles.zip" is its file
    // name and "zip" is its Content-Type, written exactly as given.
    auto task = TRVUtil::uploadWithUrl(server.baseUrl() + QStringLiteral("/client/upload"),
                                       {{QStringLiteral("Mobile"), QStringLiteral("13800000000")}},
                                       {QByteArray("PK-zip-bytes")}, {QStringLiteral("logFiles.zip")},
                                       QStringLiteral("logfile"), QStringLiteral("zip"), {}, success(o), failure(o));
    ASSERT_TRUE(task);
    ASSERT_TRUE(wait(o));
    EXPECT_TRUE(o.ok);
    const FakeRequest r = server.requests().value(0);
    EXPECT_TRUE(r.headers.value("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(r.body.contains("name=\"Mobile\"\r\n\r\n13800000000"));
    EXPECT_TRUE(r.body.contains("name=\"logfile\"; filename=\"logFiles.zip\""));
    EXPECT_TRUE(r.body.contains("Content-Type: zip\r\n\r\nPK-zip-bytes"));

    UtilHttpOutcome bad;
    // Two data blocks against one file name are refused at once: no task is returned and no
    // request is sent.
    EXPECT_FALSE(TRVUtil::uploadWithUrl(server.baseUrl(), {}, {QByteArray("a"), QByteArray("b")},
                                        {QStringLiteral("one")}, QStringLiteral("f"), QStringLiteral("zip"), {},
                                        success(bad), failure(bad)));
    // The InvalidArguments failure still comes through the failure callback, and only once
    // runPending has run the scheduled work.
    TestSupport::scheduler().runPending();
    EXPECT_TRUE(bad.done);
    EXPECT_EQ(bad.error.code, TRVHttpError::InvalidArguments);
    // Only the first upload reached the server.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpFixture, DownloadWritesTheFileWithProgress)
{
    FakeReply big;
    big.body = QByteArray(200000, 'x');
    big.contentType = "application/octet-stream";
    server.route(QStringLiteral("/pkg"), big);
    const QString dest = QDir(TestSupport::homeDir()).filePath(QStringLiteral("pkg.bin"));
    qint64 lastDone = 0, lastTotal = 0;
    bool finished = false;
    QString path;
    auto task = TRVUtil::downloadTaskWithRequest(
        QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/pkg"))),
        [&](qint64 d, qint64 t) { lastDone = d; lastTotal = t; },
        [&](const QString &, const TRVHttpResponse &) { return dest; },
        [&](const TRVHttpResponse &resp, const QString &p, const std::optional<TRVHttpError> &e) {
            finished = true;
            path = p;
            EXPECT_FALSE(e.has_value());
            EXPECT_EQ(resp.statusCode, 200);
        });
    // The task is created suspended, and nothing is sent until resume().
    EXPECT_EQ(task->state(), TRVHttpTask::State::Suspended);
    task->resume();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_EQ(path, dest);
    EXPECT_EQ(QFileInfo(dest).size(), 200000);
    // The last progress call must report all 200000 bytes done of 200000.
    EXPECT_EQ(lastDone, 200000);
    EXPECT_EQ(lastTotal, 200000);
}

TEST_F(HttpFixture, SlowRequestsAreTimedAndReported)
{
    auto &log = TRVReqsLogManager::sharedManager();
    log.setIsOpenLog(true);
    // The handler moves the virtual clock 1001 ms while the request is open, so the log records
    // exactly that duration.
    server.route(QStringLiteral("/slow"), [](const FakeRequest &) {
        TestSupport::clock().advance(1001);  // the reply takes 1001 ms of virtual time
        return FakeReply::json(R"({"Code":0})");
    });
    UtilHttpOutcome o;
    post({}, QStringLiteral("slow"), o);
    ASSERT_TRUE(wait(o));
    const QVariantList recs = log.requestArray();
    ASSERT_EQ(recs.size(), 1);
    const QVariantMap rec = recs[0].toMap();
    // UserTime holds the measured 1001 ms, Code the HTTP status 200 and RequestUrl the full
    // address.
    EXPECT_EQ(rec.value(QStringLiteral("UserTime")).toLongLong(), 1001);
    EXPECT_EQ(rec.value(QStringLiteral("Code")).toLongLong(), 200);
    EXPECT_EQ(rec.value(QStringLiteral("Type")).toLongLong(), 0);
    EXPECT_EQ(rec.value(QStringLiteral("RequestUrl")).toString(), server.baseUrl() + QStringLiteral("/slow"));
}

TEST_F(HttpFixture, TimedOutRequestIsRecordedWithTheTimeOutCode)
{
    TRVReqsLogManager::sharedManager().setIsOpenLog(true);
    server.route(QStringLiteral("/slow"), FakeReply::hang());
    UtilHttpOutcome o;
    post({}, QStringLiteral("slow"), o);
    ASSERT_TRUE(server.waitForRequests(1));
    // A timed-out request is still recorded, with the TimedOut code in the place of an HTTP
    // status.
    TestSupport::scheduler().advance(30000);
    ASSERT_TRUE(wait(o));
    const QVariantList recs = TRVReqsLogManager::sharedManager().requestArray();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].toMap().value(QStringLiteral("Code")).toLongLong(), TRVHttpError::TimedOut);
}

TEST(UrlTest, AddressesOfPathsAndBases)
{
    // Without a signed-in user the API base (capi) applies.
    EXPECT_TRUE(getUrl(QStringLiteral("user/getOption")).endsWith(QStringLiteral("/user/getOption")));
    auto &b = Bundle::mainBundle();
    QJsonObject info;
    // The bundle info set for testing supplies the two hosts used below.
    info.insert(QStringLiteral("IP_SERVICE_HOST"), QStringLiteral("ip.example.net"));
    info.insert(QStringLiteral("COLLECT_LOG_HOST"), QStringLiteral("http://127.0.0.1:9/"));
    b.setInfoForTesting(info);
    EXPECT_EQ(TRVUtil::ipServiceBaseUrl(), QStringLiteral("https://ip.example.net/IPservice-Api/"));
    EXPECT_EQ(TRVUtil::ipServiceUrl(), QStringLiteral("https://ip.example.net/IPservice-Api"));
    // A host that already has a scheme and a trailing slash is used as given, and
    // "CollectLog/QualityFeedback" is appended without doubling the slash.
    EXPECT_EQ(TRVUtil::qualityFeedbackUrl(), QStringLiteral("http://127.0.0.1:9/CollectLog/QualityFeedback"));
}

TEST(ErrorUtilTest, TableTextCodeAndServerMessage)
{
    // The English table texts are chosen by setting the bundle language first.
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    // A specific text wins over the server's message.
    EXPECT_EQ(ErrorUtil::errorWith(4006, QStringLiteral("server says")),
              QStringLiteral("Your password has been changed, please sign in again(4006)"));
    // Unknown code: the message unchanged, or "" without one.
    EXPECT_EQ(ErrorUtil::errorWith(987654, QStringLiteral("server says")), QStringLiteral("server says"));
    EXPECT_EQ(ErrorUtil::errorWith(987654, QString()), QStringLiteral(""));
    // The generic text: the message wins, else the generic text with the code.
    EXPECT_FALSE(ErrorUtil::isValidError(-10002));
    EXPECT_EQ(ErrorUtil::errorWith(-10002, QStringLiteral("m")), QStringLiteral("m"));
    EXPECT_EQ(ErrorUtil::errorWith(-10002, QString()), QStringLiteral("Service is busy, please try again later(-10002)"));
    EXPECT_FALSE(ErrorUtil::exchangeError(987654).has_value());
    Bundle::mainBundle().setLanguage(QStringLiteral("zh-Hans-CN"));
    // The same code gives its table text in the language set last, here Chinese.
    EXPECT_EQ(ErrorUtil::exchangeError(4006).value_or(QString()), QStringLiteral("密码已修改，请重新登录"));
}

TEST(RequestModelTest, TolerantEnvelope)
{
    bool env = false;
    // Code arrives as the text "5" and still reads as 5, and env reports that the reply had the
    // envelope.
    RequestModel m = RequestModel::fromReply(QVariantMap{{QStringLiteral("Code"), QStringLiteral("5")},
                                                         {QStringLiteral("Data"), QVariantList{1}}},
                                             &env);
    EXPECT_TRUE(env);
    EXPECT_EQ(m.Code, 5);
    // Without a Message, message() is an empty string but not a null one.
    EXPECT_EQ(m.message(), QStringLiteral(""));
    EXPECT_FALSE(m.message().isNull());
    EXPECT_EQ(m.Data.toList().size(), 1);
    // A list is no envelope, so env is set to false.
    RequestModel::fromReply(QVariantList{}, &env);
    EXPECT_FALSE(env);
}

// "Code" is read strictly: only a whole number (or a text of digits) is the service's answer; a
// missing or unreadable one is a failure (never the success 0).
TEST(RequestModelTest, CodeIsReadStrictly)
{
    struct Row
    {
        const char *name;
        QVariant reply;
        bool envelope;
        qint64 code;
    };
    // withCode wraps a single Code value in an otherwise empty reply object.
    auto withCode = [](const QVariant &code) { return QVariant(QVariantMap{{QStringLiteral("Code"), code}}); };
    // 0, 0.0, "0", -7 and 2^53 are read as codes, while 2^53 + 2 is refused even though a double
    // holds it exactly. null, non-digit text, booleans, fractions, objects, a missing Code and a
    // reply that is not an object all give kNoCode.
    const Row rows[] = {
        {"0", withCode(0), true, 0},
        {"0.0", withCode(0.0), true, 0},
        {"\"0\"", withCode(QStringLiteral("0")), true, 0},
        {"-7", withCode(-7), true, -7},
        {"2^53", withCode(double(qint64(1) << 53)), true, qint64(1) << 53},
        {"2^53 + 2", withCode(double((qint64(1) << 53) + 2)), false, RequestModel::kNoCode},
        {"null", withCode(QVariant::fromValue(nullptr)), false, RequestModel::kNoCode},
        {"\"x\"", withCode(QStringLiteral("x")), false, RequestModel::kNoCode},
        {"\"\"", withCode(QString(QLatin1String(""))), false, RequestModel::kNoCode},
        {"\"0x\"", withCode(QStringLiteral("0x")), false, RequestModel::kNoCode},
        {"false", withCode(false), false, RequestModel::kNoCode},
        {"true", withCode(true), false, RequestModel::kNoCode},
        {"0.5", withCode(0.5), false, RequestModel::kNoCode},
        {"object", withCode(QVariantMap{{QStringLiteral("a"), 0}}), false, RequestModel::kNoCode},
        {"missing", QVariant(QVariantMap{{QStringLiteral("Message"), QStringLiteral("m")}}), false, RequestModel::kNoCode},
        {"not an object", QVariant(QVariantList{0}), false, RequestModel::kNoCode},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // env starts opposite to the expected value, so the check shows that fromReply wrote it.
        bool env = !r.envelope;
        const RequestModel m = RequestModel::fromReply(r.reply, &env);
        EXPECT_EQ(env, r.envelope);
        EXPECT_EQ(m.Code, r.code);
    }
}

TEST(LogRedactionTest, SecretValuesNeverReachTheLog)
{
    // describe hides the Token value and the nested imToken value but keeps an ordinary value such
    // as MeetingId.
    const QString text = LogRedaction::describe(QVariantMap{
        {QStringLiteral("Token"), QStringLiteral("tok-123")},
        {QStringLiteral("MeetingId"), QStringLiteral("m1")},
        {QStringLiteral("Data"), QVariantMap{{QStringLiteral("imToken"), QStringLiteral("im-9")}}}});
    EXPECT_FALSE(text.contains(QStringLiteral("tok-123")));
    EXPECT_FALSE(text.contains(QStringLiteral("im-9")));
    EXPECT_TRUE(text.contains(QStringLiteral("m1")));
    // In a query string only the Sign value is replaced, with "<redacted>".
    EXPECT_EQ(LogRedaction::describeQuery(QStringLiteral("a=1&Sign=abc")), QStringLiteral("a=1&Sign=<redacted>"));
}

/// A reply value that counts how often it is made into text (what describing it for the log does).
struct CountedReplyValue
{
    // Counts conversions to QString, and each case resets it to 0.
    static int texts;
};
int CountedReplyValue::texts = 0;

}  // namespace

// The declaration sits at global scope, outside the anonymous namespace, as Q_DECLARE_METATYPE
// requires.
Q_DECLARE_METATYPE(CountedReplyValue)

namespace {

TEST(ReplyLogTest, AReplyIsDescribedOnlyForALineThatIsWritten)
{
    // The function-local static registers the converter only once, even when the test runs more
    // than once.
    static const bool registered = QMetaType::registerConverter<CountedReplyValue, QString>([](const CountedReplyValue &) {
        ++CountedReplyValue::texts;
        return QStringLiteral("counted");
    });
    ASSERT_TRUE(registered);
    const QVariant reply = QVariant::fromValue(CountedReplyValue{});
    const QString address = QStringLiteral("https://api.example.com/api/meeting/getList");
    // LogCatcher collects the written log lines, so each case can count what it added.
    auto log = LogCatcher::install();
    // Debug logging off, or on with the reply's tag outside the mask: the line is dropped and the
    // reply is never described. On with the tag in the mask: described for its line.
    struct Case { bool debug; quint64 mask; bool written; };
    const Case cases[] = {
        {false, ~quint64(0), false},
        {true, ~quint64(TRVLogs::TagHttpResponse), false},
        {true, quint64(TRVLogs::TagHttpResponse), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.debug ? "debug on" : "debug off") + ", mask " + std::to_string(c.mask));
        TRVLogs::setLogDebug(c.debug);
        TRVLogs::setTagMask(c.mask);
        CountedReplyValue::texts = 0;
        // The line count taken before the call lets the check count only the line this call adds.
        const int before = log->lines().size();
        TRVUtilHttp::logReply(address, reply);
        EXPECT_EQ(log->lines().size() - before, c.written ? 1 : 0);
        // The reply is turned into text exactly when its line is written.
        EXPECT_EQ(CountedReplyValue::texts > 0, c.written);
    }
    // The written line carries the converter's text.
    EXPECT_TRUE(log->contains(QStringLiteral("counted")));
}

}  // namespace
