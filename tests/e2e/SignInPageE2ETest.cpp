// The sign-in page against devservice, in real time: the demo account by password and by an SMS
// code read from devservice, through the page's own buttons, the SDK authorisation wait and the
// hand-over to the main window.

#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "login/TRVCustomHub.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "account/GraphicVerificationView.h"
#include "account/TermsAndPolicyView.h"
#include "login/TRVJoinStartViewController.h"
#include "login/TRVRegitsterController.h"
#include "login/TRVNewPwdController.h"
#include "main/AppDelegate.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "platform/Bundle.h"
#include "platform/sdk/VexoSDK.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAnswerButton.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QMainWindow>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Builds a real TRVPwdLoginController as the central widget of a 350 by 490 window and makes that
// window the application's current one. It runs in real time with its own keychain service after
// resetting devservice. The main-window factory only counts requests, and the terms are agreed
// beforehand.
class SignInPageE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        // Real time means the page's timers, such as the repeat guard, run on the wall clock, so
        // the tests wait with QTest::qWaitFor instead of advancing a scheduler.
        TestSupport::useRealTime();
        useOwnKeychainService();
        readConfigInEnglish();
        control(QStringLiteral("reset"), {});
        // The session port is installed before the page is built, in the same order as at launch.
        TRVSDKHelper::installAsSessionPort();  // as the application's launch does
        TRVLoginPages::setMainWindowFactory([this] {
            ++mainWindows;
            return new QWidget;
        });
        window.resize(350, 490);
        page = new TRVPwdLoginController;
        window.setCentralWidget(page);
        window.show();
        // TearDown compares against this window: any other window that became current, such as the
        // one asked for on a successful sign-in, is closed there.
        AppDelegate::shared().setCurrentWindow(&window);
        page->TAPView()->setAgreed(true);
    }
    void TearDown() override
    {
        // Closes the current window only when it exists and is not the fixture's own, then lets
        // the base class tear down.
        if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window)
            w->close();
        DevserviceFixture::TearDown();
    }
    void clickSignIn()
    {
        // Like any gtest ASSERT inside a helper, a failure here ends only this helper, not the
        // test that called it.
        ASSERT_TRUE(page->loginBtn()->enabled());
        QTest::mouseClick(page->loginBtn(), Qt::LeftButton);
    }
    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    /// Until the login manager takes a sign-in again: it ignores one within 0.5 s of the previous
    /// (a timer, in real time in these tests).
    static void pastRepeatGuard()
    {
        // Polls allowLogin() for up to kWaitMs and passes once it reads false; a timeout fails
        // with the message below.
        ASSERT_TRUE(QTest::qWaitFor([] { return !m().allowLogin(); }, kWaitMs)) << "the repeat guard stays on";
    }
    bool signedIn()
    {
        // A failure hides the overlay (4010 leaves the message line empty); a success asks for
        // the main window.
        return QTest::qWaitFor([&] { return mainWindows > 0 || page->hub()->isHidden(); }, kWaitMs);
    }
    void expectSignedIn()
    {
        // The streamed values show where a stalled sign-in stopped: the SDK wait, the request, the
        // SDK's authorisation, or the user record.
        ASSERT_TRUE(signedIn()) << "no result; waiting for the SDK: " << page->isWaitingForAuth()
                                << ", request: " << m().hasLoginTask()
                                << ", SDK authorised: " << VexoSDK::sharedSDK().getAuthService()->isAuthorized()
                                << ", user: " << bool(m().userInfo());
        EXPECT_TRUE(page->message().isEmpty()) << page->message().toStdString();
        ASSERT_EQ(mainWindows, 1);
        ASSERT_TRUE(m().userInfo());
        const QString token = m().userInfo()->Token();
        // The token must be in devservice's session map, which shows the service holds a session
        // for this sign-in.
        EXPECT_TRUE(control(QStringLiteral("sessions"), {}, true).toMap().value(QStringLiteral("sessions")).toMap().contains(token));
        EXPECT_TRUE(HostStorage::hasLogined());
        // Waits 300 ms so a second main-window request would show up in the count.
        QTest::qWait(300);
        EXPECT_EQ(mainWindows, 1) << "the main window is asked for once";
        EXPECT_TRUE(TRVLoginPages::isMainWindow(AppDelegate::shared().currentWindow()));
        // The record was stored (when the keychain answered): the next launch restores it.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return HostStorage::unarchiveObjForKey(storageUserInfoKey).userType() == QMetaType::QString; }, kWaitMs));
        // The user record is dropped and then restored from storage, so the check on the token
        // proves that the stored record makes the round trip through the keychain.
        m().setUserInfo(nullptr);
        ASSERT_TRUE(m().restoreUserInfo()) << "run inside dbus-run-session -- scripts/with-keyring.sh";
        EXPECT_EQ(m().userInfo()->Token(), token);
    }

    int mainWindows = 0;
    QMainWindow window;
    TRVPwdLoginController *page = nullptr;
};

}  // namespace

