/*
 * Gives the HTTP client session facts across threads. A main-thread call reads the signed-in user
 * from TRVLoginManager and stores a copy in a mutex-guarded snapshot, which other threads read
 * instead. Each live read also updates the values the logs hide. The API base override is a
 * separate mutex-guarded string.
 */
#include "core/HttpSessionFacts.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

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
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // With no signed-in user, the facts stay at their defaults: empty token, isVip false, empty
    // domain.
    if (user) {
        f.token = user->Token();
        f.isVip = user->IsVip;
        f.apiDomain = user->ApiDomain.trimmed();
    }
    // The record's secrets as the logs hide them by value: they follow the record (a new sign-in,
    // a refreshed token, a new contact token; none once signed out).
    TRVLogs::setSessionSecret(TRVLogs::Secret::SessionToken, f.token);
    TRVLogs::setSessionSecret(TRVLogs::Secret::ContactToken, user ? user->ContactToken : QString());
    TRVLogs::setSessionSecret(TRVLogs::Secret::ApiTicket, user ? user->ApiTicket : QString());
    // The messaging token is set only when UserId or EnterpriseId is non-empty. Otherwise it is
    // cleared.
    TRVLogs::setSessionSecret(TRVLogs::Secret::MessagingToken,
                              user && !(user->UserId + user->EnterpriseId).isEmpty() ? user->imToken() : QString());
    return f;
}
}  // namespace

HttpSessionFacts::Facts HttpSessionFacts::current()
{
    // On the main thread, current() is refresh(), so every main-thread call also updates the
    // snapshot and the log secrets.
    if (Scheduler::isMainThread())
        return refresh();
    std::lock_guard<std::mutex> lock(snapshot().mutex);
    return snapshot().facts;
}

HttpSessionFacts::Facts HttpSessionFacts::refresh()
{
    // Off the main thread nothing is read live. Before the first main-thread call, the result is a
    // default-constructed Facts.
    if (!Scheduler::isMainThread()) {
        std::lock_guard<std::mutex> lock(snapshot().mutex);
        return snapshot().facts;
    }
    // The live read runs outside the lock, and only the store is locked.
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
    // Stored as given: an empty text clears the override.
    override().base = base;
}

QString HttpSessionFacts::apiBaseOverride()
{
    std::lock_guard<std::mutex> lock(override().mutex);
    return override().base;
}
