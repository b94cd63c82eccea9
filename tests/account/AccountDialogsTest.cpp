// The main window's account dialogs: the password reset sheet (field rules, the code request and
// its 60 s countdown, the change request's replies and the sign-out 3 s after a success, also
// after a close) and the rename dialog (its filter, Save, the errors addressed to it). Virtual
// time; the HTTP transport is scripted. Pictures: the sheet counting down, the rename dialog with
// an error.

#include "account/ChangeNameView.h"
#include "account/TRVMainResetPwdController.h"

#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"

#include "ReplyCodes.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

// A click as a pointer makes it: an Enter event first, so the button sees the pointer over it,
// then press and release at the button's centre.
void clickAnswer(QWidget *button)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// One request the sheet posted that the test has not answered yet; the test scripts the server by
// calling `ok` with a reply or `fail` with a transport error.
struct Pending
{
    QString path;
    QVariantMap body;
    TRVLoginManager::PostSuccess ok;
    TRVLoginManager::PostFailure fail;
};

// A server reply as the sheet reads it: `reply(0)` is the accepted answer in the tests below, and
// a non-zero Code with a Message is a refusal, shown as in "Wrong code(2001)".
QVariantMap reply(qint64 code, const QString &message = {})
{
    return {{QStringLiteral("Code"), code}, {QStringLiteral("Message"), message}};
}

/// The sheet presented over a shown main window, with a scripted transport and a signed-in user.
class ResetSheet : public ::testing::Test
{
protected:
    // The shown main window whose button the sheet is presented from; its window is where the
    // toasts are looked for.
    TestSupport::ButtonMainWindow page{QSize(900, 600), QStringLiteral("main"), TestSupport::ButtonMainWindow::Role::ApplicationMain};
    // Requests in the order they were sent; take() hands out the oldest first.
    std::deque<Pending> pending;
    int sent = 0;
    int backs = 0;
    // Guarded pointer, so a test can check whether the sheet still exists after its timers ran.
    QPointer<TRVMainResetPwdController> sheet;

    // The order matters: English texts for the string checks, a signed-in user with a token so a
    // sign-out can be seen, the poster replaced before anything can send, then presentation and
    // one event pass.
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        auto user = std::make_shared<TRVUserInfo>();
        user->IMId = QStringLiteral("13800000001");
        user->setToken(QStringLiteral("tok"));
        TRVLoginManager::sharedManager().setUserInfo(user);
        HostStorage::setHasLogined(true);
        sheet = new TRVMainResetPwdController;
        // Every request goes into `pending` instead of the transport, so nothing is answered until
        // a test calls `ok` or `fail`.
        sheet->setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                                TRVLoginManager::PostFailure fail) {
            ++sent;
            pending.push_back({path, body, std::move(ok), std::move(fail)});
        });
        sheet->accountLabel()->setText(user->IMId);
        sheet->setBackBlock([this] { ++backs; });
        TRVPresentation::presentViewController(page.button, sheet, TRVPresentAnimator::create());
        QCoreApplication::processEvents();
    }

    // Expects a queued request; on an empty queue it records a failure and returns a default
    // Pending.
    Pending take()
    {
        EXPECT_FALSE(pending.empty());
        if (pending.empty())
            return {};
        Pending p = std::move(pending.front());
        pending.pop_front();
        return p;
    }

    // Texts of every toast label under the window, including toasts left from earlier steps; tests
    // that loop delete the toasts first so each step sees only its own.
    QStringList toasts() const
    {
        QStringList out;
        for (auto *l : page.window.findChildren<CTToastLabel *>())
            out << l->text();
        return out;
    }

    // A 6-character code and a password the sheet accepts, which enables Confirm (the "123456" /
    // "Abcdefg1" row of FieldRules).
    void fillValid()
    {
        sheet->vcodeLabel()->setText(QStringLiteral("123456"));
        sheet->maskField()->setText(QStringLiteral("Abcdefg1"));
    }
};

}  // namespace

