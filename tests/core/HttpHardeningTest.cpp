// The HTTP client where it guards the session: cancelTask() cancels only the latest request's
// tasks, every redirect hop decides the session token again, the SMS-code request goes to the IP
// service's exact address also for a VIP user, and a proxy's two kinds of 407 give two messages.

#include "FakeHttpServer.h"
#include "SignedIn.h"
#include "TestSupport.h"

#include "core/HttpSessionFacts.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using TestSupport::signIn;

// Records one request's end: done is set by either callback, ok only by success, and error keeps
// the failure's details.
struct Outcome
{
    bool done = false;
    bool ok = false;
    TRVHttpError error;
};

// The callback captures the Outcome by reference, so the Outcome must outlive the request it is
// handed to.
HttpSuccess succeed(Outcome &o)
{
    return [&o](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { o.done = o.ok = true; };
}
HttpFailure failWith(Outcome &o)
{
    return [&o](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
        o.done = true;
        o.error = e;
    };
}

// ---- cancelTask ----------------------------------------------------------------------------------

struct CancelFixture : ::testing::Test
{
    FakeHttpServer server;
    // unique_ptr keeps each Outcome at a fixed address, so references returned by next() stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<Outcome>> outcomes;
    QList<std::shared_ptr<TRVHttpTask>> tasks;

    void SetUp() override
    {
        // "hang" routes never answer, so requests to them stay in flight until cancelled.
        server.route(QStringLiteral("/slow"), FakeReply::hang());
        server.route(QStringLiteral("/fast"), FakeReply::json(R"({"Code":0})"));
        server.route(QStringLiteral("/upload"), FakeReply::hang());
        // Points the API base at the fake server, so postInfo with "slow" reaches /slow.
        HttpSessionFacts::setApiBaseOverride(server.baseUrl());
    }
    void TearDown() override
    {
        // Cancels whatever still runs and waits until none is in flight, so no callback writes
        // into Outcomes after the fixture is gone.
        for (const auto &t : TRVHttpTask::tasksInFlight())
            t->cancel();
        spinUntil([] { return TRVHttpTask::tasksInFlight().isEmpty(); });
    }
    Outcome &next()
    {
        outcomes.push_back(std::make_unique<Outcome>());
        return *outcomes.back();
    }
};

// The kinds of request a case can send, each dispatched by the switch in the test below.
enum class Step { Post, Download, Upload, ShortPost, PostAndFinish };

TEST_F(CancelFixture, CancelTaskCancelsOnlyTheLatestRequestsTasks)
{
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        // cancelled[i] says whether step i must end with TRVHttpError::Cancelled; steps marked
        // false must still be running afterwards.
        std::vector<bool> cancelled;  // per step, in order
    };
    const Case cases[] = {
        {"one request", {Step::Post}, {true}},
        {"two overlapping requests: only the second", {Step::Post, Step::Post}, {false, true}},
        {"a request after a download: the download runs on", {Step::Download, Step::Post}, {false, true}},
        {"a download after a request is the latest", {Step::Post, Step::Download}, {false, true}},
        {"an upload after a request is the latest", {Step::Post, Step::Upload}, {false, true}},
        {"the short-time-out calls are never the latest", {Step::Post, Step::ShortPost}, {true, false}},
        {"the latest already answered: the earlier runs on", {Step::Post, Step::PostAndFinish}, {false, false}},
        {"nothing sent yet", {}, {}},
    };
    for (const Case &c : cases) {
        outcomes.clear();
        // Clears the shared manager before each case, so no case starts with the manager a
        // previous case left behind.
        TRVUtil::sharedUtil().setManager(nullptr);
        // Counts requests from earlier cases, so waitForRequests waits for this case's own.
        const int before = server.requests().size();
        int sent = 0;
        for (Step s : c.steps) {
            Outcome &o = next();
            switch (s) {
            case Step::Post:
                TRVUtil::postInfo({}, QStringLiteral("slow"), succeed(o), failWith(o));
                break;
            case Step::PostAndFinish:
                TRVUtil::postInfo({}, QStringLiteral("fast"), succeed(o), failWith(o));
                // Waits for the fast reply before the next step, so in that case the latest
                // request has already answered when cancelTask runs.
                ASSERT_TRUE(spinUntil([&] { return o.done; })) << c.name;
                break;
            case Step::ShortPost:
                // Goes straight to the short-time-out manager instead of postInfo; per the table,
                // cancelTask leaves this request running and cancels the earlier Post instead.
                TRVUtil::shortSessionManager()->POST(QUrl(server.baseUrl() + QStringLiteral("/slow")), {}, succeed(o),
                                                     failWith(o));
                break;
            case Step::Upload:
                TRVUtil::uploadWithUrl(server.baseUrl() + QStringLiteral("/upload"), {}, {QByteArray("z")},
                                       {QStringLiteral("f.zip")}, QStringLiteral("logfile"), QStringLiteral("zip"), {},
                                       succeed(o), failWith(o));
                break;
            case Step::Download: {
                auto t = TRVUtil::downloadTaskWithRequest(
                    QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/slow"))), {},
                    [](const QString &, const TRVHttpResponse &) { return QString(); },
                    [&o](const TRVHttpResponse &, const QString &, const std::optional<TRVHttpError> &e) {
                        o.done = true;
                        o.ok = !e;
                        if (e)
                            o.error = *e;
                    });
                t->resume();
                break;
            }
            }
            ++sent;
            // Each request must have reached the server before cancelTask, so it cancels tasks
            // already sent.
            ASSERT_TRUE(server.waitForRequests(before + sent)) << c.name;
        }
        // E.g. for {Post, Post} only the second gets Cancelled; the first keeps hanging and is
        // cleared at the end of the case.
        TRVUtil::cancelTask();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.cancelled[i]) {
                ASSERT_TRUE(spinUntil([&] { return outcomes[i]->done; })) << c.name << " step " << i;
                EXPECT_EQ(outcomes[i]->error.code, TRVHttpError::Cancelled) << c.name << " step " << i;
            }
        }
        // Lets any wrongly issued cancellation be delivered before the steps that must run on are
        // checked.
        TestSupport::processEvents();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.cancelled[i])
                continue;
            // Only a PostAndFinish step may be done here, and it must have succeeded; any other
            // uncancelled step must still be open.
            const bool finishedBefore = c.steps[i] == Step::PostAndFinish;
            EXPECT_EQ(outcomes[i]->done, finishedBefore) << c.name << " step " << i << " must run on";
            if (finishedBefore) {
                EXPECT_TRUE(outcomes[i]->ok) << c.name;
            }
        }
        // What ran on is still in flight; clear it for the next case.
        for (const auto &t : TRVHttpTask::tasksInFlight())
            t->cancel();
        ASSERT_TRUE(spinUntil([] { return TRVHttpTask::tasksInFlight().isEmpty(); })) << c.name;
    }
}

