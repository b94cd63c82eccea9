/*
 * A registration page in the sign-in window: a phone number, an SMS code, an agreement box and a
 * contact line, sized like the password sign-in page. Every edit filters its field and recomputes
 * the commit button, and Return, Enter and Tab reach the page through an application-wide event
 * filter. Asking for a code validates the number, opens the picture-verification dialog and sends
 * its answer with TRVPwdLoginController's code request. Committing validates, asks for the
 * agreement if it is not ticked, and starts a type-2 sign-in. onLoginReturn then enters the main
 * window, shows a failure, or opens the real-name dialog.
 */
#include "login/TRVRegitsterController.h"

#include "account/AuthenticationQRCodeView.h"
#include "account/FraudWarningView.h"
#include "account/GraphicVerificationView.h"
#include "platform/NotificationCenter.h"
#include "account/TermsAndPolicyView.h"
#include "core/HostStorage.h"
#include "core/StringValidate.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVJoinStartViewController.h"
#include "login/TRVLoginPages.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVDevice.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLinkLabel.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {
void logRegister(const QString &text) { TRVLogs::logLevelInfo(text, TRVLogs::TagPage); }
}  // namespace

QString TRVRegitsterController::agreementHtml()
{
    // "termsAndPolicyText" with "policyText" and "termsText" linked to the service's pages in the
    // service language; light grey text, links in the theme colour.
    const QString base = TRVLoginManager::sharedManager().configInfoModel() ? TRVLoginManager::sharedManager().configInfoModel()->app
                                                                           : QString();
    // The language string is appended as the query part of both links as it comes.
    const QString language = TRVDevice::jsFommartLanguage();
    // Without a configuration model the base is empty, so both links start at "/app/…".
    const QList<TRVLinkLabel::Link> links = {
        {TRVLocalized(QStringLiteral("policyText")), QStringLiteral("%1/app/privacy?%2").arg(base, language)},
        {TRVLocalized(QStringLiteral("termsText")), QStringLiteral("%1/app/terms?%2").arg(base, language)},
    };
    return TRVLinkLabel::linkedHtml(TRVLocalized(QStringLiteral("termsAndPolicyText")), links, QColor(0xAA, 0xAA, 0xAA),
                                    TRVColor::mainThemeColor());
}

QString TRVRegitsterController::contactHtml()
{
    // "CallUs" and the hotline: the hotline in the theme colour but its 13th character (the
    // separator of its two numbers) in the grey of the caption.
    const QString hotline = Bundle::mainBundle().infoValue(QStringLiteral("CUSTOMER_SERVICE_TEL")).toString();
    const QString grey = TRVColor::mainFontGrayColor().name();
    const QString blue = TRVColor::mainThemeColor().name();
    // An empty piece yields no span at all, so a missing caption or hotline adds no empty markup;
    // the text is HTML-escaped before it is wrapped.
    auto span = [](const QString &colour, const QString &text) {
        return text.isEmpty() ? QString() : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, text.toHtmlEscaped());
    };
    // For a 25-character hotline, characters 0–11 are blue, 12 is grey and 13–24 are blue. A
    // hotline of 12 characters or fewer yields only the first blue span.
    return span(grey, TRVLocalized(QStringLiteral("CallUs"))) + span(blue, hotline.left(12)) + span(grey, hotline.mid(12, 1))
           + span(blue, hotline.mid(13));
}

