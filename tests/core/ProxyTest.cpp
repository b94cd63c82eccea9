// The proxy record, the client's traffic through a loopback proxy (with and without credentials),
// the computer-wide proxy switch and the activation check.

#include "FakeHttpServer.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVCkeckNetWork.h"
#include "core/TRVNetworkService.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUtil.h"
#include "platform/Keychain.h"
#include "platform/KeychainBackend.h"
#include "platform/SystemProxy.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <mutex>

#include <gtest/gtest.h>

namespace {

// Filled by whichever callback runs: done ends the wait, ok tells which callback ran, and error
// keeps the failure for the assertion message.
struct ProxyOutcome
{
    bool done = false, ok = false;
    TRVHttpError error;
};

TEST(ProxyRecordTest, ArchiveFormHasNoPasswordAndReadsLegacyOnes)
{
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("s3cret"));
    // archiveMap leaves the password out.
    const QVariantMap m = p.archiveMap();
    EXPECT_FALSE(m.contains(QStringLiteral("pwd")));
    EXPECT_EQ(m.value(QStringLiteral("server")).toString(), QStringLiteral("proxy.lan"));
    // fromArchiveMap still reads a "pwd" entry and reports through the flag that the map held one.
    bool legacy = false;
    QVariantMap old = m;
    old.insert(QStringLiteral("pwd"), QStringLiteral("old-pw"));
    EXPECT_EQ(TRVProxyInfo::fromArchiveMap(old, &legacy).pwd(), QStringLiteral("old-pw"));
    EXPECT_TRUE(legacy);
    // Getters give "" for unset fields; unusable ports give no proxy.
    const TRVProxyInfo empty;
    EXPECT_FALSE(empty.server().isNull());
    // Port 99999 exceeds the 16-bit port range, so no proxy is made from this record.
    EXPECT_EQ(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("99999"), {}, {}).networkProxy().type(), QNetworkProxy::NoProxy);
    // Credentials only with both user and password.
    EXPECT_TRUE(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("u"), {}).networkProxy().user().isEmpty());
    EXPECT_EQ(p.networkProxy().user(), QStringLiteral("bob"));
}

