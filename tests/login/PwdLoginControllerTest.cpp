// The password and SMS-code sign-in page: input rules, button rules, the sign-in step's checks
// and its one-shot SDK wait, the failure table, the SMS-code request, Return and Tab, launch
// links and the hand-over to the main window. Virtual time; the session manager and the page
// post through scripted transports.

#include "FakePoster.h"
#include "ReplyCodes.h"
#include "core/TRVMeetingService.h"
#include "uikit/TRVImages.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "account/TermsAndPolicyView.h"
#include "uikit/KQButton.h"
#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPorts.h"
#include "core/TRVUserInfo.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVLoginPages.h"
#include "core/TRVLoginPresenter.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "main/AppDelegate.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Field = TRVPwdLoginController::Field;

// This SDK port does nothing except count authorizeSDK calls. It reports meeting status 0 and
// never an instance meeting.
struct NoSdk : TRVLoginSdkPort
{
    int authorisations = 0;
    void setUpSDK() override {}
    void addObservers(TRVLoginManager *) override {}
    void authorizeSDK() override { ++authorisations; }
    void sdkLoginWithEmail(const QString &, const QString &, bool) override {}
    void sdklogout() override {}
    unsigned int meetingStatus() const override { return 0; }
    void leaveMeetingWithCmd(int) override {}
    bool isInstanceMeeting() const override { return false; }
};

// Builds an 80 x 32 solid green PNG as a base64 data URL, the form the picture-code replies below
// carry under VCodeImg.
QString pngBase64()
{
    QImage img(80, 32, QImage::Format_RGB32);
    img.fill(QColor(0x20, 0x80, 0x20));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// By default the network is reachable and the SDK authorised. The page's own posts and the
// manager's sign-in posts go to separate fakes, and main windows are counted, not really shown.
class PwdLoginPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // Reachability and the SDK check read these fixture fields, so a test changes them just by
        // assigning.
        TRVReachabilityMonitor::setSource([this] { return reachable; });
        TRVPwdLoginController::setSdkAuthorizedCheck([this] { return sdkAuthorised; });
        TRVPwdLoginController::setPoster([this](const QVariantMap &body, const QString &path,
                                                TRVPwdLoginController::PostOk ok, TRVPwdLoginController::PostFail fail) {
            pagePosts.post(path, body, std::move(ok), std::move(fail));
        });
        // The manager is one shared object across tests. Each SetUp points its poster and SDK port
        // at this fixture's fakes, so requests from earlier tests cannot reach these.
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        m.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                           TRVLoginManager::PostFailure fail) { signIns.post(path, body, std::move(ok), std::move(fail)); });
        sdk = std::make_shared<NoSdk>();
        m.setSdkPort(sdk);
        TRVLoginPages::setMainWindowFactory([this] {
            ++mainWindows;
            auto *w = new QWidget;
            w->resize(200, 100);
            // WA_DeleteOnClose makes the close in TearDown delete the window as well.
            w->setAttribute(Qt::WA_DeleteOnClose);  // closed in TearDown: it goes with the test
            return w;
        });
        window.resize(350, 490);
        page = new TRVPwdLoginController;
        window.setCentralWidget(page);
        window.show();
        // Tasks the page scheduled while being shown are run before any test acts.
        TestSupport::scheduler().runPending();
    }
    void TearDown() override
    {
        // Whatever AppDelegate holds as its current window, such as the main window a success
        // made, is closed so it cannot leak into the next test.
        if (QWidget *w = AppDelegate::shared().currentWindow())
            w->close();
    }
    // The helper focuses the field, selects all and types, so the new text replaces the old and
    // passes through the field's filter just as user input does.
    void type(QLineEdit *f, const QString &text)
    {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }
    void fillPassword(const QString &account = QStringLiteral("13800000001"), const QString &pwd = QStringLiteral("Demo-1234"))
    {
        type(page->accountTextField(), account);
        type(page->pwdTextField(), pwd);
    }
    // Sets the terms agreement directly, without going through the agreement dialog.
    void agree() { page->TAPView()->setAgreed(true); }

    bool reachable = true;
    bool sdkAuthorised = true;
    std::shared_ptr<NoSdk> sdk;
    TestSupport::FakePoster pagePosts;
    TestSupport::FakePoster signIns;
    int mainWindows = 0;
    QMainWindow window;
    TRVPwdLoginController *page = nullptr;
};

// ---- input rules ----

TEST(PwdLoginRules, FieldFilters)
{
    // Account keeps only digits, at most 20 ("12a3 45" becomes "12345"). Password is trimmed at
    // both ends but keeps inner spaces, at most 20. SMS code keeps letters and digits. Picture
    // code keeps letters and digits, at most 4 ("ab12cd" becomes "ab12").
    struct Case
    {
        Field field;
        QString in, out;
    } cases[] = {
        {Field::Account, QStringLiteral("12a3 45"), QStringLiteral("12345")},
        {Field::Account, QString(25, QLatin1Char('7')), QString(20, QLatin1Char('7'))},
        {Field::Account, QStringLiteral("  138 "), QStringLiteral("138")},
        {Field::Password, QString(20, QLatin1Char('p')), QString(20, QLatin1Char('p'))},
        {Field::Password, QString(21, QLatin1Char('p')), QString(20, QLatin1Char('p'))},
        {Field::Password, QStringLiteral(" a b "), QStringLiteral("a b")},
        {Field::SmsCode, QStringLiteral("123-4 56x"), QStringLiteral("123456")},
        {Field::SmsCode, QStringLiteral("ab!c"), QStringLiteral("abc")},
        {Field::PictureCode, QStringLiteral("ab12cd"), QStringLiteral("ab12")},
        {Field::PictureCode, QStringLiteral("a-b#c"), QStringLiteral("abc")},
    };
    // filtered is static, so these cases need no page.
    for (const Case &c : cases)
        EXPECT_EQ(TRVPwdLoginController::filtered(c.field, c.in), c.out) << c.in.toStdString();
}

