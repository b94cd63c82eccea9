// The account popover's panel: the account row filled from the record (trial or paid, personal or
// not, minutes left), the codes each row reports, the sign-out confirmation. Pictures of the panel
// (trial, paid, personal; en-US and zh-CN) with the badge colour checked.

#include "account/TRVAccountInfoController.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"

#include "LogCapture.h"
#include "TestSupport.h"
#include "ToolTips.h"
#include "UiFixtures.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

/// A click as a pointer makes it: over the button first, then press and release.
void clickPopoverAnswer(QWidget *button)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

std::shared_ptr<TRVUserInfo> makeUser(bool trial, bool personal, qint64 canUseTime)
{
    auto user = std::make_shared<TRVUserInfo>();
    user->UserName = QStringLiteral("Ada Lovelace");
    user->IMId = QStringLiteral("13800000001");
    user->IsTrial = trial;
    user->IsPersonal = personal;
    user->CanUseTime = canUseTime;
    return user;
}

/// Signs `user` in (the row reads the personal flag from the session), then builds the panel.
std::unique_ptr<TRVAccountInfoController> panelFor(const std::shared_ptr<TRVUserInfo> &user, const char *language = "en")
{
    Bundle::mainBundle().setLanguage(QString::fromLatin1(language));
    TRVLoginManager::sharedManager().setLanguage(QString::fromLatin1(language) == QLatin1String("en")
                                                     ? QStringLiteral("en-US")
                                                     : QStringLiteral("zh-Hans-CN"));
    TRVLoginManager::sharedManager().setUserInfo(user);
    auto panel = std::make_unique<TRVAccountInfoController>();
    panel->setUserInfo(user);
    return panel;
}

}  // namespace

TEST(AccountPopover, FillsTheAccountRowAndNeverWritesTheRecord)
{
    struct Case { bool trial, personal; qint64 canUseTime; const char *minutes; };
    const Case cases[] = {
        {true, false, 59, "0 minutes"},  {true, false, -5, "0 minutes"},  {true, false, 600, "10 minutes"},
        {true, false, -10, "0 minutes"}, {false, false, 600, nullptr},    {false, false, -10, nullptr},
        {true, true, 59, "0 minutes"},   {true, true, -5, "0 minutes"},   {false, true, 600, nullptr},
        {false, true, -10, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "trial " << c.trial << " personal " << c.personal << " time " << c.canUseTime);
        const auto user = makeUser(c.trial, c.personal, c.canUseTime);
        auto panel = panelFor(user);
        panel->show();
        TRVAccountInfoCell *cell = panel->mycell();
        EXPECT_EQ(cell->nameLabel()->text(), "Ada Lovelace");
        EXPECT_EQ(TestSupport::shownToolTip(cell->nameLabel()), "Ada Lovelace");
        EXPECT_EQ(cell->accountLabel()->text(), "User ID: 13800000001");
        EXPECT_EQ(cell->trialLabel()->text(), c.trial ? "Trial account" : "Paid account");
        EXPECT_EQ(cell->trialView()->color(), c.trial ? TRVTrialView::kTrialColor : TRVTrialView::kPaidColor);
        EXPECT_EQ(cell->timesLabel()->isVisible(), c.trial);
        if (c.minutes) {
            EXPECT_TRUE(cell->timesLabel()->text().startsWith(QLatin1String(c.minutes))) << cell->timesLabel()->text().toStdString();
        }
        // Personal accounts: the edit image and no badge; others: the badge, no image.
        EXPECT_EQ(cell->editImage() != nullptr, c.personal);
        EXPECT_EQ(cell->trialView()->isVisible(), !c.personal);
        // The shared record keeps its value (-10/-11 mean "not known yet" to the free-plan clock).
        EXPECT_EQ(user->CanUseTime, c.canUseTime);
        EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->CanUseTime, c.canUseTime);
    }
}

