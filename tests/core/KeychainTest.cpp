// Keychain items against a real Secret Service (gnome-keyring-daemon, see scripts/with-keyring.sh)
// and the failure path without one (a child process whose session bus points at nothing).

#include "CryptoTestSupport.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVUtil.h"
#include "platform/ArchiveStore.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

using namespace CryptoTest;

namespace {
class KeychainTest : public KeychainFixture
{
};

/// Every file under `root` whose bytes contain `needle`.
QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            out << path;
    }
    return out;
}
}  // namespace

TEST_F(KeychainTest, RoundTripAgainstTheSecretService)
{
    const QByteArray secret("bin\0ary \xe4\xbc\x9a secret", 18);
    EXPECT_TRUE(Keychain::writeSync(service, QStringLiteral("a"), secret).ok());
    EXPECT_TRUE(Keychain::writeSync(service, QStringLiteral("b"), "other").ok());
    Keychain::Result r = Keychain::readSync(service, QStringLiteral("a"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.data, secret);
    EXPECT_TRUE(Keychain::writeSync(service, QStringLiteral("a"), "replaced").ok());
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("a")).data, QByteArray("replaced"));

    EXPECT_TRUE(Keychain::removeSync(service, QStringLiteral("a")).ok());
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("a")).status, Keychain::Status::NotFound);
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("b")).data, QByteArray("other"));  // untouched
    EXPECT_TRUE(Keychain::removeSync(service, QStringLiteral("never-there")).ok());
    Keychain::removeSync(service, QStringLiteral("b"));
}

