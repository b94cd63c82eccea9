/*
 * Keeps one process-wide clock behind a mutex; instance() makes a SystemClock whenever none is
 * set, so after setInstance(nullptr) the next call returns a fresh system clock.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>

#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<Clock> g_clock;
}  // namespace

Clock &Clock::instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_clock)
        g_clock = std::make_shared<SystemClock>();
    return *g_clock;
}

void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMs() const
{
    // The timer starts on the first call, so monotonic times count from then, not from process
    // start.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
