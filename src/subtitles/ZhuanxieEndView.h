#pragma once
// The notice to a meeting's owner, after a transcribed meeting ended, that the transcript is in
// the meeting's details: 350 x 150, one "I got it" button that closes its window. The opener
// hosts it in a floating KQWindow that deletes itself when closed. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;

class ZhuanxieEndView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;
    ZhuanxieEndView();
    void closeWindow();

    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }

private:
    KQLabel *m_titleLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
};
