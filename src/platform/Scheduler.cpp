#include "platform/Scheduler.h"

#include "platform/OpenSslThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {
std::mutex g_instanceMutex;
std::shared_ptr<Scheduler> g_instance;
}  // namespace

Scheduler &Scheduler::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<QtScheduler>();
    return *g_instance;
}

std::shared_ptr<Scheduler> Scheduler::current()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<QtScheduler>();
    return g_instance;
}

void Scheduler::setInstance(std::shared_ptr<Scheduler> scheduler)
{
    // The old scheduler goes outside the lock: dropping its pending tasks may destroy objects
    // that ask for the scheduler on their way out.
    std::shared_ptr<Scheduler> old;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        old = std::move(g_instance);
        g_instance = std::move(scheduler);
    }
}

namespace {
Scheduler::Task guarded(const QObject *guard, Scheduler::Task task)
{
    QPointer<const QObject> weak(guard);
    return [weak, task = std::move(task)]() {
        if (weak && task)
            task();
    };
}
}  // namespace

Scheduler::TaskId Scheduler::async(const QObject *guard, Task task)
{
    return async(guarded(guard, std::move(task)));
}

Scheduler::TaskId Scheduler::after(qint64 delayMs, const QObject *guard, Task task)
{
    return after(delayMs, guarded(guard, std::move(task)));
}

Scheduler::TaskId Scheduler::every(qint64 intervalMs, const QObject *guard, Task task)
{
    // The repeating task lives inside this scheduler, so capturing it is safe; once the guard is
    // gone the task cancels itself instead of ticking on empty.
    QPointer<const QObject> weak(guard);
    auto self = std::make_shared<std::atomic<TaskId>>(0);
    const TaskId id = every(intervalMs, [this, weak, self, task = std::move(task)]() {
        if (!weak) {
            cancel(self->load());
            return;
        }
        if (task)
            task();
    });
    self->store(id);
    return id;
}

void Scheduler::background(const QObject *guard, Task work, Task done)
{
    background(std::move(work), guarded(guard, std::move(done)));
}

bool Scheduler::isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void trvMainThreadViolation(const char *function)
{
    // Straight to stderr: the logger may itself be what is being misused.
    std::fprintf(stderr, "FATAL: main-thread-only function called from another thread: %s\n", function);
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------------------------------------

struct QtScheduler::Impl
{
    QObject context;  // lives on the main thread; owns the timers
    std::atomic<TaskId> nextId{1};
    std::mutex mutex;
    std::unordered_map<TaskId, QPointer<QTimer>> timers;  // guarded by mutex
    std::unordered_set<TaskId> queued;  // posted to the main thread, timer not made yet; guarded by mutex

    Impl()
    {
        if (QCoreApplication::instance() && context.thread() != QCoreApplication::instance()->thread())
            context.moveToThread(QCoreApplication::instance()->thread());
    }

    void onMain(std::function<void()> fn)
    {
        QMetaObject::invokeMethod(&context, std::move(fn), Qt::QueuedConnection);
    }

    TaskId startTimer(qint64 ms, bool repeat, Task task)
    {
        const TaskId id = nextId++;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queued.insert(id);
        }
        onMain([this, id, ms, repeat, task = std::move(task)]() mutable {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!queued.erase(id))
                    return;  // cancelled before its timer was made
            }
            auto *timer = new QTimer(&context);
            timer->setSingleShot(!repeat);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, &context, [this, id, repeat, timer, task]() {
                if (!repeat) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        timers.erase(id);
                    }
                    timer->deleteLater();
                }
                task();
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                timers[id] = timer;
            }
            timer->start(int(qBound<qint64>(0, ms, std::numeric_limits<int>::max())));
        });
        return id;
    }
};

QtScheduler::QtScheduler() : d(std::make_unique<Impl>()) {}
QtScheduler::~QtScheduler() = default;

Scheduler::TaskId QtScheduler::async(Task task)
{
    return d->startTimer(0, false, std::move(task));
}

Scheduler::TaskId QtScheduler::after(qint64 delayMs, Task task)
{
    return d->startTimer(delayMs, false, std::move(task));
}

Scheduler::TaskId QtScheduler::every(qint64 intervalMs, Task task)
{
    return d->startTimer(qMax<qint64>(1, intervalMs), true, std::move(task));
}

void QtScheduler::cancel(TaskId id)
{
    if (id == 0)
        return;
    QPointer<QTimer> timer;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->queued.erase(id))
            return;  // queued but its timer is not made yet: it will see it is gone
        auto it = d->timers.find(id);
        if (it == d->timers.end())
            return;  // finished or unknown: nothing to remember
        timer = it->second;
        d->timers.erase(it);
    }
    auto stop = [timer]() {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    };
    if (QThread::currentThread() == d->context.thread())
        stop();
    else
        d->onMain(stop);
}

size_t QtScheduler::trackedTaskCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->queued.size() + d->timers.size();
}

void QtScheduler::background(Task work, Task done)
{
    // The completion hops through the application object, not this scheduler, which a test (or
    // shutdown) may replace while the work runs.
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)]() {
        if (work) {
            // A pooled thread ends when Qt retires it, and the pool's join at exit returns before
            // OpenSSL's own handler for the thread has run: the task leaves nothing of OpenSSL's.
            OpenSslThread::ReleaseAtEnd release;
            work();
        }
        if (done && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), done, Qt::QueuedConnection);
    });
}
