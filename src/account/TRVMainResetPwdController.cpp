/*
 * Builds the password reset sheet in code and runs its two requests. Every edit goes through
 * controlTextDidChange, which normalises the text under the m_editing guard and then recomputes
 * Confirm's state with updateConfirm. Sending a code runs startSending, then post, then either
 * openCountdown on success or tobecomeNormal on failure; m_countdowning blocks new sends until the
 * countdown's last tick clears it. Confirm locks the close controls with enableCloseWindow, posts
 * the change and, on success, schedules the sign-out. Both requests go through post, which uses
 * the injected poster when one is set; onCancelClick is the single exit and is guarded by
 * m_closed.
 */
#include "account/TRVMainResetPwdController.h"

#include "core/ErrorUtil.h"
#include "core/RequestModel.h"
#include "core/StringValidate.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>

namespace {

// The idle border colour of the input frames and of the separator line; highlightFrame puts it
// back on whichever frame is not focused.
constexpr quint32 kFrameBorder = 0xEEEEEE;

// Gives each input the same frameless look, font size, text colour and localized placeholder.
void styleField(QLineEdit *field, const QString &placeholderKey)
{
    field->setFrame(false);
    field->setFont(TRVFont::systemFontOfSize(14));
    field->setPlaceholderText(TRVLocalized(placeholderKey));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, TRVColor::colorWithHex(0x202020));
    field->setPalette(pal);
}

// The rounded, bordered box each input sits in. The caller picks the fill, so the read-only
// account frame can look different from the editable ones.
QWidget *makeFrame(QWidget *parent, const QRect &frame, quint32 background)
{
    auto *w = new QWidget(parent);
    w->setGeometry(frame);
    TRVView::setBackgroundColor(w, TRVColor::colorWithHex(background));
    TRVLayer::setBorderWidth(w, 0.7);
    TRVLayer::setCornerRadius(w, 4);
    TRVLayer::setBorderColor(w, TRVColor::colorWithHex(kFrameBorder));
    return w;
}

// The same title and fill colour are set for all four states, so hover and press do not change the
// look. A border is drawn only for a valid colour: the invalid QColor() that Confirm passes leaves
// it borderless.
void styleButton(TRVAnswerButton *b, const QColor &title, const QColor &background, const QColor &border)
{
    b->setFont(TRVFont::systemFontOfSize(14));
    for (auto set : {&TRVAnswerButton::setNormalColor, &TRVAnswerButton::setHoverColor,
                     &TRVAnswerButton::setHighlightColor, &TRVAnswerButton::setSelectedColor})
        (b->*set)(title);
    for (auto set : {&TRVAnswerButton::setBackgroundNormalColor, &TRVAnswerButton::setBackgroundHoverColor,
                     &TRVAnswerButton::setBackgroundHighlightColor, &TRVAnswerButton::setBackgroundSelectedColor})
        (b->*set)(background);
    if (border.isValid()) {
        for (auto set : {&TRVAnswerButton::setBorderNormalColor, &TRVAnswerButton::setBorderHoverColor,
                         &TRVAnswerButton::setBorderHighlightColor, &TRVAnswerButton::setBorderSelectedColor})
            (b->*set)(border);
        for (auto set : {&TRVAnswerButton::setBorderNormalWidth, &TRVAnswerButton::setBorderHoverWidth,
                         &TRVAnswerButton::setBorderHighlightWidth, &TRVAnswerButton::setBorderSelectedWidth})
            (b->*set)(1.0);
        b->setHasBorder(true);
    }
    b->setCommonRadius(4);
}

/// `text` cut to `max` characters, never splitting a surrogate pair.
QString cutTo(const QString &text, int max)
{
    // Lengths are in UTF-16 units, so a text that is already short enough is returned whole.
    if (text.size() <= max)
        return text;
    QString cut = text.left(max);
    // A trailing high surrogate has lost its low half to the cut, so it is dropped. For example,
    // with max 20 and a surrogate pair at units 20 and 21, the result has 19 units.
    if (!cut.isEmpty() && cut.at(cut.size() - 1).isHighSurrogate())
        cut.chop(1);
    return cut;
}

}  // namespace

