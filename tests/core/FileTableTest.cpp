// The download table: creation and repair of its columns, bound values, the status repair (also
// when the process is killed in the middle of it), lists and paging.

#include "LogCapture.h"
#include "TestSupport.h"

#include "core/TRVFileTable.h"
#include "platform/Bundle.h"
#include "platform/VirtualTime.h"
#include "platform/Paths.h"
#include "platform/TRVLogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include "ChildProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <limits>

#include <sqlite3.h>

namespace {

// Path of the database file in the test home directory; tests share it and get separate tables by
// passing different user ids.
QString dbPath() { return QDir(TestSupport::homeDir()).filePath(QStringLiteral("files.sqlite")); }

// Builds a row whose FileName and Path both come from the id (id "new" gives Path ending in
// "/new"), so a test can check that a column was written; LocalPath and DownloadBytes keep their
// defaults.
TRVFileModel row(const QString &id, qint64 status, const QString &updateTime = QStringLiteral("2026-01-01 00:00:00"),
                 const QString &user = QStringLiteral("100001"))
{
    TRVFileModel m;
    m.FileId = id;
    m.FileName = id + QStringLiteral(".mp4");
    m.Status = status;
    m.UserId = user;
    m.UpdateTime = updateTime;
    m.Path = QStringLiteral("https://files.example/") + id;
    return m;
}

// Keeps the rows' order, so comparing the result also checks the order the table returned.
QStringList ids(const QList<TRVFileModel> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.FileId;
    return out;
}

/// Runs a DISABLED_ test of this binary in a child with TRV_CHILD_DB set; true when it was killed.
bool runChildKilled(const QString &test, const QString &db)
{
    QProcess child;
    QProcessEnvironment env = TestSupport::childEnvironment();
    env.insert(QStringLiteral("TRV_CHILD_DB"), db);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same binary again, filtered down to the one disabled test, so only the child's
    // body runs in the new process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    // The 60 s bound makes a child that hangs fail the parent instead of blocking it.
    if (!child.waitForFinished(60000))
        return false;
    // A process ended by a signal reports CrashExit; a child that reaches its FAIL() exits
    // normally and so gives false.
    return child.exitStatus() == QProcess::CrashExit;
}

}  // namespace

TEST(FileTableTest, CreatesTheTableWithOneColumnPerFieldAndAddsMissingOnes)
{
    // A table of an older version lacks columns: they are added, its rows stay.
    sqlite3 *db = nullptr;
    // Builds an old-layout table by hand, named "File" plus the user id and without Path and the
    // other later columns, holding one row.
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE \"File100001\" (FileId TEXT PRIMARY KEY, FileName TEXT, Status INTEGER, UserId TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO \"File100001\" VALUES ('old', 'old.mp4', 2, '100001')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.isUsable());
    ASSERT_TRUE(t.createOrRepair());
    ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("new"), 0)));
    const auto rows = t.allRows();
    // Rows come back in insertion order, with the old row still there and its Status of 2
    // unchanged.
    ASSERT_EQ(ids(rows), (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
    EXPECT_EQ(rows[0].Status, 2);
    EXPECT_EQ(rows[1].Path, QStringLiteral("https://files.example/new"));
    // A second call on a table that already has every column still reports success.
    EXPECT_TRUE(t.createOrRepair());  // again: nothing to add

    // A fresh user's table is made with every column.
    TRVFileTable other(dbPath(), QStringLiteral("200002"));
    ASSERT_TRUE(other.createOrRepair());
    ASSERT_TRUE(other.insertIfAbsent(row(QStringLiteral("x"), 0, QString(), QStringLiteral("200002"))));
    EXPECT_EQ(other.allRows().size(), 1);
    // The first table still has its two rows after the second user's insert: each user id has its
    // own table in the same file.
    EXPECT_EQ(t.allRows().size(), 2);  // tables per user
    EXPECT_TRUE(t.integrityCheck());
}

TEST(FileTableTest, UserIdsThatCannotNameATableGiveAnUnusableTable)
{
    // The ids are empty, an attempt to close the quoted name, one with a space, 65 digits and a
    // non-ASCII letter; none becomes a table name.
    for (const QString &id : {QString(), QStringLiteral("a\"; DROP TABLE x; --"), QStringLiteral("1 2"), QString(65, QLatin1Char('1')),
                              QStringLiteral("ü")}) {
        TRVFileTable t(dbPath(), id);
        EXPECT_FALSE(t.isUsable()) << id.toStdString();
        EXPECT_FALSE(t.createOrRepair());
        EXPECT_TRUE(t.allRows().isEmpty());
        EXPECT_EQ(t.deleteRow(QStringLiteral("x")), -1);
    }
    // A file in a folder that does not exist also gives an unusable table, and inserts into it
    // fail.
    TRVFileTable bad(QStringLiteral("/nonexistent-folder/x/files.sqlite"), QStringLiteral("1"));
    EXPECT_FALSE(bad.isUsable());
    EXPECT_FALSE(bad.insertIfAbsent(row(QStringLiteral("a"), 0)));
}

TEST(FileTableTest, ValuesAreBoundNeverPartOfTheStatement)
{
    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    const QString evil = QStringLiteral("x'); DROP TABLE \"File100001\"; --");
    ASSERT_TRUE(t.insertIfAbsent(row(evil, 0)));
    ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("plain"), 0)));
    EXPECT_EQ(ids(t.rowsWithIds({evil})), QStringList{evil});
    EXPECT_EQ(t.deleteRow(QStringLiteral("' OR 1=1 --")), 0);
    EXPECT_EQ(t.allRows().size(), 2);
    EXPECT_EQ(t.deleteRow(evil), 1);
    EXPECT_EQ(ids(t.allRows()), QStringList{QStringLiteral("plain")});
}

