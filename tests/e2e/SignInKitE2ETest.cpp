// The sign-in kit against devservice: the overlay's cancel stops the slow sign-in request and
// nothing else (an older slow request still answers), and the start page's configuration
// request, stored error and launch links.

#include "../core/LoginSupport.h"
#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "core/HostStorage.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtilHttp.h"
#include "login/TRVAlterViewController.h"
#include "login/TRVCustomHub.h"
#include "login/TRVLoginPages.h"
#include "login/TRVStartViewController.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "uikit/TRVPresentAnimator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SignInKitE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first; when setUpStopped reports that it stopped, the rest of SetUp
        // is skipped, and each test checks the same flag as its first step and returns.
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        // The reset control call goes to devservice before anything else, so faults and config set
        // through control by an earlier test are not meant to reach this one.
        control(QStringLiteral("reset"), {});
        // The page factories are replaced with lambdas that return a bare QWidget and bump the
        // fixture's counters, so tests count which page the kit asked for without building the
        // real pages; each test gets fresh counters starting at zero.
        TRVLoginPages::setPwdLoginFactory([this] {
            ++signInPages;
            return new QWidget;
        });
        TRVLoginPages::setJoinStartFactory([this] {
            ++joinPages;
            return new QWidget;
        });
    }

    // Polls through spinUntil for up to ms milliseconds (10000 by default), running the test
    // scheduler's pending work on each round before asking done; returns spinUntil's result, true
    // once done held.
    static bool spin(const std::function<bool()> &done, int ms = 10000)
    {
        return spinUntil([&] {
            TestSupport::scheduler().runPending();
            return done();
        }, ms);
    }
    // Moves the test scheduler past the present animation's length plus a 100 ms margin, lets the
    // event loop run, and then delivers DeferredDelete events so widgets released with deleteLater
    // are actually destroyed; without that last step dialogOn would still find a closed dialog.
    static void finishFades()
    {
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Looks only at direct children of page and returns the first alert controller found, or null
    // when there is none.
    static TRVAlterViewController *dialogOn(QWidget *page)
    {
        return page->findChild<TRVAlterViewController *>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Counted by the factories installed in SetUp.
    int signInPages = 0;
    int joinPages = 0;
};

// ---- the overlay ----

TEST_F(SignInKitE2E, OverlayCancelStopsOnlyTheSignInRequest)
{
    // Both endpoints are delayed by 1500 ms on devservice, so the SMS-code request and the sign-in
    // are both still in flight when the overlay's cancel is clicked.
    if (setUpStopped())
        return;
    const QString mobile = Demo::kMobile;
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("user/sendLoginVCodeEncode")},
                                      {QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 1500}});
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("auth/loginByPwd")},
                                      {QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 1500}});
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    // The Page observer records the result types the manager reports; the check on types() below
    // looks for 0, the value the sign-in info is built with.
    LoginTest::Page page;
    m.addLoginObserver(&page);

    // An older slow request (an SMS code), then the slow password sign-in.
    bool olderAnswered = false, olderFailed = false;
    // The older request goes straight through TRVUtilHttp before the sign-in starts; the two flags
    // record which of its callbacks ran.
    TRVUtilHttp::postInfo(
        {{QStringLiteral("mobile"), TRVLoginInfo::rsaOrEmpty(mobile)}}, QStringLiteral("user/sendLoginVCodeEncode"),
        [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { olderAnswered = true; },
        [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { olderFailed = true; });
    auto info = TRVLoginInfo::initialWith(0);
    info->account = mobile;
    info->access = Demo::kPassword;
    m.loginWithInfo(info);
    // The sign-in request must be in flight before the cancel, or the test would not show that
    // cancelling stops it.
    ASSERT_TRUE(m.hasLoginTask());

    TestSupport::ButtonMainWindow pageWindow(QSize(350, 490), QStringLiteral("page"));
    auto *hub = new TRVCustomHub(pageWindow.window.centralWidget());
    hub->setGeometry(pageWindow.window.centralWidget()->rect());
    // The cancel flag is set to true beforehand so the check after hubShow shows that showing the
    // hub clears it.
    m.setIsCancleLogin(true);
    hub->hubShow();
    EXPECT_FALSE(m.isCancleLogin());
    // The click both hides the overlay and sets the manager's cancel flag, as the two checks below
    // require.
    QTest::mouseClick(hub->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_TRUE(m.isCancleLogin());

    ASSERT_TRUE(spin([&] { return !m.hasLoginTask(); }));  // the sign-in request ended
    ASSERT_TRUE(spin([&] { return olderAnswered || olderFailed; }));
    EXPECT_TRUE(olderAnswered);  // the older request ran to its end
    EXPECT_FALSE(olderFailed);
    // A 300 ms spin whose condition never holds, so late callbacks still get to run; its result is
    // ignored.
    spin([] { return false; }, 300);
    EXPECT_FALSE(page.types().contains(0)) << "a cancelled sign-in signs nobody in";
    EXPECT_FALSE(m.userInfo());
    EXPECT_FALSE(HostStorage::hasLogined());

    // Showing the overlay again resets the cancel flag, so a cancel does not carry into the next
    // sign-in.
    hub->hubShow();  // the next sign-in starts clean
    EXPECT_FALSE(m.isCancleLogin());
}

// ---- the start page ----

TEST_F(SignInKitE2E, StartPageAutomaticPathSendsNothing)
{
    if (setUpStopped())
        return;
    // WebIM is configured on devservice, so an empty webIM afterwards shows that no configuration
    // request was sent.
    control(QStringLiteral("config"), {{QStringLiteral("WebIM"), QStringLiteral("https://im.example/auto")}});
    // With automatic sign-in on, the constructor asks for the sign-in page straight away, counted
    // below without any waiting.
    HostStorage::setAutoLogin(true);
    TestSupport::ButtonMainWindow host(QSize(350, 490), QStringLiteral("host"));
    auto *start = new TRVStartViewController(host.window.centralWidget());
    EXPECT_EQ(signInPages, 1);  // at once
    EXPECT_TRUE(TRVHttpTask::tasksInFlight().isEmpty());
    // Waits 300 ms with a condition that never holds, giving any stray request time to answer.
    spinUntil([] { return false; }, 300);
    EXPECT_TRUE(TRVLoginManager::sharedManager().webIM().isEmpty());
    // This path registers no link observer, so the count stays zero.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QStringLiteral("openUrlNotification")), 0);
    delete start;
}

TEST_F(SignInKitE2E, StartPageTakesTheConfigurationFieldsThatArePresent)
{
    if (setUpStopped())
        return;
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    control(QStringLiteral("config"), {{QStringLiteral("WebIM"), QStringLiteral("https://im.example/web")},
                                       {QStringLiteral("EnableReportIp"), QStringLiteral("true")}});
    TestSupport::ButtonMainWindow host(QSize(350, 490), QStringLiteral("host"));
    auto *first = new TRVStartViewController(host.window.centralWidget());
    // Waits until the configuration reply has been applied to the manager.
    ASSERT_TRUE(spin([&] { return !m.webIM().isEmpty(); }));
    EXPECT_EQ(m.webIM(), QStringLiteral("https://im.example/web"));
    EXPECT_TRUE(m.EnableReportIp());
    // Without automatic sign-in the start page does not ask for the sign-in page.
    EXPECT_EQ(signInPages, 0);
    delete first;

    // A reply without the two keys changes neither.
    control(QStringLiteral("config"), {{QStringLiteral("WebIM"), QString()}, {QStringLiteral("EnableReportIp"), QString()},
                                       {QStringLiteral("EnableTrace"), QStringLiteral("true")}});
    // The value is set before the second controller is built, so if it still reads "kept"
    // afterwards, the reply's empty WebIM changed nothing.
    m.setWebIM(QStringLiteral("kept"));
    auto *second = new TRVStartViewController(host.window.centralWidget());
    // An empty in-flight list means the second controller's request has been answered.
    ASSERT_TRUE(spin([] { return TRVHttpTask::tasksInFlight().isEmpty(); }));
    EXPECT_EQ(m.webIM(), QStringLiteral("kept"));
    EXPECT_TRUE(m.EnableReportIp());
    // And "false" turns the switch off.
    control(QStringLiteral("config"), {{QStringLiteral("EnableReportIp"), QStringLiteral("false")}});
    auto *third = new TRVStartViewController(host.window.centralWidget());
    // The third reply carries "false", and the loop waits until the switch reads off.
    ASSERT_TRUE(spin([&] { return !m.EnableReportIp(); }));
    delete second;
    delete third;
}

TEST_F(SignInKitE2E, StartPageShowsAStoredErrorOnceAndLayout)
{
    if (setUpStopped())
        return;
    // The stored error is shown once in a dialog and taken out of storage, as the empty fetch
    // below checks.
    HostStorage::setLoginError(QStringLiteral("Network exception"));
    TestSupport::ButtonMainWindow host(QSize(350, 490), QStringLiteral("host"));
    auto *start = new TRVStartViewController(host.window.centralWidget());
    start->setGeometry(host.window.centralWidget()->rect());
    // Buttons are 124 by 42, 24 from the side edges and 122 above the bottom: in the 350 by 490
    // host, the join button sits at x 24, y 490-122-42 = 326.
    EXPECT_EQ(start->joinMeetingBtn()->geometry(), QRect(24, 490 - 122 - 42, 124, 42));
    // The sign-in button mirrors the join button: x = 350-24-124 = 202, at the same y of 326.
    EXPECT_EQ(start->loginMeetingBtn()->geometry(), QRect(350 - 24 - 124, 490 - 122 - 42, 124, 42));
    // QRect's right edge is left + width - 1, so a button 12 from the right edge has its top-right
    // corner at x 337 and y 10.
    EXPECT_EQ(start->settingBtn()->geometry().topRight(), QPoint(350 - 12 - 1, 10));
    start->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(start->joinMeetingBtn()->isEnabled());
    EXPECT_TRUE(start->loginMeetingBtn()->isEnabled());
    TRVAlterViewController *dialog = dialogOn(start);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleTextField()->text(), QStringLiteral("Network exception"));
    EXPECT_TRUE(HostStorage::fetchLoginError().isEmpty());
    // The fades finish before rendering, so the image shows the dialog at its end state.
    finishFades();
    TestSupport::renderToPng(start, QStringLiteral("start_page_with_error"));
    // The dialog's action closes it, and finishFades then destroys it so dialogOn finds nothing.
    dialog->btnAction();
    finishFades();
    EXPECT_FALSE(dialogOn(start));
    QImage page = TestSupport::renderAndLoad(start, QStringLiteral("start_page"));
    EXPECT_FALSE(page.isNull());

    // Hiding the page turns its buttons off, and showing it again turns them back on without
    // opening a second dialog, because the error was already taken out of storage.
    start->hide();  // disappears: buttons off
    EXPECT_FALSE(start->joinMeetingBtn()->isEnabled());
    start->show();  // appears again: no second dialog
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogOn(start));
    EXPECT_TRUE(start->joinMeetingBtn()->isEnabled());
}

