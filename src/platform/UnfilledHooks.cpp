/*
 * Keeps the distinct names passed to note(), in first-call order, in one mutex-guarded list that
 * noted() copies out and clear() empties.
 */
#include "platform/UnfilledHooks.h"

#include "platform/Singletons.h"

#include <mutex>

namespace {
struct Noted
{
    std::mutex mutex;
    QStringList names;
};

Noted &store()
{
    static SingletonHolder<Noted> holder;
    return holder.get();
}
}  // namespace

void UnfilledHooks::note(const QString &hook)
{
    Noted &n = store();
    std::lock_guard<std::mutex> lock(n.mutex);
    // A repeated call adds nothing, so each name appears at most once.
    if (!n.names.contains(hook))
        n.names.append(hook);
}

QStringList UnfilledHooks::noted()
{
    Noted &n = store();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.names;
}

void UnfilledHooks::clear()
{
    Noted &n = store();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.names.clear();
}
