// The signed-in-elsewhere question as the session asks it at run time: the installed hook shows
// UserOnlineView in a modal KQWindow inside the reply handler; a second reply arriving during
// that nested loop cannot ask again, and the first answer does not continue a replaced attempt.

#include "../core/LoginSupport.h"

#include "account/UserOnlineView.h"
#include "uikit/KQButton.h"
#include "main/AppDelegate.h"

#include "core/TRVLoginManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace LoginTest;

namespace {

UserOnlineView *openQuestion()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto *v = w->findChild<UserOnlineView *>())
                return v;
    return nullptr;
}

class SignedInElsewhereTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppDelegate::installSessionHooks();
        transport.install(m());
        m().setSdkPort(sdk);
        m().setDelegate(&page);
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    std::shared_ptr<TRVLoginInfo> info()
    {
        auto i = TRVLoginInfo::initialWith(0);
        i->account = "13800000001";
        i->access = "pw";
        return i;
    }
    FakeTransport transport;
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    Page page;
};

}  // namespace

TEST_F(SignedInElsewhereTest, ConfirmContinuesTheSignIn)
{
    m().loginWithInfo(info());
    QMetaObject::invokeMethod(
        qApp, [] { QTest::mouseClick(openQuestion()->confirmButton(), Qt::LeftButton); }, Qt::QueuedConnection);
    ASSERT_TRUE(transport.reply("auth/loginByPwd", okReply(userRecord({{"KickingConfirm", true}}))));
    EXPECT_EQ(page.types(), QList<qint64>{2});
    EXPECT_EQ(sdk->logins.size(), 1);
    EXPECT_EQ(openQuestion(), nullptr);
}

TEST_F(SignedInElsewhereTest, ASecondReplyDuringTheQuestionCannotAskAgain)
{
    m().loginWithInfo(info());
    int questionsSeen = 0;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            // Inside the first question's modal loop: a new attempt starts and its reply arrives.
            TestSupport::scheduler().advance(600);
            m().loginWithInfo(info());
            questionsSeen += openQuestion() != nullptr;
            ASSERT_TRUE(transport.reply("auth/loginByPwd", okReply(userRecord({{"KickingConfirm", true}}))));
            // Then the user confirms the first question.
            QTest::mouseClick(openQuestion()->confirmButton(), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(transport.reply("auth/loginByPwd", okReply(userRecord({{"KickingConfirm", true}}))));
    EXPECT_EQ(questionsSeen, 1);
    // The second reply was declined at once (type 2); the first question's answer belongs to a
    // replaced attempt and signs nobody in.
    EXPECT_EQ(page.types(), (QList<qint64>{2, 2}));
    EXPECT_TRUE(sdk->logins.isEmpty());
}