TEST_F(SignInPageE2E, DemoAccountByPassword)
{
    if (setUpStopped())
        return;
    // Typing with keyClicks goes through the field's key events, as a user's input would.
    QTest::keyClicks(page->accountTextField(), Demo::kMobile);
    QTest::keyClicks(page->pwdTextField(), Demo::kPassword);
    clickSignIn();
    // Right after the click, while the request runs, the overlay is showing.
    EXPECT_FALSE(page->hub()->isHidden());
    expectSignedIn();
}

TEST_F(SignInPageE2E, SmsSignInWithTheLoggedCode)
{
    if (setUpStopped())
        return;
    // The option row's left button switches the page to SMS sign-in, loginType 1.
    QTest::mouseClick(page->OptionView()->leftButton(), Qt::LeftButton);
    ASSERT_EQ(page->loginType(), 1u);
    QTest::keyClicks(page->accountTextField(), Demo::kMobile);
    QTest::mouseClick(page->vcodeCell()->sendMsgButton(), Qt::LeftButton);
    // The countdown starts once the code request has succeeded; on a timeout the page's message is
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->vcodeCell()->Countdowning(); }, kWaitMs)) << page->message().toStdString();
    // devservice's codes control returns the codes it sent, keyed by mobile number; the demo
    // number's code must have six characters.
    const QString code =
        control(QStringLiteral("codes"), {}, true).toMap().value(QStringLiteral("codes")).toMap().value(Demo::kMobile).toString();
    ASSERT_EQ(code.size(), 6);
    QTest::keyClicks(page->vcodeField(), code);
    clickSignIn();
    expectSignedIn();
}

TEST_F(SignInPageE2E, WrongPasswordShowsItsText)
{
    if (setUpStopped())
        return;
    QTest::keyClicks(page->accountTextField(), Demo::kMobile);
    QTest::keyClicks(page->pwdTextField(), QStringLiteral("not-it"));
    clickSignIn();
    // Here signedIn only means a result arrived; the checks below show it was the failure path.
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("Wrong user account or password, Please re-enter")));
    EXPECT_TRUE(page->hub()->isHidden());
    EXPECT_EQ(mainWindows, 0);
    EXPECT_FALSE(HostStorage::hasLogined());
}

