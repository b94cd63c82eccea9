/*
 * The password-reset page, with rows for mobile number, SMS code and new password, plus a submit
 * button. Every edit filters its field and recomputes whether submit is enabled. Send-code
 * validates the number and hands the request to TRVPwdLoginController::sendCodeRequest. Submit
 * posts VCode, mobile and NewPassword to user/restPassword; a Code of 0 toasts and dismisses the
 * page after kDismissDelayMs, and any other Code shows text with the code. An application-wide
 * event filter tracks the focused field and handles Tab (cycles the fields by their "tag") and
 * Return (focuses the first empty field, or submits), but only while this page is on top.
 */
#include "login/TRVNewPwdController.h"

#include "core/ErrorUtil.h"
#include "core/RequestModel.h"
#include "core/TRVMeetingService.h"
#include "core/HostStorage.h"
#include "core/StringValidate.h"
#include "login/TRVJoinStartViewController.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {
// Every log line of this page goes under TagPage.
void logNewPwd(const QString &text) { TRVLogs::logLevelInfo(text, TRVLogs::TagPage); }
/// What a reset that reached no answer says.
QString transportFailureText() { return ErrorUtil::exchangeError(-10006).value_or(TRVLocalized(QStringLiteral("VCodeSendFailed"))); }
}  // namespace

TRVNewPwdController::TRVNewPwdController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVNewPwdController"));
    // The page has the sign-in page's size, so it fills the area it is presented over.
    resize(TRVPwdLoginController::kWidth, TRVPwdLoginController::kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    // The logo named by the localised "newlogo_img", centred, top 60; the gear at the top right.
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("newlogo_img"));
    const QPixmap logo = TRVImages::imageNamed(TRVLocalized(QStringLiteral("newlogo_img")));
    m_logo->setPixmap(logo);
    // The size is in device-independent pixels: a 240 x 64 pixmap at ratio 2 gives 120 x 32, and a
    // missing image also reserves 120 x 32. The x position is (width - 120) / 2.
    const QSize logoSize = logo.isNull() ? QSize(120, 32) : logo.size() / logo.devicePixelRatio();
    m_logo->setGeometry((width() - logoSize.width()) / 2, 60, logoSize.width(), logoSize.height());
    m_settingButton = new TRVAnswerButton(this);
    m_settingButton->setObjectName(QStringLiteral("settingButton"));
    // The same gear image serves the normal, hover and selected states.
    for (auto set : {&TRVAnswerButton::setNormalImage, &TRVAnswerButton::setHoverImage, &TRVAnswerButton::setSelectedImage})
        (m_settingButton->*set)(TRVImages::imageNamed(QStringLiteral("public_setting_normal")));
    m_settingButton->updateButtonApperaceWithState(TRVAnswerButtonStateNormal);  // shown before any hover
    m_settingButton->setGeometry(width() - 12 - 20, 10, 20, 20);
    connect(m_settingButton, &QPushButton::clicked, this, [this] { settingAction(m_settingButton); });
    m_phoneCell = new TRVPhoneTextField(this);
    // The three rows are 52 pixels tall, stacked at y 110, 162 and 214.
    m_phoneCell->setGeometry(45, 110, 260, 52);
    m_vcodeCell = new TRVVcodeCellView(this);
    m_vcodeCell->setGeometry(45, 162, 260, 52);
    m_pwdCell = new TRVNewPwdCellView(this);
    m_pwdCell->setGeometry(45, 214, 260, 52);
    m_commitView = new TRVCommitCellView(this);
    m_commitView->setGeometry(50, 276, 250, 131);
    m_commitView->commitButton()->setTitle(TRVLocalized(QStringLiteral("Submit")));
    m_rule = new QLabel(TRVLocalized(QStringLiteral("PwdRole")), this);
    m_rule->setWordWrap(true);
    m_rule->setToolTip(m_rule->text());
    m_rule->setStyleSheet(QStringLiteral("font-size:11px;color:gray;"));
    m_rule->setGeometry(50, 345, 250, 60);
    m_back = newBackButton(this, QRect(16, 3, 24, 24));
    connect(m_back, &QPushButton::clicked, this, [this] { backAction(); });
    connect(m_commitView->commitButton(), &QPushButton::clicked, this, [this] { onCommitClick(); });
    connect(m_vcodeCell->sendMsgButton(), &QPushButton::clicked, this, [this] { onSendMsgClick(); });
    connect(m_pwdCell->showClearButton(), &QPushButton::clicked, this, [this] { onShowClearClick(); });
    // textEdited is not emitted by setText, so rewriting the field here does not run this handler
    // again. The field is rewritten only when the filter changed something, which leaves the caret
    // alone during ordinary typing.
    connect(accountTextField(), &QLineEdit::textEdited, this, [this] {
        const QString kept = TRVJoinStartViewController::filteredMobile(accountTextField()->text());
        if (kept != accountTextField()->text())
            accountTextField()->setText(kept);
        _resetCmtBtnState();
    });
    connect(vcodeField(), &QLineEdit::textEdited, this, [this] {
        // Whitespace is dropped, the text is passed through limitString, and at most 6 characters
        // are kept.
        const QString kept = StringValidate::limitString(StringValidate::removeWhitespace(vcodeField()->text())).left(6);
        if (kept != vcodeField()->text())
            vcodeField()->setText(kept);
        _resetCmtBtnState();
    });
    // The secure and clear password fields share one handler, which keeps the two equal.
    for (QLineEdit *f : {static_cast<QLineEdit *>(m_pwdCell->secureField()), static_cast<QLineEdit *>(m_pwdCell->clearField())})
        connect(f, &QLineEdit::textEdited, this, [this, f] { onPasswordEdited(f); });
    // Tags run from kMobileTag (mobile) to kMobileTag + 2, and both password fields share + 2.
    // _exchangeFirstResponder turns a tag into an index into allFields().
    accountTextField()->setProperty("tag", kMobileTag);
    vcodeField()->setProperty("tag", kMobileTag + 1);
    m_pwdCell->secureField()->setProperty("tag", kMobileTag + 2);
    m_pwdCell->clearField()->setProperty("tag", kMobileTag + 2);
    // Before any focus event arrives, Tab starts from the mobile field.
    m_currentField = accountTextField();
    _resetCmtBtnState();
    // The filter is application-wide so that focus and key events of the child fields reach
    // eventFilter; the destructor removes it.
    qApp->installEventFilter(this);
}