// Lays out the whole panel in fixed coordinates inside m_customView and wires the signals last,
// once every widget exists.
TRVMainResetPwdController::TRVMainResetPwdController()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVMainResetPwdController"));
    // Only the panel and the backdrop paint; the rest of the widget lets the presenter show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);

    // Clicks beside the panel are swallowed by a transparent button under it.
    m_backdrop = new TRVAnswerButton(this);
    m_backdrop->setObjectName(QStringLiteral("backdrop"));
    m_backdrop->setTitle(QString());
    m_backdrop->setFlat(true);
    m_backdrop->setFocusPolicy(Qt::NoFocus);

    // The panel itself; it has a fixed size and resizeEvent keeps it centred.
    m_customView = new QWidget(this);
    m_customView->setObjectName(QStringLiteral("CustomView"));
    m_customView->resize(kPanelWidth, kPanelHeight);
    TRVView::setTRVCorner(m_customView);
    TRVView::setBackgroundColor(m_customView, Qt::white);
    TRVLayer::setCornerRadius(m_customView, 8);

    m_titleLabel = new QLabel(TRVLocalized(QStringLiteral("ChangePassword")), m_customView);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(30, 24, kPanelWidth - 90, 26);
    m_titleLabel->setFont(TRVFont::systemFontOfSize(18));
    {
        QPalette pal = m_titleLabel->palette();
        pal.setColor(QPalette::WindowText, TRVColor::mainFontColor());
        m_titleLabel->setPalette(pal);
    }
    // A 13 x 13 button 16 from the top and right edges: x = 400 - 16 - 13 = 371.
    m_closeButton = new TRVAnswerButton(QRect(kPanelWidth - 16 - 13, 16, 13, 13), m_customView);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setTitle(QString());
    for (auto set : {&TRVAnswerButton::setNormalImage, &TRVAnswerButton::setHoverImage,
                     &TRVAnswerButton::setHighlightImage, &TRVAnswerButton::setDisableImage})
        (m_closeButton->*set)(TRVImages::imageNamed(QStringLiteral("window_close")));
    m_closeButton->setButtonState(TRVAnswerButtonStateHover);
    m_closeButton->setButtonState(TRVAnswerButtonStateNormal);

    // 340 wide: a 30 margin on each side of the 400 panel.
    const int fieldW = kPanelWidth - 60;
    // The frames are 36 high and stacked 48 apart, at y 68, 116 and 164.
    m_accountFrame = makeFrame(m_customView, QRect(30, 68, fieldW, 36), 0xEDEDED);
    m_accountLabel = new QLineEdit(m_accountFrame);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    // The number cannot be edited and is skipped by focus, so it never needs the focus border that
    // highlightFrame gives the other two frames.
    m_accountLabel->setReadOnly(true);
    m_accountLabel->setFocusPolicy(Qt::NoFocus);
    m_accountLabel->setGeometry(10, 6, fieldW - 20, 24);
    styleField(m_accountLabel, QString());
    // Lets the frame's fill show behind the text.
    m_accountLabel->setStyleSheet(QStringLiteral("background:transparent;"));

    m_codeFrame = makeFrame(m_customView, QRect(30, 116, fieldW, 36), 0xFFFFFF);
    m_vcodeLabel = new TRVTextField(m_codeFrame);
    m_vcodeLabel->setObjectName(QStringLiteral("vcodeLabel"));
    // The code field is 210 wide, which leaves room for the send button at x 228 (fieldW - 112),
    // 104 wide, ending 8 short of the frame's right edge.
    m_vcodeLabel->setGeometry(10, 6, fieldW - 130, 24);
    styleField(m_vcodeLabel, QStringLiteral("PlaceInputVCode"));
    m_sendMsgButton = new TRVAnswerButton(QRect(fieldW - 112, 6, 104, 24), m_codeFrame);
    m_sendMsgButton->setObjectName(QStringLiteral("sendMsgButton"));
    m_sendMsgButton->setFont(TRVFont::systemFontOfSize(12));
    for (auto set : {&TRVAnswerButton::setNormalColor, &TRVAnswerButton::setHoverColor,
                     &TRVAnswerButton::setHighlightColor, &TRVAnswerButton::setSelectedColor})
        (m_sendMsgButton->*set)(TRVColor::mainThemeColor());
    m_sendMsgButton->setTitle(TRVLocalized(QStringLiteral("SendVCode")));
    m_sendMsgButton->setSelected(true);

    m_pwdFrame = makeFrame(m_customView, QRect(30, 164, fieldW, 36), 0xFFFFFF);
    // The masked and clear twins take the same place; exactly one of them is visible at a time.
    m_maskField = new TRVSecureTextField(m_pwdFrame);
    m_maskField->setObjectName(QStringLiteral("maskField"));
    m_clearField = new TRVTextField(m_pwdFrame);
    m_clearField->setObjectName(QStringLiteral("clearField"));
    for (QLineEdit *f : {static_cast<QLineEdit *>(m_maskField), static_cast<QLineEdit *>(m_clearField)}) {
        f->setGeometry(10, 6, fieldW - 50, 24);
        styleField(f, QStringLiteral("PlaceInputPassword"));
    }
    // The password starts masked, to match the toggle's unselected image.
    m_clearField->hide();
    // Placed at x 310, right of the fields, which end at 10 + 290 = 300.
    m_showCelarButton = new TRVAnswerButton(QRect(fieldW - 30, 8, 20, 20), m_pwdFrame);
    m_showCelarButton->setObjectName(QStringLiteral("showCelarButton"));
    m_showCelarButton->setTitle(QString());
    m_showCelarButton->setNormalImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_hidden")));
    m_showCelarButton->setHoverImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_hidden")));
    m_showCelarButton->setHighlightImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_shown")));
    m_showCelarButton->setSelectedImage(TRVImages::imageNamed(QStringLiteral("lg_pwd_shown")));
    // Makes the button a toggle; onShowClearClick reads its selected state.
    m_showCelarButton->setCanSelected(true);

    m_pwdRoleLabel = new QLabel(TRVLocalized(QStringLiteral("PwdRole")), m_customView);
    m_pwdRoleLabel->setObjectName(QStringLiteral("pwdRoleLabel"));
    // The tooltip repeats the rule so it can be read in full if the 40-high wrapped label clips
    // it.
    m_pwdRoleLabel->setToolTip(m_pwdRoleLabel->text());
    m_pwdRoleLabel->setWordWrap(true);
    m_pwdRoleLabel->setGeometry(30, 206, fieldW, 40);
    m_pwdRoleLabel->setFont(TRVFont::systemFontOfSize(12));
    {
        QPalette pal = m_pwdRoleLabel->palette();
        pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(0x8A8F99));
        m_pwdRoleLabel->setPalette(pal);
    }

    auto *buttonsView = new QWidget(m_customView);
    buttonsView->setObjectName(QStringLiteral("buttonsView"));
    // The bottom 70 of the panel (y 260 in a 330 panel), with a 1 px separator along its top.
    buttonsView->setGeometry(0, kPanelHeight - 70, kPanelWidth, 70);
    TRVView::setBackgroundColor(buttonsView, Qt::white);
    auto *seperatView = new QWidget(buttonsView);
    seperatView->setGeometry(0, 0, kPanelWidth, 1);
    TRVView::setBackgroundColor(seperatView, TRVColor::colorWithHex(kFrameBorder));
    // Each button is 92 wide and centred 56 from the middle: Cancel spans 98..190 and Confirm
    // 210..302, leaving a gap of 20.
    m_cancelButton = new TRVAnswerButton(QRect(kPanelWidth / 2 - 56 - 46, 20, 92, 30), buttonsView);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    styleButton(m_cancelButton, TRVColor::mainThemeColor(), Qt::white, TRVColor::mainThemeColor());
    m_cancelButton->setTitle(TRVLocalized(QStringLiteral("Cancle")));
    m_confirmButton = new TRVAnswerButton(QRect(kPanelWidth / 2 + 56 - 46, 20, 92, 30), buttonsView);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    styleButton(m_confirmButton, Qt::white, TRVColor::mainThemeColor(), QColor());
    m_confirmButton->setBackgroundNormalColor(TRVColor::mainThemeColor());
    m_confirmButton->setTitle(TRVLocalized(QStringLiteral("Confirm")));
    // The fields start empty, so Confirm starts disabled with the pale fill.
    setConfirmEnabled(false);

    // Focus look: the focused frame's border turns the theme colour.
    m_vcodeLabel->onFirstBlock([this](bool) { highlightFrame(m_codeFrame); });
    m_maskField->onFirstBlock([this](bool) { highlightFrame(m_pwdFrame); });
    m_clearField->onFirstBlock([this](bool) { highlightFrame(m_pwdFrame); });

    // Each handler passes its own field, so controlTextDidChange knows which rule to apply.
    for (QLineEdit *f : {static_cast<QLineEdit *>(m_vcodeLabel), static_cast<QLineEdit *>(m_maskField),
                         static_cast<QLineEdit *>(m_clearField)})
        connect(f, &QLineEdit::textChanged, this, [this, f] { controlTextDidChange(f); });
    m_sendMsgButton->_addTarget(this, [this] { onSendMsgClick(); });
    m_showCelarButton->_addTarget(this, [this] { onShowClearClick(); });
    m_confirmButton->_addTarget(this, [this] { onConfirmClick(); });
    m_cancelButton->_addTarget(this, [this] { onCancelClick(); });
    // The close button and Cancel share one exit.
    m_closeButton->_addTarget(this, [this] { onCancelClick(); });
    // Starts at panel size; the presenter may make it larger, and resizeEvent then re-centres the
    // panel.
    resize(kPanelWidth, kPanelHeight);
}