TEST(ProxyRecordTest, StoredRecordKeepsThePasswordInTheKeychain)
{
    // A probe for an absent item must come back NotFound; any other status means no usable Secret
    // Service, and the test is skipped.
    if (Keychain::readSync(TRVUtil::keychainService(), QStringLiteral("probe")).status != Keychain::Status::NotFound)
        GTEST_SKIP() << "no unlocked Secret Service (run inside scripts/with-keyring.sh)";
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("s3cret"));
    // The archive takes the map without the password; the password goes to the keychain.
    ASSERT_TRUE(p.archive());
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    // Drops the record held in memory, so the next unarchive reads storage and the keychain as a
    // new launch would.
    TRVProxyInfo::forgetLoadedRecord();
    auto back = TRVProxyInfo::unarchive();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    // An empty password removes the keychain item.
    TRVProxyInfo noPwd = p;
    noPwd.setPwd({});
    // Saving with an empty password removes the keychain item rather than storing an empty secret.
    ASSERT_TRUE(noPwd.archive());
    EXPECT_FALSE(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")).has_value());
    // A legacy archive's password moves into the keychain and out of the archive.
    QVariantMap legacy = p.archiveMap();
    legacy.insert(QStringLiteral("pwd"), QStringLiteral("legacy-pw"));
    HostStorage::archiveObj(legacy, QStringLiteral("storageProxy"));
    TRVProxyInfo::forgetLoadedRecord();
    // Reading a legacy archive moves the password: it is returned, removed from the archive and
    // found in the keychain afterwards.
    EXPECT_EQ(TRVProxyInfo::unarchive()->pwd(), QStringLiteral("legacy-pw"));
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    EXPECT_EQ(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")).value_or(QString()), QStringLiteral("legacy-pw"));
    // Removes the item so later tests and later runs start without it.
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
    // With a user name the proxy challenges before forwarding; without one it forwards directly.
    // The password holds a colon to check it is kept whole in the Basic value.
    FakeHttpProxy proxy(withCredentials ? QByteArray("bob") : QByteArray(), withCredentials ? QByteArray("pw:1") : QByteArray());
    // The record lives in the archive; keep the keychain out of it by giving the record to the
    // manager directly.
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    const TRVProxyInfo record(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                              withCredentials ? QStringLiteral("bob") : QString(),
                              withCredentials ? QStringLiteral("pw:1") : QString());
    auto m = TRVUtil::setHttpProxy(record);
    ProxyOutcome o;
    m->POST(QUrl(server.baseUrl() + QStringLiteral("/a")), {},
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { o.done = o.ok = true; },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { o.done = true; o.error = e; });
    // ASSERT stops the test if spinUntil reports false, since the outcome is then still unset.
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    EXPECT_TRUE(o.ok) << o.error.code << " " << o.error.description.toStdString();
    // Exactly one request passed through the proxy and reached the server.
    EXPECT_EQ(proxy.forwardedCount(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    // The server never sees the proxy's credentials.
    EXPECT_FALSE(server.requests()[0].headers.contains("proxy-authorization"));
    if (withCredentials) {
        EXPECT_EQ(proxy.challengedCount(), 1);  // sent only after the proxy asked for them
        // The expected value is Base64 of "user:password", the password's own colon included.
        EXPECT_EQ(proxy.authorizations().value(0), "Basic " + QByteArray("bob:pw:1").toBase64());
    } else {
        EXPECT_TRUE(proxy.authorizations().isEmpty());
    }
}
// Runs the parameterized test once with GetParam false and once with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutCredentials, ProxyTraffic, ::testing::Bool());

TEST(ProxyTrafficTest, WrongCredentialsFailCleanly)
{
    FakeHttpServer server;
    FakeHttpProxy proxy("bob", "right");
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    auto m = TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                                                QStringLiteral("bob"), QStringLiteral("wrong")));
    ProxyOutcome o;
    m->POST(QUrl(server.baseUrl() + QStringLiteral("/a")), {},
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { o.done = o.ok = true; },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { o.done = true; o.error = e; });
    ASSERT_TRUE(spinUntil([&] { return o.done; }));
    EXPECT_FALSE(o.ok);
    // Rejected credentials end as UserCancelledAuthentication, and no request reaches the server.
    EXPECT_EQ(o.error.code, TRVHttpError::UserCancelledAuthentication);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ProxyTrafficTest, UseProxyOffOrNoRecordSendsDirectly)
{
    // setHttpProxy gives NoProxy when UseProxy is off even with a record, and when it is on with
    // no record (nullopt).
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
    EXPECT_EQ(TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {}))->proxy().type(),
              QNetworkProxy::NoProxy);
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    EXPECT_EQ(TRVUtil::setHttpProxy(std::nullopt)->proxy().type(), QNetworkProxy::NoProxy);
    // With UseProxy on and a record, the manager's proxy host is the record's server and the
    // manager skips the local cache.
    auto m = TRVUtil::setHttpProxy(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("8080"), {}, {}));
    EXPECT_EQ(m->proxy().hostName(), QStringLiteral("h"));
    EXPECT_TRUE(m->ignoresLocalCache());
}

/// A keychain kept in memory that refuses every change while `refusing` is set (as a locked or
/// denying Secret Service does); reads answer from what it holds. Announced for one test.
class RefusingKeychain
{
public:
    // Saves the previously announced runner, empties the shared state and announces run instead;
    // the destructor puts the saved runner back, so the swap lasts for one object's lifetime.
    RefusingKeychain() : m_previous(KeychainBackend::announced())
    {
        // The state is one function-local static shared by every instance, so items left by an
        // earlier test are cleared here.
        state().items.clear();
        state().refusing = false;
        KeychainBackend::announce(&run);
    }
    ~RefusingKeychain() { KeychainBackend::announce(m_previous); }
    // Takes the same mutex as run, so the switch never lands in the middle of an answer.
    void refuse(bool on)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().refusing = on;
    }

