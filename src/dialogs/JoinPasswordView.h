#pragma once
// Asks for the password of a meeting being joined. The field keeps ASCII letters and digits (with
// their combining marks), at most 10 characters; OK is enabled while it is not empty and hands the
// text to confirmBlock without closing: the opener decides what follows. It shows the "errorStr"
// of each "errorLblNotification" that names "JoinPasswordView" (TRVDialog), and keeps it until
// the next one. Return presses nothing. Cancel and the close box close its KQWindow (shown with
// runNormal()). 370 x 200. Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;
class QLineEdit;

class JoinPasswordView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 200;
    static constexpr int kMaxCharacters = 10;
    static const char *const kDialogName;  // "JoinPasswordView", the "dialog" of its error texts

    JoinPasswordView();
    ~JoinPasswordView() override;

    using ConfirmBlock = std::function<void(const QString &password)>;
    void setConfirmBlock(ConfirmBlock block);

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();

    KQLabel *title() const { return m_title; }
    QWidget *textFieldBg() const { return m_textFieldBg; }
    QLineEdit *textField() const { return m_textField; }
    KQLabel *errorLbl() const { return m_errorLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }
    KQButton *cancelBtn() const { return m_cancelBtn; }
    KQButton *closeBtn() const { return m_closeBtn; }

private:
    void confirmHandler();
    void setupConstraints();
    void showError(const QString &text);

    ConfirmBlock m_confirmBlock;
    KQLabel *m_title = nullptr;
    QWidget *m_textFieldBg = nullptr;
    QLineEdit *m_textField = nullptr;
    KQLabel *m_errorLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
    KQButton *m_cancelBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
};
