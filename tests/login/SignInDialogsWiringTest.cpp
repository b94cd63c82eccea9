// Where the sign-in pages open their side dialogs: the anti-fraud notice 0.5 s after the
// entrance-check and registration pages load, the real-name dialog on sign-in result type 3
// (closed, with the message line, on "ImDisconnect"), the network detection window from the
// password page's button (once); and the password page's labels sized from their text in English
// and Chinese, with its version line shown once. Virtual time.

#include "FakePoster.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "account/AuthenticationQRCodeView.h"
#include "account/FraudWarningView.h"
#include "core/RequestModel.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPorts.h"
#include "login/TRVCustomHub.h"
#include "login/TRVJoinStartViewController.h"
#include "core/TRVLoginPresenter.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVRegitsterController.h"
#include "login/TRVSignInOptionRows.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionService.h"
#include "settings/TRVNetworkDetectionWindowController.h"
#include "uikit/CTBaseButton.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

// A login SDK port on which every call does nothing and every query reports no meeting (status 0,
// not an instance meeting). This lets the manager's sign-in flow run with no SDK behind it.
struct WiringNoSdk : TRVLoginSdkPort
{
    void setUpSDK() override {}
    void addObservers(TRVLoginManager *) override {}
    void authorizeSDK() override {}
    void sdkLoginWithEmail(const QString &, const QString &, bool) override {}
    void sdklogout() override {}
    unsigned int meetingStatus() const override { return 0; }
    void leaveMeetingWithCmd(int) override {}
    bool isInstanceMeeting() const override { return false; }
};

// Gathers each T that findChildren returns under each top-level widget that is currently visible.
// The search covers descendants only, so a T hosted by a hidden or closed window is not counted,
// and neither is a top-level that is itself a T.
template <typename T>
QList<T *> visibleDialogs()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (T *d : w->findChildren<T *>())
                found << d;
    return found;
}

// Each test starts in English. The network reads as reachable and the SDK as authorised. Requests
// from both the password page and the manager go into fake posters instead of out. The QR-code
// dialog's services are closures that count connect and logout calls. The QMainWindow is the
// sign-in window the pages are placed into.
class SignInDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVReachabilityMonitor::setSource([] { return true; });
        TRVPwdLoginController::setSdkAuthorizedCheck([] { return true; });
        // Each request from the password page is handed to pagePosts together with its success and
        // failure callbacks, with no network involved.
        TRVPwdLoginController::setPoster([this](const QVariantMap &body, const QString &path, TRVPwdLoginController::PostOk ok,
                                                TRVPwdLoginController::PostFail fail) {
            pagePosts.post(path, body, std::move(ok), std::move(fail));
        });
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        m.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                           TRVLoginManager::PostFailure fail) { signIns.post(path, body, std::move(ok), std::move(fail)); });
        m.setSdkPort(std::make_shared<WiringNoSdk>());
        AuthenticationQRCodeView::Services s;
        // The QR code is never answered, and the IM token is answered at once with no value, so
        // the real-name dialog never gets data to show.
        s.fetchQrCode = [](AuthenticationQRCodeView::Answer) {};
        s.fetchImToken = [](AuthenticationQRCodeView::Answer a) { a(std::nullopt); };
        // These counters are read by the real-name test: connects after the dialog opens, and
        // logouts after the disconnect closes it.
        s.connectServer = [this] { ++connects; };
        s.logoutIM = [this] { ++logouts; };
        AuthenticationQRCodeView::setServices(s);
        // Sets the 350x490 sign-in window size before any page is placed into the window.
        window.resize(350, 490);
    }
    TestSupport::FakePoster pagePosts;
    TestSupport::FakePoster signIns;
    int connects = 0;
    int logouts = 0;
    QMainWindow window;
};

}  // namespace

