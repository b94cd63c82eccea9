// The slow-request log in virtual time against a loopback collection host: the switch, the
// 1000 ms threshold, one batch per 5 s timer, a record after a taken batch arming its own timer,
// a new timer after a failed send, and the server switches.

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/TRVReqsLogManager.h"
#include "platform/Bundle.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

struct ReqsLogFixture : ::testing::Test
{
    FakeHttpServer server;
    TRVReqsLogManager &log = TRVReqsLogManager::sharedManager();
    void SetUp() override
    {
        Bundle::mainBundle().setInfoForTesting(QJsonObject{{QStringLiteral("COLLECT_LOG_HOST"), server.baseUrl()}});
        server.route(QStringLiteral("/CollectLog/QualityFeedback"), FakeReply::json(R"({"Code":0})"));
        log.setIsOpenLog(true);
    }
    /// A step report that took `ms` milliseconds.
    void took(qint64 ms, const QString &message = QStringLiteral("step"))
    {
        log.reportHanderMsg(message, 3, log.getCurrentTimeStamp() - ms, 0);
    }
    /// The number of records in a posted batch.
    static int records(const FakeRequest &r)
    {
        int n = 0;
        for (const QString &k : r.form().keys())
            n += k.endsWith(QLatin1String("[Type]")) ? 1 : 0;
        return n;
    }
    /// Runs the due virtual tasks and waits until `count` batches were posted.
    bool posted(int count)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return server.requests().size() >= count;
        });
    }
};

TEST_F(ReqsLogFixture, SwitchAndThreshold)
{
    log.setIsOpenLog(false);
    took(5000);
    EXPECT_TRUE(log.requestArray().isEmpty());
    log.setIsOpenLog(true);
    took(1000);  // exactly one second is not slow
    EXPECT_TRUE(log.requestArray().isEmpty());
    EXPECT_FALSE(log.isStarting());
    log.reportHanderWithTask({}, nullptr, 0, log.getCurrentTimeStamp() - 1001, std::nullopt);
    ASSERT_EQ(log.requestArray().size(), 1);
    const QVariantMap rec = log.requestArray().first().toMap();
    EXPECT_EQ(rec.value(QStringLiteral("UserTime")).toLongLong(), 1001);
    EXPECT_EQ(rec.value(QStringLiteral("Code")).toLongLong(), 200);
    EXPECT_TRUE(log.isStarting());
}

TEST_F(ReqsLogFixture, PendingRecordsAreCappedOldestFirst)
{
    // At the cap every record stays; one past it the oldest gives way.
    for (const int count : {TRVReqsLogManager::kMaxPending, TRVReqsLogManager::kMaxPending + 1}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i)
            took(1500, QString::number(i));
        const QVariantList pending = log.requestArray();
        ASSERT_EQ(pending.size(), TRVReqsLogManager::kMaxPending);
        EXPECT_EQ(pending.first().toMap().value(QStringLiteral("Message")).toString(),
                  QString::number(count - TRVReqsLogManager::kMaxPending));
        EXPECT_EQ(pending.last().toMap().value(QStringLiteral("Message")).toString(), QString::number(count - 1));
        TestSupport::scheduler().advance(TRVReqsLogManager::kBatchDelayMs);
        ASSERT_TRUE(posted(count == TRVReqsLogManager::kMaxPending ? 1 : 2));
        EXPECT_EQ(records(server.requests().last()), TRVReqsLogManager::kMaxPending);
        EXPECT_TRUE(log.requestArray().isEmpty());
    }
}

TEST_F(ReqsLogFixture, OneTimerForAllRecordsOfABatch)
{
    // The first record arms the batch timer; the records after it, until the batch is taken, arm
    // nothing more (a timer per record would send each later one in a batch of its own).
    const size_t before = TestSupport::scheduler().pendingCount();
    took(1500, QStringLiteral("first"));
    EXPECT_EQ(TestSupport::scheduler().pendingCount(), before + 1);
    for (int i = 0; i < 5; ++i) {
        TestSupport::scheduler().advance(500);
        took(1500, QStringLiteral("later"));
    }
    EXPECT_EQ(TestSupport::scheduler().pendingCount(), before + 1);
    TestSupport::scheduler().advance(TRVReqsLogManager::kBatchDelayMs - 2500);
    ASSERT_TRUE(posted(1));
    EXPECT_EQ(records(server.requests()[0]), 6);
    EXPECT_FALSE(log.isStarting());
}

