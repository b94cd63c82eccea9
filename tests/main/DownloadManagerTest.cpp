// The file page's download manager against a loopback file server: the queue of three, events
// and progress, re-requests, cancels, deletes, lists, restarts (also after a killed process), the
// local file names, faults (cut connection, full disk) and the reveal rule.

#include "BridgeFixture.h"
#include "DesktopOpens.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "core/StringValidate.h"
#include "core/TRVFileTable.h"
#include "main/TRVDownloadManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ChildProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <limits>
#include <sys/resource.h>

namespace {

using Event = std::pair<int, int>;

// The folder where the manager's finished files are expected.
QString downloads() { return Paths::downloadsDir(); }

// An ASSERT in a void helper returns from the helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Empty bytes when the file cannot be opened, so a missing file compares unequal to any body.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback server, a recorder of what the desktop is asked to open, each call the manager makes
// to the page as (function name, parsed JSON), and the manager under test.
struct DownloadFixture : ::testing::Test
{
    FakeHttpServer server;
    TestSupport::DesktopOpens desktop;
    QList<std::pair<QString, QJsonObject>> calls;
    std::unique_ptr<TRVDownloadManager> m;

    void SetUp() override
    {
        // The program "false" exits unsuccessfully at once, so the reveal takes its fallback,
        // which the desktop recorder sees.
        TRVTask::setRevealProgramForTesting(QStringLiteral("false"));  // no file manager: the folder opens
        m = make();
    }
    void TearDown() override
    {
        m.reset();
        TRVTask::setRevealProgramForTesting(QString());
    }
    // Every manager made in one test uses this database file, so a manager made again sees the
    // rows of the one before it.
    static QString db() { return QDir(TestSupport::homeDir()).filePath(QStringLiteral("Documents/files.sqlite")); }
    // The callback parses each JSON argument into an object and records it; setUp must run before
    // the manager is used, and calling make() again stands for the next start of the program.
    std::unique_ptr<TRVDownloadManager> make(const QString &user = QStringLiteral("100001"))
    {
        auto d = std::make_unique<TRVDownloadManager>(
            user, [this](const QString &fn, const QString &json) { calls.append({fn, QJsonDocument::fromJson(json.toUtf8()).object()}); },
            nullptr, db());
        d->setUp();
        return d;
    }
    // A request entry as the page would send it: the name defaults to the id plus ".mp4", the size
    // is 1000, the Path is on the loopback server, with the page's "status".
    QJsonObject file(const QString &id, const QString &route, const QString &name = QString(), qint64 status = 0)
    {
        return {{QStringLiteral("FileId"), id},
                {QStringLiteral("FileName"), name.isEmpty() ? id + QStringLiteral(".mp4") : name},
                {QStringLiteral("FileSize"), 1000},
                {QStringLiteral("Path"), server.baseUrl() + route},
                {QStringLiteral("status"), status}};
    }
    void request(const QList<QJsonObject> &files)
    {
        QJsonArray a;
        for (const auto &f : files)
            a.append(f);
        // Handed over as compact JSON text, as the page does.
        m->DownloadCloudFiles(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    }
    // The handCallBack calls reduced to (Event, EventValue); in these tests {0,0} is a start,
    // {3,1} a finished and {3,2} a failed download, {4,1} each cancelled file and {4,0} the end of
    // a cancel of all, {1,1} and {1,2} a done and a failed delete.
    QList<Event> events() const
    {
        QList<Event> out;
        for (const auto &c : calls)
            if (c.first == QLatin1String("handCallBack"))
                out.append({c.second.value(QStringLiteral("Event")).toInt(), c.second.value(QStringLiteral("EventValue")).toInt()});
        return out;
    }
    int count(Event e) const { return events().count(e); }
    // The progress reports for one file, in the order they came.
    QList<QJsonObject> progress(const QString &id) const
    {
        QList<QJsonObject> out;
        for (const auto &c : calls)
            if (c.first == QLatin1String("RefreshDownloadFileStatus") && c.second.value(QStringLiteral("FileId")).toString() == id)
                out << c.second;
        return out;
    }
    // Each turn first runs the virtual scheduler's pending work, then tests done; false once
    // timeoutMs of real time pass. Virtual timers move only through this scheduler, so a time-out
    // fires only when a test advances it.
    static bool settle(const std::function<bool()> &done, int timeoutMs = 5000)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return done();
        }, timeoutMs);
    }
    // -1 when the table has no row for the id, which tells a dropped row from one at status 0.
    qint64 status(const QString &id)
    {
        const auto rows = m->table().rowsWithIds({id});
        return rows.isEmpty() ? -1 : rows.first().Status;
    }
    // The FileIds of a list answer, in the order returned.
    QStringList rowsJsonIds(const QString &answer)
    {
        QStringList out;
        for (const auto &v : QJsonDocument::fromJson(answer.toUtf8()).array())
            out << v.toObject().value(QStringLiteral("FileId")).toString();
        return out;
    }
};

// 4096 bytes; the stalled routes send a part of it and then hold the connection open and silent.
const QByteArray kBody(4096, 'r');

}  // namespace

