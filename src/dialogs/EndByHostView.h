#pragma once
// The notice that the host ended the meeting. Its only button counts down "I got it（5）" to
// "（1）" (full-width brackets in every language) and the notice closes itself 5 s after opening.
// Closing it earlier (its button, the window's close box) stops the count. The opener wraps it in
// a KQWindow with the close box shown (setShowsCloseButton) and runs it with runNormal(); the
// window may delete itself on close. 350 x 150. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;
class TRVCountdown;

class EndByHostView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;
    static constexpr int kStartCount = 6;

    EndByHostView();
    ~EndByHostView() override;

    /// Stops the KQWindow holding this view the way it was shown, and the count.
    void closeWindow();

    int count() const { return m_count; }
    bool isCounting() const;
    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }

protected:
    void hideEvent(QHideEvent *e) override;

private:
    void tick();

    int m_count = kStartCount;
    TRVCountdown *m_timer = nullptr;
    KQLabel *m_titleLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
};
