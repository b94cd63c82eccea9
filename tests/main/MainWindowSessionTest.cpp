// The application layer's session pieces: the launch choice of window, creatWindow, the main
// window's sign-out and free-plan reactions, and a picture of the free-plan alert.

#include "main/AppDelegate.h"
#include "main/TRVMainWindowController.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/ToastSink.h"
#include "core/TRVProxy.h"

#include "platform/Bundle.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

// Uses the shared AppDelegate to check three things: creatWindow with null leaves no current
// window, each later call makes its widget current and visible, and the widget shown before it is
// hidden.
TEST(MainWindowSessionTest, CreatWindowKeepsOneCurrentWindow)
{
    AppDelegate &app = AppDelegate::shared();
    // Passing null leaves no current window, which gives a known starting point because the
    // delegate is a shared instance.
    app.creatWindow(nullptr);
    EXPECT_EQ(app.currentWindow(), nullptr);
    QWidget first, second;
    first.resize(200, 100);
    second.resize(300, 100);
    app.creatWindow(&first);
    EXPECT_EQ(app.currentWindow(), &first);
    EXPECT_TRUE(first.isVisible());
    // Switching to the second widget hides the first, so only one window is shown at a time.
    app.creatWindow(&second);
    EXPECT_EQ(app.currentWindow(), &second);
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
}

TEST(MainWindowSessionTest, LaunchChoosesTheWindowByToken)
{
    // Each case pairs a stored token with the window launch should open: the empty token gives
    // "signin", and "tok" gives "main".
    struct Case
    {
        QString token;
        const char *expected;
    };
    for (const Case &c : {Case{"", "signin"}, Case{"tok", "main"}}) {
        QString opened;
        AppDelegate &app = AppDelegate::shared();
        // Both factories capture opened by reference, so each loop pass records which factory
        // launch called.
        app.setMainWindowFactory([&] { opened = "main"; return new QWidget; });
        app.setSignInWindowFactory([&] { opened = "signin"; return new QWidget; });
        auto user = std::make_shared<TRVUserInfo>();
        user->setToken(c.token);
        TRVLoginManager::sharedManager().setUserInfo(user);
        // Launch also sets hasToken from whether the token is empty and stamps appStartTime from
        // the test clock; both are checked below.
        app.applicationDidFinishLaunching();
        EXPECT_EQ(opened, c.expected);
        EXPECT_EQ(TRVLoginManager::sharedManager().hasToken(), !c.token.isEmpty());
        EXPECT_EQ(TRVLoginManager::sharedManager().appStartTime(), TestSupport::clock().nowSeconds());
        // The window this case opened is deleted, so the next case's launch starts without it.
        delete app.currentWindow();
    }
}

TEST(MainWindowSessionTest, SignOutOpensTheSignInWindow)
{
    // A QPointer reads null instead of dangling if the widget is deleted during the sign-out
    // below.
    QPointer<QWidget> main = new QWidget;
    // Constructing the controller registers it with the login manager, as the next line checks.
    TRVMainWindowController controller(main);
    EXPECT_TRUE(TRVLoginManager::sharedManager().observers().contains(&controller));
    // The controller is added to SingleInstance here so the test can see sign-out remove it.
    SingleInstance::sharedInstance().addObserver(&controller, [] {});
    AppDelegate &app = AppDelegate::shared();
    app.creatWindow(main);
    app.setSignInWindowFactory([] { return new QWidget; });
    HostStorage::setHasLogined(true);
    TRVLoginManager::sharedManager().setHasToken(true);

    // The logout callback clears the logged-in flag and the token, hides the main window, makes a
    // fresh sign-in window current and drops the controller from SingleInstance.
    TRVLoginManager::sharedManager().onVexoSDKLogout();
    EXPECT_FALSE(HostStorage::hasLogined());
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(app.currentWindow());
    EXPECT_NE(app.currentWindow(), main.data());
    EXPECT_TRUE(app.currentWindow()->isVisible());
    EXPECT_FALSE(SingleInstance::sharedInstance().contains(&controller));
    EXPECT_FALSE(TRVLoginManager::sharedManager().hasToken());
    delete app.currentWindow();
    delete main.data();
}

TEST(MainWindowSessionTest, FreePlanNoticeAndAlert)
{
    // English is set so the hub text compares exactly against the literal below.
    Bundle::mainBundle().setLanguage("en");
    QWidget main;
    main.resize(600, 400);
    TRVMainWindowController controller(&main);
    // Time running out: a floating text hub per notice (a negative count reads as 0), each
    // closing itself after 2.5 s; nothing goes to the toast.
    const auto hubTexts = [] {
        QStringList out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TRVWindowHub") && w->isVisible())
                if (auto *label = w->findChild<QLabel *>(QStringLiteral("TRVTextHub")))
                    out << label->text().trimmed();  // the hub pads its text
        return out;
    };
    // A notice with 5 minutes left opens one hub showing the minutes text.
    controller.onTrialUserTimeChange(0, 5);
    EXPECT_EQ(hubTexts(), QStringList{"5 minutes of meeting time left"});
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TRVWindowHub") && w->isVisible()) {
            const QString png = TestSupport::renderToPng(w, QStringLiteral("free_plan_hub"));
            ASSERT_FALSE(png.isEmpty());
            const QImage img(png);
            // The hub's dark box at its left edge, the window's own background beside it.
            auto *label = w->findChild<QLabel *>(QStringLiteral("TRVTextHub"));
            ASSERT_TRUE(label);
            // The pixel is sampled 4 px inside the label's left edge, at its vertical centre; a
            // top channel under 90 with alpha over 150 means a dark, mostly opaque box.
            const QColor inside = img.pixelColor(label->x() + 4, label->geometry().center().y());
            EXPECT_LT(qMax(inside.red(), qMax(inside.green(), inside.blue())), 90) << inside.name().toStdString();
            EXPECT_GT(inside.alpha(), 150);
        }
    // A count of -3 adds a second hub with the zero-minute text; the list is sorted so the
    // comparison ignores stacking order.
    controller.onTrialUserTimeChange(0, -3);
    QStringList both = hubTexts();
    both.sort();
    EXPECT_EQ(both, (QStringList{TRVMainWindowController::timeWillOutText(0), "5 minutes of meeting time left"}));
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
    // After 2500 ms of virtual time, every hub has closed itself.
    TestSupport::scheduler().advance(2500);
    EXPECT_TRUE(hubTexts().isEmpty());

    // A first argument of 1 opens the alert instead of a hub.
    controller.onTrialUserTimeChange(1, 0);
    ASSERT_TRUE(controller.timeoutAlert());
    QMessageBox *alert = controller.timeoutAlert();
    controller.onTrialUserTimeChange(1, 0);  // one alert at a time
    EXPECT_EQ(controller.timeoutAlert(), alert);
    // Expected texts come from the bundle, so the checks follow the language it loaded.
    EXPECT_EQ(alert->informativeText(), Bundle::mainBundle().localizedString("LimitUser"));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), Bundle::mainBundle().localizedString("Ok"));
    const QString path = TestSupport::renderToPng(alert, QStringLiteral("free_plan_alert"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    EXPECT_FALSE(img.isNull());
    alert->close();
}