TEST_F(DownloadFixture, FourRequestsStartThreeAndTheFourthWhenOneEnds)
{
    // f1 and f4 finish; f2 and f3 stall after 10 bytes and so hold two of the three running places
    // to the end.
    server.route(QStringLiteral("/f1"), FakeReply::file(kBody));
    server.route(QStringLiteral("/f2"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    server.route(QStringLiteral("/f3"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    server.route(QStringLiteral("/f4"), FakeReply::file(kBody));
    request({file(QStringLiteral("1"), QStringLiteral("/f1")), file(QStringLiteral("2"), QStringLiteral("/f2")),
             file(QStringLiteral("3"), QStringLiteral("/f3")), file(QStringLiteral("4"), QStringLiteral("/f4"))});
    // Three run at once; the fourth waits at status 0, and each of the four got a {0,0} on being
    // requested.
    EXPECT_EQ(m->runningCount(), 3);
    EXPECT_EQ(status(QStringLiteral("4")), 0);
    EXPECT_EQ(events(), QList<Event>({{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // Waits for two finishes: f1, then f4 in the place f1 freed.
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 2; }));
    // Four for the requests, one for the fourth's start; it started only after the first ended.
    EXPECT_EQ(count({0, 0}), 5);
    const QList<Event> ev = events();
    // The first finish must come before the fourth's start event.
    EXPECT_LT(ev.indexOf({3, 1}), ev.lastIndexOf({0, 0}));
    // 2 is finished, 1 still running.
    EXPECT_EQ(status(QStringLiteral("1")), 2);
    EXPECT_EQ(status(QStringLiteral("4")), 2);
    EXPECT_EQ(status(QStringLiteral("2")), 1);
    EXPECT_EQ(readFile(QDir(downloads()).filePath(QStringLiteral("1.mp4"))), kBody);
    // After both finishes the two stalled downloads still run.
    EXPECT_EQ(m->runningCount(), 2);
}

TEST_F(DownloadFixture, ARequestForARunningFileChangesNothingAndAFinishedOneStartsAgainUnderAFreeName)
{
    server.route(QStringLiteral("/slow"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    server.route(QStringLiteral("/done"), FakeReply::file(kBody));
    request({file(QStringLiteral("s"), QStringLiteral("/slow")), file(QStringLiteral("d"), QStringLiteral("/done"))});
    // "d" finishes while "s" stays stalled and running.
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 1; }));
    const int before = calls.size();
    // Running: neither status 1 nor 0 in the request touches its row or queues it again.
    request({file(QStringLiteral("s"), QStringLiteral("/slow"), QString(), 1)});
    request({file(QStringLiteral("s"), QStringLiteral("/slow"), QString(), 0)});
    // Not even a start event was sent for the re-requests.
    EXPECT_EQ(calls.size(), before);
    EXPECT_EQ(status(QStringLiteral("s")), 1);
    // The re-requests left the queue count as it was.
    EXPECT_EQ(m->queuedCount(), 1);
    // The same file twice in one request is queued once.
    request({file(QStringLiteral("d"), QStringLiteral("/done")), file(QStringLiteral("d"), QStringLiteral("/done"))});
    // Three starts in all: the first two files, and one for "d" requested twice.
    EXPECT_EQ(count({0, 0}), 3);
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 2; }));
    // Never resumed: from zero, and the first copy is kept.
    EXPECT_EQ(readFile(QDir(downloads()).filePath(QStringLiteral("d.mp4"))), kBody);
    EXPECT_EQ(readFile(QDir(downloads()).filePath(QStringLiteral("d (1).mp4"))), kBody);
    // The row now points at the second copy.
    EXPECT_EQ(m->table().rowsWithIds({QStringLiteral("d")}).first().LocalPath, QDir(downloads()).filePath(QStringLiteral("d (1).mp4")));
}

TEST_F(DownloadFixture, CancellingTheSecondOfThreeDropsItAndStartsTheFourth)
{
    for (const char *r : {"/a", "/b", "/c"})
        server.route(QLatin1String(r), FakeReply::partial(FakeReply::Stall, kBody, 10));
    server.route(QStringLiteral("/d"), FakeReply::file(kBody));
    request({file(QStringLiteral("a"), QStringLiteral("/a")), file(QStringLiteral("b"), QStringLiteral("/b")),
             file(QStringLiteral("c"), QStringLiteral("/c")), file(QStringLiteral("d"), QStringLiteral("/d"))});
    // Only what follows the cancel is kept in the events.
    calls.clear();
    m->CancleDownloadFile(QStringLiteral("b"));
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 1; }));
    const QList<Event> ev = events();
    ASSERT_GE(ev.size(), 4);
    EXPECT_EQ(ev.first(), Event(0, 0));  // the fourth started as the second left the queue
    // The cancel's {4,1} comes before the cancelled download's own {3,2}.
    EXPECT_LT(ev.indexOf({4, 1}), ev.indexOf({3, 2}));
    // The cancelled row is gone, the fourth finished, the first is still running.
    EXPECT_EQ(status(QStringLiteral("b")), -1);
    EXPECT_EQ(status(QStringLiteral("d")), 2);
    EXPECT_EQ(status(QStringLiteral("a")), 1);
}