TEST(AccountPopover, NoRecordLogsAndChangesNothing)
{
    auto log = LogCatcher::install();
    auto panel = panelFor(makeUser(true, false, 600));
    panel->setUserInfo(nullptr);
    EXPECT_TRUE(log->contains(QStringLiteral("setUserinfoDetail is nil")));
    EXPECT_EQ(panel->mycell()->nameLabel()->text(), "Ada Lovelace");
    EXPECT_EQ(panel->mycell()->trialLabel()->text(), "Trial account");
}

TEST(AccountPopover, RowsAndBadgeWidthsFollowTheLayout)
{
    struct Case { const char *language; int badge; };
    for (const Case c : {Case{"en", 105}, Case{"zh_CN", 60}}) {
        auto panel = panelFor(makeUser(true, false, 600), c.language);
        EXPECT_EQ(panel->size(), QSize(TRVAccountInfoController::kWidth, 94 + 40 + 40));
        EXPECT_EQ(panel->mycell()->geometry(), QRect(0, 0, TRVAccountInfoController::kWidth, 94));
        EXPECT_EQ(panel->restPwdCell()->geometry(), QRect(0, 94, TRVAccountInfoController::kWidth, 40));
        EXPECT_EQ(panel->quitCell()->geometry(), QRect(0, 134, TRVAccountInfoController::kWidth, 40));
        EXPECT_EQ(panel->mycell()->trialView()->width(), c.badge) << c.language;
        EXPECT_EQ(panel->mycell()->trialLabel()->width(), c.badge) << c.language;
        // The name button lies over the name area: 20 below the top, 35 high, full width.
        EXPECT_EQ(panel->mycell()->nameBtn()->geometry(), QRect(0, 20, TRVAccountInfoController::kWidth, 35));
        EXPECT_EQ(panel->mycell()->nameLabel()->geometry().right() + 1, TRVAccountInfoController::kWidth - 20);
    }
}

TEST(AccountPopover, EachRowReportsItsCodeThenTwo)
{
    auto panel = panelFor(makeUser(false, false, 0));
    panel->show();
    std::vector<unsigned> codes;
    panel->click = [&codes](unsigned code) { codes.push_back(code); };
    struct Case { QWidget *button; unsigned code; };
    const Case cases[] = {{panel->mycell()->nameBtn(), 3},  // also for an account that is not personal
                          {panel->restPwdCell()->cellButton(), 1},
                          {panel->quitCell()->cellButton(), 0}};
    for (const Case &c : cases) {
        codes.clear();
        clickPopoverAnswer(c.button);
        EXPECT_EQ(codes, (std::vector<unsigned>{c.code, 2})) << c.code;
    }
    panel->click = nullptr;  // nothing set: a click does nothing
    clickPopoverAnswer(panel->quitCell()->cellButton());
}

TEST(AccountPopover, BadgePathHasARoundedLeftEnd)
{
    const QPainterPath p = TRVTrialView::badgePath(QSizeF(60, 16));
    EXPECT_TRUE(p.contains(QPointF(30, 8)));
    EXPECT_TRUE(p.contains(QPointF(1, 8)));      // the semicircle's middle
    EXPECT_FALSE(p.contains(QPointF(1, 1)));     // its corners are cut away
    EXPECT_FALSE(p.contains(QPointF(1, 15)));
    // A taller badge: the round end spans the lowest 16 points in Qt's y-down frame (0..16 up).
    const QPainterPath tall = TRVTrialView::badgePath(QSizeF(60, 24));
    EXPECT_TRUE(tall.contains(QPointF(1, 16)));
    EXPECT_FALSE(tall.contains(QPointF(1, 2)));
}