TEST_F(CancelFixture, CancellingTwiceAnswersOnceAndDropsTheTimeOut)
{
    Outcome &o = next();
    int failures = 0;
    TRVUtil::postInfo({}, QStringLiteral("slow"), succeed(o), [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
        ++failures;
        o.done = true;
        o.error = e;
    });
    ASSERT_TRUE(server.waitForRequests(1));
    TRVUtil::cancelTask();
    TRVUtil::cancelTask();
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    // Moving the scheduler 60000 ms past the cancel passes any time-out armed for the request; one
    // failure in total shows that the second cancel and the time-out add no callback.
    TestSupport::scheduler().advance(60000);
    TestSupport::processEvents();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(o.error.code, TRVHttpError::Cancelled);
}

// ---- redirects -----------------------------------------------------------------------------------

struct RedirectFixture : ::testing::Test
{
    FakeHttpServer api;    // an API host: 127.0.0.1
    // The same loopback machine under another host name, so the client treats it as a host other
    // than the API's.
    FakeHttpServer other;  // another host: reached as "localhost"
    void SetUp() override
    {
        // The base ends in /api, so postInfo("away") goes to /api/away.
        HttpSessionFacts::setApiBaseOverride(api.baseUrl() + QStringLiteral("/api"));
        signIn(QStringLiteral("tok-redirect"));
        other.route(QStringLiteral("/landing"), FakeReply::json(R"({"Code":0,"Message":"landed"})"));
        api.route(QStringLiteral("/api/final"), FakeReply::json(R"({"Code":0,"Message":"final"})"));
    }
    // Builds a reply with an empty body, the given status and a Location header.
    static FakeReply redirect(int status, const QByteArray &location)
    {
        FakeReply r = FakeReply::json("", status);
        r.headers.append({"Location", location});
        return r;
    }
    QString otherUrl(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(other.port()).arg(path);
    }
};