TEST_F(DownloadFixture, CancelAllWithoutTasksDropsTheUnfinishedRowsOnly)
{
    auto &t = m->table();
    // One row of this user at each of the statuses 0, 1, 4, 2 and 3, with no task running.
    const qint64 statuses[] = {0, 1, 4, 2, 3};
    for (qint64 s : statuses) {
        TRVFileModel r;
        r.FileId = QStringLiteral("r%1").arg(s);
        r.Status = s;
        r.UserId = QStringLiteral("100001");
        t.insertIfAbsent(r);
    }
    // A blank id, here one space, cancels all: the rows at 0, 1 and 4 are dropped with one {4,1}
    // each, then a single {4,0}, and the rows at 2 and 3 stay.
    m->CancleDownloadFile(QStringLiteral(" "));
    EXPECT_EQ(events(), QList<Event>({{4, 1}, {4, 1}, {4, 1}, {4, 0}}));
    QStringList left;
    for (const auto &r : t.allRows())
        left << r.FileId;
    EXPECT_EQ(left, (QStringList{QStringLiteral("r2"), QStringLiteral("r3")}));
}

TEST_F(DownloadFixture, CancelAllWithTasksEndsEveryDownload)
{
    server.route(QStringLiteral("/s"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    request({file(QStringLiteral("a"), QStringLiteral("/s")), file(QStringLiteral("b"), QStringLiteral("/s")),
             file(QStringLiteral("c"), QStringLiteral("/s")), file(QStringLiteral("d"), QStringLiteral("/s"))});
    calls.clear();
    // An empty id cancels all four, three running and one queued: one {4,1} each, {4,0} last, then
    // each running task ends with {3,2}, the queue empties and the table is left with no rows.
    m->CancleDownloadFile(QString());
    EXPECT_EQ(count({4, 1}), 4);
    EXPECT_EQ(events().last(), Event(4, 0));
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 4; }));
    EXPECT_EQ(m->queuedCount(), 0);
    EXPECT_TRUE(m->table().allRows().isEmpty());
}

TEST_F(DownloadFixture, SignOutCancelsEveryDownloadAndKeepsTheRowsAtFour)
{
    server.route(QStringLiteral("/s"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    request({file(QStringLiteral("a"), QStringLiteral("/s")), file(QStringLiteral("b"), QStringLiteral("/s")),
             file(QStringLiteral("c"), QStringLiteral("/s")), file(QStringLiteral("d"), QStringLiteral("/s"))});
    // Signing out ends every download with {3,2} and keeps the rows, all at 4.
    NotificationCenter::defaultCenter().post(QStringLiteral("Logout_Notification"));
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 4; }));
    for (const char *id : {"a", "b", "c", "d"})
        EXPECT_EQ(status(QLatin1String(id)), 4) << id;
    EXPECT_EQ(count({0, 0}), 4);  // the waiting one was not started on the way out
}

TEST_F(DownloadFixture, RestartListsInterruptedRowsAndMarksMissingFiles)
{
    // The only file that exists; the other finished rows name deleted.mp4, which is never written.
    const QString kept = QDir(downloads()).filePath(QStringLiteral("kept.mp4"));
    writeFile(kept, "x");
    auto &t = m->table();
    for (int i = 0; i < 12; ++i) {
        TRVFileModel r;
        // Ids f00 to f11 whose update times rise one second apart, so f11 is the newest.
        r.FileId = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        r.Status = 2;
        r.UserId = QStringLiteral("100001");
        r.UpdateTime = QStringLiteral("2026-01-01 10:00:%1").arg(i, 2, 10, QLatin1Char('0'));
        r.LocalPath = i == 11 ? kept : QDir(downloads()).filePath(QStringLiteral("deleted.mp4"));
        t.insertIfAbsent(r);
    }
    // A row left at 1, as after a process that stopped mid-download.
    TRVFileModel running;
    running.FileId = QStringLiteral("run");
    running.Status = 1;
    running.UserId = QStringLiteral("100001");
    t.insertIfAbsent(running);
    // make() reopens the same database; its setUp turns the row at 1 into 4 and the finished rows
    // whose file is missing into 3.
    m = make();  // the next start
    // "0" lists the unfinished rows: only "run", now at 4.
    const QJsonArray unfinished = QJsonDocument::fromJson(m->GetDownloadList(QStringLiteral("0")).toUtf8()).array();
    ASSERT_EQ(unfinished.size(), 1);
    EXPECT_EQ(unfinished[0].toObject().value(QStringLiteral("Status")).toInt(), 4);
    // Every column under its name.
    EXPECT_EQ(unfinished[0].toObject().keys().size(), TRVFileModel::columnNames().size());
    // A page lists the newest first: f11, whose file exists and so stays at 2, then f10 at 3.
    const QJsonArray page = QJsonDocument::fromJson(m->GetDownloadList(QStringLiteral(R"({"pageSize":10,"pageIndex":0})")).toUtf8()).array();
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page[0].toObject().value(QStringLiteral("FileId")).toString(), QStringLiteral("f11"));
    EXPECT_EQ(page[0].toObject().value(QStringLiteral("Status")).toInt(), 2);
    EXPECT_EQ(page[1].toObject().value(QStringLiteral("Status")).toInt(), 3);
    EXPECT_EQ(status(QStringLiteral("f00")), 3);  // set-up already marked it
    // The size as text works too; page 1 of size 10 holds the last two, f01 then f00.
    EXPECT_EQ(rowsJsonIds(m->GetDownloadList(QStringLiteral(R"({"pageSize":"10","pageIndex":1})"))),
              (QStringList{QStringLiteral("f01"), QStringLiteral("f00")}));
    // A page past the rows answers an empty string, not an empty array.
    EXPECT_EQ(m->GetDownloadList(QStringLiteral(R"({"pageSize":10,"pageIndex":5})")), QString());
    // Text that is neither "0" nor an object lists all 13 rows.
    EXPECT_EQ(rowsJsonIds(m->GetDownloadList(QStringLiteral("anything"))).size(), 13);
    // getFileStatus: quoted ids; a finished row whose file went is answered 3 without changing it.
    QFile::remove(kept);
    // The ids are read as parseIdList reads them; "nope" has no row, so two rows answer.
    const QJsonArray st = QJsonDocument::fromJson(m->getFileStatus(QStringLiteral("'f11', 'run' ,,'nope'")).toUtf8()).array();
    ASSERT_EQ(st.size(), 2);
    EXPECT_EQ(st[0].toObject().value(QStringLiteral("Status")).toInt(), 3);
    EXPECT_EQ(status(QStringLiteral("f11")), 2);
    // With no row at all the answer is an empty string.
    EXPECT_EQ(m->getFileStatus(QStringLiteral("'nope'")), QString());
}

