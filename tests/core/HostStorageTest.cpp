// The settings and session store: typed defaults keys, keyed archives, the remembered password and
// the encrypted user record (keychain parts against the real Secret Service).

#include "CryptoTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/AES.h"
#include "core/HostStorage.h"
#include "core/TRVUtil.h"
#include "platform/ArchiveStore.h"
#include "platform/Keychain.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using namespace CryptoTest;

namespace {
// Opening failure counts as "not contained", so a missing settings file also passes the checks
// below that a value never reached the disk.
bool fileContains(const QString &path, const QByteArray &needle)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(needle);
}
}  // namespace

// Expects a store with nothing written yet: every flag getter reports false for an absent key, the
// text getters give a null string, the dates are invalid and the user-info archive reads as an
// invalid variant.
TEST(HostStorageTest, FreshInstallationReadsNothing)
{
    using Get = bool (*)();
    // Each flag getter is a static taking no arguments and returning bool, so plain function
    // pointers can hold them; a new flag belongs here and in the table of the next test.
    const Get flags[] = {&HostStorage::hasLogined,     &HostStorage::Knetwork,        &HostStorage::isHasInviteAlter,
                         &HostStorage::isAutoLogin,    &HostStorage::getTermAndPolicy, &HostStorage::notFirstLogined,
                         &HostStorage::openVideo,      &HostStorage::useOwner,        &HostStorage::autoAudio,
                         &HostStorage::autoMute,       &HostStorage::unautoVideo};
    for (Get g : flags)
        EXPECT_FALSE(g());
    EXPECT_TRUE(HostStorage::fetchAccount().isNull());
    EXPECT_TRUE(HostStorage::getUUID().isNull());
    EXPECT_TRUE(HostStorage::fetchLoginError().isNull());
    EXPECT_FALSE(HostStorage::getSaveTime().isValid());
    EXPECT_FALSE(HostStorage::updateDate().isValid());
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(storageUserInfoKey).isValid());
}

