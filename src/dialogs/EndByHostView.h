#pragma once
// The notice that the host ended the meeting. Its only button counts down "I got it（5）" to
// "（1）" and the notice closes itself 5 s after opening. The opener wraps it in a KQWindow with
// the close box shown and runs it with runNormal(). Main thread only.

#include <QWidget>

#include <functional>

class EndByHostView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;

    EndByHostView();
    ~EndByHostView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
