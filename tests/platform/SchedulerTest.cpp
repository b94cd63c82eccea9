#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

TEST(VirtualScheduler, RunsOneShotsAtTheirTimeInDueOrder)
{
    auto &s = TestSupport::scheduler();
    std::vector<int> order;
    s.after(3000, [&] { order.push_back(3); });
    s.after(1000, [&] { order.push_back(1); });
    s.after(2000, [&] { order.push_back(2); });
    s.advance(999);
    EXPECT_TRUE(order.empty());
    s.advance(1);
    EXPECT_EQ(order, (std::vector<int>{1}));
    s.advance(5000);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(VirtualScheduler, AsyncNeverRunsInsideTheCall)
{
    auto &s = TestSupport::scheduler();
    bool ran = false;
    Scheduler::instance().async([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.runPending(), 1);
    EXPECT_TRUE(ran);
}

TEST(VirtualScheduler, RepeatingTaskTicksUntilCancelledEvenFromInside)
{
    auto &s = TestSupport::scheduler();
    int ticks = 0;
    Scheduler::TaskId id = 0;
    id = s.every(7200 * 1000, [&] {
        if (++ticks == 3)
            s.cancel(id);
    });
    s.advance(10LL * 7200 * 1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(VirtualScheduler, CancelledTaskNeverRunsAndUnknownIdsAreIgnored)
{
    auto &s = TestSupport::scheduler();
    bool ran = false;
    const auto id = s.after(10, [&] { ran = true; });
    s.cancel(id);
    s.cancel(id);
    s.cancel(424242);
    s.advance(100);
    EXPECT_FALSE(ran);
}

TEST(VirtualScheduler, MovesTheVirtualClockWithIt)
{
    const qint64 start = TestSupport::clock().nowMs();
    qint64 seenAt = 0;
    TestSupport::scheduler().after(30000, [&] { seenAt = Clock::instance().nowMs(); });
    TestSupport::scheduler().advance(60000);
    EXPECT_EQ(seenAt - start, 30000);
    EXPECT_EQ(TestSupport::clock().nowMs() - start, 60000);
}

TEST(VirtualScheduler, BackgroundWorkThenCompletionOnNextTurns)
{
    auto &s = TestSupport::scheduler();
    std::vector<std::string> steps;
    Scheduler::instance().background([&] { steps.push_back("work"); }, [&] { steps.push_back("done"); });
    EXPECT_TRUE(steps.empty());
    s.runPending();
    EXPECT_EQ(steps, (std::vector<std::string>{"work", "done"}));
}

TEST(VirtualScheduler, TasksQueuedByTasksRunInTheSameAdvance)
{
    auto &s = TestSupport::scheduler();
    int n = 0;
    s.after(100, [&] { s.after(100, [&] { ++n; }); });
    s.advance(200);
    EXPECT_EQ(n, 1);
}

TEST(QtScheduler, HopsFromAWorkerThreadToTheMainThread)
{
    TestSupport::useRealTime();
    QtScheduler qs;
    std::atomic<bool> onMain{false};
    QEventLoop loop;
    QThread *worker = QThread::create([&] {
        qs.async([&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            loop.quit();
        });
    });
    worker->start();
    qs.after(5000, [&] { loop.quit(); });  // bound, never reached when the hop works
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_TRUE(onMain);
}

TEST(QtScheduler, CancelBeforeTheTimerStartsStillCancels)
{
    TestSupport::useRealTime();
    QtScheduler qs;
    bool ran = false;
    const auto id = qs.after(0, [&] { ran = true; });
    qs.cancel(id);
    QEventLoop loop;
    qs.after(20, [&] { loop.quit(); });
    loop.exec();
    EXPECT_FALSE(ran);
}

// Guarded calls: the task belongs to its guard and is dropped once the guard is gone.
TEST(SchedulerGuards, GuardedTasksNeverRunAfterTheirGuardIsDestroyed)
{
    auto &s = TestSupport::scheduler();
    int asyncRuns = 0, afterRuns = 0, everyRuns = 0;
    auto *guard = new QObject;
    Scheduler::instance().async(guard, [&] { ++asyncRuns; });
    Scheduler::instance().after(1000, guard, [&] { ++afterRuns; });
    Scheduler::instance().every(500, guard, [&] { ++everyRuns; });
    s.advance(500);  // async and the first tick run while the guard lives
    EXPECT_EQ(asyncRuns, 1);
    EXPECT_EQ(everyRuns, 1);
    delete guard;
    s.advance(5000);
    EXPECT_EQ(afterRuns, 0);
    EXPECT_EQ(everyRuns, 1);
    EXPECT_EQ(s.pendingCount(), 0u) << "a repeating task whose guard is gone cancels itself";

    bool workRan = false, doneRan = false;
    auto *owner = new QObject;
    Scheduler::instance().background(owner, [&] { workRan = true; }, [&] { doneRan = true; });
    delete owner;
    s.runUntilIdle();
    EXPECT_TRUE(workRan);
    EXPECT_FALSE(doneRan) << "the completion belongs to its guard";

    bool ranWithNullGuard = false;
    Scheduler::instance().async(static_cast<QObject *>(nullptr), [&] { ranWithNullGuard = true; });
    s.runPending();
    EXPECT_FALSE(ranWithNullGuard);
}

TEST(SchedulerGuards, QtSchedulerDropsAGuardedHopFromAWorkerWhenTheGuardDies)
{
    TestSupport::useRealTime();
    QtScheduler qs;
    auto *guard = new QObject;
    bool ran = false;
    QThread *worker = QThread::create([&] { qs.async(guard, [&] { ran = true; }); });
    worker->start();
    worker->wait();
    delete worker;
    delete guard;  // before the main thread turns the event loop
    QEventLoop loop;
    qs.after(20, [&] { loop.quit(); });
    loop.exec();
    EXPECT_FALSE(ran);
}

TEST(SchedulerGuards, CancellingFinishedOrCancelledTasksLeavesNothingBehind)
{
    TestSupport::useRealTime();
    QtScheduler qs;
    int ran = 0;
    std::vector<Scheduler::TaskId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(qs.after(0, [&] { ++ran; }));
    const auto cancelledEarly = qs.after(0, [&] { ++ran; });
    qs.cancel(cancelledEarly);
    QEventLoop loop;
    qs.after(30, [&] { loop.quit(); });
    loop.exec();
    EXPECT_EQ(ran, 5);
    for (auto id : ids)
        qs.cancel(id);  // each already ran
    qs.cancel(cancelledEarly);
    qs.cancel(987654);
    EXPECT_EQ(qs.trackedTaskCount(), 0u);
}

TEST(SchedulerGuards, IsMainThreadTellsTheThreadApart)
{
    EXPECT_TRUE(Scheduler::isMainThread());
    std::atomic<bool> onWorker{true};
    QThread *worker = QThread::create([&] { onWorker = Scheduler::isMainThread(); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_FALSE(onWorker);
}

namespace {
void mainThreadOnlyFunction()
{
    TRV_ASSERT_MAIN_THREAD();
}
}  // namespace

TEST(SchedulerGuardsDeathTest, MainThreadAssertAbortsOnAWorkerThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mainThreadOnlyFunction();  // fine here
    EXPECT_DEATH(
        {
            QThread *worker = QThread::create([] { mainThreadOnlyFunction(); });
            worker->start();
            worker->wait();
        },
        "main-thread-only function called from another thread: .*mainThreadOnlyFunction");
}

TEST(SchedulerInstance, ReplacingASchedulerWhosePendingTaskAsksForTheSchedulerDoesNotDeadlock)
{
    struct AsksOnTheWayOut
    {
        ~AsksOnTheWayOut() { Scheduler::instance(); }
    };
    auto replaced = std::make_shared<VirtualScheduler>();
    Scheduler::setInstance(replaced);
    auto asks = std::make_shared<AsksOnTheWayOut>();
    replaced->after(1000, [asks] {});
    asks.reset();
    replaced.reset();  // the installed instance now holds the only reference
    Scheduler::setInstance(TestSupport::schedulerPtr());  // drops the task: ~AsksOnTheWayOut runs
    SUCCEED();
}