// Each value is checked through its getter and also through the raw defaults key, so a setter that
// writes under another name fails even when its getter still agrees with it.
TEST(HostStorageTest, TypedKeysRoundTripUnderTheirNames)
{
    // One row per flag: the exact defaults key the setter must write, with the setter and getter
    // that own it.
    struct Flag
    {
        const char *key;
        void (*set)(bool);
        bool (*get)();
    } flags[] = {
        {"com.trv.hasLoginedKey", &HostStorage::setHasLogined, &HostStorage::hasLogined},
        {"network", &HostStorage::setKNetwork, &HostStorage::Knetwork},
        {"InviteAlterKey", &HostStorage::setHasInviteAlter, &HostStorage::isHasInviteAlter},
        {"autoLogin", &HostStorage::setAutoLogin, &HostStorage::isAutoLogin},
        {"termAndPolicy", &HostStorage::saveTermAndPolicy, &HostStorage::getTermAndPolicy},
        {"com.trv.notFirstLoginedKey", &HostStorage::setNotFirstLogined, &HostStorage::notFirstLogined},
        {"com.trv.openVideoKey", &HostStorage::setOpenVideo, &HostStorage::openVideo},
        {"com.trv.useOwnerKey", &HostStorage::setUseOwner, &HostStorage::useOwner},
        {"com.trv.autoAudioKey", &HostStorage::setAutoAudio, &HostStorage::autoAudio},
        {"com.trv.autoMuteKey", &HostStorage::setAutoMute, &HostStorage::autoMute},
        {"com.trv.unautoVideoKey", &HostStorage::setUnautoVideo, &HostStorage::unautoVideo},
    };
    for (const Flag &f : flags) {
        SCOPED_TRACE(f.key);
        f.set(true);
        EXPECT_TRUE(f.get());
        // Reading the raw key proves the name; the getter alone could read back from a wrong key.
        EXPECT_TRUE(UserDefaults::standard().boolForKey(QString::fromLatin1(f.key)));
        // Setting false again shows the flag clears as well as sets, and leaves it false for later
        // rows.
        f.set(false);
        EXPECT_FALSE(f.get());
    }
    struct Text
    {
        const char *key;
        void (*set)(const QString &);
        QString (*get)();
    } texts[] = {
        {"loginError", &HostStorage::setLoginError, &HostStorage::fetchLoginError},
        {"hostJSStoreDataKey", &HostStorage::setHostJSStoreData, &HostStorage::getHostJSStoreData},
        {"com.trv.saveDmgMD5", &HostStorage::saveDmgMD5, &HostStorage::getDmgMD},
        {"hostAccountKey", &HostStorage::saveAccount, &HostStorage::fetchAccount},
        {"saveUUID", &HostStorage::saveUUID, &HostStorage::getUUID},
    };
    // The stored text embeds its own key, e.g. "v-autoLogin"-style values, so two rows sharing one
    // key would read each other's value and fail.
    for (const Text &t : texts) {
        SCOPED_TRACE(t.key);
        t.set(QStringLiteral("v-") + QLatin1String(t.key));
        EXPECT_EQ(t.get(), QStringLiteral("v-") + QLatin1String(t.key));
        t.set(QString());  // a null text removes the key
        // A null text must remove the key, not store an empty string; contains() tells the two
        // apart.
        EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(t.key)));
    }
    // The dedicated removers must act like a null set: the getters give a null string afterwards.
    HostStorage::setLoginError(QStringLiteral("signed in elsewhere"));
    HostStorage::RemoveLoginError();
    EXPECT_TRUE(HostStorage::fetchLoginError().isNull());
    HostStorage::saveAccount(QStringLiteral("13800000000"));
    HostStorage::deletAccount();
    EXPECT_TRUE(HostStorage::fetchAccount().isNull());

    // A fixed instant in UTC makes the equality check after the round trip exact.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    HostStorage::saveTime(when);
    EXPECT_EQ(HostStorage::getSaveTime(), when);
    HostStorage::setUpdateDate(QStringLiteral("2024-01-01"));
    EXPECT_EQ(HostStorage::updateDate(), QStringLiteral("2024-01-01"));
    // getMeetingId returns something converted with toInt(), so the number must come back as
    // 12345.
    HostStorage::saveMeetingId(12345);
    EXPECT_EQ(HostStorage::getMeetingId().toInt(), 12345);

    // Values survive a new defaults object on the same file (they were synchronised).
    HostStorage::setAutoLogin(true);
    // A second defaults object on the same path reads the file, so this only passes if
    // setAutoLogin already synchronised to disk.
    UserDefaults reread(UserDefaults::standard().filePath());
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("autoLogin")));
}

// The launch link's map is readable through getOpenInfo but must never be written to the settings
// file, even after an explicit synchronize.
TEST(HostStorageTest, LaunchLinkInfoStaysInMemory)
{
    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("123")}, {QStringLiteral("vak"), QStringLiteral("one-time")}});
    EXPECT_EQ(HostStorage::getOpenInfo().value(QStringLiteral("vak")), QStringLiteral("one-time"));
    UserDefaults::standard().synchronize();
    EXPECT_FALSE(fileContains(UserDefaults::standard().filePath(), "one-time"));
    HostStorage::deletOpenInfo();
    EXPECT_TRUE(HostStorage::getOpenInfo().isEmpty());
}