TEST_F(RedirectFixture, AnApiReplyRedirectingToAnotherHostDeliversNoTokenThere)
{
    ASSERT_TRUE(TRVUtil::apiHosts().contains(QStringLiteral("127.0.0.1")));
    ASSERT_FALSE(TRVUtil::apiHosts().contains(QStringLiteral("localhost")));
    for (int status : {301, 302, 303, 307, 308}) {
        api.route(QStringLiteral("/api/away"), redirect(status, otherUrl(QStringLiteral("/landing")).toUtf8()));
        Outcome o;
        const int seen = other.requests().size();
        auto task = TRVUtil::postInfo({{QStringLiteral("k"), QStringLiteral("v")}}, QStringLiteral("away"), succeed(o),
                                      failWith(o));
        ASSERT_TRUE(spinUntil([&] { return o.done; })) << status;
        EXPECT_TRUE(o.ok) << status << " " << o.error.description.toStdString();
        // The first request, on the API host, still carries the session token.
        EXPECT_EQ(api.requests().last().headers.value("v-token"), "tok-redirect") << status;
        ASSERT_EQ(other.requests().size(), seen + 1) << status;
        const FakeRequest landed = other.requests().last();
        EXPECT_FALSE(landed.headers.contains("v-token")) << status;
        EXPECT_EQ(landed.headers.value("appid"), "93550772") << status;  // the ordinary headers go on
        // 307 and 308 keep the method and the body; the others continue as GET.
        const bool keeps = status == 307 || status == 308;
        // E.g. for 302 the hop arrives as GET with no form field "k"; for 307 it stays POST with
        // k=v.
        EXPECT_EQ(landed.method, keeps ? QByteArray("POST") : QByteArray("GET")) << status;
        EXPECT_EQ(landed.form().value(QStringLiteral("k")), keeps ? QStringLiteral("v") : QString()) << status;
        // currentUrl reports the last hop's address, not the one first requested.
        EXPECT_EQ(task->currentUrl().toString(), otherUrl(QStringLiteral("/landing"))) << status;
    }
}

TEST_F(RedirectFixture, HopsWithinTheApiHostsKeepTheTokenAndLoopsEnd)
{
    // A relative redirect on the API host, through another host and back: the token goes where
    // the API is and nowhere else.
    api.route(QStringLiteral("/api/here"), redirect(307, "/api/final"));
    Outcome o;
    TRVUtil::postInfo({}, QStringLiteral("here"), succeed(o), failWith(o));
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    EXPECT_TRUE(o.ok);
    // A relative Location is resolved against the API host, and that hop keeps the token.
    EXPECT_EQ(api.requests().last().path, QStringLiteral("/api/final"));
    EXPECT_EQ(api.requests().last().headers.value("v-token"), "tok-redirect");

    other.route(QStringLiteral("/bounce"), redirect(302, (api.baseUrl() + QStringLiteral("/api/final")).toUtf8()));
    api.route(QStringLiteral("/api/out"), redirect(302, otherUrl(QStringLiteral("/bounce")).toUtf8()));
    Outcome back;
    TRVUtil::postInfo({}, QStringLiteral("out"), succeed(back), failWith(back));
    ASSERT_TRUE(spinUntil([&] { return back.done; }));
    EXPECT_TRUE(back.ok);
    // The chain API, other host, API: the middle hop got no token, while the return to the API
    // did.
    EXPECT_FALSE(other.requests().last().headers.contains("v-token"));
    EXPECT_EQ(api.requests().last().headers.value("v-token"), "tok-redirect");

    // A redirect loop ends with its own error.
    api.route(QStringLiteral("/api/loop"), redirect(302, "/api/loop"));
    Outcome loop;
    TRVUtil::postInfo({}, QStringLiteral("loop"), succeed(loop), failWith(loop));
    ASSERT_TRUE(spinUntil([&] { return loop.done; }));
    // A route redirecting to itself ends with HTTPTooManyRedirects instead of looping forever.
    EXPECT_EQ(loop.error.code, TRVHttpError::HTTPTooManyRedirects);

    // A redirect to another scheme is refused.
    api.route(QStringLiteral("/api/ftp"), redirect(302, "ftp://127.0.0.1/x"));
    Outcome ftp;
    TRVUtil::postInfo({}, QStringLiteral("ftp"), succeed(ftp), failWith(ftp));
    ASSERT_TRUE(spinUntil([&] { return ftp.done; }));
    // A hop to another scheme is refused as BadURL.
    EXPECT_EQ(ftp.error.code, TRVHttpError::BadURL);
}