TEST_F(KeychainTest, AsynchronousCallsAnswerOnTheMainThread)
{
    TestSupport::useRealTime();  // the answer comes from another process
    bool done = false;
    Keychain::Result got;
    QThread *thread = nullptr;
    Keychain::write(service, QStringLiteral("async"), "v1", [&](const Keychain::Result &w) {
        EXPECT_TRUE(w.ok());
        Keychain::read(service, QStringLiteral("async"), [&](const Keychain::Result &r) {
            got = r;
            thread = QThread::currentThread();
            done = true;
        });
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_EQ(got.data, QByteArray("v1"));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    Keychain::removeSync(service, QStringLiteral("async"));
}

TEST_F(KeychainTest, PasswordItemsHoldBase64AndTheEmptyAccountIsTheService)
{
    EXPECT_TRUE(TRVUtil::savePasswordInKeychain(QStringLiteral("pä55word"), QString()));
    const Keychain::Result raw = Keychain::readSync(service, service);
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(raw.data, QStringLiteral("pä55word").toUtf8().toBase64());
    EXPECT_EQ(TRVUtil::fetchPasswordInKeychain(QString()), QStringLiteral("pä55word"));

    EXPECT_TRUE(TRVUtil::savePasswordInKeychain(QStringLiteral("proxy-pw"), QStringLiteral("storageProxy")));
    EXPECT_EQ(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")), QStringLiteral("proxy-pw"));
    TRVUtil::deletKeychainItem();
    QString error;
    EXPECT_FALSE(TRVUtil::fetchPasswordInKeychain(QString(), &error));
    EXPECT_TRUE(error.isEmpty());  // a missing item is not an error
    EXPECT_EQ(TRVUtil::fetchPasswordInKeychain(QStringLiteral("storageProxy")), QStringLiteral("proxy-pw"));

    // An item that is not Base64 is reported, not handed out.
    Keychain::writeSync(service, QStringLiteral("broken"), "***");
    EXPECT_FALSE(TRVUtil::fetchPasswordInKeychain(QStringLiteral("broken"), &error));
    EXPECT_FALSE(error.isEmpty());
    TRVUtil::deletKeychainItem(QStringLiteral("storageProxy"));
    TRVUtil::deletKeychainItem(QStringLiteral("broken"));
}

namespace {
/// Runs `secret-tool` (another Secret Service client) on this session; its standard output.
QByteArray secretTool(const QStringList &args, const QByteArray &input = QByteArray(), int *exitCode = nullptr)
{
    QProcess tool;
    tool.setProcessEnvironment(TestSupport::childEnvironment());
    tool.start(QStringLiteral("secret-tool"), args);
    if (!tool.waitForStarted(5000))
        return "secret-tool did not start";
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}
}  // namespace

// Items written by earlier builds (through QtKeychain) and by this one share one layout: the
// attributes xdg:schema, server, user and type, the secret as Base64 text ("base64") or as it is
// ("plaintext"). Other Secret Service clients see the same item.
TEST_F(KeychainTest, ItemsKeepTheLayoutOtherClientsAndEarlierBuildsUse)
{
    // The name the item is stored under (each test case keeps items of its own: the harness's suffix).
    const QString stored = service + QString::fromLocal8Bit(qgetenv("TRV_TEST_KEYCHAIN_SUFFIX"));
    const QStringList item = {QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"), QStringLiteral("server"),
                              stored};
    ASSERT_TRUE(Keychain::writeSync(service, QStringLiteral("a"), QByteArray("s\0e", 3)).ok());
    EXPECT_EQ(secretTool(QStringList{QStringLiteral("lookup")} + item + QStringList{QStringLiteral("user"), QStringLiteral("a")}),
              QByteArray("s\0e", 3).toBase64());

    struct Case
    {
        const char *account;
        const char *type;
        QByteArray stored;
        Keychain::Status status;
        QByteArray read;
    } cases[] = {
        {"b64", "base64", QByteArray("cMOkc3M="), Keychain::Status::Ok, QByteArray("p\xc3\xa4ss")},
        {"plain", "plaintext", QByteArray("as it is=="), Keychain::Status::Ok, QByteArray("as it is==")},
        {"bad", "base64", QByteArray("not base64!"), Keychain::Status::Failed, QByteArray()},
    };
    for (const Case &c : cases) {
        int rc = -1;
        secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=") + stored} + item
                       + QStringList{QStringLiteral("user"), QLatin1String(c.account), QStringLiteral("type"), QLatin1String(c.type)},
                   c.stored, &rc);
        ASSERT_EQ(rc, 0) << c.account;
        const Keychain::Result r = Keychain::readSync(service, QLatin1String(c.account));
        EXPECT_EQ(r.status, c.status) << c.account << ": " << r.error.toStdString();
        EXPECT_EQ(r.data, c.read) << c.account;
    }

    // Writing over a "plaintext" item leaves one item for the account, the new one.
    ASSERT_TRUE(Keychain::writeSync(service, QStringLiteral("plain"), "new").ok());
    const QByteArray listing = secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + item
                                          + QStringList{QStringLiteral("user"), QStringLiteral("plain")});
    EXPECT_EQ(listing.count("\nlabel = "), 1) << listing.constData();
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("plain")).data, QByteArray("new"));
    for (const char *account : {"a", "b64", "plain", "bad"})
        EXPECT_TRUE(Keychain::removeSync(service, QLatin1String(account)).ok());
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("plain")).status, Keychain::Status::NotFound);
}

// The secret crosses the session bus encrypted (the session's agreed key), never as it is: a
// monitor of the bus sees neither the secret nor its Base64 text.
TEST_F(KeychainTest, SecretsNeverCrossTheBusInTheClear)
{
    const QByteArray secret = "tr4nsfer-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QProcess monitor;
    monitor.setProcessEnvironment(TestSupport::childEnvironment());
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--session"), QStringLiteral("--binary")});
    ASSERT_TRUE(monitor.waitForStarted(5000)) << "dbus-monitor";
    // The monitor is in place once it has reported our first call (its own marker).
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("trv-monitor-ready"); ++i) {
        Keychain::readSync(service, QStringLiteral("trv-monitor-ready"));
        monitor.waitForReadyRead(100);
        seen += monitor.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains("trv-monitor-ready"));

    ASSERT_TRUE(Keychain::writeSync(service, QStringLiteral("t"), secret).ok());
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("t")).data, secret);
    Keychain::readSync(service, QStringLiteral("trv-monitor-done"));
    for (int i = 0; i < 100 && !seen.contains("trv-monitor-done"); ++i) {
        monitor.waitForReadyRead(100);
        seen += monitor.readAllStandardOutput();
    }
    monitor.kill();
    monitor.waitForFinished(5000);
    ASSERT_TRUE(seen.contains("trv-monitor-done"));
    EXPECT_TRUE(seen.contains("dh-ietf1024-sha256-aes128-cbc-pkcs7"));
    EXPECT_FALSE(seen.contains(secret));
    EXPECT_FALSE(seen.contains(secret.toBase64()));
    Keychain::removeSync(service, QStringLiteral("t"));
}

