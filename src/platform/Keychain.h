#pragma once
// Keychain items (generic passwords) in the Secret Service, through the keychain module (our own
// Secret Service client over Qt D-Bus, loaded at the first job), with no insecure fallback: when no
// Secret Service answers, the operation fails with a clear error and nothing is written anywhere
// else.
//
// Threads. Every job runs, in order, on one keychain thread of our own, started on first use and
// kept until stop() joins it (the client does so before its application object goes, on every way
// out of main; any other program when its application object goes, the same way). The thread
// releases its OpenSSL state before it ends. Two ways to call:
//  - asynchronous: read/write/remove(..., callback); the callback runs on the main thread through
//    the Scheduler;
//  - blocking: readSync/writeSync/removeSync wait on the calling thread, without running any event
//    loop (so nothing re-enters the caller), for at most the time bound (default 5 s; a working
//    Secret Service answers in milliseconds). A bound that runs out gives Status::TimedOut; the
//    job still finishes on the keychain thread and its result is dropped.
// A locked keyring may make the Secret Service ask the user to unlock it; the asynchronous form
// waits for that answer, the blocking one gives up at the bound.

#include <QByteArray>
#include <QString>

#include <functional>

class Keychain
{
public:
    enum class Status { Ok, NotFound, Unavailable, Denied, Failed, TimedOut };

    struct Result
    {
        Status status = Status::Failed;
        QByteArray data;  // read: the secret
        QString error;    // why, when status is not Ok
        bool ok() const { return status == Status::Ok; }
    };
    using Callback = std::function<void(const Result &)>;

    static void read(const QString &service, const QString &account, Callback done);
    static void write(const QString &service, const QString &account, const QByteArray &secret, Callback done);
    static void remove(const QString &service, const QString &account, Callback done);

    static Result readSync(const QString &service, const QString &account, int timeoutMs = defaultTimeoutMs());
    static Result writeSync(const QString &service, const QString &account, const QByteArray &secret,
                            int timeoutMs = defaultTimeoutMs());
    static Result removeSync(const QString &service, const QString &account, int timeoutMs = defaultTimeoutMs());

    static int defaultTimeoutMs() { return 5000; }
    /// Starts the keychain thread, loads the module and opens its D-Bus connection now, without a
    /// job (the first job would): at start-up these happen while the client sets up, and the
    /// stored session's read, a few steps later, does not wait for them. Asks the Secret Service
    /// nothing.
    static void warmUp();
    /// Stops the keychain thread and waits, at most `timeoutMs`, until it has ended (at once when
    /// it never started); whether it has. Once it has, nothing of the keychain module, its D-Bus
    /// connection included, is in use, so the exit handlers that tear D-Bus down never meet the
    /// thread inside a call, and the thread holds nothing of OpenSSL's (OpenSSL's own exit
    /// handlers would otherwise race with the thread's). Jobs not yet started are dropped; a
    /// later job fails at once (Status::Failed). Each event on the thread is short, but opening
    /// the session bus waits for as long as the bus does not answer. Main thread.
    static bool stop(int timeoutMs = 5000);
    /// Stops the keychain thread on the way out of `main`, whichever way it leaves. Declare it
    /// right after the application object (Qt's D-Bus goes with the process's exit handlers after
    /// it). A thread that does not end in time is inside a D-Bus call that does not return: the
    /// process then ends at once with kStuckExitStatus, without the exit handlers, after a line on
    /// stderr. A program without it stops the thread this way when its application object goes.
    class StopAtExit
    {
    public:
        StopAtExit() = default;
        ~StopAtExit();
        StopAtExit(const StopAtExit &) = delete;
        StopAtExit &operator=(const StopAtExit &) = delete;
    };
    static constexpr int kStuckExitStatus = 70;
    /// Tests only: appended to every service name, so that test processes and the cases inside
    /// one process never see each other's items. Set on the main thread between cases, never while
    /// a job is being started.
    static void setServiceSuffixForTesting(const QString &suffix);
    static QString statusName(Status s);
};
