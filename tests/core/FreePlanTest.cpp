// Free-plan meeting time in virtual time: the countdown, the five-minute notice, leaving when the
// time is used up, the instant-meeting wait, and the unknown values of a failed fetch.

#include "CryptoTestSupport.h"
#include "LoginSupport.h"
#include "ReplyCodes.h"
#include "TestSupport.h"

#include "core/TRVLoginManager.h"

#include <gtest/gtest.h>

using namespace LoginTest;

namespace {

// Each test sets up the shared login manager with a fake transport, a fake SDK and a page that
// records what it is told.
class FreePlanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        transport.install(m());
        m().setSdkPort(sdk);
        m().addLoginObserver(&page);
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    // Signs in a free-plan user with canUseTime seconds left and token "tok", which the fetch test
    // looks for in the request body.
    void signedIn(qint64 canUseTime)
    {
        auto user = std::make_shared<TRVUserInfo>();
        user->UserId = "100001";
        user->IsTrial = true;
        user->CanUseTime = canUseTime;
        user->setToken("tok");
        m().setUserInfo(user);
    }
    // The SDK's instant flag and status are set before the status change is reported, so the
    // manager reads values that agree with it.
    void enter(bool instant)
    {
        sdk->instant = instant;
        sdk->status = 3;
        m().onMeetingStatusChange(3, 0, 0);
    }
    // -999 marks "no user", distinct from the unknown values -10 and -11.
    qint64 left() const { return m().userInfo() ? m().userInfo()->CanUseTime : -999; }

    FakeTransport transport;
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    Page page;
};

}  // namespace

TEST_F(FreePlanTest, ScheduledMeetingWith301Seconds)
{
    signedIn(301);
    enter(false);
    EXPECT_TRUE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(left(), 300);
    // The notice {0, 5} comes when the time left crosses down to 300 s, after the first second of
    // 301.
    EXPECT_EQ(page.trial, (QList<QPair<qint64, qint64>>{{0, 5}}));
    TestSupport::scheduler().advance(299 * 1000);
    EXPECT_TRUE(sdk->leaves.isEmpty());
    TestSupport::scheduler().advance(1000);  // 301 s in all
    EXPECT_EQ(sdk->leaves, QList<int>{0});
    // When the time runs out the manager leaves the meeting (leave called with 0) and sends the
    // notice {1, 0}.
    EXPECT_EQ(page.trial, (QList<QPair<qint64, qint64>>{{0, 5}, {1, 0}}));
    EXPECT_FALSE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(5000);
    // Once counting has stopped, the time left stays at 0 and never goes below it.
    EXPECT_EQ(left(), 0);
}

TEST_F(FreePlanTest, StartingAtExactly300NeverWarnsAndStatusThreeTwiceKeepsCounting)
{
    signedIn(300);
    enter(false);
    enter(false);  // a repeated status does not switch the limit off
    EXPECT_TRUE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(10 * 1000);
    EXPECT_EQ(left(), 290);
    // Starting at 300 never crosses down to it, so no notice is sent.
    EXPECT_TRUE(page.trial.isEmpty());
    m().onMeetingStatusChange(7, 0, 0);
    EXPECT_FALSE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(10 * 1000);
    EXPECT_EQ(left(), 290);
}

TEST_F(FreePlanTest, InstantMeetingWaitIsChargedOnceAtTheFirstJoin)
{
    signedIn(1000);
    enter(true);
    EXPECT_FALSE(m().isFreePlanCounting());
    EXPECT_TRUE(m().isWaitingForJoin());
    TestSupport::scheduler().advance(120 * 1000);
    EXPECT_EQ(left(), 1000);
    m().onUserJoin({7});
    m().onUserJoin({8});  // two joins in quick succession: one release
    // The 120 s spent waiting are charged once at the first join: 1000 - 120 = 880.
    EXPECT_EQ(left(), 880);
    EXPECT_FALSE(m().isWaitingForJoin());
    EXPECT_TRUE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(left(), 879);
    // A join with no users neither charges nor changes the count.
    m().onUserJoin({});
    EXPECT_EQ(left(), 879);
}

