#include "core/HttpSessionFacts.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <mutex>

namespace {
struct Override
{
    std::mutex mutex;
    QString base;
};
Override &override()
{
    static SingletonHolder<Override> holder;
    return holder.get();
}

struct Snapshot
{
    std::mutex mutex;
    HttpSessionFacts::Facts facts;
};
Snapshot &snapshot()
{
    static SingletonHolder<Snapshot> holder;
    return holder.get();
}

HttpSessionFacts::Facts readLive()
{
    HttpSessionFacts::Facts f;
    if (const auto user = TRVLoginManager::sharedManager().userInfo()) {
        f.token = user->Token();
        f.isVip = user->IsVip;
        f.apiDomain = user->ApiDomain.trimmed();
    }
    return f;
}
}  // namespace

HttpSessionFacts::Facts HttpSessionFacts::current()
{
    if (Scheduler::isMainThread())
        return refresh();
    std::lock_guard<std::mutex> lock(snapshot().mutex);
    return snapshot().facts;
}

HttpSessionFacts::Facts HttpSessionFacts::refresh()
{
    if (!Scheduler::isMainThread()) {
        std::lock_guard<std::mutex> lock(snapshot().mutex);
        return snapshot().facts;
    }
    const Facts f = readLive();
    std::lock_guard<std::mutex> lock(snapshot().mutex);
    snapshot().facts = f;
    return f;
}

QString HttpSessionFacts::deviceUuid()
{
    return TRVUtil::uuidString();
}

void HttpSessionFacts::setApiBaseOverride(const QString &base)
{
    std::lock_guard<std::mutex> lock(override().mutex);
    override().base = base;
}

QString HttpSessionFacts::apiBaseOverride()
{
    std::lock_guard<std::mutex> lock(override().mutex);
    return override().base;
}
