// The proxy record, the client's traffic through a loopback proxy (with and without credentials),
// the computer-wide proxy switch and the activation check.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVNetworkService.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUtil.h"
#include "platform/Keychain.h"
#include "platform/SystemProxy.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    bool done = false, ok = false;
    TRVHttpError error;
};

TEST(ProxyRecordTest, ArchiveFormHasNoPasswordAndReadsLegacyOnes)
{
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("s3cret"));
    const QVariantMap m = p.archiveMap();
    EXPECT_FALSE(m.contains(QStringLiteral("pwd")));
    EXPECT_EQ(m.value(QStringLiteral("server")).toString(), QStringLiteral("proxy.lan"));
    bool legacy = false;
    QVariantMap old = m;
    old.insert(QStringLiteral("pwd"), QStringLiteral("old-pw"));
    EXPECT_EQ(TRVProxyInfo::fromArchiveMap(old, &legacy).pwd(), QStringLiteral("old-pw"));
    EXPECT_TRUE(legacy);
    // Getters give "" for unset fields; unusable ports give no proxy.
    const TRVProxyInfo empty;
    EXPECT_FALSE(empty.server().isNull());
    EXPECT_EQ(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("99999"), {}, {}).networkProxy().type(), QNetworkProxy::NoProxy);
    // Credentials only with both user and password.
    EXPECT_TRUE(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("u"), {}).networkProxy().user().isEmpty());
    EXPECT_EQ(p.networkProxy().user(), QStringLiteral("bob"));
}

TEST(ProxyRecordTest, StoredRecordKeepsThePasswordInTheKeychain)
{
    if (Keychain::readSync(TRVUtil::keychainService(), QStringLiteral("probe")).status != Keychain::Status::NotFound)
        GTEST_SKIP() << "no unlocked Secret Service (run inside scripts/with-keyring.sh)";
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("s3cret"));
    ASSERT_TRUE(p.archive());
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    TRVProxyInfo::forgetLoadedRecord();
    auto back = TRVProxyInfo::unarchive();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    // An empty password removes the keychain item.
    TRVProxyInfo noPwd = p;
    noPwd.setPwd({});
    ASSERT_TRUE(noPwd.archive());
    EXPECT_FALSE(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")).has_value());
    // A legacy archive's password moves into the keychain and out of the archive.
    QVariantMap legacy = p.archiveMap();
    legacy.insert(QStringLiteral("pwd"), QStringLiteral("legacy-pw"));
    HostStorage::archiveObj(legacy, QStringLiteral("storageProxy"));
    TRVProxyInfo::forgetLoadedRecord();
    EXPECT_EQ(TRVProxyInfo::unarchive()->pwd(), QStringLiteral("legacy-pw"));
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    EXPECT_EQ(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")).value_or(QString()), QStringLiteral("legacy-pw"));
    TRVUtil::deletKeychainItem(QStringLiteral("storageProxy"));
}

struct ProxyTraffic : ::testing::TestWithParam<bool>
{
};

TEST_P(ProxyTraffic, RequestsGoThroughTheLoopbackProxy)
{
    const bool withCredentials = GetParam();
    FakeHttpServer server;
    server.route(QStringLiteral("/a"), FakeReply::json(R"({"Code":0})"));
    FakeHttpProxy proxy(withCredentials ? QByteArray("bob") : QByteArray(), withCredentials ? QByteArray("pw:1") : QByteArray());
    // The record lives in the archive; keep the keychain out of it by giving the record to the
    // manager directly.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    const TRVProxyInfo record(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                              withCredentials ? QStringLiteral("bob") : QString(),
                              withCredentials ? QStringLiteral("pw:1") : QString());
    auto m = TRVUtil::setHttpProxy(record);
    Outcome o;
    m->POST(QUrl(server.baseUrl() + QStringLiteral("/a")), {},
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { o.done = o.ok = true; },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { o.done = true; o.error = e; });
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    EXPECT_TRUE(o.ok) << o.error.code << " " << o.error.description.toStdString();
    EXPECT_EQ(proxy.forwardedCount(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    // The server never sees the proxy's credentials.
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
    if (withCredentials) {
        EXPECT_EQ(proxy.challengedCount(), 1);  // sent only after the proxy asked for them
        EXPECT_EQ(proxy.authorizations().value(0), "Basic " + QByteArray("bob:pw:1").toBase64());
    } else {
        EXPECT_TRUE(proxy.authorizations().isEmpty());
    }
}
INSTANTIATE_TEST_SUITE_P(WithAndWithoutCredentials, ProxyTraffic, ::testing::Bool());

TEST(ProxyTrafficTest, WrongCredentialsFailCleanly)
{
    FakeHttpServer server;
    FakeHttpProxy proxy("bob", "right");
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    auto m = TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                                                QStringLiteral("bob"), QStringLiteral("wrong")));
    Outcome o;
    m->POST(QUrl(server.baseUrl() + QStringLiteral("/a")), {},
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { o.done = o.ok = true; },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { o.done = true; o.error = e; });
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error.code, TRVHttpError::UserCancelledAuthentication);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ProxyTrafficTest, UseProxyOffOrNoRecordSendsDirectly)
{
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
    EXPECT_EQ(TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {}))->proxy().type(),
              QNetworkProxy::NoProxy);
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    EXPECT_EQ(TRVUtil::setHttpProxy(std::nullopt)->proxy().type(), QNetworkProxy::NoProxy);
    auto m = TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("8080"), {}, {}));
    EXPECT_EQ(m->proxy().hostName(), QStringLiteral("h"));
    EXPECT_TRUE(m->ignoresLocalCache());
}

