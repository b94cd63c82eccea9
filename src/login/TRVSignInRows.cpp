/*
 * Builds the sign-in pages' input rows in code: each constructor creates its text fields and
 * buttons as children at fixed frames, draws the underline and styles the fields through a shared
 * helper. The clear-button rows keep their button's visibility in step with the field's text
 * through a signal, so nothing outside has to update it. The new-password row keeps a masked and a
 * plain field at the same frame, and `showClear` keeps one of them visible. The SMS-code row is a
 * small state machine: `startSending`, then `openCountdown` driving `tick` once a second, back to
 * idle through `tick` or `tobecomeNormal`.
 */
#include "login/TRVSignInRows.h"

#include "platform/Bundle.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QPushButton>

namespace {

// Sets the localized placeholder, a 14-point font, no frame and a white base. An invalid
// `textColor` leaves the palette's text colour as it was.
void styleField(TRVTextField *field, const QString &placeholderKey, const QColor &textColor)
{
    field->setPlaceholderText(TRVLocalized(placeholderKey));
    field->setFont(TRVFont::systemFontOfSize(14));
    field->setFrame(false);
    QPalette pal = field->palette();
    if (textColor.isValid())
        pal.setColor(QPalette::Text, textColor);
    pal.setColor(QPalette::Base, Qt::white);
    field->setPalette(pal);
}

}  // namespace

// ---- rows with a clear button ----------------------------------------------------------------

TRVClearableRow::TRVClearableRow(int clearX, QWidget *parent) : TRVBaseTextFieldCellView(parent)
{
    // The field ends 4 px before the clear button's x, so the button never sits on the field.
    m_field = new TRVTextField(this);
    m_field->setGeometry(fieldFrame(0, clearX - 4));
    TRVTextFieldHelper::setBreakLine(m_field, breakLine());
    styleField(m_field, QStringLiteral("InputMobile"), TRVColor::colorWithHex(0x202020));

    m_buttonx = new QPushButton(this);
    m_buttonx->setObjectName(QStringLiteral("buttonx"));
    m_buttonx->setFlat(true);
    m_buttonx->setFocusPolicy(Qt::NoFocus);
    m_buttonx->setCursor(Qt::ArrowCursor);
    m_buttonx->setIcon(QIcon(TRVImages::imageNamed(QStringLiteral("accout_x"))));
    m_buttonx->setIconSize(QSize(20, 20));
    m_buttonx->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    // 20 x 20 at (clearX, 6) counted from the row's bottom left.
    m_buttonx->setGeometry(mirrored(QRect(clearX, 6, 20, 20)));
    // Hidden at first because the new field is empty; the `textChanged` connection below shows it
    // once text appears.
    m_buttonx->hide();

    // The button follows the value, however it was set (typing, the page's filtered write-back,
    // code); the pages watch textEdited, which a programmatic change does not send.
    connect(m_field, &QLineEdit::textChanged, m_buttonx, [this](const QString &text) { m_buttonx->setHidden(text.isEmpty()); });
    // Emptying the text emits `textChanged` with an empty string, and the lambda above then hides
    // the button. The page gets no `textEdited` from this clear.
    connect(m_buttonx, &QPushButton::clicked, m_field, [this] { m_field->setText(QString()); });
}

// The clear button sits at x 234 here and at 240 in the account row, so the field is 230 or 236 px
// wide.
TRVPhoneTextField::TRVPhoneTextField(QWidget *parent) : TRVClearableRow(kClearX, parent) {}

TRVTextFieldCellView::TRVTextFieldCellView(QWidget *parent) : TRVClearableRow(kClearX, parent) {}

// ---- password rows ---------------------------------------------------------------------------

TRVPwdCellView::TRVPwdCellView(QWidget *parent) : TRVBaseTextFieldCellView(parent)
{
    m_pwdTextField = new TRVSecureTextField(this);
    // The field stops at 180 px so that it does not run into the forget link, which starts at x
    // 184.
    m_pwdTextField->setGeometry(fieldFrame(0, 180));
    TRVTextFieldHelper::setBreakLine(m_pwdTextField, breakLine());
    styleField(m_pwdTextField, QStringLiteral("InputPwd"), TRVColor::mainFontColor());

    m_forgetBtn = new TRVAnswerButton(QRect(184, 8, 76, 24), this);
    m_forgetBtn->setObjectName(QStringLiteral("forgetBtn"));
    m_forgetBtn->setFont(TRVFont::systemFontOfSize(14));
    m_forgetBtn->setTitle(TRVLocalized(QStringLiteral("ForgetPwd")));
    TRVButtonColor::setTRVColor(m_forgetBtn, TRVColor::colorWithHex(0xA5A5A5));
}

TRVNewPwdCellView::TRVNewPwdCellView(QWidget *parent) : TRVBaseTextFieldCellView(parent)
{
    m_secureField = new TRVSecureTextField(this);
    m_clearField = new TRVTextField(this);
    // Both fields get the same frame and underline. `showClear` then swaps them in place without
    // moving anything.
    for (TRVTextField *f : {static_cast<TRVTextField *>(m_secureField), m_clearField}) {
        f->setGeometry(fieldFrame(0, 228));
        TRVTextFieldHelper::setBreakLine(f, breakLine());
    }
    styleField(m_clearField, QStringLiteral("PlaceInputPassword"), TRVColor::colorWithHex(0x202020));
    styleField(m_secureField, QStringLiteral("PlaceInputPassword"), TRVColor::mainFontColor());
    // The masked field shows first, which matches the toggle's unselected "hidden" image.
    m_clearField->hide();

    m_showClearButton = new TRVAnswerButton(mirrored(QRect(236, 10, 20, 20)), this);
    m_showClearButton->setObjectName(QStringLiteral("showClearButton"));
    m_showClearButton->setNormalImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_hidden")));
    m_showClearButton->setHoverImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_hidden")));
    m_showClearButton->setHighlightImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_shown")));
    m_showClearButton->setSelectedImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_shown")));
    m_showClearButton->setTitle(QString());
    m_showClearButton->setCanSelected(true);  // a toggle; restyles with the images above
}