TRVMainResetPwdController::~TRVMainResetPwdController() = default;

void TRVMainResetPwdController::resizeEvent(QResizeEvent *)
{
    // The backdrop spans the whole widget and sits under the panel. For example, an 800 x 600
    // widget puts the panel at (200, 135).
    m_backdrop->setGeometry(rect());
    m_customView->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
}

QLineEdit *TRVMainResetPwdController::pwdField() const
{
    // The twins always hold the same text, so this matters only for which widget a caller acts on.
    return m_clearField->isHidden() ? static_cast<QLineEdit *>(m_maskField) : m_clearField;
}

void TRVMainResetPwdController::highlightFrame(QWidget *focused)
{
    // Only the code and password frames take part: the focused one gets the theme colour and the
    // other returns to idle.
    for (QWidget *frame : {m_codeFrame, m_pwdFrame})
        TRVLayer::setBorderColor(frame, frame == focused ? TRVColor::mainThemeColor() : TRVColor::colorWithHex(kFrameBorder));
}

void TRVMainResetPwdController::controlTextDidChange(QLineEdit *field)
{
    TRV_ASSERT_MAIN_THREAD();
    // setText below fires textChanged again; the nested call returns here, so only the outer call
    // normalises the text and updates Confirm.
    if (m_editing)
        return;
    m_editing = true;
    QString text = field->text().trimmed();
    if (field == m_maskField || field == m_clearField) {
        // A 21st typed character is cut off here, and the result is written back to both twins,
        // including the one that changed.
        text = cutTo(text, kPasswordMax);
        for (QLineEdit *twin : {static_cast<QLineEdit *>(m_maskField), static_cast<QLineEdit *>(m_clearField)})
            if (twin->text() != text)
                twin->setText(text);
    } else if (field == m_vcodeLabel) {
        // For example, pasting " 1234567 " is trimmed and cut to "123456".
        text = StringValidate::limitString(text).left(kCodeLength);
        if (field->text() != text)
            field->setText(text);
    } else if (field->text() != text) {
        field->setText(text);
    }
    // Cleared before updateConfirm, which sets no text and so cannot re-enter.
    m_editing = false;
    updateConfirm();
}