// archiveObj returns whether it wrote; unarchiveObjForKey returns an invalid variant for any key
// it cannot read back.
TEST(HostStorageTest, KeyedArchives)
{
    const QVariantMap proxy{{QStringLiteral("server"), QStringLiteral("10.0.0.1")}, {QStringLiteral("port"), 8080}};
    EXPECT_TRUE(HostStorage::archiveObj(proxy, storageProxyKey));
    EXPECT_EQ(HostStorage::unarchiveObjForKey(storageProxyKey).toMap(), proxy);

    // Twice under one key: only the second object; an invalid object leaves the file alone.
    EXPECT_TRUE(HostStorage::archiveObj(QStringLiteral("second"), storageProxyKey));
    // An invalid QVariant is refused with false, and the earlier "second" stays readable.
    EXPECT_FALSE(HostStorage::archiveObj(QVariant(), storageProxyKey));
    EXPECT_EQ(HostStorage::unarchiveObjForKey(storageProxyKey), QStringLiteral("second"));

    // A file whose inner key differs, a damaged file and a foreign file read as nothing.
    QFile::copy(ArchiveStore::pathFor(storageProxyKey), ArchiveStore::pathFor(QStringLiteral("renamed")));
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("renamed")).isValid());
    // These two are written straight through ArchiveStore::save, bypassing archiveObj, so their
    // bytes are not an archive archiveObj made.
    ArchiveStore::save(QStringLiteral("damaged"), QByteArray("TRVA\0\0", 6));
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("damaged")).isValid());
    ArchiveStore::save(QStringLiteral("foreign"), "plain text");
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(QStringLiteral("foreign")).isValid());
    // A key with "../" is refused, so archiveObj writes nothing outside the archive folder.
    EXPECT_FALSE(HostStorage::archiveObj(1, QStringLiteral("../escape")));

    HostStorage::removeArchiveObjForKey(storageProxyKey);
    EXPECT_FALSE(HostStorage::unarchiveObjForKey(storageProxyKey).isValid());
    // Removing a key that has no archive must neither fail nor crash.
    HostStorage::removeArchiveObjForKey(storageProxyKey);  // none: no error
}

TEST(HostStorageTest, AnArchiveThatCannotBeReplacedLogsRemovePath)
{
    // Log lines are captured, with debug logging on, before the writes the checks look for.
    auto log = LogCatcher::install();
    TRVLogs::setLogDebug(true);
    EXPECT_TRUE(HostStorage::archiveObj(QStringLiteral("first"), QStringLiteral("stuck")));
    // Something that is not a file stands where the archive is (a folder with content): the new
    // archive cannot replace it, even for a privileged user.
    const QString path = ArchiveStore::pathFor(QStringLiteral("stuck"));
    QFile::remove(path);
    // The folder gets a child, so it is not empty and a plain file removal cannot clear the path.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    EXPECT_FALSE(HostStorage::archiveObj(QStringLiteral("second"), QStringLiteral("stuck")));
    // The failed replace must log the removePath line naming this exact path.
    EXPECT_TRUE(log->all().contains(QStringLiteral("removePath:%1 Error:").arg(path))) << log->all().toStdString();
    // A first write logs no removal.
    EXPECT_TRUE(HostStorage::archiveObj(QStringLiteral("x"), QStringLiteral("fresh")));
    // "fresh" had no archive, so nothing had to be removed and no removePath line names its path.
    EXPECT_FALSE(log->all().contains(QStringLiteral("removePath:%1").arg(ArchiveStore::pathFor(QStringLiteral("fresh")))));
}

namespace {
// TearDown removes both keychain entries under the same service, the one named after the service
// and the user-record password, so no test sees another's secrets.
class HostStorageKeychainTest : public CryptoTest::KeychainFixture
{
protected:
    void TearDown() override
    {
        Keychain::removeSync(service, service);
        Keychain::removeSync(service, HostStorage::userRecordPasswordAccount());
    }
};
}  // namespace

TEST_F(HostStorageKeychainTest, RememberedPasswordLivesInTheKeychain)
{
    // getLoginPwd is tested as a boolean: empty when no password is stored.
    EXPECT_FALSE(HostStorage::getLoginPwd());
    HostStorage::saveLoginPwd(QStringLiteral("Secret#1"));
    EXPECT_EQ(HostStorage::getLoginPwd(), QStringLiteral("Secret#1"));
    // The password goes to the keychain only; the defaults key stays absent.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("com.trv.saveLoginPwdKey")));
    // Saving an empty string clears the remembered password.
    HostStorage::saveLoginPwd(QString(""));
    EXPECT_FALSE(HostStorage::getLoginPwd());

    // A password an earlier version left in the defaults: returned once, then from the keychain.
    UserDefaults::standard().setString(QStringLiteral("com.trv.saveLoginPwdKey"), QStringLiteral("legacy-pw"));
    EXPECT_EQ(HostStorage::getLoginPwd(), QStringLiteral("legacy-pw"));
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("com.trv.saveLoginPwdKey")));
    EXPECT_EQ(HostStorage::getLoginPwd(), QStringLiteral("legacy-pw"));
    UserDefaults::standard().synchronize();
    // After synchronize the settings file holds no copy of the migrated password.
    EXPECT_FALSE(fileContains(UserDefaults::standard().filePath(), "legacy-pw"));
}

