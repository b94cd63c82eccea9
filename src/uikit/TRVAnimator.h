#pragma once
// Value animations driven by the Scheduler and the Clock (never by Qt's own timers), so tests
// step them with virtual time: a 2 s fade is over after advance(2000).
//
// An animation calls `step` with the progress from 0 to 1 (linear) about every 16 ms, always
// ends with exactly one call at 1, then runs `done`. A zero or negative duration calls step(1)
// and done at once, inside start().

#include "platform/Scheduler.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <memory>

class TRVAnimator
{
public:
    using Step = std::function<void(double progress)>;
    using Done = std::function<void()>;

    TRVAnimator() = default;
    ~TRVAnimator();
    TRVAnimator(const TRVAnimator &) = delete;
    TRVAnimator &operator=(const TRVAnimator &) = delete;

    /// Starts (replacing a running animation, which is stopped without its `done`). `guard`: the
    /// animation stops silently when that object goes away.
    void start(qint64 durationMs, Step step, Done done = {}, QObject *guard = nullptr);
    /// Stops without the final step and without `done`.
    void stop();
    bool isRunning() const;

    static QColor interpolate(const QColor &from, const QColor &to, double t);

    static constexpr qint64 kFrameMs = 16;

private:
    struct Run;
    std::shared_ptr<Run> m_run;
};
