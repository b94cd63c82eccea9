#include "uikit/TRVCountdown.h"

#include "platform/Scheduler.h"

TRVCountdown::TRVCountdown(QObject *guard) : QObject(guard) { Q_ASSERT(guard); }

TRVCountdown::~TRVCountdown()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
}

void TRVCountdown::start(qint64 periodMs, int count, FirstTick first, Tick tick)
{
    TRV_ASSERT_MAIN_THREAD();
    stop();
    m_period = periodMs;
    m_count = count < 0 ? 0 : count;
    m_ticks = 0;
    m_tick = std::move(tick);
    m_running = true;
    m_timer = Scheduler::instance().every(periodMs, this, [this] { fire(); });
    if (first == FirstTick::AtOnce)
        fire();
}

void TRVCountdown::stop()
{
    if (m_timer)
        Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    m_running = false;
}

int TRVCountdown::remaining() const
{
    if (m_count == 0)
        return m_running ? -1 : 0;
    return m_running ? m_count - m_ticks : 0;
}

void TRVCountdown::fire()
{
    if (!m_running)
        return;
    const int n = ++m_ticks;
    if (m_count > 0 && n >= m_count)
        stop();
    // The tick runs last and from a copy: it may stop or restart the countdown, or destroy the
    // guard and with it this object.
    Tick tick = m_tick;
    if (tick)
        tick(n);
}