TEST_F(PwdLoginPage, TypingFiltersAndButtonFollowsTheFields)
{
    type(page->accountTextField(), QStringLiteral("12a3 45"));
    EXPECT_EQ(page->accountTextField()->text(), QStringLiteral("12345"));
    // An account alone leaves the button off, and a single password character turns it on.
    EXPECT_FALSE(page->loginBtn()->enabled());
    type(page->pwdTextField(), QStringLiteral("x"));
    EXPECT_TRUE(page->loginBtn()->enabled());
    page->pwdTextField()->clear();
    // Twenty-one characters typed are cut to 20.
    type(page->pwdTextField(), QString(21, QLatin1Char('q')));
    EXPECT_EQ(page->pwdTextField()->text().size(), 20);

    // Mode 1 carries the number over; the button needs phone and SMS code.
    page->onLeftClick();
    // loginType 1 is the SMS mode. accountTextField then returns the phone cell's field, and that
    // field holds the number carried over.
    EXPECT_EQ(page->loginType(), 1u);
    EXPECT_EQ(page->accountTextField(), page->phoneCell()->phoneTextField());
    EXPECT_EQ(page->accountTextField()->text(), QStringLiteral("12345"));
    EXPECT_FALSE(page->loginBtn()->enabled());
    // "12-3 456z" is filtered to "123456".
    type(page->vcodeField(), QStringLiteral("12-3 456z"));
    EXPECT_EQ(page->vcodeField()->text(), QStringLiteral("123456"));
    EXPECT_TRUE(page->loginBtn()->enabled());
    page->onLeftClick();
    EXPECT_EQ(page->loginType(), 0u);
}

TEST_F(PwdLoginPage, EditingTheAccountForgetsTheRememberedPassword)
{
    // A remembered password needs a working keychain. Without one, the test is skipped rather than
    // failed.
    HostStorage::setHasLogined(true);
    HostStorage::saveLoginPwd(QStringLiteral("Remembered-16chr"));
    if (!HostStorage::getLoginPwd())
        GTEST_SKIP() << "no keychain: run inside scripts/with-keyring.sh";
    // Hiding and showing the window again runs the page's show handling, which fills in the
    // remembered password.
    window.hide();
    window.show();
    EXPECT_EQ(page->pwdTextField()->text(), QStringLiteral("Remembered-16chr"));
    type(page->accountTextField(), QStringLiteral("1"));
    // Any edit to the account clears the password field and also clears the stored has-logined
    // flag.
    EXPECT_TRUE(page->pwdTextField()->text().isEmpty());
    EXPECT_FALSE(HostStorage::hasLogined());
}

// ---- the sign-in step's checks ----

TEST_F(PwdLoginPage, LocalChecksSendNothing)
{
    // There are three local failures: the network flag gives -1 with the proxy text, no
    // reachability gives -10006, and an empty account gives MobileFormatError. In none of them
    // does the overlay show.
    struct Case
    {
        const char *name;
        bool knetwork, reachable, account;
        QString message;
    } cases[] = {
        {"network flag", true, true, true, ErrorUtil::errorWith(-1, TRVLocalized(QStringLiteral("LN_Http_proxy_1001")))},
        {"unreachable", false, false, true, ErrorUtil::errorWith(-10006, QString())},
        {"empty account", false, true, false, TRVLocalized(QStringLiteral("MobileFormatError"))},
    };
    for (const Case &c : cases) {
        HostStorage::setKNetwork(c.knetwork);
        reachable = c.reachable;
        // checkNow makes the monitor read the new `reachable` value at once instead of waiting for
        // a later report.
        TRVReachabilityMonitor::shared().checkNow();
        page->accountTextField()->setText(c.account ? QStringLiteral("13800000001") : QString());
        page->pwdTextField()->setText(QStringLiteral("pw"));
        page->onLoginClick();
        EXPECT_EQ(page->message(), c.message) << c.name;
        EXPECT_TRUE(!page->hasHub() || page->hub()->isHidden()) << c.name;
    }
    // None of the three cases reached the manager's poster.
    EXPECT_TRUE(signIns.sent.empty());
}

TEST_F(PwdLoginPage, UnknownReachabilityIsCheckedAtOnce)
{
    // A fresh monitor has not reported yet: the question checks instead of failing with -10006.
    EXPECT_TRUE(TRVLoginPresenter().fetchNetworkIsReachable());
}

TEST_F(PwdLoginPage, AuthorisedSdkSignsInAtOnceWithTheRecord)
{
    fillPassword();
    // Ticking the remember box before signing in sets isRemember in the manager's record.
    page->autoCell()->autoLoginBtn()->click();
    page->onLoginClick();
    // With the SDK already authorised, the request goes out at once with the overlay up and no
    // wait for an SDK report.
    ASSERT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    EXPECT_FALSE(page->hub()->isHidden());
    EXPECT_FALSE(page->isWaitingForAuth());
    EXPECT_EQ(TRVLoginManager::sharedManager().loginInfo()->account, QStringLiteral("13800000001"));
    EXPECT_TRUE(TRVLoginManager::sharedManager().loginInfo()->isRemember);
}

