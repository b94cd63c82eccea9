// The main view's meeting flows against devservice: a link number to the demo password meeting
// (wrong, then right password) reaches the meeting fetch and start; each fault kind on the join
// request ends the link with no window left half open.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVMainViewController.h"
#include "platform/NotificationCenter.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQWindow.h"

#include <QLabel>

namespace {

class MainFlowsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        TRVGetConfig::readConfig();
        controlJson(QStringLiteral("reset"));
        auto u = std::make_shared<TRVUserInfo>();
        u->UserId = QStringLiteral("100001");
        u->UserName = QStringLiteral("Demo User");
        u->setToken(QStringLiteral("e2e-token"));
        TRVLoginManager::sharedManager().setUserInfo(u);
        TRVLoginManager::sharedManager().setHasToken(true);
        vc = new TRVMainViewController;
        vc->resize(900, 600);
        vc->show();
        errors = NotificationCenter::defaultCenter().addObserver(QStringLiteral("errorLblNotification"),
                                                                [this](const Notification &n) { errorTexts << n.userInfo.value("errorStr").toString(); });
    }
    void TearDown() override
    {
        if (!setUpStopped()) {
            NotificationCenter::defaultCenter().removeObserver(errors);
            controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QString()}, {QStringLiteral("kind"), QString()}});
            controlJson(QStringLiteral("reset"));
        }
        delete vc;
        DevserviceFixture::TearDown();
    }
    QJsonObject join() { return controlJson(QStringLiteral("join"), {}, true); }

    TRVMainViewController *vc = nullptr;
    NotificationCenter::Token errors = 0;
    QStringList errorTexts;
};

}  // namespace

TEST_F(MainFlowsE2E, PasswordMeetingByLinkWrongThenRightPassword)
{
    if (setUpStopped())
        return;
    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("8880001")}});
    vc->checkLinkMeeting();
    ASSERT_TRUE(spinUntil([&] { return vc->hasJoinPasswordWin() && vc->joinPasswordWin()->isVisible(); }, 10000));
    vc->setJoinPasswordStr(QStringLiteral("0000"));
    vc->handleJoinMeeting();
    ASSERT_TRUE(spinUntil([&] { return !errorTexts.isEmpty(); }, 10000));
    EXPECT_EQ(errorTexts.first(), qtTrId("Password error!"));
    const int gets = join().value(QStringLiteral("meetingGets")).toInt();
    vc->setJoinPasswordStr(QStringLiteral("1234"));
    vc->handleJoinMeeting();
    ASSERT_TRUE(spinUntil([&] { return vc->meetModel().MeetingId() == QLatin1String("demo-pw-meeting"); }, 10000));
    EXPECT_EQ(vc->meetModel().Password, "1234");
    EXPECT_EQ(vc->meetModel().meetingFromType, 3u);
    EXPECT_FALSE(vc->hasJoinPasswordWin() && vc->joinPasswordWin()->isVisible());
    EXPECT_EQ(join().value(QStringLiteral("meetingGets")).toInt(), gets + 1);
    EXPECT_FALSE(vc->isLinking());
}

TEST_F(MainFlowsE2E, JoinFaultKindsEndTheLinkWithNoHalfOpenWindow)
{
    if (setUpStopped())
        return;
    for (const char *kind : {"error", "malformed", "drop"}) {
        SCOPED_TRACE(kind);
        controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("meeting/joinMeeting")},
                                               {QStringLiteral("kind"), QString::fromLatin1(kind)}});
        vc->setMeettingNum(QStringLiteral("8880002"));
        vc->setJoinPasswordStr(QString());
        vc->handleJoinMeeting();
        spinUntil([] { return false; }, 2000);  // the reply, the failure or the unreadable body
        EXPECT_FALSE(vc->isLinking());
        EXPECT_FALSE(vc->hasJoinPasswordWin());
        EXPECT_NE(vc->meetModel().MeetingId(), "demo-open-meeting");
    }
}
