#pragma once
// The signed-in-elsewhere question: the account is signed in on another device; the user may
// take over (confirm) or leave it (cancel). The view sits in a KQWindow run modally; each button
// first ends that modal session, then runs its block.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class UserOnlineView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 180;

    UserOnlineView();

    std::function<void()> confirmBlock;  // optional
    std::function<void()> cancelBlock;   // optional

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

    /// Asks the question in a modal KQWindow; returns once it has closed. `confirm` runs only
    /// when the user confirmed (after the modal session ended). Re-entrant calls while a
    /// question is open decline at once.
    static void askModally(const std::function<void()> &confirm);

private:
    void finish(bool confirmed);
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