TEST_F(PwdLoginPage, SdkWaitIsReleasedOnceByTheFirstReport)
{
    // In every case the request is sent exactly once. A failure text (code 7) shows only when the
    // first report is non-zero; "failure then success" still shows it, and the request is still
    // sent.
    struct Case
    {
        const char *name;
        QList<int> reports;
        bool failureShown;
    } cases[] = {
        {"two successes", {0, 0}, false},
        {"two failures", {7, 7}, true},
        {"failure then success", {7, 0}, true},
    };
    for (const Case &c : cases) {
        sdkAuthorised = false;
        signIns.sent.clear();
        // Each round starts 600 ms later, because the manager ignores a second sign-in within its
        // 0.5 s guard.
        TestSupport::scheduler().advance(600);  // past the manager's 0.5 s repeat guard
        fillPassword();
        page->onLoginClick();
        ASSERT_TRUE(page->isWaitingForAuth()) << c.name;
        // While the page waits for the SDK, even running pending tasks sends nothing.
        TestSupport::scheduler().runPending();
        EXPECT_EQ(signIns.sent.size(), 0u) << c.name;
        for (int code : c.reports)
            page->onVexoSDKAuthReturn(code);
        TestSupport::scheduler().runPending();
        EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1) << c.name;  // released once, request sent
        EXPECT_EQ(page->message().contains(QString::number(7)), c.failureShown) << c.name << " " << page->message().toStdString();
    }
}

TEST_F(PwdLoginPage, NewWaitReplacesThePendingOne)
{
    // The second click after 600 ms replaces the first wait. One report releases it and sends
    // once, and a later report finds nothing left to release.
    sdkAuthorised = false;
    fillPassword();
    page->onLoginClick();
    TestSupport::scheduler().advance(600);
    page->onLoginClick();  // a second click before the report
    page->onVexoSDKAuthReturn(0);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    page->onVexoSDKAuthReturn(0);  // nothing left to release
    TestSupport::scheduler().runPending();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
}

TEST_F(PwdLoginPage, CancelThenRetry)
{
    sdkAuthorised = false;
    fillPassword();
    page->onLoginClick();
    // Cancel hides the overlay and drops the wait, so that wait never sends. The retry with the
    // SDK authorised accounts for the single request.
    page->hub()->cancleAction();
    EXPECT_TRUE(page->hub()->isHidden());
    TestSupport::scheduler().advance(600);
    sdkAuthorised = true;
    page->onLoginClick();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    EXPECT_FALSE(page->hub()->isHidden());
}

TEST_F(PwdLoginPage, PressWithinTheRepeatGuardNeverLeavesTheOverlayWaiting)
{
    fillPassword();
    // A second press while the first sign-in still owes its result: ignored; the overlay waits
    // for that result.
    page->onLoginClick();
    page->onLoginClick();
    ASSERT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    EXPECT_FALSE(page->hub()->isHidden());
    // A 4002 reply delivered through the ok callback ends the attempt and hides the overlay.
    signIns.sent[0].ok(QVariantMap{{QStringLiteral("Code"), 4002}, {QStringLiteral("Message"), QStringLiteral("wrong")}});
    EXPECT_TRUE(page->hub()->isHidden());
    // A press right after that quick failure, still inside the 0.5 s guard: nothing starts and no
    // result will come, so the overlay must not stay up.
    page->onLoginClick();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    EXPECT_TRUE(page->hub()->isHidden());
    // The press inside the guard starts nothing but leaves a message shown.
    EXPECT_FALSE(page->message().isEmpty());
    // Once past the guard, a press sends the second request and raises the overlay again.
    TestSupport::scheduler().advance(600);
    page->onLoginClick();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 2);
    EXPECT_FALSE(page->hub()->isHidden());
}

// ---- failures ----

TEST_F(PwdLoginPage, FailureTable)
{
    const QString pic = pngBase64();
    // A null record gives LoginFailed, and 4002 gives its fixed localized text. 3009 goes through
    // errorWith with its Message. An unknown code shows its Message alone, or LoginFailed with the
    // code in brackets when it has none.
    struct Case
    {
        qint64 code;
        bool nullRecord;
        QString msg;
        QJsonObject data;
        QString expected;
    } cases[] = {
        {0, true, {}, {}, TRVLocalized(QStringLiteral("LoginFailed"))},
        {4002, false, {}, {}, TRVLocalized(QStringLiteral("Wrong user account or password, Please re-enter"))},
        {3009, false, QStringLiteral("wrong picture"), {}, ErrorUtil::errorWith(3009, QStringLiteral("wrong picture"))},
        {123456, false, QStringLiteral("server says"), {}, QStringLiteral("server says")},
        // A transport failure: no text of its own, no message: never an empty line.
        {123457, false, QString(), {}, TRVLocalized(QStringLiteral("LoginFailed")) + QStringLiteral("(123457)")},
    };
    for (const Case &c : cases) {
        // The overlay is raised before each case, so the check that every failure hides it means
        // something.
        page->hub()->hubShow();
        TRVLoginCallbackInfo r(c.code, c.msg);
        r.data = c.data;
        // Status 1 is the failure path, the one every failing case in this file passes. Status 0
        // is used further down for success.
        page->onLoginReturn(1, c.nullRecord ? nullptr : &r);
        EXPECT_EQ(page->message(), c.expected) << c.code;
        EXPECT_TRUE(page->hub()->isHidden()) << c.code;
    }
}

