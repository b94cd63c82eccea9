/*
 * Runs the sign-in page in two modes: mode 0 signs in with account and password, and can add a
 * picture-code row; mode 1 signs in with a mobile number and an SMS code. Each request goes
 * through post(), which hands it to an installed Poster hook when one is set and to TRVUtilHttp
 * otherwise. A sign-in runs from the Sign In button or Return, through checkTermAndPolicy,
 * onLoginClick and checkNetwork, to TRVLoginManager::loginWithInfo, first waiting for SDK
 * authorisation when that is still pending. TRVLoginManager reports back through onLoginReturn,
 * which opens the main window or hands the failure to _loginFailureHandle. Keys reach the page
 * through an application-wide event filter that is installed only while the page is shown. The
 * static helpers (sendCodeRequest, codeRequestBody, filtered, replyCodeText) are also usable from
 * outside this page.
 */
#include "login/TRVPwdLoginController.h"

#include "account/AuthenticationQRCodeView.h"
#include "account/ForbidRegisterViewController.h"
#include "account/TermsAndPolicyView.h"
#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/StringValidate.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "login/TRVCustomHub.h"
#include "core/TRVPictureText.h"
#include "login/TRVSdkAuthWait.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVJoinStartViewController.h"
#include "login/TRVRegitsterController.h"
#include "login/TRVNewPwdController.h"
#include "core/RequestModel.h"
#include "core/TRVMeetingService.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionWindowController.h"
#include "uikit/TRVAfterPaint.h"
#include "uikit/CTBaseButton.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
// Name of the notification that addObserverLinkMeeting listens to for launch links.
const char kOpenUrlNotification[] = "openUrlNotification";
const char kImDisconnect[] = "ImDisconnect";

// Process-wide state shared by every instance of the page. When poster is set it replaces the HTTP
// transport for every request made here. autoLinkDone makes _autoLoginForOpenLink run at most once
// per process, even if the page is created again.
struct PwdLoginHooks
{
    TRVPwdLoginController::Poster poster;
    bool autoLinkDone = false;  // _autoLoginForOpenLink ran in this process
};
// One holder for the whole process, so every controller and the static setters reach the same
// hooks.
PwdLoginHooks &pwdLoginHooks()
{
    static SingletonHolder<PwdLoginHooks> holder;
    return holder.get();
}

// Every request in this file comes here. With a poster installed, the poster gets the body, the
// path and both callbacks, and TRVUtilHttp is not called at all. Without one, the task argument of
// TRVUtilHttp's callbacks is dropped, so callers see only the reply or the error.
void post(const QVariantMap &body, const QString &path, TRVPwdLoginController::PostOk ok,
          TRVPwdLoginController::PostFail fail)
{
    if (pwdLoginHooks().poster) {
        pwdLoginHooks().poster(body, path, std::move(ok), std::move(fail));
        return;
    }
    TRVUtilHttp::postInfo(
        body, path, [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { ok(reply); },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { fail(error); });
}


/// The form body of the SMS-code and picture requests (one builder, shared with the account's
/// password reset).
QVariantMap codeRequestBody(const QString &mobile, bool withDevice) { return TRVUtil::signedMobileForm(mobile, withDevice); }

// A reply that is not a map gives an empty object, so later lookups return undefined values and do
// not fail.
QJsonObject replyObject(const QVariant &reply)
{
    return QJsonObject::fromVariantMap(reply.toMap());
}

// Logs at info level, under the page tag unless the caller passes another tag.
void log(const QString &text, qint64 tag = TRVLogs::TagPage)
{
    TRVLogs::logLevelInfo(text, tag);
}
}  // namespace

// Static wrapper so code outside this file's anonymous namespace uses the same poster hook and
// transport.
void TRVPwdLoginController::postRequest(const QVariantMap &body, const QString &path, PostOk ok, PostFail fail)
{
    post(body, path, std::move(ok), std::move(fail));
}
// Static wrapper around the shared form builder.
QVariantMap TRVPwdLoginController::codeRequestBody(const QString &mobile, bool withDevice)
{
    return ::codeRequestBody(mobile, withDevice);
}

// Shared SMS-code flow. The page and the row are held through QPointer because the reply may
// arrive after either has been destroyed. answered gets the reply's code, or -1 for an unreadable
// reply or a transport failure. It runs before the liveness check, so it runs even when the page
// has closed. If it returns true for a nonzero code, the default error text is not shown. On code
// 0 the order is onSent, then the success text, then the countdown.
void TRVPwdLoginController::sendCodeRequest(QObject *page, TRVVcodeCellView *row,
                                            std::function<void(const QString &)> show, const QVariantMap &body,
                                            const QString &path, const QString &logName, std::function<void()> onSent,
                                            std::function<bool(int code)> answered)
{
    const QPointer<QObject> pageAlive(page);
    const QPointer<TRVVcodeCellView> rowAlive(row);
    postRequest(
        body, path,
        [pageAlive, rowAlive, show, logName, onSent, answered](const QVariant &reply) {
            const QVariantMap r = reply.toMap();
            // Empty when the reply carries no readable Code. That case is treated like a transport
            // failure: the row is reset and a failure text is shown.
            const std::optional<qint64> read = RequestModel::codeOf(reply);
            if (!read) {
                // Not the service's answer: a failure as a transport one is (no code was sent).
                TRVLogs::logLevelError(QStringLiteral("%1: reply without a readable Code").arg(logName), TRVLogs::TagPage);
                if (answered)
                    answered(-1);
                if (!pageAlive || !rowAlive)
                    return;
                rowAlive->tobecomeNormal();
                show(TRVMeetingService::unreadableReplyText(reply, TRVLocalized(QStringLiteral("VCodeSendFailed"))));
                return;
            }
            // The service's code is a qint64 and is clamped into int. For example, 5000000000
            // becomes INT_MAX instead of wrapping, so a large code can never turn into 0 and read
            // as success.
            const int code = int(qBound<qint64>(std::numeric_limits<int>::min(), *read, std::numeric_limits<int>::max()));
            TRVLogs::logLevelInfo(QStringLiteral("%1:%2").arg(logName).arg(code), TRVLogs::TagPage);
            // taken is true only when an answered callback exists and claims the code. It is
            // evaluated whether or not the page is still alive.
            const bool taken = answered && answered(code);
            if (!pageAlive || !rowAlive)
                return;
            // Any nonzero code puts the row back to its normal state so the user can ask again.
            if (code != 0) {
                rowAlive->tobecomeNormal();
                if (!taken)
                    show(replyCodeText(code, r.value(QStringLiteral("Message")).toString()));
                return;
            }
            if (onSent)
                onSent();
            show(TRVLocalized(QStringLiteral("VCodeSendSuccess")));
            rowAlive->openCountdown();
        },
        [pageAlive, rowAlive, show, logName, answered](const TRVHttpError &error) {
            TRVLogs::logLevelError(QStringLiteral("%1Error:%2").arg(logName).arg(error.code), TRVLogs::TagPage);
            if (answered)
                answered(-1);
            if (!pageAlive || !rowAlive)
                return;
            rowAlive->tobecomeNormal();
            show(TRVLocalized(QStringLiteral("VCodeSendFailed")));
        });
}