// Each of the two pages is loaded twice. At 499 ms of virtual time no notice is visible. At 500 ms
// exactly one is visible, hosted in a KQWindow in ChildMask mode, parented to the sign-in window
// and carrying a mask view.
TEST_F(SignInDialogs, FraudNoticeHalfASecondAfterTheEntranceCheckAndRegistrationLoad)
{
    const std::pair<const char *, std::function<QWidget *()>> pages[] = {
        {"entrance check", [] { return new TRVJoinStartViewController; }},
        {"registration", [] { return new TRVRegitsterController; }},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.first);
        for (int load = 0; load < 2; ++load) {  // every load of the page shows a new notice
            // Each pass builds a new page, and QMainWindow deletes the central widget it replaces,
            // so every pass is a fresh load.
            window.setCentralWidget(p.second());
            window.show();
            // 499 ms and then 1 ms more bracket the 0.5 s delay exactly at its edge.
            TestSupport::scheduler().advance(499);
            EXPECT_TRUE(visibleDialogs<FraudWarningView>().isEmpty());
            TestSupport::scheduler().advance(1);
            const auto notices = visibleDialogs<FraudWarningView>();
            ASSERT_EQ(notices.size(), 1);
            auto *w = qobject_cast<KQWindow *>(notices[0]->window());
            ASSERT_TRUE(w);
            EXPECT_EQ(w->mode(), KQWindow::Mode::ChildMask);
            EXPECT_EQ(w->parentWindow(), &window);
            EXPECT_TRUE(w->maskView());
            // The confirm button starts disabled. The test lets 5 s of virtual time pass before
            // clicking, and then expects the click to close the notice.
            EXPECT_FALSE(notices[0]->confirmBtn()->isEnabled());
            TestSupport::scheduler().advance(5000);
            QTest::mouseClick(notices[0]->confirmBtn(), Qt::LeftButton);
            TestSupport::processEvents();
            EXPECT_TRUE(visibleDialogs<FraudWarningView>().isEmpty());
        }
    }
}

// The notice stands clear of the page's commit button ("Next", "Verify") wherever the sign-in
// window stands, with the page presented over the sign-in page as in the client (faded in; the
// sign-in page's own buttons lie hidden under it and are no reason to move).
TEST_F(SignInDialogs, TheFraudNoticeNeverMeetsThePagesCommitButton)
{
    const std::pair<const char *, std::function<QWidget *()>> pages[] = {
        {"entrance check", [] { return new TRVJoinStartViewController; }},
        {"registration", [] { return new TRVRegitsterController; }},
    };
    // The primary screen's available area gives the tops the window is moved to, and it must
    // contain the notice's whole frame.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Qt still shows and lays out the window, so its geometry can be measured, but nothing appears
    // on the real screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    for (const auto &p : pages) {
        // The tops run from the screen's top edge to its bottom. For an area 1040 high and the
        // 490-high window, the centred top is (1040-490)/2 = 275 and the last is 550, which puts
        // the window's bottom on the area's bottom.
        for (const int top : {0, 20, 55, 90, (area.height() - window.height()) / 2, area.height() - window.height()}) {
            SCOPED_TRACE(std::string(p.first) + ", window at " + std::to_string(top));
            auto *signIn = new QWidget;
            TRVView::setBackgroundColor(signIn, Qt::white);
            // This places 14 buttons, at y 40, 70, … 430, so wherever the notice lands it lies
            // over some sign-in control. The check still passes because only the page's commit
            // button counts.
            for (int y = 40; y < 460; y += 30)  // the sign-in page's controls, all the way down
                (new QPushButton(QStringLiteral("under"), signIn))->setGeometry(35, y, 280, 24);
            window.setCentralWidget(signIn);
            // The window is centred horizontally in the available area, and only its vertical
            // place varies.
            window.move(area.x() + (area.width() - window.width()) / 2, area.y() + top);
            window.show();
            TestSupport::processEvents();
            QWidget *page = p.second();
            page->setGeometry(signIn->rect());
            // The page is presented over the sign-in page with the fade animator. The advance then
            // runs past the fade by 100 ms, so the notice's 0.5 s delay has also passed.
            TRVPresentation::presentViewController(signIn, page, TRVPresentAnimator::create());
            TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
            TestSupport::processEvents();
            const auto notices = visibleDialogs<FraudWarningView>();
            ASSERT_EQ(notices.size(), 1);
            auto *next = page->findChild<QWidget *>(QStringLiteral("commitButton"));
            ASSERT_TRUE(next && next->isVisible());
            // The notice's frame (decorations included) is compared in global coordinates with the
            // commit button, which is found by its object name "commitButton".
            const QRect frame = notices[0]->window()->frameGeometry();
            const QRect button(next->mapToGlobal(QPoint(0, 0)), next->size());
            EXPECT_FALSE(frame.intersects(button)) << "notice " << frame.top() << ".." << frame.bottom() << ", button "
                                                   << button.top() << ".." << button.bottom();
            EXPECT_TRUE(area.contains(frame));
            // Closing the notice makes sure the next iteration again finds exactly one.
            notices[0]->window()->close();
            TestSupport::processEvents();
        }
    }
}