void TRVMainResetPwdController::updateConfirm()
{
    // Enabled only with exactly 6 code characters and a password that passes passwordValidate.
    setConfirmEnabled(m_vcodeLabel->text().size() == kCodeLength && StringValidate::passwordValidate(pwdField()->text()));
}

void TRVMainResetPwdController::setConfirmEnabled(bool on)
{
    // Disabled, the button shows the pale theme fill, as the sign-in button does: the button's
    // own disabled state keeps its normal look.
    m_confirmButton->setBackgroundNormalColor(on ? TRVColor::mainThemeColor() : TRVColor::colorWithHex(kConfirmDisabledFill));
    m_confirmButton->setEnabled(on);
    // Repaints in the normal state at once, so the new fill shows without waiting for a hover
    // change.
    m_confirmButton->updateButtonApperaceWithState(TRVAnswerButtonStateNormal);
}

void TRVMainResetPwdController::onShowClearClick()
{
    const bool show = m_showCelarButton->selected();
    // The clear twin shows when the toggle is selected, and the mask twin is hidden exactly when
    // the clear one is shown.
    m_clearField->setHidden(!show);
    m_maskField->setHidden(!m_clearField->isHidden());
}

void TRVMainResetPwdController::post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                                     TRVLoginManager::PostFailure fail)
{
    // An injected poster replaces HTTP completely.
    if (m_poster) {
        m_poster(body, path, std::move(ok), std::move(fail));
        return;
    }
    // Adapts postInfo's callbacks to the poster's shape by dropping the task argument.
    TRVUtilHttp::postInfo(
        body, path, [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { ok(reply); },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { fail(error); });
}

bool TRVMainResetPwdController::startSending()
{
    // A running countdown blocks a new send; the return value tells onSendMsgClick whether to post
    // at all.
    if (m_countdowning) {
        TRVLogs::logLevelInfo(QStringLiteral("ResetPwd have startSending"), TRVLogs::TagPage);
        return false;
    }
    m_sendMsgButton->setTitle(TRVLocalized(QStringLiteral("Sending")));
    m_sendMsgButton->setButtonState(TRVAnswerButtonStateHighlight);
    // Disabled while the request runs, so a second click cannot send again.
    m_sendMsgButton->setEnabled(false);
    return true;
}

void TRVMainResetPwdController::tobecomeNormal()
{
    // Undoes startSending after a failure; m_countdowning stays unchanged.
    m_sendMsgButton->setButtonState(TRVAnswerButtonStateNormal);
    m_sendMsgButton->setEnabled(true);
    m_sendMsgButton->setTitle(TRVLocalized(QStringLiteral("SendVCode")));
}

void TRVMainResetPwdController::onSendMsgClick()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!startSending())
        return;
    // Replies that arrive after the sheet is destroyed do nothing.
    QPointer<TRVMainResetPwdController> self(this);
    post(TRVUtil::signedMobileForm(m_accountLabel->text(), false), QStringLiteral("user/sendRestPwdVCodeEncode"),
         [self](const QVariant &reply) {
             if (!self)
                 return;
             const QVariantMap r = reply.toMap();
             const std::optional<qint64> read = RequestModel::codeOf(reply);
             const bool isNumber = bool(read);
             const qint64 code = read.value_or(RequestModel::kNoCode);
             // Only a numeric code of 0 counts as sent.
             if (isNumber && code == 0) {
                 CTToast::toast(TRVLocalized(QStringLiteral("VCodeSendSuccess")));
                 self->openCountdown();
                 return;
             }
             self->tobecomeNormal();
             if (!isNumber) {  // not the service's answer: as a transport failure
                 CTToast::toast(TRVLocalized(QStringLiteral("VCodeSendFailed")));
                 return;
             }
             // Any other numeric code shows the service's message through ErrorUtil::errorWith.
             CTToast::toast(ErrorUtil::errorWith(code, r.value(QStringLiteral("Message")).toString()));
         },
         [self](const TRVHttpError &error) {
             // Logged before the self check, so the failure is recorded even after the sheet is
             // gone.
             TRVLogs::logLevelError(QStringLiteral("sendRestPwdVCodeEncode failed: %1").arg(error.description),
                                    TRVLogs::TagPage);
             if (!self)
                 return;
             self->tobecomeNormal();
             CTToast::toast(TRVLocalized(QStringLiteral("VCodeSendFailed")));
         });
}

