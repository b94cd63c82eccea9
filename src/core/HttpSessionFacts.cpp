#include "core/HttpSessionFacts.h"

#include "core/TRVUtil.h"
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
}  // namespace

HttpSessionFacts::Facts HttpSessionFacts::current()
{
    return {};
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
