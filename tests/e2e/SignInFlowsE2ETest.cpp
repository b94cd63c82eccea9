// The sign-in pages against devservice in virtual time: the SMS code's service rules (one a
// minute, expiry, void after five misses), the long-unseen device, the service's demand for a new
// password, a cancel through the page during a slow sign-in, the configuration switches, and every
// code, registration and reset endpoint under each fault kind. devservice's clock and the client's
// virtual clock stand in for waiting; the only real waits are for replies.

#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "account/GraphicVerificationView.h"
#include "account/TermsAndPolicyView.h"
#include "core/ErrorUtil.h"
#include "core/TRVMeetingService.h"
#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUserInfo.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVJoinStartViewController.h"
#include "login/TRVLoginPages.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVRegitsterController.h"
#include "login/TRVSignInRows.h"
#include "main/AppDelegate.h"
#include "platform/Bundle.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTBaseButton.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMinute = 60 * 1000;
/// ErrorList's English texts of the service's codes, as the pages show them.
const QString kTooSoon = QStringLiteral("Verification codes are requested too often, please try again later(3010)");
const QString kCodeRefused = QStringLiteral("The verification code is incorrect or has expired(4003)");
const QString kServiceBusy = QStringLiteral("Service is busy, please try again later(-10002)");

class SignInFlowsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        useOwnKeychainService();
        readConfigInEnglish();
        control(QStringLiteral("reset"), {});
        TRVSDKHelper::installAsSessionPort();  // as the application's launch does
        TRVLoginPages::setMainWindowFactory([this] {
            ++mainWindows;
            return new QWidget;
        });
        window.resize(350, 490);
        window.show();
        QApplication::setActiveWindow(&window);  // toasts show over the active window
        AppDelegate::shared().setCurrentWindow(&window);
        newRootPage();
    }
    void TearDown() override
    {
        if (!setUpStopped())
            control(QStringLiteral("reset"), {});  // ends injected delays, puts the clock back
        if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window)
            w->close();
        DevserviceFixture::TearDown();
    }

    void newRootPage()
    {
        page = new TRVPwdLoginController;
        window.setCentralWidget(page);  // deletes the previous one
        page->TAPView()->setAgreed(true);
    }

    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }

    QString pendingCode(const QString &mobile)
    {
        return control(QStringLiteral("codes"), {}, true).toMap().value(QStringLiteral("codes")).toMap().value(mobile).toString();
    }
    void advanceService(qint64 ms) { control(QStringLiteral("clock"), {{QStringLiteral("advanceMs"), ms}}); }
    void fault(const QString &path, const QString &kind, int ms = 0, int status = 0)
    {
        QVariantMap f{{QStringLiteral("path"), path}, {QStringLiteral("kind"), kind}, {QStringLiteral("count"), 3}};
        if (ms)
            f.insert(QStringLiteral("ms"), ms);
        if (status)
            f.insert(QStringLiteral("status"), status);
        control(QStringLiteral("fault"), f);
    }

    void smsMode()
    {
        if (page->loginType() != 1)
            page->onLeftClick();
        ASSERT_EQ(page->loginType(), 1u);
    }
    void passwordMode()
    {
        if (page->loginType() != 0)
            page->onLeftClick();
        ASSERT_EQ(page->loginType(), 0u);
    }
    /// Asks for an SMS code on the root page; the row counts down on success.
    void requestSmsCode(const QString &expected = TRVLocalized(QStringLiteral("VCodeSendSuccess")))
    {
        page->accountTextField()->setText(Demo::kMobile);
        page->_resetLoginButtonState();  // empties the message line
        page->onSendMsgClick();
        ASSERT_TRUE(settle([&] { return !page->message().isEmpty(); })) << "the code request hangs";
        EXPECT_EQ(page->message(), expected);
    }
    /// Presses the sign-in button (past the login manager's 0.5 s repeat guard) and waits for the
    /// outcome: the main window, the first sign-in prompt or the overlay hidden by a failure.
    void signIn(const QString &access)
    {
        advance(600);
        if (page->loginType() == 0)
            page->pwdTextField()->setText(access);
        else
            page->vcodeField()->setText(access);
        page->accountTextField()->setText(Demo::kMobile);
        page->_resetLoginButtonState();
        ASSERT_TRUE(page->loginBtn()->enabled());
        QTest::mouseClick(page->loginBtn(), Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return mainWindows > 0 || page->hub()->isHidden(); }))
            << "no outcome; waiting for the SDK " << page->isWaitingForAuth() << ", request " << m().hasLoginTask();
    }
    void expectSignedInOnce()
    {
        EXPECT_TRUE(page->message().isEmpty()) << page->message().toStdString();
        EXPECT_EQ(mainWindows, 1);
        ASSERT_TRUE(m().userInfo());
        EXPECT_TRUE(HostStorage::hasLogined());
        EXPECT_TRUE(control(QStringLiteral("sessions"), {}, true).toMap().value(QStringLiteral("sessions")).toMap().contains(m().userInfo()->Token()));
    }
    void expectNobodySignedIn()
    {
        EXPECT_EQ(mainWindows, 0);
        EXPECT_FALSE(m().userInfo());
        EXPECT_FALSE(HostStorage::hasLogined());
        EXPECT_TRUE(page->hub()->isHidden());
    }

    /// The picture-code dialog shown over a page, once its picture has come.
    static GraphicVerificationView *pictureDialog()
    {
        GraphicVerificationView *d = nullptr;
        settle([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *g = w->findChild<GraphicVerificationView *>(); g && w->isVisible() && !g->key().isEmpty())
                    d = g;
            return d != nullptr;
        });
        return d;
    }
    /// Answers the shown picture with devservice's answer: the page then sends its code request.
    bool answerPicture()
    {
        GraphicVerificationView *d = pictureDialog();
        if (!d)
            return false;
        const QString answer =
            control(QStringLiteral("graphicCodes"), {}, true).toMap().value(QStringLiteral("graphicCodes")).toMap().value(d->key()).toString();
        d->verificationTf()->setText(answer.toLower());
        d->confirmHandler();
        return answer.size() == 4;
    }

    int mainWindows = 0;
    QMainWindow window;
    TRVPwdLoginController *page = nullptr;
};

}  // namespace

