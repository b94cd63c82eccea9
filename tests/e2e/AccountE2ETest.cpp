// The account dialogs against devservice in the client's virtual time: the main view's password
// reset with the SMS code devservice logged, the sign-out that follows and the sign-in with the
// new password; the signed-in-elsewhere question answered each way; the reset sheet, the picture
// code and the real-name code under each fault kind; a rename refused and then saved; a real-name
// sign-in finished by the service through the messaging channel. The sign-ins run through the
// password sign-in page and the SDK stand-in.

#include "DevserviceFixture.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "account/AuthenticationQRCodeView.h"
#include "account/ChangeNameView.h"
#include "account/GraphicVerificationView.h"
#include "account/TRVMainResetPwdController.h"
#include "account/TermsAndPolicyView.h"
#include "account/UserOnlineView.h"
#include "app/AppServices.h"
#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/TRVSessionManager.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/ToastSink.h"
#include "login/TRVCustomHub.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInRows.h"
#include "main/AppDelegate.h"
#include "main/TRVMainViewController.h"
#include "platform/Bundle.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTBaseButton.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class AccountE2E : public DevserviceFixture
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
        ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
        TRVSDKHelper::installAsSessionPort();  // as the application's launch does
        AppDelegate::installSessionHooks();     // the signed-in-elsewhere question, as at launch
        TRVLoginPages::setMainWindowFactory([this] {
            ++mainWindows;
            return new QWidget;
        });
        window.resize(350, 490);
        window.show();
        QApplication::setActiveWindow(&window);
        AppDelegate::shared().setCurrentWindow(&window);
    }
    void TearDown() override
    {
        if (!setUpStopped())
            control(QStringLiteral("reset"), {});  // ends injected delays, puts the clock back
        delete vc;
        if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window)
            w->close();
        DevserviceFixture::TearDown();
    }

    static TRVLoginManager &m() { return TRVLoginManager::sharedManager(); }
    void fault(const QString &path, const QString &kind)
    {
        QVariantMap f{{QStringLiteral("path"), path}, {QStringLiteral("count"), 3}};
        if (kind == QLatin1String("time-out"))
            f.insert(QStringLiteral("kind"), QStringLiteral("delay")), f.insert(QStringLiteral("ms"), kClientTimeoutMs);
        else if (kind == QLatin1String("error reply"))
            f.insert(QStringLiteral("kind"), QStringLiteral("error")), f.insert(QStringLiteral("status"), 200);
        else
            f.insert(QStringLiteral("kind"), kind);
        control(QStringLiteral("fault"), f);
    }
    bool isSession(const QString &token)
    {
        return control(QStringLiteral("sessions"), {}, true).toMap().value(QStringLiteral("sessions")).toMap().contains(token);
    }

    /// The last SMS code devservice wrote to its log (the fixture's devservice.log).
    QString loggedSmsCode()
    {
        QFile log(qEnvironmentVariable("TRV_E2E_DATA") + QStringLiteral("/devservice.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression line(QStringLiteral("SMS code for \\S+: (\\d{6}) "));
        QString code;
        auto it = line.globalMatch(QString::fromUtf8(log.readAll()));
        while (it.hasNext())
            code = it.next().captured(1);
        return code;
    }

    /// A fresh password sign-in page in the sign-in window, in password mode, terms agreed.
    void newRootPage()
    {
        page = new TRVPwdLoginController;
        window.setCentralWidget(page);  // deletes the previous one
        window.show();
        AppDelegate::shared().setCurrentWindow(&window);
        page->TAPView()->setAgreed(true);
        if (page->loginType() != 0)
            page->onLeftClick();
    }
    /// Signs in through the page and waits for an outcome: a main window, or the overlay hidden
    /// by a failure, or `extra`.
    void signIn(const QString &password, const std::function<bool()> &extra = [] { return false; })
    {
        advance(600);  // past the login manager's repeat guard
        newRootPage();
        const int before = mainWindows;
        page->accountTextField()->setText(Demo::kMobile);
        page->pwdTextField()->setText(password);
        page->_resetLoginButtonState();
        ASSERT_TRUE(page->loginBtn()->enabled());
        QTest::mouseClick(page->loginBtn(), Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return mainWindows > before || page->hub()->isHidden() || extra(); }))
            << "no outcome of the sign-in";
    }
    /// The main view with the session's user, as the main window holds it, shown in a host that
    /// is the application's main window (toasts show over it).
    void openMainView()
    {
        host = std::make_unique<TestSupport::ButtonMainWindow>(QSize(900, 600), QStringLiteral("main"),
                                                                TestSupport::ButtonMainWindow::Role::ApplicationMain);
        vc = new TRVMainViewController;
        host->window.setCentralWidget(vc);
        QCoreApplication::processEvents();
    }
    QStringList toasts() const
    {
        QStringList out;
        if (host)
            for (auto *l : host->window.findChildren<CTToastLabel *>())
                out << l->text();
        return out;
    }
    void dropToasts()
    {
        if (host)
            for (auto *t : host->window.findChildren<CTToast *>())
                delete t;
    }

    template <class T>
    static T *shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto *v = w->findChild<T *>())
                    return v;
        return nullptr;
    }

    int mainWindows = 0;
    QMainWindow window;
    TRVPwdLoginController *page = nullptr;
    std::unique_ptr<TestSupport::ButtonMainWindow> host;
    TRVMainViewController *vc = nullptr;
};

