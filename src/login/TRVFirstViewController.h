#pragma once
// The first sign-in prompt: asks a user whose record says the password must change to change it
// now. A 330 x 440 root with a dimming mask 330 wide (whatever the root's width: beside it the
// page stays undimmed and clickable), a white panel with the text, a separator and the "OK" and
// "Cancle" buttons; the presenting page hangs its click blocks on leftButton and rightButton.

#include <QWidget>

#include <functional>

class TRVAnswerButton;
class TRVSuperView;
class QLabel;

class TRVFirstViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 440;
    static constexpr int kPanelHeight = 136;

    explicit TRVFirstViewController(QWidget *parent = nullptr);

    /// The first sign-in rule of every sign-in page: presents the prompt over `page` and answers
    /// true when the signed-in record asks for a new password (`UpdatePwd`); false (nothing
    /// shown) otherwise. Left ("OK") dismisses it and runs `reset` (the page's reset page with
    /// its number), right dismisses it and runs `enter` (the main window). The callbacks run
    /// only while `page` lives.
    static bool presentIfPasswordChangeDue(QWidget *page, std::function<void()> reset, std::function<void()> enter);

    TRVAnswerButton *leftButton() const { return m_leftButton; }
    TRVAnswerButton *rightButton() const { return m_rightButton; }
    TRVSuperView *mask() const { return m_mask; }
    QWidget *panel() const { return m_panel; }
    QLabel *textLabel() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVSuperView *m_mask = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_separator = nullptr;
    TRVAnswerButton *m_leftButton = nullptr;
    TRVAnswerButton *m_rightButton = nullptr;
};