TEST(AccountPopover, SignOutAsksFirstAndConfirmSignsOut)
{
    TestSupport::ButtonMainWindow page(QSize(600, 400), QStringLiteral("main"));
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    auto user = makeUser(false, false, 0);
    user->setToken(QStringLiteral("tok"));
    TRVLoginManager::sharedManager().setUserInfo(user);
    HostStorage::setHasLogined(true);
    int logoutPosts = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("Logout_Notification"),
                                                    [&](const Notification &) { ++logoutPosts; }, &observer);

    // Cancel: nothing happens.
    auto *alert = qobject_cast<TRVBaseAlertController *>(TRVAccountActions::onLogoutClick(page.button));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->trvtitle().isEmpty());
    EXPECT_EQ(alert->trvmessage(), "Are you sure you want to sign out?");
    TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);  // the fade-in
    QCoreApplication::processEvents();
    QPointer<QWidget> first(alert);
    const QImage shot = renderAndLoad(page.window.centralWidget(), QStringLiteral("account-signout-confirmation"));
    ASSERT_FALSE(shot.isNull());
    {  // The Confirm button's theme-blue fill inside the alert.
        const qreal dpr = shot.width() / qreal(page.window.centralWidget()->width());
        const QRect box(alert->mapTo(page.window.centralWidget(), QPoint(0, 0)), alert->size());
        int blue = 0;
        for (int y = box.top(); y <= box.bottom(); y += 2)
            for (int x = box.left(); x <= box.right(); x += 2)
                blue += static_cast<bool>(pixelIs(shot, QPoint(int(x * dpr), int(y * dpr)), QColor(0x03, 0x5B, 0xED), 12)) ? 1 : 0;
        EXPECT_GT(blue, 50);
    }
    ASSERT_EQ(alert->actions().size(), 2);
    EXPECT_EQ(alert->actions().at(0)->title(), "Cancel");
    alert->actions().at(0)->doTRVActionBlock();  // "Cancle"
    TestSupport::scheduler().advance(2000);
    EXPECT_TRUE(HostStorage::hasLogined());
    EXPECT_EQ(logoutPosts, 0);
    EXPECT_TRUE(TRVLoginManager::sharedManager().userInfo());

    // Confirm: the notification, the sign-out.
    auto *again = qobject_cast<TRVBaseAlertController *>(TRVAccountActions::onLogoutClick(page.button));
    ASSERT_TRUE(again);
    const auto confirm = again->actions().at(1);
    EXPECT_EQ(confirm->title(), "Confirm");
    confirm->doTRVActionBlock();
    EXPECT_EQ(logoutPosts, 1);
    TestSupport::scheduler().advance(2000);
    EXPECT_FALSE(HostStorage::hasLogined());
    NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(AccountPopover, Pictures)
{
    struct Case { const char *name; bool trial, personal; const char *language; QColor badge; };
    const Case cases[] = {
        {"account-popover-trial-en", true, false, "en", QColor(54, 212, 145)},
        {"account-popover-paid-en", false, false, "en", QColor(244, 148, 26)},
        {"account-popover-personal-en", true, true, "en", QColor()},
        {"account-popover-trial-zh-CN", true, false, "zh_CN", QColor(54, 212, 145)},
        {"account-popover-paid-zh-CN", false, false, "zh_CN", QColor(244, 148, 26)},
        {"account-popover-personal-zh-CN", false, true, "zh_CN", QColor()},
    };
    for (const Case &c : cases) {
        auto panel = panelFor(makeUser(c.trial, c.personal, 1800), c.language);
        panel->show();
        QCoreApplication::processEvents();
        const QImage img = renderAndLoad(panel.get(), QString::fromLatin1(c.name));
        ASSERT_FALSE(img.isNull()) << c.name;
        const QRect badge = panel->mycell()->trialView()->geometry();
        // Inside the badge, right of its label's text: the badge colour; a personal account shows
        // white there (no badge).
        const QPoint probe(badge.right() - 2, badge.top() + 2);
        EXPECT_TRUE(pixelIs(img, probe, c.badge.isValid() ? c.badge : QColor(Qt::white), 10)) << c.name;
        // The edit image (personal) sits 13 from the right edge, on the name's line.
        if (c.personal) {
            const QRect edit = panel->mycell()->editImage()->geometry();
            EXPECT_EQ(edit.right() + 1, TRVAccountInfoController::kWidth - 13);
        }
    }
}
