// The signed-in-elsewhere question: each button ends the modal session before its block runs;
// closing the window runs neither; a picture of the question.

#include "account/UserOnlineView.h"

#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"

#include "platform/Bundle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include <QTest>

namespace {

/// Runs `action` once the modal loop has started.
void whileOnlineModal(const std::function<void()> &action)
{
    QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
}

}  // namespace

TEST(UserOnlineViewTest, ButtonsEndTheModalSessionThenRunTheirBlock)
{
    struct Case
    {
        const char *name;
        int button;  // 0 confirm, 1 cancel, 2 window closed
        QStringList expected;
    };
    for (const Case &c : {Case{"confirm", 0, {"modal ended", "confirm"}}, Case{"cancel", 1, {"modal ended", "cancel"}},
                          Case{"closed", 2, {"modal ended"}}}) {
        SCOPED_TRACE(c.name);
        auto *view = new UserOnlineView;
        KQWindow window(view);
        QStringList log;
        view->confirmBlock = [&] { log << (window.isVisible() ? "confirm inside" : "confirm"); };
        view->cancelBlock = [&] { log << (window.isVisible() ? "cancel inside" : "cancel"); };
        whileOnlineModal([&] {
            if (c.button == 0)
                QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
            else if (c.button == 1)
                QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
            else
                window.close();
        });
        window.runModal();
        log.prepend("modal ended");
        // The blocks ran once each, after stopModal had closed the window and quit the session.
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(window.isInModalSession());
    }
}

TEST(UserOnlineViewTest, AskModallyReportsOnlyAConfirmation)
{
    int confirmed = 0;
    whileOnlineModal([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = w->findChild<UserOnlineView *>())
                QTest::mouseClick(v->confirmButton(), Qt::LeftButton);
    });
    UserOnlineView::askModally([&] { ++confirmed; });
    EXPECT_EQ(confirmed, 1);

    whileOnlineModal([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = w->findChild<UserOnlineView *>())
                QTest::mouseClick(v->cancelButton(), Qt::LeftButton);
    });
    UserOnlineView::askModally([&] { ++confirmed; });
    EXPECT_EQ(confirmed, 1);
}

// The question's window shows its close box, as the design asks; a click on it ends the question
// as "Cancel" does, without a confirmation.
TEST(UserOnlineViewTest, AskModallyShowsTheCloseBoxWhichAnswersAsCancel)
{
    int confirmed = 0;
    bool shown = false;
    whileOnlineModal([&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<KQWindow *>(w); window && window->findChild<UserOnlineView *>()) {
                shown = window->showsCloseButton() && window->closeButton()->isVisible();
                if (auto *box = qobject_cast<QAbstractButton *>(window->closeButton()))
                    box->click();
                else
                    window->close();  // no close box: the question still ends, and the test fails
            }
    });
    UserOnlineView::askModally([&] { ++confirmed; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(confirmed, 0);
}

TEST(UserOnlineViewTest, Picture)
{
    Bundle::mainBundle().setLanguage("en");
    auto *view = new UserOnlineView;
    KQWindow window(view);
    window.runNormal();
    const QString path = TestSupport::renderToPng(&window, QStringLiteral("user_online_view"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = img.width() / qreal(window.width());
    // The confirm button is drawn in the theme blue, the panel is white.
    const QPoint c = view->confirmButton()->mapTo(&window, view->confirmButton()->rect().center());
    EXPECT_EQ(img.pixelColor(int(c.x() * dpr), int((c.y() - 12) * dpr)), TRVColor::mainThemeColor());
    const QPoint p = view->mapTo(&window, QPoint(10, 120));
    EXPECT_EQ(img.pixelColor(int(p.x() * dpr), int(p.y() * dpr)), QColor(Qt::white));
    EXPECT_EQ(view->title(), "Signed in elsewhere");
    // The layout: 350 x 170, the question within 305 x 52 from 48 down, buttons 72 in from the edges.
    EXPECT_EQ(view->size(), QSize(350, 170));
    EXPECT_EQ(view->textLabel()->geometry(), QRect(22, 48, 305, 52));
    EXPECT_EQ(view->confirmButton()->geometry(), QRect(72, 122, 92, 30));
    EXPECT_EQ(view->cancelButton()->geometry(), QRect(350 - 72 - 92, 122, 92, 30));
    EXPECT_LE(view->textLabel()->heightForWidth(305), 52);  // the English question fits
    window.close();
}
