#pragma once
// The entrance-check page: proves a mobile number with an SMS code (after the picture-code
// dialog, whose answer the service judges) and signs in with it: by SMS code when the number is
// known (the code reply's Data 2), else by registration. On success the main window opens at
// once, the page store gets "1" (the meeting page opens its join view) and a pending launch link
// is announced again. Presented over the root sign-in page, which sets leaveCurrentView; the back
// button and the hand-over clear it. Main thread only.

#include "core/TRVLoginDelegate.h"
#include "login/TRVSdkAuthWait.h"
#include "sdkbridge/TRVSDKObservers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AuthenticationQRCodeView;
class QLabel;
class TRVAnswerButton;
class TRVCommitCellView;
class TRVCustomHub;
class TRVPhoneTextField;
class TRVTextField;
class TRVVcodeCellView;
class TermsAndPolicyView;

class TRVJoinStartViewController : public QWidget, public TRVLoginDelegate, public TRVSDKAuthReturnObserver
{
    Q_OBJECT
public:
    static constexpr qint64 kFraudWarningDelayMs = 500;
    explicit TRVJoinStartViewController(QWidget *parent = nullptr);

    void setIsTermAndPolicy(bool on);
    std::function<void(bool)> TAPBlock;

    quint64 loginType() const { return m_loginType; }
    bool IsSendCode() const { return m_isSendCode; }
    QString sendMobile() const { return m_sendMobile; }
    TRVTextField *accountTextField() const;
    TRVTextField *vcodeField() const;
    TRVVcodeCellView *vcodeCell() const { return m_vcodeCell; }
    TRVCommitCellView *commitView() const { return m_commitView; }
    TermsAndPolicyView *TAPView() const { return m_TAPView; }
    TRVAnswerButton *backButton() const { return m_back; }
    QWidget *cover() const { return m_cover; }
    TRVCustomHub *hub();
    QString message() const;
    bool isWaitingForAuth() const { return m_wait.pending(); }

    static QString filteredMobile(const QString &text);

    void onSendMsgClick(QObject *sender = nullptr);
    /// The code request itself, after the picture dialog (its key and the typed text).
    /// `done` hears the request's outcome first (the picture-code dialog's completion).
    void sendCode(const QString &mobile, const QString &graphicKey, const QString &graphicCode,
                  std::function<bool(int code)> done = {});
    void onCommitClick(QObject *sender = nullptr);
    void backAction(QObject *sender = nullptr);
    /// The password-reset page over this page, with the number of the mobile field (the first
    /// sign-in prompt's "OK").
    void onForgetPasswordClick(QObject *sender = nullptr);
    void onVexoSDKAuthReturn(int code) override;
    void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel) override;
    void _resetCmtBtnState();

private:
    void _loginHandler();
    void _loginFailureHandle(const TRVLoginCallbackInfo *record);
    void _loadMianWindowController();
    void setMessage(const QString &text);

    quint64 m_loginType = 1;
    bool m_isSendCode = false;
    QString m_sendMobile;
    TRVPhoneTextField *m_phoneCell = nullptr;
    TRVVcodeCellView *m_vcodeCell = nullptr;
    TRVCommitCellView *m_commitView = nullptr;
    TermsAndPolicyView *m_TAPView = nullptr;
    TRVAnswerButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
    QPointer<QWidget> m_cover;
    TRVCustomHub *m_hub = nullptr;
    TRVSdkAuthWait m_wait;
    bool m_imDisconnectObserved = false;
    QPointer<AuthenticationQRCodeView> m_authView;  // the real-name dialog while open
};