TEST_F(RedirectFixture, UploadsKeepTheirPartsOn307AndContinueAsGetOn303)
{
    other.route(QStringLiteral("/put"), FakeReply::json(R"({"Code":0})"));
    for (int status : {307, 303}) {
        api.route(QStringLiteral("/api/upload"), redirect(status, otherUrl(QStringLiteral("/put")).toUtf8()));
        Outcome o;
        TRVUtil::uploadWithUrl(api.baseUrl() + QStringLiteral("/api/upload"), {{QStringLiteral("Guid"), QStringLiteral("g")}},
                               {QByteArray("zip-bytes")}, {QStringLiteral("logFiles.zip")}, QStringLiteral("logfile"),
                               QStringLiteral("zip"), {}, succeed(o), failWith(o));
        ASSERT_TRUE(spinUntil([&] { return o.done; })) << status;
        EXPECT_TRUE(o.ok) << status;
        const FakeRequest landed = other.requests().last();
        EXPECT_FALSE(landed.headers.contains("v-token"));
        if (status == 307) {
            EXPECT_EQ(landed.method, "POST");
            // On 307 the multipart body is resent, file part and file name included.
            EXPECT_TRUE(landed.body.contains("filename=\"logFiles.zip\"")) << landed.body.constData();
        } else {
            EXPECT_EQ(landed.method, "GET");
            // On 303 the hop continues as GET with an empty body.
            EXPECT_TRUE(landed.body.isEmpty());
        }
    }
}

