#pragma once
// The sign-in side's proxy page: a use-proxy box with "detect", four inputs (host, port, user
// name, password: tags 2019-2022) and Save / Cancel with a message line, as rows of 42 (the
// last 70) under the logo. AppServices installs it as the sign-in pages' settings page
// (TRVLoginPages::setSettingFactory).
//
// The check (Detect, and Save with the box on) posts "config/getConfig" of the service's API
// base (a VIP user's https ApiDomain + "/v20", else "capi") through the entered proxy alone: a
// session of its own, 10 s, none of the client's headers. The proxy's credentials go on the
// QNetworkProxy, only when both are set, and are answered to the proxy's 407 alone (a
// "Proxy-Authorization" request header would travel to the service inside an https tunnel).
// Success needs the service's envelope (a JSON object with a readable "Code"): a captive portal's 200 page
// fails; an error envelope proves the route and succeeds. A port outside 1-65535 fails at once,
// without a request.
//
// Save with the box on stores "UseProxy", the record (password in the keychain) and hands the
// proxy to the client's channels and the meeting SDK (TRVClientProxy) at once; the computer-wide
// change runs on a worker (it may run gsettings for seconds) and reports back through the
// Scheduler: success closes the page 0.2 s later, a refusal leaves the page open and says that
// this client uses the proxy all the same. Save with the box off stores the fields as typed,
// switches the client's proxy off and the computer-wide one on a worker, and closes. Cancel
// stores nothing. Tab and the message line are handled inside the page only. Main thread only.

#include "core/TRVProxyInfo.h"
#include "uikit/TRVTextField.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TRVAnswerButton;
class TRVSessionManager;
class TRVHttpTask;

/// One input row: its title and its field.
class TRVSettingCell : public QWidget
{
    Q_OBJECT
public:
    TRVSettingCell(bool secure, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QLabel *titleLable() const { return m_title; }
    TRVTextField *inputField() const { return m_input; }

private:
    QLabel *m_title = nullptr;
    TRVTextField *m_input = nullptr;
};

/// The first row: caption, use-proxy box, "detect".
class TRVDetectCell : public QWidget
{
    Q_OBJECT
public:
    explicit TRVDetectCell(QWidget *parent = nullptr);
    QLabel *delegateLabel() const { return m_caption; }
    TRVAnswerButton *selectButton() const { return m_select; }
    TRVAnswerButton *detectButton() const { return m_detect; }

private:
    QLabel *m_caption = nullptr;
    TRVAnswerButton *m_select = nullptr;
    TRVAnswerButton *m_detect = nullptr;
};

/// The last row: Save, Cancel and the message line.
class TRVHandleCell : public QWidget
{
    Q_OBJECT
public:
    explicit TRVHandleCell(QWidget *parent = nullptr);
    QLabel *errorText() const { return m_error; }
    TRVAnswerButton *saveButton() const { return m_save; }
    TRVAnswerButton *cancelButton() const { return m_cancel; }
    void showError(const QString &text);
    void hideError();

private:
    QLabel *m_error = nullptr;
    TRVAnswerButton *m_save = nullptr;
    TRVAnswerButton *m_cancel = nullptr;
};

class TRVSettingViewCtroller : public QWidget, public TRVTextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int kFirstTag = 2019;
    static constexpr int kHostLimit = 100;
    static constexpr int kPortLimit = 5;
    static constexpr qint64 kCheckTimeoutMs = 10000;
    static constexpr qint64 kDismissDelayMs = 200;

    explicit TRVSettingViewCtroller(QWidget *parent = nullptr);
    ~TRVSettingViewCtroller() override;

    std::function<void()> SettingDone;

    TRVDetectCell *detectCell() const { return m_detectCell; }
    TRVHandleCell *handelCell() const { return m_handelCell; }
    TRVTextField *serverField() const { return m_fields[0]; }
    TRVTextField *portField() const { return m_fields[1]; }
    TRVTextField *userField() const { return m_fields[2]; }
    TRVTextField *pwdField() const { return m_fields[3]; }
    /// The field at tag 2019 + i.
    TRVTextField *field(int i) const { return i >= 0 && i < 4 ? m_fields[i] : nullptr; }
    TRVTextField *currentField() const { return m_currentField; }
    TRVAnswerButton *seletButton() const;
    /// The rows top to bottom (6).
    QList<QWidget *> sourceArr() const { return m_rows; }
    bool isChecking() const { return bool(m_checkTask); }

    // ---- actions ----
    void onSelectStyleClick();
    void onDetectClick();
    void onSaveSettingClick();
    void onCancelSettingClick();
    /// The clean-up of one field after an edit (trim; port 5, host 100 characters).
    void controlTextDidChange(TRVTextField *field);
    /// Tab: host -> port -> user -> password -> host; host when no field had the focus.
    void _exchangeFirstResponder();
    void _changeFieldsState(bool editable);
    /// A window closing with the page as its content (no window does today): with the box off,
    /// "UseProxy" off and the record removed. Always true.
    bool windowShouldClose();

    void textfieldDidBegainEdit_(QLineEdit *field) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildRows();
    TRVProxyInfo typedRecord() const;
    /// Checks the typed proxy; `passed` runs with it on success only.
    void _checkProxy(std::function<void(const TRVProxyInfo &)> passed);
    void checkFailed(const QString &why);
    void _setNetworkservice(const TRVProxyInfo &info);
    void _dimiss();

    TRVDetectCell *m_detectCell = nullptr;
    TRVHandleCell *m_handelCell = nullptr;
    TRVTextField *m_fields[4] = {};
    QPointer<TRVTextField> m_currentField;
    QList<QWidget *> m_rows;
    QLabel *m_logo = nullptr;
    std::shared_ptr<TRVSessionManager> m_checkManager;
    std::shared_ptr<TRVHttpTask> m_checkTask;
    bool m_dismissed = false;
};