TEST_F(SignInKitE2E, StartPageActsOnOneLinkPerAppearance)
{
    if (setUpStopped())
        return;
    TestSupport::ButtonMainWindow host(QSize(350, 490), QStringLiteral("host"));
    auto *start = new TRVStartViewController(host.window.centralWidget());
    start->show();
    QCoreApplication::processEvents();
    // Showing the page registers exactly one observer for the link notification.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QStringLiteral("openUrlNotification")), 1);
    NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"));
    // Two links posted while the first is being handled open only one join page, because isLinking
    // stays true.
    NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"));
    EXPECT_EQ(joinPages, 1);  // two links, one page
    EXPECT_TRUE(start->isLinking());
    // Hiding and showing again clears isLinking and leaves a single observer, not a second one.
    start->hide();
    start->show();
    EXPECT_FALSE(start->isLinking());
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QStringLiteral("openUrlNotification")), 1);
    NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"));
    EXPECT_EQ(joinPages, 2);
    EXPECT_EQ(signInPages, 0);
    // Deleting the page removes its observer.
    delete start;
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(QStringLiteral("openUrlNotification")), 0);

    // Loaded with automatic sign-in by a user who signed in before: the link opens the sign-in page.
    HostStorage::setAutoLogin(true);
    // With automatic sign-in and an earlier sign-in on record, the constructor opens the sign-in
    // page at once, and a link then opens the sign-in page rather than the join page.
    HostStorage::setHasLogined(true);
    auto *autoStart = new TRVStartViewController(host.window.centralWidget());
    EXPECT_EQ(signInPages, 1);
    autoStart->show();
    QCoreApplication::processEvents();
    NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"));
    EXPECT_EQ(signInPages, 2);
    EXPECT_EQ(joinPages, 2);
    delete autoStart;
}

}  // namespace
