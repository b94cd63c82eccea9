#pragma once
// The terms agreement box under the sign-in form (an agree check button and a line with the
// terms' links) and the agreement dialog the sign-in page shows when the box is not ticked.
// Minimal forms: the box's agree state and the dialog's confirm block are what the pages use.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TRVAnswerButton;

class TermsAndPolicyView : public QWidget
{
    Q_OBJECT
public:
    explicit TermsAndPolicyView(QWidget *parent = nullptr);
    /// The agree button (selected = agreed); clicking toggles it and stores "termAndPolicy".
    QPushButton *agreeButton() const { return m_agree; }
    bool agreed() const;
    void setAgreed(bool on);
    QLabel *label() const { return m_label; }

private:
    QPushButton *m_agree = nullptr;
    QLabel *m_label = nullptr;
};

/// The agreement question: confirm runs `confirmBlock` and closes; cancel only closes.
class PrivacyAgreementView : public QWidget
{
    Q_OBJECT
public:
    explicit PrivacyAgreementView(QWidget *parent = nullptr);
    std::function<void()> confirmBlock;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
