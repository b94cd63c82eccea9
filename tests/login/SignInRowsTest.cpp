// The sign-in rows: underline looks, clear buttons following the value, the twin password
// fields, the SMS-code countdown in virtual time, and PNGs of each row.

#include "TestSupport.h"
#include "UiFixtures.h"

#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

const QColor kLineGrey(0xD4, 0xD4, 0xD4);
const QColor kTheme(0x03, 0x5B, 0xED);

class SignInRows : public ::testing::Test
{
protected:
    void SetUp() override { Bundle::mainBundle().setLanguage(QStringLiteral("en")); }

    /// Puts `row` on a white host so the PNG shows it on the page background.
    QWidget *host(QWidget *row)
    {
        // Assigning a new host deletes the previous one, and through Qt's parent ownership the row
        // it carried, so rows the tests create with new are freed by the next host() call or by
        // the fixture's destruction.
        m_host = std::make_unique<QWidget>();
        // The host takes the row's size so the rendered image is exactly the row, and spots such
        // as (10, height - 1) land on the row's own pixels.
        m_host->resize(row->size());
        // Without auto-fill the white Window colour set below is not painted behind the row, and
        // the PNG would not show the page background.
        m_host->setAutoFillBackground(true);
        QPalette pal = m_host->palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_host->setPalette(pal);
        row->setParent(m_host.get());
        row->move(0, 0);
        m_host->show();
        // Showing the window lets focus be handed out; processing events first means focus is
        // already assigned before it is cleared below.
        QCoreApplication::processEvents();
        // Nothing focused: the rows show their resting looks.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        // The cast yields null for a row that is not a TRVBaseTextFieldCellView, and then the
        // underline reset is skipped.
        if (auto *r = qobject_cast<TRVBaseTextFieldCellView *>(row))
            r->breakLine()->setNormal();  // the window's first focus highlighted it
        // A second pass applies the focus change and the reset look before the caller renders.
        QCoreApplication::processEvents();
        return m_host.get();
    }
    std::unique_ptr<QWidget> m_host;
};

// The underline is placed once: 1 pixel high on the row's last pixel line, spanning the row's
// width; a later resize of the row leaves its width at kRowWidth.
TEST_F(SignInRows, UnderlineSitsOnTheBottomEdgeAndKeepsItsLoadedWidth)
{
    TRVPhoneTextField row;
    TRVBreakLineView *line = row.breakLine();
    EXPECT_EQ(line->geometry(), QRect(0, row.height() - 1, row.width(), 1));
    row.resize(400, row.height());
    EXPECT_EQ(line->width(), TRVBaseTextFieldCellView::kRowWidth);  // does not follow the row
    // The helper finds the same underline starting from the inner field, so code that holds only
    // the field reaches the row's line.
    EXPECT_EQ(TRVTextFieldHelper::breakLine(row.phoneTextField()), line);
}

TEST_F(SignInRows, FocusDrivesTheUnderlineLooks)
{
    auto *row = new TRVTextFieldCellView;
    QWidget *h = host(row);
    // x = 10 and y = height - 1, which for a 40-pixel row is y = 39, the underline's single pixel
    // line.
    const QPoint lineSpot(10, row->height() - 1);
    QImage normal = renderAndLoad(h, QStringLiteral("underline_normal"));
    EXPECT_TRUE(pixelIs(normal, lineSpot, kLineGrey));
    // Focusing the field is what switches the line to highlighted; processEvents lets the focus
    // event arrive before the state and the pixel are checked.
    row->accountTextField()->becomeFirstResponder();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->breakLine()->isHighlighted());
    QImage high = renderAndLoad(h, QStringLiteral("underline_highlighted"));
    EXPECT_TRUE(pixelIs(high, lineSpot, kTheme));
}