private:
    struct State
    {
        std::mutex mutex;
        QMap<QString, QByteArray> items;
        bool refusing = false;
    };
    // run is static and is announced as a plain function, so it reaches its data through this
    // function-local static, created on first call.
    static State &state()
    {
        static State s;
        return s;
    }
    // Answers by kind: Connect always succeeds, and Read answers from the map with NotFound for an
    // absent key. Any other kind is Denied while refusing is set; otherwise Write stores the
    // secret and any remaining kind removes it.
    static void run(KeychainBackend::Kind kind, const QString &service, const QString &account, const QByteArray &secret,
                    KeychainBackend::Finish finish)
    {
        State &st = state();
        Keychain::Result r;
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            // Items are keyed "service/account", so equal account names under different services
            // do not collide.
            const QString key = service + QLatin1Char('/') + account;
            if (kind == KeychainBackend::Kind::Connect) {
                r.status = Keychain::Status::Ok;
            } else if (kind == KeychainBackend::Kind::Read) {
                r.status = st.items.contains(key) ? Keychain::Status::Ok : Keychain::Status::NotFound;
                r.data = st.items.value(key);
            } else if (st.refusing) {
                // Reads stay answered while refusing, so the old password can still be read back
                // after a refused save.
                r = {Keychain::Status::Denied, {}, QStringLiteral("refused")};
            } else {
                if (kind == KeychainBackend::Kind::Write)
                    st.items.insert(key, secret);
                else
                    st.items.remove(key);
                r.status = Keychain::Status::Ok;
            }
        }
        // finish is called after the lock is released, so a finish that calls back into the
        // keychain does not deadlock on the non-recursive mutex.
        finish(r);
    }
    KeychainBackend::Runner m_previous;
};

// A save the keychain refuses changes nothing: the archive, the keychain and the record in memory
// keep the old record together, so the next start never offers the old proxy's password to the
// new proxy.
TEST(ProxyRecordTest, ASaveTheKeychainRefusesLeavesTheOldRecordWhole)
{
    RefusingKeychain keychain;
    const TRVProxyInfo a(QStringLiteral("proxy-a.lan"), QStringLiteral("3128"), QStringLiteral("alice"), QStringLiteral("a-secret"));
    // Record A is stored while changes are still accepted.
    ASSERT_TRUE(a.archive());
    keychain.refuse(true);
    // Two saves of B while refusing: one writing a new password and one with none, which would
    // delete the keychain item; both must fail.
    const TRVProxyInfo cases[] = {
        TRVProxyInfo(QStringLiteral("proxy-b.lan"), QStringLiteral("8080"), QStringLiteral("bob"), QStringLiteral("b-secret")),
        TRVProxyInfo(QStringLiteral("proxy-b.lan"), QStringLiteral("8080"), QStringLiteral("bob"), QString()),  // the delete refused
    };
    for (const TRVProxyInfo &b : cases) {
        SCOPED_TRACE(b.pwd().toStdString());
        // archive reports false, and the archive, the keychain and the record in memory must all
        // still describe A.
        EXPECT_FALSE(b.archive());
        ASSERT_TRUE(TRVProxyInfo::unarchive());
        // This first read comes from the record held in memory.
        EXPECT_EQ(*TRVProxyInfo::unarchive(), a);  // in memory
        TRVProxyInfo::forgetLoadedRecord();        // as the next start reads it
        ASSERT_TRUE(TRVProxyInfo::unarchive());
        EXPECT_EQ(*TRVProxyInfo::unarchive(), a);
        // A refused save must not write a password into the archive either.
        EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    }
    keychain.refuse(false);
    const TRVProxyInfo b(QStringLiteral("proxy-b.lan"), QStringLiteral("8080"), QStringLiteral("bob"), QString());
    // With changes accepted again, saving B without a password deletes A's keychain item.
    ASSERT_TRUE(b.archive());
    TRVProxyInfo::forgetLoadedRecord();
    ASSERT_TRUE(TRVProxyInfo::unarchive());
    EXPECT_EQ(*TRVProxyInfo::unarchive(), b);  // no password left over from proxy A
}

// ---- the computer-wide proxy ----

struct SystemProxyFixture : ::testing::Test
{
    // Handed to SystemProxy through setInstance, so the test reads and edits exactly what the code
    // under test wrote.
    std::shared_ptr<FakeSystemProxy> sys = std::make_shared<FakeSystemProxy>();
    void SetUp() override
    {
        // The starting setup differs from what a switch-on writes (auto mode, a PAC URL, a SOCKS
        // entry, one ignored host), so a restore can be compared field by field.
        sys->settings.mode = QStringLiteral("auto");
        sys->settings.autoconfigUrl = QStringLiteral("http://wpad/wpad.dat");
        sys->settings.socksHost = QStringLiteral("socks.lan");
        sys->settings.socksPort = 1080;
        sys->settings.ignoreHosts = QStringList{QStringLiteral("localhost")};
        SystemProxy::setInstance(sys);
    }
    // Clears the instance so later tests do not see this fixture's object.
    void TearDown() override { SystemProxy::setInstance(nullptr); }
};

