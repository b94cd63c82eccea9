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
#include <QDirIterator>
#include <QElapsedTimer>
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

// Runs in a child process with no session bus (see NoSecretServiceFailsCleanly).
TEST(KeychainChild, DISABLED_NoSecretService)
{
    setInfo({{QStringLiteral("KEYCHAIN_SERVICE"), QStringLiteral("trv-test-nobus")}});
    QElapsedTimer t;
    t.start();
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
