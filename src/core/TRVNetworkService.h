#pragma once
// Switches the computer-wide proxy on and off for the user's proxy record, reads it back, and
// checks at every activation whether it still matches the user's choice.
//
// Switching on keeps what the user had before (user default "systemProxyBeforeClient") and
// switching off restores it, instead of wiping the computer's proxy configuration. A change the
// system refuses is reported as a failure. The exceptions are a proper list of the private ranges
// and the loopback addresses. The proxy's user name goes into the system's HTTP entry (with its
// "use authentication" switch off); the password is never written into the system settings (GNOME
// keeps them in clear text): it stays in the client's keychain item.
//
// Script reading (readWebproxy, InvokingShellScriptAtPath) runs only scripts shipped inside the
// client (resource paths ":/scripts/..."), with /bin/sh and an argument list, never through a
// command line; any other path or command is refused and logged.

#include "core/TRVProxyInfo.h"

#include <QStringList>

#include <functional>
#include <optional>

class QObject;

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
    /// The computer-wide parts of setwebproxyWith and offWebproxy alone (the client's channels
    /// untouched): they may run a tool for seconds, so callers on the main thread run them on a
    /// worker (any thread).
    static int setSystemProxyWith(const TRVProxyInfo &info);
    static int offSystemProxy();
    /// Runs a computer-wide change (`work`: setSystemProxyWith or offSystemProxy) on a worker, one
    /// at a time and in the order asked, so that a switch-off and the switch-on saved right after
    /// it never run together; `done` (may be empty) gets the result on the main thread while
    /// `guard` lives. Main thread.
    static void queueSystemProxyChange(const QObject *guard, std::function<int()> work, std::function<void(int)> done);
    /// The system's HTTP/HTTPS entries as a record (switches 1/0, hosts, ports); nothing when the
    /// system proxy cannot be read (no GNOME settings).
    static std::optional<TRVProxyInfo> getSystemProxy();
    /// The activation check: sets the "network" flag, and "loginError" on a mismatch. "UseProxy"
    /// and the system proxy must agree; with both on, the system's HTTP and HTTPS proxy hosts must
    /// equal the stored server. A system proxy that cannot be read is no mismatch: there is no
    /// system setting to disagree with, and the client's own proxy carries its requests.
    static void handerWebproxy();
    /// handerWebproxy with the system proxy already read (start-up reads it on a worker, since
    /// the read may run a script; this part uses the defaults and runs on the main thread).
    static void handerWebproxyWith(const std::optional<TRVProxyInfo> &sys);
    /// True when the system proxy settings can be read and written here.
    static bool isSupported();

    /// The resource path of the shipped script that prints the system's proxy entries.
    static const char *const kSystemProxyScript;  // ":/scripts/systemproxy.sh"
    /// The system's HTTP and HTTPS entries read by the shipped script, when the network is up and
    /// a proxy host is set; nothing otherwise.
    static std::optional<TRVProxyInfo> readWebproxy();
    /// True when the command's first white-space-separated word names a script shipped inside the
    /// client; anything else is refused (and logged).
    static bool _isValidShellCommand(const QString &command);
    /// Runs the shipped script at `path` with /bin/sh (argument list, no command line; 5 s at
    /// most) and reads "Name : value" lines of the six system fields from its output. A path that
    /// is not a shipped script is refused and logged; the record is then empty.
    static TRVProxyInfo InvokingShellScriptAtPath(const QString &path);
};