TEST_F(SignInDialogs, ResultType3OpensTheRealNameDialogUntilMessagingDisconnects)
{
    // Binds each controller class to its own result call, message getter and overlay getter
    // through static_cast, so a single loop can drive three unrelated page types.
    struct Page
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> type3;
        std::function<QString(QWidget *)> message;
        std::function<TRVCustomHub *(QWidget *)> hub;
    };
    const Page pages[] = {
        {"password", [] { return new TRVPwdLoginController; },
         [](QWidget *w) { static_cast<TRVPwdLoginController *>(w)->onLoginReturn(3, nullptr); },
         [](QWidget *w) { return static_cast<TRVPwdLoginController *>(w)->message(); },
         [](QWidget *w) { return static_cast<TRVPwdLoginController *>(w)->hub(); }},
        {"entrance check", [] { return new TRVJoinStartViewController; },
         [](QWidget *w) { static_cast<TRVJoinStartViewController *>(w)->onLoginReturn(3, nullptr); },
         [](QWidget *w) { return static_cast<TRVJoinStartViewController *>(w)->message(); },
         [](QWidget *w) { return static_cast<TRVJoinStartViewController *>(w)->hub(); }},
        {"registration", [] { return new TRVRegitsterController; },
         [](QWidget *w) { static_cast<TRVRegitsterController *>(w)->onLoginReturn(3, nullptr); },
         [](QWidget *w) { return static_cast<TRVRegitsterController *>(w)->message(); },
         [](QWidget *w) { return static_cast<TRVRegitsterController *>(w)->hub(); }},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.name);
        connects = logouts = 0;
        QWidget *page = p.make();
        window.setCentralWidget(page);
        window.show();
        // The overlay is shown first, so the test can see result type 3 hide it.
        p.hub(page)->hubShow();
        p.type3(page);
        EXPECT_FALSE(p.hub(page)->isVisible());
        auto dialogs = visibleDialogs<AuthenticationQRCodeView>();
        ASSERT_EQ(dialogs.size(), 1);
        // The QPointer turns null when the dialog is deleted, so the check after the disconnect
        // tests destruction, not just hiding.
        QPointer<AuthenticationQRCodeView> dialog = dialogs[0];
        EXPECT_EQ(qobject_cast<KQWindow *>(dialog->window())->mode(), KQWindow::Mode::ChildMask);
        // Opening the dialog calls the connectServer service exactly once.
        EXPECT_EQ(connects, 1);
        NotificationCenter::defaultCenter().post(QStringLiteral("ImDisconnect"));
        // Runs queued events, so any close or deletion posted by the notification's handler
        // happens before the pointer is checked.
        TestSupport::processEvents();
        EXPECT_FALSE(dialog);
        EXPECT_EQ(logouts, 1);
        EXPECT_EQ(p.message(page), TRVLocalized(QStringLiteral("OtherDeviceLoginedOrOffline")));
        // A second disconnect with no dialog open only repeats the line.
        NotificationCenter::defaultCenter().post(QStringLiteral("ImDisconnect"));
        // The count staying at 1 shows that logoutIM runs only when there is a dialog to close.
        EXPECT_EQ(logouts, 1);
    }
}

