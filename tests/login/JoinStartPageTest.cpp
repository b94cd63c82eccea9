// The entrance-check page and the picture-code dialog: input rules, the Next rule, the picture
// dialog before the code request (key and typed text sent along), reply Data to sign-in path,
// the code gate, 3040, and the hand-over. Virtual time, scripted transports.

#include "FakePoster.h"
#include "ReplyCodes.h"
#include "TestSupport.h"

#include "account/ForbidRegisterViewController.h"
#include "account/GraphicVerificationView.h"
#include "account/TermsAndPolicyView.h"
#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVLoginPorts.h"
#include "login/TRVCustomHub.h"
#include "login/TRVJoinStartViewController.h"
#include "core/TRVUserInfo.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "main/AppDelegate.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVTextField.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// SDK port in which every hook does nothing, meetingStatus is 0 and there is no instance meeting.
// Sign-in paths in these tests therefore never reach a real SDK.
struct JoinPageNoSdk : TRVLoginSdkPort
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

// Builds a successful picture-fetch reply: a 60x24 grey PNG as a base64 data URL under GIFBase64,
// together with the given Key.
RequestModel pictureReply(const QString &key)
{
    QImage img(60, 24, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    RequestModel m;
    m.Code = 0;
    m.Data = QVariantMap{{QStringLiteral("GIFBase64"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64())},
                         {QStringLiteral("Key"), key}};
    return m;
}

class JoinStartPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // The SDK-authorised check always passes, so it never blocks the page's code request.
        TRVPwdLoginController::setSdkAuthorizedCheck([] { return true; });
        // The page's posts are captured in pagePosts instead of being sent. Tests complete them
        // with pagePosts.reply or fail, or by taking a pending entry and calling its ok callback
        // directly.
        TRVPwdLoginController::setPoster([this](const QVariantMap &body, const QString &path,
                                                TRVPwdLoginController::PostOk ok, TRVPwdLoginController::PostFail fail) {
            pagePosts.post(path, body, std::move(ok), std::move(fail));
        });
        // Picture fetches answer at once and are counted. The count becomes the key, so the third
        // fetch carries "key-3", and each new picture can be told apart by its key.
        GraphicVerificationView::setFetch([this](std::function<void(const std::optional<RequestModel> &)> done) {
            ++fetches;
            done(pictureReply(QStringLiteral("key-%1").arg(fetches)));
        });
        TRVLoginManager &m = TRVLoginManager::sharedManager();
        // Sign-in posts go to a separate recorder, so a test can count sign-in requests without
        // mixing them with the code request.
        m.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                           TRVLoginManager::PostFailure fail) { signIns.post(path, body, std::move(ok), std::move(fail)); });
        m.setSdkPort(std::make_shared<JoinPageNoSdk>());
        // The page's main window is replaced by a plain widget, and mainWindows counts how many
        // times the page asked for one.
        TRVLoginPages::setMainWindowFactory([this] {
            ++mainWindows;
            return new QWidget;
        });
        window.resize(350, 490);
        page = new TRVJoinStartViewController;
        window.setCentralWidget(page);
        window.show();
    }
    void TearDown() override
    {
        // A main window the page opened is the test's: it goes with the test.
        if (QWidget *w = AppDelegate::shared().currentWindow(); w && w != &window) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->close();
        }
    }
    // Returns the picture dialog only while its top-level window is visible, and null otherwise.
    // Tests use null to mean the dialog is closed.
    GraphicVerificationView *dialog() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = w->findChild<GraphicVerificationView *>(); d && w->isVisible())
                return d;
        return nullptr;
    }
    /// Number typed, picture answered with `typed`, the code reply answered with `reply`.
    void requestCode(const QString &mobile, const QVariantMap &reply)
    {
        page->accountTextField()->setText(mobile);
        page->onSendMsgClick();
        GraphicVerificationView *d = dialog();
        ASSERT_TRUE(d);
        d->verificationTf()->setText(QStringLiteral("ab12"));
        d->confirmHandler();
        ASSERT_FALSE(pagePosts.pending.empty());
        auto r = pagePosts.pending.back();
        pagePosts.pending.pop_back();
        r.ok(reply);
    }

    // Records the page's own posts, including the code request user/sendDynamicVCodeEncode.
    TestSupport::FakePoster pagePosts;
    // Records the posts made by the login manager, that is, the sign-in requests.
    TestSupport::FakePoster signIns;
    // Counts picture fetches. The value also numbers each picture's key.
    int fetches = 0;
    // Counts the times the page opened its main window through the factory.
    int mainWindows = 0;
    QMainWindow window;
    TRVJoinStartViewController *page = nullptr;
};

