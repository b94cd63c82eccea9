#pragma once
// Virtual scheduler and clock for tests: time moves only when the test says so.

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <map>
#include <mutex>
#include <vector>

class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(qint64 startMs = 1767225600000LL /* 2026-01-01T00:00:00Z */);
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
    void setNowMs(qint64 ms);
    void advance(qint64 ms);

private:
    mutable std::mutex m_mutex;
    qint64 m_now;
    qint64 m_mono = 0;
};

class VirtualScheduler final : public Scheduler
{
public:
    /// The scheduler moves `clock` as it advances (may be null).
    explicit VirtualScheduler(std::shared_ptr<VirtualClock> clock = {});
    using Scheduler::after;
    using Scheduler::async;
    using Scheduler::background;
    using Scheduler::every;

    TaskId async(Task task) override;
    TaskId after(qint64 delayMs, Task task) override;
    TaskId every(qint64 intervalMs, Task task) override;
    void cancel(TaskId id) override;
    /// Background work runs on the test thread at the next runPending()/advance(), then `done`.
    void background(Task work, Task done = {}) override;

    /// Runs every task that is due now (including ones queued by the tasks themselves).
    /// Returns how many ran.
    int runPending();
    /// Moves virtual time forward by `ms`, running every task in due order at its own time.
    void advance(qint64 ms);
    /// Advances until nothing is pending or `limitMs` of virtual time has passed.
    void runUntilIdle(qint64 limitMs = 24LL * 3600 * 1000);
    /// Virtual milliseconds since the scheduler was made.
    qint64 elapsedMs() const;
    /// Number of tasks waiting (one-shots and repeating ones).
    size_t pendingCount() const;

private:
    struct Entry
    {
        TaskId id;
        qint64 due;
        qint64 interval;  // 0 = one-shot
        Task task;
    };
    bool popDue(qint64 until, Entry &out);
    TaskId add(qint64 delay, qint64 interval, Task task);

    mutable std::mutex m_mutex;
    std::shared_ptr<VirtualClock> m_clock;
    std::multimap<std::pair<qint64, TaskId>, Entry> m_queue;
    TaskId m_nextId = 1;
    qint64 m_time = 0;
};
