#include "core/ToastSink.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <mutex>

namespace {
struct ToastState
{
    std::mutex mutex;
    ToastSink::Handler handler;
    QStringList shown;
};
ToastState &state()
{
    static SingletonHolder<ToastState> holder;
    return holder.get();
}
}  // namespace

void ToastSink::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().handler = std::move(handler);
}

void ToastSink::show(const QString &message)
{
    if (message.isEmpty())
        return;
    Handler h;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        h = state().handler;
        if (!h)
            state().shown << message;
    }
    if (h)
        Scheduler::instance().async([h, message] { h(message); });
    else
        TRVLogs::logLevelInfo(QStringLiteral("toast: ") + message, TRVLogs::TagPage);
}

QStringList ToastSink::shownMessages()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().shown;
}