// A sign-in that gets no reply of the service reads the transport's own text, as the other
// screens say it ("Sign-in failed(-1011)" for an HTTP 500 told the user nothing), and the last
// attempt's error does not stay under the overlay or after a Cancel.
TEST_F(PwdLoginPage, ATransportFailureReadsTheTransportsTextAndAnOldErrorGoesWithTheNextTry)
{
    agree();
    fillPassword();
    const struct
    {
        int code;
        QString text;
    } rows[] = {
        {TRVHttpError::BadServerResponse, TRVMeetingService::networkErrorText()},      // an HTTP 500
        {TRVHttpError::NetworkConnectionLost, TRVMeetingService::networkErrorText()},  // a dropped connection
        {TRVHttpError::CannotParseResponse, TRVMeetingService::networkErrorText()},    // a portal's page
        {TRVHttpError::CannotConnectToHost, TRVMeetingService::networkErrorText()},    // no service
        {TRVHttpError::UserCancelledAuthentication, TRVLocalized(QStringLiteral("ProxyCredentialsRefused"))},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.code);
        TestSupport::scheduler().advance(600);  // past the repeat guard
        page->onLoginClick();
        // Starting a new attempt clears the previous error, so it does not sit under the overlay.
        EXPECT_TRUE(page->message().isEmpty());  // not under the overlay
        // fail delivers a transport error with the given code to the pending sign-in.
        ASSERT_TRUE(signIns.fail(QStringLiteral("auth/loginByPwd"), r.code));
        EXPECT_EQ(page->message(), r.text);
        // The transport's code is never appended to its text.
        EXPECT_FALSE(page->message().contains(QString::number(r.code)));
        EXPECT_TRUE(page->hub()->isHidden());
    }
    // A new try after an error, then Cancel: the old error is gone.
    TestSupport::scheduler().advance(600);
    // A new attempt followed by Cancel also leaves the message line empty.
    page->onLoginClick();
    page->hub()->cancleAction();
    EXPECT_TRUE(page->message().isEmpty());
}

// The top-right icons take their clicks over their whole area: the two mode views, made after
// them, lie above them in the page's middle unless the icons are raised.
TEST_F(PwdLoginPage, TheTopRightIconsTakeClicksOverTheirWholeArea)
{
    // Every pixel of each icon is hit-tested through childAt. The hit must be the icon or one of
    // its children; any other widget counts as a miss.
    for (const char *name : {"settingButton", "detectionButton"}) {
        QWidget *icon = page->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(icon) << name;
        int missed = 0;
        for (int y = 0; y < icon->height(); ++y)
            for (int x = 0; x < icon->width(); ++x) {
                QWidget *hit = page->childAt(icon->mapTo(page, QPoint(x, y)));
                if (hit != icon && !icon->isAncestorOf(hit))
                    ++missed;
            }
        EXPECT_EQ(missed, 0) << name;
    }
}

// The picture code shows whole: its label is as wide as the picture (68.8 points), not cut at the
// right; the refresh button beside it has its image.
TEST_F(PwdLoginPage, ThePictureCodeShowsWholeBesideItsRefreshImage)
{
    // A 4010 reply with a VCodeImg shows the picture-code row holding that picture.
    TRVLoginCallbackInfo r(4010, QString());
    r.data.insert(QStringLiteral("VCodeImg"), pngBase64());
    page->onLoginReturn(1, &r);
    QLabel *picture = page->findChild<QLabel *>(QStringLiteral("VcodeImage"));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->pixmap() && !picture->pixmap()->isNull());
    // The label's contents rectangle is at least as large as the pixmap in both directions, so no
    // part is clipped.
    EXPECT_GE(picture->contentsRect().width(), picture->pixmap()->width());
    EXPECT_GE(picture->contentsRect().height(), picture->pixmap()->height());
    auto *refresh = page->findChild<TRVAnswerButton *>(QStringLiteral("refreshButton"));
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(TRVImages::imageNamed(QStringLiteral("lg_commit_ref")).isNull());
    EXPECT_LE(picture->geometry().right(), refresh->geometry().left());
    // Its image is drawn before the pointer ever passed over it, and stays through a hover.
    auto drawnPixels = [refresh] {
        // A grab is transparent where nothing paints, so it is composited over white. Pixels
        // darker than grey 230 are counted, and more than 20 counts as drawn.
        const QPixmap shot = refresh->grab();
        QImage over(shot.size() / shot.devicePixelRatio(), QImage::Format_RGB32);
        over.fill(Qt::white);
        QPainter(&over).drawPixmap(0, 0, shot);
        int n = 0;
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x)
                n += qGray(over.pixel(x, y)) < 230;
        return n;
    };
    EXPECT_GT(drawnPixels(), 20) << "before any hover";
    // The image must survive an Enter followed by a Leave.
    for (QEvent::Type t : {QEvent::Enter, QEvent::Leave}) {
        QEvent e(t);
        QApplication::sendEvent(refresh, &e);
        EXPECT_GT(drawnPixels(), 20) << "after " << int(t);
    }
}