// Installing an empty function restores the default transport, because post() tests the function
// before using it.
void TRVPwdLoginController::setPoster(Poster poster) { pwdLoginHooks().poster = std::move(poster); }
void TRVPwdLoginController::setSdkAuthorizedCheck(std::function<bool()> check)
{
    TRVSdkAuthWait::setAuthorizedCheck(std::move(check));
}
// Registers the factories through which TRVLoginPages creates the sign-in page and the join page.
void TRVPwdLoginController::installPageFactory()
{
    TRVLoginPages::setPwdLoginFactory([] { return new TRVPwdLoginController; });
    TRVLoginPages::setJoinStartFactory([] { return new TRVJoinStartViewController; });
}

// ---- the input rules ----

QString TRVPwdLoginController::filtered(Field field, const QString &text)
{
    // Every field except the picture code works on the whitespace-free text. The picture code
    // filters the raw text, and its one-character rule drops whitespace anyway.
    QString t = StringValidate::removeWhitespace(text);
    switch (field) {
    // Keeps digits only and cuts at 20. For example, "138 0013-8000" gives "13800138000", and 25
    // digits keep the first 20. The log line fires at 20 digits or more, even when nothing is cut.
    case Field::Account: {
        QString digits;
        for (QChar c : t)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        if (digits.size() >= 20) {
            log(QStringLiteral("账号超过最大长度!"));
            digits = digits.left(20);
        }
        return digits;
    }
    // Passwords keep every non-whitespace character and are cut to 20, with the same logging at 20
    // or more.
    case Field::Password:
        if (t.size() >= 20) {
            log(QStringLiteral("密码超过最大长度!"));
            t = t.left(20);
        }
        return t;
    // After limitString, at most 6 characters are kept.
    case Field::SmsCode:
        return StringValidate::limitString(t).left(6);
    // Each character is tested on its own against ASCII letters and digits. For example, "a-b 1é"
    // gives "ab1", and the result is cut to 4 characters.
    case Field::PictureCode: {
        static const QRegularExpression one(QStringLiteral("^[A-Za-z0-9]+$"));
        QString kept;
        for (QChar c : text)
            if (one.match(QString(c)).hasMatch())
                kept += c;
        return kept.left(4);
    }
    }
    // Reached only for a Field value outside the enum.
    return t;
}

// ---- set-up ----

TRVPwdLoginController::TRVPwdLoginController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVPwdLoginController"));
    resize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    // Creating the page clears the VIP flag of any user info still held by the login manager.
    if (m.userInfo())
        m.userInfo()->IsVip = false;
    addObserverLinkMeeting();

    m_settingButton = new TRVAnswerButton(this);
    m_settingButton->setObjectName(QStringLiteral("settingButton"));
    // The gear uses the same image for normal and hover, so hovering does not change its look.
    for (auto set : {&TRVAnswerButton::setNormalImage, &TRVAnswerButton::setHoverImage})
        (m_settingButton->*set)(TRVImages::imageNamed(QStringLiteral("public_setting_normal")));
    m_settingButton->updateButtonApperaceWithState(TRVAnswerButtonStateNormal);  // shown before any hover
    m_settingButton->setFixedSize(20, 20);
    connect(m_settingButton, &QPushButton::clicked, this, [this] { settingAction(m_settingButton); });
    m_detectionButton = new CTBaseButton(this);
    m_detectionButton->setObjectName(QStringLiteral("detectionButton"));
    m_detectionButton->setFixedSize(16, 17);
    m_detectionButton->setDefaultImage(TRVImages::imageNamed(QStringLiteral("login_wangluojiance")));
    m_detectionButton->setIsHandCursor(true);
    // The network-detection button opens the detection window and touches no page state.
    m_detectionButton->setSenderBlock([](CTBaseButton *) { TRVNetworkDetectionWindowController::open(); });

    // The service's switches are asked for once the window has been painted: the first request
    // sets up the network stack (TLS, proxies), which need not delay the window's first
    // appearance.
    TRVAfterPaint::run(this, [this] { getIMcomfig(); });

    // m_ksubView holds the password mode and m_msubView the SMS mode. Both are built at once, and
    // enterMode only switches which one is visible.
    m_ksubView = new QWidget(this);
    m_msubView = new QWidget(this);
    m_ksubView->resize(300, 300);
    m_msubView->resize(300, 300);
    buildPasswordMode();
    buildSmsMode();
    m_msubView->hide();
    // m_TAPView is still null here, so the setMessage call inside enterMode skips layoutPage. That
    // matters because layoutPage uses labels that do not exist yet.
    enterMode(0);

    m_tipsLbl = new QLabel(TRVLocalized(QStringLiteral("NoticeClassified")), this);
    m_tipsLbl->setWordWrap(true);
    m_tipsLbl->setStyleSheet(QStringLiteral("color:#999999;font-size:11px;"));
    m_versionField = new QLabel(TRVLocalized(QStringLiteral("VersionInfo")).arg(TRVDevice::fetchVersion()), this);
    m_versionField->setAlignment(Qt::AlignCenter);
    m_versionField->setStyleSheet(QStringLiteral("color:#999999;font-size:12px;"));
    m_versionField->hide();
    m_TAPView = new TermsAndPolicyView(this);
    m_TAPView->setAgreed(HostStorage::getTermAndPolicy());
    // From here on m_TAPView exists, so resizes and setMessage lay the page out again.
    layoutPage();
    // The two mode views, made after the top-right buttons, span the page's height: the buttons
    // go above them, or the views would take their clicks.
    m_settingButton->raise();
    m_detectionButton->raise();
}

