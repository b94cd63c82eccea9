#pragma once
// The registration page: a mobile number, the picture-code dialog (the service judges its
// answer), an SMS code ("user/SendRegVCodeEncode"), the agreement (with the agreement dialog when
// not ticked) and one registration-and-sign-in request (type 2, no SDK wait). Return and Tab are
// handled through one application event filter for the page's life (not one per appearance),
// only without child windows. Presented over the root page, which sets leaveCurrentView; the back
// button and the hand-over clear it. Main thread only.

#include "core/TRVLoginDelegate.h"

#include <QPointer>
#include <QWidget>

class AuthenticationQRCodeView;
class QLabel;
class TRVAnswerButton;
class TRVCommitCellView;
class TRVCustomHub;
class TRVPhoneTextField;
class TRVRegisterAgreementCell;
class TRVTextField;
class TRVVcodeCellView;

class TRVRegitsterController : public QWidget, public TRVLoginDelegate
{
    Q_OBJECT
public:
    static constexpr qint64 kFraudWarningDelayMs = 500;
    explicit TRVRegitsterController(QWidget *parent = nullptr);
    ~TRVRegitsterController() override;

    TRVTextField *accountTextField() const;
    TRVTextField *vcodeField() const;
    TRVVcodeCellView *vcodeCell() const { return m_vcodeCell; }
    TRVAnswerButton *agreeButton() const;
    TRVCommitCellView *commitView() const { return m_commitView; }
    TRVCustomHub *hub();
    QString message() const;

    void onSendMsgClick(QObject *sender = nullptr);
    /// `done` hears the request's outcome first (the picture-code dialog's completion).
    void sendCode(const QString &mobile, const QString &graphicKey, const QString &graphicCode,
                  std::function<bool(int code)> done = {});
    void onCommitClick(QObject *sender = nullptr);
    void backAction(QObject *sender = nullptr);
    QLabel *contactLabel() const { return m_contactLabel; }
    /// The agreement row's markup: "termsAndPolicyText" with its privacy and terms links.
    static QString agreementHtml();
    /// "CallUs" and the service hotline, the hotline coloured.
    static QString contactHtml();
    /// The password-reset page over this page, with the number of the mobile field (the first
    /// sign-in prompt's "OK").
    void onForgetPasswordClick(QObject *sender = nullptr);
    void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel) override;
    void _resetCmtBtnState();
    void _returnKeyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void signUp(const QString &mobile);
    void setMessage(const QString &text);
    bool hasChildWindows() const;

    TRVPhoneTextField *m_phoneCell = nullptr;
    TRVVcodeCellView *m_vcodeCell = nullptr;
    TRVRegisterAgreementCell *m_agreeCell = nullptr;
    TRVCommitCellView *m_commitView = nullptr;
    QLabel *m_contactLabel = nullptr;
    TRVAnswerButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QPointer<QWidget> m_cover;
    TRVCustomHub *m_hub = nullptr;
    QPointer<AuthenticationQRCodeView> m_authView;  // the real-name dialog while open
    bool m_imDisconnectObserved = false;
};