TRVRegitsterController::TRVRegitsterController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVRegitsterController"));
    // Takes the sign-in page's fixed size, so the presented page covers it exactly.
    resize(TRVPwdLoginController::kWidth, TRVPwdLoginController::kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    m_title = new QLabel(TRVLocalized(QStringLiteral("RegUser")), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size:22px;color:#333333;"));
    m_title->setGeometry(0, 42, width(), 50);
    m_phoneCell = new TRVPhoneTextField(this);
    m_phoneCell->setGeometry(45, 110, 260, 52);
    m_vcodeCell = new TRVVcodeCellView(this);
    m_vcodeCell->setGeometry(45, 162, 260, 52);
    m_agreeCell = new TRVRegisterAgreementCell(this);
    m_agreeCell->setGeometry(45, 224, 260, 65);
    m_agreeCell->detailLabel()->setText(agreementHtml());
    m_contactLabel = new QLabel(this);
    m_contactLabel->setObjectName(QStringLiteral("contactLabel"));
    m_contactLabel->setTextFormat(Qt::RichText);
    m_contactLabel->setAlignment(Qt::AlignCenter);
    m_contactLabel->setStyleSheet(QStringLiteral("font-size:12px;"));
    m_contactLabel->setText(contactHtml());
    m_contactLabel->setGeometry(0, height() - 40, width(), 20);
    // Starts unticked; onCommitClick treats every state other than 3 as not agreed.
    m_agreeCell->agreeButton()->setButtonState(0);
    m_commitView = new TRVCommitCellView(this);
    m_commitView->setGeometry(50, 295, 250, 71);
    m_commitView->commitButton()->setTitle(TRVLocalized(QStringLiteral("RegisterVerify")));
    m_back = newBackButton(this, QRect(16, 5, 24, 24));
    connect(m_back, &QPushButton::clicked, this, [this] { backAction(); });
    connect(m_commitView->commitButton(), &QPushButton::clicked, this, [this] { onCommitClick(); });
    connect(m_vcodeCell->sendMsgButton(), &QPushButton::clicked, this, [this] { onSendMsgClick(); });
    // The box toggles itself (styleCheckBox); the page follows its state.
    connect(agreeButton(), &QPushButton::clicked, this, [this] { _resetCmtBtnState(); });
    // Only rewritten when filtering changed the text, so ordinary typing does not have its cursor
    // moved by setText.
    connect(accountTextField(), &QLineEdit::textEdited, this, [this] {
        const QString kept = TRVJoinStartViewController::filteredMobile(accountTextField()->text());
        if (kept != accountTextField()->text())
            accountTextField()->setText(kept);
        _resetCmtBtnState();
    });
    connect(vcodeField(), &QLineEdit::textEdited, this, [this] {
        // Whitespace is removed before the six-character cap, so a pasted "12 34 56 78" is cut
        // after its first six remaining characters.
        const QString kept = StringValidate::limitString(StringValidate::removeWhitespace(vcodeField()->text())).left(6);
        if (kept != vcodeField()->text())
            vcodeField()->setText(kept);
        _resetCmtBtnState();
    });
    // Runs once with empty fields, so the button starts in state 4.
    _resetCmtBtnState();
    qApp->installEventFilter(this);  // one filter for the page's life
    // The anti-fraud notice, over the page's window once the page has been laid out.
    Scheduler::instance().after(kFraudWarningDelayMs, this, [this] { FraudWarningView::showOver(this, m_commitView->commitButton()); });
}

// Undoes the application filter installed in the constructor and drops any notification observers
// registered for this page.
TRVRegitsterController::~TRVRegitsterController()
{
    qApp->removeEventFilter(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The page's fields belong to its cells; these accessors read through to them.
TRVTextField *TRVRegitsterController::accountTextField() const { return m_phoneCell->phoneTextField(); }
TRVTextField *TRVRegitsterController::vcodeField() const { return m_vcodeCell->vcodeField(); }
TRVAnswerButton *TRVRegitsterController::agreeButton() const { return m_agreeCell->agreeButton(); }
// Reads the commit view's error line, which setMessage fills or hides.
QString TRVRegitsterController::message() const { return m_commitView->errorTextField()->text(); }

void TRVRegitsterController::setMessage(const QString &text)
{
    // An empty text hides the error line rather than showing a blank one.
    if (text.isEmpty())
        m_commitView->hideError();
    else
        m_commitView->showError(text);
}

// Created on first use, sized to the page at that moment, and hidden until hubShow.
TRVCustomHub *TRVRegitsterController::hub()
{
    if (!m_hub) {
        m_hub = new TRVCustomHub(this);
        m_hub->setGeometry(rect());
        m_hub->hide();
    }
    return m_hub;
}

void TRVRegitsterController::_resetCmtBtnState()
{
    // State 2 only for a valid mobile number with a non-empty code; otherwise state 4. The error
    // line is cleared too, so any edit removes an old message.
    const bool on = StringValidate::mobileNumValidate(accountTextField()->text()) && !vcodeField()->text().isEmpty();
    m_commitView->commitButton()->setButtonState(on ? 2 : 4);
    m_commitView->hideError();
}

// True while another visible top-level widget is parented inside this page's window; deferred keys
// are then ignored so they do not act behind a dialog.
bool TRVRegitsterController::hasChildWindows() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window() && w->isVisible() && w->parentWidget() && w->parentWidget()->window() == window())
            return true;
    return false;
}

bool TRVRegitsterController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every object's events in the application; only key presses on line edits of
    // this visible page count.
    if (event->type() != QEvent::KeyPress || !isVisible() || !qobject_cast<QLineEdit *>(watched))
        return false;
    auto *field = static_cast<QWidget *>(watched);
    if (field->window() != window() || !isAncestorOf(field))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Read at press time because the deferred step runs after focus may already have moved. The
    // field receiving the key counts as the mobile field when it is that field.
    const bool mobileMarked = TRVTextFieldHelper::isFirstResponder_(accountTextField()) || field == accountTextField();
    // The action is deferred so the key event finishes first, and the filter always returns false
    // so the field still receives the key. Tab moves from the mobile field to the code field and
    // from anywhere else back to the mobile field.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)
        Scheduler::instance().async(this, [this, key, mobileMarked] {
            if (hasChildWindows())
                return;
            if (key != Qt::Key_Tab)
                _returnKeyClick();
            else if (mobileMarked)
                vcodeField()->becomeFirstResponder();
            else
                accountTextField()->becomeFirstResponder();
        });
    return false;
}

