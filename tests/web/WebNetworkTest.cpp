// The web views' shared network: which loads it takes, pages through a loopback proxy (with and
// without credentials) and directly, a proxy change reaching the next load, and server
// authentication answered by the delegate.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/CustomHTTPProtocol.h"
#include "web/WebNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Test delegate that records what the protocol reports to it: each log line, each protection space
// it is asked about, and the outcome of each challenge, which it answers with a preset credential.
// Tests read these fields after a load.
struct RecordingDelegate : CustomHTTPProtocolDelegate
{
    QStringList lines;
    QList<TRVProtectionSpace> spaces;
    // Passed on only when a challenge is a first attempt. It stays std::nullopt until a test sets
    // it.
    std::optional<TRVURLCredential> answer;
    // Returned for every protection space. A test sets it to false so that the protocol declines
    // the space, as in the 401 case below.
    bool canAuthenticate = true;

    bool customHTTPProtocolCanAuthenticateAgainstProtectionSpace(CustomHTTPProtocol *, const TRVProtectionSpace &space) override
    {
        spaces << space;
        return canAuthenticate;
    }
    void customHTTPProtocolDidReceiveAuthenticationChallenge(CustomHTTPProtocol *p, const TRVAuthenticationChallenge &c) override
    {
        // Only a first attempt gets the credential, so a wrong one cannot loop.
        p->resolveAuthenticationChallenge(c, c.previousFailureCount == 0 ? answer : std::nullopt);
    }
    void customHTTPProtocolLog(CustomHTTPProtocol *, const QString &line) override { lines << line; }
};

/// A page on the shared network; load() waits for the load to finish and gives its result.
struct WebPageFixture : ::testing::Test
{
    RecordingDelegate delegate;
    FakeHttpServer server;
    std::unique_ptr<QWebPage> page;

