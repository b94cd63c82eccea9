/*
 * The phone check-in page for joining: phone and SMS-code fields, a terms agreement, a Next button
 * and a back button. Typed text is filtered as it is entered, and every change reruns
 * _resetCmtBtnState, which sets the Next button's state from both fields and the agreement.
 * Sending a code first asks a picture check through GraphicVerificationView, then posts the
 * encoded request; on success the page records the number and a login type taken from the reply.
 * Next requires that code to have been sent to the same number, shows the busy overlay and hands a
 * TRVLoginInfo to the login manager, waiting for SDK authorisation when needed. Results arrive
 * through onLoginReturn.
 */
#include "login/TRVJoinStartViewController.h"

#include "account/AuthenticationQRCodeView.h"
#include "account/ForbidRegisterViewController.h"
#include "account/FraudWarningView.h"
#include "account/GraphicVerificationView.h"
#include "account/TermsAndPolicyView.h"
#include "core/ErrorUtil.h"
#include "core/RequestModel.h"
#include "core/TRVMeetingService.h"
#include "core/HostStorage.h"
#include "core/StringValidate.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVLoginPages.h"
#include "login/TRVNewPwdController.h"
#include "login/TRVPwdLoginController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

namespace {
void logJoinStart(const QString &text) { TRVLogs::logLevelInfo(text, TRVLogs::TagPage); }
}  // namespace

// Keeps only ASCII digits, at most 11 of them, after removing whitespace: " 138-0013 8000x"
// becomes "13800138000".
QString TRVJoinStartViewController::filteredMobile(const QString &text)
{
    QString digits;
    for (const QChar c : StringValidate::removeWhitespace(text))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits.left(11);
}

TRVJoinStartViewController::TRVJoinStartViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVJoinStartViewController"));
    resize(TRVPwdLoginController::kWidth, TRVPwdLoginController::kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    // In English the terms view is 80 high instead of 60, and Next below it moves down with it.
    const bool en = TRVDevice::jsFommartLanguage() == QLatin1String("en-US");
    m_title = new QLabel(TRVLocalized(QStringLiteral("Entrance_Check_title")), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size:22px;color:#333333;"));
    m_title->setGeometry(0, 42, width(), 50);  // centred on the page (the design's 200 cuts longer titles)
    m_phoneCell = new TRVPhoneTextField(this);
    m_phoneCell->setGeometry(35, 100, width() - 70, 52);
    m_vcodeCell = new TRVVcodeCellView(this);
    m_vcodeCell->setGeometry(35, 152, width() - 70, 52);
    m_TAPView = new TermsAndPolicyView(this);
    m_TAPView->setGeometry(35, 214, width() - 70, en ? 80 : 60);
    m_TAPView->setJoinViewText();
    m_commitView = new TRVCommitCellView(this);
    // Next starts 11 below the terms view's bottom row: 214 + 60 - 1 + 11 = 284, or 304 in
    // English.
    m_commitView->setGeometry(35, m_TAPView->geometry().bottom() + 11, width() - 70, 71);
    m_commitView->commitButton()->setTitle(TRVLocalized(QStringLiteral("Next")));
    m_back = newBackButton(this, QRect(55 - 40, 3, 24, 24));
    m_version = new QLabel(TRVLocalized(QStringLiteral("VersionInfo")).arg(TRVDevice::fetchVersion()), this);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("font-size:12px;color:#999999;"));
    m_version->setGeometry((width() - 200) / 2, height() - 20 - 16, 200, 16);

    connect(m_back, &QPushButton::clicked, this, [this] { backAction(); });
    connect(m_commitView->commitButton(), &QPushButton::clicked, this, [this] { onCommitClick(); });
    connect(m_vcodeCell->sendMsgButton(), &QPushButton::clicked, this, [this] { onSendMsgClick(); });
    // setText does not emit textEdited, so the rewrite does not re-enter this handler; when the
    // filter changed nothing the text is left alone and the cursor stays put.
    connect(accountTextField(), &QLineEdit::textEdited, this, [this] {
        const QString kept = filteredMobile(accountTextField()->text());
        if (kept != accountTextField()->text())
            accountTextField()->setText(kept);
        _resetCmtBtnState();
    });
    connect(vcodeField(), &QLineEdit::textEdited, this, [this] {
        // The code field drops whitespace, passes through limitString and keeps at most six
        // characters.
        const QString kept = StringValidate::limitString(StringValidate::removeWhitespace(vcodeField()->text())).left(6);
        if (kept != vcodeField()->text())
            vcodeField()->setText(kept);
        _resetCmtBtnState();
    });
    // A tap on the terms view first tells TAPBlock, if set, the new agreement state, then
    // recomputes the Next button's state.
    m_TAPView->selectBlock = [this] {
        if (TAPBlock)
            TAPBlock(m_TAPView->agreed());
        _resetCmtBtnState();
    };
    _resetCmtBtnState();
    // The anti-fraud notice, over the page's window once the page has been laid out.
    Scheduler::instance().after(kFraudWarningDelayMs, this, [this] { FraudWarningView::showOver(this, m_commitView->commitButton()); });
}

