// The settings menu: every entry's index and place, the close notification before the owner's
// callback (also without one), the badge hidden until the owner shows it, and its picture.

#include "settings/TRVSettingTabViewController.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

#include "TestSupport.h"
#include "UiFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void clickAnswer(QWidget *button)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

struct Row
{
    const char *name;
    int index;
    int top;
};
// Feedback is drawn above FAQ yet passes 4; FAQ passes 3.
const Row kRows[] = {{"MeetingSet", 0, 1},   {"CheckUpdate", 1, 33},         {"AboutUs", 2, 66},
                     {"Feedback", 4, 99},    {"FAQ", 3, 132},                {"Premeeting Setting", 5, 165},
                     {"Network detection", 6, 198}};

}  // namespace

TEST(SettingsMenu, EachEntryPostsTheCloseNotificationThenPassesItsOwnIndex)
{
    TRVSettingTabViewController menu;
    menu.show();
    EXPECT_EQ(menu.height(), 230);
    EXPECT_GE(menu.width(), 105);  // 105, or wider when a title needs it (see the next test)
    QStringList order;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("close_setingView"), [&](const Notification &) { order << QStringLiteral("close"); }, &context);
    std::vector<std::pair<int, QPushButton *>> clicks;
    menu.onClick = [&](int index, QPushButton *b) {
        order << QStringLiteral("click");
        clicks.emplace_back(index, b);
    };
    for (const Row &r : kRows) {
        SCOPED_TRACE(r.name);
        auto *b = menu.findChild<QPushButton *>(QString::fromLatin1(r.name));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->geometry(), QRect(0, r.top, menu.width(), 31));
        EXPECT_EQ(menu.row(r.index), b);
        clicks.clear();
        order.clear();
        clickAnswer(b);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].first, r.index);
        EXPECT_EQ(clicks[0].second, b);
        EXPECT_EQ(order, (QStringList{QStringLiteral("close"), QStringLiteral("click")}));
    }
    // The last entry ends 1 above the bottom edge.
    EXPECT_EQ(menu.row(6)->geometry().bottom() + 1, 229);

    // Without a callback a click still posts the notification, and nothing else happens.
    menu.onClick = nullptr;
    order.clear();
    clickAnswer(menu.row(3));
    EXPECT_EQ(order, QStringList{QStringLiteral("close")});
    EXPECT_EQ(menu.row(7), nullptr);
    EXPECT_EQ(menu.row(-1), nullptr);
}

// The design's column is 105 wide, which fits the Chinese titles; the English ones ("Premeeting
// Setting") are wider, and the column widens so that no title is cut.
TEST(SettingsMenu, TheColumnFitsItsWidestTitleInEachLanguage)
{
    for (const char *language : {"zh_CN", "zh_TW", "en"}) {
        SCOPED_TRACE(language);
        Bundle::mainBundle().setLanguage(QString::fromLatin1(language));
        TRVSettingTabViewController menu;
        int widest = 0;
        for (int i = 0; i < TRVSettingTabViewController::kRows; ++i)
            widest = qMax(widest, menu.row(i)->fontMetrics().horizontalAdvance(menu.row(i)->text()));
        EXPECT_GE(menu.width() - 2 * TRVSettingTabViewController::kTitleMargin, widest);
        if (QString::fromLatin1(language).startsWith(QLatin1String("zh")))
            EXPECT_EQ(menu.width(), 105);
        else
            EXPECT_GT(menu.width(), 105);
        for (int i = 0; i < TRVSettingTabViewController::kRows; ++i)
            EXPECT_EQ(menu.row(i)->width(), menu.width());
    }
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
}

TEST(SettingsMenu, TheBadgeIsHiddenUntilTheOwnerShowsIt)
{
    TRVSettingTabViewController menu;
    menu.show();
    TestSupport::processEvents();
    EXPECT_FALSE(menu.updateImage()->isVisible());
    EXPECT_EQ(menu.updateImage()->parentWidget(), menu.row(1));
    clickAnswer(menu.row(1));
    EXPECT_FALSE(menu.updateImage()->isVisible());
    menu.updateImage()->show();
    TestSupport::processEvents();
    const QImage shot = TestSupport::renderAndLoad(&menu, QStringLiteral("settings_menu_badge"));
    // The badge: 8 inside the update entry's right edge and 8 below its top, 8 x 8.
    EXPECT_TRUE(TestSupport::pixelIs(shot, QPoint(menu.width() - 12, 33 + 12), QColor(0xF0, 0x41, 0x34), 30));
    EXPECT_TRUE(TestSupport::pixelIs(shot, QPoint(4, 33 + 15), QColor(0xFF, 0xFF, 0xFF), 10));
}