// ---- the SMS code's rules on the service ----

TEST_F(SignInFlowsE2E, ResendTooSoonIsRefusedByTheService)
{
    if (setUpStopped())
        return;
    smsMode();
    requestSmsCode();
    EXPECT_TRUE(page->vcodeCell()->Countdowning());
    // The page's own countdown ends after 60 s of its clock; the service has seen less than a
    // minute pass and refuses: the ErrorList text, and the row is ready again at once.
    advance(61000);
    ASSERT_FALSE(page->vcodeCell()->Countdowning());
    requestSmsCode(kTooSoon);
    EXPECT_FALSE(page->vcodeCell()->Countdowning());
    EXPECT_TRUE(page->vcodeCell()->sendMsgButton()->isEnabled());
    // A minute later on the service's clock the code comes, and signs in.
    advanceService(kMinute);
    requestSmsCode();
    EXPECT_TRUE(page->vcodeCell()->Countdowning());
    signIn(pendingCode(Demo::kMobile));
    expectSignedInOnce();
}

TEST_F(SignInFlowsE2E, CodeThatNoLongerCountsIsRefusedThenANewOneSignsIn)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        int misses;
        qint64 serviceWaitMs;
    };
    const Case cases[] = {{"expired", 0, 5 * kMinute + 1000}, {"void after five misses", 5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        control(QStringLiteral("reset"), {});
        m().setUserInfo(nullptr);
        HostStorage::setHasLogined(false);
        mainWindows = 0;
        if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window)
            w->close();
        AppDelegate::shared().setCurrentWindow(&window);
        newRootPage();
        smsMode();
        requestSmsCode();
        const QString code = pendingCode(Demo::kMobile);
        ASSERT_EQ(code.size(), 6);
        const QString wrong = code == QLatin1String("111111") ? QStringLiteral("222222") : QStringLiteral("111111");
        for (int i = 0; i < c.misses; ++i) {
            signIn(wrong);
            EXPECT_EQ(page->message(), kCodeRefused) << "miss " << i;
        }
        advanceService(c.serviceWaitMs);
        signIn(code);
        EXPECT_EQ(page->message(), kCodeRefused);
        expectNobodySignedIn();
        // Nothing is lost: a new code (past both clocks' minute) signs in.
        advanceService(kMinute);
        advance(61000);
        requestSmsCode();
        signIn(pendingCode(Demo::kMobile));
        expectSignedInOnce();
    }
}

// ---- replies that change the page ----