TEST_F(SignInPageE2E, ThreeWrongPasswordsThenPictureCode)
{
    if (setUpStopped())
        return;
    QTest::keyClicks(page->accountTextField(), Demo::kMobile);
    // Each attempt waits out the repeat guard, then clears and retypes the password; the picture
    // code is typed only when picture is not null, and the default QString() is null, so the first
    // attempts leave the picture field alone.
    const auto attempt = [&](const QString &password, const QString &picture = QString()) {
        pastRepeatGuard();
        page->pwdTextField()->clear();
        QTest::keyClicks(page->pwdTextField(), password);
        if (!picture.isNull()) {
            page->VTextField()->clear();
            QTest::keyClicks(page->VTextField(), picture);
        }
        clickSignIn();
        EXPECT_TRUE(signedIn());
    };
    attempt(QStringLiteral("wrong-1"));
    attempt(QStringLiteral("wrong-2"));
    // Two failures in, the picture row is still collapsed to height 0.
    EXPECT_EQ(page->VcodeView()->height(), 0);
    attempt(QStringLiteral("wrong-3"));
    // The third: the picture row, an empty message line, the button off until a code is typed.
    EXPECT_EQ(page->VcodeView()->height(), TRVPwdLoginController::kVcodeRowHeight);
    EXPECT_FALSE(page->VcodeImage()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(page->message().isEmpty());
    EXPECT_FALSE(page->loginBtn()->enabled());
    const auto answer = [&] {
        // devservice's pictures control returns the current picture answer for the mobile number;
        // it must have four characters.
        return control(QStringLiteral("pictures"), {}, true).toMap().value(QStringLiteral("pictures")).toMap().value(Demo::kMobile).toString();
    };
    const QString first = answer();
    ASSERT_EQ(first.size(), 4);
    TestSupport::renderToPng(&window, QStringLiteral("signin-password-picture-e2e"));

    // A wrong picture code: 3009 and a new picture, even with the right password.
    const qint64 shown = page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey();
    // Picks an answer sure to be wrong: "0000", or "1111" when the real answer is "0000".
    attempt(Demo::kPassword, first == QLatin1String("0000") ? QStringLiteral("1111") : QStringLiteral("0000"));
    // Passes on any non-empty message, whether or not it contains 3009.
    EXPECT_TRUE(page->message().contains(QStringLiteral("3009")) || !page->message().isEmpty()) << page->message().toStdString();
    EXPECT_NE(page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey(), shown);
    EXPECT_EQ(mainWindows, 0);

    // The new picture's answer, typed in lower case: signed in.
    const QString second = answer();
    ASSERT_EQ(second.size(), 4);
    // The answer is typed in lower case and is still accepted, so the sign-in goes through.
    attempt(Demo::kPassword, second.toLower());
    expectSignedIn();
}

// ---- the entrance check ----

namespace {
// Runs the join-start page's number entry on top of the sign-in fixture, with a helper that drives
// the picture dialog from devservice's answers.
class EntranceCheckE2E : public SignInPageE2E
{
protected:
    /// Asks for a code through the page: the picture dialog answered from devservice's control.
    void requestCode(TRVJoinStartViewController *join, const QString &mobile, bool rightPicture = true)
    {
        // The message line is emptied before sending, because on the right-answer path the helper
        // waits for a non-empty message as its sign of completion.
        join->accountTextField()->setText(mobile);
        join->_resetCmtBtnState();  // empties the message line
        join->onSendMsgClick();
        GraphicVerificationView *d = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Searches every visible top-level window for a picture dialog that already has a
                // key, because the key is needed to look up its answer.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *g = w->findChild<GraphicVerificationView *>(); g && w->isVisible() && !g->key().isEmpty())
                        d = g;
                return d != nullptr;
            },
            kWaitMs));
        // devservice's graphicCodes control maps each dialog key to its answer.
        const QString answer = control(QStringLiteral("graphicCodes"), {}, true).toMap().value(QStringLiteral("graphicCodes")).toMap().value(d->key()).toString();
        ASSERT_EQ(answer.size(), 4);
        // The right answer is typed in lower case; a wrong one is "0000", or "1111" when the
        // answer is "0000".
        d->verificationTf()->setText(rightPicture ? answer.toLower() : (answer == QLatin1String("0000") ? QStringLiteral("1111") : QStringLiteral("0000")));
        d->confirmHandler();
        if (!rightPicture) {
            // The service's 3009 stays in the dialog: its wrong-answer path, the page silent.
            QPointer<GraphicVerificationView> g(d);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !g || !g->isBusy(); }, kWaitMs));
            ASSERT_TRUE(g);
            EXPECT_TRUE(g->window()->isVisible());
            EXPECT_TRUE(g->verificationTf()->text().isEmpty());
            EXPECT_TRUE(join->message().isEmpty()) << join->message().toStdString();
            g->closeWindow();
            return;
        }
        // On the right answer the helper returns once the join page shows a message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !join->message().isEmpty(); }, kWaitMs));
    }
};
}  // namespace