TEST_F(ReqsLogFixture, OneBatchPerTimerAndAFourthRecordArmsItsOwn)
{
    took(1500, QStringLiteral("a"));
    TestSupport::scheduler().advance(2000);
    took(1500, QStringLiteral("b"));
    took(1500, QStringLiteral("c"));
    TestSupport::scheduler().advance(2999);  // 4999 ms after the first record
    TestSupport::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    TestSupport::scheduler().advance(1);
    ASSERT_TRUE(posted(1));
    EXPECT_EQ(records(server.requests()[0]), 3);
    EXPECT_TRUE(log.requestArray().isEmpty());

    // A fourth record after the batch was taken arms its own 5 s timer and goes alone.
    took(2000, QStringLiteral("d"));
    EXPECT_TRUE(log.isStarting());
    TestSupport::scheduler().advance(4999);
    TestSupport::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
    TestSupport::scheduler().advance(1);
    ASSERT_TRUE(posted(2));
    EXPECT_EQ(records(server.requests()[1]), 1);
    EXPECT_EQ(server.requests()[1].form().value(QStringLiteral("List[0][Message]")), QStringLiteral("d"));
}

TEST_F(ReqsLogFixture, AFailedSendDropsItsBatchAndTheNextRecordStartsANewTimer)
{
    server.route(QStringLiteral("/CollectLog/QualityFeedback"), FakeReply::json("", 500));
    took(1500, QStringLiteral("lost"));
    TestSupport::scheduler().advance(5000);
    ASSERT_TRUE(posted(1));
    ASSERT_TRUE(spinUntil([] { return TRVHttpTask::tasksInFlight().isEmpty(); }));
    EXPECT_TRUE(log.requestArray().isEmpty());
    EXPECT_FALSE(log.isStarting());

    server.route(QStringLiteral("/CollectLog/QualityFeedback"), FakeReply::json(R"({"Code":0})"));
    took(1500, QStringLiteral("next"));
    EXPECT_TRUE(log.isStarting());
    TestSupport::scheduler().advance(5000);
    ASSERT_TRUE(posted(2));
    EXPECT_EQ(records(server.requests()[1]), 1);
    EXPECT_EQ(server.requests()[1].form().value(QStringLiteral("List[0][Message]")), QStringLiteral("next"));
}

TEST_F(ReqsLogFixture, ServerSwitches)
{
    struct Case { const char *reply; bool on; qint64 interval; };
    const Case cases[] = {
        {R"({"Code":0,"Data":{"EnableTrace":true,"TraceInterval":3000}})", true, 3000},
        {R"({"Code":0,"Data":{"EnableTrace":false,"TraceInterval":10}})", false, 10},
        {R"({"Code":0,"Data":{"EnableTrace":"1","TraceInterval":"20"}})", true, 20},
        {R"({"Code":0,"Data":{"WebIM":"x"}})", true, 20},                            // no switch: unchanged
        {R"({"Code":5,"Data":{"EnableTrace":false,"TraceInterval":1}})", true, 20},  // refused: unchanged
        {R"({"Data":{"EnableTrace":false}})", true, 20},                             // no Code: unchanged
        // A Code that does not read as 0 is no answer to act on: unchanged.
        {R"({"Code":null,"Data":{"EnableTrace":false,"TraceInterval":2}})", true, 20},
        {R"({"Code":"x","Data":{"EnableTrace":false,"TraceInterval":2}})", true, 20},
        {R"({"Code":false,"Data":{"EnableTrace":false,"TraceInterval":2}})", true, 20},
        {R"({"Code":0.4,"Data":{"EnableTrace":false,"TraceInterval":2}})", true, 20},
        {R"({"Code":" 1","Data":{"EnableTrace":false,"TraceInterval":2}})", true, 20},
    };
    for (const Case &c : cases) {
        log.applyServerConfig(QJsonDocument::fromJson(c.reply).toVariant());
        EXPECT_EQ(log.isOpenLog(), c.on) << c.reply;
        EXPECT_EQ(log.TraceInterval(), c.interval) << c.reply;
    }
}

}  // namespace