void TRVMainResetPwdController::openCountdown()
{
    // A second success while the countdown runs does not restart it.
    if (m_countdowning)
        return;
    m_countdowning = true;
    // Created on first use and reused by later resends.
    if (!m_countdown)
        m_countdown = new TRVCountdown(this);
    // Ticks 1..60 show 60..1; the 61st (60 s after the start) gives the button back.
    m_countdown->start(1000, kCountdownSeconds + 1, TRVCountdown::FirstTick::AtOnce, [this](int n) {
        if (n <= kCountdownSeconds) {
            QString text = TRVLocalized(QStringLiteral("ReSend"));
            // The "%d" in the localized text becomes the seconds left: tick 1 shows 60 and tick 60
            // shows 1.
            m_sendMsgButton->setTitle(text.replace(QStringLiteral("%d"), QString::number(kCountdownSeconds + 1 - n)));
            return;
        }
        // Clearing this is what lets startSending accept a new send.
        m_countdowning = false;
        m_sendMsgButton->setTitle(TRVLocalized(QStringLiteral("ReSendStr")));
        m_sendMsgButton->setButtonState(TRVAnswerButtonStateNormal);
        m_sendMsgButton->setEnabled(true);
    });
}

void TRVMainResetPwdController::enableCloseWindow(bool on)
{
    // While off, the sheet cannot be closed and Confirm cannot be pressed again.
    m_cancelButton->setEnabled(on);
    m_closeButton->setEnabled(on);
    if (on)
        updateConfirm();  // what the fields hold now (they stay editable meanwhile)
    else
        setConfirmEnabled(false);
}

