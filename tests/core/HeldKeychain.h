#pragma once
// A keychain that holds its jobs until the test answers them, as while a locked keyring's prompt
// is open: for tests that check that nothing waits for the keychain.

#include "TestSupport.h"
#include "platform/Keychain.h"
#include "platform/KeychainBackend.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

/// A keychain whose jobs wait until the test answers them, as while a locked keyring's prompt is
/// open. Announced over the linked-in backend for one test, the previous one put back after.
class HeldKeychain
{
public:
    struct Job
    {
        KeychainBackend::Kind kind;
        QString account;
        QByteArray secret;
        KeychainBackend::Finish finish;
    };
    /// Holds every job until the test answers it; or, with `answerAtOnce`, answers each on the
    /// keychain thread as it comes (a read finds nothing, anything else succeeds), as an unlocked
    /// keyring does.
    explicit HeldKeychain(bool answerAtOnce = false) : m_previous(KeychainBackend::announced())
    {
        atOnce() = answerAtOnce;
        KeychainBackend::announce(&run);
    }
    ~HeldKeychain()
    {
        KeychainBackend::announce(m_previous);
        atOnce() = false;
        for (Job &j : take())
            j.finish({Keychain::Status::Failed, {}, QStringLiteral("test over")});
    }
    /// The jobs answered so far (by the test, or when the keychain goes at the end of the test).
    static int answered() { return answers().load(); }
    /// Waits (bounded, for the keychain thread) until `n` jobs are held, then hands them over.
    std::vector<Job> waitFor(size_t n)
    {
        QElapsedTimer t;
        t.start();
        while (count() < n && t.elapsed() < 5000)
            QThread::yieldCurrentThread();
        return take();
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Job> &held()
    {
        static std::vector<Job> jobs;
        return jobs;
    }
    static std::atomic<bool> &atOnce()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    static void run(KeychainBackend::Kind kind, const QString &, const QString &account, const QByteArray &secret,
                    KeychainBackend::Finish finish)
    {
        if (atOnce()) {
            ++answers();
            finish(kind == KeychainBackend::Kind::Read ? Keychain::Result{Keychain::Status::NotFound, {}, QStringLiteral("none")}
                                                       : Keychain::Result{Keychain::Status::Ok, {}, {}});
            return;
        }
        std::lock_guard<std::mutex> lock(mutex());
        held().push_back({kind, account, secret, [finish = std::move(finish)](const Keychain::Result &r) {
                              ++answers();
                              finish(r);
                          }});
    }
    static std::atomic<int> &answers()
    {
        static std::atomic<int> n{0};
        return n;
    }
    static size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return held().size();
    }
    static std::vector<Job> take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return std::exchange(held(), {});
    }
    KeychainBackend::Runner m_previous;
};

/// Lets the keychain's answers (posted from its thread) run.
inline void deliverAnswers()
{
    for (int i = 0; i < 20 && TestSupport::scheduler().runPending() == 0; ++i)
        QThread::yieldCurrentThread();
    TestSupport::scheduler().runPending();
}