TEST_F(FreePlanTest, StatusSevenWhileWaitingDropsTheWait)
{
    signedIn(1000);
    enter(true);
    TestSupport::scheduler().advance(60 * 1000);
    m().onMeetingStatusChange(7, 0, 0);
    EXPECT_FALSE(m().isWaitingForJoin());
    m().onUserJoin({7});
    // After the wait was dropped, a join charges nothing and starts no counting.
    EXPECT_EQ(left(), 1000);
    EXPECT_FALSE(m().isFreePlanCounting());
}

TEST_F(FreePlanTest, SignOutMidMeetingStopsEverythingFirst)
{
    signedIn(1000);
    enter(false);
    TestSupport::scheduler().advance(3000);
    m().onVexoSDKLogout();
    EXPECT_EQ(m().userInfo(), nullptr);
    EXPECT_FALSE(m().isFreePlanCounting());
    // After sign-out, no tick leaves the meeting, which shows the timer was stopped.
    TestSupport::scheduler().advance(5000);  // no tick touches the dropped record
    EXPECT_TRUE(sdk->leaves.isEmpty());

    signedIn(1000);
    enter(true);
    m().onVexoSDKLogout();
    EXPECT_FALSE(m().isWaitingForJoin());
}

TEST_F(FreePlanTest, FetchResultsAndUnknownValues)
{
    struct Case
    {
        const char *name;
        bool transportFailure;
        QVariantMap reply;
        qint64 expected;
    };
    for (const Case &c : {Case{"known", false, {{"Code", 0}, {"Data", 600}}, 600},
                          Case{"refused", false, {{"Code", 5001}, {"Data", 600}}, -10},
                          Case{"no Code", false, {{"Data", 600}}, -10},
                          Case{"Code not a number", false, {{"Code", "ok"}, {"Data", 600}}, -10},
                          Case{"failed", true, {}, -11}}) {
        SCOPED_TRACE(c.name);
        signedIn(0);
        sdk->logins.clear();
        m().sdkLogin();
        ASSERT_EQ(transport.count("meeting/getCanUseTime") > 0, true);
        const auto &body = transport.sent.back().body;
        EXPECT_EQ(body.value("Token").toString(), "tok");
        EXPECT_TRUE(body.contains("Timestamp"));
        // The UTCTime field is a 19-character time.
        EXPECT_EQ(body.value("UTCTime").toString().size(), 19);
        // A transport failure gives -11; any reply whose Code is not 0 gives -10.
        c.transportFailure ? transport.fail("meeting/getCanUseTime", -1001)
                           : transport.reply("meeting/getCanUseTime", c.reply);
        EXPECT_EQ(left(), c.expected);
    }
    // Unknown (-11): entering a meeting does not throw the user out; it asks again and counts
    // from the known value.
    enter(false);
    TestSupport::scheduler().advance(5000);
    EXPECT_TRUE(sdk->leaves.isEmpty());
    EXPECT_FALSE(m().isFreePlanCounting());
    ASSERT_TRUE(transport.reply("meeting/getCanUseTime", {{"Code", 0}, {"Data", 400}}));
    EXPECT_TRUE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(1000);
    // Counting starts from the fetched 400 s, so one second later 399 s are left.
    EXPECT_EQ(left(), 399);
}

// Only a Code that reads as 0 gives the time left; false, 0.4 and the rest refuse (-10).
TEST_F(FreePlanTest, OnlyTheCodeZeroGivesTheTimeLeft)
{
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        signedIn(0);
        m().sdkLogin();
        ASSERT_TRUE(transport.reply("meeting/getCanUseTime", row.reply({{"Data", 600}})));
        EXPECT_EQ(left(), row.kind == TestSupport::CodeRow::Success ? 600 : -10);
    }
}

TEST_F(FreePlanTest, NotAFreePlanAccountIsNeverCounted)
{
    signedIn(10);
    // Changed through the pointer from userInfo, so the manager sees the account as not on the
    // free plan.
    m().userInfo()->IsTrial = false;
    enter(false);
    EXPECT_FALSE(m().isFreePlanCounting());
    enter(true);
    EXPECT_FALSE(m().isWaitingForJoin());
}
