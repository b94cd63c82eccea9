/*
 * Test time that moves only when told: VirtualScheduler keeps tasks in a multimap keyed by (due
 * time, id), so equal due times run in adding order, and its time, with the optional VirtualClock,
 * moves only as popDue takes a later task. runPending, advance and runUntilIdle pop one task at a
 * time under the lock and run it unlocked, so a task may queue or cancel others.
 */
#include "platform/VirtualTime.h"

VirtualClock::VirtualClock(qint64 startMs) : m_now(startMs) {}

qint64 VirtualClock::nowMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

qint64 VirtualClock::monotonicMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mono;
}

void VirtualClock::setNowMs(qint64 ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = ms;
}

void VirtualClock::advance(qint64 ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += ms;
    m_mono += ms;
}

VirtualScheduler::VirtualScheduler(std::shared_ptr<VirtualClock> clock) : m_clock(std::move(clock)) {}

Scheduler::TaskId VirtualScheduler::add(qint64 delay, qint64 interval, Task task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TaskId id = m_nextId++;
    const qint64 due = m_time + qMax<qint64>(0, delay);
    m_queue.emplace(std::make_pair(due, id), Entry{id, due, interval, std::move(task)});
    return id;
}

Scheduler::TaskId VirtualScheduler::async(Task task)
{
    return add(0, 0, std::move(task));
}

Scheduler::TaskId VirtualScheduler::after(qint64 delayMs, Task task)
{
    return add(delayMs, 0, std::move(task));
}

Scheduler::TaskId VirtualScheduler::every(qint64 intervalMs, Task task)
{
    // An interval below 1 becomes 1, so a repeating task is never re-armed at the same time; its
    // first run is one interval from now.
    const qint64 interval = qMax<qint64>(1, intervalMs);
    return add(interval, interval, std::move(task));
}

void VirtualScheduler::cancel(TaskId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a queued entry is found; a repeating task that is running has already been re-armed by
    // popDue, so cancelling it from inside removes that next run.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.id == id) {
            m_queue.erase(it);
            return;
        }
    }
}

void VirtualScheduler::background(Task work, Task done)
{
    // Both steps run as queued tasks on the calling thread; done is queued anew, so it runs in a
    // later pop, at the same virtual time.
    async([this, work = std::move(work), done = std::move(done)]() {
        if (work)
            work();
        if (done)
            async(done);
    });
}

bool VirtualScheduler::popDue(qint64 until, Entry &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty() || m_queue.begin()->first.first > until)
        return false;
    auto it = m_queue.begin();
    out = std::move(it->second);
    m_queue.erase(it);
    if (out.due > m_time) {
        const qint64 step = out.due - m_time;
        m_time = out.due;
        if (m_clock)
            m_clock->advance(step);
    }
    if (out.interval > 0) {
        // Re-arm before running so that the task may cancel itself.
        Entry next{out.id, out.due + out.interval, out.interval, out.task};
        m_queue.emplace(std::make_pair(next.due, next.id), std::move(next));
    }
    return true;
}

int VirtualScheduler::runPending()
{
    int ran = 0;
    Entry e;
    qint64 now;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        now = m_time;
    }
    // A task queued here with no delay is due at now and runs in this same loop; one with a delay
    // waits.
    while (popDue(now, e)) {
        if (e.task)
            e.task();
        ++ran;
    }
    return ran;
}

void VirtualScheduler::advance(qint64 ms)
{
    qint64 target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        target = m_time + qMax<qint64>(0, ms);
    }
    Entry e;
    while (popDue(target, e)) {
        if (e.task)
            e.task();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // After the last due task, time still reaches the full target: advance(50) from 0 with one
    // task at 20 ends at 50, the clock moved 20, then 30.
    if (target > m_time) {
        if (m_clock)
            m_clock->advance(target - m_time);
        m_time = target;
    }
}

void VirtualScheduler::runUntilIdle(qint64 limitMs)
{
    qint64 limit;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        limit = m_time + limitMs;
    }
    Entry e;
    while (popDue(limit, e)) {
        if (e.task)
            e.task();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stops once only repeating tasks (or none) remain, since those would otherwise run again
        // and again up to the limit.
        bool onlyRepeating = true;
        for (const auto &kv : m_queue)
            if (kv.second.interval == 0)
                onlyRepeating = false;
        if (onlyRepeating)
            break;
    }
}

qint64 VirtualScheduler::elapsedMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_time;
}

size_t VirtualScheduler::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}
