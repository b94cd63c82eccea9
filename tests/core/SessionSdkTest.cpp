// The session manager with its default SDK port over the SDK stand-in, in virtual time: the
// authorisation, the SDK sign-in result, a free-plan meeting left when its time is used up, and a
// sign-out from inside a meeting (left first, then signed out of the SDK).

#include "LoginSupport.h"
#include "TestSupport.h"

#include "core/TRVLoginManager.h"

#include "platform/sdk/VexoSDK.h"

#include <gtest/gtest.h>

using namespace LoginTest;

namespace {

class SessionSdkTest : public ::testing::Test
{
protected:
    // SetUp brings the manager to a signed-in state: the transport is installed before any call
    // reaches the manager, the page observes it, and each step gets virtual time to finish.
    void SetUp() override
    {
        transport.install(m());
        m().setDelegate(&page);
        m().addLoginObserver(&page);
        m().initMeetingSDK();
        // One virtual second lets the SDK's authorisation complete before isAuthorized() is
        // checked.
        TestSupport::scheduler().advance(1000);
        ASSERT_TRUE(sdk().getAuthService()->isAuthorized());
        auto user = std::make_shared<TRVUserInfo>();
        user->UserId = "100001";
        user->Email = "demo.user@example.com";
        user->EnterpriseId = "77";
        user->setToken("tok");
        user->IsTrial = true;
        // IsTrial with a CanUseTime of 301 gives a user whose meeting time the manager counts, as
        // isFreePlanCounting() shows in the tests.
        user->CanUseTime = 301;
        m().setUserInfo(user);
        // The SDK sign-in uses the user's e-mail and imToken(), and its result reaches the page
        // only after the next virtual second.
        ASSERT_EQ(sdk().getAuthService()->login(user->Email, user->imToken(), false), VexoSDKError_Success);
        TestSupport::scheduler().advance(1000);
        // Exactly one sign-in result, of type 0, must have reached the page.
        ASSERT_EQ(page.types(), QList<qint64>{0});
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    static VexoSDK &sdk() { return VexoSDK::sharedSDK(); }
    // startMeeting gives the SDK two virtual seconds to reach InMeeting and fails the test if it
    // doesn't.
    void startMeeting()
    {
        VexoSDKStartMeetingElements el;
        el.meetingNumber = 123456789;
        el.participantId = "demo.user@example.com";
        ASSERT_EQ(sdk().getMeetingService()->startMeeting(el), VexoSDKError_Success);
        TestSupport::scheduler().advance(2000);
        ASSERT_EQ(sdk().getMeetingService()->getMeetingStatus(), unsigned(VexoSDKMeetingStatus_InMeeting));
    }
    FakeTransport transport;
    Page page;
};

}  // namespace

TEST_F(SessionSdkTest, FreePlanMeetingIsLeftWhenTheTimeIsUsedUp)
{
    startMeeting();
    EXPECT_TRUE(m().isFreePlanCounting());
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(page.trial, (QList<QPair<qint64, qint64>>{{0, 5}}));
    // 1 + 302 virtual seconds after the meeting started exceed the 301 seconds of CanUseTime, so
    // the count runs out within this step and the page gets its second entry {1, 0}.
    TestSupport::scheduler().advance(302 * 1000);
    EXPECT_EQ(page.trial, (QList<QPair<qint64, qint64>>{{0, 5}, {1, 0}}));
    EXPECT_FALSE(m().isFreePlanCounting());
    const unsigned status = sdk().getMeetingService()->getMeetingStatus();
    // Leaving may finish in either the Ended or the Idle status.
    EXPECT_TRUE(status == VexoSDKMeetingStatus_Ended || status == VexoSDKMeetingStatus_Idle) << status;
}

TEST_F(SessionSdkTest, SignOutInsideAMeetingLeavesItThenSignsOut)
{
    startMeeting();
    // Five virtual seconds cover leaving the meeting and then signing out of the SDK, and the
    // service is told exactly once through "user/offline".
    m().logoutAndClearLogin();
    TestSupport::scheduler().advance(5000);
    EXPECT_EQ(page.logouts, 1);
    EXPECT_EQ(m().userInfo(), nullptr);
    EXPECT_FALSE(m().isFreePlanCounting());
    EXPECT_FALSE(sdk().getAuthService()->isLoggedIn());
    EXPECT_EQ(transport.count("user/offline"), 1);
}

TEST_F(SessionSdkTest, SignOutWithoutAnSdkSessionStillFinishes)
{
    ASSERT_EQ(sdk().getAuthService()->logout(), VexoSDKError_Success);
    TestSupport::scheduler().advance(1000);  // the SDK's own sign-out already ended the session
    EXPECT_EQ(page.logouts, 1);
    m().setUserInfo(std::make_shared<TRVUserInfo>());
    // A second sign-out, with a fresh user and no SDK session left, must still finish on its own:
    // the page sees a second logout and the user is cleared.
    m().logoutKeepingLoginFlag();
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(page.logouts, 2);
    EXPECT_EQ(m().userInfo(), nullptr);
}