    void SetUp() override
    {
        // The delegate is process-wide static state, so it is set before the page exists and
        // cleared again in TearDown. If it stayed set, it would point at this fixture's member
        // after the fixture is destroyed.
        CustomHTTPProtocol::setDelegate(&delegate);
        page = std::make_unique<QWebPage>();
        // attach gives the page the shared network manager (see OneSharedManagerForEveryPage), so
        // every load in these tests goes through CustomHTTPProtocol.
        WebNetwork::attach(page.get());
        server.route(QStringLiteral("/page"), FakeReply::html("<html><body><p>hello from the page</p></body></html>"));
    }
    void TearDown() override
    {
        // Releases the page before clearing the delegate, the reverse of SetUp's order.
        page.reset();
        CustomHTTPProtocol::setDelegate(nullptr);
    }
    // Connects before starting the load, so a loadFinished that fires early is not missed. The
    // connection is removed before returning because the lambda captures locals by reference. If
    // the load times out, ok stays false and the call returns false.
    bool load(const QString &path)
    {
        bool done = false, ok = false;
        auto c = QObject::connect(page.get(), &QWebPage::loadFinished, [&](bool r) { done = true; ok = r; });
        page->mainFrame()->load(QUrl(server.baseUrl() + path));
        EXPECT_TRUE(spinUntil([&] { return done; }, 10000));
        QObject::disconnect(c);
        return ok;
    }
    QString text() const { return page->mainFrame()->toPlainText(); }
    // Counts the requests the fake server received for one path. Tests use it to show whether a
    // load actually reached the server, and how many times.
    int serverHits(const QString &path) const
    {
        int n = 0;
        for (const FakeRequest &r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(WebNetworkTest, TakesHttpAndHttpsLoadsInTheirCanonicalForm)
{
    RecordingDelegate d;
    CustomHTTPProtocol::setDelegate(&d);
    struct Case { const char *url; bool taken; const char *canonical; const char *logged; };
    const Case cases[] = {
        {"HTTP://Example.COM:80/a?b=1#frag", true, "http://example.com/a?b=1", "accept request"},
        {"https://h.example:443", true, "https://h.example/", "accept request"},
        {"https://h.example:8443/x", true, "https://h.example:8443/x", "accept request"},
        {"ftp://h.example/f", false, nullptr, "(scheme mismatch)"},
        {"qrc:/page.html", false, nullptr, "(scheme mismatch)"},
        {"relative/path", false, nullptr, "(no scheme)"},
        {"", false, nullptr, "decline request (malformed)"},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that lines.value(0) is this URL's first log line. value(0)
        // gives an empty string when nothing was logged, so the check fails instead of crashing.
        d.lines.clear();
        const QNetworkRequest request{QUrl(QString::fromUtf8(c.url))};
        EXPECT_EQ(CustomHTTPProtocol::canInitWithRequest(request), c.taken) << c.url;
        EXPECT_TRUE(d.lines.value(0).contains(QLatin1String(c.logged))) << c.url << " " << d.lines.value(0).toStdString();
        if (c.canonical) {
            const QNetworkRequest canon = CustomHTTPProtocol::canonicalRequestForRequest(request);
            EXPECT_EQ(canon.url().toString(), QString::fromUtf8(c.canonical)) << c.url;
            // Equal requests have equal canonical forms.
            EXPECT_EQ(CustomHTTPProtocol::canonicalRequestForRequest(canon).url(), canon.url());
        }
    }
    CustomHTTPProtocol::setDelegate(nullptr);
}

TEST(WebNetworkTest, OneSharedManagerForEveryPage)
{
    QWebPage a, b;
    WebNetwork::attach(&a);
    WebNetwork::attach(&b);
    // Both pages must get the very same manager pointer, not just managers of the same type.
    EXPECT_TRUE(CustomHTTPProtocol::isStarted());
    EXPECT_EQ(a.networkAccessManager(), CustomHTTPProtocol::sharedDemux());
    EXPECT_EQ(b.networkAccessManager(), CustomHTTPProtocol::sharedDemux());
}

TEST_F(WebPageFixture, SharedConnectionsAreDroppedAtASignOutOnceNoLoadIsInFlight)
{
    // Counts the log lines that announce a drop, showing both whether and how often the
    // connections were dropped.
    const auto drops = [this] {
        return int(std::count_if(delegate.lines.begin(), delegate.lines.end(),
                                 [](const QString &l) { return l.contains(QLatin1String("shared connections dropped")); }));
    };
    // hang keeps /poll open, so that request stays in flight for as long as the test needs.
    server.route(QStringLiteral("/poll"), FakeReply::hang());
    QNetworkAccessManager *shared = CustomHTTPProtocol::sharedDemux();
    // The messaging page's long poll is in flight: the drop waits for it, and a page load
    // meanwhile goes through without ending the wait.
    std::unique_ptr<QNetworkReply> poll(shared->get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/poll")))));
    // Waits until the server has the poll request, so it is really in flight before the drop is
    // requested.
    ASSERT_TRUE(server.waitForRequests(1));
    CustomHTTPProtocol::dropSharedConnectionsWhenIdle();
    // Runs the scheduled work. The drop stays deferred because the poll has not finished.
    TestSupport::scheduler().runPending();
    EXPECT_EQ(drops(), 0);
    // A page load that completes in the meantime does not count as the idle point while the poll
    // is still open.
    EXPECT_TRUE(load(QStringLiteral("/page")));
    TestSupport::scheduler().runPending();
    EXPECT_EQ(drops(), 0);
    EXPECT_FALSE(poll->isFinished());  // not cut by the drop

    // The poll ends (its page went): the connections go on the next turn, once.
    poll->abort();
    // Aborting alone drops nothing yet. The drop happens on the next runPending, and a further run
    // does not repeat it.
    EXPECT_EQ(drops(), 0);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(drops(), 1);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(drops(), 1);
    // Loads still succeed after the drop.
    EXPECT_TRUE(load(QStringLiteral("/page")));
    EXPECT_TRUE(text().contains(QLatin1String("hello from the page")));

    // Nothing in flight: on the next turn.
    CustomHTTPProtocol::dropSharedConnectionsWhenIdle();
    TestSupport::scheduler().runPending();
    EXPECT_EQ(drops(), 2);
}

// The parameter selects a proxy that requires credentials (true) or none (false).
// INSTANTIATE_TEST_SUITE_P below runs both.
struct WebProxyTraffic : WebPageFixture, ::testing::WithParamInterface<bool>
{
};

TEST_P(WebProxyTraffic, PagesLoadThroughTheProxyAndDirectlyOnceItIsOff)
{
    TestSupport::useRealTime();
    const bool withCredentials = GetParam();
    // Empty byte arrays give a proxy that asks for no credentials.
    FakeHttpProxy proxy(withCredentials ? QByteArray("bob") : QByteArray(), withCredentials ? QByteArray("pw:1") : QByteArray());
    CustomHTTPProtocol::setProxyConfig(TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                                                    withCredentials ? QStringLiteral("bob") : QString(),
                                                    withCredentials ? QStringLiteral("pw:1") : QString()));
    // Setting the config must reach the shared manager at once, before any load.
    EXPECT_EQ(CustomHTTPProtocol::sharedDemux()->proxy().port(), proxy.port());

    ASSERT_TRUE(load(QStringLiteral("/page")));
    EXPECT_TRUE(text().contains(QStringLiteral("hello from the page"))) << text().toStdString();
    EXPECT_GE(proxy.forwardedCount(), 1);
    // Exactly one hit: the proxy forwarded the request and nothing else reached the server.
    ASSERT_EQ(serverHits(QStringLiteral("/page")), 1);
    for (const FakeRequest &r : server.requests())
        EXPECT_FALSE(r.headers.contains("proxy-authorization"));  // the server never sees them
    if (withCredentials) {
        EXPECT_GE(proxy.challengedCount(), 1);
        // The expected header is "Basic " plus base64 of user and password joined by a colon,
        // "bob:pw:1". The password's own colon must pass through unchanged.
        EXPECT_TRUE(proxy.authorizations().contains("Basic " + QByteArray("bob:pw:1").toBase64()));
    } else {
        EXPECT_TRUE(proxy.authorizations().isEmpty());
    }
    EXPECT_TRUE(delegate.lines.contains(QStringLiteral("success")));

    // Switching the proxy off reaches the very next load.
    const int forwarded = proxy.forwardedCount();
    // std::nullopt switches the proxy off.
    CustomHTTPProtocol::setProxyConfig(std::nullopt);
    ASSERT_TRUE(load(QStringLiteral("/page")));
    EXPECT_EQ(serverHits(QStringLiteral("/page")), 2);
    // An unchanged forwarded count proves the second load bypassed the proxy.
    EXPECT_EQ(proxy.forwardedCount(), forwarded);
}
INSTANTIATE_TEST_SUITE_P(WithAndWithoutCredentials, WebProxyTraffic, ::testing::Bool());

TEST_F(WebPageFixture, WrongProxyCredentialsFailTheLoadAndReachNoServer)
{
    TestSupport::useRealTime();
    // The proxy accepts only "right", but the config below sends "wrong".
    FakeHttpProxy proxy("bob", "right");
    CustomHTTPProtocol::setProxyConfig(
        TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("bob"), QStringLiteral("wrong")));
    load(QStringLiteral("/page"));  // QtWebKit may show the proxy's refusal as the page
    EXPECT_FALSE(text().contains(QStringLiteral("hello from the page")));
    // Zero hits: the request never got past the proxy to the server.
    EXPECT_EQ(serverHits(QStringLiteral("/page")), 0);
    EXPECT_TRUE(delegate.lines.contains(QStringLiteral("challenge proxy 127.0.0.1:%1 cannot authenticate").arg(proxy.port())))
        << delegate.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebPageFixture, ServerAuthenticationIsAnsweredByTheDelegate)
{
    TestSupport::useRealTime();
    const QByteArray expected = "Basic " + QByteArray("ann:pw").toBase64();
    // Serves the page only when the authorization header matches expected. Any other request gets
    // a 401 carrying the realm "staff", which is checked further down.
    server.route(QStringLiteral("/private"), [expected](const FakeRequest &r) {
        if (r.headers.value("authorization") == expected)
            return FakeReply::html("<p>private page</p>");
        FakeReply challenge = FakeReply::html("<p>who are you</p>", 401);
        challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"staff\"")));
        return challenge;
    });

    // A delegate that does not take the space: no credential, the 401 page stays.
    delegate.canAuthenticate = false;
    // The result is not asserted, because the 401 page itself is what gets loaded.
    load(QStringLiteral("/private"));
    EXPECT_TRUE(text().contains(QStringLiteral("who are you")));
    EXPECT_TRUE(delegate.lines.contains(QStringLiteral("cannot authenticate NSURLAuthenticationMethodDefault")));

    delegate.canAuthenticate = true;
    // This credential matches expected. The delegate hands it over only when previousFailureCount
    // is 0.
    delegate.answer = TRVURLCredential{QStringLiteral("ann"), QStringLiteral("pw")};
    ASSERT_TRUE(load(QStringLiteral("/private")));
    EXPECT_TRUE(text().contains(QStringLiteral("private page"))) << text().toStdString();
    // spaces.last() is the space from the latest challenge. Its host is the loopback address the
    // fake server listens on.
    ASSERT_FALSE(delegate.spaces.isEmpty());
    EXPECT_EQ(delegate.spaces.last().realm, QStringLiteral("staff"));
    EXPECT_EQ(delegate.spaces.last().host, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(delegate.lines.contains(QStringLiteral("challenge NSURLAuthenticationMethodDefault resolved with credential")));
}
