#include "TestSupport.h"

#include "platform/ArchiveStore.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace {
/// The settings file is replaced as a whole when it is written: a new inode means it was written.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(UserDefaults, AValueTheFileAlreadyHoldsIsNotWrittenAgain)
{
    struct Case
    {
        const char *name;
        QVariant stored;  // written and read back by a new instance (so held as the file's text)
        QVariant set;     // invalid: a removal
        bool rewritten;
    };
    const Case cases[] = {
        {"same flag", false, false, false},
        {"same number", 42, 42, false},
        {"same text", QStringLiteral("a b"), QStringLiteral("a b"), false},
        {"removal of a missing key", QVariant(), QVariant(), false},
        {"flag changed", false, true, true},
        {"number changed", 42, 43, true},
        {"text changed", QStringLiteral("a"), QStringLiteral("b"), true},
        {"text over a flag's text", false, QStringLiteral("no"), true},
        {"removal", QStringLiteral("x"), QVariant(), true},
        {"new key", QVariant(), true, true},
    };
    const QString path = Paths::configDir() + QStringLiteral("/same.ini");
    const QString key = QStringLiteral("k");
    for (const Case &c : cases) {
        QFile::remove(path);
        {
            UserDefaults d(path);
            d.setString(QStringLiteral("other"), QStringLiteral("kept"));
            if (c.stored.isValid())
                d.setObject(key, c.stored);
            ASSERT_TRUE(d.synchronize()) << c.name;
        }
        const ino_t before = inodeOf(path);
        ASSERT_NE(before, ino_t(0)) << c.name;
        UserDefaults d(path);
        if (c.set.isValid())
            d.setObject(key, c.set);
        else
            d.removeObject(key);
        ASSERT_TRUE(d.synchronize()) << c.name;
        EXPECT_EQ(inodeOf(path) != before, c.rewritten) << c.name;
        // Whatever was skipped, the store answers the new value, in this instance and the next.
        const UserDefaults again(path);
        for (const UserDefaults *u : {static_cast<const UserDefaults *>(&d), &again}) {
            EXPECT_EQ(u->contains(key), c.set.isValid()) << c.name;
            if (c.set.isValid()) {
                EXPECT_EQ(u->stringForKey(key), c.set.toString()) << c.name;
            }
            EXPECT_EQ(u->stringForKey(QStringLiteral("other")), QStringLiteral("kept")) << c.name;
        }
    }
}

namespace {
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The scheduling state of one of this process's threads ('R' running, 'S' sleeping, ...).
char threadState(pid_t tid)
{
    const QByteArray stat = fileText(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}
}  // namespace

TEST(UserDefaults, ReadsAndChangesNeverWaitForAWriteInProgress)
{
    const QString path = Paths::configDir() + QStringLiteral("/busy.ini");
    QFile::remove(path);
    UserDefaults d(path);
    d.setString(QStringLiteral("before"), QStringLiteral("1"));
    // A write that cannot finish: another holder has the settings file's lock (as a second client
    // process would), so the writer waits, as it would for a slow disk's fdatasync.
    QLockFile held(path + QStringLiteral(".lock"));
    ASSERT_TRUE(held.lock());
    std::atomic<pid_t> writerTid{0};
    auto writer = std::async(std::launch::async, [&] {
        writerTid = pid_t(::syscall(SYS_gettid));
        return d.synchronize();
    });
    // Until the writer sleeps inside its write.
    const auto start = std::chrono::steady_clock::now();
    while (writerTid == 0 || threadState(writerTid) != 'S') {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the writer never started its write";
        std::this_thread::yield();
    }
    auto reader = std::async(std::launch::async, [&] {
        const bool seen = d.stringForKey(QStringLiteral("before")) == QStringLiteral("1");
        d.setBool(QStringLiteral("during"), true);
        d.removeObject(QStringLiteral("before"));
        return seen && d.boolForKey(QStringLiteral("during")) && !d.contains(QStringLiteral("before"));
    });
    const bool readerDone = reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(readerDone) << "a read or a change waited for the write";
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the write did not wait for the lock";
    held.unlock();
    ASSERT_TRUE(writer.get());
    if (readerDone) {
        EXPECT_TRUE(reader.get());
    }
    // The changes made during the write go with the next one.
    ASSERT_TRUE(d.synchronize());
    const QByteArray text = fileText(path);
    EXPECT_TRUE(text.contains("during=true")) << text.constData();
    EXPECT_FALSE(text.contains("before=")) << text.constData();
}

TEST(UserDefaults, AChangeReachesTheFileFromAWorkerOrWhenTheStoreGoes)
{
    const QString path = Paths::configDir() + QStringLiteral("/soon.ini");
    QFile::remove(path);
    TestSupport::scheduler().runPending();
    {
        UserDefaults d(path);
        d.setString(QStringLiteral("a"), QStringLiteral("x"));
        d.setString(QStringLiteral("b"), QStringLiteral("y"));
        EXPECT_FALSE(fileText(path).contains("a=x")) << "written before the worker ran";
        EXPECT_EQ(TestSupport::scheduler().runPending(), 1) << "one write for both changes";
        EXPECT_TRUE(fileText(path).contains("a=x"));
        EXPECT_TRUE(fileText(path).contains("b=y"));
        // A change whose write has not run when the store goes is written by the store itself.
        d.setString(QStringLiteral("a"), QStringLiteral("z"));
    }
    EXPECT_TRUE(fileText(path).contains("a=z")) << fileText(path).constData();
    TestSupport::scheduler().runPending();  // the queued write finds its store gone
    EXPECT_TRUE(UserDefaults(path).stringForKey(QStringLiteral("a")) == QStringLiteral("z"));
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
