/*
 * Forwards the kit's session requests to callbacks kept on one process-wide hooks object; an empty
 * callback only logs an error.
 */
#include "uikit/TRVUIKitHooks.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

TRVUIKitHooks &TRVUIKitHooks::instance()
{
    static SingletonHolder<TRVUIKitHooks> holder;
    return holder.get();
}

void TRVUIKitHooks::callLogoutAndClearLogin()
{
    // Read at each call, so a hook installed after start-up, or reset between tests, is the one
    // used.
    const auto hook = instance().logoutAndClearLogin;
    if (hook)
        hook();
    else
        TRVLogs::logLevelError(QStringLiteral("logoutAndClearLogin: no session hook installed"), TRVLogs::TagError);
}

void TRVUIKitHooks::callProxyWithTarget(QObject *target)
{
    const auto hook = instance().proxyWithTarget;
    if (hook)
        hook(target);
    else
        TRVLogs::logLevelError(QStringLiteral("proxyWithTarget: no broadcast hook installed"), TRVLogs::TagError);
}
