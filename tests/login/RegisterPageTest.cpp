// The registration page: the register button rule (no agreement in it), the agreement dialog,
// one type-2 sign-in with no SDK wait, the code request after the picture dialog, Return and Tab.

#include "FakePoster.h"
#include "TestSupport.h"

#include "account/GraphicVerificationView.h"
#include "account/TermsAndPolicyView.h"
#include "uikit/KQButton.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPorts.h"
#include "login/TRVCustomHub.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVRegitsterController.h"
#include "uikit/TRVColor.h"
#include "core/TRVDevice.h"
#include "core/TRVUserInfo.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "main/AppDelegate.h"
#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVTextField.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests the registration page in a shown main window, with every network post caught by one of two
// fake posters and the SDK replaced by a stub that only counts authorisations. SetUp installs all
// hooks: English text, an SDK check that answers false, page posts into pagePosts, sign-in posts
// into signIns, and a picture fetch that answers at once with a grey PNG and key k1. Each test
// then drives the page through its fields, buttons or return handlers and checks what was
// recorded. Replies are given later by calling a recorded post's stored ok callback, which walks
// the page's response handling.
struct RegisterNoSdk : TRVLoginSdkPort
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

class RegisterPage : public ::testing::Test
{
protected:
    // Every hook is set before the page is built and shown, so everything the page does afterwards
    // goes through the fakes.
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVPwdLoginController::setSdkAuthorizedCheck([] { return false; });  // never waited for here
        // The fake does not answer; it keeps the ok and fail callbacks so a test picks the reply,
        // as the Code 3040 reply in CodeRequestAfterThePicture does.
        TRVPwdLoginController::setPoster([this](const QVariantMap &body, const QString &path,
                                                TRVPwdLoginController::PostOk ok, TRVPwdLoginController::PostFail fail) {
            pagePosts.post(path, body, std::move(ok), std::move(fail));
        });
        // The reply is synchronous: a 60x24 grey image, PNG-encoded and base64 text under
        // GIFBase64, with Key k1, which the later code request must send back as GraphicKey.
        GraphicVerificationView::setFetch([](std::function<void(const std::optional<RequestModel> &)> done) {
            QImage img(60, 24, QImage::Format_RGB32);
            img.fill(Qt::gray);
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            RequestModel m;
            m.Data = QVariantMap{{QStringLiteral("GIFBase64"), QString::fromLatin1(bytes.toBase64())}, {QStringLiteral("Key"), QStringLiteral("k1")}};
            done(m);
        });
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        // Sign-ins go to their own recorder, so the manager's posts never mix with the page's own
        // requests in pagePosts.
        m.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                           TRVLoginManager::PostFailure fail) { signIns.post(path, body, std::move(ok), std::move(fail)); });
        // The fixture keeps a shared handle to the stub so a test can still read its count after
        // handing it to the manager.
        sdk = std::make_shared<RegisterNoSdk>();
        m.setSdkPort(sdk);
        window.resize(350, 490);
        page = new TRVRegitsterController;
        window.setCentralWidget(page);
        window.show();
        // Focus checks in ReturnAndTab read QApplication::focusWidget, which needs this window to
        // be active.
        QApplication::setActiveWindow(&window);
    }
    // Searches the whole window, so it is null until onCommitClick has opened the dialog.
    PrivacyAgreementView *agreement() const { return window.findChild<PrivacyAgreementView *>(); }

    std::shared_ptr<RegisterNoSdk> sdk;
    TestSupport::FakePoster pagePosts;
    TestSupport::FakePoster signIns;
    QMainWindow window;
    TRVRegitsterController *page = nullptr;
};

TEST_F(RegisterPage, ButtonRuleAgreementDialogAndOneTypeTwoSignIn)
{
    QTest::keyClicks(page->accountTextField(), QStringLiteral("1380000001"));
    QTest::keyClicks(page->vcodeField(), QStringLiteral("123456"));
    // Ten digits in the account field give state 4.
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 4u);  // 10 digits
    QTest::keyClicks(page->accountTextField(), QStringLiteral("9"));
    // An eleventh digit moves the state from 4 to 2.
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 2u);  // agreement not needed here

    // Commit only opens the dialog; the empty recorder below shows nothing is sent before it is
    // confirmed.
    page->onCommitClick();
    ASSERT_TRUE(agreement());
    EXPECT_TRUE(signIns.sent.empty());
    QTest::mouseClick(agreement()->confirmButton(), Qt::LeftButton);  // a KQButton acts on a mouse click
    // Confirming both sets the agree button to state 3 and sends exactly one sign-in.
    EXPECT_EQ(page->agreeButton()->buttonState(), 3u);
    ASSERT_EQ(signIns.sent.size(), 1u);
    EXPECT_EQ(signIns.sent[0].path, QStringLiteral("auth/regAutoLoginEncode"));
    EXPECT_EQ(sdk->authorisations, 0);  // no SDK wait on this page
    EXPECT_FALSE(page->hub()->isHidden());

    // A failing return with code 4003 must hide the hub again and leave a message on the page.
    TRVLoginCallbackInfo failed(4003, QStringLiteral("code"));
    page->onLoginReturn(1, &failed);
    EXPECT_TRUE(page->hub()->isHidden());
    EXPECT_FALSE(page->message().isEmpty());
}

