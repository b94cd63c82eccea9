#pragma once
// The one repeating count of the dialogs: a button that counts down, a notice that closes itself,
// a row that waits to send again, a code refreshed every hour, a stopwatch.
//
// A countdown belongs to its guard (it is the guard's child object) and ticks on the main thread
// through Scheduler::every. `tick(n)` runs for n = 1, 2, ... up to `count` (0: no end). The first
// tick comes at once, inside start(), or one period after start(). The count ends after its last
// tick, on stop(), on a new start(), or when the guard is destroyed; nothing runs after that. A
// tick may stop the countdown or destroy its guard. Main thread only.

#include <QObject>
#include <QtGlobal>

#include <functional>

class TRVCountdown : public QObject
{
    Q_OBJECT
public:
    enum class FirstTick { AtOnce, AfterPeriod };
    using Tick = std::function<void(int n)>;

    /// A stopped countdown owned by `guard` (not null).
    explicit TRVCountdown(QObject *guard);
    ~TRVCountdown() override;

    void start(qint64 periodMs, int count, FirstTick first, Tick tick);
    void stop();

    bool isRunning() const { return m_running; }
    /// Ticks run since the last start().
    int ticks() const { return m_ticks; }
    /// `count` minus ticks(); 0 once ended; -1 for a count without end.
    int remaining() const;

private:
    void fire();

    quint64 m_timer = 0;
    qint64 m_period = 0;
    int m_count = 0;
    int m_ticks = 0;
    bool m_running = false;
    Tick m_tick;
};