void clickAnswer(QWidget *button)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

}  // namespace

// ---- the password reset from the main view ----

TEST_F(AccountE2E, ResetWithTheLoggedCodeSignsOutThenTheNewPasswordSignsIn)
{
    if (setUpStopped())
        return;
    signIn(Demo::kPassword);
    ASSERT_EQ(mainWindows, 1);
    ASSERT_TRUE(m().userInfo());
    const QString token = m().userInfo()->Token();
    ASSERT_TRUE(isSession(token));

    openMainView();
    vc->onRestPwdClick();
    QPointer<TRVMainResetPwdController> sheet = vc->findChild<TRVMainResetPwdController *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->accountLabel()->text(), Demo::kMobile);
    EXPECT_TRUE(sheet->accountLabel()->isReadOnly());

    const QString before = loggedSmsCode();
    clickAnswer(sheet->sendMsgButton());
    ASSERT_TRUE(settle([&] { return sheet->countdowning() || sheet->sendMsgButton()->isEnabled(); })) << "the code request hangs";
    ASSERT_TRUE(sheet->countdowning());
    QString code;
    ASSERT_TRUE(settle([&] { code = loggedSmsCode(); return !code.isEmpty() && code != before; }, 5000))
        << "devservice logged no new SMS code";

    const QString fresh = QStringLiteral("Fresh-Pass9");
    sheet->vcodeLabel()->setText(code);
    sheet->controlTextDidChange(sheet->vcodeLabel());
    sheet->maskField()->setText(fresh);
    sheet->controlTextDidChange(sheet->maskField());
    ASSERT_TRUE(sheet->confirmButton()->isEnabled());
    dropToasts();
    clickAnswer(sheet->confirmButton());
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());  // in flight
    ASSERT_TRUE(settle([&] { return toasts().contains(TRVLocalized(QStringLiteral("PwdResetSuccess"))); }))
        << toasts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(HostStorage::hasLogined());  // not yet: 3 s later

    // 3 s later the sheet closes and the user is signed out; the service ends the session.
    advance(TRVMainResetPwdController::kSignOutDelayMs + 2000);
    ASSERT_TRUE(settle([&] { return !HostStorage::hasLogined() && !sheet; }));
    EXPECT_FALSE(vc->isAltering());
    // The sign-out's request is on the real network: under the sanitizers on a busy machine it
    // took more than 10 s to reach the service.
    ASSERT_TRUE(settle([&] { return !isSession(token); }, 30000)) << "the session outlived the sign-out";

    // The old password no longer signs in; the new one does.
    signIn(Demo::kPassword);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_FALSE(page->message().isEmpty());
    signIn(fresh);
    EXPECT_EQ(mainWindows, 2);
    ASSERT_TRUE(m().userInfo());
    EXPECT_TRUE(isSession(m().userInfo()->Token()));
}

