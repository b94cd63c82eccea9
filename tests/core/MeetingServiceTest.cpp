// The service request catalogue against a loopback server: flags, messages, toasts, the fraud
// check (a failure is not a risk), the full-address calls and the log upload.

#include "FakeHttpServer.h"
#include "ServiceAnswer.h"
#include "TestSupport.h"

#include "core/HttpSessionFacts.h"
#include "core/ToastSink.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unzip.h>

namespace {

using TestSupport::captureAnswer;
using TestSupport::waitForAnswer;
using Answer = TestSupport::ServiceAnswer;

// Each test points the service's API base at the loopback server's /api and sets every listed host
// key to the server's base, so the calls reach the server. The language is set to English so the
// network error text can be compared.
struct MeetingServiceFixture : ::testing::Test
{
    FakeHttpServer server;
    void SetUp() override
    {
        HttpSessionFacts::setApiBaseOverride(server.baseUrl() + QStringLiteral("/api"));
        QJsonObject info;
        // These four hosts are set to the bare base, without /api, so their paths are routed at
        // the server root.
        for (const char *k : {"IP_SERVICE_HOST", "IP_REPORT_HOST", "LOG_UPLOAD_HOST", "COLLECT_LOG_HOST"})
            info.insert(QString::fromLatin1(k), server.baseUrl());
        Bundle::mainBundle().setInfoForTesting(info);
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    }
};

using Op = void (*)(const QVariantMap &, TRVMeetingService::Response);

TEST_F(MeetingServiceFixture, EveryOperationPostsItsPathAndAnswersItsFlag)
{
    // Each row pairs a request function with the path it must post to; four different operations
    // share /api/user/setOption.
    struct Row { Op op; const char *path; };
    const Row rows[] = {
        {&TRVMeetingService::requestIgnoreFraudDetectWithParams, "/api/user/ignoreFraudDetect"},
        {&TRVMeetingService::requestStopMeetingWithParams, "/api/meeting/end"},
        {&TRVMeetingService::requestCloseControlWithParams, "/api/meeting/closeMeetingControl"},
        {&TRVMeetingService::requestHDJoinWithParams, "/api/message/hdAttendeeJoin"},
        {&TRVMeetingService::requestAttendeeJoinWithParams, "/api/message/mediaAttendeeJoin"},
        {&TRVMeetingService::requestAutoCloudRecordWithParams, "/api/user/setOption"},
        {&TRVMeetingService::requestAutoSubtitlesWithParams, "/api/user/setOption"},
        {&TRVMeetingService::requestSubtitlesSettingWithParams, "/api/meeting/subtitleSettings"},
        {&TRVMeetingService::requestSummarySettingWithParams, "/api/meeting/summarySettings"},
        {&TRVMeetingService::requestWatermarkWithParams, "/api/user/setOption"},
        {&TRVMeetingService::requestCloseSubtitleAndSummaryWithParams, "/api/meeting/closeSubtitleAndSummary"},
        {&TRVMeetingService::requestVCodeGifWithParams, "/api/user/getVCodeGif"},
        {&TRVMeetingService::requestVerifyQrCode_urlWithParams, "/api/user/GetIdVerifyQrCode"},
        {&TRVMeetingService::requestIMToken_urlWithParams, "/api/User/GetImToken"},
        {&TRVMeetingService::requestAuthorizeAMinerWithParams, "/api/user/setOption"},
        {&TRVMeetingService::requestInMeetingSummaryWithParams, "/api/Summary/GetInMeetingSummary"},
        {&TRVMeetingService::requestSubtitleGroupWithParams, "/api/meeting/subtitleGroup"},
    };
    for (const Row &r : rows) {
        server.route(QString::fromLatin1(r.path), FakeReply::json(R"({"Code":0,"Message":"ok","Data":{"x":1}})"));
        Answer a;
        // captureAnswer fills a when the callback runs; waitForAnswer reports whether it ran, and
        // the assertion stops the test if it didn't.
        r.op({{QStringLiteral("MeetingId"), QStringLiteral("m1")}}, captureAnswer(a));
        ASSERT_TRUE(waitForAnswer(a)) << r.path;
        EXPECT_TRUE(a.flag) << r.path;
        EXPECT_EQ(a.message, QStringLiteral("ok"));
        ASSERT_TRUE(a.model);
        // The model's Data holds the reply's Data object as a map, so x reads back as 1.
        EXPECT_EQ(a.model->Data.toMap().value(QStringLiteral("x")).toInt(), 1);
        EXPECT_EQ(server.requests().last().path, QString::fromLatin1(r.path));
        // The parameters travel as a form body, so MeetingId is read back from the parsed form.
        EXPECT_EQ(server.requests().last().form().value(QStringLiteral("MeetingId")), QStringLiteral("m1"));

        // The same path is routed again to a refusal, Code 5, which must give flag false and the
        // reply's own message.
        server.route(QString::fromLatin1(r.path), FakeReply::json(R"({"Code":5,"Message":"refused"})"));
        Answer b;
        r.op({}, captureAnswer(b));
        ASSERT_TRUE(waitForAnswer(b)) << r.path;
        EXPECT_FALSE(b.flag);
        EXPECT_EQ(b.message, QStringLiteral("refused"));
    }
    // One toast per row is expected, 17 in all, across the success and refusal rounds.
    EXPECT_EQ(ToastSink::shownMessages().size(), int(std::size(rows)));
}

TEST_F(MeetingServiceFixture, NoResponseBlockStillSendsAndToasts)
{
    server.route(QStringLiteral("/api/meeting/end"), FakeReply::json(R"({"Code":7,"Message":"cannot end"})"));
    // A null response callback still sends the request and shows the refusal's message as the only
    // toast.
    TRVMeetingService::requestStopMeetingWithParams({}, nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    // The toast appears only after the asynchronous reply arrives, so the test polls instead of
    // checking at once.
    ASSERT_TRUE(spinUntil([] { return !ToastSink::shownMessages().isEmpty(); }));
    EXPECT_EQ(ToastSink::shownMessages(), QStringList{QStringLiteral("cannot end")});
}

TEST_F(MeetingServiceFixture, FraudCheckInvertsTheFlagAndTellsFailuresFromRisks)
{
    // A risk comes with the reply's model; a failure is (false, the network text, no model).
    struct Case { FakeReply reply; bool flag; bool model; };
    // The flag is inverted: Code 0 means no risk (false) and any other code means a risk (true),
    // both with a model. An unreadable body, HTTP 502, a JSON array, or a dropped connection all
    // give false with no model, so a failure never counts as a risk.
    const Case cases[] = {
        {FakeReply::json(R"({"Code":0})"), false, true},
        {FakeReply::json(R"({"Code":1,"Message":"risk"})"), true, true},
        {FakeReply::json("oops", 200), false, false},            // unreadable
        {FakeReply::json(R"({"Code":0})", 502), false, false},   // transport failure
        {FakeReply::json(R"([1,2])"), false, false},             // not the envelope
        {FakeReply::drop(), false, false},
    };
    for (const Case &c : cases) {
        server.route(QStringLiteral("/api/user/fraudDetect"), c.reply);
        Answer a;
        TRVMeetingService::requestFraudDetectWithParams({}, captureAnswer(a));
        ASSERT_TRUE(waitForAnswer(a));
        EXPECT_EQ(a.flag, c.flag) << c.reply.body.constData();
        EXPECT_EQ(a.model.has_value(), c.model) << c.reply.body.constData();
        if (!c.model) {
            EXPECT_EQ(a.message, QStringLiteral("Network error, please try again."));
        }
    }
    // Across all six cases no toast is shown, the risk reply included.
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
}

TEST_F(MeetingServiceFixture, TransportFailureGivesTheNetworkErrorTextAndNoToast)
{
    // hang keeps the request open with no answer; only the timeout driven by the virtual scheduler
    // can end it.
    server.route(QStringLiteral("/api/meeting/end"), FakeReply::hang());
    Answer a;
    TRVMeetingService::requestStopMeetingWithParams({}, captureAnswer(a));
    ASSERT_TRUE(server.waitForRequests(1));
    // 30 s of virtual time lets the stop-meeting request time out, which gives a transport
    // failure: the network text, no model, and no toast.
    TestSupport::scheduler().advance(30000);
    ASSERT_TRUE(waitForAnswer(a));
    EXPECT_FALSE(a.flag);
    EXPECT_EQ(a.message, QStringLiteral("Network error, please try again."));
    EXPECT_FALSE(a.model);
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
}

TEST_F(MeetingServiceFixture, IpServiceUsesTheShortManagerAndNeverToasts)
{
    // This path is not under /api; it is served from the IP_SERVICE_HOST base. Its refusal, Code
    // 9, must not toast.
    server.route(QStringLiteral("/IPservice-Api"), FakeReply::json(R"({"Code":9,"Message":"no"})"));
    Answer a;
    TRVMeetingService::requestIpServer(captureAnswer(a));
    ASSERT_TRUE(waitForAnswer(a));
    EXPECT_FALSE(a.flag);
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
    server.route(QStringLiteral("/User/ReportIp"), FakeReply::hang());
    Answer b;
    TRVMeetingService::requestReportIpServer(captureAnswer(b));
    // Two requests in all: the IP service query and the report that hangs.
    ASSERT_TRUE(server.waitForRequests(2));
    // 10 s of virtual time is enough for the report to time out, where the stop-meeting call
    // needed 30 s.
    TestSupport::scheduler().advance(10000);  // 10 s, not 30
    ASSERT_TRUE(waitForAnswer(b));
    EXPECT_FALSE(b.flag);
}

TEST_F(MeetingServiceFixture, LogUploadZipsLogFilesAndRemovesTheArchive)
{
    const QDir logs(Paths::logsDir());
    // notes.txt is not a log file and is left out of the archive; b.log.1, a numbered log, is
    // included.
    for (const char *n : {"a.log", "b.log.1", "notes.txt"}) {
        QFile f(logs.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("content of ") + n);
    }
    QByteArray uploaded;
    // The handler keeps the raw multipart body so its parts can be searched below.
    server.route(QStringLiteral("/client/upload"), [&](const FakeRequest &r) {
        uploaded = r.body;
        return FakeReply::json(R"({"Code":0,"Message":"ok"})");
    });
    Answer a;
    TRVMeetingService::uploadLogFilesWithParams({{QStringLiteral("Mobile"), QStringLiteral("13800000000")},
                                                 {QStringLiteral("Guid"), QStringLiteral("g-1")}},
                                                captureAnswer(a));
    ASSERT_TRUE(waitForAnswer(a));
    EXPECT_TRUE(a.flag);
    // The archive logFiles.zip is built in the logs directory and removed after the upload
    // answers.
    EXPECT_FALSE(logs.exists(QStringLiteral("logFiles.zip")));
    EXPECT_TRUE(uploaded.contains("name=\"logfile\"; filename=\"logFiles.zip\""));
    EXPECT_TRUE(uploaded.contains("name=\"Guid\"\r\n\r\ng-1"));

    // The archive itself holds exactly the two log files.
    const QString zipPath = QDir(TestSupport::homeDir()).filePath(QStringLiteral("check.zip"));
    // The uploaded archive is gone by now, so zipLogFiles is run directly to a separate path to
    // inspect what it packs.
    ASSERT_TRUE(TRVMeetingService::zipLogFiles(logs.path(), zipPath));
    unzFile uz = unzOpen64(QFile::encodeName(zipPath).constData());
    ASSERT_TRUE(uz);
    QStringList names;
    // Walks the archive's entries with minizip; names longer than the 256-byte buffer would be cut
    // short.
    for (int r = unzGoToFirstFile(uz); r == UNZ_OK; r = unzGoToNextFile(uz)) {
        char name[256];
        unzGetCurrentFileInfo64(uz, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names << QString::fromUtf8(name);
    }
    unzClose(uz);
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.log"), QStringLiteral("b.log.1")}));

    // A failed upload removes the archive too.
    server.route(QStringLiteral("/client/upload"), [](const FakeRequest &) { return FakeReply::drop(); });
    Answer b;
    TRVMeetingService::uploadLogFilesWithParams({}, captureAnswer(b));
    ASSERT_TRUE(waitForAnswer(b));
    EXPECT_FALSE(b.flag);
    EXPECT_EQ(b.message, QStringLiteral("Network error, please try again."));
    EXPECT_FALSE(logs.exists(QStringLiteral("logFiles.zip")));
}

TEST_F(MeetingServiceFixture, LogUploadWithoutLogFilesFailsCleanlyAndSendsNothing)
{
    // The logs directory is recreated empty, so there is nothing to zip; the upload fails without
    // sending any request.
    QDir(Paths::logsDir()).removeRecursively();
    Paths::ensureDir(Paths::logsDir());
    Answer a;
    TRVMeetingService::uploadLogFilesWithParams({}, captureAnswer(a));
    ASSERT_TRUE(waitForAnswer(a));
    EXPECT_FALSE(a.flag);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MeetingServiceFixture, StatusSendersPostTheirPaths)
{
    server.route(QStringLiteral("/api/message/inviteAnswer"), FakeReply::json(R"({"Code":0})"));
    // Code 1 refuses the status change; the test only checks that both senders posted.
    server.route(QStringLiteral("/api/message/meetingStatusChange"), FakeReply::json(R"({"Code":1})"));
    TRVUtil::sendInviteStatus({{QStringLiteral("Token"), QStringLiteral("t")}, {QStringLiteral("State"), 1}});
    TRVUtil::sendMeetingStatus({{QStringLiteral("State"), 2}});
    ASSERT_TRUE(server.waitForRequests(2));
    // Requests are keyed by path, so the checks don't depend on the order in which the two arrive.
    QMap<QString, FakeRequest> byPath;
    for (const FakeRequest &r : server.requests())
        byPath.insert(r.path, r);
    EXPECT_EQ(byPath.value(QStringLiteral("/api/message/inviteAnswer")).form().value(QStringLiteral("Token")), QStringLiteral("t"));
    EXPECT_TRUE(byPath.contains(QStringLiteral("/api/message/meetingStatusChange")));
}

}  // namespace
