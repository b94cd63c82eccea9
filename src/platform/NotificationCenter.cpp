/*
 * Observers are kept in a mutex-guarded vector in insertion order, each with a token from a
 * counter that starts at 1. post() delivers at once on the main thread, or when there is no
 * application object, and otherwise hands delivery to the scheduler. deliver() collects the
 * matching entries under the lock and calls their handlers outside it, so a handler may add or
 * remove observers or post again without deadlocking. Entries whose context object has died are
 * purged lazily at the next delivery.
 */
#include "platform/NotificationCenter.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static SingletonHolder<NotificationCenter> holder;
    return holder.get();
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, Handler handler,
                                                          QObject *context, QObject *sender)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Token t = m_next++;
    // The two flags record whether a pointer was given, because a QPointer that reads null cannot
    // tell "none given" from "destroyed".
    m_entries.push_back({t, name, std::move(handler), context != nullptr, QPointer<QObject>(context),
                         QPointer<QObject>(sender), sender != nullptr});
    return t;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->token == token) {
            m_entries.erase(it);
            return;
        }
    }
}

void NotificationCenter::removeObserver(QObject *context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [context](const Entry &e) { return e.hasContext && e.context == context; }),
                    m_entries.end());
}

void NotificationCenter::removeObserver(QObject *context, const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &e) {
                                       return e.hasContext && e.context == context && e.name == name;
                                   }),
                    m_entries.end());
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    Notification n{name, object, userInfo};
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(n);
        return;
    }
    // The object may die before the queued delivery runs; the guard lets the task pass null
    // instead of a dangling pointer.
    QPointer<QObject> guard(object);
    const bool hadObject = object != nullptr;
    Scheduler::current()->async([this, n, guard, hadObject]() mutable {
        if (hadObject && !guard)
            n.object = nullptr;
        deliver(n);
    });
}

void NotificationCenter::deliver(const Notification &n)
{
    std::vector<Entry> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Drop observers whose context has gone.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const Entry &e) { return e.hasContext && !e.context; }),
                        m_entries.end());
        for (const auto &e : m_entries) {
            if (!e.name.isEmpty() && e.name != n.name)
                continue;
            // An observer bound to a sender that has since died never matches again, not even a
            // post whose object is null.
            if (e.hasSender && (!e.sender || e.sender.data() != n.object))
                continue;
            targets.push_back(e);
        }
    }
    for (const auto &e : targets) {
        {
            // Skip observers removed by an earlier handler of this same post.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Example: A and B both match; A's handler removes B by token, so B's token is no
            // longer in m_entries and B is skipped.
            bool still = false;
            for (const auto &cur : m_entries)
                if (cur.token == e.token)
                    still = true;
            if (!still)
                continue;
        }
        // The context may have been destroyed by an earlier handler of this post, after the
        // snapshot was taken.
        if (e.hasContext && !e.context)
            continue;
        e.handler(n);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int c = 0;
    for (const auto &e : m_entries)
        if (e.name == name && (!e.hasContext || e.context))
            ++c;
    return c;
}
