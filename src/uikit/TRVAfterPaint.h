#pragma once
// Work a window does not need for its first appearance (requests, which set up the network stack:
// TLS, proxies) waits until the window has been painted. The one way to defer such work.

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace TRVAfterPaint {

/// Runs `task` on the main thread once the window being built or shown now has been painted: two
/// turns of the event loop later, never inside this call. A window built before it is shown posts
/// its first paint while the first turn runs, so one turn would still come before that paint; the
/// second comes after it. Never runs once `guard` is gone (a null guard runs nothing).
inline void run(const QObject *guard, Scheduler::Task task)
{
    QPointer<const QObject> weak(guard);
    Scheduler::instance().async(guard, [weak, task = std::move(task)]() mutable {
        Scheduler::instance().async(weak.data(), std::move(task));
    });
}

}  // namespace TRVAfterPaint
