#pragma once
// What the UI kit needs from the session layer, filled in at start-up by the layer that owns it.
// An unset hook logs that it was called and does nothing, so the kit works (and is tested) on
// its own.
//
//   logoutAndClearLogin   signs the user out and clears the stored sign-in (a forced alert's
//                         close button).
//   proxyWithTarget       registers an object with the broadcast helper, held weakly; a broadcast
//                         of a message name then invokes that Q_INVOKABLE method on every live
//                         target (the warning windows answer "alertClose").

#include <QObject>

#include <functional>

class TRVUIKitHooks
{
public:
    std::function<void()> logoutAndClearLogin;
    std::function<void(QObject *target)> proxyWithTarget;

    /// The process-wide hooks (reset between tests).
    static TRVUIKitHooks &instance();

    /// Call the hook, or log that none is installed.
    static void callLogoutAndClearLogin();
    static void callProxyWithTarget(QObject *target);
};