// Removes the application-wide filter only if showEvent left it installed. The observer is removed
// because its callback captures this.
TRVPwdLoginController::~TRVPwdLoginController()
{
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

void TRVPwdLoginController::buildPasswordMode()
{
    // With auto-login remembered, the stored account and password are prefilled. A missing stored
    // password gives an empty field.
    const bool remembered = HostStorage::isAutoLogin();
    m_accountView = new TRVTextFieldCellView(m_ksubView);
    m_pwdCell = new TRVPwdCellView(m_ksubView);
    m_pwdTextField = m_pwdCell->pwdTextField();
    // The cell's own forgot button is hidden; the page's m_forgetLink takes its place beside the
    // remember row.
    m_pwdCell->forgetBtn()->hide();
    if (remembered) {
        m_accountView->accountTextField()->setText(HostStorage::fetchAccount());
        m_pwdTextField->setText(HostStorage::getLoginPwd().value_or(QString()));
    }
    m_autoCell = new TRVAutoLoginCellView(m_ksubView);
    m_autoCell->cellLabel()->setText(TRVLocalized(QStringLiteral("Remember account and password")));
    // Button state 3 is the ticked box. onLoginClick reads the same value to set isRemember.
    m_autoCell->autoLoginBtn()->setButtonState(remembered ? 3 : 0);
    // The box toggles itself (styleCheckBox); the page only logs the new state.
    connect(m_autoCell->autoLoginBtn(), &QPushButton::clicked, this, [this] {
        log(QStringLiteral("setAutoLogin:%1").arg(m_autoCell->autoLoginBtn()->buttonState() == 3 ? 1 : 0));
    });
    m_forgetLink = new TRVAnswerButton(m_ksubView);
    m_forgetLink->setTitle(TRVLocalized(QStringLiteral("ForgetPwd")));
    m_forgetLink->setFont(TRVFont::systemFontOfSize(14));
    connect(m_forgetLink, &QPushButton::clicked, this, [this] { onForgetPasswordClick(m_forgetLink); });

    // The picture-code row is shown only while its maximum height equals kVcodeRowHeight.
    // _loginFailureHandle sets that height when the service asks for a picture code.
    m_VcodeView = new QWidget(m_ksubView);
    TRVView::setBackgroundColor(m_VcodeView, Qt::white);
    m_VcodeLine = new QWidget(m_VcodeView);
    TRVView::setBackgroundColor(m_VcodeLine, QColor(0xD4D4D4));
    m_VTextField = new QLineEdit(m_VcodeView);
    m_VTextField->setObjectName(QStringLiteral("VTextField"));
    // The picture code's own placeholder (not the SMS code's).
    m_VTextField->setPlaceholderText(TRVLocalized(QStringLiteral("PictureCode")));
    m_VTextField->setFrame(false);
    m_VcodeImage = new QLabel(m_VcodeView);
    m_VcodeImage->setObjectName(QStringLiteral("VcodeImage"));
    auto *refresh = new TRVAnswerButton(m_VcodeView);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    const QPixmap refreshImage = TRVImages::imageNamed(QStringLiteral("lg_commit_ref"));
    for (auto set : {&TRVAnswerButton::setNormalImage, &TRVAnswerButton::setHoverImage, &TRVAnswerButton::setHighlightImage})
        (refresh->*set)(refreshImage);
    refresh->updateButtonApperaceWithState(refresh->buttonState());  // drawn before any hover
    m_VTextField->setGeometry(0, 6, 156, 20);  // as wide as its underline: the placeholder shows whole
    m_VcodeLine->setGeometry(0, 34, 156, 1);
    // As wide as the picture (68.8 x 30 points: 69 pixels) and centred: nothing of it is cut.
    m_VcodeImage->setAlignment(Qt::AlignCenter);
    m_VcodeImage->setGeometry(164, 0, 72, 34);
    refresh->setGeometry(241, 8, 19, 19);
    connect(refresh, &QPushButton::clicked, this, [this] { getCodeData(); });
    // textEdited fires only for user edits, so the setText call here does not trigger this handler
    // again.
    connect(m_VTextField, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = filtered(Field::PictureCode, text);
        if (kept != text)
            m_VTextField->setText(kept);
        _resetLoginButtonState();
    });

    // Both modes' Sign In buttons go through the terms check before any sign-in.
    m_loadCommitView = TRVCommitView::initTitle(TRVLocalized(QStringLiteral("Sign In")), m_ksubView);
    m_loadCommitView->commitBtn()->setSenderBlock([this](CTBaseButton *) { checkTermAndPolicy(); });
    m_OptionView = new TRVOptionView(m_ksubView);
    m_OptionView->leftButton()->setTitle(TRVLocalized(QStringLiteral("VCodeLogin")));
    // Switching to SMS mode hides the notice label; the SMS mode's left button shows it again when
    // switching back.
    connect(m_OptionView->leftButton(), &QPushButton::clicked, this, [this] {
        onLeftClick(m_OptionView->leftButton());
        m_tipsLbl->hide();
    });
    connect(m_OptionView->rightButton(), &QPushButton::clicked, this, [this] { onRightClick(m_OptionView->rightButton()); });
    connect(m_OptionView->JoinButton(), &QPushButton::clicked, this, [this] { onJoinClick(m_OptionView->JoinButton()); });

    // Account and password edits share one handler, which works out the field kind by identity.
    for (QLineEdit *f : {static_cast<QLineEdit *>(m_accountView->accountTextField()), static_cast<QLineEdit *>(m_pwdTextField.data())})
        connect(f, &QLineEdit::textEdited, this, [this, f] { onFieldEdited(f); });
    // Catches account text that did not come through the digit filter, such as text set from code,
    // and clears it when it is not all digits.
    connect(m_accountView->accountTextField(), &QLineEdit::editingFinished, this, [this] {
        static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
        if (!digits.match(m_accountView->accountTextField()->text()).hasMatch())
            m_accountView->accountTextField()->clear();
    });
}

void TRVPwdLoginController::buildSmsMode()
{
    m_phoneCell = new TRVPhoneTextField(m_msubView);
    m_vcodeCell = new TRVVcodeCellView(m_msubView);
    m_vcodeField = m_vcodeCell->vcodeField();
    connect(m_vcodeCell->sendMsgButton(), &QPushButton::clicked, this, [this] { onSendMsgClick(m_vcodeCell->sendMsgButton()); });
    m_loadmsgCommitView = TRVCommitView::initTitle(TRVLocalized(QStringLiteral("Sign In")), m_msubView);
    m_loadmsgCommitView->commitBtn()->setSenderBlock([this](CTBaseButton *) { checkTermAndPolicy(); });
    m_msgOptionView = new TRVOptionView(m_msubView);
    m_msgOptionView->leftButton()->setTitle(TRVLocalized(QStringLiteral("PwdLogin")));
    m_msgOptionView->leftButton()->setFont(TRVFont::systemFontOfSize(14));
    // Lays the buttons out again after the left button's title and font change.
    m_msgOptionView->layoutButtons();
    connect(m_msgOptionView->leftButton(), &QPushButton::clicked, this, [this] {
        onLeftClick(m_msgOptionView->leftButton());
        m_tipsLbl->show();
    });
    connect(m_msgOptionView->rightButton(), &QPushButton::clicked, this, [this] { onRightClick(m_msgOptionView->rightButton()); });
    connect(m_msgOptionView->JoinButton(), &QPushButton::clicked, this, [this] { onJoinClick(m_msgOptionView->JoinButton()); });
    // The phone field and the SMS-code field use the same edit handler as mode 0.
    for (QLineEdit *f : {static_cast<QLineEdit *>(m_phoneCell->phoneTextField()), static_cast<QLineEdit *>(m_vcodeField.data())})
        connect(f, &QLineEdit::textEdited, this, [this, f] { onFieldEdited(f); });
}

