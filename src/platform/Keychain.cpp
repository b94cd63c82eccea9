#include "platform/Keychain.h"

#include "platform/KeychainBackend.h"
#include "platform/ModuleFile.h"
#include "platform/OpenSslThread.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>


#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
/// Stops and joins the keychain thread on the way out of the process. A thread that does not end
/// in time is still inside a D-Bus call (a session bus that does not answer): the exit handlers
/// would tear D-Bus and OpenSSL down under it (or wait on it for ever), so the process ends
/// without them.
void stopOrLeave()
{
    if (Keychain::stop())
        return;
    std::fprintf(stderr, "the keychain thread did not end (the D-Bus session bus does not answer): "
                         "leaving without the exit handlers\n");
    std::fflush(nullptr);
    std::_Exit(Keychain::kStuckExitStatus);
}

using Kind = KeychainBackend::Kind;
using Finish = KeychainBackend::Finish;

/// The keychain thread's own QThread: its event loop, then the jobs still waiting to be deleted,
/// then the release of its OpenSSL state (the sessions' key agreement and the secrets' encryption
/// use OpenSSL's random generator), all before QThread::wait() can return, so that stop() joins
/// a thread that holds nothing of OpenSSL's.
class KeychainQThread : public QThread
{
protected:
    void run() override
    {
        OpenSslThread::ReleaseAtEnd release;
        exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

/// The one thread on which every keychain job runs, in order. Created on first use and kept until
/// Keychain::stop() (the module's D-Bus connection and its queue of jobs belong to it).
class KeychainThread
{
public:
    static KeychainThread &instance()
    {
        static KeychainThread *t = new KeychainThread;  // never destroyed: its thread is joined by stop()
        return *t;
    }
    /// Whether the thread was ever started (stop() has nothing to join otherwise).
    static bool started() { return startedFlag().load(); }

    QThread *thread() const { return m_thread; }
    QObject *context() const { return m_context; }
    bool stopped() const { return m_stopped.load(); }

    /// Ends the thread's event loop after the event it is in and waits, at most `timeoutMs`, until
    /// the thread has ended; whether it has. Jobs not yet started are dropped; later jobs fail at
    /// once. Any thread but the keychain thread.
    bool stop(int timeoutMs)
    {
        m_stopped.store(true);
        m_thread->quit();
        return m_thread->wait(static_cast<unsigned long>(qMax(0, timeoutMs)));
    }

private:
    KeychainThread()
    {
        m_thread = new KeychainQThread;
        m_thread->setObjectName(QStringLiteral("keychain"));
        m_thread->start();
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        startedFlag().store(true);
        // A program that does not stop it first (a test binary, a helper program) joins it with
        // the application object, the same way main's StopAtExit does.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopOrLeave);
    }
    static std::atomic<bool> &startedFlag()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    std::atomic<bool> m_stopped{false};
};

/// The backend, loaded on the keychain thread at its first job (only that thread asks). The runner
/// announced last answers each job, so a test's stand-in takes over from the linked-in one.
KeychainBackend::Runner backend(QString *why)
{
    static QString error;
    static bool tried = false;
    KeychainBackend::Runner runner = KeychainBackend::announced();
    if (!runner && !tried) {
        tried = true;
        const QString path = ModuleFile::pathNextToExecutable(QString::fromLatin1(KeychainBackend::kFileName));
        error = ModuleFile::load(path);
        runner = KeychainBackend::announced();
        if (!runner && error.isEmpty())
            error = QStringLiteral("%1 did not register a keychain backend").arg(path);
    }
    *why = error;
    return runner;
}

QString &serviceSuffix()
{
    static QString suffix;  // written by the test harness before each test case, on the main thread
    return suffix;
}

void runJob(Kind kind, const QString &serviceName, const QString &account, const QByteArray &secret, Finish finish)
{
    const QString service = serviceName + serviceSuffix();
    KeychainThread &kt = KeychainThread::instance();
    if (kt.stopped()) {
        finish({Keychain::Status::Failed, {}, QStringLiteral("the keychain has stopped (the client is quitting)")});
        return;
    }
    QMetaObject::invokeMethod(
        kt.context(),
        [kind, service, account, secret, finish] {
            QString why;
            if (KeychainBackend::Runner run = backend(&why))
                run(kind, service, account, secret, finish);
            else
                finish({Keychain::Status::Unavailable, {}, QStringLiteral("keychain module: %1").arg(why)});
        },
        Qt::QueuedConnection);
}

void runAsync(Kind kind, const QString &service, const QString &account, const QByteArray &secret,
              Keychain::Callback done)
{
    runJob(kind, service, account, secret, [done](const Keychain::Result &r) {
        // On the keychain thread: the scheduler is held while the answer is queued (the main
        // thread may replace it meanwhile; a test's end did, and the answer locked the freed
        // scheduler's mutex).
        if (done)
            Scheduler::current()->async([done, r] { done(r); });
    });
}

Keychain::Result runSync(Kind kind, const QString &service, const QString &account, const QByteArray &secret,
                         int timeoutMs)
{
    if (QThread::currentThread() == KeychainThread::instance().thread())
        return {Keychain::Status::Failed, {}, QStringLiteral("blocking keychain call on the keychain thread")};
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        Keychain::Result result;
    };
    auto shared = std::make_shared<Shared>();
    runJob(kind, service, account, secret, [shared](const Keychain::Result &r) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = r;
        shared->done = true;
        shared->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->cv.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)), [&] { return shared->done; }))
        return {Keychain::Status::TimedOut, {}, QStringLiteral("the Secret Service did not answer in time")};
    return shared->result;
}
}  // namespace

