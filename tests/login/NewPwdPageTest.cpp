// The password reset page: twin fields kept equal, the Submit rule, both reply tables, the 3 s
// close after success, Tab by tags and Return.

#include "FakePoster.h"
#include "ReplyCodes.h"
#include "TestSupport.h"

#include "core/ErrorUtil.h"
#include "login/TRVLoginPages.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts with a reset page fully presented over a bare root widget in a shown 350 x 490
// window, already holding an account. The page's requests are captured rather than sent.
class NewPwdPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // Every request the page posts lands in `posts` together with its ok and fail callbacks. A
        // test answers a request by calling one of them itself, so replies arrive synchronously
        // and in the order the test chooses.
        TRVPwdLoginController::setPoster([this](const QVariantMap &body, const QString &path,
                                                TRVPwdLoginController::PostOk ok, TRVPwdLoginController::PostFail fail) {
            posts.post(path, body, std::move(ok), std::move(fail));
        });
        window.resize(350, 490);
        root = new QWidget;
        window.setCentralWidget(root);
        window.show();
        // The window is made active so that focus changes and the Tab and Return key clicks in
        // TabByTagsAndReturn reach the page's fields.
        QApplication::setActiveWindow(&window);
        page = new TRVNewPwdController;
        // The account given in the data dictionary fills the account field, which the first test
        // checks. The key is spelled as the page reads it.
        page->setDataDic({{QStringLiteral("newPwdAcoountKey"), QStringLiteral("13800000001")}});
        TRVPresentation::presentViewController(root, page, TRVPresentAnimator::create());
        // Virtual time is advanced past the present animation (its duration plus 10 ms), so the
        // page is in place before any test acts on it.
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 10);
        page->show();
    }
    TestSupport::FakePoster posts;
    QMainWindow window;
    QWidget *root = nullptr;
    TRVNewPwdController *page = nullptr;
};