TEST(FileTableTest, InsertLeavesAnExistingRowAlone)
{
    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("a"), 1)));
    // A second insert with the same id reports success yet keeps the first row: Status stays 1,
    // not 0.
    ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("a"), 0)));
    ASSERT_EQ(t.allRows().size(), 1);
    EXPECT_EQ(t.allRows()[0].Status, 1);
}

TEST(FileTableTest, StatusRepairAfterARestart)
{
    // A real file on disk, so the "done" row's LocalPath exists and that row keeps status 2.
    const QString present = QDir(TestSupport::homeDir()).filePath(QStringLiteral("Downloads/present.mp4"));
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    struct Case { const char *id; qint64 before; QString localPath; qint64 after; };
    // The cases trace the repair: statuses 0 and 1 become 4; a 2 whose LocalPath is missing or
    // empty becomes 3; a 2 whose file exists, a 3 and a 4 stay as they are.
    const Case cases[] = {
        {"queued", 0, QString(), 4},
        {"running", 1, QString(), 4},
        {"done", 2, present, 2},
        {"gone", 2, QStringLiteral("/nonexistent/gone.mp4"), 3},
        {"nopath", 2, QString(), 3},
        {"missing", 3, present, 3},
        {"failed", 4, QString(), 4},
    };
    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    for (const Case &c : cases) {
        TRVFileModel m = row(QLatin1String(c.id), c.before);
        m.LocalPath = c.localPath;
        ASSERT_TRUE(t.insertIfAbsent(m));
    }
    TRVFileModel foreign = row(QStringLiteral("foreign"), 1, QString(), QStringLiteral("999"));
    ASSERT_TRUE(t.insertIfAbsent(foreign));  // another user's row in this table is not touched
    // The four changed rows are queued, running, gone and nopath; the "foreign" row, with user id
    // 999, keeps its status 1.
    EXPECT_EQ(t.repairStatuses(), 4);
    const auto rows = t.rowsWithIds({QStringLiteral("queued"), QStringLiteral("running"), QStringLiteral("done"),
                                     QStringLiteral("gone"), QStringLiteral("nopath"), QStringLiteral("missing"),
                                     QStringLiteral("failed"), QStringLiteral("foreign")});
    // The rows come back in the same order as cases (also the insertion order) with "foreign"
    // last, so rows[i] lines up with cases[i].
    ASSERT_EQ(rows.size(), 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].Status, cases[i].after) << cases[i].id;
    EXPECT_EQ(rows[7].Status, 1);
    // Order kept.
    EXPECT_EQ(ids(t.allRows()).first(), QStringLiteral("queued"));
}