TRVTextField *TRVJoinStartViewController::accountTextField() const { return m_phoneCell->phoneTextField(); }
TRVTextField *TRVJoinStartViewController::vcodeField() const { return m_vcodeCell->vcodeField(); }
QString TRVJoinStartViewController::message() const { return m_commitView->errorTextField()->text(); }

void TRVJoinStartViewController::setMessage(const QString &text)
{
    if (text.isEmpty())
        m_commitView->hideError();
    else
        m_commitView->showError(text);
}

void TRVJoinStartViewController::setIsTermAndPolicy(bool on)
{
    // The agree button's signals are blocked while the agreement is set from code, so only a
    // user's tap reaches its handlers; the Next state is recomputed here directly.
    const QSignalBlocker block(m_TAPView->agreeButton());
    m_TAPView->setAgreed(on);
    _resetCmtBtnState();
}

TRVCustomHub *TRVJoinStartViewController::hub()
{
    // Created on first use, sized to the page and hidden; only hubShow brings it up.
    if (!m_hub) {
        m_hub = new TRVCustomHub(this);
        m_hub->setGeometry(rect());
        m_hub->hide();
    }
    return m_hub;
}

void TRVJoinStartViewController::_resetCmtBtnState()
{
    const bool on = !accountTextField()->text().isEmpty() && !vcodeField()->text().isEmpty() && m_TAPView->agreed();
    m_commitView->commitButton()->setButtonState(on ? 2 : 4);
    // Any edit or agreement change also clears the error line.
    m_commitView->hideError();
}

void TRVJoinStartViewController::onSendMsgClick(QObject *)
{
    logJoinStart(QStringLiteral("Register onSendMsgClick"));
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    const QString mobile = accountTextField()->text();
    // An empty field shows "InputMobile" and a malformed one "MobileFormatError"; either way the
    // send button is reset and no picture check is asked.
    if (!StringValidate::mobileNumValidate(mobile)) {
        setMessage(TRVLocalized(mobile.isEmpty() ? QStringLiteral("InputMobile") : QStringLiteral("MobileFormatError")));
        m_vcodeCell->tobecomeNormal();
        return;
    }
    // While the countdown from an earlier send runs, the click does nothing.
    if (m_vcodeCell->Countdowning())
        return;
    QPointer<TRVJoinStartViewController> self(this);
    // The picture dialog calls back with its key and answer; if this page is gone by then, the
    // dialog gets done(-1), the same code as a transport failure.
    m_cover = GraphicVerificationView::askOver(
        this, [self, mobile](const QString &key, const QString &code, GraphicVerificationView::Done done) {
            if (self)
                self->sendCode(mobile, key, code, std::move(done));
            else if (done)
                done(-1);
        });
}