void TRVPwdLoginController::layoutPage()
{
    const int w = width();
    const bool en = TRVDevice::jsFommartLanguage() == QLatin1String("en-US");
    const int blockX = (w - 300) / 2;
    // The 20 px gear sits 12 px from the right edge; the 16 px detection button sits 44 px from
    // the right edge.
    m_settingButton->move(w - 12 - 20, 10);
    m_detectionButton->move(w - 44 - 16, 12);
    for (QWidget *sub : {m_ksubView, m_msubView})
        sub->setGeometry(blockX, 0, 300, height());
    // The bottom block (terms, version, tips) is laid out from the page's bottom; the rows of
    // mode 0 from the top. When the picture-code row and a message of more lines make them meet,
    // the rows of mode 0 start higher, so nothing overlaps.
    const int tipsH = en ? 50 : 30;
    const int tapH = en ? 45 : 35;
    // Top of the terms view, counted up from the bottom: a 10 px margin, the tips, a 1 px gap, the
    // 16 px version line, an 8 px gap, then the terms height. On a 600 px page in Chinese that is
    // 600-10-30-1-16-8-35 = 500.
    const int tapTop = height() - 10 - tipsH - 1 - 16 - 8 - tapH;
    // vh is 0 unless the picture-code row has been turned on.
    const int vh = m_VcodeView->maximumHeight() == kVcodeRowHeight ? kVcodeRowHeight : 0;
    const int extra0 = m_loadCommitView->extraHeight();
    // The forgot link is as wide as its text in its font (not a fixed 56, 80 in English), so that
    // the remember row beside it shows its whole label.
    const int forgetW = QFontMetrics(m_forgetLink->font()).horizontalAdvance(m_forgetLink->text()) + 6;
    // The remember row gets the space between x 20 and the forgot link, less an 8 px gap. Its
    // label wraps to a second line when that space is short.
    const int autoW = 280 - forgetW - 8 - 20;
    const int autoH = m_autoCell->heightForWidth(autoW);  // a second line when the label needs it
    // Bottom of the mode-0 option row if the rows started at 110: account row, password row,
    // remember row (plus any extra label height), picture row and 4 px, the commit view and its
    // extra height, then the 20 px option row.
    const int optionBottom0 = 110 + 52 + 75 + (autoH - 20) + vh + 4 + 76 + extra0 + 20;
    // Moves the rows up by the overlap plus a 6 px gap, within 0 to 60. For example, a bottom of
    // 480 against a tapTop of 470 lifts by 16; a bottom of 300 gives a negative value, which
    // becomes 0.
    const int lift = qBound(0, optionBottom0 + 6 - tapTop, 60);
    // mode 0
    int y = 110 - lift;
    m_accountView->setGeometry(20, y, 260, 40);
    y += 52;
    m_pwdCell->setGeometry(20, y, 260, 40);
    m_forgetLink->setGeometry(280 - forgetW, y + 47, forgetW, 20);
    m_autoCell->setGeometry(20, y + 47, autoW, autoH);
    m_autoCell->layoutLabel();
    y += 75 + (autoH - 20);
    m_VcodeView->setGeometry(20, y, 260, vh);
    m_VcodeView->setVisible(vh > 0);
    y += vh + 4;
    m_loadCommitView->setGeometry(0, y, 300, TRVCommitView::kHeight + extra0);
    // The option row is 350 px wide, reaching 25 px past each side of the 300 px block.
    m_OptionView->setGeometry(-25, y + 76 + extra0, 350, 20);
    // mode 1
    const int extra1 = m_loadmsgCommitView->extraHeight();
    // The mode-1 rows use fixed positions and are never lifted.
    m_phoneCell->setGeometry(20, 125, 260, 40);
    m_vcodeCell->setGeometry(20, 177, 260, 40);
    m_loadmsgCommitView->setGeometry(0, 235, 300, TRVCommitView::kHeight + extra1);
    m_msgOptionView->setGeometry(-25, 323 + extra1, 350, 20);
    m_OptionView->layoutButtons();  // after the move: the visible part of a row depends on it
    m_msgOptionView->layoutButtons();
    // bottom lines
    m_tipsLbl->setGeometry(blockX, height() - 10 - tipsH, 300, tipsH);
    m_versionField->setGeometry(blockX, m_tipsLbl->y() - 1 - 16, 300, 16);
    m_TAPView->setGeometry(blockX, m_versionField->y() - 8 - tapH, 300, tapH);
    // The overlay always covers the whole page.
    if (m_hub)
        m_hub->setGeometry(rect());
}

void TRVPwdLoginController::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // m_TAPView is the last child made in the constructor, so earlier resizes skip layout.
    if (m_TAPView)
        layoutPage();
}

CTBaseButton *TRVPwdLoginController::loginBtn() const { return commitView()->commitBtn(); }

QString TRVPwdLoginController::message() const { return commitView()->erroMsg()->text(); }

// Both the message and the Sign In button are those of commitView(). Every message change lays the
// page out again, because a longer message is taller.
void TRVPwdLoginController::setMessage(const QString &text)
{
    commitView()->erroMsg()->setText(text);
    if (m_TAPView)
        layoutPage();  // a message of more lines moves the rows below it down
}

// The overlay is created on first use, covering the page and hidden.
TRVCustomHub *TRVPwdLoginController::hub()
{
    if (!m_hub) {
        m_hub = new TRVCustomHub(this);
        m_hub->setGeometry(rect());
        m_hub->hide();
    }
    return m_hub;
}

// ---- modes and rules ----

void TRVPwdLoginController::onLeftClick(QObject *)
{
    // The current mode is read from which sub view is visible, not from m_loginType.
    if (!m_ksubView->isHidden()) {
        log(QStringLiteral("OnMsgCodeLoginClick"));
        enterMode(1);
    } else {
        log(QStringLiteral("OnPwdLoginClick"));
        enterMode(0);
    }
}

// Carries the account text into the new mode's field. taken is null only when no account field was
// current before. In that case a new field that already has text, such as a prefilled stored
// account, keeps it. For example, leaving mode 0 with "13800138000" puts that number into the
// phone field.
void TRVPwdLoginController::enterMode(quint64 type)
{
    const QString taken = m_accountTextField ? m_accountTextField->text() : QString();
    m_accountTextField = type == 1 ? m_phoneCell->phoneTextField() : m_accountView->accountTextField();
    if (m_accountTextField && (m_loginType != type || taken.size()))
        m_accountTextField->setText(taken.isNull() && !m_accountTextField->text().isEmpty() ? m_accountTextField->text() : taken);
    m_ksubView->setVisible(type == 0);
    m_msubView->setVisible(type == 1);
    m_loginType = type;
    _resetLoginButtonState();
}

