/*
 * Keeps a mutex-guarded list of reset actions, which resetAll runs from a copy, newest first.
 */
#include "platform/Singletons.h"

#include <mutex>
#include <vector>

namespace {
std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>> &registry()
{
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void Singletons::registerReset(std::function<void()> reset)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back(std::move(reset));
}

void Singletons::resetAll()
{
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        // Copying under the lock lets a running action register another one without deadlocking on
        // this non-recursive mutex.
        copy = registry();
    }
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        (*it)();
}
