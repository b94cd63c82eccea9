/*
 * Keeps one process-wide record of the installed toast handler, the hub handler and the list of
 * messages that reached neither, all guarded by one mutex. Each show call copies the current
 * handler under the lock and calls it after releasing the lock, so a handler may install another
 * without deadlocking. When no handler is installed, the message is logged under TagPage and
 * appended to the list that shownMessages returns.
 */
#include "core/ToastSink.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <mutex>

namespace {
// The list of shown messages only grows here; nothing in this code clears it.
struct ToastState
{
    std::mutex mutex;
    ToastSink::Handler handler;
    ToastSink::HubHandler hubHandler;
    QStringList shown;
};
ToastState &toastState()
{
    static SingletonHolder<ToastState> holder;
    return holder.get();
}
}  // namespace

void ToastSink::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(toastState().mutex);
    toastState().handler = std::move(handler);
}

void ToastSink::show(const QString &message)
{
    if (message.isEmpty())
        return;
    // The handler is copied so it can run outside the lock; a handler replaced meanwhile still
    // finishes this one message.
    Handler h;
    {
        std::lock_guard<std::mutex> lock(toastState().mutex);
        h = toastState().handler;
        if (!h)
            toastState().shown << message;
    }
    if (h)
        Scheduler::instance().async([h, message] { h(message); });
    else
        TRVLogs::logLevelInfo(QStringLiteral("toast: ") + message, TRVLogs::TagPage);
}

void ToastSink::setHubHandler(HubHandler handler)
{
    std::lock_guard<std::mutex> lock(toastState().mutex);
    toastState().hubHandler = std::move(handler);
}

void ToastSink::showHub(QWidget *view, const QString &detail)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null view returns before the lock, so it is neither logged nor recorded; an empty detail,
    // unlike in show, still goes through.
    if (!view)
        return;
    HubHandler h;
    {
        std::lock_guard<std::mutex> lock(toastState().mutex);
        h = toastState().hubHandler;
        if (!h)
            toastState().shown << detail;
    }
    if (h)
        h(view, detail);
    else
        TRVLogs::logLevelInfo(QStringLiteral("hub: ") + detail, TRVLogs::TagPage);
}

QStringList ToastSink::shownMessages()
{
    std::lock_guard<std::mutex> lock(toastState().mutex);
    return toastState().shown;
}