void TRVJoinStartViewController::sendCode(const QString &mobile, const QString &graphicKey, const QString &graphicCode,
                                          std::function<bool(int code)> done)
{
    QVariantMap body = TRVPwdLoginController::codeRequestBody(mobile, true);
    body.insert(QStringLiteral("GraphicKey"), graphicKey);
    body.insert(QStringLiteral("GraphicCode"), graphicCode);
    QPointer<TRVJoinStartViewController> self(this);
    TRVPwdLoginController::postRequest(
        body, QStringLiteral("user/sendDynamicVCodeEncode"),
        [self, mobile, done](const QVariant &reply) {
            const QVariantMap r = reply.toMap();
            const std::optional<qint64> read = RequestModel::codeOf(reply);
            if (!read) {
                // Not the service's answer: a failure as a transport one is (no code was sent).
                logJoinStart(QStringLiteral("sendRigisterVcode: reply without a readable Code"));
                if (done)
                    done(-1);
                if (!self)
                    return;
                self->m_vcodeCell->tobecomeNormal();
                self->setMessage(TRVMeetingService::unreadableReplyText(reply, TRVLocalized(QStringLiteral("VCodeSendFailed"))));
                return;
            }
            // Clamps the service's 64-bit code into an int: a value above INT_MAX becomes INT_MAX
            // instead of wrapping.
            const int code = int(qBound<qint64>(std::numeric_limits<int>::min(), *read, std::numeric_limits<int>::max()));
            logJoinStart(QStringLiteral("sendRigisterVcode:%1").arg(code));
            const bool taken = done && done(code);  // a wrong picture answer stays in the dialog
            if (!self)
                return;
            // When done took the code, the page only resets its send button and shows no message
            // of its own.
            if (taken) {
                self->m_vcodeCell->tobecomeNormal();
                return;
            }
            // Code 3040 presents the forbidden-registration page instead of an error line.
            if (code == 3040) {
                ForbidRegisterViewController::presentOver(self);
                return;
            }
            if (code != 0) {
                self->m_vcodeCell->tobecomeNormal();
                self->setMessage(TRVPwdLoginController::replyCodeText(code, r.value(QStringLiteral("Message")).toString()));
                return;
            }
            self->m_vcodeCell->startSending();
            self->m_isSendCode = true;
            self->m_sendMobile = mobile;
            self->setMessage(TRVLocalized(QStringLiteral("VCodeSendSuccess")));
            self->m_vcodeCell->openCountdown();
            bool isInt = false;
            const int data = r.value(QStringLiteral("Data")).toString().toInt(&isInt);
            // Data "2" gives login type 1; any other value, including a missing or non-numeric
            // Data, gives 2, which onCommitClick passes to TRVLoginInfo::initialWith.
            self->m_loginType = isInt && data == 2 ? 1 : 2;
        },
        [self, done](const TRVHttpError &error) {
            TRVLogs::logLevelError(QStringLiteral("sendRigisterVcodeError:%1").arg(error.code), TRVLogs::TagPage);
            if (done)
                done(-1);
            if (!self)
                return;
            self->m_vcodeCell->tobecomeNormal();
            self->setMessage(TRVLocalized(QStringLiteral("VCodeSendFailed")));
        });
}

void TRVJoinStartViewController::onCommitClick(QObject *)
{
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    // When Knetwork() is true the attempt is reported as a failure with code -1 through
    // onLoginReturn, before the code checks or the overlay.
    if (HostStorage::Knetwork()) {
        TRVLoginCallbackInfo r(-1, TRVLocalized(QStringLiteral("LN_Http_proxy_1001")));
        onLoginReturn(1, &r);
        return;
    }
    // Next needs a successful send to the number now in the field: changing the number after
    // sending gives "ErrorCode10504".
    if (!m_isSendCode || accountTextField()->text() != m_sendMobile) {
        setMessage(TRVLocalized(QStringLiteral("ErrorCode10504")));
        return;
    }
    hub()->hubShow();
    // Without SDK authorisation the sign-in is deferred on m_wait; onVexoSDKAuthReturn calls
    // m_wait.release() when the SDK answers.
    const bool waiting = !TRVSdkAuthWait::sdkAuthorized();
    if (waiting)
        m_wait.begin(this);
    TRVLoginManager::sharedManager().setDelegate(this, this);
    auto info = TRVLoginInfo::initialWith(m_loginType);
    if (!info)
        return;
    info->account = accountTextField()->text();
    info->access = vcodeField()->text();
    // Held by QPointer so a deferred sign-in that finishes after the page and its overlay are
    // deleted skips settleAfterSignIn.
    const QPointer<TRVCustomHub> overlay(hub());
    if (waiting)
        m_wait.then([info, overlay] {
            logJoinStart(QStringLiteral("auth success,do login"));
            const bool started = TRVLoginManager::sharedManager().loginWithInfo(info);
            if (overlay)
                overlay->settleAfterSignIn(started);
        });
    else
        overlay->settleAfterSignIn(TRVLoginManager::sharedManager().loginWithInfo(info));
}