TRVNewPwdController::~TRVNewPwdController() { qApp->removeEventFilter(this); }

void TRVNewPwdController::setDataDic(const QVariantMap &dic)
{
    // A missing or empty "newPwdAcoountKey" value leaves the mobile field as it is.
    const QString mobile = dic.value(QStringLiteral("newPwdAcoountKey")).toString();
    if (!mobile.isEmpty())
        accountTextField()->setText(mobile);
    _resetCmtBtnState();
}

TRVTextField *TRVNewPwdController::accountTextField() const { return m_phoneCell->phoneTextField(); }
TRVTextField *TRVNewPwdController::vcodeField() const { return m_vcodeCell->vcodeField(); }
QString TRVNewPwdController::message() const { return m_commitView->errorTextField()->text(); }

QList<QLineEdit *> TRVNewPwdController::allFields() const
{
    // The password entry is whichever of the two fields is visible, so Tab and Return act on the
    // one the user sees.
    QLineEdit *pwd = m_pwdCell->clearField()->isVisibleTo(m_pwdCell) ? static_cast<QLineEdit *>(m_pwdCell->clearField())
                                                                       : static_cast<QLineEdit *>(m_pwdCell->secureField());
    return {accountTextField(), vcodeField(), pwd};
}

void TRVNewPwdController::setMessage(const QString &text)
{
    // Empty text hides the error line instead of showing a blank one.
    if (text.isEmpty())
        m_commitView->hideError();
    else
        m_commitView->showError(text);
}

void TRVNewPwdController::onPasswordEdited(QLineEdit *field)
{
    // Whitespace is removed and the text is capped at 20 characters. The result is copied into
    // both fields, so the secure field always holds the password that validation and submit read.
    const QString kept = StringValidate::removeWhitespace(field->text()).left(20);
    for (QLineEdit *twin : {static_cast<QLineEdit *>(m_pwdCell->secureField()), static_cast<QLineEdit *>(m_pwdCell->clearField())})
        if (twin->text() != kept)
            twin->setText(kept);
    _resetCmtBtnState();
}