TEST_F(SignInFlowsE2E, LongUnseenDeviceSwitchesToSmsSignIn)
{
    if (setUpStopped())
        return;
    control(QStringLiteral("unseen"), {{QStringLiteral("mobile"), Demo::kMobile}});
    passwordMode();
    signIn(Demo::kPassword);
    // Into SMS mode with the number carried over, an empty message line and the toast.
    EXPECT_EQ(page->loginType(), 1u);
    EXPECT_EQ(page->accountTextField()->text(), Demo::kMobile);
    EXPECT_TRUE(page->message().isEmpty()) << page->message().toStdString();
    QStringList toasts;
    for (CTToast *t : window.findChildren<CTToast *>())
        toasts << t->contentLabel()->text();
    EXPECT_TRUE(toasts.contains(TRVLocalized(
        QStringLiteral("You haven't logged in to the device for a long time, please use the verification code to log in"))))
        << toasts.join('|').toStdString();
    expectNobodySignedIn();
    // The SMS code proves the device.
    requestSmsCode();
    signIn(pendingCode(Demo::kMobile));
    expectSignedInOnce();
}

TEST_F(SignInFlowsE2E, ServiceAsksForANewPasswordAtFirstSignIn)
{
    if (setUpStopped())
        return;
    control(QStringLiteral("account"), {{QStringLiteral("UpdatePwd"), QStringLiteral("true")}});
    passwordMode();
    signIn(Demo::kPassword);
    auto *prompt = page->findChild<TRVFirstViewController *>();
    ASSERT_TRUE(prompt) << "the first sign-in prompt, not the main window";
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(page->hub()->isHidden());

    // "Change password": the reset page with the number filled in.
    QTest::mouseClick(prompt->leftButton(), Qt::LeftButton);
    advance(TRVPresentAnimator::kDurationMs + 100);
    auto *reset = page->findChild<TRVNewPwdController *>();
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->accountTextField()->text(), Demo::kMobile);
    reset->onSendMsgClick();
    ASSERT_TRUE(settle([&] { return !reset->message().isEmpty(); }));
    ASSERT_TRUE(reset->vcodeCell()->Countdowning()) << reset->message().toStdString();
    const QString fresh = QStringLiteral("Fresh-Pass9");
    reset->vcodeField()->setText(pendingCode(Demo::kMobile));
    reset->pwdCell()->secureField()->setText(fresh);
    reset->onCommitClick();
    QPointer<TRVNewPwdController> alive(reset);
    ASSERT_TRUE(settle([&] { return requestsEnded(QStringLiteral("user/restPassword")); }));
    advance(3000 + TRVPresentAnimator::kDurationMs + 100);  // the page closes itself 3 s later
    ASSERT_TRUE(settle([&] { return !alive || !alive->isVisible(); })) << (alive ? alive->message().toStdString() : "");

    // The new password signs in straight to the main window: the service no longer asks.
    m().setUserInfo(nullptr);
    signIn(fresh);
    expectSignedInOnce();
}

// ---- cancel through the page ----

TEST_F(SignInFlowsE2E, CancelDuringASlowSignInLeavesAnOlderCodeRequestRunning)
{
    if (setUpStopped())
        return;
    // An SMS-code request that answers a little later, then a sign-in that would take 30 s.
    fault(QStringLiteral("user/sendLoginVCodeEncode"), QStringLiteral("delay"), 800);
    fault(QStringLiteral("auth/loginByPwd"), QStringLiteral("delay"), 30000);
    smsMode();
    page->accountTextField()->setText(Demo::kMobile);
    page->onSendMsgClick();
    passwordMode();
    advance(600);
    page->pwdTextField()->setText(Demo::kPassword);
    page->_resetLoginButtonState();
    QTest::mouseClick(page->loginBtn(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return m().hasLoginTask(); })) << "the sign-in request never left";
    ASSERT_FALSE(page->hub()->isHidden());

    QTest::mouseClick(page->hub()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(page->hub()->isHidden());
    EXPECT_FALSE(m().hasLoginTask());
    ASSERT_TRUE(settle([&] { return requestsEnded(QStringLiteral("auth/loginByPwd")); }));
    // The older request runs to its end: the code was sent and the row counts down.
    ASSERT_TRUE(settle([&] { return page->vcodeCell()->Countdowning(); })) << page->message().toStdString();
    // No result, even after the sign-in's whole time-out; nothing stored.
    advance(kClientTimeoutMs + 1000);
    settle([] { return false; }, 300);
    expectNobodySignedIn();
    m().setUserInfo(nullptr);
    EXPECT_FALSE(m().restoreUserInfo());
    // The next sign-in runs normally.
    control(QStringLiteral("fault"), {});
    signIn(Demo::kPassword);
    expectSignedInOnce();
}

// ---- configuration ----