void Keychain::read(const QString &service, const QString &account, Callback done)
{
    runAsync(Kind::Read, service, account, {}, std::move(done));
}

void Keychain::write(const QString &service, const QString &account, const QByteArray &secret, Callback done)
{
    runAsync(Kind::Write, service, account, secret, std::move(done));
}

void Keychain::remove(const QString &service, const QString &account, Callback done)
{
    runAsync(Kind::Remove, service, account, {}, std::move(done));
}

void Keychain::warmUp()
{
    KeychainThread &kt = KeychainThread::instance();
    if (kt.stopped())
        return;
    QMetaObject::invokeMethod(
        kt.context(),
        [] {
            // A failure is told to the first job, as without the warm-up.
            QString why;
            if (KeychainBackend::Runner run = backend(&why))
                run(Kind::Connect, QString(), QString(), QByteArray(), [](const Keychain::Result &) {});
        },
        Qt::QueuedConnection);
}

bool Keychain::stop(int timeoutMs)
{
    return !KeychainThread::started() || KeychainThread::instance().stop(timeoutMs);
}

Keychain::StopAtExit::~StopAtExit() { stopOrLeave(); }

Keychain::Result Keychain::readSync(const QString &service, const QString &account, int timeoutMs)
{
    return runSync(Kind::Read, service, account, {}, timeoutMs);
}

Keychain::Result Keychain::writeSync(const QString &service, const QString &account, const QByteArray &secret,
                                     int timeoutMs)
{
    return runSync(Kind::Write, service, account, secret, timeoutMs);
}

Keychain::Result Keychain::removeSync(const QString &service, const QString &account, int timeoutMs)
{
    return runSync(Kind::Remove, service, account, {}, timeoutMs);
}

QString Keychain::statusName(Status s)
{
    switch (s) {
    case Status::Ok: return QStringLiteral("ok");
    case Status::NotFound: return QStringLiteral("not found");
    case Status::Unavailable: return QStringLiteral("no Secret Service");
    case Status::Denied: return QStringLiteral("access denied");
    case Status::Failed: return QStringLiteral("failed");
    case Status::TimedOut: return QStringLiteral("timed out");
    }
    return QString();
}

void Keychain::setServiceSuffixForTesting(const QString &suffix)
{
    serviceSuffix() = suffix;
}

namespace {
std::atomic<KeychainBackend::Runner> &announcedRunner()
{
    static std::atomic<KeychainBackend::Runner> runner{nullptr};
    return runner;
}
}  // namespace

void KeychainBackend::announce(Runner runner) { announcedRunner().store(runner); }

KeychainBackend::Runner KeychainBackend::announced() { return announcedRunner().load(); }
