// The sign-in window: its size per language and its title, the root page made once, the gear
// (one settings page however often it is pressed; back when the page is done), and the closing
// rule: a user close ends the application with status 0 (also with a page presented over the
// root page), a close from code (the window swap, closeWindow) does not.

#include "TestSupport.h"
#include "UiFixtures.h"

#include "core/TRVLoginManager.h"
#include "login/TRVLoginPages.h"
#include "login/TRVLoginWindowController.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVQuitOnUserClose.h"

#include "../uikit/UiTestHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

/// A root page with a gear of its own.
class PageWithGear : public QWidget, public TRVOwnSettingButton
{
};

class LoginWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);  // only the window's own rule quits
        TRVQuitOnUserClose::setQuitterForTesting([this] { ++quits; });
        TRVLoginPages::setPwdLoginFactory([this] {
            ++rootPages;
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("root"));
            return page;
        });
        TRVLoginPages::setSettingFactory([this](std::function<void()> done) {
            ++settingPages;
            settingDone = std::move(done);
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("settings"));
            return page;
        });
    }
    void TearDown() override { TRVQuitOnUserClose::setQuitterForTesting({}); }

    std::shared_ptr<TRVLoginWindowController> shown(const QString &language)
    {
        TRVLoginManager::sharedManager().setLanguage(language);
        Bundle::mainBundle().setLanguage(language);
        auto c = TRVLoginWindowController::create();
        c->showWindow();
        QCoreApplication::processEvents();
        return c;
    }
    /// A pointer that enters the button and clicks it (the state-styled button counts a click
    /// only after the pointer entered it).
    static void enterAndClick(QWidget *b)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(b, &enter);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QCoreApplication::processEvents();
    }
    /// A close from the window system, as the title-bar button or the window manager sends it.
    static void userClose(QWidget *window)
    {
        window->windowHandle()->close();
        QCoreApplication::processEvents();
    }
    void finishFades()
    {
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int quits = 0;
    int rootPages = 0;
    int settingPages = 0;
    std::function<void()> settingDone;
};