TEST_F(PwdLoginPage, PictureCodeRowAppearsAndGatesTheButton)
{
    fillPassword();
    TRVLoginCallbackInfo r(4010, QString());
    r.data = QJsonObject{{QStringLiteral("VCodeImg"), pngBase64()}};
    page->onLoginReturn(1, &r);
    // The picture row opens to kVcodeRowHeight, and the 4010 reply itself shows no message.
    EXPECT_EQ(page->VcodeView()->height(), TRVPwdLoginController::kVcodeRowHeight);
    EXPECT_FALSE(page->VcodeImage()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(page->message().isEmpty());
    // Once the row is open, the button also needs a picture code. "a1-b2c3" is filtered to "a1b2",
    // which turns the button on.
    EXPECT_FALSE(page->loginBtn()->enabled());
    type(page->VTextField(), QStringLiteral("a1-b2c3"));
    EXPECT_EQ(page->VTextField()->text(), QStringLiteral("a1b2"));
    EXPECT_TRUE(page->loginBtn()->enabled());
    TestSupport::renderToPng(&window, QStringLiteral("signin-password-picture-row"));

    page->onLoginClick();
    ASSERT_EQ(signIns.sent.size(), 1u);
    // The typed picture code goes into the manager's record as Vcode.
    EXPECT_EQ(TRVLoginManager::sharedManager().loginInfo()->Vcode, QStringLiteral("a1b2"));

    // 4002 without a picture keeps the current one; a bad picture text never crashes.
    const qint64 before = page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey();
    TRVLoginCallbackInfo wrong(4002, QString());
    page->onLoginReturn(1, &wrong);
    EXPECT_EQ(page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey(), before);
    // A data string that does not decode to an image makes showPicture return false.
    EXPECT_FALSE(page->showPicture(QStringLiteral("base64,!!!notanimage"), QSizeF(68.8, 30)));
}

TEST_F(PwdLoginPage, MessagesAreShownWholeAndThePictureRowMovesTheRowsDown)
{
    // Rows of the sign-in block never overlap, the message is never cut, a success is not red.
    auto *commit = page->findChild<TRVCommitView *>();
    ASSERT_TRUE(commit);
    // The error line must be tall enough for its text at its width and end 4 px above the commit
    // button. The option row must sit between the commit view and the terms view, and an open
    // picture row must sit above the commit view.
    auto checkNoOverlap = [this](const char *what) {
        auto *commitView = qobject_cast<TRVCommitView *>(page->loginBtn()->parentWidget());
        ASSERT_TRUE(commitView) << what;
        TRVErrorLineLabel *line = commitView->erroMsg();
        EXPECT_GE(line->height(), line->neededHeight(line->width())) << what << ": " << line->text().toStdString();
        // bottom() is the last pixel row, so bottom() + 1 is the first row below the line.
        EXPECT_EQ(line->geometry().bottom() + 1, commitView->commitBtn()->y() - 4) << what;
        EXPECT_GE(line->y(), 0) << what;
        const QRect commitRect = commitView->geometry();
        TRVOptionView *option = page->loginType() == 0 ? page->OptionView() : page->msgOptionView();
        EXPECT_GE(option->y(), commitRect.bottom()) << what;
        EXPECT_LE(option->geometry().bottom(), page->TAPView()->y()) << what;
        if (page->VcodeView()->isVisible()) {
            EXPECT_LE(page->VcodeView()->geometry().bottom(), commitRect.top()) << what;
        }
    };
    // The expected texts are built through ErrorUtil, and the 3010 text is checked to end with
    // "(3010)".
    const QString tooOften = ErrorUtil::errorWith(3010, QString());
    const QString retry = ErrorUtil::errorWith(-10006, QString());
    ASSERT_TRUE(tooOften.endsWith(QStringLiteral("(3010)")));
    struct Case
    {
        qint64 code;
        QString expected;
    } cases[] = {{-10006, retry}, {3010, tooOften}, {-1004, TRVLocalized(QStringLiteral("LoginFailed")) + QStringLiteral("(-1004)")}};
    for (const Case &c : cases) {
        TRVLoginCallbackInfo r(c.code, QString());
        page->onLoginReturn(1, &r);
        EXPECT_EQ(page->message(), c.expected);
        EXPECT_EQ(commit->erroMsg()->shownText(), c.expected);
        EXPECT_EQ(commit->erroMsg()->palette().color(QPalette::WindowText), TRVErrorLineLabel::errorColor());
        checkNoOverlap("message");
        if (c.code == 3010) {
            // The too-often text makes the commit view grow by extra height.
            EXPECT_GT(commit->extraHeight(), 0);  // the too-often text takes a second line
        }
    }
    TestSupport::renderToPng(&window, QStringLiteral("signin-password-long-message"));

    // The third wrong password: the picture row with its own placeholder, the rows below moved.
    const int optionBefore = page->OptionView()->y();
    TRVLoginCallbackInfo pic(4010, QString());
    pic.data = QJsonObject{{QStringLiteral("VCodeImg"), pngBase64()}};
    page->onLoginReturn(1, &pic);
    EXPECT_EQ(page->VTextField()->placeholderText(), TRVLocalized(QStringLiteral("PictureCode")));
    EXPECT_NE(page->VTextField()->placeholderText(), TRVLocalized(QStringLiteral("PlaceInputVCode")));
    EXPECT_LE(page->VTextField()->fontMetrics().horizontalAdvance(page->VTextField()->placeholderText()),
              page->VTextField()->width() - 8);  // shown whole
    checkNoOverlap("picture row");
    TRVLoginCallbackInfo tooOftenAgain(3010, QString());
    page->onLoginReturn(1, &tooOftenAgain);
    // After the picture row and a long message, the option row is no more than 60 px above where
    // it was.
    EXPECT_GT(page->OptionView()->y(), optionBefore - 60);
    checkNoOverlap("picture row and a long message");
    const QImage shot = QImage(TestSupport::renderToPng(&window, QStringLiteral("signin-password-picture-row-long-message")));
    ASSERT_FALSE(shot.isNull());
    // Some pixel of the message's red is drawn inside the message line.
    const QRect lineRect(commit->erroMsg()->mapTo(&window, QPoint(0, 0)), commit->erroMsg()->size());
    bool red = false;
    for (int yy = lineRect.top(); yy <= lineRect.bottom() && !red; ++yy)
        for (int xx = lineRect.left(); xx <= lineRect.right() && !red; ++xx) {
            // Window coordinates are scaled to the image's size, because the render may be larger
            // than the window at a device pixel ratio above 1.
            const QColor px = shot.pixelColor(xx * shot.width() / window.width(), yy * shot.height() / window.height());
            // A pixel counts as red when red is above 200 and green and blue are both below 120.
            red = px.red() > 200 && px.green() < 120 && px.blue() < 120;
        }
    EXPECT_TRUE(red);

    // A success text is not red.
    page->onLeftClick();
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    auto sends = pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode"));
    ASSERT_FALSE(sends.empty());
    sends.back().ok(QVariantMap{{QStringLiteral("Code"), 0}});
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendSuccess")));
    auto *msgCommit = qobject_cast<TRVCommitView *>(page->loginBtn()->parentWidget());
    ASSERT_TRUE(msgCommit);
    EXPECT_EQ(msgCommit->erroMsg()->palette().color(QPalette::WindowText), TRVErrorLineLabel::successColor());
    checkNoOverlap("code sent");
}

TEST_F(PwdLoginPage, LongUnseenDeviceSwitchesToSmsMode)
{
    // A 3041 reply switches the page to SMS mode and shows no message.
    TRVLoginCallbackInfo r(3041, QString());
    page->onLoginReturn(1, &r);
    EXPECT_EQ(page->loginType(), 1u);
    EXPECT_TRUE(page->message().isEmpty());
}

// ---- SMS-code request ----

TEST_F(PwdLoginPage, SmsCodeRequestRules)
{
    // The checks run in SMS mode. An empty number gives InputMobile; ten digits, or a number
    // starting with 2, give MobileFormatError; none of them posts.
    page->onLeftClick();
    struct Case
    {
        QString phone, message;
    } cases[] = {
        {QString(), TRVLocalized(QStringLiteral("InputMobile"))},
        {QStringLiteral("1380000000"), TRVLocalized(QStringLiteral("MobileFormatError"))},
        {QStringLiteral("23800000001"), TRVLocalized(QStringLiteral("MobileFormatError"))},
    };
    for (const Case &c : cases) {
        page->accountTextField()->setText(c.phone);
        page->onSendMsgClick();
        EXPECT_EQ(page->message(), c.message);
    }
    EXPECT_TRUE(pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode")).empty());

    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    auto sends = pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode"));
    ASSERT_EQ(sends.size(), 1u);
    // The request body must hold mobile, Sign, RID and DeviceUUID. The mobile value is not the
    // number as typed.
    for (const char *k : {"mobile", "Sign", "RID", "DeviceUUID"})
        EXPECT_TRUE(sends[0].body.contains(QLatin1String(k))) << k;
    EXPECT_NE(sends[0].body.value(QStringLiteral("mobile")).toString(), QStringLiteral("13800000001"));
    sends[0].ok(QVariantMap{{QStringLiteral("Code"), 0}});
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendSuccess")));
    EXPECT_TRUE(page->vcodeCell()->Countdowning());
    // While the countdown runs, another send posts nothing. After 61 s of virtual time the
    // countdown is over.
    page->onSendMsgClick();  // refused while counting
    EXPECT_EQ(pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode")).size(), 1u);
    TestSupport::scheduler().advance(61000);
    EXPECT_FALSE(page->vcodeCell()->Countdowning());

    page->onSendMsgClick();
    pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode")).back().ok(
        QVariantMap{{QStringLiteral("Code"), 3010}, {QStringLiteral("Message"), QStringLiteral("too often")}});
    // 3010 with a Message goes through errorWith and leaves the countdown off.
    EXPECT_EQ(page->message(), ErrorUtil::errorWith(3010, QStringLiteral("too often")));
    EXPECT_FALSE(page->vcodeCell()->Countdowning());
    page->onSendMsgClick();
    // A transport timeout shows the localized send failure.
    pagePosts.of(QStringLiteral("user/sendLoginVCodeEncode")).back().fail(TRVHttpError::make(TRVHttpError::TimedOut, QStringLiteral("t")));
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendFailed")));

    HostStorage::setKNetwork(true);
    // With the network flag set, the send posts nothing; the count taken before the click stays
    // the same.
    const size_t n = pagePosts.sent.size();
    page->onSendMsgClick();
    EXPECT_EQ(pagePosts.sent.size(), n);
}

// ---- keys and terms ----

// The SMS code request: only a Code that reads as 0 sends; an unreadable one is a failure with
// the transport's text or the service's own.
TEST_F(PwdLoginPage, OnlyTheCodeZeroSendsTheSmsCode)
{
    page->onLeftClick();
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    const QString path = QStringLiteral("user/sendLoginVCodeEncode");
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        for (const bool said : {false, true}) {
            SCOPED_TRACE(row.trace() + (said ? ", with a Message" : ""));
            TestSupport::scheduler().advance(61 * 1000);  // any countdown is over
            page->onSendMsgClick();
            ASSERT_TRUE(pagePosts.reply(path, row.reply(said ? QJsonObject{{"Message", "Busy"}} : QJsonObject{})));
            EXPECT_EQ(page->vcodeCell()->Countdowning(), row.kind == TestSupport::CodeRow::Success);
            // The Message passed to replyCodeText is either empty or "Busy", matching how the
            // reply was sent.
            const QString message = said ? QStringLiteral("Busy") : QString();
            if (row.kind == TestSupport::CodeRow::Unreadable)
                EXPECT_EQ(page->message(), said ? message : TRVLocalized(QStringLiteral("VCodeSendFailed")));
            else if (row.kind == TestSupport::CodeRow::Refusal)
                EXPECT_EQ(page->message(), TRVPwdLoginController::replyCodeText(TestSupport::kRefusalCode, message));
            else
                EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendSuccess")));
        }
    }
}

TEST_F(PwdLoginPage, ReturnAndTab)
{
    QApplication::setActiveWindow(&window);
    page->accountTextField()->becomeFirstResponder();
    // Return in the account field with the password empty leaves the account field focused, or
    // marked as first responder.
    QTest::keyClick(page->accountTextField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_TRUE(page->accountTextField()->hasFocus() || page->accountTextField()->property("isFirstResponder_").toBool());

    fillPassword();
    page->accountTextField()->becomeFirstResponder();
    // Tab moves focus from the account field to the password field.
    QTest::keyClick(page->accountTextField(), Qt::Key_Tab);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(QApplication::focusWidget(), page->pwdTextField());

    // Everything filled, terms not agreed: the agreement dialog, no sign-in.
    QTest::keyClick(page->pwdTextField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    auto *dialog = window.findChild<PrivacyAgreementView *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(signIns.sent.empty());
    // While a child window is up, Return does nothing.
    QTest::keyClick(page->pwdTextField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(window.findChildren<PrivacyAgreementView *>().size(), 1);
    // Confirming agrees to the terms and sends the one sign-in.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);  // a KQButton acts on a mouse click
    EXPECT_TRUE(page->TAPView()->agreed());
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);

    // Another sign-in page over this one: keys are left alone.
    TestSupport::scheduler().advance(600);  // past the manager's repeat guard
    // The overlay is hidden, and leaveCurrentView makes the page ignore Return. After it is
    // cleared, Return sends the second request.
    page->hub()->hubHidden();
    TRVLoginManager::sharedManager().setLeaveCurrentView(true);
    QTest::keyClick(page->pwdTextField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 1);
    TRVLoginManager::sharedManager().setLeaveCurrentView(false);
    QTest::keyClick(page->pwdTextField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByPwd")), 2);
}

// ---- links and the main window ----

TEST_F(PwdLoginPage, LinksAreDebouncedAndIgnoredWhileSignedIn)
{
    int joins = 0;
    // The counting factory stands in for the join page.
    TRVLoginPages::setJoinStartFactory([&joins] {
        ++joins;
        return new QWidget;
    });
    auto link = [](const QVariantMap &info) {
        // A link arrives as an openUrlNotification whose "info" map holds the link's fields.
        NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"), nullptr, {{QStringLiteral("info"), info}});
    };
    link({{QStringLiteral("num"), QStringLiteral("123")}});
    // A num link opens one join page and sets leaveCurrentView. The same link within the debounce
    // time opens nothing.
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(TRVLoginManager::sharedManager().leaveCurrentView());
    link({{QStringLiteral("num"), QStringLiteral("123")}});
    EXPECT_EQ(joins, 1);
    TestSupport::scheduler().advance(TRVPwdLoginController::kLinkDebounceMs);
    // After the debounce, a vak link signs in through auth/loginByVak with the overlay up, instead
    // of opening a join page.
    link({{QStringLiteral("vak"), QStringLiteral("V-1")}});
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(signIns.count(QStringLiteral("auth/loginByVak")), 1);
    EXPECT_FALSE(page->hub()->isHidden());
    TestSupport::scheduler().advance(TRVPwdLoginController::kLinkDebounceMs);
    // Once signed in, a num link is ignored.
    HostStorage::setHasLogined(true);
    link({{QStringLiteral("num"), QStringLiteral("9")}});
    EXPECT_EQ(joins, 1);
}

TEST_F(PwdLoginPage, MainWindowOnceAtOnceOrOneSecondLaterForANumLink)
{
    // Status 0 with no record makes one main window and sets it as current. A second success makes
    // none.
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_TRUE(TRVLoginPages::isMainWindow(AppDelegate::shared().currentWindow()));
    page->onLoginReturn(0, nullptr);  // a second success: nothing
    EXPECT_EQ(mainWindows, 1);

    auto *second = new TRVPwdLoginController;
    // With a saved num link, the main window comes exactly 1000 ms after the success: at 999 ms
    // there is none, and at 1000 ms there is one.
    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("123")}});
    AppDelegate::shared().setCurrentWindow(&window);
    second->onLoginReturn(0, nullptr);
    TestSupport::scheduler().advance(999);
    EXPECT_EQ(mainWindows, 1);
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(mainWindows, 2);
    // second has no parent, so it is deleted here.
    delete second;
}

TEST_F(PwdLoginPage, PasswordChangeRequiredShowsTheFirstSignInPrompt)
{
    auto user = std::make_shared<TRVUserInfo>();
    // UpdatePwd makes a success show the first-sign-in prompt instead of the main window. Its
    // right button then opens the main window.
    user->UpdatePwd = true;
    TRVLoginManager::sharedManager().setUserInfo(user);
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 0);
    auto *prompt = page->findChild<TRVFirstViewController *>();
    ASSERT_TRUE(prompt);
    prompt->rightButton()->click();
    EXPECT_EQ(mainWindows, 1);
}