TEST_F(DownloadFixture, LocalNamesComeFromTheServerElseThePageAndNeverReplaceAFile)
{
    // An existing file the "taken" case must not overwrite.
    writeFile(QDir(downloads()).filePath(QStringLiteral("taken.mp4")), "mine");
    struct Case { const char *id; QByteArray disposition; const char *pageName; const char *expected; };
    // Per case: the server's name, its directories stripped, the page's name when the server gives
    // none, a numbered name beside an existing file, a control character as "_", the extended
    // UTF-8 name, a leading dot dropped, and bidirectional controls removed.
    const Case cases[] = {
        {"plain", "attachment; filename=\"server.mp4\"", "page.mp4", "server.mp4"},
        {"dirs", "attachment; filename=\"../../etc/evil.mp4\"", "page.mp4", "evil.mp4"},
        {"none", {}, "page-name.mp4", "page-name.mp4"},
        {"pagedirs", {}, "../up/../../sneaky.mp4", "sneaky.mp4"},
        {"taken", "attachment; filename=taken.mp4", "x.mp4", "taken (1).mp4"},
        {"control", "attachment; filename=\"a\x01" "b.mp4\"", "x.mp4", "a_b.mp4"},
        {"utf8", "attachment; filename=\"x.mp4\"; filename*=UTF-8''%E5%BD%95%E5%83%8F.mp4", "y.mp4", "录像.mp4"},
        {"hidden", "attachment; filename=\".bashrc\"", "x.mp4", "bashrc"},
        // Bidirectional controls would show "\u202Efdp.exe.mp4" as "4pm.exe.pdf": removed.
        {"bidi", "attachment; filename=\"\xE2\x80\xAE" "fdp.exe.mp4\"", "x.mp4", "fdp.exe.mp4"},
        {"bidipage", {}, "\xE2\x81\xA6rec\xE2\x80\x8F.mp4\xE2\x81\xA9", "rec.mp4"},
    };
    QList<QJsonObject> files;
    for (const Case &c : cases) {
        // Each route serves its own id as the body, so a file's contents tell which download wrote
        // it.
        server.route(QStringLiteral("/") + QLatin1String(c.id), FakeReply::file(QByteArray(c.id), c.disposition));
        files << file(QLatin1String(c.id), QStringLiteral("/") + QLatin1String(c.id), QString::fromUtf8(c.pageName));
    }
    request(files);
    // Waits until all eleven have finished.
    ASSERT_TRUE(settle([&] { return count({3, 1}) == int(std::size(cases)); }));
    for (const Case &c : cases) {
        const QString expected = QDir(downloads()).filePath(QString::fromUtf8(c.expected));
        EXPECT_EQ(m->table().rowsWithIds({QLatin1String(c.id)}).first().LocalPath, expected) << c.id;
        EXPECT_EQ(readFile(expected), QByteArray(c.id)) << c.id;
    }
    // The existing file kept its contents, and the "../../etc" name wrote nothing outside
    // Downloads.
    EXPECT_EQ(readFile(QDir(downloads()).filePath(QStringLiteral("taken.mp4"))), QByteArray("mine"));
    EXPECT_FALSE(QFile::exists(QDir(TestSupport::homeDir()).filePath(QStringLiteral("etc/evil.mp4"))));
}

