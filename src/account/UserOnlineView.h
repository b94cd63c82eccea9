#pragma once
// The signed-in-elsewhere question (350 x 170): the question centred within 305 x 52 from 48
// below the top, "continue" (filled, left edge 72) and "Cancel" (outlined, right edge 72), both
// 92 x 30 and 18 above the bottom. The view sits in a KQWindow run modally (its title the
// question's title, its close box shown); each button first ends that modal session, then runs
// its block, once. Closing the window runs neither block; the opener reads it as a cancel.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;

class UserOnlineView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 170;

    UserOnlineView();

    std::function<void()> confirmBlock;  // optional
    std::function<void()> cancelBlock;   // optional

    KQButton *confirmButton() const { return m_confirm; }
    KQButton *cancelButton() const { return m_cancel; }
    /// The window title it asks its KQWindow to show.
    QString title() const;
    KQLabel *textLabel() const { return m_text; }

    /// Asks the question in a modal KQWindow; returns once it has closed. `confirm` runs only
    /// when the user confirmed (after the modal session ended). Re-entrant calls while a
    /// question is open decline at once.
    static void askModally(const std::function<void()> &confirm);

private:
    void finish(bool confirmed);
    KQLabel *m_text = nullptr;
    KQButton *m_confirm = nullptr;
    KQButton *m_cancel = nullptr;
    bool m_answered = false;
};