// ---- the signed-in-elsewhere question ----

TEST_F(AccountE2E, SignedInElsewhereContinueCancelAndCloseBox)
{
    if (setUpStopped())
        return;
    struct Row
    {
        const char *name;
        std::function<void(UserOnlineView *)> answer;
        bool signedIn;
    };
    const Row rows[] = {
        {"continue", [](UserOnlineView *v) { QTest::mouseClick(v->confirmButton(), Qt::LeftButton); }, true},
        {"cancel", [](UserOnlineView *v) { QTest::mouseClick(v->cancelButton(), Qt::LeftButton); }, false},
        {"close box", [](UserOnlineView *v) { v->window()->close(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        control(QStringLiteral("reset"), {});
        control(QStringLiteral("account"), {{QStringLiteral("mobile"), Demo::kMobile}, {QStringLiteral("KickingConfirm"), true}});
        mainWindows = 0;
        int asked = 0;
        // The question runs its own modal loop inside the reply's handler: answer it from there.
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (UserOnlineView *v = shown<UserOnlineView>()) {
                ++asked;
                EXPECT_EQ(v->size(), QSize(UserOnlineView::kWidth, UserOnlineView::kHeight));
                row.answer(v);
            }
        });
        answerer.start();
        signIn(Demo::kPassword);
        answerer.stop();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(shown<UserOnlineView>());
        if (row.signedIn) {
            // The answer's type 2 hides the page's overlay; the SDK sign-in then brings the window.
            EXPECT_TRUE(settle([&] { return mainWindows > 0; })) << "continue signed nobody in";
            EXPECT_EQ(mainWindows, 1);
            ASSERT_TRUE(m().userInfo());
            EXPECT_TRUE(HostStorage::hasLogined());
            m().logoutAndClearLogin();
            advance(3000);
        } else {
            EXPECT_EQ(mainWindows, 0);
            EXPECT_FALSE(m().userInfo());
            EXPECT_FALSE(HostStorage::hasLogined());
            EXPECT_TRUE(page->hub()->isHidden());
        }
    }
}

// ---- each fault kind on the account dialogs' endpoints ----

TEST_F(AccountE2E, AccountEndpointsUnderEachFault)
{
    if (setUpStopped())
        return;
    // A signed-in user as the main view holds one (the reset needs no session of the service).
    const auto signedIn = [] {
        auto user = std::make_shared<TRVUserInfo>();
        user->IMId = Demo::kMobile;
        user->setToken(kToken);
        TRVLoginManager::sharedManager().setUserInfo(user);
        HostStorage::setHasLogined(true);
    };
    host = std::make_unique<TestSupport::ButtonMainWindow>(QSize(900, 600), QStringLiteral("main"),
                                                            TestSupport::ButtonMainWindow::Role::ApplicationMain);
    QPointer<TRVMainResetPwdController> sheet;
    QPointer<GraphicVerificationView> picture;
    std::unique_ptr<KQWindow> pictureWindow;
    QPointer<AuthenticationQRCodeView> realName;
    int connects = 0;
    const auto openSheet = [&] {
        signedIn();
        sheet = new TRVMainResetPwdController;
        sheet->accountLabel()->setText(Demo::kMobile);
        TRVPresentation::presentViewController(host->button, sheet, TRVPresentAnimator::create());
        QCoreApplication::processEvents();
    };
    struct Row
    {
        const char *name;
        const char *path;
        std::function<void()> send;     ///< opens what sends the request, and sends it
        std::function<void()> outcome;  ///< after the request ended: buttons back, nothing kept
        QString transport;              ///< the toast after a transport failure; "" none
        QString errorReply;             ///< the toast after an error reply
    };
    const QString sendFailed = TRVLocalized(QStringLiteral("VCodeSendFailed"));
    const QString changeFailed = ErrorUtil::exchangeError(-10006).value_or(QString());
    const Row rows[] = {
        {"reset code", "user/sendRestPwdVCodeEncode",
         [&] {
             openSheet();
             clickAnswer(sheet->sendMsgButton());
         },
         [&] {
             EXPECT_FALSE(sheet->countdowning());
             EXPECT_TRUE(sheet->sendMsgButton()->isEnabled());
             EXPECT_EQ(sheet->sendMsgButton()->text(), TRVLocalized(QStringLiteral("SendVCode")));
         },
         sendFailed, kInjectedMessage},
        {"reset", "user/restPassword",
         [&] {
             openSheet();
             sheet->vcodeLabel()->setText(QStringLiteral("123456"));
             sheet->maskField()->setText(QStringLiteral("Fresh-Pass9"));
             sheet->controlTextDidChange(sheet->maskField());
             clickAnswer(sheet->confirmButton());
             EXPECT_FALSE(sheet->cancelButton()->isEnabled());
         },
         [&] {
             EXPECT_TRUE(sheet->cancelButton()->isEnabled());
             EXPECT_TRUE(sheet->closeButton()->isEnabled());
             EXPECT_TRUE(sheet->confirmButton()->isEnabled());
             // Still signed in: no sign-out follows a failure.
             advance(TRVMainResetPwdController::kSignOutDelayMs + 2000);
             EXPECT_TRUE(sheet);
             EXPECT_TRUE(HostStorage::hasLogined());
             EXPECT_TRUE(m().userInfo());
         },
         changeFailed, QStringLiteral("Service is busy, please try again later(-10002)")},
        {"picture code", "user/getVCodeGif",
         [&] {
             picture = new GraphicVerificationView;
             pictureWindow = std::make_unique<KQWindow>(picture);
             pictureWindow->runChild(nullptr);
         },
         [&] {
             EXPECT_TRUE(pictureWindow->isVisible());
             EXPECT_TRUE(picture->key().isEmpty());
             EXPECT_FALSE(picture->imgView()->pixmap() && !picture->imgView()->pixmap()->isNull());
             EXPECT_TRUE(picture->confirmBtn()->isEnabled());
             EXPECT_TRUE(picture->imgBtn()->isEnabled());
         },
         QString(), kInjectedMessage},
        {"real-name code", "user/GetIdVerifyQrCode",
         [&] {
             AuthenticationQRCodeView::Services s;
             s.connectServer = [&connects] { ++connects; };
             s.logoutIM = [] {};
             AuthenticationQRCodeView::setServices(s);
             realName = new AuthenticationQRCodeView;
         },
         [&] {
             EXPECT_TRUE(realName);
             EXPECT_FALSE(realName->authenticationImage()->pixmap() && !realName->authenticationImage()->pixmap()->isNull());
         },
         QString(), kInjectedMessage},
    };
    const char *kinds[] = {"error", "error reply", "malformed", "drop", "time-out"};
    for (const Row &row : rows) {
        for (const char *kind : kinds) {
            SCOPED_TRACE(std::string(row.name) + " / " + kind);
            control(QStringLiteral("reset"), {});
            const QString k = QString::fromLatin1(kind);
            fault(QString::fromLatin1(row.path), k);
            dropToasts();
            row.send();
            if (HasFatalFailure())
                return;
            const QString path = QString::fromLatin1(row.path).section(QLatin1Char('/'), -1);
            if (k == QLatin1String("time-out")) {
                // Nothing until the client's time-out.
                settle([] { return false; }, 200);
                advance(kClientTimeoutMs - 1000);
                EXPECT_FALSE(requestsEnded(path)) << "answered before the time-out";
                advance(1000);
            }
            ASSERT_TRUE(settle([&] { return requestsEnded(path); })) << "hangs";
            settle([] { return false; }, 50);
            const QString expected = k == QLatin1String("error reply") ? row.errorReply : row.transport;
            if (expected.isEmpty())
                EXPECT_TRUE(toasts().isEmpty()) << toasts().join(QLatin1Char('|')).toStdString();
            else
                EXPECT_EQ(toasts(), QStringList{expected});
            row.outcome();
            if (sheet)
                sheet->onCancelClick();
            pictureWindow.reset();
            delete realName;
            advance(1000);
            TRVLoginManager::sharedManager().setUserInfo(nullptr);
            HostStorage::setHasLogined(false);
            connects = 0;
        }
    }
    AuthenticationQRCodeView::setServices({});
}

// ---- the rename dialog from the main view ----

TEST_F(AccountE2E, RenameRefusedShowsTheServicesMessageThenSaves)
{
    if (setUpStopped())
        return;
    signIn(Demo::kPassword);
    ASSERT_EQ(mainWindows, 1);
    const QString userId = m().userInfo()->UserId;
    control(QStringLiteral("names"), {{QStringLiteral("refuse"), QStringLiteral("Boss")}, {QStringLiteral("Message"), QStringLiteral("Name already taken")}});
    openMainView();
    vc->onChangeNameClick();
    ChangeNameView *view = shown<ChangeNameView>();
    ASSERT_TRUE(view);
    QPointer<KQWindow> nameWindow = qobject_cast<KQWindow *>(view->window());
    ASSERT_TRUE(nameWindow);

    view->nameTf()->insert(QStringLiteral("Boss"));
    QTest::mouseClick(view->ensureButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !view->errorLbl()->text().isEmpty(); })) << "no answer to the rename";
    EXPECT_EQ(view->errorLbl()->text(), QStringLiteral("Name already taken"));
    EXPECT_TRUE(nameWindow->isVisible());
    EXPECT_NE(m().userInfo()->UserName, QStringLiteral("Boss"));
    EXPECT_FALSE(control(QStringLiteral("join"), {}, true).toMap().value(QStringLiteral("names")).toMap().contains(userId));

    view->nameTf()->clear();
    view->nameTf()->insert(QStringLiteral("Ann2"));
    QTest::mouseClick(view->ensureButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !nameWindow || !nameWindow->isVisible(); })) << "the saved name's dialog stays";
    EXPECT_EQ(m().userInfo()->UserName, QStringLiteral("Ann2"));
    EXPECT_EQ(control(QStringLiteral("join"), {}, true).toMap().value(QStringLiteral("names")).toMap().value(userId).toString(), "Ann2");
    EXPECT_TRUE(toasts().contains(qtTrId("save success")));
}

