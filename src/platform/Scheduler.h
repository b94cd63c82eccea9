#pragma once
// One place for every delay, timer, main-queue hop and background job.
//
// Production uses Qt timers on the main thread and a worker pool whose completions hop back to
// the main thread (QtScheduler). Tests install a VirtualScheduler and advance time by hand, so a
// 7200 s refresh or a 30 s ring runs in microseconds. Nothing else in the client calls QTimer or
// sleeps.

#include <QPointer>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class Clock;

class Scheduler
{
public:
    using TaskId = quint64;  // 0 is never a valid id
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    /// Runs `task` on the main thread at the next turn of the event loop (never inside this call).
    /// Callable from any thread.
    virtual TaskId async(Task task) = 0;
    /// Runs `task` once on the main thread after `delayMs` milliseconds. Callable from any thread.
    virtual TaskId after(qint64 delayMs, Task task) = 0;
    /// Runs `task` on the main thread every `intervalMs` milliseconds until cancelled.
    virtual TaskId every(qint64 intervalMs, Task task) = 0;
    /// Cancels a pending one-shot or repeating task; unknown or finished ids are ignored.
    virtual void cancel(TaskId id) = 0;
    /// Runs `work` off the main thread, then `done` (may be empty) on the main thread. The worker
    /// keeps nothing of OpenSSL's after `work` (OpenSslThread.h).
    virtual void background(Task work, Task done = {}) = 0;

    // ---- guarded forms: the task is dropped if `guard` is destroyed before it runs ----
    // The guard is the object whose members the task touches (a controller, a view, a helper).
    // This is the one way to hop onto the main thread for code that may outlive its caller.

    /// As async(task), but never runs once `guard` is gone. A null guard runs nothing.
    TaskId async(const QObject *guard, Task task);
    /// As after(delayMs, task), but never runs once `guard` is gone.
    TaskId after(qint64 delayMs, const QObject *guard, Task task);
    /// As every(intervalMs, task), but stops running once `guard` is gone.
    TaskId every(qint64 intervalMs, const QObject *guard, Task task);
    /// As background(work, done): `work` always runs, `done` only while `guard` lives.
    void background(const QObject *guard, Task work, Task done);

    /// True on the application's main (GUI) thread, and when no application exists yet.
    static bool isMainThread();

    /// The process-wide scheduler (a QtScheduler unless a test installed another one). The form on
    /// the main thread.
    static Scheduler &instance();
    /// The same scheduler, held: the form for a hop to the main thread from another thread (a
    /// keychain answer, a network or probe callback, a notification posted off the main thread).
    /// The main thread may replace the scheduler while such a hop runs (each test's end, the
    /// shutdown); the one held stays alive until the task is queued, where instance()'s bare
    /// reference could be left dangling.
    static std::shared_ptr<Scheduler> current();
    /// Replaces the process-wide scheduler; nullptr restores the default. Tests only.
    static void setInstance(std::shared_ptr<Scheduler> scheduler);
};

/// Reports and aborts when a main-thread-only function is entered from another thread. Always on
/// (one pointer comparison): such a call is a data race on widgets or session state.
[[noreturn]] void trvMainThreadViolation(const char *function);
#define TRV_ASSERT_MAIN_THREAD()                                                                   \
    do {                                                                                           \
        if (!Scheduler::isMainThread())                                                            \
            trvMainThreadViolation(Q_FUNC_INFO);                                                   \
    } while (false)

/// Scheduler on the Qt event loop of the application's main thread.
class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;
    using Scheduler::after;
    using Scheduler::async;
    using Scheduler::background;
    using Scheduler::every;
    TaskId async(Task task) override;
    TaskId after(qint64 delayMs, Task task) override;
    TaskId every(qint64 intervalMs, Task task) override;
    void cancel(TaskId id) override;
    void background(Task work, Task done = {}) override;

    /// Ids queued but not started plus live timers; finished and cancelled tasks leave nothing.
    size_t trackedTaskCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
