// The request catalogue against devservice over verified HTTPS, with each kind of injected fault:
// the client gives its message, never crashes and never waits past its time-out (virtual time).

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/ToastSink.h"
#include "core/TRVGetConfig.h"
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

struct Answer
{
    bool done = false, flag = false;
    QString message;
    std::optional<RequestModel> model;
};

class MeetingServiceE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString data = qEnvironmentVariable("TRV_E2E_DATA");
        if (data.isEmpty())
            GTEST_SKIP() << "TRV_E2E_DATA is not set: run through ctest, which starts devservice";
        const QString info = data + QStringLiteral("/info.json");
        ASSERT_TRUE(QFileInfo::exists(info));
        qputenv("TALVORINE_INFO", QFile::encodeName(info));
        ASSERT_TRUE(Bundle::mainBundle().infoError().isEmpty());
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVGetConfig::readConfig();
        control(QStringLiteral("fault"), {});  // no faults left from another test
    }
    void TearDown() override { qunsetenv("TALVORINE_INFO"); }

    QVariant control(const QString &path, const QVariantMap &fields, bool get = false)
    {
        const QUrl url(TRVGetConfig::returnModel().domain + QStringLiteral("/__control/") + path);
        auto m = TRVSessionManager::create();
        bool done = false;
        QVariant out;
        auto ok = [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) { done = true; out = r; };
        auto bad = [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
            done = true;
            ADD_FAILURE() << "control " << path.toStdString() << ": " << e.description.toStdString();
        };
        if (get)
            m->GET(url, ok, bad);
        else
            m->POST(url, fields, ok, bad);
        EXPECT_TRUE(spinUntil([&] { return done; }, 10000));
        return out;
    }
    void fault(const QString &path, const QString &kind, int ms = 0)
    {
        control(QStringLiteral("fault"), {{QStringLiteral("path"), path}, {QStringLiteral("kind"), kind},
                                          {QStringLiteral("ms"), ms}, {QStringLiteral("status"), 503}});
    }
    TRVMeetingService::Response capture(Answer &a)
    {
        return [&a](bool f, const QString &m, const std::optional<RequestModel> &model) {
            a.done = true;
            a.flag = f;
            a.message = m;
            a.model = model;
        };
    }
    bool wait(Answer &a, int ms = 10000)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return a.done;
        }, ms);
    }
};

using Op = void (*)(const QVariantMap &, TRVMeetingService::Response);

