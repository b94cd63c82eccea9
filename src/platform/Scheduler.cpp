#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <unordered_map>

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

void Scheduler::setInstance(std::shared_ptr<Scheduler> scheduler)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance = std::move(scheduler);
}

// ---------------------------------------------------------------------------------------------

struct QtScheduler::Impl
{
    QObject context;  // lives on the main thread; owns the timers
    std::atomic<TaskId> nextId{1};
    std::mutex mutex;
    std::unordered_map<TaskId, QPointer<QTimer>> timers;  // guarded by mutex
    std::unordered_map<TaskId, bool> cancelledBeforeStart; // guarded by mutex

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
        onMain([this, id, ms, repeat, task = std::move(task)]() mutable {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (cancelledBeforeStart.erase(id))
                    return;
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
        auto it = d->timers.find(id);
        if (it == d->timers.end()) {
            if (id < d->nextId)
                d->cancelledBeforeStart[id] = true;  // queued but its timer is not made yet
            return;
        }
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

void QtScheduler::background(Task work, Task done)
{
    QThreadPool::globalInstance()->start([this, work = std::move(work), done = std::move(done)]() {
        if (work)
            work();
        if (done)
            async(done);
    });
}
