/*
 * Runs a linear progress animation as a repeating Scheduler task, timed by the Clock's monotonic
 * milliseconds. Each start() makes a shared Run record that TRVAnimator owns. The frame lambda
 * holds only a weak reference to it, so once stop() or the destructor resets m_run, later frames
 * return without calling step. The last frame marks the run finished and cancels its own task
 * before the final step(1) and done. A later stop() then cancels nothing.
 */
#include "uikit/TRVAnimator.h"

#include "platform/Clock.h"

struct TRVAnimator::Run
{
    Scheduler::TaskId task = 0;
    bool finished = false;
};

TRVAnimator::~TRVAnimator() { stop(); }

void TRVAnimator::start(qint64 durationMs, Step step, Done done, QObject *guard)
{
    TRV_ASSERT_MAIN_THREAD();
    stop();
    if (durationMs <= 0) {
        if (step)
            step(1.0);
        if (done)
            done();
        return;
    }
    // A new Run per start, so frames still queued from an earlier run see their own expired or
    // finished record and do nothing.
    auto run = std::make_shared<Run>();
    m_run = run;
    const qint64 start = Clock::instance().monotonicMs();
    std::weak_ptr<Run> weak = run;
    auto frame = [weak, start, durationMs, step = std::move(step), done = std::move(done)]() {
        auto r = weak.lock();
        if (!r || r->finished)
            return;
        // Example: start at 1000 ms, duration 2000, now 1008 gives t = 0.004. Now 3100 gives 1.05,
        // clamped to 1, which ends the run.
        const double t = qBound(0.0, double(Clock::instance().monotonicMs() - start) / double(durationMs), 1.0);
        if (t >= 1.0) {
            r->finished = true;
            Scheduler::instance().cancel(r->task);
        }
        if (step)
            step(t);
        if (t >= 1.0 && done)
            done();
    };
    // With a guard the frames stop, silently, once the guard is gone.
    Scheduler &s = Scheduler::instance();
    run->task = guard ? s.every(kFrameMs, guard, std::move(frame)) : s.every(kFrameMs, std::move(frame));
}

void TRVAnimator::stop()
{
    if (m_run) {
        if (!m_run->finished)
            Scheduler::instance().cancel(m_run->task);
        m_run->finished = true;
        m_run.reset();
    }
}

bool TRVAnimator::isRunning() const { return m_run && !m_run->finished; }

QColor TRVAnimator::interpolate(const QColor &from, const QColor &to, double t)
{
    if (!from.isValid())
        return t >= 1.0 ? to : QColor(to.red(), to.green(), to.blue(), int(to.alpha() * t));
    if (!to.isValid())
        return t >= 1.0 ? to : from;
    QColor c;
    c.setRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
              from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    return c;
}