// ---- pictures ----

TEST_F(PwdLoginPage, Pngs)
{
    TestSupport::renderToPng(&window, QStringLiteral("signin-password-mode"));
    page->onLeftClick();
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    TestSupport::renderToPng(&window, QStringLiteral("signin-sms-mode-message"));
    QImage img = window.grab().toImage();
    // The top-left pixel of the window is white.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}

// ---- pages pushed over the page, and the check rows ----

namespace {
/// `image` composited over white (a widget's grab is transparent where it paints nothing).
QImage overWhite(const QPixmap &image)
{
    // The image is made at the pixmap's logical size and the pixmap is drawn over white.
    QImage out(image.size() / image.devicePixelRatio(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawPixmap(0, 0, image);
    return out;
}
int differingPixels(const QImage &a, const QImage &b)
{
    // Only the area both images cover is compared; pixels outside it are not counted.
    int n = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            if (a.pixelColor(x, y) != b.pixelColor(x, y))
                ++n;
    return n;
}
bool hasDarkPixel(const QImage &image, const QRect &r)
{
    // Returns on the first pixel darker than grey 140 inside r.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 140)
                return true;
    return false;
}
}  // namespace

TEST_F(PwdLoginPage, TheGearShowsBeforeAnyHover)
{
    // The gear's picture is painted in the normal state, not only once the pointer entered it.
    const QImage shot = overWhite(page->grab());
    const QRect gear = page->settingButton()->geometry();
    // The gear is 20 x 20, 12 px from the right edge and 10 px from the top.
    ASSERT_EQ(gear, QRect(page->width() - 12 - 20, 10, 20, 20));
    bool painted = false;  // the picture is a light grey (darkest 138, 143, 153)
    for (int y = gear.top(); y <= gear.bottom() && !painted; ++y)
        for (int x = gear.left(); x <= gear.right() && !painted; ++x)
            painted = qGray(shot.pixel(x, y)) < 200;
    EXPECT_TRUE(painted);
}

TEST_F(PwdLoginPage, PushedPagesCoverTheSignInPageShowTheirBackButtonAndGoBackOnEscape)
{
    // Installs the factory the page uses to make the pages pushed over it.
    TRVPwdLoginController::installPageFactory();
    QWidget *root = page;
    const QImage alone = overWhite(root->grab());
    struct Case
    {
        const char *name;
        std::function<void()> push;
    } cases[] = {
        {"join", [&] { page->onJoinClick(); }},
        {"register", [&] { page->onRegistClick(); }},
        {"forget", [&] { page->onForgetPasswordClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        QCoreApplication::processEvents();
        QPointer<QWidget> pushed;
        // The pushed page is the visible direct child that root presents.
        for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && TRVPresentation::presentingViewController(child) == root)
                pushed = child;
        ASSERT_TRUE(pushed);
        const QImage shown = TestSupport::renderAndLoad(&window, QStringLiteral("signin-pushed-%1").arg(QLatin1String(c.name)));
        ASSERT_FALSE(shown.isNull());
        // The window render is cropped to the sign-in page's own area, so it can be compared with
        // the pushed page's grab.
        const QImage inPage = shown.copy(QRect(root->mapTo(&window, QPoint()), root->size()));
        const QImage pageAlone = overWhite(pushed->grab());
        // The pushed page alone looks nothing like the sign-in page; over it, nothing of the
        // sign-in page shows through.
        EXPECT_GT(differingPixels(alone, pageAlone), 2000);
        EXPECT_LT(differingPixels(inPage, pageAlone), 50) << "the sign-in page shows through";
        // The back button's chevron is drawn.
        auto *back = pushed->findChild<TRVAnswerButton *>(QStringLiteral("backButton"));
        ASSERT_TRUE(back);
        // A pixel darker than grey 140 inside the back button's area counts as its chevron.
        EXPECT_TRUE(hasDarkPixel(inPage, QRect(back->mapTo(root, QPoint()), back->size())));
        // Esc in one of its fields goes back.
        QLineEdit *field = pushed->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        window.activateWindow();
        field->setFocus();
        // Esc is clicked in a field of the pushed page, which must then be gone or hidden after
        // the animation.
        QTest::keyClick(field, Qt::Key_Escape);
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        TestSupport::processEvents();
        EXPECT_TRUE(pushed.isNull() || !pushed->isVisible());
        // leaveCurrentView is cleared so the next case starts from a sign-in page that handles
        // input again.
        TRVLoginManager::sharedManager().setLeaveCurrentView(false);
    }
    // The pages' fraud notices (child windows) go with the test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible())
            w->close();
    TestSupport::processEvents();
}

TEST_F(PwdLoginPage, CheckRowsDrawBothStatesAndAClickTogglesOnce)
{
    TRVAnswerButton *remember = page->autoCell()->autoLoginBtn();
    QAbstractButton *terms = page->TAPView()->agreeButton();
    // Unticked, the remember button is in state 0; after a click it is in state 3.
    ASSERT_EQ(remember->buttonState(), 0u);
    ASSERT_FALSE(terms->isChecked());
    const auto boxOf = [&](const QImage &img, QWidget *box) { return img.copy(QRect(box->mapTo(&window, QPoint()), box->size())); };
    const QImage before = TestSupport::renderAndLoad(&window, QStringLiteral("signin-check-rows-unticked"));
    // A real click on each box (through the window system, the pointer entering first).
    for (QWidget *box : {static_cast<QWidget *>(remember), static_cast<QWidget *>(terms)}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(box, &enter);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(remember->buttonState(), 3u);
    EXPECT_TRUE(terms->isChecked());
    const QImage after = TestSupport::renderAndLoad(&window, QStringLiteral("signin-check-rows-ticked"));
    for (QWidget *box : {static_cast<QWidget *>(remember), static_cast<QWidget *>(terms)}) {
        const QImage off = boxOf(before, box), on = boxOf(after, box);
        // Unticked: a grey frame around white; ticked: the theme colour with a white tick.
        EXPECT_TRUE(TestSupport::pixelIs(off, {7, 7}, Qt::white, 10));
        EXPECT_LT(qGray(off.pixel(0, 7)), 225) << "no frame drawn";
        EXPECT_TRUE(TestSupport::pixelIs(on, {2, 2}, QColor(0x035BED), 30));
        EXPECT_TRUE(TestSupport::pixelIs(on, {6, 9}, Qt::white, 60));
    }
    // The remembered choice goes with the sign-in; a page made after it fills the account.
    fillPassword();
    agree();
    page->onLoginClick();
    ASSERT_TRUE(TRVLoginManager::sharedManager().loginInfo());
    EXPECT_TRUE(TRVLoginManager::sharedManager().loginInfo()->isRemember);
    // With auto sign-in on and a saved account, a newly made page fills the account and shows the
    // remember box ticked.
    HostStorage::setAutoLogin(true);
    HostStorage::saveAccount(QStringLiteral("13800000001"));
    TRVPwdLoginController next;
    EXPECT_EQ(next.accountTextField()->text(), QStringLiteral("13800000001"));
    EXPECT_EQ(next.autoCell()->autoLoginBtn()->buttonState(), 3u);
}

}  // namespace