// ---- the computer-wide proxy ----

struct SystemProxyFixture : ::testing::Test
{
    std::shared_ptr<FakeSystemProxy> sys = std::make_shared<FakeSystemProxy>();
    void SetUp() override
    {
        sys->settings.mode = QStringLiteral("auto");
        sys->settings.autoconfigUrl = QStringLiteral("http://wpad/wpad.dat");
        sys->settings.socksHost = QStringLiteral("socks.lan");
        sys->settings.socksPort = 1080;
        sys->settings.ignoreHosts = QStringList{QStringLiteral("localhost")};
        SystemProxy::setInstance(sys);
    }
    void TearDown() override { SystemProxy::setInstance(nullptr); }
};

TEST_F(SystemProxyFixture, SwitchingOffRestoresWhatTheUserHad)
{
    const SystemProxySettings before = sys->settings;
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("u"), QStringLiteral("pw"));
    ASSERT_EQ(TRVNetworkService::setwebproxyWith(p), 0);
    EXPECT_EQ(sys->settings.mode, QStringLiteral("manual"));
    EXPECT_EQ(sys->settings.httpHost, QStringLiteral("proxy.lan"));
    EXPECT_EQ(sys->settings.httpsPort, 3128);
    EXPECT_EQ(sys->settings.ignoreHosts.mid(0, 3),
              (QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("192.168.0.0/16"), QStringLiteral("172.16.0.0/12")}));
    EXPECT_FALSE(sys->settings.toJson().contains(QStringLiteral("pw")));
    // A second switch-on keeps the original snapshot.
    ASSERT_EQ(TRVNetworkService::setwebproxyWith(p), 0);
    ASSERT_EQ(TRVNetworkService::offWebproxy(), 0);
    EXPECT_EQ(sys->settings, before);
    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(TRVNetworkService::kSavedSettingsKey)));
}

TEST_F(SystemProxyFixture, FailuresAreReportedNotSuccess)
{
    sys->failWrites = true;
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {})),
              TRVNetworkService::kFailed);
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("x"), {}, {})),
              TRVNetworkService::kInvalidRecord);
    sys->failWrites = false;
    sys->supported = false;
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {})),
              TRVNetworkService::kNotSupported);
    EXPECT_EQ(TRVNetworkService::offWebproxy(), TRVNetworkService::kNotSupported);
}