// Focuses the first empty field and commits only when both are filled; onCommitClick does the
// validation.
void TRVRegitsterController::_returnKeyClick()
{
    if (accountTextField()->text().isEmpty())
        accountTextField()->becomeFirstResponder();
    else if (vcodeField()->text().isEmpty())
        vcodeField()->becomeFirstResponder();
    else
        onCommitClick();
}

void TRVRegitsterController::onSendMsgClick(QObject *)
{
    logRegister(QStringLiteral("Register onSendMsgClick"));
    // Clearing focus in this window ends any editing before the checks read the fields.
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    // While HostStorage::Knetwork() is true no dialog opens and the send-failure text shows.
    if (HostStorage::Knetwork()) {
        setMessage(TRVLocalized(QStringLiteral("VCodeSendFailed")));
        return;
    }
    const QString mobile = accountTextField()->text();
    // An empty number reads "InputMobile" and a malformed one "MobileFormatError"; the code row is
    // put back to normal in both cases.
    if (!StringValidate::mobileNumValidate(mobile)) {
        setMessage(TRVLocalized(mobile.isEmpty() ? QStringLiteral("InputMobile") : QStringLiteral("MobileFormatError")));
        m_vcodeCell->tobecomeNormal();
        return;
    }
    // The dialog can outlive the page; when the page is gone its answer is reported as -1, as
    // sendCode does when nothing was sent.
    QPointer<TRVRegitsterController> self(this);
    m_cover = GraphicVerificationView::askOver(
        this, [self, mobile](const QString &key, const QString &code, GraphicVerificationView::Done done) {
            if (self)
                self->sendCode(mobile, key, code, std::move(done));
            else if (done)
                done(-1);
        });
}

void TRVRegitsterController::sendCode(const QString &mobile, const QString &graphicKey, const QString &graphicCode,
                                      std::function<bool(int code)> done)
{
    // When the row refuses to start sending, the dialog hears -1 and nothing is posted.
    if (!m_vcodeCell->startSending()) {
        if (done)
            done(-1);  // nothing sent: the dialog closes
        return;
    }
    // The form includes the device UUID, plus the dialog's picture key and answer.
    QVariantMap body = TRVPwdLoginController::codeRequestBody(mobile, true);
    body.insert(QStringLiteral("GraphicKey"), graphicKey);
    body.insert(QStringLiteral("GraphicCode"), graphicCode);
    QPointer<TRVRegitsterController> self(this);
    // The dialog's callback is passed as the outcome hook, so it hears the reply code first and
    // can suppress the message after a wrong picture answer. Replies are logged as
    // "sendRigisterVcode:<code>".
    TRVPwdLoginController::sendCodeRequest(
        this, m_vcodeCell, [self](const QString &text) { self->setMessage(text); }, body,
        QStringLiteral("user/SendRegVCodeEncode"), QStringLiteral("sendRigisterVcode"), {}, std::move(done));
}