TEST_F(RedirectFixture, DownloadsFollowRedirectsAndKeepOnlyTheLastBody)
{
    FakeReply file = FakeReply::json("the-file-body");
    file.contentType = "application/octet-stream";
    other.route(QStringLiteral("/pkg"), file);
    FakeReply moved = redirect(302, otherUrl(QStringLiteral("/pkg")).toUtf8());
    // The redirect reply has a body of its own; only the last hop's body may reach the file.
    moved.body = "redirect page";
    api.route(QStringLiteral("/api/pkg"), moved);
    const QString dest = QDir(TestSupport::homeDir()).filePath(QStringLiteral("pkg.bin"));
    bool finished = false;
    std::optional<TRVHttpError> error;
    auto task = TRVUtil::downloadTaskWithRequest(
        QNetworkRequest(QUrl(api.baseUrl() + QStringLiteral("/api/pkg"))), {},
        [&](const QString &, const TRVHttpResponse &) { return dest; },
        [&](const TRVHttpResponse &, const QString &, const std::optional<TRVHttpError> &e) {
            finished = true;
            error = e;
        });
    task->resume();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_FALSE(error.has_value());
    QFile f(dest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the final body, without the redirect page before it.
    EXPECT_EQ(f.readAll(), QByteArray("the-file-body"));
    EXPECT_FALSE(other.requests().last().headers.contains("v-token"));
}

// ---- addresses -----------------------------------------------------------------------------------

TEST_F(RedirectFixture, TheTokenFollowsOnlyToTheApiOriginNotToItsHostOnAnotherPort)
{
    // One origin rule (scheme, host, port) for the first request and every hop.
    struct Case
    {
        // Cases: a hop back to the API origin, the same IP on the other server's port, and the
        // other server by host name; only the first keeps the token.
        const char *name;
        QString target;
        bool token;
    } cases[] = {
        {"the API origin itself", api.baseUrl() + QStringLiteral("/api/final"), true},
        {"the API host on another port", QStringLiteral("http://127.0.0.1:%1/landing").arg(other.port()), false},
        {"the API host by another name", otherUrl(QStringLiteral("/landing")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        api.route(QStringLiteral("/api/hop"), redirect(302, c.target.toUtf8()));
        const int seenApi = api.requests().size(), seenOther = other.requests().size();
        Outcome o;
        TRVUtil::postInfo({}, QStringLiteral("hop"), succeed(o), failWith(o));
        ASSERT_TRUE(spinUntil([&] { return o.done; }));
        EXPECT_TRUE(o.ok) << o.error.description.toStdString();
        // The hop landed on the other server if its count grew, otherwise on the API server.
        const FakeRequest landed = other.requests().size() > seenOther ? other.requests().last() : api.requests().last();
        // Exactly two requests across both servers: the first request and its one hop.
        EXPECT_EQ(api.requests().size() + other.requests().size(), seenApi + seenOther + 2);
        EXPECT_EQ(landed.headers.contains("v-token"), c.token);
        if (c.token) {
            EXPECT_EQ(landed.headers.value("v-token"), "tok-redirect");
        }
    }
}

TEST_F(RedirectFixture, RedirectHopsEndAtTheBoundNotBefore)
{
    // c<k> redirects to c<k-1>; c0 answers. Starting at c<k> makes k hops.
    const int bound = TRVSessionManager::kMaxRedirects;
    // Routes c1 to c(bound+1), each pointing one lower; with bound 10, starting at c10 reaches c0
    // in ten hops and succeeds, while c11 needs eleven and fails.
    for (int k = 1; k <= bound + 1; ++k)
        api.route(QStringLiteral("/api/c%1").arg(k), redirect(302, QStringLiteral("/api/c%1").arg(k - 1).toUtf8()));
    api.route(QStringLiteral("/api/c0"), FakeReply::json(R"({"Code":0,"Message":"end"})"));
    struct Case
    {
        int hops;
        bool ok;
    } cases[] = {{bound, true}, {bound + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hops);
        Outcome o;
        TRVUtil::postInfo({}, QStringLiteral("c%1").arg(c.hops), succeed(o), failWith(o));
        // Allows 10000 ms, since a chain makes many requests.
        ASSERT_TRUE(spinUntil([&] { return o.done; }, 10000));
        EXPECT_EQ(o.ok, c.ok) << o.error.description.toStdString();
        if (!c.ok) {
            EXPECT_EQ(o.error.code, TRVHttpError::HTTPTooManyRedirects);
        }
    }
}

TEST_F(RedirectFixture, JsonRepliesAreBoundedWhileTheyArrive)
{
    // A JSON body of exactly `size` bytes.
    const auto body = [](qint64 size) {
        QByteArray b = R"({"Code":0,"Message":")";
        const QByteArray end = R"("})";
        b += QByteArray(int(size - b.size() - end.size()), 'x');
        return b + end;
    };
    struct Case
    {
        const char *name;
        qint64 size;
        bool withLength;
        bool ok;
    } cases[] = {
        {"at the bound", TRVSessionManager::kMaxJsonReply, true, true},
        {"one past the bound", TRVSessionManager::kMaxJsonReply + 1, true, false},
        {"at the bound, no length", TRVSessionManager::kMaxJsonReply, false, true},
        {"one past the bound, no length", TRVSessionManager::kMaxJsonReply + 1, false, false},
        {"far past the bound, no length", 64ll * 1024 * 1024, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReply r = FakeReply::json(body(c.size));
        // Without a length header the bound cannot come from a declared length, so it must be
        // counted while bytes arrive.
        r.withoutLength = !c.withLength;
        api.route(QStringLiteral("/api/big"), r);
        Outcome o;
        TRVUtil::postInfo({}, QStringLiteral("big"), succeed(o), failWith(o));
        // Allows 20000 ms for the large bodies to be sent.
        ASSERT_TRUE(spinUntil([&] { return o.done; }, 20000));
        EXPECT_EQ(o.ok, c.ok) << o.error.description.toStdString();
        if (!c.ok) {
            EXPECT_EQ(o.error.code, TRVHttpError::DataLengthExceedsMaximum);
        }
    }
}

// ---- an HTTPS API host ---------------------------------------------------------------------------

TEST(HttpsRedirectTest, HttpsHopsAreFollowedAndAHopDownToHttpIsRefusedBeforeItIsMade)
{
    FakeHttpServer api(FakeHttpServer::Scheme::Https);
    FakeHttpServer plain;
    QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    // The fake server's authority file goes into the bundle info under EXTRA_CA_FILE before any
    // request; the HTTPS cases that must succeed depend on it.
    info.insert(QStringLiteral("EXTRA_CA_FILE"), FakeHttpServer::tlsAuthorityFile());
    Bundle::mainBundle().setInfoForTesting(info);
    HttpSessionFacts::setApiBaseOverride(api.baseUrl() + QStringLiteral("/api"));
    signIn(QStringLiteral("tok-https"));
    api.route(QStringLiteral("/api/final"), FakeReply::json(R"({"Code":0,"Message":"final"})"));
    plain.route(QStringLiteral("/api/final"), FakeReply::json(R"({"Code":0,"Message":"plain"})"));
    const QByteArray plainTarget = QStringLiteral("http://127.0.0.1:%1/api/final").arg(plain.port()).toUtf8();
    // Same host and port as the HTTPS server, but with the http scheme.
    const QByteArray samePortPlain = QStringLiteral("http://127.0.0.1:%1/api/final").arg(api.port()).toUtf8();
    const struct
    {
        const char *name;
        QByteArray location;
        bool ok;
    } cases[] = {
        {"https to https, relative", "/api/final", true},
        {"https to https, absolute", (api.baseUrl() + QStringLiteral("/api/final")).toUtf8(), true},
        {"https to http on another port", plainTarget, false},
        {"https to http on the same host and port", samePortPlain, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int status : {302, 307}) {
            FakeReply r = FakeReply::json("", status);
            r.headers.append({"Location", c.location});
            api.route(QStringLiteral("/api/hop"), r);
            const int apiSeen = api.requests().size();
            Outcome o;
            TRVUtil::postInfo({}, QStringLiteral("hop"), succeed(o), failWith(o));
            ASSERT_TRUE(spinUntil([&] { return o.done; })) << status;
            EXPECT_EQ(o.ok, c.ok) << status << " " << o.error.description.toStdString();
            // The plain server is never contacted, even in refused cases: the downgrade is stopped
            // before the hop is made.
            EXPECT_TRUE(plain.requests().isEmpty()) << status;
            if (c.ok) {
                // A followed hop means two requests on the API server, the second carrying the
                // token.
                ASSERT_EQ(api.requests().size(), apiSeen + 2) << status;
                EXPECT_EQ(api.requests().last().path, QStringLiteral("/api/final"));
                EXPECT_EQ(api.requests().last().headers.value("v-token"), "tok-https");
            } else {
                EXPECT_EQ(o.error.code, TRVHttpError::SecureConnectionRequired) << status;
                // A refused hop means only the first request reached the API server.
                EXPECT_EQ(api.requests().size(), apiSeen + 1) << status;
            }
        }
    }
}

TEST(SmsCodeAddressTest, GoesToTheIpServiceBaseAlsoForAVipUser)
{
    FakeHttpServer server;
    server.route(QStringLiteral("/IPservice-Api/user/sendDynamicVCodeEncode"), FakeReply::json(R"({"Code":0})"));
    // Replaces the whole info dictionary with one holding only IP_SERVICE_HOST.
    Bundle::mainBundle().setInfoForTesting(QJsonObject{{QStringLiteral("IP_SERVICE_HOST"), server.baseUrl()}});
    const QString expected = server.baseUrl() + QStringLiteral("/IPservice-Api/user/sendDynamicVCodeEncode");
    for (bool vip : {false, true}) {
        // The VIP sign-in brings its own base address, yet this request's URL must stay the IP
        // service's.
        signIn(QStringLiteral("t"), vip, QStringLiteral("https://vip.example.com"));
        Outcome o;
        auto task = TRVUtil::postInfo({}, QStringLiteral("user/sendDynamicVCodeEncode"), succeed(o), failWith(o));
        // The URL is checked on the task's request as soon as postInfo returns, before any reply.
        EXPECT_EQ(task->request().url().toString(), expected) << "vip " << vip;
        ASSERT_TRUE(spinUntil([&] { return o.done; }));
        EXPECT_TRUE(o.ok) << "vip " << vip;
        EXPECT_EQ(server.requests().last().path, QStringLiteral("/IPservice-Api/user/sendDynamicVCodeEncode"));
    }
}

TEST(SetProxyWithConfigTest, SerialiserHeadersHoldYesAndAnEmptyCredential)
{
    const auto m = TRVUtil::sharedUtil().setProxyWithConfig();
    for (const char *name : {"HTTPEnable", "HTTPSEnable", "HTTPProxy", "HTTPPort", "HTTPSProxy", "HTTPSPort"})
        EXPECT_EQ(m->header(name), "YES") << name;
    EXPECT_EQ(m->header("Authorization"), "Basic Og==");  // ":" - no user name, no password
    // The manager returned is a separate one, not the one requests use.
    EXPECT_NE(TRVUtil::sharedUtil().manager(), m);         // not a request's manager
}

TEST(SessionManagerDeathTest, NetworkAccessOffTheMainThreadAborts)
{
    // The threadsafe style runs the death statement in a fresh child process, which this statement
    // needs because it starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto m = TRVSessionManager::create();
    // On the main thread the call returns a manager without aborting.
    ASSERT_TRUE(m->networkAccessManager());  // fine on the main thread
    EXPECT_DEATH(
        {
            auto other = TRVSessionManager::create();
            QThread *worker = QThread::create([other] { other->networkAccessManager(); });
            worker->start();
            worker->wait();
        },
        "main-thread-only function called from another thread: .*networkAccessManager");
}

// ---- proxy refusals ------------------------------------------------------------------------------

TEST(ProxyRefusalTest, RefusedAndMissingCredentialsGiveDistinctMessages)
{
    // Fixes the language before localized texts are compared.
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    FakeHttpServer server;
    // The proxy accepts only user "bob" with password "right".
    FakeHttpProxy proxy("bob", "right");
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    struct Case { const char *user; const char *pwd; int code; const char *key; };
    const Case cases[] = {
        {"bob", "wrong", TRVHttpError::UserCancelledAuthentication, "ProxyCredentialsRefused"},
        {"", "", TRVHttpError::UserAuthenticationRequired, "ProxyCredentialsMissing"},
        {"bob", "", TRVHttpError::UserAuthenticationRequired, "ProxyCredentialsMissing"},  // user alone is no credential
    };
    QStringList texts;
    for (const Case &c : cases) {
        // Each case builds its own manager through setHttpProxy with that case's user and
        // password.
        auto m = TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                                                    QString::fromLatin1(c.user), QString::fromLatin1(c.pwd)));
        Outcome o;
        m->POST(QUrl(server.baseUrl() + QStringLiteral("/a")), {}, succeed(o), failWith(o));
        ASSERT_TRUE(spinUntil([&] { return o.done; })) << c.user;
        EXPECT_EQ(o.error.code, c.code) << c.user << "/" << c.pwd;
        // Both kinds of refusal come from the proxy's 407, told apart by the error code.
        EXPECT_EQ(o.error.httpStatus, 407);
        const QString text = TRVMeetingService::failureText(o.error);
        EXPECT_EQ(text, TRVLocalized(QString::fromLatin1(c.key)));
        // Neither proxy text may fall back to the generic network error text.
        EXPECT_NE(text, TRVMeetingService::networkErrorText());
        texts << text;
    }
    // Refused and missing credentials must read differently to the user.
    EXPECT_NE(texts[0], texts[1]);
    // The proxy refused every request, so the target server was never reached.
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