// The clear button follows the value however it is set; its click empties the field without an
// edit reaching the page.
TEST_F(SignInRows, ClearButtonFollowsTheValueAndEmptiesWithoutAnEdit)
{
    // One entry per row type: how to build it, how to reach its line edit, and the clear button's
    // expected x.
    struct Case
    {
        const char *name;
        std::function<TRVClearableRow *()> make;
        std::function<QLineEdit *(TRVClearableRow *)> field;
        int clearX;
    };
    // Both rows are TRVClearableRow, so the same checks on buttonx() cover both; each field lambda
    // casts to the type its own make builds.
    const Case cases[] = {
        {"mobile", [] { return new TRVPhoneTextField; },
         [](TRVClearableRow *r) -> QLineEdit * { return static_cast<TRVPhoneTextField *>(r)->phoneTextField(); },
         TRVPhoneTextField::kClearX},
        {"account", [] { return new TRVTextFieldCellView; },
         [](TRVClearableRow *r) -> QLineEdit * { return static_cast<TRVTextFieldCellView *>(r)->accountTextField(); },
         TRVTextFieldCellView::kClearX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRVClearableRow *row = c.make();
        host(row);
        QLineEdit *field = c.field(row);
        QPushButton *clear = row->buttonx();
        // 20 x 20 at (x, 6) counted upwards from the row's bottom: y = 40 - 6 - 20 on screen.
        EXPECT_EQ(clear->geometry(), QRect(c.clearX, row->height() - 6 - 20, 20, 20));
        EXPECT_TRUE(clear->isHidden());

        // QLineEdit emits textEdited for user edits but not for setText, so this count separates
        // typed input from values set by code.
        QSignalSpy edits(field, &QLineEdit::textEdited);
        field->setText(QStringLiteral("13800000001"));  // from code
        EXPECT_FALSE(clear->isHidden());
        // An empty value set by code must hide the button again, so the button follows the text
        // and not only typing.
        field->setText(QString());
        EXPECT_TRUE(clear->isHidden());
        field->setFocus();
        // Three key clicks give one textEdited each, hence the count of 3 below.
        QTest::keyClicks(field, QStringLiteral("138"));  // typed
        EXPECT_FALSE(clear->isHidden());
        EXPECT_EQ(edits.count(), 3);

        // The clear empties the field and hides the button while the edit count stays 3, so the
        // clear emits no textEdited.
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(clear->isHidden());
        EXPECT_EQ(edits.count(), 3);  // the page saw no edit from the clear
        QTest::mouseClick(clear, Qt::LeftButton);  // on an empty field: stays empty and hidden
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(clear->isHidden());
    }
}

// The masked and clear twins share one underline. showClear(true) shows the clear twin and hides
// the masked one, and false reverses that. Exactly one twin is visible after each call, a repeated
// call included.
TEST_F(SignInRows, ShowClearLeavesExactlyOneTwinVisible)
{
    auto *row = new TRVNewPwdCellView;
    host(row);
    EXPECT_TRUE(row->clearField()->isHidden());
    EXPECT_FALSE(row->secureField()->isHidden());
    EXPECT_EQ(TRVTextFieldHelper::breakLine(row->clearField()), row->breakLine());
    EXPECT_EQ(TRVTextFieldHelper::breakLine(row->secureField()), row->breakLine());
    row->showClear(true);
    EXPECT_FALSE(row->clearField()->isHidden());
    EXPECT_TRUE(row->secureField()->isHidden());
    row->showClear(false);
    EXPECT_TRUE(row->clearField()->isHidden());
    EXPECT_FALSE(row->secureField()->isHidden());
    row->showClear(false);  // twice: still only the masked field
    EXPECT_TRUE(row->clearField()->isHidden());
    EXPECT_FALSE(row->secureField()->isHidden());
}

// Texts are compared against TRVLocalized lookups rather than literals, so they follow the
// language set in SetUp; the grey title colour and the Password echo mode are fixed values.
TEST_F(SignInRows, PasswordRowTexts)
{
    TRVPwdCellView row;
    EXPECT_EQ(row.pwdTextField()->placeholderText(), TRVLocalized(QStringLiteral("InputPwd")));
    EXPECT_EQ(row.forgetBtn()->text(), TRVLocalized(QStringLiteral("ForgetPwd")));
    EXPECT_EQ(row.forgetBtn()->titleColor(), QColor(0xA5, 0xA5, 0xA5));
    EXPECT_EQ(row.pwdTextField()->echoMode(), QLineEdit::Password);
}

// ---- the SMS-code countdown, in virtual time ----

class Countdown : public SignInRows
{
protected:
    // Builds the expected label for n seconds by putting n in place of "%d" in the localized
    // ReSend text, e.g. n = 59 gives that text with 59.
    QString resend(int n)
    {
        QString t = TRVLocalized(QStringLiteral("ReSend"));
        return t.replace(QStringLiteral("%d"), QString::number(n));
    }
    // Moves the test scheduler's virtual clock by s seconds given in milliseconds; qint64 keeps s
    // * 1000 from overflowing int.
    void advanceSeconds(int s) { TestSupport::scheduler().advance(qint64(s) * 1000); }
};

// Sending disables the button in its highlight state. openCountdown shows 59 at once and each
// virtual second lowers it by one, so after 1 + 30 + 28 = 59 s it reads 0 and is still counting.
// The 60th second restores ReSendStr, re-enables the button and removes the timer.
TEST_F(Countdown, RunsFrom59ToZeroThenIdleAt60Seconds)
{
    auto *row = new TRVVcodeCellView;
    QWidget *h = host(row);
    TRVAnswerButton *b = row->sendMsgButton();
    EXPECT_EQ(b->text(), TRVLocalized(QStringLiteral("SendVCode")));
    EXPECT_TRUE(b->isEnabled());
    renderAndLoad(h, QStringLiteral("vcode_idle"));

    // ASSERT, since every later step needs the row to have accepted the send and left its idle
    // state.
    ASSERT_TRUE(row->startSending());
    EXPECT_EQ(b->text(), TRVLocalized(QStringLiteral("Sending")));
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->buttonState(), quint64(TRVAnswerButtonStateHighlight));
    renderAndLoad(h, QStringLiteral("vcode_sending"));

    // Countdowning() stays true through the 0 label and becomes false only at 60 s.
    row->openCountdown();
    EXPECT_TRUE(row->Countdowning());
    EXPECT_EQ(b->text(), resend(59));  // at once
    advanceSeconds(1);
    EXPECT_EQ(b->text(), resend(58));
    advanceSeconds(30);
    EXPECT_EQ(b->text(), resend(28));
    renderAndLoad(h, QStringLiteral("vcode_counting"));
    advanceSeconds(28);  // 59 s
    EXPECT_EQ(b->text(), resend(0));
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->buttonState(), quint64(TRVAnswerButtonStateHighlight));
    EXPECT_TRUE(row->Countdowning());
    advanceSeconds(1);  // 60 s
    EXPECT_EQ(b->text(), TRVLocalized(QStringLiteral("ReSendStr")));
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(b->buttonState(), quint64(TRVAnswerButtonStateNormal));
    EXPECT_FALSE(row->Countdowning());
    QImage done = renderAndLoad(h, QStringLiteral("vcode_resend"));
    EXPECT_FALSE(done.isNull());
    // A pending count of 0 shows the countdown's timer is removed rather than left scheduled.
    EXPECT_EQ(TestSupport::scheduler().pendingCount(), 0u);  // the timer is gone
    EXPECT_TRUE(row->startSending());  // idle again
}