// ---- the real-name sign-in ----

TEST_F(AccountE2E, RealNameSignInEndsWithTheServicesCommand)
{
    if (setUpStopped())
        return;
    AppServices::installMessaging();  // the messaging page from the pages module, as at start-up
    control(QStringLiteral("account"), {{QStringLiteral("mobile"), Demo::kMobile}, {QStringLiteral("IDVerifyRequired"), true}});
    signIn(Demo::kPassword, [] { return shown<AuthenticationQRCodeView>() != nullptr; });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(mainWindows, 0);
    QPointer<AuthenticationQRCodeView> dialog = shown<AuthenticationQRCodeView>();
    ASSERT_TRUE(dialog) << "no real-name dialog";
    ASSERT_TRUE(settle([&] { return dialog && dialog->authenticationImage()->pixmap() && !dialog->authenticationImage()->pixmap()->isNull(); }))
        << "no QR picture";
    // The dialog connected the messaging session: the page signs in and polls.
    ASSERT_TRUE(settle([&] { return control(QStringLiteral("im/state"), {}, true).toMap().value(QStringLiteral("sessions")).toInt() > 0; }, 30000))
        << "the messaging page never signed in";
    EXPECT_EQ(mainWindows, 0);

    // The service ends the check and sends Action 45: the sign-in goes on to the main window.
    const QVariantMap verified = control(QStringLiteral("verifyIdentity"), {{QStringLiteral("mobile"), Demo::kMobile}}).toMap();
    ASSERT_TRUE(verified.value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(settle([&] { return mainWindows > 0; }, 40000)) << "Action 45 did not finish the sign-in";
    EXPECT_EQ(mainWindows, 1);
    ASSERT_TRUE(m().userInfo());
    EXPECT_TRUE(isSession(m().userInfo()->Token()));
    EXPECT_FALSE(control(QStringLiteral("account"), {{QStringLiteral("mobile"), Demo::kMobile}}).toMap().value(QStringLiteral("IDVerifyRequired")).toBool());
}