TEST_F(SystemProxyFixture, SwitchingOffRestoresWhatTheUserHad)
{
    const SystemProxySettings before = sys->settings;
    const TRVProxyInfo p(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("u"), QStringLiteral("pw"));
    // 0 means success; the entry switches to manual with the record's host and port for HTTP and
    // HTTPS.
    ASSERT_EQ(TRVNetworkService::setwebproxyWith(p), 0);
    EXPECT_EQ(sys->settings.mode, QStringLiteral("manual"));
    EXPECT_EQ(sys->settings.httpHost, QStringLiteral("proxy.lan"));
    EXPECT_EQ(sys->settings.httpsPort, 3128);
    // The private address ranges come first in ignoreHosts.
    EXPECT_EQ(sys->settings.ignoreHosts.mid(0, 3),
              (QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("192.168.0.0/16"), QStringLiteral("172.16.0.0/12")}));
    // The serialized settings never contain the password.
    EXPECT_FALSE(sys->settings.toJson().contains(QStringLiteral("pw")));
    // A second switch-on keeps the original snapshot.
    ASSERT_EQ(TRVNetworkService::setwebproxyWith(p), 0);
    // Switching off writes the saved settings back and removes them from UserDefaults, so the
    // snapshot is used only once.
    ASSERT_EQ(TRVNetworkService::offWebproxy(), 0);
    EXPECT_EQ(sys->settings, before);
    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(TRVNetworkService::kSavedSettingsKey)));
}

TEST_F(SystemProxyFixture, FailuresAreReportedNotSuccess)
{
    sys->failWrites = true;
    // A valid record whose write fails reports kFailed, not 0.
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {})),
              TRVNetworkService::kFailed);
    // Writes still fail here, yet a port of "x" gives kInvalidRecord: the record is checked before
    // anything is written.
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("x"), {}, {})),
              TRVNetworkService::kInvalidRecord);
    sys->failWrites = false;
    sys->supported = false;
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("h"), QStringLiteral("1"), {}, {})),
              TRVNetworkService::kNotSupported);
    // An unsupported system gives kNotSupported for both switching on and switching off.
    EXPECT_EQ(TRVNetworkService::offWebproxy(), TRVNetworkService::kNotSupported);
}

TEST_F(SystemProxyFixture, ActivationCheckTable)
{
    // useProxy is the client's switch, mode and the hosts are the system entry, stored says
    // whether a proxy record is archived, and exception is the expected Knetwork flag and the
    // presence of a login error.
    struct Case { bool useProxy; const char *mode; const char *httpHost; const char *httpsHost; int port; bool stored; bool exception; };
    // From the rows: with UseProxy off, only a manual system proxy is flagged; with it on, a mode
    // other than manual, an HTTPS host differing from the stored server, or no stored record is
    // flagged. Matching hosts pass whatever the port.
    const Case cases[] = {
        {false, "none", "", "", 0, false, false},
        {false, "manual", "proxy.lan", "proxy.lan", 3128, true, true},
        {true, "none", "", "", 0, true, true},
        {true, "manual", "proxy.lan", "proxy.lan", 3128, true, false},
        {true, "manual", "proxy.lan", "other.lan", 3128, true, true},   // HTTPS host differs
        {true, "manual", "proxy.lan", "proxy.lan", 9999, true, false},  // hosts are compared, not ports
        {true, "manual", "proxy.lan", "proxy.lan", 3128, false, true},  // no stored record
    };
    for (const Case &c : cases) {
        // Each row resets the loaded record, the switch, the login error and the archived record,
        // so no row carries state into the next.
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
        // Knetwork and a login error are expected to be set together, row by row.
        EXPECT_EQ(HostStorage::Knetwork(), c.exception) << c.mode << " " << c.useProxy << " " << c.httpsHost;
        EXPECT_EQ(!HostStorage::fetchLoginError().isEmpty(), c.exception);
    }
    // A system proxy that cannot be read (no GNOME settings) is no mismatch, "UseProxy" on or
    // off: the client's own proxy carries its requests.
    sys->supported = false;
    // With the system proxy unreadable, a Knetwork flag set beforehand is cleared and no login
    // error is written, for both UseProxy values.
    for (bool useProxy : {true, false}) {
        HostStorage::setKNetwork(true);
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), useProxy);
        HostStorage::RemoveLoginError();
        TRVNetworkService::handerWebproxy();
        EXPECT_FALSE(HostStorage::Knetwork()) << useProxy;
        EXPECT_TRUE(HostStorage::fetchLoginError().isEmpty()) << useProxy;
    }
}