TEST_F(DownloadFixture, FaultsEndWithFourAndLeaveNoPartialFile)
{
    // One route cuts the connection after 100 bytes, one drops it, one answers 500; each must fail
    // with {3,2} and status 4.
    server.route(QStringLiteral("/cut"), FakeReply::partial(FakeReply::Cut, kBody, 100));
    server.route(QStringLiteral("/drop"), FakeReply::drop());
    server.route(QStringLiteral("/err"), FakeReply::json("{}", 500));
    request({file(QStringLiteral("cut"), QStringLiteral("/cut")), file(QStringLiteral("drop"), QStringLiteral("/drop")),
             file(QStringLiteral("err"), QStringLiteral("/err"))});
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 3; }));
    for (const char *id : {"cut", "drop", "err"})
        EXPECT_EQ(status(QLatin1String(id)), 4) << id;
    // No file is left in Downloads and no "download-*" temporary in the cache folder.
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(Paths::cacheDir()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty());
    // A stall past the time-out: the same outcome, no hang.
    server.route(QStringLiteral("/stall"), FakeReply::partial(FakeReply::Stall, kBody, 10));
    request({file(QStringLiteral("stall"), QStringLiteral("/stall"))});
    ASSERT_EQ(status(QStringLiteral("stall")), 1);
    settle([] { return false; }, 300);  // the head and the first bytes arrive
    // Moves virtual time 30000 ms on, past the time-out, which fails the stalled download.
    TestSupport::scheduler().advance(30000);
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 4; }));
    EXPECT_EQ(status(QStringLiteral("stall")), 4);
    // No download is left running.
    EXPECT_EQ(m->runningCount(), 0);
}

TEST_F(DownloadFixture, BadRequestsAreIgnoredOrRefused)
{
    // Empty text, non-JSON, an object, cut JSON and null, then an empty array: none of them makes
    // a call or a row.
    for (const char *bad : {"", "not json", "{\"FileId\":\"x\"}", "[1,2", "null"})
        m->DownloadCloudFiles(QLatin1String(bad));
    m->DownloadCloudFiles(QStringLiteral("[]"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(m->table().allRows().isEmpty());
    // A local or unknown address is never fetched.
    QJsonObject local = file(QStringLiteral("local"), QString());
    local.insert(QStringLiteral("Path"), QStringLiteral("file:///etc/passwd"));
    request({local});
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 1; }));
    EXPECT_EQ(status(QStringLiteral("local")), 4);
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files).isEmpty());
    // Other schemes with a host (and http without one) are refused before anything is asked.
    server.route(QStringLiteral("/x"), FakeReply::file(kBody));
    // The server's host and port, to build addresses that would reach it under other schemes.
    const QString hostPort = server.baseUrl().mid(int(qstrlen("http://")));
    const QStringList refused = {QStringLiteral("ftp://") + hostPort + QStringLiteral("/x"),
                                 QStringLiteral("smb://") + hostPort + QStringLiteral("/x"),
                                 QStringLiteral("httpx://") + hostPort + QStringLiteral("/x"),
                                 QStringLiteral("http:///x")};
    QList<QJsonObject> others;
    for (const QString &address : refused) {
        QJsonObject f = file(QStringLiteral("other%1").arg(others.size()), QString());
        f.insert(QStringLiteral("Path"), address);
        others << f;
    }
    // Catches the log so the refusal messages can be counted.
    auto log = LogCatcher::install();
    request(others);
    // One failure for each refused address, on top of the local one.
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 1 + refused.size(); }));
    EXPECT_EQ(log->lines().filter(QStringLiteral("not an http or https address")).size(), refused.size()) << log->all().toStdString();
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_EQ(status(QStringLiteral("other%1").arg(i)), 4) << refused.at(i).toStdString();
    settle([] { return false; }, 200);  // a request, had one been made, had time to arrive
    // The server saw no request at all.
    EXPECT_TRUE(server.requests().isEmpty());
    // The same host over http is fetched (the refusals are the scheme's).
    request({file(QStringLiteral("http"), QStringLiteral("/x"))});
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 1; }));
}

// An HTTP error comes with the head, before any byte of the file: the download fails there, at
// the progress it had (none), without waiting for the error's body. The 500's page never ends
// (its connection stays open and silent after a part): only the head can end this download (the
// virtual time-out never runs here).
TEST_F(DownloadFixture, AnHttpErrorFailsTheDownloadAtItsHeadWithNoProgress)
{
    // 64 KiB sent in 8192-byte parts under status 500 and an HTML type, then the connection
    // stalls.
    FakeReply endless = FakeReply::partial(FakeReply::Stall, QByteArray(64 * 1024, 'e'), 8192);
    endless.status = 500;
    endless.contentType = "text/html; charset=utf-8";
    server.route(QStringLiteral("/err"), endless);
    // A 404 with a short, complete HTML body.
    server.route(QStringLiteral("/gone"), FakeReply::html("<h1>gone</h1>", 404));
    request({file(QStringLiteral("err"), QStringLiteral("/err")), file(QStringLiteral("gone"), QStringLiteral("/gone"))});
    ASSERT_TRUE(settle([&] { return count({3, 2}) == 2; }));
    for (const char *id : {"err", "gone"}) {
        SCOPED_TRACE(id);
        // Each ends with one row at Failed, 0 bytes and no local path, and any progress report for
        // it says 0.
        const auto rows = m->table().rowsWithIds({QLatin1String(id)});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().Status, TRVFileModel::Failed);
        EXPECT_EQ(rows.first().DownloadBytes, 0);
        EXPECT_TRUE(rows.first().LocalPath.isEmpty());
        for (const QJsonObject &p : progress(QLatin1String(id)))
            EXPECT_EQ(p.value(QStringLiteral("downloadValue")).toInt(), 0) << "no progress from an error's body";
    }
    // Neither finished.
    EXPECT_EQ(count({3, 1}), 0);
    EXPECT_TRUE(QDir(downloads()).entryList(QDir::Files).isEmpty());
    // The list the page shows: both interrupted at 0 bytes.
    const QJsonArray listed = QJsonDocument::fromJson(m->GetDownloadList(QStringLiteral("0")).toUtf8()).array();
    ASSERT_EQ(listed.size(), 2);
    for (const QJsonValue &v : listed) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("Status")).toInt(), 4);
        EXPECT_EQ(v.toObject().value(QStringLiteral("DownloadBytes")).toInt(), 0);
    }
}