TEST_F(LoginWindow, SizePerLanguageTitleAndRootPage)
{
    struct Case
    {
        const char *language;
        int height;
        const char *png;
        const char *title;  // the title in the language's string table
    };
    const Case cases[] = {{"en-US", 500, "window_en-US", "Talvorine Sign In"},
                          {"zh-Hans-CN", 490, "window_zh-CN", "Talvorine登录"},
                          {"zh-Hant-TW", 490, nullptr, "Talvorine登入"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        rootPages = 0;
        auto controller = shown(QLatin1String(c.language));
        QWidget *w = controller->window();
        EXPECT_EQ(w->size(), QSize(350, c.height));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(rootPages, 1);
        ASSERT_TRUE(controller->pwdLoginController());
        EXPECT_EQ(controller->pwdLoginController()->parentWidget(), controller->targetView());
        EXPECT_EQ(controller->pwdLoginController()->geometry(), controller->targetView()->rect());
        EXPECT_EQ(controller->targetView()->size(), w->size());
        EXPECT_TRUE(controller->settingButton()->isVisible());
        EXPECT_EQ(controller->versionLabel()->font().pixelSize(), 12);
        // The version shows once: the window's own label stays hidden and empty.
        EXPECT_TRUE(controller->versionLabel()->isHidden());
        EXPECT_TRUE(controller->versionLabel()->text().isEmpty());
        if (c.png) {
            QImage img = renderAndLoad(w, QLatin1String(c.png));
            EXPECT_TRUE(pixelIs(img, QPoint(20, 100), Qt::white));
        }
        controller->closeWindow();
    }
    EXPECT_EQ(quits, 0);
}

TEST_F(LoginWindow, GearTwiceOpensOnePageAndShowsAgainWhenDone)
{
    auto controller = shown(QStringLiteral("en-US"));
    TRVAnswerButton *gear = controller->settingButton();
    const QPoint onGear = gear->geometry().center();
    enterAndClick(gear);
    EXPECT_EQ(settingPages, 1);
    EXPECT_FALSE(gear->isVisible());
    ASSERT_TRUE(controller->settingViewController());
    EXPECT_EQ(TRVPresentation::presentingViewController(controller->settingViewController()),
              controller->pwdLoginController());
    UiTest::clickAt(controller->window(), onGear);  // where the gear was (hidden now)
    controller->onSettingClick();                    // and once more from code
    EXPECT_EQ(settingPages, 1);

    // The page dismisses itself, then runs its SettingDone.
    TRVPresentation::dismissController(controller->settingViewController());
    finishFades();
    settingDone();
    EXPECT_TRUE(gear->isVisible());
    enterAndClick(gear);
    EXPECT_EQ(settingPages, 2);
}

TEST_F(LoginWindow, RootPageWithItsOwnGearLeavesOneGear)
{
    TRVLoginPages::setPwdLoginFactory([] { return new PageWithGear; });
    auto controller = shown(QStringLiteral("en-US"));
    EXPECT_FALSE(controller->settingButton()->isVisible());
}

TEST_F(LoginWindow, WithoutASettingsPageTheGearStays)
{
    TRVLoginPages::setSettingFactory({});
    auto controller = shown(QStringLiteral("en-US"));
    controller->onSettingClick();
    EXPECT_TRUE(controller->settingButton()->isVisible());
}

TEST_F(LoginWindow, UserCloseQuitsAlsoWithAPagePresented)
{
    {
        auto controller = shown(QStringLiteral("en-US"));
        userClose(controller->window());
        EXPECT_EQ(quits, 1);
    }
    {
        auto controller = shown(QStringLiteral("en-US"));
        controller->onSettingClick();
        finishFades();
        ASSERT_TRUE(controller->settingViewController());
        userClose(controller->window());
        EXPECT_EQ(quits, 2);
    }
}

TEST_F(LoginWindow, SwapAndCloseWindowDoNotQuit)
{
    auto a = shown(QStringLiteral("en-US"));
    a->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->window()->isVisible());
    auto b = shown(QStringLiteral("en-US"));
    b->window()->close();  // the swap closes the previous window from code
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
}

TEST_F(LoginWindow, IgnoredUserCloseDoesNotQuit)
{
    struct Refuser : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close) {
                e->ignore();
                return true;
            }
            return false;
        }
    } refuser;
    auto controller = shown(QStringLiteral("en-US"));
    controller->window()->installEventFilter(&refuser);
    userClose(controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(quits, 0);
}

// The real thing: the event loop returns 0 when the user closes the sign-in window.
TEST_F(LoginWindow, UserCloseEndsTheEventLoopWithStatusZero)
{
    TRVQuitOnUserClose::setQuitterForTesting({});
    TestSupport::useRealTime();
    auto controller = shown(QStringLiteral("en-US"));
    controller->onSettingClick();  // a page over the root page
    QWidget *w = controller->window();
    Scheduler::instance().async(w, [w] { w->windowHandle()->close(); });
    Scheduler::instance().after(10000, [] { QCoreApplication::exit(3); });  // would mean: no quit
    EXPECT_EQ(QApplication::exec(), 0);
    // Let the closed window's controller go while the real scheduler is still installed.
    controller.reset();
    TestSupport::processEvents();
}

}  // namespace

// A window fits the screen's available area with room for its title bar: on a short screen
// (1440 x 900 at scale 2 is 720 x 450 logical) it shrinks (the sign-in window's content then
// scrolls); where it fits, it keeps its size. The real windows on such a screen: DesktopE2E.
TEST(WindowFit, AWindowShrinksToAShortScreen)
{
    struct Case
    {
        const char *name;
        QSize available;
        QSize expected;
    };
    const Case cases[] = {
        {"a roomy screen", QSize(1920, 1040), QSize(350, 500)},
        {"just room for the title bar", QSize(800, 540), QSize(350, 500)},
        {"1440 x 900 at scale 2", QSize(720, 450), QSize(350, 410)},
        {"narrow and short", QSize(300, 400), QSize(292, 360)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TRVBaseWindowController::fittedSize(QSize(350, 500), c.available), c.expected);
    }
}