void TRVRegitsterController::onCommitClick(QObject *)
{
    logRegister(QStringLiteral("onCommitClick"));
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    // Clears the stored sign-in error before a new attempt.
    HostStorage::RemoveLoginError();
    if (HostStorage::Knetwork()) {
        // While Knetwork() is true a type-1 record with code -1 is built, so this case takes the
        // same failure display as a failed sign-in.
        TRVLoginCallbackInfo r(-1, TRVLocalized(QStringLiteral("LN_Http_proxy_1001")));
        onLoginReturn(1, &r);
        return;
    }
    // The page becomes the login manager's delegate before validation, so it is in place for the
    // attempt below.
    TRVLoginManager::sharedManager().setDelegate(this, this);
    const QString mobile = accountTextField()->text();
    if (!StringValidate::mobileNumValidate(mobile)) {
        logRegister(QStringLiteral("registerMobileFormatError"));
        setMessage(TRVLocalized(QStringLiteral("MobileFormatError")));
        return;
    }
    // Only state 3 counts as agreed. Otherwise the privacy dialog opens; confirming ticks the box
    // and signs up with the number captured at the click, while the code is read when signUp runs.
    if (agreeButton()->buttonState() != 3) {
        auto *dialog = new PrivacyAgreementView(window());
        QPointer<TRVRegitsterController> self(this);
        dialog->confirmBlock = [self, mobile] {
            if (!self)
                return;
            self->agreeButton()->setButtonState(3);
            self->signUp(mobile);
        };
        dialog->show();
        return;
    }
    signUp(mobile);
}

void TRVRegitsterController::signUp(const QString &mobile)
{
    // Type-2 sign-in record: the mobile number as account and the SMS code as access. The
    // manager's start result goes to the hub after it is shown.
    auto info = TRVLoginInfo::initialWith(2);
    info->account = mobile;
    info->access = vcodeField()->text();
    const bool started = TRVLoginManager::sharedManager().loginWithInfo(info);
    hub()->hubShow();
    hub()->settleAfterSignIn(started);
}

void TRVRegitsterController::onForgetPasswordClick(QObject *)
{
    // The new-password page is prefilled with the typed number under "newPwdAcoountKey" and
    // presented over this page's whole area.
    auto *page = new TRVNewPwdController;
    page->setDataDic({{QStringLiteral("newPwdAcoountKey"), accountTextField()->text()}});
    page->setGeometry(rect());
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

void TRVRegitsterController::backAction(QObject *)
{
    // Clears the leave-current-view flag before the page is dismissed.
    TRVLoginManager::sharedManager().setLeaveCurrentView(false);
    TRVPresentation::dismissController(this);
}

void TRVRegitsterController::onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel)
{
    switch (type) {
    // Type 0 enters the main window through enter, which clears the leave-current-view flag and
    // creates the window. When the password-change prompt is shown instead, the hub is cancelled
    // and the prompt's change action opens the new-password page.
    case 0: {
        // The first sign-in rule first: a record that asks for a new password gets the prompt.
        QPointer<TRVRegitsterController> self(this);
        auto enter = [] {
            TRVLoginManager::sharedManager().setLeaveCurrentView(false);
            TRVAppWindows::instance().creatWindow(TRVLoginPages::newMainWindow());
        };
        if (TRVFirstViewController::presentIfPasswordChangeDue(this, [self] { self->onForgetPasswordClick(); }, enter))
            hub()->cancleAction();
        else
            enter();
        break;
    }
    // A null record reads as code 0 with an empty message.
    case 1:
        // No reply of the service: the transport's own text, as on the sign-in page.
        if (msgModel && msgModel->transportFailure)
            setMessage(msgModel->msg);
        else
            setMessage(TRVPwdLoginController::replyCodeText(msgModel ? msgModel->code : 0, msgModel ? msgModel->msg : QString()));
        hub()->hubHidden();
        break;
    case 2:
        hub()->hubHidden();
        break;
    // The real-name dialog is tracked through m_authView and m_imDisconnectObserved; its callback
    // shows "OtherDeviceLoginedOrOffline" on this page.
    case 3:
        hub()->hubHidden();
        AuthenticationQRCodeView::showForSignIn(this, m_authView, m_imDisconnectObserved, [this] {
            setMessage(TRVLocalized(QStringLiteral("OtherDeviceLoginedOrOffline")));
        });
        break;
    // Result types other than 0–3 are ignored.
    default:
        break;
    }
}