void TRVMainResetPwdController::onConfirmClick()
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLogs::logLevelInfo(QStringLiteral("ChangePwdDoCommit"), TRVLogs::TagPage);
    // Locked before posting, so a double click cannot send two change requests.
    enableCloseWindow(false);
    QPointer<TRVMainResetPwdController> self(this);
    // Uses the masked twin's text, which equals the clear one.
    post({{QStringLiteral("VCode"), m_vcodeLabel->text()},
          {QStringLiteral("mobile"), m_accountLabel->text()},
          {QStringLiteral("NewPassword"), m_maskField->text()}},
         QStringLiteral("user/restPassword"),
         [self](const QVariant &reply) {
             if (!self)
                 return;
             // Unlocked first, so every reply path, errors included, gives the controls back.
             self->enableCloseWindow(true);
             const QVariantMap r = reply.toMap();
             const std::optional<qint64> read = RequestModel::codeOf(reply);
             const bool isNumber = bool(read);
             const qint64 code = read.value_or(RequestModel::kNoCode);
             if (!isNumber) {  // not the service's answer: as a transport failure
                 CTToast::toast(ErrorUtil::exchangeError(-10006).value_or(TRVLocalized(QStringLiteral("VCodeSendFailed"))));
                 return;
             }
             if (code == 0) {
                 CTToast::toast(TRVLocalized(QStringLiteral("PwdResetSuccess")));
                 // The sign-out follows even when the sheet was closed meanwhile: the scheduler's
                 // guard is the session manager, not the sheet.
                 Scheduler::instance().after(kSignOutDelayMs, &TRVLoginManager::sharedManager(), [self] {
                     // Closes the sheet only if it still exists and is open; the sign-out follows
                     // in either case.
                     if (self && !self->m_closed)
                         self->onCancelClick();
                     TRVLoginManager::sharedManager().logoutAndClearLogin();
                 });
                 return;
             }
             // The mapped error text is preferred over the service's Message; the code is appended
             // in brackets, and nothing is shown when both texts are empty.
             const QString text = ErrorUtil::exchangeError(code).value_or(r.value(QStringLiteral("Message")).toString());
             if (!text.isEmpty())
                 CTToast::toast(QStringLiteral("%1(%2)").arg(text).arg(code));
         },
         [self](const TRVHttpError &error) {
             TRVLogs::logLevelError(QStringLiteral("restPassword failed: %1").arg(error.description), TRVLogs::TagPage);
             if (!self)
                 return;
             self->enableCloseWindow(true);
             // A cancelled request shows no toast.
             if (error.code == TRVHttpError::Cancelled)
                 return;
             CTToast::toast(ErrorUtil::exchangeError(-10006).value_or(TRVLocalized(QStringLiteral("VCodeSendFailed"))));
         });
}

void TRVMainResetPwdController::onCancelClick()
{
    TRV_ASSERT_MAIN_THREAD();
    // Makes closing idempotent: Cancel, close, onBack and the delayed success path may all reach
    // here.
    if (m_closed)
        return;
    m_closed = true;
    // The block is taken out before dismissing, so it runs at most once even if the dismissal or
    // the block calls back in here.
    auto block = std::exchange(m_backBlock, {});
    TRVPresentation::dismissController(this);
    if (block)
        block();
}
