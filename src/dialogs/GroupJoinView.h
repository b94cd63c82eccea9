#pragma once
// The notice that the meeting admits only members of the host's enterprise. "I got it" and the
// close box only close its KQWindow (shown with runChild()); nothing is retried or sent.
// 350 x 150. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;

class GroupJoinView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;

    GroupJoinView();
    ~GroupJoinView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();

    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }
    KQButton *closeBtn() const { return m_closeBtn; }

private:
    KQLabel *m_titleLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
};