// While counting, startSending() returns false and leaves the label as it is. A second
// openCountdown() keeps the same schedule, so the end still falls 60 s after the first start: 10 +
// 1 + 49 = 60.
TEST_F(Countdown, RefusesWhileCountingAndDoesNotRestart)
{
    auto *row = new TRVVcodeCellView;
    host(row);
    TRVAnswerButton *b = row->sendMsgButton();
    ASSERT_TRUE(row->startSending());
    row->openCountdown();
    advanceSeconds(10);
    EXPECT_EQ(b->text(), resend(49));
    EXPECT_FALSE(row->startSending());  // refused, nothing changes
    EXPECT_EQ(b->text(), resend(49));
    EXPECT_FALSE(b->isEnabled());
    row->openCountdown();  // neither restarts nor speeds up
    EXPECT_EQ(b->text(), resend(49));
    advanceSeconds(1);
    EXPECT_EQ(b->text(), resend(48));
    advanceSeconds(49);  // 60 s after the first start
    EXPECT_FALSE(row->Countdowning());
    EXPECT_EQ(b->text(), TRVLocalized(QStringLiteral("ReSendStr")));
}

// tobecomeNormal() after a started send returns the button to the idle SendVCode label, enabled,
// in the normal state.
TEST_F(Countdown, TobecomeNormalAfterAFailedRequest)
{
    TRVVcodeCellView row;
    ASSERT_TRUE(row.startSending());
    row.tobecomeNormal();
    EXPECT_EQ(row.sendMsgButton()->text(), TRVLocalized(QStringLiteral("SendVCode")));
    EXPECT_TRUE(row.sendMsgButton()->isEnabled());
    EXPECT_EQ(row.sendMsgButton()->buttonState(), quint64(TRVAnswerButtonStateNormal));
}

