#pragma once
// The stopwatch panel put on the meeting window: elapsed time, start/pause, reset and close. It
// counts whole seconds only while running. Not a dialog window: it lives inside the meeting
// window's view. Main thread only.

#include <QWidget>

#include <functional>

class MeetingTimerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 60;

    MeetingTimerView();
    ~MeetingTimerView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
