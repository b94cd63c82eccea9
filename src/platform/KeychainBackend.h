#pragma once
// The keychain's backend: our Secret Service client over Qt D-Bus. It lives in a module of its
// own (libtalvorine-keychain.so), loaded on the keychain thread at the first keychain call (or by
// Keychain::warmUp()), so the executable links neither Qt D-Bus nor its libraries. Tests link it
// in; it announces itself either way.

#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <functional>

class KeychainBackend
{
public:
    /// Connect opens the D-Bus connection the jobs use and asks the Secret Service nothing (the
    /// start-up's warm-up); it ends at once, ahead of any job.
    enum class Kind { Read, Write, Remove, Connect };
    using Finish = std::function<void(const Keychain::Result &)>;
    /// Starts one job on the calling thread (the keychain thread, which runs an event loop);
    /// `finish` runs on that thread once the job ends.
    using Runner = void (*)(Kind kind, const QString &service, const QString &account, const QByteArray &secret,
                            Finish finish);

    static constexpr const char *kFileName = "libtalvorine-keychain.so";

    /// Called by the backend's own static object when its code is mapped in; a test may announce
    /// a stand-in (and the previous runner again after it). The runner announced last runs each
    /// job from then on.
    static void announce(Runner runner);
    /// The runner announced so far, or null.
    static Runner announced();
};