TEST_F(NewPwdPage, TwinsSubmitRuleAndReplies)
{
    EXPECT_EQ(page->accountTextField()->text(), QStringLiteral("13800000001"));
    // Five code digits leave the commit button in state 4, and the sixth digit brings it to 0.
    // Typing into the secure field is mirrored into its clear twin.
    QTest::keyClicks(page->vcodeField(), QStringLiteral("12345"));
    QTest::keyClicks(page->pwdCell()->secureField(), QStringLiteral("Abcdef12"));
    EXPECT_EQ(page->pwdCell()->clearField()->text(), QStringLiteral("Abcdef12"));
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 4u);  // the code needs 6
    QTest::keyClicks(page->vcodeField(), QStringLiteral("6"));
    EXPECT_EQ(page->commitView()->commitButton()->buttonState(), 0u);
    // After switching to the clear field, 30 characters are typed there. Both twins end up with
    // the same text, cut at 20 characters.
    page->onShowClearClick();
    QTest::keyClicks(page->pwdCell()->clearField(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(page->pwdCell()->secureField()->text().size(), 20);
    EXPECT_EQ(page->pwdCell()->secureField()->text(), page->pwdCell()->clearField()->text());

    // A known valid password is set so the request body's NewPassword can be compared exactly.
    page->pwdCell()->secureField()->setText(QStringLiteral("Abcdef12"));
    page->onCommitClick();
    ASSERT_EQ(posts.count(QStringLiteral("user/restPassword")), 1);
    const auto req = posts.of(QStringLiteral("user/restPassword")).back();
    EXPECT_EQ(req.body.value(QStringLiteral("NewPassword")).toString(), QStringLiteral("Abcdef12"));
    // A non-zero Code that comes with a Message is shown as the Message followed by the Code in
    // brackets, for example "nope(123456)".
    req.ok(QVariantMap{{QStringLiteral("Code"), 123456}, {QStringLiteral("Message"), QStringLiteral("nope")}});
    EXPECT_EQ(page->message(), QStringLiteral("nope(123456)"));

    // A QPointer is used because a successful reset may delete the page, and `alive` then reads
    // null instead of dangling.
    QPointer<TRVNewPwdController> alive(page);
    page->onCommitClick();
    posts.of(QStringLiteral("user/restPassword")).back().ok(QVariantMap{{QStringLiteral("Code"), 0}});
    // At 1 ms short of kDismissDelayMs the page is still presented. The remaining 1 ms, the
    // dismiss animation and the deferred deletes leave it gone or hidden.
    TestSupport::scheduler().advance(TRVNewPwdController::kDismissDelayMs - 1);
    EXPECT_TRUE(alive && TRVPresentation::presentingViewController(alive));
    TestSupport::scheduler().advance(1 + TRVPresentAnimator::kDurationMs + 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!alive || !alive->isVisible());
}

// Only a Code that reads as 0 resets the password; a missing or unreadable one is a failure with
// the transport's text or the service's own, never "PwdResetSuccess" and the page closing.
TEST_F(NewPwdPage, OnlyTheCodeZeroIsAReset)
{
    QTest::keyClicks(page->vcodeField(), QStringLiteral("123456"));
    page->pwdCell()->secureField()->setText(QStringLiteral("Abcdef12"));
    // This is the expected text for an unreadable Code without a Message. It is the exchange text
    // ErrorUtil has for -10006, or the localized send failure when it has none.
    const QString transport = ErrorUtil::exchangeError(-10006).value_or(TRVLocalized(QStringLiteral("VCodeSendFailed")));
    const QString path = QStringLiteral("user/restPassword");
    // Each reply row is tried twice: once with no Message and once with the Message "Busy".
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        for (const bool said : {false, true}) {
            SCOPED_TRACE(row.trace() + (said ? ", with a Message" : ""));
            const QString before = page->message();
            page->onCommitClick();
            ASSERT_TRUE(posts.reply(path, row.reply(said ? QJsonObject{{"Message", "Busy"}} : QJsonObject{})));
            // For the success row, and for a refusal without a Message, the shown text is expected
            // to stay exactly what it was before the commit.
            QString expected = before;  // nothing new to say
            if (row.kind == TestSupport::CodeRow::Unreadable)
                expected = said ? QStringLiteral("Busy") : transport;
            else if (row.kind == TestSupport::CodeRow::Refusal)
                expected = said ? QStringLiteral("Busy(%1)").arg(TestSupport::kRefusalCode) : before;
            EXPECT_EQ(page->message(), expected);
            // Only the success closes the page, after its delay.
            QPointer<TRVNewPwdController> alive(page);
            // Every row gets the full dismiss delay and the animation time. Only the success row
            // may end with the page deleted or hidden.
            TestSupport::scheduler().advance(TRVNewPwdController::kDismissDelayMs);
            TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool closed = !alive || !alive->isVisible();
            EXPECT_EQ(closed, row.kind == TestSupport::CodeRow::Success);
            if (closed)
                return;  // the last rows need the page: the success row comes after them all
        }
    }
}

// The code request behind "Send code" (shared by the reset, sign-up pages): only the Code 0
// starts the countdown; an unreadable reply is a failure with its text.
TEST_F(NewPwdPage, OnlyTheCodeZeroSendsTheCode)
{
    const QString path = QStringLiteral("user/sendRestPwdVCodeEncode");
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        for (const bool said : {false, true}) {
            SCOPED_TRACE(row.trace() + (said ? ", with a Message" : ""));
            // Without these 61 s of virtual time, a countdown started by a success row could
            // refuse the next row's send.
            TestSupport::scheduler().advance(61 * 1000);  // any countdown is over
            page->onSendMsgClick();
            ASSERT_TRUE(posts.reply(path, row.reply(said ? QJsonObject{{"Message", "Busy"}} : QJsonObject{})));
            const bool sent = row.kind == TestSupport::CodeRow::Success;
            // Only the success row starts the code countdown. Unreadable and refusal rows leave it
            // off.
            EXPECT_EQ(page->vcodeCell()->Countdowning(), sent);
            // An unreadable Code shows "Busy" if that Message came, else the localized send
            // failure. A refusal goes through replyCodeText with the refusal code. Success shows
            // VCodeSendSuccess.
            if (row.kind == TestSupport::CodeRow::Unreadable)
                EXPECT_EQ(page->message(), said ? QStringLiteral("Busy") : TRVLocalized(QStringLiteral("VCodeSendFailed")));
            else if (row.kind == TestSupport::CodeRow::Refusal)
                EXPECT_EQ(page->message(), TRVPwdLoginController::replyCodeText(TestSupport::kRefusalCode, said ? QStringLiteral("Busy") : QString()));
            else
                EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("VCodeSendSuccess")));
        }
    }
}