void TRVNewPwdController::onShowClearClick()
{
    TRVAnswerButton *b = m_pwdCell->showClearButton();
    // The button's selected state decides whether the clear field is shown.
    b->setSelected(!b->selected());
    m_pwdCell->showClear(b->selected());
}

void TRVNewPwdController::_resetCmtBtnState()
{
    // The code must be exactly 6 ASCII letters or digits: "A5B7C9" passes, while "12345" or "12
    // 345" fail. Every call also hides any error shown earlier.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const bool on = StringValidate::passwordValidate(m_pwdCell->secureField()->text()) &&
                    StringValidate::mobileNumValidate(accountTextField()->text()) && code.match(vcodeField()->text()).hasMatch();
    m_commitView->commitButton()->setButtonState(on ? 0 : 4);
    m_commitView->hideError();
}

void TRVNewPwdController::onSendMsgClick(QObject *)
{
    const QString mobile = accountTextField()->text();
    if (!StringValidate::mobileNumValidate(mobile)) {
        // An empty number gives InputMobile and a malformed one gives MobileFormatError; the send
        // button is returned to normal in both cases.
        setMessage(TRVLocalized(mobile.isEmpty() ? QStringLiteral("InputMobile") : QStringLiteral("MobileFormatError")));
        m_vcodeCell->tobecomeNormal();
        return;
    }
    // When startSending returns false, no request goes out.
    if (!m_vcodeCell->startSending())
        return;
    QPointer<TRVNewPwdController> self(this);
    // The body is built with the false flag of codeRequestBody, error text goes to this page's
    // error line, and the last callback clears the stored login error through
    // HostStorage::RemoveLoginError.
    TRVPwdLoginController::sendCodeRequest(
        this, m_vcodeCell, [self](const QString &text) { self->setMessage(text); },
        TRVPwdLoginController::codeRequestBody(mobile, false), QStringLiteral("user/sendRestPwdVCodeEncode"),
        QStringLiteral("sendResetVcode"), [] { HostStorage::RemoveLoginError(); });
}

void TRVNewPwdController::onCommitClick(QObject *)
{
    // While HostStorage::Knetwork() is true, only the LN_Http_proxy_1001 text is shown and nothing
    // is posted.
    if (HostStorage::Knetwork()) {
        setMessage(TRVLocalized(QStringLiteral("LN_Http_proxy_1001")));
        return;
    }
    logNewPwd(QStringLiteral("NewPwdDoCommit"));
    const QString mobile = accountTextField()->text();
    if (!StringValidate::mobileNumValidate(mobile)) {
        logNewPwd(QStringLiteral("NewPwdMobileFormatError"));
        setMessage(TRVLocalized(QStringLiteral("MobileFormatError")));
        return;
    }
    const QString password = m_pwdCell->secureField()->text();
    // An invalid password returns after logging and shows no message.
    if (!StringValidate::passwordValidate(password)) {
        logNewPwd(QStringLiteral("NewPwdFormatError"));
        return;
    }
    QPointer<TRVNewPwdController> self(this);
    TRVPwdLoginController::postRequest(
        {{QStringLiteral("VCode"), vcodeField()->text()}, {QStringLiteral("mobile"), mobile}, {QStringLiteral("NewPassword"), password}},
        QStringLiteral("user/restPassword"),
        [self](const QVariant &reply) {
            // The page may have been destroyed while the request ran, so the reply is dropped when
            // self is null.
            if (!self)
                return;
            const QVariantMap r = reply.toMap();
            const std::optional<qint64> read = RequestModel::codeOf(reply);
            // A reply without a readable Code is treated as a failure, never as a finished reset.
            if (!read) {
                // Not the service's answer (no readable Code): a failure, never the reset done.
                TRVLogs::logLevelError(QStringLiteral("user/restPassword: reply without a readable Code"), TRVLogs::TagPage);
                self->setMessage(TRVMeetingService::unreadableReplyText(reply, transportFailureText()));
                return;
            }
            const qint64 code = *read;
            if (code == 0) {
                CTToast::toast(TRVLocalized(QStringLiteral("PwdResetSuccess")));
                // The dismissal waits kDismissDelayMs, so the toast is seen first, and runs only
                // if the page is still presented by then.
                Scheduler::instance().after(kDismissDelayMs, self, [self] {
                    if (TRVPresentation::presentingViewController(self)) {
                        TRVPresentation::dismissController(self);
                        logNewPwd(QStringLiteral("TRVNewPwdVcDismiss"));
                    }
                });
                return;
            }
            // The text comes from ErrorUtil for this code, else from the reply's Message, and is
            // shown as "text(code)": Message "Bad code" with Code 12 shows "Bad code(12)". With
            // empty text nothing is shown.
            const QString text = ErrorUtil::exchangeError(code).value_or(r.value(QStringLiteral("Message")).toString());
            if (!text.isEmpty())
                self->setMessage(QStringLiteral("%1(%2)").arg(text).arg(code));
        },
        [self](const TRVHttpError &error) {
            // Cancelled requests stay silent; other failures are logged even when the page is
            // gone.
            if (error.code == TRVHttpError::Cancelled)
                return;
            TRVLogs::logLevelError(error.description, TRVLogs::TagPage);
            if (self)
                self->setMessage(transportFailureText());
        });
}