TEST_F(DownloadFixture, ProgressIsThrottledAndTheLastOneAlwaysArrives)
{
    // 3 MiB, so the body arrives over many reads and would give many progress reports without
    // throttling.
    const QByteArray big(3 * 1024 * 1024, 'b');
    server.route(QStringLiteral("/big"), FakeReply::file(big));
    request({file(QStringLiteral("big"), QStringLiteral("/big"))});
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 1; }));
    const auto p = progress(QStringLiteral("big"));
    // Virtual time stood still: the first report, then only the last one (one when both are one).
    ASSERT_GE(p.size(), 1);
    ASSERT_LE(p.size(), 2);
    // The last report says 100 and its completed equals the byte count; the row records every
    // byte.
    EXPECT_EQ(p.last().value(QStringLiteral("downloadValue")).toInt(), 100);
    EXPECT_EQ(p.last().value(QStringLiteral("completed")).toDouble(), double(big.size()));
    EXPECT_EQ(m->table().rowsWithIds({QStringLiteral("big")}).first().DownloadBytes, big.size());
    // The last progress precedes {3,1}.
    int lastProgress = -1, done = -1;
    // Finds the index of the last progress report and of the last Event 3 among all calls.
    for (int i = 0; i < calls.size(); ++i) {
        if (calls[i].first == QLatin1String("RefreshDownloadFileStatus"))
            lastProgress = i;
        if (calls[i].first == QLatin1String("handCallBack") && calls[i].second.value(QStringLiteral("Event")).toInt() == 3)
            done = i;
    }
    EXPECT_LT(lastProgress, done);
}

TEST_F(DownloadFixture, DeletingRowsLeavesFilesOnDisk)
{
    server.route(QStringLiteral("/a"), FakeReply::file(kBody));
    server.route(QStringLiteral("/b"), FakeReply::file(kBody));
    request({file(QStringLiteral("a"), QStringLiteral("/a")), file(QStringLiteral("b"), QStringLiteral("/b"))});
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 2; }));
    calls.clear();
    // A delete by id and one with a blank id, which takes every row, each answer {1,1}; the rows
    // go while both files stay.
    m->DeleteDownloadedFile(QStringLiteral("a"));
    m->DeleteDownloadedFile(QStringLiteral("   "));
    EXPECT_EQ(events(), QList<Event>({{1, 1}, {1, 1}}));
    EXPECT_TRUE(m->table().allRows().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(downloads()).filePath(QStringLiteral("a.mp4"))));
    EXPECT_TRUE(QFile::exists(QDir(downloads()).filePath(QStringLiteral("b.mp4"))));
    // A table that cannot be used: the delete failed, {1,2}, by id too.
    auto broken = make(QStringLiteral("bad id"));
    calls.clear();
    broken->DeleteDownloadedFile(QStringLiteral("a"));
    broken->DeleteDownloadedFile(QString());
    EXPECT_EQ(events(), QList<Event>({{1, 2}, {1, 2}}));
}