TEST(JoinStartRules, MobileFilter)
{
    // Only digits are kept, and at most 11 of them: "138 0000-0000 12" holds 13 digits, and the
    // first 11 give "13800000000".
    EXPECT_EQ(TRVJoinStartViewController::filteredMobile(QStringLiteral("138 0000-0000 12")), QStringLiteral("13800000000"));
    // Letters and the emoji are dropped entirely, leaving only "138".
    EXPECT_EQ(TRVJoinStartViewController::filteredMobile(QStringLiteral("1a3😀8")), QStringLiteral("138"));
}

TEST_F(JoinStartPage, NextNeedsBothFieldsAndTheBox)
{
    bool mirrored = false;
    // TAPBlock receives the terms box's state. mirrored shows the page passed the ticked box on.
    page->TAPBlock = [&mirrored](bool on) { mirrored = on; };
    QTest::keyClicks(page->accountTextField(), QStringLiteral("13800000001"));
    QTest::keyClicks(page->vcodeField(), QStringLiteral("12-34 56x9"));
    // The code field keeps digits only, and at most 6: "12-34 56x9" has the digits 1234569, and
    // the seventh digit, 9, is cut.
    EXPECT_EQ(page->vcodeField()->text(), QStringLiteral("123456"));
    // With both fields filled but the box unticked the button is in one state; ticking the box
    // moves it to another.
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 4u);
    page->TAPView()->agreeButton()->click();
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 2u);
}

TEST_F(JoinStartPage, PictureDialogThenCodeRequestWithKeyAndText)
{
    // Ten digits fail the format check. The page shows MobileFormatError and opens no dialog.
    page->accountTextField()->setText(QStringLiteral("1380000000"));
    page->onSendMsgClick();
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("MobileFormatError")));
    EXPECT_FALSE(dialog());

    // Cancel: the cover goes, nothing is sent.
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(page->cover());
    dialog()->cancelBtn()->click();
    // Runs pending deferred deletions, so anything the cancel scheduled for deletion is gone
    // before the cover is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page->cover());
    EXPECT_TRUE(pagePosts.sent.empty());

    // Empty answer: a new picture, still open; an answer: key and text go with the request.
    page->onSendMsgClick();
    GraphicVerificationView *d = dialog();
    ASSERT_TRUE(d);
    const int before = fetches;
    // Confirming with an empty field fetches a new picture instead of sending the request, and the
    // dialog stays open.
    d->confirmHandler();
    EXPECT_EQ(fetches, before + 1);
    EXPECT_TRUE(dialog());
    QTest::keyClicks(d->verificationTf(), QStringLiteral("aB1-"));
    EXPECT_TRUE(d->verificationTf()->text().isEmpty());  // any other character drops the text
    // Four characters is the limit: of "aB12x" the fifth keystroke is refused, so the field keeps
    // "aB12".
    QTest::keyClicks(d->verificationTf(), QStringLiteral("aB12x"));
    EXPECT_EQ(d->verificationTf()->text(), QStringLiteral("aB12"));
    // The key is taken before confirming, because the request must carry the key of the picture
    // the user actually answered.
    const QString key = d->key();
    d->confirmHandler();
    ASSERT_EQ(pagePosts.sent.size(), 1u);
    const auto &r = pagePosts.sent[0];
    EXPECT_EQ(r.path, QStringLiteral("user/sendDynamicVCodeEncode"));
    EXPECT_EQ(r.body.value(QStringLiteral("GraphicKey")).toString(), key);
    EXPECT_EQ(r.body.value(QStringLiteral("GraphicCode")).toString(), QStringLiteral("aB12"));
    // The code request also needs these fields, whatever the picture answer was.
    for (const char *k : {"mobile", "Sign", "RID", "DeviceUUID"})
        EXPECT_TRUE(r.body.contains(QLatin1String(k))) << k;
}