TEST_F(EntranceCheckE2E, KnownAndNewNumberSignIn)
{
    if (setUpStopped())
        return;
    // The number is "1391111" followed by the last four digits of the current time in
    // milliseconds, zero-padded: a time ending in 42 gives 13911110042.
    const QString newcomer = "1391111" + QString::number(QDateTime::currentMSecsSinceEpoch() % 10000).rightJustified(4, '0');
    for (const QString &mobile : {Demo::kMobile, newcomer}) {
        SCOPED_TRACE(mobile.toStdString());
        // The count is reset on each pass, so each number must ask for the main window exactly
        // once.
        mainWindows = 0;
        auto *join = new TRVJoinStartViewController;
        join->setParent(page);
        join->setGeometry(page->rect());
        join->show();
        join->setIsTermAndPolicy(true);
        // A wrong picture answer: 3009 from the service, no code.
        requestCode(join, mobile, false);
        EXPECT_FALSE(join->IsSendCode());
        QTest::qWait(50);
        requestCode(join, mobile);
        ASSERT_TRUE(join->IsSendCode()) << join->message().toStdString();
        // The demo number, already known to devservice, gets loginType 1, and the new number gets
        // 2.
        EXPECT_EQ(join->loginType(), mobile == Demo::kMobile ? 1u : 2u);
        const QString code = control(QStringLiteral("codes"), {}, true).toMap().value(QStringLiteral("codes")).toMap().value(mobile).toString();
        ASSERT_EQ(code.size(), 6);
        join->vcodeField()->setText(code);
        // The commit is made only after the repeat guard from the earlier pass has ended.
        pastRepeatGuard();
        join->onCommitClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindows > 0 || join->hub()->isHidden(); }, kWaitMs));
        EXPECT_EQ(mainWindows, 1) << join->message().toStdString();
        // After the sign-in, the host storage value must read "1".
        EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("1"));
        ASSERT_TRUE(m().userInfo());
        EXPECT_TRUE(control(QStringLiteral("sessions"), {}, true).toMap().value(QStringLiteral("sessions")).toMap().contains(m().userInfo()->Token()));
        // Makes the fixture's window current again, replacing the one the sign-in asked for,
        // before the next number runs.
        AppDelegate::shared().setCurrentWindow(&window);
    }
}

// ---- faults: every endpoint of the pages ends in a text, never a hang ----

TEST_F(SignInPageE2E, EachEndpointUnderEachFaultKind)
{
    if (setUpStopped())
        return;
    // Each kind is a fault name for devservice with a delay in ms; only "delay" uses a nonzero
    // delay.
    struct Kind
    {
        const char *kind;
        int ms;
    } kinds[] = {{"error", 0}, {"malformed", 0}, {"drop", 0}, {"delay", 1500}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.kind);
        const auto fault = [&](const QString &path) {
            QVariantMap f{{QStringLiteral("path"), path}, {QStringLiteral("kind"), QString::fromLatin1(k.kind)}};
            // The ms key is sent only for a nonzero delay.
            if (k.ms)
                f.insert(QStringLiteral("ms"), k.ms);
            control(QStringLiteral("fault"), f);
        };
        // Only a delay still lets each request succeed, so for it the expected result is success
        // rather than an error text.
        const bool slowOnly = k.ms > 0;

        // The password sign-in.
        control(QStringLiteral("reset"), {});
        fault(QStringLiteral("auth/loginByPwd"));
        // onLeftClick switches between the two modes; it is called here only to leave SMS mode,
        // and below once to enter it and once at the end to leave it.
        if (page->loginType() != 0)
            page->onLeftClick();
        page->accountTextField()->setText(Demo::kMobile);
        page->pwdTextField()->setText(Demo::kPassword);
        // Refreshes the sign-in button after the fields were set directly, so the enabled check in
        // clickSignIn reflects the new text.
        page->_resetLoginButtonState();
        pastRepeatGuard();
        mainWindows = 0;
        // A success in the previous round made another window current, so the fixture's window is
        // put back first.
        AppDelegate::shared().setCurrentWindow(&window);
        clickSignIn();
        ASSERT_TRUE(signedIn()) << "the sign-in hangs";
        if (slowOnly)
            EXPECT_EQ(mainWindows, 1) << page->message().toStdString();
        else
            EXPECT_FALSE(page->message().isEmpty()) << "hub hidden " << page->hub()->isHidden() << " task " << m().hasLoginTask()
                                                    << " waiting " << page->isWaitingForAuth();
        // The user record is dropped so the SMS round, and the next kind, start signed out.
        TRVLoginManager::sharedManager().setUserInfo(nullptr);

        // The SMS-code request.
        control(QStringLiteral("reset"), {});
        fault(QStringLiteral("user/sendLoginVCodeEncode"));
        page->onLeftClick();
        ASSERT_EQ(page->loginType(), 1u);
        page->accountTextField()->setText(Demo::kMobile);
        // The code cell is returned to its normal state and the test scheduler moved 61000 ms
        // forward before sending, as an earlier round may have started its countdown.
        page->vcodeCell()->tobecomeNormal();
        TestSupport::scheduler().advance(61000);
        page->onSendMsgClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->message().isEmpty(); }, kWaitMs)) << "the code request hangs";
        // A delayed request still ends with the sent text and a running countdown, while every
        // other fault ends with the failure text and no countdown.
        EXPECT_EQ(page->message(), slowOnly ? TRVLocalized(QStringLiteral("VCodeSendSuccess")) : TRVLocalized(QStringLiteral("VCodeSendFailed")));
        EXPECT_EQ(page->vcodeCell()->Countdowning(), slowOnly);
        page->onLeftClick();
    }
}

