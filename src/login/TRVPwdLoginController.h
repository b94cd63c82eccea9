#pragma once
// The root page of the sign-in window: password sign-in (mode 0) and SMS-code sign-in (mode 1) on
// one page, the input rules, the remembered values, Return and Tab through an application event
// filter, the terms check, the launch links, the sign-in step (network check, the one-shot wait
// for the meeting SDK's authorisation, the sign-in record handed to the login manager, the four
// result types, the hand-over to the main window) and the failure display (reply codes, the
// picture-code row, the SMS-code request). docs/login.md describes the page.
//
// Main thread only. Requests go through a replaceable poster (tests script it).

#include "core/TRVLoginDelegate.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVSessionManager.h"
#include "login/TRVLoginPages.h"
#include "core/TRVLoginPresenter.h"
#include "login/TRVSdkAuthWait.h"
#include "sdkbridge/TRVSDKObservers.h"
#include "uikit/TRVTextField.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AuthenticationQRCodeView;
class QLabel;
class QLineEdit;
class CTBaseButton;
class TRVAnswerButton;
class TRVAutoLoginCellView;
class TRVCommitView;
class TRVCustomHub;
class TRVOptionView;
class TRVPhoneTextField;
class TRVPwdCellView;
class TRVTextFieldCellView;
class TRVVcodeCellView;
class TermsAndPolicyView;