// Setting the masked field also fills the clear twin: a 21-character entry keeps its first 20, and
// "  Abc1  " becomes "Abc1".
TEST_F(ResetSheet, FieldRules)
{
    EXPECT_TRUE(sheet->accountLabel()->isReadOnly());
    struct Case { const char *typed; const char *kept; };
    // Passwords: trimmed, cut to 20, copied into the twin.
    for (const Case c : {Case{"Abcdefghij0123456789", "Abcdefghij0123456789"},
                         Case{"Abcdefghij01234567890", "Abcdefghij0123456789"},
                         Case{"Abcdefghij0123456789ABCDE", "Abcdefghij0123456789"},
                         Case{"  Abc1  ", "Abc1"}}) {
        sheet->maskField()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(sheet->maskField()->text(), c.kept) << c.typed;
        EXPECT_EQ(sheet->clearField()->text(), c.kept) << c.typed;
    }
    // Codes: letters and digits only, at most 6.
    for (const Case c : {Case{"12 34-5.6", "123456"}, Case{"abcdefgh", "abcdef"}, Case{" 1a_b ", "1ab"}}) {
        sheet->vcodeLabel()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(sheet->vcodeLabel()->text(), c.kept) << c.typed;
    }
    // Confirm: a 6-character code and a valid password.
    struct Valid { const char *code, *pwd; bool enabled; };
    // The rows show Confirm needs exactly 6 code characters and a password like "Abcdefg1":
    // "abcdefg12" (no capital letter) and "Abcde1x" (7 characters) leave it disabled, while 8 and
    // 20 characters enable it.
    for (const Valid v : {Valid{"12345", "Abcdefg1", false}, Valid{"123456", "abcdefg12", false},
                          Valid{"123456", "Abcdefg1", true}, Valid{"123456", "Abcde1x", false},
                          Valid{"123456", "Abcdefghij0123456789", true}}) {
        sheet->vcodeLabel()->setText(QString::fromLatin1(v.code));
        sheet->maskField()->setText(QString::fromLatin1(v.pwd));
        EXPECT_EQ(sheet->confirmButton()->isEnabled(), v.enabled) << v.code << " " << v.pwd;
    }
    // The show toggle keeps what was typed.
    clickAnswer(sheet->showCelarButton());
    EXPECT_EQ(sheet->pwdField(), sheet->clearField());
    EXPECT_EQ(sheet->clearField()->text(), "Abcdefghij0123456789");
    clickAnswer(sheet->showCelarButton());
    EXPECT_EQ(sheet->pwdField(), static_cast<QLineEdit *>(sheet->maskField()));
}

TEST_F(ResetSheet, CodeRequestCountsDownAndRefusesWhileCounting)
{
    // The code request goes out on the first click and the button stays disabled with "Sending…"
    // until the reply comes.
    clickAnswer(sheet->sendMsgButton());
    ASSERT_EQ(sent, 1);
    Pending p = take();
    EXPECT_EQ(p.path, "user/sendRestPwdVCodeEncode");
    // The signed form: never the number in the clear.
    EXPECT_NE(p.body.value("mobile").toString(), "13800000001");
    EXPECT_TRUE(p.body.contains("mobile"));
    EXPECT_FALSE(p.body.value("Sign").toString().isEmpty());
    EXPECT_TRUE(p.body.value("RID").toString().contains('_'));
    EXPECT_FALSE(sheet->sendMsgButton()->isEnabled());
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Sending…");
    // The countdown starts only on the accepted reply, at 60 s.
    p.ok(reply(0));
    EXPECT_TRUE(toasts().contains("Code sent"));
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Resend in 60s");
    // Virtual time: 1000 ms takes one second off the label, so 60 becomes 59; 58000 ms more leaves
    // 1.
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Resend in 59s");
    // Called directly, past the disabled button, to show the controller itself refuses while
    // counting: `sent` stays 1.
    sheet->onSendMsgClick();  // refused while counting
    EXPECT_EQ(sent, 1);
    TestSupport::scheduler().advance(58000);
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Resend in 1s");
    EXPECT_FALSE(sheet->sendMsgButton()->isEnabled());
    // The last second ends the countdown: the label reads "Resend" and the button is enabled
    // again.
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Resend");
    EXPECT_TRUE(sheet->sendMsgButton()->isEnabled());
    EXPECT_FALSE(sheet->countdowning());
}