TEST(FileTableTest, ListsAndPagesOfFinishedRowsNewestFirst)
{
    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    // Makes rows f00 to f24 whose UpdateTime second equals i, so f24 is the newest; every fifth
    // row (f00, f05, f10, f15, f20) has status 3 and the rest 2. Both statuses count as finished.
    for (int i = 0; i < 25; ++i)
        t.insertIfAbsent(row(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), i % 5 == 0 ? 3 : 2,
                             QStringLiteral("2026-01-01 00:00:%1").arg(i, 2, 10, QLatin1Char('0'))));
    t.insertIfAbsent(row(QStringLiteral("q"), 0));
    t.insertIfAbsent(row(QStringLiteral("r"), 4));
    // Page 1 of 10 = the 11th to 20th newest: f14 .. f05.
    const auto page = t.finishedPage(10, 1);
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page.first().FileId, QStringLiteral("f14"));
    EXPECT_EQ(page.last().FileId, QStringLiteral("f05"));
    // Page 2 skips the 20 newest and gets only f04 to f00, which is 5 rows; page 3 starts past the
    // last row.
    EXPECT_EQ(t.finishedPage(10, 2).size(), 5);
    EXPECT_TRUE(t.finishedPage(10, 3).isEmpty());
    // A page size of 0 and a negative page index both give an empty page rather than an error.
    EXPECT_TRUE(t.finishedPage(0, 0).isEmpty());
    EXPECT_TRUE(t.finishedPage(10, -1).isEmpty());
    // Here 1000 times the page index does not fit in a 64-bit offset, and the page still comes
    // back empty.
    EXPECT_TRUE(t.finishedPage(1000, std::numeric_limits<qint64>::max()).isEmpty());
    EXPECT_EQ(ids(t.rowsWithStatus({0, 1, 4})), (QStringList{QStringLiteral("q"), QStringLiteral("r")}));
    // Only the 25 finished rows are deleted; q (status 0) and r (status 4) remain.
    EXPECT_EQ(t.deleteWithStatus({2, 3}), 25);
    EXPECT_EQ(t.allRows().size(), 2);
}

TEST(FileTableTest, UpdatesReportWhetherARowChanged)
{
    TRVFileTable t(dbPath(), QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    t.insertIfAbsent(row(QStringLiteral("a"), 1));
    EXPECT_TRUE(t.updateBytes(QStringLiteral("a"), 1234));
    // One call sets Status, LocalPath and UpdateTime together, as the reads below check.
    EXPECT_TRUE(t.updateFinished(QStringLiteral("a"), 2, QStringLiteral("/d/a.mp4"), QStringLiteral("2026-02-02 10:00:00")));
    EXPECT_FALSE(t.updateFinished(QStringLiteral("gone"), 2, QStringLiteral("/d/x.mp4"), QString()));
    const auto r = t.allRows().first();
    EXPECT_EQ(r.DownloadBytes, 1234);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.LocalPath, QStringLiteral("/d/a.mp4"));
    EXPECT_EQ(r.UpdateTime, QStringLiteral("2026-02-02 10:00:00"));
}

TEST(FileTableTest, DatabaseNameIsAPlainInfoSetting)
{
    auto &b = Bundle::mainBundle();
    QJsonObject info;
    info.insert(QStringLiteral("DOWNLOAD_DATABASE_NAME"), QStringLiteral("mine.db"));
    b.setInfoForTesting(info);
    // A plain file name from the info setting is placed in the documents directory.
    EXPECT_EQ(TRVFileTable::defaultDatabasePath(), QDir(Paths::documentsDir()).filePath(QStringLiteral("mine.db")));
    // A name with a parent step, an absolute path, a leading dot or no text falls back to the
    // default file name in the documents directory.
    for (const char *bad : {"../escape.db", "/etc/x.db", ".hidden", ""}) {
        info.insert(QStringLiteral("DOWNLOAD_DATABASE_NAME"), QLatin1String(bad));
        b.setInfoForTesting(info);
        EXPECT_EQ(TRVFileTable::defaultDatabasePath(), QDir(Paths::documentsDir()).filePath(QStringLiteral("TalvorineFiles.sqlite")))
            << bad;
    }
}