TEST_F(Countdown, RowGoneMidCountStopsTheTimer)
{
    auto *row = new TRVVcodeCellView;
    // Not hosted: the countdown runs in virtual time and needs no window, and no host owns the
    // row, so it is deleted by hand below.
    row->startSending();
    row->openCountdown();
    advanceSeconds(5);
    // After 5 s the countdown still has a task scheduled, so the drop to 0 after the delete comes
    // from the row going away.
    EXPECT_GT(TestSupport::scheduler().pendingCount(), 0u);
    delete row;
    advanceSeconds(2);  // nothing is written to the gone row (ASan would see it)
    EXPECT_EQ(TestSupport::scheduler().pendingCount(), 0u);
}

// ---- PNGs of every input row, empty and filled ----

TEST_F(SignInRows, EveryRowEmptyAndFilled)
{
    // Each case builds a row and puts a value in the field that row shows. The new-password case
    // also switches to the clear twin, since the masked twin is the one shown at rest.
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> fill;
    };
    const Case cases[] = {
        {"mobile", [] { return new TRVPhoneTextField; },
         [](QWidget *w) { static_cast<TRVPhoneTextField *>(w)->phoneTextField()->setText(QStringLiteral("13800000001")); }},
        {"account", [] { return new TRVTextFieldCellView; },
         [](QWidget *w) { static_cast<TRVTextFieldCellView *>(w)->accountTextField()->setText(QStringLiteral("13800000001")); }},
        {"password", [] { return new TRVPwdCellView; },
         [](QWidget *w) { static_cast<TRVPwdCellView *>(w)->pwdTextField()->setText(QStringLiteral("Secret123")); }},
        {"newpassword", [] { return new TRVNewPwdCellView; },
         [](QWidget *w) {
             auto *r = static_cast<TRVNewPwdCellView *>(w);
             r->clearField()->setText(QStringLiteral("Secret123"));
             r->showClear(true);
         }},
        {"vcode", [] { return new TRVVcodeCellView; },
         [](QWidget *w) { static_cast<TRVVcodeCellView *>(w)->vcodeField()->setText(QStringLiteral("123456")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *row = c.make();
        QWidget *h = host(row);
        QImage empty = renderAndLoad(h, QStringLiteral("row_%1_empty").arg(QLatin1String(c.name)));
        // The empty picture must show the grey resting underline at x = 5 on the bottom pixel line
        // for every row type.
        EXPECT_TRUE(pixelIs(empty, QPoint(5, row->height() - 1), kLineGrey));
        c.fill(row);
        QImage filled = renderAndLoad(h, QStringLiteral("row_%1_filled").arg(QLatin1String(c.name)));
        ASSERT_FALSE(filled.isNull());
        // The filled picture must differ from the empty one, so the value set by fill is visible
        // in the row.
        EXPECT_NE(empty, filled);
    }
}

}  // namespace

#include "login/TRVLoginKit.h"
#include "uikit/TRVNibViews.h"

namespace {
// Before registerNibViews, a lookup by name gives null. Afterwards each of the nine names yields a
// widget whose meta-object class name is that same name.
TEST(LoginKit, RowsComeFromTheViewRegistryByClassName)
{
    EXPECT_EQ(TRVNibViews::fetchNibView(QStringLiteral("TRVVcodeCellView")), nullptr);
    TRVLoginKit::registerNibViews();
    for (const char *name : {"TRVPhoneTextField", "TRVTextFieldCellView", "TRVPwdCellView", "TRVNewPwdCellView",
                             "TRVVcodeCellView", "TRVAutoLoginCellView", "TRVRegisterAgreementCell",
                             "TRVCommitCellView", "TRVCustomHub"}) {
        // The unique_ptr takes the fetched widget and deletes it at the end of each iteration.
        std::unique_ptr<QWidget> v(TRVNibViews::fetchNibView(QLatin1String(name)));
        ASSERT_TRUE(v) << name;
        EXPECT_STREQ(v->metaObject()->className(), name);
    }
}
}  // namespace