TEST_F(SignInFlowsE2E, ConfigurationSwitchesReachTheClient)
{
    if (setUpStopped())
        return;
    const QString im = QStringLiteral("https://im.example/e2e/");
    control(QStringLiteral("config"), {{QStringLiteral("WebIM"), im}, {QStringLiteral("EnableTrace"), QStringLiteral("true")},
                                       {QStringLiteral("TraceInterval"), 1234}, {QStringLiteral("FraudDetect"), 2}});
    m().setWebIM(QString());
    TRVReqsLogManager::sharedManager().setIsOpenLog(false);
    newRootPage();  // asks for the configuration as it is made
    ASSERT_TRUE(settle([&] { return m().webIM() == im; })) << m().webIM().toStdString();
    EXPECT_TRUE(TRVReqsLogManager::sharedManager().isOpenLog());
    EXPECT_EQ(TRVReqsLogManager::sharedManager().TraceInterval(), 1234);
    EXPECT_EQ(m().FraudDetect(), 2);

    // A failed configuration request changes nothing and shows nothing.
    control(QStringLiteral("config"), {{QStringLiteral("WebIM"), QStringLiteral("https://im.example/other/")}, {QStringLiteral("FraudDetect"), 0}});
    for (const char *kind : {"error", "malformed", "drop"}) {
        SCOPED_TRACE(kind);
        fault(QStringLiteral("config/getConfig"), QString::fromLatin1(kind));
        newRootPage();
        ASSERT_TRUE(settle([&] { return requestsEnded(QStringLiteral("config/getConfig")); }));
        EXPECT_EQ(m().webIM(), im);
        EXPECT_EQ(m().FraudDetect(), 2);
        EXPECT_TRUE(page->message().isEmpty());
        control(QStringLiteral("fault"), {});
    }
}

// ---- every code, registration and reset endpoint under each fault kind ----