void TRVJoinStartViewController::onForgetPasswordClick(QObject *)
{
    auto *page = new TRVNewPwdController;
    page->setDataDic({{QStringLiteral("newPwdAcoountKey"), accountTextField()->text()}});
    page->setGeometry(rect());
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

void TRVJoinStartViewController::backAction(QObject *)
{
    TRVLoginManager::sharedManager().setLeaveCurrentView(false);
    TRVPresentation::dismissController(this);
}

void TRVJoinStartViewController::onVexoSDKAuthReturn(int code)
{
    m_wait.release();
    // Code 0 lets the sign-in go on; any other code shows "AuthFailed" with that number and hides
    // the overlay.
    if (code == 0)
        return;
    TRVLoginCallbackInfo r(code, TRVLocalized(QStringLiteral("AuthFailed")).arg(code));
    _loginFailureHandle(&r);
}

void TRVJoinStartViewController::onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel)
{
    // Result types: 0 is success and 1 is failure; 2 only hides the overlay; 3 hides it and shows
    // the QR authentication view, whose end is reported as an "OtherDeviceLoginedOrOffline"
    // failure. Any other type is ignored.
    switch (type) {
    case 0:
        _loginHandler();
        break;
    case 1:
        _loginFailureHandle(msgModel);
        break;
    case 2:
        hub()->hubHidden();
        break;
    case 3:
        hub()->hubHidden();
        AuthenticationQRCodeView::showForSignIn(this, m_authView, m_imDisconnectObserved, [this] {
            TRVLoginCallbackInfo r(0, TRVLocalized(QStringLiteral("OtherDeviceLoginedOrOffline")));
            _loginFailureHandle(&r);
        });
        break;
    default:
        break;
    }
}

void TRVJoinStartViewController::_loginFailureHandle(const TRVLoginCallbackInfo *record)
{
    // A null record is shown as code 0 with an empty message.
    setMessage(TRVPwdLoginController::replyCodeText(record ? record->code : 0, record ? record->msg : QString()));
    hub()->hubHidden();
}

void TRVJoinStartViewController::_loginHandler()
{
    const QVariantMap link = HostStorage::getOpenInfo();
    QPointer<TRVJoinStartViewController> self(this);
    const bool prompted = TRVFirstViewController::presentIfPasswordChangeDue(
        this, [self] { self->onForgetPasswordClick(); }, [self] { self->_loadMianWindowController(); });
    // When the prompt shows, cancleAction hides the overlay and sets the cancel flag, and the main
    // window waits for the prompt's right button; otherwise it opens at once.
    if (prompted) {
        hub()->cancleAction();
    } else {
        _loadMianWindowController();
    }
    // A stored open link is posted after that choice, as "openUrlNotification" with the map under
    // "info".
    if (!link.isEmpty())
        NotificationCenter::defaultCenter().post(QStringLiteral("openUrlNotification"), nullptr, {{QStringLiteral("info"), link}});
}

void TRVJoinStartViewController::_loadMianWindowController()
{
    QWidget *main = TRVLoginPages::newMainWindow();
    HostStorage::setHostJSStoreData(QStringLiteral("1"));
    TRVLoginManager::sharedManager().setLeaveCurrentView(false);
    TRVAppWindows::instance().creatWindow(main);
}