TEST_F(RegisterPage, SignedInFirstAsksForANewPasswordWhenTheRecordSaysSo)
{
    int mainWindows = 0;
    // The factory counts requests and hands back a plain widget instead of a real main window.
    TRVLoginPages::setMainWindowFactory([&mainWindows] {
        ++mainWindows;
        return new QWidget;
    });
    auto user = std::make_shared<TRVUserInfo>();
    user->UpdatePwd = true;
    TRVLoginManager::sharedManager().setUserInfo(user);
    page->accountTextField()->setText(QStringLiteral("13800000002"));
    // A success while the user record has UpdatePwd set opens a TRVFirstViewController prompt
    // instead of a main window.
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 0);
    auto *prompt = page->findChild<TRVFirstViewController *>();
    ASSERT_TRUE(prompt);
    prompt->leftButton()->click();
    // Advancing the test scheduler by 1000 lets the delayed step run that places the reset page,
    // which must carry the account typed above.
    TestSupport::scheduler().advance(1000);
    auto *reset = page->findChild<TRVNewPwdController *>();
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->accountTextField()->text(), QStringLiteral("13800000002"));

    // Without the demand the main window comes at once.
    user->UpdatePwd = false;
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 1);
    // The factory's widget is closed and deleted only if it became the current window and is not
    // the fixture's window.
    if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window) {
        w->setAttribute(Qt::WA_DeleteOnClose);  // the test's window goes with the test
        w->close();
    }
}

TEST_F(RegisterPage, AgreementLinksAndContactLine)
{
    const QString html = page->agreementHtml();
    const QString language = TRVDevice::jsFommartLanguage();
    // Both links must end with the device language string from jsFommartLanguage.
    EXPECT_TRUE(html.contains(QStringLiteral("/app/privacy?") + language)) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("/app/terms?") + language)) << html.toStdString();
    EXPECT_TRUE(html.contains(TRVLocalized(QStringLiteral("policyText")).toHtmlEscaped()));
    // The agreement cell must show exactly the HTML the page builds.
    EXPECT_EQ(page->findChild<TRVRegisterAgreementCell *>()->detailLabel()->text(), html);

    ASSERT_TRUE(page->contactLabel());
    const QString contact = page->contactLabel()->text();
    const QString blue = TRVColor::mainThemeColor().name();
    const QString grey = TRVColor::mainFontGrayColor().name();
    // Each piece of the contact line is its own span: the localized CallUs text and the slash in
    // grey, the two numbers in the theme blue.
    EXPECT_TRUE(contact.contains(QStringLiteral("color:%1\">%2</span>").arg(grey, TRVLocalized(QStringLiteral("CallUs")).toHtmlEscaped())))
        << contact.toStdString();
    EXPECT_TRUE(contact.contains(QStringLiteral("color:%1\">400-881-0000</span>").arg(blue))) << contact.toStdString();
    EXPECT_TRUE(contact.contains(QStringLiteral("color:%1\">/</span>").arg(grey))) << contact.toStdString();
    EXPECT_TRUE(contact.contains(QStringLiteral("color:%1\">9501234</span>").arg(blue))) << contact.toStdString();
    EXPECT_TRUE(page->contactLabel()->isVisibleTo(page));
}

TEST_F(RegisterPage, CodeRequestAfterThePicture)
{
    page->accountTextField()->setText(QStringLiteral("13800000009"));
    // The picture dialog appears in a top-level window, so the search covers all visible top-level
    // widgets and keeps the last match.
    page->onSendMsgClick();
    GraphicVerificationView *d = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *g = w->findChild<GraphicVerificationView *>(); g && w->isVisible())
            d = g;
    ASSERT_TRUE(d);
    d->verificationTf()->setText(QStringLiteral("xy12"));
    // Confirming must send a single request carrying key k1 from the fetch and the typed code
    // xy12.
    d->confirmHandler();
    ASSERT_EQ(pagePosts.sent.size(), 1u);
    EXPECT_EQ(pagePosts.sent[0].path, QStringLiteral("user/SendRegVCodeEncode"));
    EXPECT_EQ(pagePosts.sent[0].body.value(QStringLiteral("GraphicKey")).toString(), QStringLiteral("k1"));
    EXPECT_EQ(pagePosts.sent[0].body.value(QStringLiteral("GraphicCode")).toString(), QStringLiteral("xy12"));
    // A reply with Code 3040 must leave the countdown stopped and put the reply's text up as the
    // page's message.
    pagePosts.sent[0].ok(QVariantMap{{QStringLiteral("Code"), 3040}, {QStringLiteral("Message"), QStringLiteral("barred")}});
    EXPECT_FALSE(page->vcodeCell()->Countdowning());
    EXPECT_FALSE(page->message().isEmpty());
    TestSupport::renderToPng(&window, QStringLiteral("registration"));
}

TEST_F(RegisterPage, ReturnAndTab)
{
    page->accountTextField()->becomeFirstResponder();
    QTest::keyClick(page->accountTextField(), Qt::Key_Tab);
    // Focus changes go through the test scheduler, so pending work runs before focus is checked.
    TestSupport::scheduler().runPending();
    EXPECT_EQ(QApplication::focusWidget(), page->vcodeField());
    // Return in the code field while the account is empty sends focus back to the account field.
    QTest::keyClick(page->vcodeField(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(QApplication::focusWidget(), page->accountTextField());  // the empty mobile field
}

}  // namespace