// Child: fills a table, then repairs it and is killed inside the repair's transaction.
TEST(FileTableTest, DISABLED_ChildKilledInsideTheRepair)
{
    // Set only by runChildKilled; the assert stops this test from running anywhere but in that
    // child.
    const QString db = qEnvironmentVariable("TRV_CHILD_DB");
    ASSERT_FALSE(db.isEmpty());
    TRVFileTable t(db, QStringLiteral("100001"));
    ASSERT_TRUE(t.createOrRepair());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("r%1").arg(i), i % 2)));
    // SIGKILL cannot be caught, so the process dies inside the repair with no cleanup and no
    // commit.
    TRVFileTable::setRepairHookForTesting([] { std::raise(SIGKILL); });
    t.repairStatuses();
    // Reached only if the hook never ran; this exits normally, which the parent reads as "not
    // killed".
    FAIL() << "not killed";
}

TEST(FileTableTest, AProcessKilledInsideTheRepairLeavesAWholeTableThatRepairsLater)
{
    const QString db = dbPath();
    ASSERT_TRUE(runChildKilled(QStringLiteral("FileTableTest.DISABLED_ChildKilledInsideTheRepair"), db));
    TRVFileTable t(db, QStringLiteral("100001"));
    ASSERT_TRUE(t.integrityCheck());
    auto rows = t.allRows();
    // All 50 statuses still at 0 or 1 show that none of the repair's updates reached the file.
    ASSERT_EQ(rows.size(), 50);  // the inserts were committed; the repair was rolled back whole
    for (const auto &r : rows)
        EXPECT_LE(r.Status, 1);
    // All 50 rows are 0 or 1, so the later repair changes every one of them to 4.
    EXPECT_EQ(t.repairStatuses(), 50);
    for (const auto &r : t.allRows())
        EXPECT_EQ(r.Status, 4);
}