TEST_F(DownloadFixture, RevealsOnlyThisUsersDownloadsInsideTheDownloadsFolder)
{
    server.route(QStringLiteral("/a"), FakeReply::file(kBody));
    request({file(QStringLiteral("a"), QStringLiteral("/a"))});
    ASSERT_TRUE(settle([&] { return count({3, 1}) == 1; }));
    // The one file this user downloaded through the manager.
    const QString got = QDir(downloads()).filePath(QStringLiteral("a.mp4"));
    // Outside Downloads, though a row names it; in Downloads, though no row names it; a link out.
    const QString outside = QDir(TestSupport::homeDir()).filePath(QStringLiteral("outside.mp4"));
    writeFile(outside, "o");
    TRVFileModel r;
    r.FileId = QStringLiteral("o");
    r.Status = 2;
    r.UserId = QStringLiteral("100001");
    r.LocalPath = outside;
    m->table().insertIfAbsent(r);
    const QString stranger = QDir(downloads()).filePath(QStringLiteral("stranger.mp4"));
    writeFile(stranger, "s");
    const QString link = QDir(downloads()).filePath(QStringLiteral("link.mp4"));
    // link.mp4 in Downloads is a symbolic link to the file outside, under row "l".
    ASSERT_TRUE(QFile::link(outside, link));
    r.FileId = QStringLiteral("l");
    r.LocalPath = link;
    m->table().insertIfAbsent(r);
    // A folder beside Downloads whose name starts with it ("Downloads-x") is not inside it.
    const QString besideDir = downloads() + QStringLiteral("-x");
    ASSERT_TRUE(QDir().mkpath(besideDir));
    const QString beside = QDir(besideDir).filePath(QStringLiteral("b.mp4"));
    writeFile(beside, "b");
    r.FileId = QStringLiteral("b");
    r.LocalPath = beside;
    m->table().insertIfAbsent(r);
    // Each is refused, all with the id "o": outside Downloads, in it without a row, a link leading
    // out, beside it, empty, and a relative path.
    for (const QString &p : {outside, stranger, link, beside, QString(), QStringLiteral("../../etc/passwd")})
        m->OpenDownloadFile(p, QStringLiteral("o"));
    settle([] { return false; }, 300);  // what would have been opened had time to be
    // Nothing was opened for any of them.
    EXPECT_TRUE(desktop.urls.isEmpty());
    // The file manager does not answer here: its folder opens.
    m->OpenDownloadFile(got, QStringLiteral("a"));
    ASSERT_TRUE(settle([&] { return !desktop.urls.isEmpty(); }));
    // The folder opened is Downloads, in canonical form.
    EXPECT_EQ(desktop.paths(), QStringList{QFileInfo(downloads()).canonicalFilePath()});
}

// ---------------------------------------------------------------- killed and full-disk children

// Child: a download runs (stalled after some bytes), then the process is killed.
TEST_F(DownloadFixture, DISABLED_ChildKilledMidDownload)
{
    // The database path comes from the parent through the environment; run on its own, the test
    // fails here.
    const QString dbFile = qEnvironmentVariable("TRV_CHILD_DB");
    ASSERT_FALSE(dbFile.isEmpty());
    // A manager whose calls go nowhere; four downloads of 1 MiB sent in 64 KiB parts that stall,
    // so three run and one waits.
    auto d = std::make_unique<TRVDownloadManager>(QStringLiteral("100001"), [](const QString &, const QString &) {}, nullptr, dbFile);
    d->setUp();
    server.route(QStringLiteral("/s"), FakeReply::partial(FakeReply::Stall, QByteArray(1 << 20, 's'), 65536));
    QJsonArray a;
    a.append(file(QStringLiteral("k1"), QStringLiteral("/s")));
    a.append(file(QStringLiteral("k2"), QStringLiteral("/s")));
    a.append(file(QStringLiteral("k3"), QStringLiteral("/s")));
    a.append(file(QStringLiteral("k4"), QStringLiteral("/s")));
    d->DownloadCloudFiles(QString::fromUtf8(QJsonDocument(a).toJson()));
    // k1 is at 1 before the kill.
    ASSERT_EQ(d->table().rowsWithIds({QStringLiteral("k1")}).value(0).Status, 1);
    settle([] { return false; }, 300);  // under way
    // SIGKILL ends the process at once with no clean-up, leaving the table as it stood
    // mid-download.
    std::raise(SIGKILL);
}

TEST_F(DownloadFixture, AProcessKilledMidDownloadLeavesAWholeTableAndTheNextStartMarksItsRowsFour)
{
    const QString dbFile = QDir(TestSupport::homeDir()).filePath(QStringLiteral("Documents/child.sqlite"));
    QProcess child;
    QProcessEnvironment env = TestSupport::childEnvironment();
    env.insert(QStringLiteral("TRV_CHILD_DB"), dbFile);
    child.setProcessEnvironment(env);
    // Runs only the child test in a new process of this binary; gtest runs a DISABLED_ test only
    // with --gtest_also_run_disabled_tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DownloadFixture.DISABLED_ChildKilledMidDownload"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A killed child ends as a crash; otherwise its output is shown.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    {
        // Opened directly, the table passes its integrity check and holds three rows at 1 and one
        // at 0, as the child left them.
        TRVFileTable t(dbFile, QStringLiteral("100001"));
        ASSERT_TRUE(t.integrityCheck());
        QList<qint64> st;
        for (const auto &r : t.allRows())
            st << r.Status;
        EXPECT_EQ(st, (QList<qint64>{1, 1, 1, 0}));
    }
    // A new manager's setUp on that table turns all four rows into 4.
    auto d = std::make_unique<TRVDownloadManager>(QStringLiteral("100001"), [](const QString &, const QString &) {}, nullptr, dbFile);
    d->setUp();
    for (const auto &r : d->table().allRows())
        EXPECT_EQ(r.Status, 4) << r.FileId.toStdString();
}