TEST_F(SystemProxyFixture, AUsableNetworkLeavesLoginErrorUntouched)
{
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
    sys->settings.mode = QStringLiteral("none");
    HostStorage::setKNetwork(true);
    HostStorage::setLoginError(QStringLiteral("signed in elsewhere"));
    // A check that finds no mismatch clears Knetwork but leaves an existing login error alone.
    TRVNetworkService::handerWebproxy();
    EXPECT_FALSE(HostStorage::Knetwork());
    EXPECT_EQ(HostStorage::fetchLoginError(), QStringLiteral("signed in elsewhere"));
}

TEST_F(SystemProxyFixture, TheUserNameGoesIntoTheSystemEntryThePasswordNever)
{
    // written is the user name expected in the system entry: it is set only when both user and
    // password are present.
    struct Case { const char *user; const char *pwd; const char *written; };
    const Case cases[] = {
        {"alice", "pw-secret", "alice"},
        {"", "pw-secret", ""},  // no user name: no credentials at all
        {"alice", "", ""},      // a user name alone is no credential
    };
    for (const Case &c : cases) {
        // Set again before each row, so the restore after switch-off is checked every time.
        sys->settings.httpUseAuthentication = true;  // the user's own setting before
        ASSERT_EQ(TRVNetworkService::setwebproxyWith(TRVProxyInfo(QStringLiteral("proxy.lan"), QStringLiteral("3128"),
                                                                  QString::fromLatin1(c.user), QString::fromLatin1(c.pwd))),
                  0);
        EXPECT_EQ(sys->settings.httpUser, QString::fromLatin1(c.written)) << c.user << "/" << c.pwd;
        // In every row a switch-on writes use-authentication off.
        EXPECT_FALSE(sys->settings.httpUseAuthentication);
        EXPECT_FALSE(sys->settings.toJson().contains(QStringLiteral("pw-secret")));
        ASSERT_EQ(TRVNetworkService::offWebproxy(), 0);
        // Switching off brings back the use-authentication value the user had.
        EXPECT_TRUE(sys->settings.httpUseAuthentication);  // restored
    }
}

TEST(GSettingsProxyTest, ReadsAndWritesThroughTheTool)
{
    // A stand-in for the gsettings tool that keeps values in files.
    const QString dir = QDir(TestSupport::homeDir()).filePath(QStringLiteral("gs"));
    // The script created below keeps each value in a file named schema.key under a store folder
    // beside it.
    QDir().mkpath(dir);
    const QString tool = dir + QStringLiteral("/gsettings");
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The listing reads the stored values in this one process (a shell function, no new tool run
    // per key): eleven nested runs of the script took seconds on a loaded machine, past the
    // reader's bound for one run of the tool.
    f.write("#!/bin/sh\nd=\"$(dirname \"$0\")/store\"; mkdir -p \"$d\"\n"
            "get() { if [ -f \"$d/$1.$2\" ]; then cat \"$d/$1.$2\"; else case \"$2\" in mode) echo \"'none'\";; port) echo 0;; ignore-hosts) echo '@as []';; *) echo \"''\";; esac; fi; }\n"
            "case \"$1\" in\n"
            " get) get \"$2\" \"$3\";;\n"
            " set) [ \"$4\" = \"'refuse'\" ] && exit 1; printf '%s\\n' \"$4\" > \"$d/$2.$3\";;\n"
            " list-recursively) b=org.gnome.system.proxy\n"
            "  for sk in \"$b mode\" \"$b autoconfig-url\" \"$b ignore-hosts\" \"$b.http host\" \"$b.http port\" \\\n"
            "    \"$b.http authentication-user\" \"$b.http use-authentication\" \"$b.https host\" \"$b.https port\" \\\n"
            "    \"$b.socks host\" \"$b.socks port\"; do set -- $sk; printf '%s %s ' $1 $2; get $1 $2; done;;\n"
            "esac\n");
    f.close();
    // Owner read, write and execute, so the script can be run as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Reader and writer use this script's path instead of the gsettings on PATH.
    GSettingsSystemProxy gs(tool);
    ASSERT_TRUE(gs.isSupported());
    SystemProxySettings s;
    s.mode = QStringLiteral("manual");
    s.httpHost = s.httpsHost = QStringLiteral("proxy.lan");
    s.httpPort = s.httpsPort = 3128;
    // An entry with an apostrophe checks quoting when writing and when reading.
    s.ignoreHosts = QStringList{QStringLiteral("10.0.0.0/8"), QStringLiteral("it's")};
    s.httpUser = QStringLiteral("alice");
    ASSERT_EQ(gs.write(s), SystemProxy::Result::Ok);
    // Only the user name is written; no password file appears in the store.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/store/org.gnome.system.proxy.http.authentication-password")));
    const std::optional<SystemProxySettings> read = gs.read();
    ASSERT_TRUE(read) << "the listing was not read";
    // One listing read back gives every field that was written.
    EXPECT_EQ(*read, s);
    // The script exits with status 1 when asked to store 'refuse', which write reports as Failed.
    s.mode = QStringLiteral("refuse");
    EXPECT_EQ(gs.write(s), SystemProxy::Result::Failed);
    // isSupported is false for a tool path that does not exist.
    EXPECT_FALSE(GSettingsSystemProxy(QStringLiteral("/nonexistent/gsettings")).isSupported());
    // A listing whose tool fails is no reading.
    EXPECT_FALSE(GSettingsSystemProxy(QStringLiteral("/bin/false")).read());
    // Parses the GVariant string-array text form into plain strings with the quotes removed.
    EXPECT_EQ(GSettingsSystemProxy::parseList(QStringLiteral("['localhost', '127.0.0.0/8', '::1']")),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("127.0.0.0/8"), QStringLiteral("::1")}));
}