// The picture-code dialog comes up with its field focused; Return confirms, Esc cancels.
// The code request after the picture: only a Code that reads as 0 sends; an unreadable one is a
// failure with the transport's text or the service's own, and closes the picture dialog.
TEST_F(JoinStartPage, OnlyTheCodeZeroSendsTheCode)
{
    // Each reply row is tried without and then with a Message. An unreadable Code shows the
    // Message, or VCodeSendFailed when there is none. A refusal shows replyCodeText for
    // kRefusalCode. A success ends the test, because the resend countdown would block any further
    // request.
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        for (const bool said : {false, true}) {
            SCOPED_TRACE(row.trace() + (said ? ", with a Message" : ""));
            requestCode(QStringLiteral("13800000001"), row.reply(said ? QJsonObject{{"Message", "Busy"}} : QJsonObject{}));
            TestSupport::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(page->IsSendCode(), row.kind == TestSupport::CodeRow::Success);
            EXPECT_FALSE(dialog());
            const QString message = said ? QStringLiteral("Busy") : QString();
            if (row.kind == TestSupport::CodeRow::Unreadable)
                EXPECT_EQ(page->message(), said ? message : TRVLocalized(QStringLiteral("VCodeSendFailed")));
            else if (row.kind == TestSupport::CodeRow::Refusal)
                EXPECT_EQ(page->message(), TRVPwdLoginController::replyCodeText(TestSupport::kRefusalCode, message));
            else
                return;  // sent: the countdown runs now
            if (page->IsSendCode())
                return;  // a failure read as success: the countdown blocks the next request
        }
    }
}

TEST_F(JoinStartPage, PictureDialogKeys)
{
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    GraphicVerificationView *d = dialog();
    ASSERT_TRUE(d);
    // The dialog opens with its text field focused, so typing goes straight into it.
    EXPECT_EQ(d->window()->focusWidget(), d->verificationTf());
    QTest::keyClicks(d->verificationTf(), QStringLiteral("ab12"));
    // Return confirms just as confirmHandler does, and sends exactly one code request.
    QTest::keyClick(d->verificationTf(), Qt::Key_Return);
    ASSERT_EQ(pagePosts.sent.size(), 1u);
    EXPECT_EQ(pagePosts.sent[0].path, QStringLiteral("user/sendDynamicVCodeEncode"));
    // The dialog waits for the request's outcome; a refusal closes it (the page reports it).
    ASSERT_TRUE(pagePosts.reply(QStringLiteral("user/sendDynamicVCodeEncode"),
                                {{QStringLiteral("Code"), 1}, {QStringLiteral("Message"), QStringLiteral("no")}}));
    TestSupport::processEvents();

    page->onSendMsgClick();
    d = dialog();
    ASSERT_TRUE(d);
    // Esc cancels: the dialog and the cover go, and the post count stays at the single earlier
    // request.
    QTest::keyClick(d->verificationTf(), Qt::Key_Escape);
    TestSupport::processEvents();
    EXPECT_FALSE(dialog());
    EXPECT_FALSE(page->cover());
    EXPECT_EQ(pagePosts.sent.size(), 1u);
}

