/*
 * Each call to soon() cancels the pending task and schedules a new one kQuietMs out, so only the
 * last ask in a burst fires. That task runs malloc_trim, or the test's replacement, on a
 * background thread and then bumps the shared counter.
 */
#include "platform/MemoryRelease.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QObject>

#include <atomic>
#include <malloc.h>

namespace {

struct ReleaseState
{
    QObject guard;
    Scheduler::TaskId pending = 0;
    std::function<void()> release;
    // A shared_ptr, so the background task keeps the counter alive even if the holder is reset
    // before the task ends.
    std::shared_ptr<std::atomic<int>> done = std::make_shared<std::atomic<int>>(0);
};

ReleaseState &state()
{
    static SingletonHolder<ReleaseState> holder;
    return holder.get();
}

}  // namespace

void MemoryRelease::soon()
{
    TRV_ASSERT_MAIN_THREAD();
    ReleaseState &s = state();
    Scheduler &scheduler = Scheduler::instance();
    if (s.pending)
        scheduler.cancel(s.pending);
    s.pending = scheduler.after(kQuietMs, &s.guard, [&s] {
        s.pending = 0;
        // Copied out of the state here, so the background thread never touches the holder itself.
        std::function<void()> release = s.release;
        std::shared_ptr<std::atomic<int>> done = s.done;
        Scheduler::instance().background([release, done] {
            if (release)
                release();
            else
                malloc_trim(0);
            ++*done;
        });
    });
}

int MemoryRelease::releasesDone() { return state().done->load(); }

void MemoryRelease::setReleaseForTesting(std::function<void()> release) { state().release = std::move(release); }