class TRVPwdLoginController : public QWidget,
                              public TRVOwnSettingButton,
                              public TRVLoginDelegate,
                              public TRVSDKAuthReturnObserver
{
    Q_OBJECT
public:
    using PostOk = std::function<void(const QVariant &reply)>;
    using PostFail = std::function<void(const TRVHttpError &error)>;
    using Poster = std::function<void(const QVariantMap &body, const QString &path, PostOk, PostFail)>;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 490;
    static constexpr qint64 kLinkDebounceMs = 2000;
    static constexpr qint64 kMainWindowDelayMs = 1000;
    static constexpr int kVcodeRowHeight = 35;

    /// The page's requests (SMS code, picture refresh, configuration); null restores
    /// TRVUtilHttp::postInfo. Process-wide (reset between tests).
    static void setPoster(Poster poster);
    /// Whether the meeting SDK is authorised; null restores the SDK's own answer.
    static void setSdkAuthorizedCheck(std::function<bool()> check);
    /// Posts through the sign-in pages' poster.
    static void postRequest(const QVariantMap &body, const QString &path, PostOk ok, PostFail fail);
    /// The sign-in pages' SMS-code form: "mobile" and "Sign" (with the time), "RID" ("t_uuid"),
    /// and "DeviceUUID" when asked.
    static QVariantMap codeRequestBody(const QString &mobile, bool withDevice);
    /// Sends a verification-code request for a page and reports it: Code 0 runs `onSent` (may be
    /// empty), shows "VCodeSendSuccess" and starts `row`'s countdown; another code puts the row
    /// back and shows the service's text; a transport failure shows "VCodeSendFailed". The reply
    /// is logged as "<logName>:<code>" (a failure as "<logName>Error:<code>"). Nothing reaches a
    /// page or row that is gone. `answered` hears the outcome first (the Code, -1 for a failure);
    /// when it returns true (the picture-code dialog took a wrong answer) no message shows.
    static void sendCodeRequest(QObject *page, TRVVcodeCellView *row, std::function<void(const QString &)> show,
                                const QVariantMap &body, const QString &path, const QString &logName,
                                std::function<void()> onSent = {}, std::function<bool(int code)> answered = {});
    /// Installs this page as the sign-in window's root page.
    static void installPageFactory();

    explicit TRVPwdLoginController(QWidget *parent = nullptr);
    ~TRVPwdLoginController() override;

    // ---- state ----
    quint64 loginType() const { return m_loginType; }
    TRVTextField *accountTextField() const { return m_accountTextField; }
    TRVSecureTextField *pwdTextField() const { return m_pwdTextField; }
    TRVTextField *vcodeField() const { return m_vcodeField; }
    QLineEdit *VTextField() const { return m_VTextField; }
    QLabel *VcodeImage() const { return m_VcodeImage; }
    QWidget *VcodeView() const { return m_VcodeView; }
    CTBaseButton *loginBtn() const;
    TRVCommitView *commitView() const { return m_loginType == 0 ? m_loadCommitView : m_loadmsgCommitView; }
    TRVCommitView *loadCommitView() const { return m_loadCommitView; }
    TRVCommitView *loadmsgCommitView() const { return m_loadmsgCommitView; }
    TRVTextFieldCellView *accountView() const { return m_accountView; }
    TRVPwdCellView *pwdCell() const { return m_pwdCell; }
    TRVPhoneTextField *phoneCell() const { return m_phoneCell; }
    TRVVcodeCellView *vcodeCell() const { return m_vcodeCell; }
    TRVAutoLoginCellView *autoCell() const { return m_autoCell; }
    TRVAnswerButton *forgetLink() const { return m_forgetLink; }
    TRVOptionView *OptionView() const { return m_OptionView; }
    TRVOptionView *msgOptionView() const { return m_msgOptionView; }
    TermsAndPolicyView *TAPView() const { return m_TAPView; }
    QWidget *ksubView() const { return m_ksubView; }
    QWidget *msubView() const { return m_msubView; }
    QLabel *tipsLbl() const { return m_tipsLbl; }
    QLabel *versionField() const { return m_versionField; }
    TRVAnswerButton *settingButton() const { return m_settingButton; }
    /// The message line's text (the current mode's error line).
    QString message() const;
    bool isWaitingForAuth() const { return m_authWait.pending(); }
    bool isLinking() const { return m_isLinking; }
    qint64 startTime() const { return m_startTime; }
    TRVCustomHub *hub();
    bool hasHub() const { return m_hub; }

    // ---- operations ----
    void onLeftClick(QObject *sender = nullptr);
    void _resetLoginButtonState();
    void checkTermAndPolicy();
    void _returnKeyClick();
    void _exchangeFirstResponder();
    void onJoinClick(QObject *sender = nullptr);
    void onForgetPasswordClick(QObject *sender = nullptr);
    void onRightClick(QObject *sender = nullptr);
    void onRegistClick(QObject *sender = nullptr);
    void settingAction(QObject *sender = nullptr);
    void getIMcomfig();
    void _autoLoginForOpenLink();

    bool checkNetwork();
    void onLoginClick(QObject *sender = nullptr);
    void onVexoSDKAuthReturn(int code) override;
    void onVexoSDKAuthReturn(qint32 code, bool) { onVexoSDKAuthReturn(int(code)); }
    void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel) override;
    void _loginHandler(QObject *sender = nullptr);
    bool firstLoginAlter();
    void _enterMainWindow();

    void _loginFailureHandle(const TRVLoginCallbackInfo *record);
    void getCodeData();
    void onSendMsgClick(QObject *sender = nullptr);
    /// Shows a picture text (Base64, optionally after "base64,") at `size`; false when it is not
    /// an image.
    bool showPicture(const QString &text, const QSizeF &size);

    /// The filtered text of the input rules for a field (exposed for the rule tables).
    enum class Field { Account, Password, SmsCode, PictureCode };
    static QString filtered(Field field, const QString &text);
    /// The reply-code text (ErrorUtil::errorWith); a code without a text of its own and without a
    /// message (a transport failure) reads "LoginFailed" with the code, never an empty line.
    static QString replyCodeText(qint64 code, const QString &msg);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildPasswordMode();
    void buildSmsMode();
    void layoutPage();
    void enterMode(quint64 type);
    void onFieldEdited(QLineEdit *field);
    void setMessage(const QString &text);
    bool releaseAuthWait();
    void addObserverLinkMeeting();
    void onLink(const QVariantMap &info);
    bool hasChildWindows() const;
    void keyDown(int key, bool accountMarked);
    bool accountHasMark() const;
    void exchangeFirstResponder(bool accountMarked);
    static QString maskedAccount(const QString &account);

    quint64 m_loginType = 0;
    QPointer<TRVTextField> m_accountTextField;
    QPointer<TRVSecureTextField> m_pwdTextField;
    QPointer<TRVTextField> m_vcodeField;
    QWidget *m_ksubView = nullptr;
    QWidget *m_msubView = nullptr;
    TRVTextFieldCellView *m_accountView = nullptr;
    TRVPwdCellView *m_pwdCell = nullptr;
    TRVAutoLoginCellView *m_autoCell = nullptr;
    TRVPhoneTextField *m_phoneCell = nullptr;
    TRVVcodeCellView *m_vcodeCell = nullptr;
    TRVCommitView *m_loadCommitView = nullptr;
    TRVCommitView *m_loadmsgCommitView = nullptr;
    TRVOptionView *m_OptionView = nullptr;
    TRVOptionView *m_msgOptionView = nullptr;
    TRVAnswerButton *m_forgetLink = nullptr;
    QWidget *m_VcodeView = nullptr;
    QWidget *m_VcodeLine = nullptr;
    QLineEdit *m_VTextField = nullptr;
    QLabel *m_VcodeImage = nullptr;
    TermsAndPolicyView *m_TAPView = nullptr;
    QLabel *m_tipsLbl = nullptr;
    QLabel *m_versionField = nullptr;
    TRVAnswerButton *m_settingButton = nullptr;
    CTBaseButton *m_detectionButton = nullptr;
    TRVCustomHub *m_hub = nullptr;
    TRVLoginPresenter m_presenter;
    TRVSdkAuthWait m_authWait;
    qint64 m_startTime = 0;
    bool m_isLinking = false;
    bool m_filterInstalled = false;
    bool m_imDisconnectObserved = false;
    QPointer<AuthenticationQRCodeView> m_authView;  // the real-name dialog while open
    bool m_mainWindowAsked = false;
    QPointer<QWidget> m_settingPage;
};