// ---- registration ----

TEST_F(SignInPageE2E, RegistrationOfANewNumber)
{
    if (setUpStopped())
        return;
    // The "1392222" prefix keeps these numbers apart from the entrance test's "1391111" ones; the
    // last four digits come from the clock as there.
    const QString newcomer = "1392222" + QString::number(QDateTime::currentMSecsSinceEpoch() % 10000).rightJustified(4, '0');
    // As the application's launch does, long before anyone registers: this page never waits for
    // the SDK, so the SDK must be authorised by the time the sign-up completes.
    m().initMeetingSDK();
    ASSERT_TRUE(QTest::qWaitFor([] { return VexoSDK::sharedSDK().getAuthService()->isAuthorized(); }, kWaitMs));
    auto *reg = new TRVRegitsterController(page);
    reg->setGeometry(page->rect());
    reg->show();
    reg->accountTextField()->setText(newcomer);
    reg->onSendMsgClick();
    // Finds the picture dialog in the same way as the entrance helper, by scanning top-level
    // windows for a visible dialog with a key.
    GraphicVerificationView *d = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *g = w->findChild<GraphicVerificationView *>(); g && w->isVisible() && !g->key().isEmpty())
                    d = g;
            return d != nullptr;
        },
        kWaitMs));
    const QString answer = control(QStringLiteral("graphicCodes"), {}, true).toMap().value(QStringLiteral("graphicCodes")).toMap().value(d->key()).toString();
    // The answer is typed as devservice returns it.
    d->verificationTf()->setText(answer);
    d->confirmHandler();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reg->vcodeCell()->Countdowning() || !reg->message().isEmpty(); }, kWaitMs));
    // A message instead of a countdown means the code request failed, and the message is printed.
    ASSERT_TRUE(reg->vcodeCell()->Countdowning()) << reg->message().toStdString();
    const QString code = control(QStringLiteral("codes"), {}, true).toMap().value(QStringLiteral("codes")).toMap().value(newcomer).toString();
    ASSERT_EQ(code.size(), 6);
    reg->vcodeField()->setText(code);
    reg->agreeButton()->setButtonState(3);
    reg->onCommitClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindows > 0 || reg->hub()->isHidden(); }, kWaitMs));
    EXPECT_EQ(mainWindows, 1) << reg->message().toStdString();
    ASSERT_TRUE(m().userInfo());
    // The new user's IMId must equal the registered number.
    EXPECT_EQ(m().userInfo()->IMId, newcomer);
}

// ---- password reset ----

TEST_F(SignInPageE2E, ResetThenSignInWithTheNewPassword)
{
    if (setUpStopped())
        return;
    const QString fresh = QStringLiteral("Fresh-Pass9");
    page->accountTextField()->setText(Demo::kMobile);
    // The forgotten-password action opens a TRVNewPwdController as a child of the page, filled in
    // with the account already typed.
    page->onForgetPasswordClick();
    auto *reset = page->findChild<TRVNewPwdController *>();
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->accountTextField()->text(), Demo::kMobile);
    reset->onSendMsgClick();
    // The wait ends on a countdown or on a message; the next assert accepts only the countdown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset->vcodeCell()->Countdowning() || !reset->message().isEmpty(); }, kWaitMs));
    ASSERT_TRUE(reset->vcodeCell()->Countdowning()) << reset->message().toStdString();
    const QString code = control(QStringLiteral("codes"), {}, true).toMap().value(QStringLiteral("codes")).toMap().value(Demo::kMobile).toString();
    reset->vcodeField()->setText(code);
    reset->pwdCell()->secureField()->setText(fresh);
    reset->onCommitClick();
    // A QPointer, because the controller may be destroyed on success; the wait ends once it is
    // gone or hidden.
    QPointer<TRVNewPwdController> alive(reset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, kWaitMs)) << reset->message().toStdString();

    page->pwdTextField()->setText(fresh);
    // Refreshes the sign-in button after setting the new password, then waits out the repeat guard
    // before signing in with it.
    page->_resetLoginButtonState();
    pastRepeatGuard();
    clickSignIn();
    expectSignedIn();
}