// Any field that is neither an account field nor the password is filtered as an SMS code.
void TRVPwdLoginController::onFieldEdited(QLineEdit *field)
{
    const bool isAccount = field == m_accountView->accountTextField() || field == m_phoneCell->phoneTextField();
    const bool isPassword = field == m_pwdTextField;
    const Field kind = isAccount ? Field::Account : isPassword ? Field::Password : Field::SmsCode;
    const QString kept = filtered(kind, field->text());
    if (kept != field->text())
        field->setText(kept);
    // Editing the account drops a remembered password and the logged-in flag, so a stored password
    // is not submitted with a different account.
    if (isAccount && (HostStorage::hasLogined() || HostStorage::getLoginPwd().has_value())) {
        m_pwdTextField->clear();
        HostStorage::setHasLogined(false);
    }
    if (isPassword && HostStorage::hasLogined())
        HostStorage::setHasLogined(false);
    _resetLoginButtonState();
}

// Mode 0 needs an account and a password, plus the picture code while that row is shown. Mode 1
// needs a phone number and an SMS code. Every call also clears the message, so any edit removes
// the last error.
void TRVPwdLoginController::_resetLoginButtonState()
{
    bool on = false;
    if (m_loginType == 0) {
        on = !m_accountView->accountTextField()->text().isEmpty() && !m_pwdTextField->text().isEmpty();
        if (m_VcodeView->maximumHeight() == kVcodeRowHeight)
            on = on && !m_VTextField->text().isEmpty();
    } else {
        on = !m_phoneCell->phoneTextField()->text().isEmpty() && !m_vcodeField->text().isEmpty();
    }
    loginBtn()->setEnabled(on);
    setMessage(QString());
}

// ---- appearing and keys ----

void TRVPwdLoginController::showEvent(QShowEvent *e)
{
    // With the logged-in flag set and a stored password present, the password is restored and Sign
    // In is enabled.
    QWidget::showEvent(e);
    if (HostStorage::hasLogined()) {
        if (auto pwd = HostStorage::getLoginPwd(); pwd && !pwd->isEmpty()) {
            m_pwdTextField->setText(*pwd);
            loginBtn()->setEnabled(true);
        }
    }
    // In mode 0 the button is recomputed here from the account and password only; the picture-code
    // row is not considered.
    if (m_loginType == 0)
        loginBtn()->setEnabled(!m_accountView->accountTextField()->text().isEmpty() && !m_pwdTextField->text().isEmpty());
    if (m_accountTextField)
        m_accountTextField->becomeFirstResponder();
    // Guarded through the process-wide hooks, so a launch link signs in automatically only on the
    // first showing of any instance.
    if (!pwdLoginHooks().autoLinkDone) {
        pwdLoginHooks().autoLinkDone = true;
        _autoLoginForOpenLink();
    }
    // The filter watches the whole application only while the page is shown; hideEvent removes it.
    if (!m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
    m_versionField->show();
    const QString stored = HostStorage::fetchLoginError();
    if (!stored.isEmpty()) {
        setMessage(stored);
        // A stored login error is shown once and removed from storage 200 ms later.
        Scheduler::instance().after(200, this, [] { HostStorage::RemoveLoginError(); });
    }
}

void TRVPwdLoginController::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
    m_versionField->hide();
}

// Counts any visible top-level widget whose parent chain leads into this page's window, such as a
// dialog parented to the page.
bool TRVPwdLoginController::hasChildWindows() const
{
    const QWidget *own = window();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == own || !w->isVisible())
            continue;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (p->window() == own)
                return true;
    }
    return false;
}

// Never consumes an event: it only schedules page actions for key presses inside this window.
bool TRVPwdLoginController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != window())
        return false;
    // Once per key press: a field receives it first; the containers it propagates to do not
    // count (the window itself counts only when nothing in it has the focus).
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && focus->window() == window();
    // Accepts only line edits, or the window itself when no widget inside has the focus, so one
    // key press is handled once.
    if (!qobject_cast<QLineEdit *>(w) && !(w == window() && !focusInside))
        return false;
    // Set while a page presented over this one is active (join, register); keys are then left
    // alone.
    if (TRVLoginManager::sharedManager().leaveCurrentView())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
        // The event goes on to the field; the page acts right after it, with the focus mark as
        // it was when the key came (the field's own handling may move the focus).
        const bool accountMarked = accountHasMark();
        // Run asynchronously so the field handles the key first. The account mark is read now
        // because the field may move the focus.
        Scheduler::instance().async(this, [this, key, accountMarked] { keyDown(key, accountMarked); });
    }
    return false;
}

bool TRVPwdLoginController::accountHasMark() const
{
    return m_accountTextField && (TRVTextFieldHelper::isFirstResponder_(m_accountTextField) ||
                                  QApplication::focusWidget() == m_accountTextField);
}

// Checked again when the action runs: a dialog opened meanwhile, or a hidden page, drops the key.
void TRVPwdLoginController::keyDown(int key, bool accountMarked)
{
    if (hasChildWindows() || !isVisible())
        return;
    if (key == Qt::Key_Tab)
        exchangeFirstResponder(accountMarked);
    else
        _returnKeyClick();
}

// Return focuses the account when it is empty, then the password or SMS code when that is empty,
// and signs in only when both are filled.
void TRVPwdLoginController::_returnKeyClick()
{
    if (m_accountTextField->text().isEmpty()) {
        m_accountTextField->becomeFirstResponder();
        return;
    }
    QLineEdit *second = m_loginType == 0 ? static_cast<QLineEdit *>(m_pwdTextField.data()) : m_vcodeField.data();
    if (second->text().isEmpty()) {
        second->setFocus();
        if (auto *f = qobject_cast<TRVTextField *>(second))
            f->becomeFirstResponder();
        return;
    }
    checkTermAndPolicy();
}

void TRVPwdLoginController::_exchangeFirstResponder() { exchangeFirstResponder(accountHasMark()); }

// Tab moves between the account and the second field: from the account to the second field, and
// from anywhere else back to the account.
void TRVPwdLoginController::exchangeFirstResponder(bool accountMarked)
{
    QLineEdit *second = m_loginType == 0 ? static_cast<QLineEdit *>(m_pwdTextField.data()) : m_vcodeField.data();
    if (accountMarked) {
        if (auto *f = qobject_cast<TRVTextField *>(second))
            f->becomeFirstResponder();
        else
            second->setFocus();
    } else {
        m_accountTextField->becomeFirstResponder();
    }
}