TEST_F(JoinStartPage, ReplyDataChoosesTheSignInPathAndTheCodeGate)
{
    // Only Data 2 chooses auth/loginByVCode. Data 1, a string, or no Data at all each lead to
    // auth/regAutoLoginEncode.
    struct Case
    {
        QVariant data;
        QString path;
    } cases[] = {
        {2, QStringLiteral("auth/loginByVCode")},
        {1, QStringLiteral("auth/regAutoLoginEncode")},
        {QStringLiteral("x"), QStringLiteral("auth/regAutoLoginEncode")},
        {QVariant(), QStringLiteral("auth/regAutoLoginEncode")},
    };
    page->setIsTermAndPolicy(true);
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->vcodeField()->setText(QStringLiteral("123456"));
    // Before any code has been sent, committing is gated: the page shows ErrorCode10504 and no
    // sign-in is posted.
    page->onCommitClick();  // no code yet
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("ErrorCode10504")));
    EXPECT_TRUE(signIns.sent.empty());
    for (const Case &c : cases) {
        // Moves virtual time past the resend countdown, so each case can request a fresh code.
        // Clearing the recorder lets each case count its own single sign-in.
        TestSupport::scheduler().advance(61000);  // the countdown is over
        signIns.sent.clear();
        QVariantMap reply{{QStringLiteral("Code"), 0}};
        if (c.data.isValid())
            reply.insert(QStringLiteral("Data"), c.data);
        requestCode(QStringLiteral("13800000001"), reply);
        EXPECT_TRUE(page->IsSendCode());
        EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendSuccess")));
        page->vcodeField()->setText(QStringLiteral("123456"));
        TestSupport::scheduler().advance(600);
        page->onCommitClick();
        ASSERT_EQ(signIns.sent.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(signIns.sent[0].path, c.path);
    }
    // Another number than the code went to: the gate.
    signIns.sent.clear();
    // The code went to 13800000001, so committing with a different number hits the same gate as
    // having no code at all.
    page->accountTextField()->setText(QStringLiteral("13800000002"));
    page->onCommitClick();
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("ErrorCode10504")));
    EXPECT_TRUE(signIns.sent.empty());
}

TEST_F(JoinStartPage, BarredNumberAndFailures)
{
    // Code 3040 puts a ForbidRegisterViewController into the page.
    requestCode(QStringLiteral("13800000001"), {{QStringLiteral("Code"), 3040}});
    EXPECT_TRUE(page->findChild<ForbidRegisterViewController *>());
    // A wrong picture answer (3009) stays in the dialog: its own path, nothing in the page's line.
    const QString before = page->message();
    // 3009 leaves the page's message exactly as it was before, keeps the dialog open, and does not
    // count as a code sent.
    requestCode(QStringLiteral("13800000001"), {{QStringLiteral("Code"), 3009}, {QStringLiteral("Message"), QStringLiteral("picture")}});
    EXPECT_EQ(page->message(), before);
    EXPECT_TRUE(dialog());
    EXPECT_FALSE(page->IsSendCode());
}

// The picture-code dialog waits for the page's code request: disabled meanwhile; a 3009 takes
// its wrong-answer path (field emptied, a new picture, still open, the page silent); any other
// outcome closes it and the page reports as before; an empty field sends nothing.
TEST_F(JoinStartPage, PictureDialogFollowsTheCodeRequestsOutcome)
{
    struct Case
    {
        const char *name;
        // Code -2 is not sent as a reply: it stands for the post failing, and is completed with
        // pagePosts.fail.
        int code;  // the reply's Code; -2 a transport failure
        bool open;
        QString message;
    };
    // The expected refusal text comes from the same function the page uses, for Code 1 with the
    // Message "no".
    const QString refused = TRVPwdLoginController::replyCodeText(1, QStringLiteral("no"));
    for (const Case &c : {Case{"3009", 3009, true, QString()}, Case{"0", 0, false, TRVLocalized(QStringLiteral("VCodeSendSuccess"))},
                          Case{"other", 1, false, refused},
                          Case{"failure", -2, false, TRVLocalized(QStringLiteral("VCodeSendFailed"))}}) {
        SCOPED_TRACE(c.name);
        const QString before = page->message();
        page->accountTextField()->setText(QStringLiteral("13800000001"));
        page->onSendMsgClick();
        GraphicVerificationView *d = dialog();
        ASSERT_TRUE(d);
        QTest::keyClicks(d->verificationTf(), QStringLiteral("ab12"));
        const size_t sent = pagePosts.sent.size();
        d->confirmHandler();
        ASSERT_EQ(pagePosts.sent.size(), sent + 1);
        // In flight: open, everything disabled, Esc and a second confirm do nothing.
        EXPECT_TRUE(d->isBusy());
        EXPECT_FALSE(d->confirmBtn()->isEnabled());
        EXPECT_FALSE(d->cancelBtn()->isEnabled());
        EXPECT_FALSE(d->verificationTf()->isEnabled());
        // Closing the dialog and confirming again while the request is in flight are both ignored:
        // the same dialog is still shown and no second post is made.
        d->closeWindow();
        d->confirmHandler();
        EXPECT_EQ(dialog(), d);
        EXPECT_EQ(pagePosts.sent.size(), sent + 1);
        const int fetchesBefore = fetches;
        const QString path = QStringLiteral("user/sendDynamicVCodeEncode");
        if (c.code == -2)
            ASSERT_TRUE(pagePosts.fail(path));
        else
            ASSERT_TRUE(pagePosts.reply(path, {{QStringLiteral("Code"), c.code}, {QStringLiteral("Message"), QStringLiteral("no")}}));
        TestSupport::processEvents();
        // For 3009 the page's message must not change; every other outcome shows the case's
        // message.
        EXPECT_EQ(page->message(), c.open ? before : c.message);
        if (c.open) {
            ASSERT_EQ(dialog(), d);
            EXPECT_FALSE(d->isBusy());
            EXPECT_TRUE(d->confirmBtn()->isEnabled());
            // The wrong-answer path clears the field and fetches exactly one new picture, and the
            // page's cover stays while the dialog is open.
            EXPECT_TRUE(d->verificationTf()->text().isEmpty());
            EXPECT_EQ(fetches, fetchesBefore + 1);  // a new picture
            EXPECT_TRUE(page->cover());
            d->closeWindow();  // the user gives up
            TestSupport::processEvents();
        }
        EXPECT_FALSE(dialog());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page->cover());
        // A successful send starts the resend countdown, so no later case could open the dialog.
        // The loop therefore stops here.
        if (c.code == 0)
            break;  // the resend countdown runs now
    }
    // An empty field sends nothing: the wrong-answer path, open.
    TestSupport::scheduler().advance(61 * 1000);
    page->onSendMsgClick();
    GraphicVerificationView *d = dialog();
    ASSERT_TRUE(d);
    const size_t sent = pagePosts.sent.size();
    d->confirmHandler();
    EXPECT_EQ(pagePosts.sent.size(), sent);
    EXPECT_FALSE(d->isBusy());
    EXPECT_EQ(dialog(), d);
}