// The start-up's warm-up (the module and its connection, before any job) leaves the jobs after it
// as they were: none waits behind it, and a second warm-up does no harm.
TEST_F(KeychainTest, JobsAfterTheWarmUpWork)
{
    Keychain::warmUp();
    Keychain::warmUp();
    ASSERT_TRUE(Keychain::writeSync(service, QStringLiteral("w"), "after the warm-up").ok());
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("w")).data, QByteArray("after the warm-up"));
    EXPECT_TRUE(Keychain::removeSync(service, QStringLiteral("w")).ok());
}

// Calls started one after another are answered in that order and act in that order, however
// many calls each needs on the bus.
TEST_F(KeychainTest, CallsActInTheOrderTheyWereMade)
{
    TestSupport::useRealTime();  // the answers come from another process
    QStringList answers;
    const QString a = QStringLiteral("order");
    Keychain::write(service, a, "1", [&](const Keychain::Result &r) { answers << QStringLiteral("w1 %1").arg(r.ok()); });
    Keychain::write(service, a, "2", [&](const Keychain::Result &r) { answers << QStringLiteral("w2 %1").arg(r.ok()); });
    Keychain::read(service, a, [&](const Keychain::Result &r) { answers << QStringLiteral("r ") + QString::fromLatin1(r.data); });
    Keychain::remove(service, a, [&](const Keychain::Result &r) { answers << QStringLiteral("x %1").arg(r.ok()); });
    Keychain::read(service, a, [&](const Keychain::Result &r) { answers << QStringLiteral("r ") + Keychain::statusName(r.status); });
    QElapsedTimer t;
    t.start();
    while (answers.size() < 5 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(answers, (QStringList{QStringLiteral("w1 1"), QStringLiteral("w2 1"), QStringLiteral("r 2"), QStringLiteral("x 1"),
                                    QStringLiteral("r not found")}));
}

namespace {
/// A secret as the Secret Service carries it, for the test's own calls to the service.
struct TestSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
QDBusArgument &operator<<(QDBusArgument &a, const TestSecret &s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, TestSecret &s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}
using TestAttributes = QMap<QString, QString>;

QDBusMessage secretsCall(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
}

QString pathOf(const QDBusMessage &reply, int i = 0)
{
    return reply.arguments().size() > i ? qdbus_cast<QDBusObjectPath>(reply.arguments().at(i)).path() : QString();
}
}  // namespace
Q_DECLARE_METATYPE(TestSecret)
Q_DECLARE_METATYPE(TestAttributes)

// An item in a locked keyring is unlocked through the service's prompt; a prompt that is dismissed
// (here: no display for the prompter) is "access denied", answered well within the time bound.
TEST_F(KeychainTest, ALockedKeyringWhoseUnlockIsDismissedIsAccessDenied)
{
    qDBusRegisterMetaType<TestSecret>();
    qDBusRegisterMetaType<TestAttributes>();
    const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
    const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
    // The prompter the service starts finds no display, as on a machine without a desktop.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"))
        << QVariant::fromValue(TestAttributes{{QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()}}));

    // A keyring of its own (gnome-keyring makes one without a prompt through its own interface),
    // holding the item, then locked.
    const QDBusMessage session = secretsCall(servicePath, serviceInterface, QStringLiteral("OpenSession"),
                                             {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    ASSERT_EQ(session.type(), QDBusMessage::ReplyMessage) << session.errorMessage().toStdString();
    const QDBusObjectPath sessionPath(pathOf(session, 1));
    const QDBusMessage made = secretsCall(
        servicePath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("CreateWithMasterPassword"),
        {QVariantMap{{QStringLiteral("org.freedesktop.Secret.Collection.Label"), service}},
         QVariant::fromValue(TestSecret{sessionPath, {}, "pw", QStringLiteral("text/plain")})});
    ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << made.errorMessage().toStdString();
    const QString collection = pathOf(made);
    const QString stored = service + QString::fromLocal8Bit(qgetenv("TRV_TEST_KEYCHAIN_SUFFIX"));
    const TestAttributes attributes{{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")},
                                    {QStringLiteral("server"), stored},
                                    {QStringLiteral("user"), QStringLiteral("locked")},
                                    {QStringLiteral("type"), QStringLiteral("base64")}};
    const QDBusMessage item = secretsCall(
        collection, QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"),
        {QVariantMap{{QStringLiteral("org.freedesktop.Secret.Item.Label"), stored},
                     {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}},
         QVariant::fromValue(TestSecret{sessionPath, {}, "eA==", QStringLiteral("text/plain")}), true});
    ASSERT_EQ(item.type(), QDBusMessage::ReplyMessage) << item.errorMessage().toStdString();
    const QDBusMessage lock = secretsCall(servicePath, serviceInterface, QStringLiteral("Lock"),
                                          {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})});
    ASSERT_EQ(lock.type(), QDBusMessage::ReplyMessage) << lock.errorMessage().toStdString();

    QElapsedTimer t;
    t.start();
    const Keychain::Result r = Keychain::readSync(service, QStringLiteral("locked"));
    EXPECT_EQ(r.status, Keychain::Status::Denied) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QLatin1String("prompt"))) << r.error.toStdString();  // denied by the prompt
    EXPECT_TRUE(r.data.isEmpty());
    EXPECT_LT(t.elapsed(), Keychain::defaultTimeoutMs());
    // The unlocked default keyring still answers after it.
    EXPECT_EQ(Keychain::readSync(service, QStringLiteral("elsewhere")).status, Keychain::Status::NotFound);

    secretsCall(collection, QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Delete"), {});
}