// With agreement already given it is saved and sign-in starts. Otherwise the privacy dialog asks,
// and its confirm callback does the same. self guards against the page being destroyed while the
// dialog is open.
void TRVPwdLoginController::checkTermAndPolicy()
{
    if (m_TAPView->agreed()) {
        HostStorage::saveTermAndPolicy(true);  // the sign-in stores the agreement; the box stores nothing
        onLoginClick(nullptr);
        return;
    }
    auto *dialog = new PrivacyAgreementView(window());
    QPointer<TRVPwdLoginController> self(this);
    dialog->confirmBlock = [self] {
        if (!self)
            return;
        self->m_TAPView->setAgreed(true);
        HostStorage::saveTermAndPolicy(true);
        self->onLoginClick(nullptr);
    };
    dialog->show();
}

// ---- other pages ----

void TRVPwdLoginController::onJoinClick(QObject *)
{
    // The factory may return null, and then nothing happens.
    QWidget *page = TRVLoginPages::newJoinStartViewController();
    if (!page)
        return;
    page->setGeometry(rect());
    // The join page starts with this page's agreement state, and its TAPBlock writes changes back
    // while this page exists.
    if (auto *join = qobject_cast<TRVJoinStartViewController *>(page)) {
        join->setIsTermAndPolicy(m_TAPView->agreed());
        QPointer<TRVPwdLoginController> self(this);
        join->TAPBlock = [self](bool on) {
            if (self)
                self->m_TAPView->setAgreed(on);
        };
    }
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
    // Marks the page as left, so eventFilter ignores keys while the presented page is on top.
    TRVLoginManager::sharedManager().setLeaveCurrentView(true);
}

// The overseas flag and IP are stored even when the page is gone. Overseas users get the forbid
// page; everyone else gets the register page.
void TRVPwdLoginController::onRightClick(QObject *sender)
{
    QPointer<TRVPwdLoginController> self(this);
    TRVMeetingService::requestIpServer([self, sender](bool, const QString &, const std::optional<RequestModel> &model) {
        const QVariantMap data = model ? model->Data.toMap() : QVariantMap();
        const bool overseas = data.value(QStringLiteral("Overseas")).toBool();
        TRVLoginManager::sharedManager().setIsOverseas(overseas);
        TRVLoginManager::sharedManager().setIp(data.value(QStringLiteral("Ip")).toString());
        if (!self)
            return;
        if (overseas) {
            ForbidRegisterViewController::presentOver(self);
            return;
        }
        self->onRegistClick(sender);
    });
}

void TRVPwdLoginController::onRegistClick(QObject *)
{
    auto *page = new TRVRegitsterController;
    page->setGeometry(rect());
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
    TRVLoginManager::sharedManager().setLeaveCurrentView(true);
}

// Passes the current mode's account text; in mode 1 that is the phone number.
void TRVPwdLoginController::onForgetPasswordClick(QObject *)
{
    auto *page = new TRVNewPwdController;
    page->setDataDic({{QStringLiteral("newPwdAcoountKey"), m_accountTextField->text()}});
    page->setGeometry(rect());
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

// At most one settings page at a time; the QPointer becomes null when that page is destroyed,
// which allows another.
void TRVPwdLoginController::settingAction(QObject *)
{
    if (m_settingPage)
        return;
    QPointer<TRVPwdLoginController> self(this);
    QWidget *page = TRVLoginPages::newSettingViewCtroller([] {});
    if (!page)
        return;
    page->setGeometry(rect());
    m_settingPage = page;
    TRVPresentation::presentViewController(this, page, TRVPresentAnimator::create());
}

// Applies the switches only on success with an object Data. Each key is set only when present, so
// absent keys keep their earlier values. Failures are ignored.
void TRVPwdLoginController::getIMcomfig()
{
    QPointer<TRVPwdLoginController> self(this);
    post({}, QStringLiteral("config/getConfig"),
         [](const QVariant &reply) {
             const QJsonObject r = replyObject(reply);
             if (!RequestModel::isSuccess(reply) || !r.value(QStringLiteral("Data")).isObject())
                 return;
             const QJsonObject d = r.value(QStringLiteral("Data")).toObject();
             TRVLoginManager &m = TRVLoginManager::sharedManager();
             if (d.contains(QStringLiteral("WebIM")))
                 m.setWebIM(d.value(QStringLiteral("WebIM")).toString());
             if (d.contains(QStringLiteral("EnableTrace"))) {
                 TRVReqsLogManager::sharedManager().setIsOpenLog(d.value(QStringLiteral("EnableTrace")).toVariant().toBool());
                 TRVReqsLogManager::sharedManager().setTraceInterval(d.value(QStringLiteral("TraceInterval")).toVariant().toLongLong());
             }
             if (d.contains(QStringLiteral("FraudDetect")))
                 m.setFraudDetect(d.value(QStringLiteral("FraudDetect")).toVariant().toLongLong());
         },
         [](const TRVHttpError &) {});
}

// ---- launch links ----

void TRVPwdLoginController::addObserverLinkMeeting()
{
    // The link info is taken from the notification's userInfo and, when that is empty, from the
    // object's "info" property.
    m_isLinking = false;
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kOpenUrlNotification),
        [this](const Notification &n) {
            QVariantMap info = n.userInfo.value(QStringLiteral("info")).toMap();
            if (info.isEmpty() && n.object)
                info = n.object->property("info").toMap();
            onLink(info);
        },
        this);
}

// Ignored when already logged in or within kLinkDebounceMs of the last link. A link with a vak
// signs in with it; any other link opens the join page.
void TRVPwdLoginController::onLink(const QVariantMap &info)
{
    if (HostStorage::hasLogined() || m_isLinking)
        return;
    const QString vak = info.value(QStringLiteral("vak")).toString();
    if (!vak.isEmpty()) {
        TRVLoginManager::sharedManager().setDelegate(this, this);
        setMessage(QString());
        hub()->hubShow();
        TRVLoginManager::sharedManager().loginWithVak(vak);
    } else {
        onJoinClick(nullptr);
    }
    m_isLinking = true;
    Scheduler::instance().after(kLinkDebounceMs, this, [this] { m_isLinking = false; });
}

// Signs in automatically only when launch info exists and a password is already filled.
void TRVPwdLoginController::_autoLoginForOpenLink()
{
    if (!HostStorage::getOpenInfo().isEmpty() && !m_pwdTextField->text().isEmpty())
        onLoginClick(nullptr);
}

// ---- the sign-in step ----

bool TRVPwdLoginController::checkNetwork()
{
    // Both failures go through onLoginReturn(1), so they reach the user exactly like a failed
    // sign-in. The delegate is set only when the check passes.
    HostStorage::RemoveLoginError();
    if (HostStorage::Knetwork()) {
        TRVLoginCallbackInfo r(-1, TRVLocalized(QStringLiteral("LN_Http_proxy_1001")));
        onLoginReturn(1, &r);
        return false;
    }
    if (m_presenter.fetchNetworkIsReachable()) {
        TRVLoginManager::sharedManager().setDelegate(this, this);
        return true;
    }
    TRVLoginCallbackInfo r(-10006, QString());
    onLoginReturn(1, &r);
    return false;
}