TEST_F(JoinStartPage, SuccessOpensTheMainWindowStoresTheMarkAndAnnouncesTheLink)
{
    int links = 0;
    // Counts each openUrlNotification, so the test can check the link is announced exactly once.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("openUrlNotification"), [&links](const Notification &) { ++links; });
    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("123")}});
    // Open info and the leave-current-view flag are set first, so the test can see the success
    // clear the flag, store "1" as the host JS data and post the link.
    TRVLoginManager::sharedManager().setLeaveCurrentView(true);
    // A return value of 0 with no error is the success the page handles.
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("1"));
    EXPECT_FALSE(TRVLoginManager::sharedManager().leaveCurrentView());
    EXPECT_EQ(links, 1);
    // Saves a picture of the page after the success for inspection.
    TestSupport::renderToPng(&window, QStringLiteral("entrance-check"));
}

TEST_F(JoinStartPage, FirstSignInPromptLeadsToTheResetPageWithTheNumber)
{
    auto user = std::make_shared<TRVUserInfo>();
    // UpdatePwd makes the success show the first-sign-in prompt instead of opening the main
    // window.
    user->UpdatePwd = true;
    TRVLoginManager::sharedManager().setUserInfo(user);
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onLoginReturn(0, nullptr);
    EXPECT_EQ(mainWindows, 0);
    auto *prompt = page->findChild<TRVFirstViewController *>();
    ASSERT_TRUE(prompt);
    prompt->leftButton()->click();
    // Virtual time moves on so the move from the prompt to the reset page can complete.
    TestSupport::scheduler().advance(1000);
    auto *reset = page->findChild<TRVNewPwdController *>();
    ASSERT_TRUE(reset);
    // The reset page starts with the number the user typed on the entrance page.
    EXPECT_EQ(reset->accountTextField()->text(), QStringLiteral("13800000001"));
    EXPECT_EQ(mainWindows, 0);
}

TEST_F(JoinStartPage, BackClearsLeaveCurrentView)
{
    TRVLoginManager::sharedManager().setLeaveCurrentView(true);
    // Going back must clear the flag that a success would otherwise clear.
    page->backAction();
    EXPECT_FALSE(TRVLoginManager::sharedManager().leaveCurrentView());
}

}  // namespace