TEST_F(ResetSheet, CodeRequestRefusedOrFailedGivesTheButtonBack)
{
    struct Case { bool transport; QVariant answer; };
    // Three ways a code request fails: a refusal (its Message is toasted), an answer that is not a
    // map, and a transport error (both give the generic toast).
    for (const Case &c : {Case{false, reply(1001, "Too many requests")}, Case{false, QVariant(QStringLiteral("<html>"))},
                          Case{true, {}}}) {
        clickAnswer(sheet->sendMsgButton());
        Pending p = take();
        if (c.transport)
            p.fail(TRVHttpError::make(TRVHttpError::TimedOut, QStringLiteral("timed out")));
        else
            p.ok(c.answer);
        // Each failure must give the button back, otherwise the next row's click would post
        // nothing and take() would fail.
        EXPECT_TRUE(sheet->sendMsgButton()->isEnabled());
        EXPECT_EQ(sheet->sendMsgButton()->text(), "Get code");
        EXPECT_FALSE(sheet->countdowning());
    }
    EXPECT_TRUE(toasts().contains("Too many requests"));
    EXPECT_TRUE(toasts().contains("The code could not be sent"));
}

TEST_F(ResetSheet, ChangeRepliesAndSignOut)
{
    struct Case { const char *name; bool transport; QVariant answer; qint64 errorCode; const char *toast; bool signsOut; };
    // "accepted" comes last: after it the user is signed out, and every row checks at 536 that the
    // user is still signed in. `errorCode` is read only by the transport rows.
    const Case cases[] = {
        {"refused", false, reply(2001, "Wrong code"), 0, "Wrong code(2001)", false},
        {"cancelled", true, {}, TRVHttpError::Cancelled, nullptr, false},
        {"failed", true, {}, TRVHttpError::TimedOut, "The sign-in could not be completed, please try again", false},
        {"malformed", false, QVariant(QStringLiteral("oops")), 0, "The sign-in could not be completed, please try again", false},
        {"accepted", false, reply(0), 0, "Password changed", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts from the previous row are removed so the toast checks below see only this row's.
        for (auto *t : page.window.findChildren<CTToast *>())
            delete t;
        fillValid();
        ASSERT_TRUE(sheet->confirmButton()->isEnabled());
        clickAnswer(sheet->confirmButton());
        Pending p = take();
        EXPECT_EQ(p.path, "user/restPassword");
        EXPECT_EQ(p.body.value("VCode").toString(), "123456");
        EXPECT_EQ(p.body.value("mobile").toString(), "13800000001");
        EXPECT_EQ(p.body.value("NewPassword").toString(), "Abcdefg1");
        // In flight: nothing closes the sheet.
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        EXPECT_FALSE(sheet->closeButton()->isEnabled());
        if (c.transport)
            p.fail(TRVHttpError::make(static_cast<int>(c.errorCode), QStringLiteral("x")));
        else
            p.ok(c.answer);
        // Any reply, success or failure, enables Cancel and Close again.
        EXPECT_TRUE(sheet->cancelButton()->isEnabled());
        EXPECT_TRUE(sheet->closeButton()->isEnabled());
        // A cancelled request shows no toast at all; every other row shows exactly its text.
        if (c.toast)
            EXPECT_TRUE(toasts().contains(QString::fromUtf8(c.toast))) << toasts().join('|').toStdString();
        else
            EXPECT_TRUE(toasts().isEmpty());
        // One millisecond before the 3 s mark the sheet still exists and the user is still signed
        // in.
        TestSupport::scheduler().advance(2999);
        EXPECT_TRUE(sheet);
        EXPECT_TRUE(HostStorage::hasLogined());
        // 1 ms completes the 3000, then 1000 + 600 ms for the session's sign-out; only the
        // accepted row signs out and runs the back block.
        TestSupport::scheduler().advance(1 + 1000 + 600);  // the 3 s, then the session's sign-out
        QCoreApplication::processEvents();
        EXPECT_EQ(HostStorage::hasLogined(), !c.signsOut);
        EXPECT_EQ(backs, c.signsOut ? 1 : 0);
    }
}

// Only a Code that reads as 0 changes the password (and signs out): false, 0.4, " 1" and the
// rest are failures with the transport's text; a real error code is that refusal. The code
// request behind "Get code" reads its Code the same way.
TEST_F(ResetSheet, OnlyTheCodeZeroIsAChange)
{
    const QString failed = QStringLiteral("The sign-in could not be completed, please try again");
    // Each row is a Code value of some kind: Success, Refusal or Unreadable.
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        for (auto *t : page.window.findChildren<CTToast *>())
            delete t;
        // 61 s ends the 60 s countdown a previous Success row may have started, so "Get code" can
        // send again.
        TestSupport::scheduler().advance(61 * 1000);  // any countdown is over
        clickAnswer(sheet->sendMsgButton());
        // Only a Success row starts the countdown.
        take().ok(row.reply({{"Message", "Busy"}}));
        EXPECT_EQ(sheet->countdowning(), row.kind == TestSupport::CodeRow::Success);

        fillValid();
        clickAnswer(sheet->confirmButton());
        Pending p = take();
        ASSERT_EQ(p.path, "user/restPassword");
        p.ok(row.reply({{"Message", "Busy"}}));
        // Unreadable gives the generic failure text, a Refusal shows as Message(Code), e.g.
        // "Busy(" + kRefusalCode + ")", and Success shows "Password changed".
        const QString toast = row.kind == TestSupport::CodeRow::Unreadable ? failed
                              : row.kind == TestSupport::CodeRow::Refusal  ? QStringLiteral("Busy(%1)").arg(TestSupport::kRefusalCode)
                                                                           : QStringLiteral("Password changed");
        EXPECT_TRUE(toasts().contains(toast)) << toasts().join('|').toStdString();
        // The same 3000 + 1000 + 600 ms as above: the delay after a success, then the session's
        // sign-out.
        TestSupport::scheduler().advance(3000 + 1000 + 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(HostStorage::hasLogined(), row.kind != TestSupport::CodeRow::Success);
    }
}

// Closing right after a success runs the back block at once (backs is 1), the sign-out still
// happens after the delay, and the back block does not run a second time.
TEST_F(ResetSheet, SignsOutAfterASuccessEvenWhenClosed)
{
    fillValid();
    clickAnswer(sheet->confirmButton());
    take().ok(reply(0));
    clickAnswer(sheet->cancelButton());
    EXPECT_EQ(backs, 1);
    TestSupport::scheduler().advance(3000 + 1000 + 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(HostStorage::hasLogined());
    EXPECT_EQ(backs, 1);  // the back block ran once
}

TEST_F(ResetSheet, PictureCounting)
{
    clickAnswer(sheet->sendMsgButton());
    take().ok(reply(0));
    // Five seconds into the 60 s countdown; the 600 ms added below for the fade-in is less than a
    // second, so the label still reads 55 (60 − 5).
    TestSupport::scheduler().advance(5000);
    // The "Code sent" toast is removed so it is not in the picture.
    for (auto *t : page.window.findChildren<CTToast *>())
        delete t;
    TestSupport::scheduler().advance(600);  // the fade-in
    QCoreApplication::processEvents();
    {  // Without a code and a password Confirm is disabled and looks it: the pale theme fill.
        const QImage empty = renderAndLoad(page.window.centralWidget(), QStringLiteral("account-reset-password-empty"));
        ASSERT_FALSE(empty.isNull());
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        // A point 6 px in and 15 px down inside the button, in the central widget's frame, sampled
        // from the rendered image within a tolerance of 12.
        const QPoint confirm = sheet->confirmButton()->mapTo(page.window.centralWidget(), QPoint(6, 15));
        EXPECT_TRUE(pixelIs(empty, confirm, QColor(0xC0, 0xD6, 0xFA), 12));
    }
    sheet->vcodeLabel()->setText(QStringLiteral("123456"));
    sheet->maskField()->setText(QStringLiteral("Abcdefg1"));
    QCoreApplication::processEvents();
    const QImage img = renderAndLoad(page.window.centralWidget(), QStringLiteral("account-reset-password-counting"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(sheet->sendMsgButton()->text(), "Resend in 55s");
    // The confirm button's theme fill.
    const QPoint confirm = sheet->confirmButton()->mapTo(page.window.centralWidget(), QPoint(6, 15));
    // Enabled now, Confirm shows the full theme blue instead of the pale fill checked above.
    EXPECT_TRUE(pixelIs(img, confirm, QColor(0x03, 0x5B, 0xED), 12));
}

// ---- the rename dialog -----------------------------------------------------------------------

TEST(ChangeName, FilterKeepsLettersDigitsAndCjkUpToTwenty)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    ChangeNameView view;
    // The dialog's fixed size.
    EXPECT_EQ(view.size(), QSize(370, 226));
    struct Case { QString typed, kept; };
    // U+9FA5 is kept and U+9FA6 dropped, so the admitted range ends at U+9FA5; extension A
    // (U+3400) and emoji are dropped; 25 letters are cut to 20; text that filters to nothing
    // leaves Save disabled.
    const Case cases[] = {
        {QStringLiteral("ab_cd"), QStringLiteral("abcd")},
        {QStringLiteral("a b-c!"), QStringLiteral("abc")},
        {QString::fromUtf8("ok\xF0\x9F\x98\x80"), QStringLiteral("ok")},                 // emoji
        {QString(QChar(0x9FA5)) + QChar(0x9FA6), QString(QChar(0x9FA5))},                // the last admitted ideograph
        {QString(QChar(0x3400)) + QStringLiteral("x"), QStringLiteral("x")},                // extension A
        {QString(QChar(0x4E00)), QString(QChar(0x4E00))},                                  // one CJK character
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrst")},  // 25 -> 20
        {QStringLiteral("_-!"), QString()},
    };
    for (const Case &c : cases) {
        view.nameTf()->clear();
        // insert() puts the whole string in at once, as a paste does, so the filter sees several
        // characters in one edit.
        view.nameTf()->insert(c.typed);  // as a paste
        EXPECT_EQ(view.nameTf()->text(), c.kept) << c.typed.toStdString();
        EXPECT_EQ(view.ensureButton()->isEnabled(), !c.kept.isEmpty()) << c.typed.toStdString();
    }
}

TEST(ChangeName, SaveStaysOpenAndShowsOnlyItsOwnErrors)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    auto *view = new ChangeNameView;
    auto *window = new KQWindow(view);
    window->runNormal();
    QStringList saved;
    view->setSaveBlock([&saved](const QString &name) { saved << name; });
    view->nameTf()->insert(QStringLiteral("NewName"));
    // Save hands the name to the save block and leaves the window open.
    QTest::mouseClick(view->ensureButton(), Qt::LeftButton);
    EXPECT_EQ(saved, QStringList{"NewName"});
    EXPECT_TRUE(window->isVisible());

    // Error texts are addressed by dialog name: one for another dialog leaves this label empty,
    // and one for "ChangeNameView" shows.
    TRVDialog::postErrorText(QStringLiteral("JoinPasswordView"), QStringLiteral("Password error!"));
    EXPECT_TRUE(view->errorLbl()->text().isEmpty());
    TRVDialog::postErrorText(QStringLiteral("ChangeNameView"), QStringLiteral("Name refused"));
    EXPECT_EQ(view->errorLbl()->text(), "Name refused");

    const QImage img = renderAndLoad(view, QStringLiteral("account-rename-with-error"));
    ASSERT_FALSE(img.isNull());
    // Some pixel of the error line is the error red.
    const QRect err = view->errorLbl()->geometry();
    bool red = false;
    // Scans the error label's rectangle until one pixel is within 40 of the error red.
    for (int x = err.left(); x <= err.right() && !red; ++x)
        for (int y = err.top(); y <= err.bottom() && !red; ++y)
            red = pixelIs(img, QPoint(x, y), QColor(0xFA, 0x46, 0x37), 40);
    EXPECT_TRUE(red);

    // Cancel closes; the kept window shows the same text and error when shown again.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    window->runNormal();
    EXPECT_EQ(view->nameTf()->text(), "NewName");
    EXPECT_EQ(view->errorLbl()->text(), "Name refused");
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    delete window;
}
