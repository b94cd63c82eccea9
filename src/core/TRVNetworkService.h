#pragma once
// Switches the computer-wide proxy on and off for the user's proxy record, reads it back, and
// checks at every activation whether it still matches the user's choice.
//
// Switching on keeps what the user had before (user default "systemProxyBeforeClient") and
// switching off restores it, instead of wiping the computer's proxy configuration. A change the
// system refuses is reported as a failure. The exceptions are a proper list of the private ranges
// and the loopback addresses. The proxy password is never written into the system settings.

#include "core/TRVProxyInfo.h"

#include <QStringList>

class TRVNetworkService
{
public:
    enum : int {
        kSuccess = 0,
        kNotSupported = -1,  // no system proxy settings on this computer
        kFailed = -2,        // the system refused the change
        kInvalidRecord = -3, // no server or no valid port
    };

    static const char *const kSavedSettingsKey;  // "systemProxyBeforeClient"
    static QStringList exceptionHosts();

    /// Applies the record as the HTTP and HTTPS proxy of the computer. 0 on success. A usable
    /// record also goes to the client's web views and meeting SDK (TRVClientProxy), even when the
    /// computer's setting cannot be changed.
    static int setwebproxyWith(const TRVProxyInfo &info);
    /// Switches the client's proxy off: restores the settings from before, or (without any)
    /// switches the mode to none and keeps the entries. 0 on success (also when nothing was on).
    /// The web views and the meeting SDK go direct again in any case.
    static int offWebproxy();
    /// The system's HTTP/HTTPS entries as a record (switches 1/0, hosts, ports).
    static TRVProxyInfo getSystemProxy();
    /// The activation check: sets the "network" flag, and "loginError" on a mismatch.
    static void handerWebproxy();
    /// True when the system proxy settings can be read and written here.
    static bool isSupported();
};