// For example, "13800138000" (11 characters) becomes "138******00". Four characters or fewer
// become "****".
QString TRVPwdLoginController::maskedAccount(const QString &account)
{
    if (account.size() <= 4)
        return QStringLiteral("****");
    return account.left(3) + QString(account.size() - 5, QLatin1Char('*')) + account.right(2);
}

// Clearing the focus ends editing first, so editingFinished handlers such as the account digit
// check run before the text is read.
void TRVPwdLoginController::onLoginClick(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    log(QStringLiteral("onLoginClick"));
    if (!checkNetwork()) {
        log(QStringLiteral("网络检测不通过"));
        return;
    }
    const QString account = m_accountTextField->text();
    if (account.isEmpty()) {
        log(QStringLiteral("loginAccount nil"));
        setMessage(TRVLocalized(QStringLiteral("MobileFormatError")));
        return;
    }
    // The last attempt's error goes while the overlay shows (it would stay under it and after a
    // Cancel); it comes back only when nothing started (a press inside the repeat guard).
    const QString previous = message();
    setMessage(QString());
    hub()->hubShow();
    m_startTime = TRVReqsLogManager::sharedManager().getCurrentTimeStamp();
    // Without SDK authorisation the sign-in is deferred until m_authWait releases it. The overlay
    // is already showing meanwhile.
    const bool waiting = !TRVSdkAuthWait::sdkAuthorized();
    if (waiting)
        m_authWait.begin(this);
    auto info = TRVLoginInfo::initialWith(m_loginType);
    if (!info)
        return;
    info->account = account;
    info->access = m_loginType == 0 ? m_pwdTextField->text() : m_vcodeField->text();
    // The picture code is sent only while its row is shown; otherwise an empty string is sent.
    info->Vcode = m_VcodeView->maximumHeight() == kVcodeRowHeight ? m_VTextField->text() : QString();
    info->isRemember = m_autoCell->autoLoginBtn()->buttonState() == 3;
    const QString masked = maskedAccount(account);
    const QPointer<TRVCustomHub> overlay(hub());
    const QPointer<TRVPwdLoginController> self(this);
    // Tells the overlay whether a sign-in started. The earlier message is restored only when
    // nothing started, no sign-in is under way and no new message has appeared.
    auto settle = [self, overlay, previous](bool started) {
        if (overlay)
            overlay->settleAfterSignIn(started);
        if (self && !started && !TRVLoginManager::sharedManager().signInUnderWay() && self->message().isEmpty())
            self->setMessage(previous);
    };
    if (waiting) {
        m_authWait.then([info, masked, settle] {
            log(QStringLiteral("auth success,do login"), TRVLogs::TagMeetingControl);
            log(QStringLiteral("开始登陆1:") + masked, TRVLogs::TagMeetingControl);
            settle(TRVLoginManager::sharedManager().loginWithInfo(info));
        });
    } else {
        log(QStringLiteral("开始登陆2:") + masked, TRVLogs::TagMeetingControl);
        settle(TRVLoginManager::sharedManager().loginWithInfo(info));
    }
}

bool TRVPwdLoginController::releaseAuthWait() { return m_authWait.release(); }

// A false release means no wait was pending, so the return is ignored. Success only reports; a
// failure goes through the usual failure handling.
void TRVPwdLoginController::onVexoSDKAuthReturn(int code)
{
    if (!releaseAuthWait())
        return;
    TRVReqsLogManager &logs = TRVReqsLogManager::sharedManager();
    if (code == 0) {
        logs.reportHanderMsg(QStringLiteral("loginPage KQ SDK Auth Succes"), 3, m_startTime, 0);
        return;
    }
    const QString msg = TRVLocalized(QStringLiteral("AuthFailed")).arg(code);
    logs.reportHanderMsg(msg, 3, m_startTime, 0);
    TRVLoginCallbackInfo r(code, msg);
    _loginFailureHandle(&r);
}

// Type 0 is success and 1 is failure, each reported with the start time. Type 2 only hides the
// overlay. Type 3 hides it and shows the QR authentication view.
void TRVPwdLoginController::onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel)
{
    TRVReqsLogManager &logs = TRVReqsLogManager::sharedManager();
    switch (type) {
    case 0:
        _loginHandler(nullptr);
        logs.reportHanderMsg(QStringLiteral("loginPage login Succes"), 3, m_startTime, 0);
        break;
    case 1:
        _loginFailureHandle(msgModel);
        logs.reportHanderMsg(QStringLiteral("loginPage login Failed"), 3, m_startTime, 0);
        break;
    case 2:
        hub()->hubHidden();
        break;
    case 3:
        hub()->hubHidden();
        AuthenticationQRCodeView::showForSignIn(this, m_authView, m_imDisconnectObserved, [this] {
            setMessage(TRVLocalized(QStringLiteral("OtherDeviceLoginedOrOffline")));
        });
        break;
    default:
        break;
    }
}

// When the password-change page is presented the overlay is cancelled; that page's callbacks then
// open the reset page or the main window.
void TRVPwdLoginController::_loginHandler(QObject *)
{
    if (!firstLoginAlter()) {
        _enterMainWindow();
        return;
    }
    hub()->cancleAction();
}

bool TRVPwdLoginController::firstLoginAlter()
{
    QPointer<TRVPwdLoginController> self(this);
    return TRVFirstViewController::presentIfPasswordChangeDue(
        this, [self] { self->onForgetPasswordClick(nullptr); }, [self] { self->_enterMainWindow(); });
}

// m_mainWindowAsked lets each page instance ask for the main window once, and an already-current
// main window stops the request.
void TRVPwdLoginController::_enterMainWindow()
{
    TRVAppWindows &app = TRVAppWindows::instance();
    if (TRVLoginPages::isMainWindow(app.currentWindow()) || m_mainWindowAsked)
        return;
    m_mainWindowAsked = true;
    // The sign-in window stays on screen until the main window is installed (creatWindow closes
    // it), so the process never runs without a window in the gap.
    auto install = [] {
        TRVAppWindows &d = TRVAppWindows::instance();
        if (TRVLoginPages::isMainWindow(d.currentWindow()))
            return;
        d.creatWindow(TRVLoginPages::newMainWindow());
    };
    // With "num" in the launch info the install waits kMainWindowDelayMs. It is scheduled on the
    // application object, so it still runs if the page is destroyed.
    if (HostStorage::getOpenInfo().contains(QStringLiteral("num")))  // guarded by the process, as the switch is
        Scheduler::instance().after(kMainWindowDelayMs, QCoreApplication::instance(), install);
    else
        install();
}

// ---- failures ----