// Runs in a child process with no session bus (see NoSecretServiceFailsCleanly).
TEST(KeychainChild, DISABLED_NoSecretService)
{
    setInfo({{QStringLiteral("KEYCHAIN_SERVICE"), QStringLiteral("trv-test-nobus")}});
    QElapsedTimer t;
    t.start();
    Keychain::warmUp();  // the start-up's: finds no bus, and the jobs after it still answer
    const Keychain::Result w = Keychain::writeSync(QStringLiteral("trv-test-nobus"), QStringLiteral("a"), "x");
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.status, Keychain::Status::TimedOut);
    EXPECT_FALSE(w.error.isEmpty());
    EXPECT_LT(t.elapsed(), Keychain::defaultTimeoutMs());

    EXPECT_FALSE(TRVUtil::savePasswordInKeychain(QStringLiteral("pw-in-clear?"), QString()));
    HostStorage::saveLoginPwd(QStringLiteral("pw-in-clear?"));
    QString error;
    EXPECT_FALSE(TRVUtil::fetchPasswordInKeychain(QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(HostStorage::getLoginPwd());

    // No user-record archive without the keychain; an older one is dropped.
    HostStorage::archiveObj(QStringLiteral("stale"), storageUserInfoKey);
    EXPECT_FALSE(HostStorage::userRecordPassword(true));
    EXPECT_FALSE(HostStorage::archiveUserRecord(QStringLiteral("{\"Token\":\"tok-secret\"}"), QStringLiteral("138")));
    EXPECT_FALSE(ArchiveStore::exists(storageUserInfoKey));
    EXPECT_FALSE(HostStorage::unarchiveUserRecord(QStringLiteral("138")));

    // Nothing secret reached any file.
    for (const QByteArray &needle : {QByteArray("pw-in-clear?"), QByteArray("pw-in-clear?").toBase64(), QByteArray("tok-secret")})
        EXPECT_EQ(filesContaining(TestSupport::homeDir(), needle), QStringList()) << needle.constData();
}

TEST(KeychainNoServiceTest, NoSecretServiceFailsCleanly)
{
    TestSupport::runWithoutSessionBus(QStringLiteral("KeychainChild.DISABLED_NoSecretService"));
}