// Child: the file size limit stands for a full disk (the signal it raises is ignored, so the
// write fails as on a full disk).
TEST_F(DownloadFixture, DISABLED_ChildWithAFileSizeLimit)
{
    // With SIGXFSZ ignored, a write past the 256 KiB limit fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim{256 * 1024, 256 * 1024};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    // The 2 MiB file passes the limit and must fail; the 4096-byte one fits.
    server.route(QStringLiteral("/big"), FakeReply::file(QByteArray(2 * 1024 * 1024, 'b')));
    server.route(QStringLiteral("/small"), FakeReply::file(kBody));
    request({file(QStringLiteral("big"), QStringLiteral("/big")), file(QStringLiteral("small"), QStringLiteral("/small"))});
    // Waits until both have ended, either way.
    ASSERT_TRUE(settle([&] { return count({3, 2}) + count({3, 1}) == 2; }));
    EXPECT_EQ(count({3, 2}), 1);
    EXPECT_EQ(status(QStringLiteral("big")), 4);
    EXPECT_EQ(status(QStringLiteral("small")), 2);
    // Only small.mp4 is left, and no temporary in the cache folder.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files), QStringList{QStringLiteral("small.mp4")});
    EXPECT_TRUE(QDir(Paths::cacheDir()).entryList({QStringLiteral("download-*")}, QDir::Files).isEmpty());
}

TEST(DownloadManagerFaults, AFullDiskEndsTheDownloadWithFourAndRemovesThePartialFile)
{
    QProcess child;
    child.setProcessEnvironment(TestSupport::childEnvironment());
    // Merged channels, so the child's whole output appears in the failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DownloadFixture.DISABLED_ChildWithAFileSizeLimit"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A filter that matched nothing would also exit 0, so the child must report one passed test.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// ---------------------------------------------------------------- through the file page's bridge

class FilePageBridge : public BridgeFixture
{
};

TEST_F(FilePageBridge, ThePageRequestsADownloadAndHearsItsEventsAndProgress)
{
    FakeHttpServer server;
    // The server names the file rec.mp4 while the page calls it p1.mp4, so the local path shows
    // the server's name won.
    server.route(QStringLiteral("/r"), FakeReply::file(kBody, "attachment; filename=\"rec.mp4\""));
    // true gives the bridge a download manager; false gives none, as the next test checks.
    make(true);
    // The page defines the two functions the manager calls: events are collected, and the last
    // progress is kept.
    show(QStringLiteral("var ev = []; function handCallBack(t) { ev.push(JSON.parse(t)); }"
                        "function RefreshDownloadFileStatus(t) { window.prog = JSON.parse(t); }"),
         TRVPageAddress::pageUrl(QStringLiteral("file")));
    js(QStringLiteral("app.DownloadCloudFiles(JSON.stringify([{FileId: 'p1', FileName: 'p1.mp4', FileSize: 4096, Path: '%1/r'}]))")
           .arg(server.baseUrl()));
    // A start and a finish, as JSON text the page parses.
    ASSERT_TRUE(DownloadFixture::settle([&] { return js(QStringLiteral("ev.length")).toInt() == 2; }));
    EXPECT_EQ(js(QStringLiteral("JSON.stringify(ev)")).toString(),
              QStringLiteral(R"([{"Event":0,"EventValue":0},{"Event":3,"EventValue":1}])"));
    EXPECT_EQ(js(QStringLiteral("prog.FileId + ':' + prog.downloadValue + ':' + prog.completed")).toString(),
              QStringLiteral("p1:100:4096"));
    EXPECT_EQ(js(QStringLiteral("JSON.parse(app.getFileStatus(\"'p1'\"))[0].LocalPath")).toString(),
              QDir(downloads()).filePath(QStringLiteral("rec.mp4")));
    // Nothing unfinished is left, so the answer is an empty string.
    EXPECT_EQ(js(QStringLiteral("app.GetDownloadList('0')")).toString(), QString());
    // An array handed as such works as its JSON text does.
    js(QStringLiteral("app.DownloadCloudFiles([{FileId: 'p2', Path: '%1/r'}])").arg(server.baseUrl()));
    ASSERT_TRUE(DownloadFixture::settle([&] { return js(QStringLiteral("ev.length")).toInt() == 4; }));
    // The second download got a numbered name beside the first.
    EXPECT_TRUE(QFile::exists(QDir(downloads()).filePath(QStringLiteral("rec (1).mp4"))));
}

TEST_F(FilePageBridge, OtherPagesHaveNoDownloads)
{
    FakeHttpServer server;
    server.route(QStringLiteral("/r"), FakeReply::file(kBody));
    // Without a manager the bridge's download calls make no event and no request, and the list
    // answer is empty.
    TRVJSOCHelper *h = make(false);
    EXPECT_EQ(h->downloadManager(), nullptr);
    show(QStringLiteral("var ev = []; function handCallBack(t) { ev.push(t); }"));
    js(QStringLiteral("app.DownloadCloudFiles(JSON.stringify([{FileId: 'p1', Path: '%1/r'}]))").arg(server.baseUrl()));
    DownloadFixture::settle([] { return false; }, 300);
    EXPECT_EQ(js(QStringLiteral("ev.length")).toInt(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(js(QStringLiteral("app.GetDownloadList('x')")).toString(), QString());
}