TEST(FileTableTest, ADamagedDatabaseIsKeptAsideAndAFreshOneStarted)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(const QByteArray &valid)> damage;
    };
    const Case cases[] = {
        {"random bytes", [](const QByteArray &valid) {
             // Fills a buffer the size of the valid file with an xorshift stream from a fixed
             // seed, so the junk is the same on every run.
             QByteArray junk(int(valid.size()), Qt::Uninitialized);
             quint32 x = 2463534242u;
             for (char &c : junk) {
                 x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                 c = char(x);
             }
             return junk;
         }},
        {"a valid file cut short", [](const QByteArray &valid) { return valid.left(valid.size() / 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference &c - cases is the case index (0, 1), which gives each case its
        // own file.
        const QString path = QDir(TestSupport::homeDir()).filePath(QStringLiteral("damaged-%1.sqlite").arg(&c - cases));
        {
            // The table is closed at the end of this scope, before the file's bytes are read and
            // replaced.
            TRVFileTable t(path, QStringLiteral("100001"));
            ASSERT_TRUE(t.createOrRepair());
            QList<TRVFileModel> rows;
            for (int i = 0; i < 300; ++i) {
                TRVFileModel r = row(QStringLiteral("file-%1").arg(i), 2);
                r.FileName = QString(200, QLatin1Char('n'));  // many pages: a cut reaches the table
                rows << r;
            }
            ASSERT_TRUE(t.insertAllIfAbsent(rows));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray damaged = c.damage(f.readAll());
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();

        // The catcher is installed before the damaged file is opened, so the messages written
        // while it is set aside are caught.
        auto log = LogCatcher::install();
        TRVFileTable t(path, QStringLiteral("100001"));
        ASSERT_TRUE(t.isUsable());
        EXPECT_TRUE(t.createOrRepair());
        // The new table is empty: the damaged file was moved aside and a fresh database started in
        // its place.
        EXPECT_TRUE(t.allRows().isEmpty());
        EXPECT_TRUE(t.insertIfAbsent(row(QStringLiteral("new"), 0)));
        EXPECT_EQ(ids(t.allRows()), QStringList{QStringLiteral("new")});
        EXPECT_TRUE(t.integrityCheck());
        // The damaged file is kept, as it was, beside the new one.
        const QStringList aside = QDir(TestSupport::homeDir())
                                      .entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(QLatin1Char(' ')).toStdString();
        // The suffix is a stamp of eight digits, a dash and six digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\.damaged-\\d{8}-\\d{6}$")).match(aside.first()).hasMatch());
        QFile kept(QDir(TestSupport::homeDir()).filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy kept aside matches the damaged bytes exactly, so nothing rewrote it on the way.
        EXPECT_EQ(kept.readAll(), damaged);
        EXPECT_TRUE(log->contains(QStringLiteral("is damaged"))) << log->all().toStdString();
        EXPECT_TRUE(log->contains(QStringLiteral("kept aside as")));
    }
    // A sound database is left alone.
    const QString sound = QDir(TestSupport::homeDir()).filePath(QStringLiteral("sound.sqlite"));
    {
        TRVFileTable t(sound, QStringLiteral("100001"));
        ASSERT_TRUE(t.createOrRepair());
        ASSERT_TRUE(t.insertIfAbsent(row(QStringLiteral("kept"), 2)));
    }
    TRVFileTable t(sound, QStringLiteral("100001"));
    EXPECT_EQ(ids(t.allRows()), QStringList{QStringLiteral("kept")});
    // Opening a sound database again creates no damaged copy.
    EXPECT_TRUE(QDir(TestSupport::homeDir()).entryList({QStringLiteral("sound.sqlite.damaged-*")}, QDir::Files).isEmpty());
}

// A database found damaged at every start keeps only the newest kKeptDamagedCopies copies set
// aside (the copy of this start always among them), each with its journal; copies made within one
// second are ordered by their number, not as text. Other files are left alone.
TEST(FileTableTest, OnlyTheNewestDamagedCopiesAreKept)
{
    // Every kept list below has three entries, so it depends on this count.
    ASSERT_EQ(TRVFileTable::kKeptDamagedCopies, 3);
    struct Case
    {
        const char *name;
        QStringList planted;  // copies there before the start (after ".damaged-"), each with "-wal"
        QStringList kept;     // the copies left after it
    };
    const QString now = QStringLiteral("20260101-000000");  // the virtual clock below
    QStringList sameSecond{now};
    // Plants the bare stamp plus "-1" to "-9" in the same second, ten copies in all; the new copy
    // becomes "-10". As text "-10" sorts before "-9", but it is kept as the newest.
    for (int n = 1; n <= 9; ++n)
        sameSecond << QStringLiteral("%1-%2").arg(now).arg(n);
    const Case cases[] = {
        {"the first", {}, {now}},
        {"older ones", {"20251230-100000", "20251231-100000", "20251229-100000", "20251228-235959"},
         {now, "20251231-100000", "20251230-100000"}},
        {"the same second, numbered past 9", sameSecond, {now + "-10", now + "-9", now + "-8"}},
        {"copies from a clock that was ahead", {"20270101-000000", "20270102-000000", "20270103-000000"},
         {now, "20270103-000000", "20270102-000000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in every case, so the new copy's stamp is the same each time.
        TestSupport::clock().setNowMs(1767225600000LL);  // 2026-01-01 00:00:00 UTC
        const QString dir = QDir(TestSupport::homeDir()).filePath(QStringLiteral("copies-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QStringLiteral("files.sqlite"));
        // True only when the file opened and every byte was written.
        auto plant = [](const QString &file, const QByteArray &bytes) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        for (const QString &p : c.planted) {
            // Each planted copy holds its own name as content, with a "-wal" journal beside it.
            ASSERT_TRUE(plant(path + QStringLiteral(".damaged-") + p, p.toLatin1()));
            ASSERT_TRUE(plant(path + QStringLiteral(".damaged-") + p + QStringLiteral("-wal"), "journal"));
        }
        ASSERT_TRUE(plant(path + QStringLiteral(".damaged-notes.txt"), "not a copy"));
        // 4096 bytes of 'J' are not an SQLite file, so opening it finds it damaged.
        ASSERT_TRUE(plant(path, QByteArray(4096, 'J')));  // no database at all: damaged

        // Only the constructor runs here, so setting the file aside and pruning old copies both
        // happen while the table is opened.
        TRVFileTable t(path, QStringLiteral("100001"));
        ASSERT_TRUE(t.isUsable());
        QStringList expected{QStringLiteral("files.sqlite.damaged-notes.txt")};
        for (const QString &k : c.kept) {
            expected << QStringLiteral("files.sqlite.damaged-") + k;
            if (c.planted.contains(k))
                expected << QStringLiteral("files.sqlite.damaged-") + k + QStringLiteral("-wal");
        }
        // Both lists are sorted, so the check does not depend on the order entryList returns.
        expected.sort();
        QStringList found = QDir(dir).entryList({QStringLiteral("files.sqlite.damaged-*")}, QDir::Files);
        found.sort();
        EXPECT_EQ(found, expected);
    }
}