TEST_F(SystemProxyFixture, ActivationCheckTable)
{
    struct Case { bool useProxy; const char *mode; const char *httpHost; const char *httpsHost; int port; bool stored; bool exception; };
    const Case cases[] = {
        {false, "none", "", "", 0, false, false},
        {false, "manual", "proxy.lan", "proxy.lan", 3128, true, true},
        {true, "none", "", "", 0, true, true},
        {true, "manual", "proxy.lan", "proxy.lan", 3128, true, false},
        {true, "manual", "proxy.lan", "other.lan", 3128, true, true},   // HTTPS host differs
        {true, "manual", "proxy.lan", "proxy.lan", 9999, true, true},   // port differs
        {true, "manual", "proxy.lan", "proxy.lan", 3128, false, true},  // no stored record
    };
    for (const Case &c : cases) {
        TRVProxyInfo::forgetLoadedRecord();
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), c.useProxy);
        HostStorage::RemoveLoginError();
        HostStorage::removeArchiveObjForKey(QStringLiteral("storageProxy"));
        if (c.stored)
            HostStorage::archiveObj(TRVProxyInfo(QStringLiteral("proxy.lan"), QStringLiteral("3128"), {}, {}).archiveMap(),
                                    QStringLiteral("storageProxy"));
        sys->settings.mode = QString::fromLatin1(c.mode);
        sys->settings.httpHost = QString::fromLatin1(c.httpHost);
        sys->settings.httpsHost = QString::fromLatin1(c.httpsHost);
        sys->settings.httpPort = sys->settings.httpsPort = c.port;
        TRVNetworkService::handerWebproxy();
        EXPECT_EQ(HostStorage::Knetwork(), c.exception) << c.mode << " " << c.useProxy << " " << c.httpsHost;
        EXPECT_EQ(!HostStorage::fetchLoginError().isEmpty(), c.exception);
    }
    // Without system settings the client's own proxy cannot disagree with anything.
    sys->supported = false;
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    TRVNetworkService::handerWebproxy();
    EXPECT_FALSE(HostStorage::Knetwork());
}

TEST(GSettingsProxyTest, ReadsAndWritesThroughTheTool)
{
    // A stand-in for the gsettings tool that keeps values in files.
    const QString dir = QDir(TestSupport::homeDir()).filePath(QStringLiteral("gs"));
    QDir().mkpath(dir);
    const QString tool = dir + QStringLiteral("/gsettings");
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nd=\"$(dirname \"$0\")/store\"; mkdir -p \"$d\"\n"
            "case \"$1\" in\n"
            " get) if [ -f \"$d/$2.$3\" ]; then cat \"$d/$2.$3\"; else case \"$3\" in mode) echo \"'none'\";; port) echo 0;; ignore-hosts) echo '@as []';; *) echo \"''\";; esac; fi;;\n"
            " set) [ \"$4\" = \"'refuse'\" ] && exit 1; printf '%s\\n' \"$4\" > \"$d/$2.$3\";;\n"
            "esac\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GSettingsSystemProxy gs(tool);
    ASSERT_TRUE(gs.isSupported());
    SystemProxySettings s;
    s.mode = QStringLiteral("manual");
    s.httpHost = s.httpsHost = QStringLiteral("proxy.lan");
    s.httpPort = s.httpsPort = 3128;
    s.ignoreHosts = QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("it's")};
    ASSERT_EQ(gs.write(s), SystemProxy::Result::Ok);
    EXPECT_EQ(gs.read().value(), s);
    s.mode = QStringLiteral("refuse");
    EXPECT_EQ(gs.write(s), SystemProxy::Result::Failed);
    EXPECT_FALSE(GSettingsSystemProxy(QStringLiteral("/nonexistent/gsettings")).isSupported());
    EXPECT_EQ(GSettingsSystemProxy::parseList(QStringLiteral("['localhost', '127.0.0.0/8', '::1']")),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("127.0.0.0/8"), QStringLiteral("::1")}));
}

}  // namespace
