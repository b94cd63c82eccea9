#pragma once
// The stopwatch panel put on the meeting window: elapsed time ("mm:ss", "hh:mm:ss" from the first
// hour), start/pause, reset and close. It counts whole seconds only while running; a start goes on
// from the time shown and never restarts the ticker, so the first second after a start ends at the
// next tick. Close takes the panel out of the meeting window (it has no parent widget afterwards: its
// holder owns it) and stops its ticker. Not a dialog
// window: it lives inside the meeting window's view. 300 x 60. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;
class TRVCountdown;

class MeetingTimerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 60;

    MeetingTimerView();
    ~MeetingTimerView() override;

    bool isRunning() const;
    bool isTicking() const;
    int second() const { return m_second; }
    int minute() const { return m_minute; }
    int hour() const { return m_hour; }
    KQLabel *timerLbl() const { return m_timerLbl; }
    KQButton *pauseBtn() const { return m_pauseBtn; }
    KQButton *resetBtn() const { return m_resetBtn; }
    KQButton *closeBtn() const { return m_closeBtn; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void tick();
    void setHour(int hour);
    void placeLabel();
    void pauseHandler(KQButton *button);
    void resetHandler();
    void closeHandler();

    TRVCountdown *m_timer = nullptr;
    int m_second = 0;
    int m_minute = 0;
    int m_hour = 0;
    int m_labelLeft = 40;
    KQLabel *m_timerLbl = nullptr;
    KQButton *m_pauseBtn = nullptr;
    KQButton *m_resetBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
};
