#pragma once
// The input rows of the sign-in pages: a base row with its underline, the mobile-number and
// account rows with a clear button, the password row with its forget-password link, the
// new-password row with a masked and a clear twin, and the SMS-code row with its send button
// and 60 s resend countdown. Every row is built in code (docs/login.md gives the frames); the
// pages read the fields, wire the buttons, filter what is typed and set the row height. No row
// limits input by itself.
//
// Frames are Qt's (y down). The underline sits on the row's bottom edge, as wide as the row was
// when it was built. Main thread only.

#include "platform/Scheduler.h"
#include "uikit/TRVBaseTextFieldCellView.h"

#include <QPointer>
#include <QWidget>

class TRVCountdown;
class QPushButton;
class TRVAnswerButton;
class TRVSecureTextField;
class TRVTextField;

/// A row with a text field and a clear button that follows the field's value.
class TRVClearableRow : public TRVBaseTextFieldCellView
{
    Q_OBJECT
public:
    QPushButton *buttonx() const { return m_buttonx; }

protected:
    TRVClearableRow(int clearX, QWidget *parent);
    TRVTextField *field() const { return m_field; }

private:
    TRVTextField *m_field = nullptr;
    QPushButton *m_buttonx = nullptr;
};

class TRVPhoneTextField : public TRVClearableRow
{
    Q_OBJECT
public:
    static constexpr int kClearX = 234;
    explicit TRVPhoneTextField(QWidget *parent = nullptr);
    TRVTextField *phoneTextField() const { return field(); }
};

class TRVTextFieldCellView : public TRVClearableRow
{
    Q_OBJECT
public:
    static constexpr int kClearX = 240;
    explicit TRVTextFieldCellView(QWidget *parent = nullptr);
    TRVTextField *accountTextField() const { return field(); }
};

class TRVPwdCellView : public TRVBaseTextFieldCellView
{
    Q_OBJECT
public:
    explicit TRVPwdCellView(QWidget *parent = nullptr);
    TRVSecureTextField *pwdTextField() const { return m_pwdTextField; }
    TRVAnswerButton *forgetBtn() const { return m_forgetBtn; }

private:
    TRVSecureTextField *m_pwdTextField = nullptr;
    TRVAnswerButton *m_forgetBtn = nullptr;
};

class TRVNewPwdCellView : public TRVBaseTextFieldCellView
{
    Q_OBJECT
public:
    explicit TRVNewPwdCellView(QWidget *parent = nullptr);
    TRVSecureTextField *secureField() const { return m_secureField; }
    TRVTextField *clearField() const { return m_clearField; }
    TRVAnswerButton *showClearButton() const { return m_showClearButton; }
    /// YES shows clearField and hides secureField; NO the reverse: exactly one shows.
    void showClear(bool show);

private:
    TRVSecureTextField *m_secureField = nullptr;
    TRVTextField *m_clearField = nullptr;
    TRVAnswerButton *m_showClearButton = nullptr;
};

/// The SMS-code row: idle ("SendVCode", enabled) -> sending ("Sending", disabled, highlight look)
/// -> counting (59 ... 0, one a second) -> idle ("ReSendStr", enabled) 60 s after the start.
class TRVVcodeCellView : public TRVBaseTextFieldCellView
{
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 60;

    explicit TRVVcodeCellView(QWidget *parent = nullptr);
    ~TRVVcodeCellView() override;

    TRVTextField *vcodeField() const { return m_vcodeField; }
    TRVAnswerButton *sendMsgButton() const { return m_sendMsgButton; }

    /// False (nothing changes) while counting; else the sending look and true.
    bool startSending();
    /// Starts the countdown unless one runs: the first step at once, then one a second.
    void openCountdown();
    /// Back to the idle look ("SendVCode", normal, enabled).
    void tobecomeNormal();
    bool Countdowning() const { return m_countdowning; }

private:
    void tick();
    void setTitle(const QString &title);

    TRVTextField *m_vcodeField = nullptr;
    TRVAnswerButton *m_sendMsgButton = nullptr;
    bool m_countdowning = false;
    int m_counter = 0;
    TRVCountdown *m_timer = nullptr;
};
