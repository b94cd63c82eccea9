// The session facts of the HTTP client come from the signed-in user: the VIP user's API address,
// and the session token sent only to the operator's API hosts.

#include "CryptoTestSupport.h"
#include "FakeHttpServer.h"
#include "SignedIn.h"
#include "TestSupport.h"

#include "core/HttpSessionFacts.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
using TestSupport::signIn;
}  // namespace

TEST(SessionFactsTest, VipUsersGoToTheirHttpsApiDomain)
{
    CryptoTest::installServicePublicKey();
    // capi is read from the login manager's config, and every fallback case expects it followed by
    // "/meeting/list".
    const QString capi = TRVLoginManager::sharedManager().configInfoModel()->capi;
    // Each case signs in with a VIP flag and an API domain, then checks the address that getUrl
    // builds for "meeting/list".
    struct Case { bool vip; const char *domain; QString expected; };
    // An https domain, with or without a trailing slash, gets "/v20/" and the path; blanks around
    // it are trimmed, and a port and a base path are kept; an http domain, one without a scheme,
    // an empty one, or any domain of a non-VIP user falls back to capi.
    const Case cases[] = {
        {true, "https://vip.example.com", QStringLiteral("https://vip.example.com/v20/meeting/list")},
        {true, "https://vip.example.com/", QStringLiteral("https://vip.example.com/v20/meeting/list")},
        {true, " https://vip.example.com:8443/base ", QStringLiteral("https://vip.example.com:8443/base/v20/meeting/list")},
        {true, "http://vip.example.com", capi + QStringLiteral("/meeting/list")},  // never in clear
        {true, "vip.example.com", capi + QStringLiteral("/meeting/list")},
        {true, "", capi + QStringLiteral("/meeting/list")},
        {false, "https://vip.example.com", capi + QStringLiteral("/meeting/list")},
    };
    for (const Case &c : cases) {
        signIn(QStringLiteral("t"), c.vip, QString::fromUtf8(c.domain));
        // The failure message carries the flag and the domain, since the table has no names.
        EXPECT_EQ(getUrl(QStringLiteral("meeting/list")), c.expected) << c.vip << " " << c.domain;
    }
    // Signing out with a null user must bring back the capi address as well.
    TRVLoginManager::sharedManager().setUserInfo(nullptr);
    EXPECT_EQ(getUrl(QStringLiteral("meeting/list")), capi + QStringLiteral("/meeting/list"));
}

TEST(SessionFactsTest, TokenGoesOnlyToTheApiHosts)
{
    TestSupport::useRealTime();
    CryptoTest::installServicePublicKey();  // the built-in API address is on 127.0.0.1
    FakeHttpServer server;
    // The server answers "/a" with a zero Code, so both posts should end in the success callback.
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    // The token follows origins (scheme, host, port): the loopback server's origin is made an API
    // origin, the same server reached by another name is not.
    HttpSessionFacts::setApiBaseOverride(server.baseUrl());
    // A VIP sign-in with an https domain adds that domain's host to apiHosts, next to the host of
    // the overridden base.
    signIn(QStringLiteral("tok-1"), true, QStringLiteral("https://vip.example.com"));
    EXPECT_TRUE(TRVUtil::apiHosts().contains(QStringLiteral("vip.example.com")));
    EXPECT_TRUE(TRVUtil::apiHosts().contains(QStringLiteral("127.0.0.1")));

    int done = 0;
    // Both callbacks count completions, so the wait ends even if a request fails, and bad also
    // records the failure.
    auto ok = [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { ++done; };
    auto bad = [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
        ++done;
        ADD_FAILURE() << e.description.toStdString();
    };
    // Both posts go to the same route on the same port: the first through the overridden base
    // address, the second naming the server "localhost", an origin outside the API hosts.
    TRVUtil::postInfo({}, server.baseUrl() + QStringLiteral("/"), QStringLiteral("a"), ok, bad);
    TRVUtil::postInfo({}, QStringLiteral("http://localhost:%1/").arg(server.port()), QStringLiteral("a"), ok, bad);
    ASSERT_TRUE(spinUntil([&] { return done == 2; }));
    ASSERT_EQ(server.requests().size(), 2);
    QList<QByteArray> tokens;
    for (const FakeRequest &r : server.requests())
        tokens << r.headers.value("v-token", "<none>");
    std::sort(tokens.begin(), tokens.end());
    EXPECT_EQ(tokens, (QList<QByteArray>{"<none>", "tok-1"}));

    // A VIP domain that is not https is no API host.
    signIn(QStringLiteral("tok-1"), true, QStringLiteral("http://vip.example.com"));
    // The host added by the earlier https sign-in is gone, so each sign-in rebuilds the host set.
    EXPECT_FALSE(TRVUtil::apiHosts().contains(QStringLiteral("vip.example.com")));
}

TEST(SessionFactsTest, OtherThreadsSeeTheLatestSignIn)
{
    // fromWorker reads current() on a new thread and joins it; the join orders the write to f
    // before the return, so f is read without a data race.
    auto fromWorker = [] {
        HttpSessionFacts::Facts f;
        std::thread([&f] { f = HttpSessionFacts::current(); }).join();
        return f;
    };
    EXPECT_TRUE(fromWorker().token.isEmpty());
    signIn(QStringLiteral("tok-2"), true, QStringLiteral("https://vip.example.com"));
    // A sign-in made on the main thread is seen by the next worker at once, with the token, VIP
    // flag and domain all from that sign-in.
    const auto f = fromWorker();
    EXPECT_EQ(f.token, QStringLiteral("tok-2"));
    EXPECT_TRUE(f.isVip);
    EXPECT_EQ(f.apiDomain, QStringLiteral("https://vip.example.com"));
    // Clearing the user is seen the same way: the next worker gets an empty token.
    TRVLoginManager::sharedManager().setUserInfo(nullptr);
    EXPECT_TRUE(fromWorker().token.isEmpty());
}