TEST_F(SignInDialogs, DetectionButtonOpensOneWindow)
{
    // The detection service's sender never calls back, so no probe result ever arrives while the
    // window is open.
    TRVNetworkDetectionService::setSend([](const QByteArray &, const QUrl &, std::function<void(bool)>) {});
    auto *page = new TRVPwdLoginController;
    window.setCentralWidget(page);
    window.show();
    auto *button = page->findChild<CTBaseButton *>(QStringLiteral("detectionButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // A second click while the detection window is open must not add a second start view.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(visibleDialogs<TRVNetworkDetectionStartView>().size(), 1);
    // The helper holds the detection window controller. The QPointer shows whether closing it
    // destroys it.
    QPointer<QWidget> wc = TRVSDKHelper::sharedHelper().detectionWC();
    ASSERT_TRUE(wc);
    wc->close();
    TestSupport::processEvents();
    EXPECT_FALSE(wc);
}

// The password page is built fresh in English and then in Simplified Chinese. Every label and
// option button must be at least as wide as its text in its own font, and exactly one visible
// label may carry the version.
TEST_F(SignInDialogs, LabelsFitTheirTextAndTheVersionShowsOnce)
{
    for (const char *lang : {"en", "zh_CN"}) {
        SCOPED_TRACE(lang);
        Bundle::mainBundle().setLanguage(QString::fromLatin1(lang));
        auto *page = new TRVPwdLoginController;
        window.setCentralWidget(page);
        window.show();
        // Runs the scheduler's pending tasks, so work the page queued at load is done before
        // anything is measured.
        TestSupport::scheduler().runPending();
        // The pixel width a text takes in the given widget's own font, the measure every width
        // check here compares against.
        const auto advance = [](const QWidget *w, const QString &text) { return QFontMetrics(w->font()).horizontalAdvance(text); };

        // The remember row shows its whole label (on a second line if it must), left of the
        // forgot link.
        QLabel *remember = page->autoCell()->cellLabel();
        // The label's right edge in page coordinates: the row's x, plus the label's x inside the
        // row, plus the label's width.
        const int rememberRight = page->autoCell()->x() + remember->x() + remember->width();
        // If the label is narrower than its text, it must be tall enough for the wrapped height at
        // its width.
        const bool oneLine = remember->width() >= advance(remember, remember->text());
        EXPECT_TRUE(oneLine || remember->heightForWidth(remember->width()) <= remember->height())
            << remember->width() << " " << remember->height();
        EXPECT_LE(rememberRight, page->autoCell()->x() + page->autoCell()->width());
        EXPECT_LT(page->autoCell()->geometry().right(), page->forgetLink()->geometry().left());
        EXPECT_GE(page->forgetLink()->width(), advance(page->forgetLink(), page->forgetLink()->text()));
        const QString mode0 = QStringLiteral("signin-password-mode-%1").arg(QLatin1String(lang));
        // Renders the sign-in window to a PNG named per language, and loads it back for the pixel
        // scan.
        const QImage img0 = renderAndLoad(&window, mode0);
        // The label's last glyphs are drawn: ink near the end of its (last) line, inside the row.
        const QString lastLine = oneLine ? remember->text() : remember->text().section(QLatin1Char(' '), -2);
        // A point 4 px left of where the last line's text ends, taken at the label's top and
        // mapped into window coordinates.
        const QPoint textEnd = remember->mapTo(&window, QPoint(advance(remember, lastLine) - 4, 0));
        bool ink = false;
        // Scans 7 columns up to that point, from 2 px below the label's top to 2 px above its
        // bottom, for any pixel that differs from white beyond tolerance 40.
        for (int x = textEnd.x() - 6; x <= textEnd.x() && !ink; ++x)
            for (int y = textEnd.y() + 2; y < textEnd.y() + remember->height() - 2 && !ink; ++y)
                ink = !pixelIs(img0, QPoint(x, y), Qt::white, 40);
        EXPECT_TRUE(ink);

        // The option rows' buttons are as wide as their titles, in both modes.
        page->onLeftClick();
        for (TRVOptionView *row : {page->OptionView(), page->msgOptionView()})
            for (TRVAnswerButton *b : {row->leftButton(), row->rightButton(), row->JoinButton()})
                EXPECT_GE(b->width(), advance(b, b->text())) << b->text().toStdString();
        // The SMS row's left button uses a 14 px font.
        EXPECT_EQ(page->msgOptionView()->leftButton()->font().pixelSize(), 14);
        // No title leaves the visible part of its row (the rows are wider than their block).
        for (TRVOptionView *row : {page->OptionView(), page->msgOptionView()}) {
            // The parent's rect is the visible block. Each button, mapped into the parent's
            // coordinates, must lie wholly inside it even though the row is wider.
            const QRect seen = row->parentWidget()->rect();
            for (TRVAnswerButton *b : {row->leftButton(), row->rightButton(), row->JoinButton()})
                EXPECT_TRUE(seen.contains(QRect(b->mapTo(row->parentWidget(), QPoint(0, 0)), b->size()))) << b->text().toStdString();
        }
        renderAndLoad(&window, QStringLiteral("signin-sms-mode-%1").arg(QLatin1String(lang)));

        // One version line on screen.
        int versions = 0;
        // Counts every visible label in the window whose text contains the device's version
        // string.
        for (QLabel *l : window.findChildren<QLabel *>())
            if (l->isVisible() && l->text().contains(TRVDevice::fetchVersion()))
                ++versions;
        EXPECT_EQ(versions, 1);
        EXPECT_TRUE(page->versionField()->isVisible());
    }
}