TEST_F(HostStorageKeychainTest, UserRecordIsEncryptedUnderAPerInstallationKeychainPassword)
{
    const QString json = QStringLiteral("{\"Token\":\"tok-123\",\"UserId\":\"u1\"}");
    EXPECT_FALSE(HostStorage::unarchiveUserRecord(QStringLiteral("138")));  // nothing yet
    // Passing false only reads; with nothing stored no password is created.
    EXPECT_FALSE(HostStorage::userRecordPassword(false));                   // not made by reading

    ASSERT_TRUE(HostStorage::archiveUserRecord(json, QStringLiteral("138")));
    const auto password = HostStorage::userRecordPassword(false);
    ASSERT_TRUE(password);
    // The password made by the first archiveUserRecord is 32 characters long.
    EXPECT_EQ(password->size(), 32);
    // Passing true returns the existing password instead of making a second one.
    EXPECT_EQ(HostStorage::userRecordPassword(true), password);  // made once

    QFile f(ArchiveStore::pathFor(storageUserInfoKey));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The token is not in the archive file as plain text.
    EXPECT_FALSE(f.readAll().contains("tok-123"));
    EXPECT_EQ(HostStorage::unarchiveUserRecord(QStringLiteral("138")), json);
    // The account string takes part in reading, so the record saved for "138" does not open for
    // "139".
    EXPECT_FALSE(HostStorage::unarchiveUserRecord(QStringLiteral("139")));  // another account

    // Files alone do not open it: without the keychain password the archive is unreadable.
    Keychain::removeSync(service, HostStorage::userRecordPasswordAccount());
    EXPECT_FALSE(HostStorage::unarchiveUserRecord(QStringLiteral("138")));
    // A new installation password makes a new key; the new archive reads back.
    ASSERT_TRUE(HostStorage::archiveUserRecord(json, QStringLiteral("138")));
    // With the old password gone, archiving creates a new one that differs from the first.
    EXPECT_NE(HostStorage::userRecordPassword(false), password);
    EXPECT_EQ(HostStorage::unarchiveUserRecord(QStringLiteral("138")), json);
}

TEST(HostStorageTest, ThePackagesMd5IsReadAtOnceAndWrittenToTheFileByAWorker)
{
    // The settings file's rewrite waits for the disk (a lock file and the new file, each synced):
    // the caller (the update flow, on the main thread while a sheet animates) only sets the value.
    TestSupport::scheduler().runPending();
    const QString file = UserDefaults::standard().filePath();
    // Returns an empty string when the file cannot be opened.
    auto onDisk = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    struct Case
    {
        const char *what;
        QString md5;
    } const cases[] = {
        {"a package verified", QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
        {"another package", QStringLiteral("FEDCBA98765432100123456789ABCDEF")},
        {"cleared", QString()},
    };
    // Start from a cleared value that has already reached the disk.
    HostStorage::saveDmgMD5(QString());
    TestSupport::scheduler().runPending();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString previous = onDisk();
        HostStorage::saveDmgMD5(c.md5);
        EXPECT_EQ(HostStorage::getDmgMD(), c.md5);
        // Right after saveDmgMD5 the getter already returns the new value while the file is
        // unchanged, so the caller only queued the write.
        EXPECT_EQ(onDisk(), previous) << "written by the caller";
        // Running the queued work writes the file; the checks below read what it wrote.
        TestSupport::scheduler().runPending();
        if (c.md5.isEmpty()) {
            // A cleared value removes the key from the file instead of writing an empty string.
            EXPECT_FALSE(onDisk().contains(QLatin1String("saveDmgMD5")));
        } else {
            EXPECT_TRUE(onDisk().contains(c.md5)) << onDisk().toStdString();
        }
    }
}