TEST(GSettingsProxyTest, OneListingGivesEveryField)
{
    // As `gsettings list-recursively org.gnome.system.proxy` prints it.
    const QString listing = QStringLiteral(
        "org.gnome.system.proxy autoconfig-url 'http://wpad.lan/wpad.dat'\n"
        "org.gnome.system.proxy ignore-hosts ['localhost', '127.0.0.0/8', 'it\\'s here']\n"
        "org.gnome.system.proxy mode 'manual'\n"
        "org.gnome.system.proxy use-same-proxy true\n"
        "org.gnome.system.proxy.ftp host 'ftp.lan'\n"
        "org.gnome.system.proxy.ftp port 21\n"
        "org.gnome.system.proxy.http authentication-password 'pw-secret'\n"
        "org.gnome.system.proxy.http authentication-user 'alice'\n"
        "org.gnome.system.proxy.http enabled false\n"
        "org.gnome.system.proxy.http host 'proxy.lan'\n"
        "org.gnome.system.proxy.http port 3128\n"
        "org.gnome.system.proxy.http use-authentication true\n"
        "org.gnome.system.proxy.https host 'secure.lan'\n"
        "org.gnome.system.proxy.https port 3129\n"
        "org.gnome.system.proxy.socks host 'socks.lan'\n"
        "org.gnome.system.proxy.socks port 1080\n");
    SystemProxySettings want;
    want.mode = QStringLiteral("manual");
    want.autoconfigUrl = QStringLiteral("http://wpad.lan/wpad.dat");
    want.ignoreHosts = QStringList{QStringLiteral("localhost"), QStringLiteral("127.0.0.0/8"), QStringLiteral("it's here")};
    want.httpHost = QStringLiteral("proxy.lan");
    want.httpPort = 3128;
    want.httpUser = QStringLiteral("alice");
    want.httpUseAuthentication = true;
    want.httpsHost = QStringLiteral("secure.lan");
    want.httpsPort = 3129;
    want.socksHost = QStringLiteral("socks.lan");
    want.socksPort = 1080;
    // Lines for other schemas and keys (ftp, use-same-proxy, enabled) are skipped, and the
    // password line in the input must not reach the settings.
    const auto got = GSettingsSystemProxy::parseListing(listing);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, want);
    EXPECT_FALSE(got->toJson().contains(QStringLiteral("pw-secret")));

    struct Case
    {
        const char *name;
        const char *text;
        bool read;
        const char *mode;
    };
    // A listing is read only if it has a mode line for the base schema. Without one, or with mode
    // under a sub-schema, the result is empty; junk, blank lines, extra spaces and a CRLF ending
    // are tolerated.
    const Case cases[] = {
        {"empty", "", false, ""},
        {"no mode line", "org.gnome.system.proxy.http host 'proxy.lan'\n", false, ""},
        {"mode only", "org.gnome.system.proxy mode 'none'", true, "none"},
        {"another schema's mode", "org.gnome.system.proxy.http mode 'manual'\n", false, ""},
        {"junk lines around", "No such key\n\n  org.gnome.system.proxy mode 'auto'  \ngarbage\n", true, "auto"},
        {"crlf", "org.gnome.system.proxy mode 'manual'\r\n", true, "manual"},
    };
    for (const Case &c : cases) {
        const auto s = GSettingsSystemProxy::parseListing(QString::fromLatin1(c.text));
        EXPECT_EQ(s.has_value(), c.read) << c.name;
        if (s) {
            EXPECT_EQ(s->mode, QString::fromLatin1(c.mode)) << c.name;
        }
    }
}

