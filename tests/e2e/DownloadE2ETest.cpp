// Cloud-recording downloads against devservice over verified HTTPS: each kind of fault on the
// file (error status, malformed body, dropped connection, a delay past the time-out, a body cut
// or stalled half-way) ends as the download manager promises, with no hang and no row left at 1;
// the suggested names land as one component inside Downloads.

#include "DevserviceFixture.h"

#include "core/Configuration.h"
#include "core/TRVFileTable.h"
#include "core/TRVGetConfig.h"
#include "main/TRVDownloadManager.h"
#include "platform/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace {

class DownloadE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TRVGetConfig::readConfig();
        ASSERT_EQ(controlJson(QStringLiteral("reset")).value(QStringLiteral("ok")), QJsonValue(true));
        m = std::make_unique<TRVDownloadManager>(
            Demo::kUserId, [this](const QString &fn, const QString &json) {
                if (fn == QLatin1String("handCallBack")) {
                    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
                    events << qMakePair(o.value(QStringLiteral("Event")).toInt(), o.value(QStringLiteral("EventValue")).toInt());
                }
            });
        m->setUp();
    }
    void TearDown() override
    {
        m.reset();
        DevserviceFixture::TearDown();
    }
    void request(const QString &id, const QString &pathAndQuery, const QString &name = QStringLiteral("page.mp4"))
    {
        const QJsonObject f{{QStringLiteral("FileId"), id},
                            {QStringLiteral("FileName"), name},
                            {QStringLiteral("Path"), API::domain() + pathAndQuery}};
        m->DownloadCloudFiles(QString::fromUtf8(QJsonDocument(QJsonArray{f}).toJson()));
    }
    bool ended(int n, int ms = 15000)
    {
        return QTest::qWaitFor([&] {
            TestSupport::scheduler().runPending();
            return events.count(qMakePair(3, 1)) + events.count(qMakePair(3, 2)) >= n;
        }, ms);
    }
    qint64 status(const QString &id) { return m->table().rowsWithIds({id}).value(0).Status; }

    std::unique_ptr<TRVDownloadManager> m;
    /// How many requests for /files/test.mp4 devservice has recorded (counted as each arrives,
    /// before any injected fault or pause).
    int testFileRequests()
    {
        return controlJson(QStringLiteral("files"), {}, true).value(QStringLiteral("requests")).toObject().value(QStringLiteral("test.mp4")).toInt();
    }

    QList<QPair<int, int>> events;
};

}  // namespace

TEST_F(DownloadE2E, EachFaultEndsTheDownloadWithoutAHang)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> fault;
        const char *query;
        bool advancePastTimeOut;
        qint64 status;
    };
    const QList<Case> cases = {
        {"whole file", {}, "", false, 2},
        {"error status", {{"kind", "error"}, {"status", "503"}}, "", false, 4},
        {"malformed body (still a body: saved)", {{"kind", "malformed"}}, "", false, 2},
        {"dropped connection", {{"kind", "drop"}}, "", false, 4},
        {"delay past the time-out", {{"kind", "delay"}, {"ms", "3000"}}, "", true, 4},
        {"cut half-way", {}, "?speed=cut&size=300000", false, 4},
        {"stalled half-way", {}, "?speed=stall&size=300000", true, 4},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fault.isEmpty()) {
            auto f = c.fault;
            f.append(qMakePair(QStringLiteral("path"), QStringLiteral("files/test.mp4")));
            controlJson(QStringLiteral("fault"), f);
        }
        const QString id = QStringLiteral("e2e-%1").arg(++n);
        const int requestsBefore = testFileRequests();
        request(id, QStringLiteral("/files/test.mp4") + QLatin1String(c.query));
        if (c.advancePastTimeOut) {
            // The request is out once devservice has recorded it (virtual time stands still
            // meanwhile); the time-out then ends it, whether or not the first half came in.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                TestSupport::scheduler().runPending();
                return testFileRequests() > requestsBefore;
            }, 15000));
            TestSupport::scheduler().advance(30000);
        }
        ASSERT_TRUE(ended(n)) << c.name;
        EXPECT_EQ(status(id), c.status);
        EXPECT_EQ(m->runningCount(), 0);
    }
    for (const TRVFileModel &r : m->table().allRows())
        EXPECT_NE(r.Status, 1) << r.FileId.toStdString();
    EXPECT_EQ(events.count(qMakePair(3, 1)), 2);
    // Nothing partial is left behind: only the two whole files.
    EXPECT_EQ(QDir(Paths::downloadsDir()).entryList(QDir::Files).size(), 2);
    controlJson(QStringLiteral("reset"));  // ends the stalled answer's pause
}

TEST_F(DownloadE2E, SuggestedNamesStayInsideDownloadsAndNeverReplaceAFile)
{
    if (setUpStopped())
        return;
    request(QStringLiteral("a"), QStringLiteral("/files/test.mp4?kind=dirs&size=1000"));
    request(QStringLiteral("b"), QStringLiteral("/files/test.mp4?kind=collide&size=1000"));
    request(QStringLiteral("d"), QStringLiteral("/files/test.mp4?kind=none&size=1000"), QStringLiteral("../named by page.mp4"));
    request(QStringLiteral("e"), QStringLiteral("/files/test.mp4?kind=control&size=1000"));
    ASSERT_TRUE(ended(4));
    // The same suggested name again, once the first is saved.
    request(QStringLiteral("c"), QStringLiteral("/files/test.mp4?kind=collide&size=1000"), QStringLiteral("other.mp4"));
    ASSERT_TRUE(ended(5));
    const QDir dl(Paths::downloadsDir());
    auto local = [&](const char *id) { return m->table().rowsWithIds({QLatin1String(id)}).value(0).LocalPath; };
    EXPECT_EQ(local("a"), dl.filePath(QStringLiteral("test.mp4")));
    EXPECT_EQ(local("b"), dl.filePath(QStringLiteral("recording.mp4")));
    EXPECT_EQ(local("c"), dl.filePath(QStringLiteral("recording (1).mp4")));
    EXPECT_EQ(local("d"), dl.filePath(QStringLiteral("named by page.mp4")));
    EXPECT_EQ(local("e"), dl.filePath(QStringLiteral("bad_name_.mp4")));
    const QJsonObject files = controlJson(QStringLiteral("files"), {}, true);
    EXPECT_EQ(files.value(QStringLiteral("requests")).toObject().value(QStringLiteral("test.mp4")).toInt(), 5);
    EXPECT_EQ(files.value(QStringLiteral("recordings")).toArray().size(), 5);
}
