#pragma once
// The question how to finish the running meeting: the host may end it for everybody or leave it,
// others may leave it, everybody may cancel. The host-dependent texts, buttons and layout are fixed
// when the view is built. The opener wraps it in a KQWindow shown with runNormal(); each button
// closes that window at once. Main thread only.

#include <QWidget>

#include <functional>

class EndMeetingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 478;
    static constexpr int kHeight = 174;

    EndMeetingView();
    ~EndMeetingView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