// ---- reading the system proxy through the shipped script ----

/// A stand-in gsettings that answers from fixed values, first on PATH for the script.
struct ScriptFixture : ::testing::Test
{
    // PATH is saved when the fixture is built and restored in TearDown, so the prepended folder
    // does not leak into later tests.
    QByteArray savedPath = qgetenv("PATH");
    QString dir = QDir(TestSupport::homeDir()).filePath(QStringLiteral("bin"));
    void SetUp() override
    {
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/gsettings"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Answers by schema and key ($2 $3); any other pair prints an empty quoted string.
        f.write("#!/bin/sh\n"
                "case \"$2 $3\" in\n"
                " 'org.gnome.system.proxy mode') echo \"'manual'\";;\n"
                " 'org.gnome.system.proxy.http host') echo \"'proxy.lan'\";;\n"
                " 'org.gnome.system.proxy.http port') echo 3128;;\n"
                " 'org.gnome.system.proxy.https host') echo \"'secure.lan'\";;\n"
                " 'org.gnome.system.proxy.https port') echo 3129;;\n"
                " *) echo \"''\";;\n"
                "esac\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepended so this folder wins the PATH lookup for gsettings.
        qputenv("PATH", QFile::encodeName(dir) + ":" + savedPath);
    }
    void TearDown() override { qputenv("PATH", savedPath); }
};

TEST_F(ScriptFixture, OnlyScriptsShippedWithTheClientRun)
{
    // Accepted: the resource path of the shipped script, also with leading spaces and extra words
    // after it.
    EXPECT_TRUE(TRVNetworkService::_isValidShellCommand(QStringLiteral(":/scripts/systemproxy.sh")));
    EXPECT_TRUE(TRVNetworkService::_isValidShellCommand(QStringLiteral("  :/scripts/systemproxy.sh extra")));
    // Refused: plain commands, a missing resource, a path stepping out of the scripts folder with
    // .., a resource outside it, and empty text.
    for (const char *refused : {"/bin/sh -c id", "sh", "rm -rf /", ":/scripts/missing.sh", ":/scripts/../Info.json",
                                ":/Info.json", ""})
        EXPECT_FALSE(TRVNetworkService::_isValidShellCommand(QString::fromLatin1(refused))) << refused;

    // A script from anywhere else is refused, never run.
    const QString marker = QDir(TestSupport::homeDir()).filePath(QStringLiteral("ran"));
    const QString evil = QDir(TestSupport::homeDir()).filePath(QStringLiteral("evil.sh"));
    QFile f(evil);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // If run, the script would leave a marker file and print a proxy line; neither may appear.
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\necho 'HTTPProxy : evil'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const TRVProxyInfo none = TRVNetworkService::InvokingShellScriptAtPath(evil);
    EXPECT_FALSE(none.HTTPProxy.isValid());
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ScriptFixture, TheShippedScriptReadsTheSystemEntries)
{
    // The shipped script is expected to report Enable "1" for HTTP and HTTPS along with each host
    // and port the tool answered.
    const TRVProxyInfo p = TRVNetworkService::InvokingShellScriptAtPath(QString::fromLatin1(TRVNetworkService::kSystemProxyScript));
    EXPECT_EQ(p.HTTPEnable.toString(), QStringLiteral("1"));
    EXPECT_EQ(p.HTTPProxy.toString(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(p.HTTPPort.toString(), QStringLiteral("3128"));
    EXPECT_EQ(p.HTTPSEnable.toString(), QStringLiteral("1"));
    EXPECT_EQ(p.HTTPSProxy.toString(), QStringLiteral("secure.lan"));
    EXPECT_EQ(p.HTTPSPort.toString(), QStringLiteral("3129"));
    // The expectation follows the machine's interfaces: with a usable network readWebproxy returns
    // the script's reading, without one it returns nothing.
    if (TRVCkeckNetWork::isAvailableNetworkType()) {
        const auto read = TRVNetworkService::readWebproxy();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->HTTPSProxy.toString(), QStringLiteral("secure.lan"));
    } else {
        EXPECT_FALSE(TRVNetworkService::readWebproxy());
    }
}

// ---- a proxy password of an earlier version, with and without a Secret Service ----

void writeLegacyArchive()
{
    // Archives a record with the password inside the map, in the legacy layout, then drops the
    // loaded record so the next unarchive reads storage.
    QVariantMap legacy = TRVProxyInfo(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), {}).archiveMap();
    legacy.insert(QStringLiteral("pwd"), QStringLiteral("legacy-pw"));
    HostStorage::archiveObj(legacy, QStringLiteral("storageProxy"));
    TRVProxyInfo::forgetLoadedRecord();
}

TEST(ProxyLegacyPasswordTest, MovesIntoTheSecretService)
{
    if (Keychain::readSync(TRVUtil::keychainService(), QStringLiteral("probe")).status != Keychain::Status::NotFound)
        GTEST_SKIP() << "no unlocked Secret Service (run inside scripts/with-keyring.sh)";
    writeLegacyArchive();
    // The first read moves the password into the keychain and takes it out of the archive.
    ASSERT_TRUE(TRVProxyInfo::unarchive());
    EXPECT_EQ(TRVProxyInfo::unarchive()->pwd(), QStringLiteral("legacy-pw"));
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().contains(QStringLiteral("pwd")));
    TRVProxyInfo::forgetLoadedRecord();
    EXPECT_EQ(TRVProxyInfo::unarchive()->pwd(), QStringLiteral("legacy-pw"));  // now from the keychain
    TRVUtil::deletKeychainItem(QStringLiteral("storageProxy"));
}

