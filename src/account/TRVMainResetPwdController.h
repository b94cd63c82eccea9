#pragma once
// The main window's password reset sheet: the signed-in number (read-only), an SMS code sent to
// it ("user/sendRestPwdVCodeEncode", the signed form of TRVUtil::signedMobileForm; resend after a
// 60 s countdown), a new password in a masked and a clear twin (always equal), Confirm
// ("user/restPassword") and Cancel/close. When the service takes the new password the sheet
// shows "PwdResetSuccess" and 3 s later closes (when still open) and signs the user out, also
// when the user closed it meanwhile. While the change request runs, Confirm, Cancel and close
// are disabled. The back block runs once when the sheet closes. The password never reaches a
// log (the request log redacts password fields). Main thread only.
//
// Layout (ours): a 400 x 330 white panel, centred over the presenter; clicks beside it are
// swallowed.

#include "core/TRVLoginManager.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class TRVAnswerButton;
class TRVCountdown;
class TRVSecureTextField;
class TRVTextField;

class TRVMainResetPwdController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 400;
    static constexpr int kPanelHeight = 330;
    static constexpr int kPasswordMax = 20;
    static constexpr int kCodeLength = 6;
    static constexpr int kCountdownSeconds = 60;
    static constexpr qint64 kSignOutDelayMs = 3000;
    /// Confirm's fill while it is disabled (the theme colour at a quarter on white).
    static constexpr quint32 kConfirmDisabledFill = 0xC0D6FA;

    TRVMainResetPwdController();
    ~TRVMainResetPwdController() override;

    /// The HTTP transport (default TRVUtilHttp::postInfo); tests script it.
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }

    QLineEdit *accountLabel() const { return m_accountLabel; }
    TRVTextField *vcodeLabel() const { return m_vcodeLabel; }
    TRVSecureTextField *maskField() const { return m_maskField; }
    TRVTextField *clearField() const { return m_clearField; }
    /// The password field shown now (maskField or clearField).
    QLineEdit *pwdField() const;
    TRVAnswerButton *showCelarButton() const { return m_showCelarButton; }
    TRVAnswerButton *sendMsgButton() const { return m_sendMsgButton; }
    TRVAnswerButton *confirmButton() const { return m_confirmButton; }
    TRVAnswerButton *cancelButton() const { return m_cancelButton; }
    TRVAnswerButton *closeButton() const { return m_closeButton; }
    QWidget *customView() const { return m_customView; }
    QLabel *pwdRoleLabel() const { return m_pwdRoleLabel; }
    bool countdowning() const { return m_countdowning; }
    /// Kept for the main view's interface: the close button.
    TRVAnswerButton *backButton() const { return m_closeButton; }

    /// Runs once when the sheet closes (the design's back block with 0).
    void setBackBlock(std::function<void()> block) { m_backBlock = std::move(block); }

    void onSendMsgClick();
    void onShowClearClick();
    void onConfirmClick();
    /// Cancel and close: dismisses the sheet, then runs the back block.
    void onCancelClick();
    /// Kept for the main view's interface: as onCancelClick.
    void onBack() { onCancelClick(); }

    /// The field rules (trim; password cut to 20 and copied to its twin; code letters and digits,
    /// cut to 6), then Confirm's state. `field` is the one that changed.
    void controlTextDidChange(QLineEdit *field);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool startSending();
    void tobecomeNormal();
    void openCountdown();
    void enableCloseWindow(bool on);
    void updateConfirm();
    void setConfirmEnabled(bool on);
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);
    void highlightFrame(QWidget *focused);

    TRVLoginManager::Poster m_poster;
    std::function<void()> m_backBlock;
    bool m_countdowning = false;
    bool m_closed = false;
    bool m_editing = false;
    TRVCountdown *m_countdown = nullptr;

    QWidget *m_customView = nullptr;
    QWidget *m_accountFrame = nullptr;
    QWidget *m_codeFrame = nullptr;
    QWidget *m_pwdFrame = nullptr;
    QLineEdit *m_accountLabel = nullptr;
    TRVTextField *m_vcodeLabel = nullptr;
    TRVSecureTextField *m_maskField = nullptr;
    TRVTextField *m_clearField = nullptr;
    TRVAnswerButton *m_showCelarButton = nullptr;
    TRVAnswerButton *m_sendMsgButton = nullptr;
    TRVAnswerButton *m_confirmButton = nullptr;
    TRVAnswerButton *m_cancelButton = nullptr;
    TRVAnswerButton *m_closeButton = nullptr;
    TRVAnswerButton *m_backdrop = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_pwdRoleLabel = nullptr;
};