TEST_F(MeetingServiceE2E, EveryOperationAnswersFromTheService)
{
    struct Row { Op op; QVariantMap params; bool flag; };
    const QVariantMap meeting{{QStringLiteral("MeetingId"), QStringLiteral("e2e-m1")}};
    const Row rows[] = {
        {&TRVMeetingService::requestFraudDetectWithParams, {{QStringLiteral("MeetingId"), QStringLiteral("risk-1")}}, true},
        {&TRVMeetingService::requestFraudDetectWithParams, meeting, false},
        {&TRVMeetingService::requestIgnoreFraudDetectWithParams, {}, true},
        {&TRVMeetingService::requestCloseControlWithParams, meeting, true},
        {&TRVMeetingService::requestHDJoinWithParams, {{QStringLiteral("Name"), QStringLiteral("HD_room")}, {QStringLiteral("KqId"), 7}}, true},
        {&TRVMeetingService::requestAttendeeJoinWithParams, meeting, true},
        {&TRVMeetingService::requestAutoCloudRecordWithParams, {{QStringLiteral("EnableAutoStartCMR"), QStringLiteral("true")}}, true},
        {&TRVMeetingService::requestAuthorizeAMinerWithParams, {{QStringLiteral("AuthorizeAMiner"), QStringLiteral("true")}}, true},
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
    int i = 0;
    for (const Row &r : rows) {
        Answer a;
        r.op(r.params, capture(a));
        ASSERT_TRUE(wait(a)) << "row " << i;
        EXPECT_EQ(a.flag, r.flag) << "row " << i << " " << a.message.toStdString();
        EXPECT_TRUE(a.model.has_value()) << "row " << i;
        ++i;
    }
    // Ending a meeting twice: the second answer is the service's refusal, shown as a toast.
    Answer first, second;
    TRVMeetingService::requestStopMeetingWithParams({{QStringLiteral("MeetingId"), QStringLiteral("e2e-end")}}, capture(first));
    ASSERT_TRUE(wait(first));
    TRVMeetingService::requestStopMeetingWithParams({{QStringLiteral("MeetingId"), QStringLiteral("e2e-end")}}, capture(second));
    ASSERT_TRUE(wait(second));
    EXPECT_TRUE(first.flag);
    EXPECT_FALSE(second.flag);
    EXPECT_TRUE(ToastSink::shownMessages().contains(second.message));

    Answer ip, report;
    TRVMeetingService::requestIpServer(capture(ip));
    TRVMeetingService::requestReportIpServer(capture(report));
    ASSERT_TRUE(wait(ip));
    ASSERT_TRUE(wait(report));
    EXPECT_TRUE(ip.flag);
    EXPECT_EQ(ip.model->Data.toMap().value(QStringLiteral("ip")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(report.flag);

    const QVariantMap state = control(QStringLiteral("meetings"), {}, true).toMap();
    EXPECT_TRUE(state.value(QStringLiteral("ended")).toList().contains(QStringLiteral("e2e-end")));
    EXPECT_EQ(state.value(QStringLiteral("options")).toMap().value(QStringLiteral("AuthorizeAMiner")).toString(), QStringLiteral("true"));
}

TEST_F(MeetingServiceE2E, EachFaultGivesTheNetworkMessageWithinTheTimeOut)
{
    const QString networkError = QStringLiteral("Network error，please try again.");
    for (const char *kind : {"error", "malformed", "drop"}) {
        fault(QStringLiteral("meeting/closeMeetingControl"), QString::fromLatin1(kind));
        Answer a;
        TRVMeetingService::requestCloseControlWithParams({{QStringLiteral("MeetingId"), QStringLiteral("m")}}, capture(a));
        ASSERT_TRUE(wait(a)) << kind;
        EXPECT_FALSE(a.flag) << kind;
        EXPECT_EQ(a.message, networkError) << kind;
        EXPECT_FALSE(a.model) << kind;
    }
    // A slow fraud check times out after 30 s of (virtual) time, and counts as a risk.
    fault(QStringLiteral("user/fraudDetect"), QStringLiteral("delay"), 3000);
    Answer slow;
    TRVMeetingService::requestFraudDetectWithParams({{QStringLiteral("MeetingId"), QStringLiteral("m")}}, capture(slow));
    TestSupport::processEvents();
    TestSupport::scheduler().advance(29999);
    EXPECT_FALSE(slow.done);
    TestSupport::scheduler().advance(1);
    ASSERT_TRUE(wait(slow, 1000));
    EXPECT_TRUE(slow.flag);
    EXPECT_EQ(slow.message, networkError);
    // The IP service gives up after 10 s.
    fault(QStringLiteral("/IPservice-Api"), QStringLiteral("delay"), 3000);
    Answer ip;
    TRVMeetingService::requestIpServer(capture(ip));
    TestSupport::processEvents();
    TestSupport::scheduler().advance(10000);
    ASSERT_TRUE(wait(ip, 1000));
    EXPECT_FALSE(ip.flag);
}

TEST_F(MeetingServiceE2E, LogUploadAndSlowRequestBatch)
{
    QFile f(QDir(Paths::logsDir()).filePath(QStringLiteral("Talvorine 1.log")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5000, 'l'));
    f.close();
    Answer up;
    TRVMeetingService::uploadLogFilesWithParams({{QStringLiteral("Mobile"), QStringLiteral("13800000000")},
                                                 {QStringLiteral("Guid"), QStringLiteral("g")}},
                                                capture(up));
    ASSERT_TRUE(wait(up));
    EXPECT_TRUE(up.flag) << up.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(Paths::logsDir()).filePath(QStringLiteral("logFiles.zip"))));

    // Two slow records go out as one batch 5 s after the first.
    auto &log = TRVReqsLogManager::sharedManager();
    log.setIsOpenLog(true);
    const qint64 now = log.getCurrentTimeStamp();
    log.reportHanderMsg(QString(), 3, now - 2000, 0);
    log.reportHanderWithWebViewUrl({}, QStringLiteral("https://h5/page"), 4, now - 1500);
    const int before = control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("feedbackBatches")).toList().size();
    TestSupport::scheduler().advance(5000);
    ASSERT_TRUE(spinUntil([&] {
        TestSupport::scheduler().runPending();
        return log.requestArray().isEmpty() && !log.isStarting() && TRVHttpTask::tasksInFlight().isEmpty();
    }));
    const QVariantList batches = control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("feedbackBatches")).toList();
    ASSERT_EQ(batches.size(), before + 1);
    const QVariantList last = batches.last().toList();
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].toMap().value(QStringLiteral("Message")).toString(), QStringLiteral(""));
    EXPECT_EQ(last[1].toMap().value(QStringLiteral("RequestUrl")).toString(), QStringLiteral("https://h5/page"));
}

}  // namespace
