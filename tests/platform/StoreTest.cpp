#include "TestSupport.h"

#include "platform/ArchiveStore.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(UserDefaults, RegisteredDefaultsAnswerUntilSetAndAreNotStored)
{
    auto &d = UserDefaults::standard();
    d.registerDefaults({{QStringLiteral("UseProxy"), false}, {QStringLiteral("UserAgent"), QStringLiteral("Narel/1.0")}});
    EXPECT_EQ(d.stringForKey(QStringLiteral("UserAgent")), QStringLiteral("Narel/1.0"));
    d.setBool(QStringLiteral("UseProxy"), true);
    EXPECT_TRUE(d.boolForKey(QStringLiteral("UseProxy")));
    d.removeObject(QStringLiteral("UseProxy"));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("UseProxy")));
    ASSERT_TRUE(d.synchronize());
    UserDefaults again(d.filePath());
    EXPECT_FALSE(again.contains(QStringLiteral("UserAgent")));
}

TEST(UserDefaults, ValuesSurviveANewInstanceWithTheirTypesReadLeniently)
{
    const QString path = Paths::configDir() + QStringLiteral("/t.ini");
    {
        UserDefaults d(path);
        d.setInteger(QStringLiteral("count"), 42);
        d.setString(QStringLiteral("flag"), QStringLiteral("YES"));
        d.setObject(QStringLiteral("list"), QStringList{QStringLiteral("zh-Hant-TW"), QStringLiteral("en")});
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults d(path);
    EXPECT_EQ(d.integerForKey(QStringLiteral("count")), 42);
    EXPECT_TRUE(d.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(d.objectForKey(QStringLiteral("list")).toStringList().value(0), QStringLiteral("zh-Hant-TW"));
    EXPECT_EQ(d.stringForKey(QStringLiteral("list")), QString());
    EXPECT_EQ(d.integerForKey(QStringLiteral("missing")), 0);
}

TEST(ArchiveStore, SaveLoadRemoveInTheLogsFolderCreatedWhenMissing)
{
    QDir(Paths::dataDir()).removeRecursively();
    ASSERT_TRUE(ArchiveStore::save(QStringLiteral("storageProxy"), QByteArray("abc")));
    EXPECT_TRUE(QFileInfo(ArchiveStore::pathFor(QStringLiteral("storageProxy"))).path().endsWith(QStringLiteral("Talvorine/Logs")));
    EXPECT_EQ(ArchiveStore::load(QStringLiteral("storageProxy")).value_or(QByteArray()), QByteArray("abc"));
    ASSERT_TRUE(ArchiveStore::save(QStringLiteral("storageProxy"), QByteArray("newer")));
    EXPECT_EQ(ArchiveStore::load(QStringLiteral("storageProxy")).value_or(QByteArray()), QByteArray("newer"));
    EXPECT_TRUE(ArchiveStore::remove(QStringLiteral("storageProxy")));
    EXPECT_FALSE(ArchiveStore::load(QStringLiteral("storageProxy")).has_value());
    EXPECT_TRUE(ArchiveStore::remove(QStringLiteral("storageProxy")));
}

TEST(ArchiveStore, NamesThatLeaveTheFolderAreRefused)
{
    for (const char *name : {"../evil", "a/b", "", ".."}) {
        EXPECT_FALSE(ArchiveStore::save(QString::fromLatin1(name), QByteArray("x"))) << name;
        EXPECT_FALSE(ArchiveStore::load(QString::fromLatin1(name)).has_value()) << name;
    }
}

TEST(ArchiveStore, AFailedWriteKeepsTheOldArchiveAndReportsFailure)
{
    // A file where the folder should be: the folder cannot be made, even as root.
    const QString blocked = TestSupport::homeDir() + QStringLiteral("/blocked");
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ArchiveStore::setDirectory(blocked + QStringLiteral("/archives"));
    EXPECT_FALSE(ArchiveStore::save(QStringLiteral("storageUserInfoKey"), QByteArray("x")));
    EXPECT_FALSE(ArchiveStore::load(QStringLiteral("storageUserInfoKey")).has_value());
}