void TRVNewPwdController::settingAction(QObject *)
{
    if (m_settingPage)
        return;
    // The SettingDone block is empty because this page never hides its gear.
    QWidget *page = TRVLoginPages::newSettingViewCtroller([] {});
    if (!page)
        return;
    page->setGeometry(rect());
    m_settingPage = page;
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

void TRVNewPwdController::backAction(QObject *) { TRVPresentation::dismissController(this); }

bool TRVNewPwdController::isTopPage() const
{
    // A hidden page is never on top. Neither is a page with a visible direct child that this page
    // presented.
    if (!isVisible())
        return false;
    // Nothing presented over this page.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && TRVPresentation::presentingViewController(w) == this)
            return false;
    return true;
}

bool TRVNewPwdController::eventFilter(QObject *watched, QEvent *event)
{
    // Focus in any field of allFields() records it as the current field. Only key presses in line
    // edits inside this page go further.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && allFields().contains(qobject_cast<QLineEdit *>(watched)))
        m_currentField = static_cast<QLineEdit *>(watched);
    if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit *>(watched) || !isAncestorOf(static_cast<QWidget *>(watched)))
        return false;
    // While something is presented over this page, its keys are left alone.
    if (!isTopPage()) {
        TRVLogs::logLevelInfo(QStringLiteral("keys: not the top page"), TRVLogs::TagPage);
        return false;
    }
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Tab) {
        // The field's own handling may move the focus first: act from the field of the key press.
        QPointer<QLineEdit> from = m_currentField;
        Scheduler::instance().async(this, [this, from] {
            m_currentField = from;
            _exchangeFirstResponder();
        });
    }
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Scheduler::instance().async(this, [this] { _returnKeyClick(); });
    // Returning false lets the field handle every key as usual.
    return false;
}

void TRVNewPwdController::focus(QLineEdit *field)
{
    if (auto *f = qobject_cast<TRVTextField *>(field))
        f->becomeFirstResponder();
    else
        field->setFocus();
    m_currentField = field;
}

void TRVNewPwdController::_exchangeFirstResponder()
{
    const QList<QLineEdit *> fields = allFields();
    // Tracing the tags: the code field (kMobileTag + 1) gives index 1 < 2, so focus moves to the
    // password. The password (+ 2) gives 2 < 2, false, so focus wraps to the mobile field. With no
    // current field the count starts from mobile, so focus moves to the code field.
    const int t = m_currentField ? m_currentField->property("tag").toInt() : kMobileTag;
    if (t - kMobileTag < fields.size() - 1)
        focus(fields.at(t - kMobileTag + 1));
    else
        focus(fields.first());
}

void TRVNewPwdController::_returnKeyClick()
{
    logNewPwd(QStringLiteral("NewPwd:returnKey"));
    // The first empty field, in the order mobile, code, password, gets the focus. When all three
    // are filled the page submits, and onCommitClick still validates them.
    for (QLineEdit *f : allFields())
        if (f->text().isEmpty()) {
            focus(f);
            return;
        }
    onCommitClick();
}
