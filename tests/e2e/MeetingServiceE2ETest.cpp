// The request catalogue against devservice over verified HTTPS, with each kind of injected fault:
// the client gives its message, never crashes and never waits past its time-out (virtual time).

#include "FakeHttpServer.h"
#include "DevserviceFixture.h"
#include "ServiceAnswer.h"
#include "TestSupport.h"

#include "core/ToastSink.h"
#include "core/TRVMeetingService.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using TestSupport::captureAnswer;
using TestSupport::waitForAnswer;
using Answer = TestSupport::ServiceAnswer;

class MeetingServiceE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        control(QStringLiteral("fault"), {});  // no faults left from another test
    }

    // Every fault set through this helper has status 503. ms is 0 unless given, as the delay
    // faults below give 3000.
    void fault(const QString &path, const QString &kind, int ms = 0)
    {
        control(QStringLiteral("fault"), {{QStringLiteral("path"), path}, {QStringLiteral("kind"), kind},
                                          {QStringLiteral("ms"), ms}, {QStringLiteral("status"), 503}});
    }
};

using Op = void (*)(const QVariantMap &, TRVMeetingService::Response);

// Rows run one at a time: each waits for its answer before the next is sent. Each must come back
// with the expected flag and with a model, even when the flag is false.
TEST_F(MeetingServiceE2E, EveryOperationAnswersFromTheService)
{
    struct Row { Op op; QVariantMap params; bool flag; };
    const QVariantMap meeting{{QStringLiteral("MeetingId"), QStringLiteral("e2e-m1")}};
    // Some requests appear twice with opposite flags. The fraud check on "risk-1" answers true and
    // on "e2e-m1" false; the subtitle group with a MeetingId answers true and without one false.
    const Row rows[] = {
        {&TRVMeetingService::requestFraudDetectWithParams, {{QStringLiteral("MeetingId"), QStringLiteral("risk-1")}}, true},
        {&TRVMeetingService::requestFraudDetectWithParams, meeting, false},
        {&TRVMeetingService::requestIgnoreFraudDetectWithParams, {}, true},
        {&TRVMeetingService::requestCloseControlWithParams, meeting, true},
        {&TRVMeetingService::requestHDJoinWithParams, {{QStringLiteral("Name"), QStringLiteral("HD_room")}, {QStringLiteral("KqId"), 7}}, true},
        {&TRVMeetingService::requestAttendeeJoinWithParams, meeting, true},
        {&TRVMeetingService::requestAutoCloudRecordWithParams, {{QStringLiteral("EnableAutoStartCMR"), QStringLiteral("true")}}, true},
        {&TRVMeetingService::requestAuthorizeAMinerWithParams, {{QStringLiteral("AuthorizeAMiner"), QStringLiteral("true")}}, true},
        {&TRVMeetingService::requestAutoSubtitlesWithParams, {{QStringLiteral("EnableAutoSubtitle"), QStringLiteral("true")}}, true},
        {&TRVMeetingService::requestWatermarkWithParams, {{QStringLiteral("OpenVideoWatermark"), QStringLiteral("true")}}, true},
        {&TRVMeetingService::requestSubtitlesSettingWithParams, {{QStringLiteral("MeetingId"), QStringLiteral("e2e-m1")}, {QStringLiteral("OpenSubtitle"), QStringLiteral("false")}}, true},
        {&TRVMeetingService::requestSummarySettingWithParams, {{QStringLiteral("MeetingId"), QStringLiteral("e2e-m1")}, {QStringLiteral("OpenSummary"), QStringLiteral("false")}}, true},
        {&TRVMeetingService::requestCloseSubtitleAndSummaryWithParams, meeting, true},
        {&TRVMeetingService::requestVCodeGifWithParams, {}, true},
        {&TRVMeetingService::requestVerifyQrCode_urlWithParams, {}, true},
        {&TRVMeetingService::requestIMToken_urlWithParams, {}, true},
        {&TRVMeetingService::requestInMeetingSummaryWithParams, meeting, true},
        {&TRVMeetingService::requestSubtitleGroupWithParams, meeting, true},
        {&TRVMeetingService::requestSubtitleGroupWithParams, {}, false},  // no MeetingId: refused
    };
    // i only numbers the rows in failure messages.
    int i = 0;
    for (const Row &r : rows) {
        Answer a;
        r.op(r.params, captureAnswer(a));
        ASSERT_TRUE(waitForAnswer(a)) << "row " << i;
        EXPECT_EQ(a.flag, r.flag) << "row " << i << " " << a.message.toStdString();
        EXPECT_TRUE(a.model.has_value()) << "row " << i;
        ++i;
    }
    // Ending a meeting twice: the second answer is the service's refusal, shown as a toast.
    Answer first, second;
    TRVMeetingService::requestStopMeetingWithParams({{QStringLiteral("MeetingId"), QStringLiteral("e2e-end")}}, captureAnswer(first));
    ASSERT_TRUE(waitForAnswer(first));
    TRVMeetingService::requestStopMeetingWithParams({{QStringLiteral("MeetingId"), QStringLiteral("e2e-end")}}, captureAnswer(second));
    ASSERT_TRUE(waitForAnswer(second));
    EXPECT_TRUE(first.flag);
    EXPECT_FALSE(second.flag);
    // The toast is matched against the second answer's own message, not a fixed text.
    EXPECT_TRUE(ToastSink::shownMessages().contains(second.message));

    Answer ip, report;
    // Both IP requests are sent before either is awaited, so they are in flight together.
    TRVMeetingService::requestIpServer(captureAnswer(ip));
    TRVMeetingService::requestReportIpServer(captureAnswer(report));
    ASSERT_TRUE(waitForAnswer(ip));
    ASSERT_TRUE(waitForAnswer(report));
    EXPECT_TRUE(ip.flag);
    EXPECT_EQ(ip.model->Data.toMap().value(QStringLiteral("Ip")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(report.flag);

    // The service state confirms that e2e-end is ended and that the AuthorizeAMiner row above
    // stored "true".
    const QVariantMap state = control(QStringLiteral("meetings"), {}, true).toMap();
    EXPECT_TRUE(state.value(QStringLiteral("ended")).toList().contains(QStringLiteral("e2e-end")));
    EXPECT_EQ(state.value(QStringLiteral("options")).toMap().value(QStringLiteral("AuthorizeAMiner")).toString(), QStringLiteral("true"));
}

TEST_F(MeetingServiceE2E, EachFaultGivesTheNetworkMessageWithinTheTimeOut)
{
    const QString networkError = QStringLiteral("Network error, please try again.");
    // Each of the three kinds on closeMeetingControl must give flag false, the network message and
    // no model.
    for (const char *kind : {"error", "malformed", "drop"}) {
        fault(QStringLiteral("meeting/closeMeetingControl"), QString::fromLatin1(kind));
        Answer a;
        TRVMeetingService::requestCloseControlWithParams({{QStringLiteral("MeetingId"), QStringLiteral("m")}}, captureAnswer(a));
        ASSERT_TRUE(waitForAnswer(a)) << kind;
        EXPECT_FALSE(a.flag) << kind;
        EXPECT_EQ(a.message, networkError) << kind;
        EXPECT_FALSE(a.model) << kind;
    }
    // A slow fraud check times out after 30 s of (virtual) time: a failure, not a risk.
    fault(QStringLiteral("user/fraudDetect"), QStringLiteral("delay"), 3000);
    Answer slow;
    TRVMeetingService::requestFraudDetectWithParams({{QStringLiteral("MeetingId"), QStringLiteral("m")}}, captureAnswer(slow));
    // Handles the queued send before virtual time is moved on.
    TestSupport::processEvents();
    // 29 999 ms of virtual time leaves the request pending. The next 1 ms reaches 30 000, and only
    // then may the answer come, with waitForAnswer allowing 1000 ms for it.
    TestSupport::scheduler().advance(29999);
    EXPECT_FALSE(slow.done);
    TestSupport::scheduler().advance(1);
    ASSERT_TRUE(waitForAnswer(slow, 1000));
    EXPECT_FALSE(slow.flag);
    EXPECT_FALSE(slow.model);
    EXPECT_EQ(slow.message, networkError);
    // The IP service gives up after 10 s.
    fault(QStringLiteral("/IPservice-Api"), QStringLiteral("delay"), 3000);
    Answer ip;
    TRVMeetingService::requestIpServer(captureAnswer(ip));
    TestSupport::processEvents();
    // The whole 10 000 ms in one step; unlike the fraud check, the boundary itself is not probed.
    TestSupport::scheduler().advance(10000);
    ASSERT_TRUE(waitForAnswer(ip, 1000));
    EXPECT_FALSE(ip.flag);
}

// Every operation of the catalogue against every injected fault: the network message, no model,
// and no flag (the fraud check's failure is not a risk either).
TEST_F(MeetingServiceE2E, EveryOperationGivesItsMessageOnEveryFaultKind)
{
    // A log file is written first, so the /client/upload row has a file in the logs directory.
    QFile f(QDir(Paths::logsDir()).filePath(QStringLiteral("Talvorine 1.log")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a log line\n");
    f.close();

    using Call = std::function<void(TRVMeetingService::Response)>;
    // Binds an Op and its params into a Call that takes only the response; params default to
    // empty.
    auto with = [](Op op, const QVariantMap &params = {}) {
        return Call([op, params](TRVMeetingService::Response r) { op(params, std::move(r)); });
    };
    const QVariantMap meeting{{QStringLiteral("MeetingId"), QStringLiteral("m-fault")}};
    // Several rows share the user/setOption path, so each option request is faulted and checked on
    // its own.
    struct Row { const char *path; Call call; bool flagOnFailure; };
    const Row rows[] = {
        {"user/fraudDetect", with(&TRVMeetingService::requestFraudDetectWithParams, meeting), false},
        {"user/ignoreFraudDetect", with(&TRVMeetingService::requestIgnoreFraudDetectWithParams), false},
        {"meeting/end", with(&TRVMeetingService::requestStopMeetingWithParams, meeting), false},
        {"meeting/closeMeetingControl", with(&TRVMeetingService::requestCloseControlWithParams, meeting), false},
        {"message/hdAttendeeJoin", with(&TRVMeetingService::requestHDJoinWithParams), false},
        {"message/mediaAttendeeJoin", with(&TRVMeetingService::requestAttendeeJoinWithParams, meeting), false},
        {"user/setOption", with(&TRVMeetingService::requestAutoCloudRecordWithParams), false},
        {"user/setOption", with(&TRVMeetingService::requestAutoSubtitlesWithParams), false},
        {"user/setOption", with(&TRVMeetingService::requestWatermarkWithParams), false},
        {"user/setOption", with(&TRVMeetingService::requestAuthorizeAMinerWithParams), false},
        {"meeting/subtitleSettings", with(&TRVMeetingService::requestSubtitlesSettingWithParams, meeting), false},
        {"meeting/summarySettings", with(&TRVMeetingService::requestSummarySettingWithParams, meeting), false},
        {"meeting/closeSubtitleAndSummary", with(&TRVMeetingService::requestCloseSubtitleAndSummaryWithParams, meeting), false},
        {"user/getVCodeGif", with(&TRVMeetingService::requestVCodeGifWithParams), false},
        {"user/GetIdVerifyQrCode", with(&TRVMeetingService::requestVerifyQrCode_urlWithParams), false},
        {"User/GetImToken", with(&TRVMeetingService::requestIMToken_urlWithParams), false},
        {"Summary/GetInMeetingSummary", with(&TRVMeetingService::requestInMeetingSummaryWithParams, meeting), false},
        {"meeting/subtitleGroup", with(&TRVMeetingService::requestSubtitleGroupWithParams, meeting), false},
        {"/IPservice-Api", [](TRVMeetingService::Response r) { TRVMeetingService::requestIpServer(std::move(r)); }, false},
        {"/User/ReportIp", [](TRVMeetingService::Response r) { TRVMeetingService::requestReportIpServer(std::move(r)); }, false},
        {"/client/upload", with(&TRVMeetingService::uploadLogFilesWithParams), false},
    };
    const QString networkError = QStringLiteral("Network error, please try again.");
    // 21 rows times 3 kinds gives 63 requests, each awaited before the next. The fault is set
    // again before every request, for that row's path.
    for (const Row &row : rows) {
        for (const char *kind : {"error", "malformed", "drop"}) {
            fault(QString::fromLatin1(row.path), QString::fromLatin1(kind));
            Answer a;
            row.call(captureAnswer(a));
            ASSERT_TRUE(waitForAnswer(a)) << row.path << " " << kind;
            EXPECT_EQ(a.flag, row.flagOnFailure) << row.path << " " << kind;
            EXPECT_EQ(a.message, networkError) << row.path << " " << kind;
            EXPECT_FALSE(a.model) << row.path << " " << kind;
        }
    }
    // The failed uploads must leave no logFiles.zip in the logs directory.
    EXPECT_FALSE(QFileInfo::exists(QDir(Paths::logsDir()).filePath(QStringLiteral("logFiles.zip"))));
}

TEST_F(MeetingServiceE2E, StatusReportsReachTheService)
{
    // Counts are read first so the check is relative: each report must add exactly one, e.g.
    // inviteAnswers 4 to 5.
    const QVariantMap before = control(QStringLiteral("meetings"), {}, true).toMap();
    TRVMeetingService::sendInviteStatus({{QStringLiteral("MeetingId"), QStringLiteral("m1")}, {QStringLiteral("Status"), 1}});
    TRVMeetingService::sendMeetingStatus({{QStringLiteral("MeetingId"), QStringLiteral("m1")}, {QStringLiteral("Status"), 3}});
    // Neither report takes a callback, so the test runs pending virtual-time work until no HTTP
    // task is in flight, within kWaitMs.
    ASSERT_TRUE(spinUntil([] {
        TestSupport::scheduler().runPending();
        return TRVHttpTask::tasksInFlight().isEmpty();
    }, kWaitMs));
    const QVariantMap after = control(QStringLiteral("meetings"), {}, true).toMap();
    EXPECT_EQ(after.value(QStringLiteral("inviteAnswers")).toInt(), before.value(QStringLiteral("inviteAnswers")).toInt() + 1);
    EXPECT_EQ(after.value(QStringLiteral("statusChanges")).toInt(), before.value(QStringLiteral("statusChanges")).toInt() + 1);

    // A dropped report is logged, nothing else happens.
    fault(QStringLiteral("message/meetingStatusChange"), QStringLiteral("drop"));
    TRVMeetingService::sendMeetingStatus({{QStringLiteral("MeetingId"), QStringLiteral("m1")}, {QStringLiteral("Status"), 7}});
    // Only completion is checked: the dropped report must leave no task in flight.
    EXPECT_TRUE(spinUntil([] {
        TestSupport::scheduler().runPending();
        return TRVHttpTask::tasksInFlight().isEmpty();
    }, kWaitMs));
}

TEST_F(MeetingServiceE2E, LogUploadAndSlowRequestBatch)
{
    QFile f(QDir(Paths::logsDir()).filePath(QStringLiteral("Talvorine 1.log")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5000 bytes of log content for the upload to carry.
    f.write(QByteArray(5000, 'l'));
    f.close();
    Answer up;
    TRVMeetingService::uploadLogFilesWithParams({{QStringLiteral("Mobile"), QStringLiteral("13800000000")},
                                                 {QStringLiteral("Guid"), QStringLiteral("g")}},
                                                captureAnswer(up));
    ASSERT_TRUE(waitForAnswer(up));
    EXPECT_TRUE(up.flag) << up.message.toStdString();
    // A successful upload must also leave no logFiles.zip behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(Paths::logsDir()).filePath(QStringLiteral("logFiles.zip"))));

    // Two slow records go out as one batch 5 s after the first.
    auto &log = TRVReqsLogManager::sharedManager();
    // Logging is switched on before any record is reported.
    log.setIsOpenLog(true);
    const qint64 now = log.getCurrentTimeStamp();
    // Two records dated 2 s and 1.5 s before now: the first with an empty message, the second from
    // a web-view URL.
    log.reportHanderMsg(QString(), 3, now - 2000, 0);
    log.reportHanderWithWebViewUrl({}, QStringLiteral("https://h5/page"), 4, now - 1500);
    // The number of batches the service held before, so exactly one new batch can be required.
    const int before = control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("feedbackBatches")).toList().size();
    TestSupport::scheduler().advance(5000);
    // Done once the queue is empty, no upload is starting and no HTTP task is in flight.
    ASSERT_TRUE(spinUntil([&] {
        TestSupport::scheduler().runPending();
        return log.requestArray().isEmpty() && !log.isStarting() && TRVHttpTask::tasksInFlight().isEmpty();
    }, kWaitMs));
    const QVariantList batches = control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("feedbackBatches")).toList();
    // Exactly one new batch holding both records in the order reported: the empty Message first,
    // then the web-view record with its URL.
    ASSERT_EQ(batches.size(), before + 1);
    const QVariantList last = batches.last().toList();
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].toMap().value(QStringLiteral("Message")).toString(), QStringLiteral(""));
    EXPECT_EQ(last[1].toMap().value(QStringLiteral("RequestUrl")).toString(), QStringLiteral("https://h5/page"));
}

}  // namespace