QString TRVPwdLoginController::replyCodeText(qint64 code, const QString &msg)
{
    // Falls back to the localized failure text followed by the code, e.g. code 5001 gives that
    // text with "(5001)".
    const QString text = ErrorUtil::errorWith(code, msg);
    if (!text.trimmed().isEmpty())
        return text;
    return QStringLiteral("%1(%2)").arg(TRVLocalized(QStringLiteral("LoginFailed"))).arg(code);
}

void TRVPwdLoginController::_loginFailureHandle(const TRVLoginCallbackInfo *record)
{
    log(QStringLiteral("_loginFailureHandle:"));
    setMessage(QString());
    const qint64 code = record ? record->code : 0;
    const QString msg = record ? record->msg : QString();
    const QString picture = record ? record->data.value(QStringLiteral("VCodeImg")).toString() : QString();
    // Transport failures show the transport's text and return before the code switch.
    if (record && record->transportFailure) {
        // No reply of the service: the transport's own text (the network, the proxy's refusal),
        // as the other screens say it, not a bare code.
        setMessage(record->msg);
        if (m_hub)
            m_hub->hubHidden();
        return;
    }
    switch (code) {
    // Shows the picture at 68.5 x 30, turns the row on, lays the page out again and disables Sign
    // In until a code is typed.
    case 4010:
        showPicture(picture, QSizeF(68.5, 30));
        m_VcodeView->setMaximumHeight(kVcodeRowHeight);
        layoutPage();
        loginBtn()->setEnabled(false);
        break;
    // Also reached when no record is given, because code then defaults to 0.
    case 0:
        setMessage(TRVLocalized(QStringLiteral("LoginFailed")));
        break;
    case 3041:
        // Switches to SMS mode only from password mode, then shows a toast instead of a message.
        if (m_loginType == 0)
            onLeftClick(m_OptionView->leftButton());
        CTToast::toast(TRVLocalized(
            QStringLiteral("You haven't logged in to the device for a long time, please use the verification code to log in")));
        break;
    // A fixed text, plus the picture when the reply carries one.
    case 4002:
        setMessage(TRVLocalized(QStringLiteral("Wrong user account or password, Please re-enter")));
        if (!picture.isEmpty())
            showPicture(picture, QSizeF(68.8, 30));
        break;
    case 3009:
        setMessage(replyCodeText(code, msg));
        if (!picture.isEmpty())
            showPicture(picture, QSizeF(68.8, 30));
        break;
    default:
        setMessage(replyCodeText(code, msg));
        break;
    }
    // Every code case ends here, so the overlay is always hidden after a failure.
    if (m_hub)
        m_hub->hubHidden();
}

// When decoding fails the old pixmap stays and false is returned. The requested size is stored on
// the label as the "pictureSize" property.
bool TRVPwdLoginController::showPicture(const QString &text, const QSizeF &size)
{
    const QImage image = TRVPictureText::decode(text);
    if (image.isNull()) {
        TRVLogs::logLevelError(QStringLiteral("picture code: not an image"), TRVLogs::TagPage);
        return false;
    }
    const QImage scaled = TRVUtil::resizeImage(image, size.toSize());
    m_VcodeImage->setPixmap(QPixmap::fromImage(scaled));
    m_VcodeImage->setProperty("pictureSize", size);
    return true;
}

// Asks for a new picture for the current account without device data. Data may be an object with
// VCodeImg or the picture string itself. Code 4011 shows the service's message; other codes and
// failures change nothing.
void TRVPwdLoginController::getCodeData()
{
    QPointer<TRVPwdLoginController> self(this);
    post(::codeRequestBody(m_accountTextField->text(), false), QStringLiteral("auth/getLoginVCodeEncode"),
         [self](const QVariant &reply) {
             if (!self)
                 return;
             const QJsonObject r = replyObject(reply);
             const qint64 code = RequestModel::codeOf(reply).value_or(RequestModel::kNoCode);
             if (code == 0) {
                 const QJsonValue d = r.value(QStringLiteral("Data"));
                 self->showPicture(d.isObject() ? d.toObject().value(QStringLiteral("VCodeImg")).toString() : d.toString(),
                                   QSizeF(68.8, 30));
             } else if (code == 4011) {
                 self->setMessage(r.value(QStringLiteral("Message")).toString());
             }
         },
         [](const TRVHttpError &) {});
}

// Checks run in order: the proxy flag, then mobile format (an empty number gets its own prompt),
// then the row's own startSending. Each refusal except the last resets the row.
void TRVPwdLoginController::onSendMsgClick(QObject *)
{
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    if (HostStorage::Knetwork()) {
        setMessage(TRVLocalized(QStringLiteral("LN_Http_proxy_1001")));
        m_vcodeCell->tobecomeNormal();
        return;
    }
    const QString mobile = m_accountTextField->text();
    if (!StringValidate::mobileNumValidate(mobile)) {
        setMessage(TRVLocalized(mobile.isEmpty() ? QStringLiteral("InputMobile") : QStringLiteral("MobileFormatError")));
        m_vcodeCell->tobecomeNormal();
        return;
    }
    if (!m_vcodeCell->startSending())
        return;
    QPointer<TRVPwdLoginController> self(this);
    post(::codeRequestBody(mobile, true), QStringLiteral("user/sendLoginVCodeEncode"),
         [self](const QVariant &reply) {
             const QJsonObject r = replyObject(reply);
             const std::optional<qint64> read = RequestModel::codeOf(reply);
             const qint64 code = read.value_or(RequestModel::kNoCode);
             // Logged before the liveness check, so the response is recorded even after the page
             // has closed.
             log(QStringLiteral("sendVcodeResponse:%1").arg(code), TRVLogs::TagHttpResponse);
             if (!self)
                 return;
             if (!read) {
                 // Not the service's answer: a failure as a transport one is.
                 self->m_vcodeCell->tobecomeNormal();
                 self->setMessage(TRVMeetingService::unreadableReplyText(reply, TRVLocalized(QStringLiteral("VCodeSendFailed"))));
                 return;
             }
             if (code != 0) {
                 self->m_vcodeCell->tobecomeNormal();
                 self->setMessage(replyCodeText(code, r.value(QStringLiteral("Message")).toString()));
                 return;
             }
             // A successful send also removes any stored login error before the success text and
             // the countdown.
             HostStorage::RemoveLoginError();
             self->setMessage(TRVLocalized(QStringLiteral("VCodeSendSuccess")));
             self->m_vcodeCell->openCountdown();
         },
         [self](const TRVHttpError &error) {
             TRVLogs::logLevelError(QStringLiteral("sendVcodeError:%1").arg(error.code), TRVLogs::TagPage);
             if (!self)
                 return;
             self->m_vcodeCell->tobecomeNormal();
             self->setMessage(TRVLocalized(QStringLiteral("VCodeSendFailed")));
         });
}