// For example, `show` = true unhides the plain field; it is then not hidden, so the masked field
// is hidden. Both fields keep their own text, and this method copies nothing between them.
void TRVNewPwdCellView::showClear(bool show)
{
    TRV_ASSERT_MAIN_THREAD();
    m_clearField->setHidden(!show);
    // Reads back the plain field's explicit hidden flag rather than using `show`. This keeps
    // exactly one field shown even when the whole row is hidden.
    m_secureField->setHidden(!m_clearField->isHidden());
}

// ---- SMS-code row ----------------------------------------------------------------------------

TRVVcodeCellView::TRVVcodeCellView(QWidget *parent) : TRVBaseTextFieldCellView(parent)
{
    m_vcodeField = new TRVTextField(this);
    // The field stops at 146 px, 4 px before the send button at x 150.
    m_vcodeField->setGeometry(fieldFrame(0, 146));
    TRVTextFieldHelper::setBreakLine(m_vcodeField, breakLine());

    m_sendMsgButton = new TRVAnswerButton(QRect(150, 8, 110, 24), this);
    m_sendMsgButton->setObjectName(QStringLiteral("sendMsgButton"));
    const QColor theme = TRVColor::mainThemeColor();
    m_sendMsgButton->setNormalColor(theme);
    m_sendMsgButton->setHoverColor(theme);
    m_sendMsgButton->setSelectedColor(theme);
    m_sendMsgButton->setHighlightColor(theme);
    m_sendMsgButton->setCanSelected(false);
    m_sendMsgButton->setFont(TRVFont::systemFontOfSize(14));
    // The private `setTitle` also reapplies the theme colour, so each title change keeps the
    // button's text coloured.
    setTitle(TRVLocalized(QStringLiteral("SendVCode")));

    styleField(m_vcodeField, QStringLiteral("PlaceInputVCode"), TRVColor::colorWithHex(0x202020));
    TRVTextFieldHelper::setBreakLine(m_vcodeField, breakLine());
}

TRVVcodeCellView::~TRVVcodeCellView() = default;

void TRVVcodeCellView::setTitle(const QString &title)
{
    m_sendMsgButton->setTitle(title);
    TRVButtonColor::setTRVColor(m_sendMsgButton, TRVColor::mainThemeColor());
}

bool TRVVcodeCellView::startSending()
{
    TRV_ASSERT_MAIN_THREAD();
    // A countdown in progress refuses a new send and leaves the title and state as they are. The
    // caller must check the return value before sending.
    if (m_countdowning)
        return false;
    setTitle(TRVLocalized(QStringLiteral("Sending")));
    m_sendMsgButton->setButtonState(TRVAnswerButtonStateHighlight);
    // The button stays disabled until `tick` or `tobecomeNormal` enables it again.
    m_sendMsgButton->setEnabled(false);
    return true;
}

void TRVVcodeCellView::openCountdown()
{
    TRV_ASSERT_MAIN_THREAD();
    // A second call during a countdown is ignored, so the timer is never restarted part-way
    // through.
    if (m_countdowning)
        return;
    m_countdowning = true;
    m_counter = kCountdownSeconds;
    // The countdown object is created once and reused by later countdowns.
    if (!m_timer)
        m_timer = new TRVCountdown(this);
    // The first step shows at once; the last one (the 61st) turns the button back.
    m_timer->start(1000, kCountdownSeconds + 1, TRVCountdown::FirstTick::AtOnce, [this](int) { tick(); });
}

// Runs from 60: each tick lowers the counter and shows it, 59 at once, then 58 … 0 over the next
// 59 seconds. The 61st tick finds 0 and restores the idle state.
void TRVVcodeCellView::tick()
{
    if (m_counter <= 0) {
        m_countdowning = false;
        // `m_countdowning` is cleared before the restore, so `startSending` and `openCountdown`
        // work again right away.
        m_timer->stop();
        setTitle(TRVLocalized(QStringLiteral("ReSendStr")));
        m_sendMsgButton->setButtonState(TRVAnswerButtonStateNormal);
        m_sendMsgButton->setEnabled(true);
        return;
    }
    --m_counter;
    QString text = TRVLocalized(QStringLiteral("ReSend"));
    // The localized text carries a "%d" slot; every occurrence is replaced with the remaining
    // seconds.
    text.replace(QStringLiteral("%d"), QString::number(m_counter));
    setTitle(text);
}

// Does not stop a running countdown or clear `m_countdowning`. A later `tick` still overwrites
// this title.
void TRVVcodeCellView::tobecomeNormal()
{
    TRV_ASSERT_MAIN_THREAD();
    setTitle(TRVLocalized(QStringLiteral("SendVCode")));
    m_sendMsgButton->setButtonState(TRVAnswerButtonStateNormal);
    m_sendMsgButton->setEnabled(true);
}