// Runs in a child process whose session bus points at nothing (see the next test).
TEST(ProxyLegacyChild, DISABLED_NoSecretService)
{
    // Runs only through StaysInItsArchiveWithoutASecretService, in a child process whose session
    // bus reaches nothing.
    writeLegacyArchive();
    // Read, and read again as a new launch would: the password is still there.
    for (int launch = 0; launch < 2; ++launch) {
        TRVProxyInfo::forgetLoadedRecord();
        const auto p = TRVProxyInfo::unarchive();
        ASSERT_TRUE(p);
        // Without a keychain the password is neither lost nor removed from the archive, on either
        // launch.
        EXPECT_EQ(p->pwd(), QStringLiteral("legacy-pw")) << launch;
        EXPECT_EQ(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().value(QStringLiteral("pwd")).toString(),
                  QStringLiteral("legacy-pw"))
            << launch;
    }
    // Saving the same record again without a keychain keeps it as well; a new password is not
    // written in clear.
    const TRVProxyInfo same(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("legacy-pw"));
    // archive reports false when the keychain is unreachable, even for an unchanged password.
    EXPECT_FALSE(same.archive());
    EXPECT_EQ(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().value(QStringLiteral("pwd")).toString(),
              QStringLiteral("legacy-pw"));
    // A new password the keychain cannot take changes nothing: the old record stays whole.
    const TRVProxyInfo changed(QStringLiteral("proxy.lan"), QStringLiteral("3128"), QStringLiteral("bob"), QStringLiteral("new-pw"));
    EXPECT_FALSE(changed.archive());
    EXPECT_EQ(HostStorage::unarchiveObjForKey(QStringLiteral("storageProxy")).toMap().value(QStringLiteral("pwd")).toString(),
              QStringLiteral("legacy-pw"));
    // The record in memory also keeps the legacy password.
    EXPECT_EQ(TRVProxyInfo::unarchive()->pwd(), QStringLiteral("legacy-pw"));
}

TEST(ProxyLegacyPasswordTest, StaysInItsArchiveWithoutASecretService)
{
    // Runs the disabled test in a child process without a session bus; the DISABLED_ prefix keeps
    // gtest from running it in the normal run.
    TestSupport::runWithoutSessionBus(QStringLiteral("ProxyLegacyChild.DISABLED_NoSecretService"));
}

}  // namespace