TEST_F(NewPwdPage, SendRulesAndBody)
{
    // Ten digits fail the local format check with MobileFormatError and post nothing, as the
    // single request counted below shows.
    page->accountTextField()->setText(QStringLiteral("1380000000"));
    page->onSendMsgClick();
    EXPECT_EQ(page->message(), TRVLocalized(QStringLiteral("MobileFormatError")));
    page->accountTextField()->setText(QStringLiteral("13800000001"));
    page->onSendMsgClick();
    ASSERT_EQ(posts.count(QStringLiteral("user/sendRestPwdVCodeEncode")), 1);
    const auto req = posts.of(QStringLiteral("user/sendRestPwdVCodeEncode")).back();
    // The reset code request carries no DeviceUUID, while the sign-in code request in
    // PwdLoginControllerTest must carry one.
    EXPECT_FALSE(req.body.contains(QStringLiteral("DeviceUUID")));
    req.ok(QVariantMap{{QStringLiteral("Code"), 0}});
    // A Code of 0 starts the countdown at once.
    EXPECT_TRUE(page->vcodeCell()->Countdowning());
    TestSupport::renderToPng(&window, QStringLiteral("password-reset"));
}

TEST_F(NewPwdPage, LogoAndGear)
{
    // The logo named by "newlogo_img" (no title text) centred at top 60; the gear at the top right
    // opens the proxy settings page over the page, once.
    ASSERT_TRUE(page->logo());
    EXPECT_FALSE(page->logo()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(page->logo()->text().isEmpty());
    EXPECT_EQ(page->logo()->y(), 60);
    // The logo's centre lies within 1 px of the page's horizontal middle.
    EXPECT_NEAR(page->logo()->geometry().center().x(), page->width() / 2, 1);
    ASSERT_TRUE(page->settingButton());
    // The gear is 20 x 20, placed 12 px from the right edge and 10 px from the top.
    EXPECT_EQ(page->settingButton()->geometry(), QRect(page->width() - 12 - 20, 10, 20, 20));
    int made = 0;
    // This counting factory replaces the settings page. Two clicks make one page, because the
    // first page is still presented when the second click comes.
    TRVLoginPages::setSettingFactory([&made](std::function<void()>) {
        ++made;
        return new QWidget;
    });
    page->settingButton()->click();
    page->settingButton()->click();
    EXPECT_EQ(made, 1);
    const QImage shot(TestSupport::renderToPng(&window, QStringLiteral("password-reset-logo-gear")));
    ASSERT_FALSE(shot.isNull());
    // The gear is painted before any hover: a grey pixel of its picture inside its place.
    const QRect gear(page->settingButton()->mapTo(&window, QPoint(0, 0)), QSize(20, 20));
    // The scan stops at the first pixel darker than grey 200. A blank white place would never get
    // there.
    bool painted = false;
    for (int y = gear.top(); y <= gear.bottom() && !painted; ++y)
        for (int x = gear.left(); x <= gear.right() && !painted; ++x)
            painted = qGray(shot.pixel(x, y)) < 200;
    EXPECT_TRUE(painted);
    // The factory is reset because its lambda holds a reference to the local `made`, which no
    // longer exists after this test.
    TRVLoginPages::setSettingFactory(nullptr);
}

TEST_F(NewPwdPage, TabByTagsAndReturn)
{
    // With no field focused, _exchangeFirstResponder puts focus on the verification code field.
    page->_exchangeFirstResponder();
    EXPECT_EQ(QApplication::focusWidget(), page->vcodeField()) << "direct";
    page->accountTextField()->becomeFirstResponder();
    ASSERT_EQ(QApplication::focusWidget(), page->accountTextField()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // Starting from the account field, each Tab moves through allFields() in index order 1, 2 and
    // then back to 0. runPending lets deferred focus changes land before each check.
    for (int i : {1, 2, 0}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        TestSupport::scheduler().runPending();
        EXPECT_EQ(QApplication::focusWidget(), page->allFields().at(i))
            << i << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    // Return with empty fields moves focus to the first empty one, here the code field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(QApplication::focusWidget(), page->vcodeField());  // the first empty field
}

}  // namespace