TEST_F(SignInFlowsE2E, CodeRegistrationAndResetEndpointsUnderEachFault)
{
    if (setUpStopped())
        return;
    const QString sendFailed = TRVLocalized(QStringLiteral("VCodeSendFailed"));
    const QString newcomer = QStringLiteral("13933334444");
    // The page under test, made fresh for every case; `send` makes the faulted request.
    QPointer<QWidget> current;
    std::function<QString()> message;
    struct Row
    {
        const char *name;
        const char *path;
        std::function<void()> open;  ///< makes the page and fills it in
        std::function<void()> send;
        /// The message line after a transport failure (error status, malformed, drop, time-out)
        /// and after an error reply (status 200, Code -10002); "-" for a silent endpoint.
        QString transport;
        QString errorReply;
    };
    TRVRegitsterController *reg = nullptr;
    TRVJoinStartViewController *join = nullptr;
    TRVNewPwdController *reset = nullptr;
    qint64 pictureKey = 0;
    // A sign-up that gets no reply reads the transport's text, as the sign-in page does.
    const QString signUpFailed = TRVMeetingService::networkErrorText();
    const Row rows[] = {
        {"sign-in page SMS code", "user/sendLoginVCodeEncode",
         [&] {
             smsMode();
             page->accountTextField()->setText(Demo::kMobile);
             message = [&] { return page->message(); };
         },
         [&] { page->onSendMsgClick(); }, sendFailed, kInjectedMessage},
        {"picture refresh", "auth/getLoginVCodeEncode",
         [&] {
             passwordMode();
             page->accountTextField()->setText(Demo::kMobile);
             pictureKey = page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey();
             message = [&] { return page->message(); };
         },
         [&] { page->getCodeData(); }, QStringLiteral("-"), QStringLiteral("-")},
        {"entrance-check code", "/IPservice-Api/user/sendDynamicVCodeEncode",
         [&] {
             join = new TRVJoinStartViewController;
             join->setParent(page);
             join->setGeometry(page->rect());
             join->show();
             current = join;
             join->setIsTermAndPolicy(true);
             join->accountTextField()->setText(newcomer);
             join->onSendMsgClick();
             message = [&] { return join->message(); };
         },
         [&] { ASSERT_TRUE(answerPicture()); }, sendFailed, kInjectedMessage},
        {"registration code", "user/SendRegVCodeEncode",
         [&] {
             reg = new TRVRegitsterController(page);
             reg->setGeometry(page->rect());
             reg->show();
             current = reg;
             reg->accountTextField()->setText(newcomer);
             reg->onSendMsgClick();
             message = [&] { return reg->message(); };
         },
         [&] { ASSERT_TRUE(answerPicture()); }, sendFailed, kInjectedMessage},
        {"registration", "auth/regAutoLoginEncode",
         [&] {
             reg = new TRVRegitsterController(page);
             reg->setGeometry(page->rect());
             reg->show();
             current = reg;
             reg->accountTextField()->setText(newcomer);
             reg->vcodeField()->setText(QStringLiteral("123456"));
             reg->agreeButton()->setButtonState(3);
             message = [&] { return reg->message(); };
         },
         [&] { reg->onCommitClick(); }, signUpFailed, kInjectedMessage},
        {"reset code", "user/sendRestPwdVCodeEncode",
         [&] {
             page->accountTextField()->setText(Demo::kMobile);
             page->onForgetPasswordClick();
             reset = page->findChild<TRVNewPwdController *>();
             current = reset;
             message = [&] { return reset->message(); };
         },
         [&] { reset->onSendMsgClick(); }, sendFailed, kInjectedMessage},
        {"reset", "user/restPassword",
         [&] {
             page->accountTextField()->setText(Demo::kMobile);
             page->onForgetPasswordClick();
             reset = page->findChild<TRVNewPwdController *>();
             current = reset;
             reset->vcodeField()->setText(QStringLiteral("123456"));
             reset->pwdCell()->secureField()->setText(QStringLiteral("Fresh-Pass9"));
             message = [&] { return reset->message(); };
         },
         [&] { reset->onCommitClick(); }, ErrorUtil::exchangeError(-10006).value_or(QString()), kServiceBusy},
    };
    const char *kinds[] = {"error", "error reply", "malformed", "drop", "time-out"};
    for (const Row &row : rows) {
        for (const char *kind : kinds) {
            SCOPED_TRACE(std::string(row.name) + " / " + kind);
            control(QStringLiteral("reset"), {});
            advance(600);  // past the login manager's repeat guard of the previous case
            newRootPage();
            mainWindows = 0;
            row.open();
            if (HasFatalFailure())
                return;
            const QString k = QString::fromLatin1(kind);
            if (k == QLatin1String("time-out"))
                fault(QString::fromLatin1(row.path), QStringLiteral("delay"), kClientTimeoutMs);
            else if (k == QLatin1String("error reply"))
                fault(QString::fromLatin1(row.path), QStringLiteral("error"), 0, 200);
            else
                fault(QString::fromLatin1(row.path), k);
            const QString before = message();
            row.send();
            if (HasFatalFailure())
                return;
            const QString path = QString::fromLatin1(row.path).section(QLatin1Char('/'), -2);
            if (k == QLatin1String("time-out")) {
                // Nothing until the client's time-out, then the failure text.
                settle([] { return false; }, 200);
                advance(kClientTimeoutMs - 1000);
                EXPECT_EQ(message(), before) << "answered before the time-out";
                EXPECT_FALSE(requestsEnded(path));
                advance(1000);
            }
            const QString expected = k == QLatin1String("error reply") ? row.errorReply : row.transport;
            ASSERT_TRUE(settle([&] { return requestsEnded(path) && (expected == QLatin1String("-") || message() != before); }))
                << "hangs; message " << message().toStdString();
            settle([] { return false; }, 50);
            if (expected == QLatin1String("-")) {
                EXPECT_EQ(message(), before);
                EXPECT_EQ(page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey(), pictureKey);
            } else if (expected.startsWith(QLatin1String("re:"))) {
                EXPECT_TRUE(QRegularExpression(expected.mid(3)).match(message()).hasMatch()) << message().toStdString();
            } else {
                EXPECT_EQ(message(), expected);
            }
            EXPECT_EQ(mainWindows, 0);
            if (reg && current == reg) {
                EXPECT_TRUE(reg->hub()->isHidden());
                EXPECT_FALSE(reg->vcodeCell()->Countdowning());
            }
            if (join && current == join) {
                EXPECT_FALSE(join->vcodeCell()->Countdowning());
            }
            if (reset && current == reset) {
                EXPECT_FALSE(reset->vcodeCell()->Countdowning());
            }
            reg = nullptr;
            join = nullptr;
            reset = nullptr;
        }
    }
}

TEST_F(SignInFlowsE2E, PictureRefreshTooOftenShowsTheServiceMessage)
{
    if (setUpStopped())
        return;
    passwordMode();
    page->accountTextField()->setText(Demo::kMobile);
    for (int i = 0; i < 5; ++i) {
        const qint64 shown = page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey();
        page->getCodeData();
        ASSERT_TRUE(settle([&] { return page->VcodeImage()->pixmap(Qt::ReturnByValue).cacheKey() != shown; })) << i;
        EXPECT_TRUE(page->message().isEmpty());
    }
    page->getCodeData();
    ASSERT_TRUE(settle([&] { return !page->message().isEmpty(); }));
    EXPECT_EQ(page->message(), QStringLiteral("Picture codes are requested too often, please try again later"));
}
