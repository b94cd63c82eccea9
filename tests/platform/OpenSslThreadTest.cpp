// The client's threads that use OpenSSL hold nothing of it once the client has waited for them:
// OpenSSL's own handler for a thread's end runs after QThread::wait() (and a pooled thread ends
// when Qt retires it), so a process that ends right after the wait lost the thread's random
// generator (LeakSanitizer, now and then under load).
//
// Each row runs in a child process of its own, whose OpenSSL allocations are counted by the thread
// that made them (OpenSSL's allocator can be replaced only before its first allocation). The
// thread's use of OpenSSL (its random generator, as the keychain's key agreement uses it) leaves a
// C++ thread-local behind whose destructor holds the thread until the count is taken: those
// destructors run after QThread::wait() has returned and before OpenSSL's handler, which is the
// window the race fell into.

#include "ChildProcess.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "platform/Keychain.h"
#include "platform/KeychainBackend.h"
#include "platform/Scheduler.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <gtest/gtest.h>

namespace {

/// OpenSSL's live allocations, each with the thread that made it.
struct OpenSslAllocations
{
    std::mutex mutex;
    std::unordered_map<void *, std::thread::id> live;

    static OpenSslAllocations &instance()
    {
        static OpenSslAllocations *a = new OpenSslAllocations;  // used until the process's last free
        return *a;
    }
    static void *allocate(size_t n, const char *, int)
    {
        void *p = std::malloc(n);
        if (p) {
            OpenSslAllocations &a = instance();
            std::lock_guard<std::mutex> lock(a.mutex);
            a.live[p] = std::this_thread::get_id();
        }
        return p;
    }
    static void *reallocate(void *old, size_t n, const char *, int)
    {
        OpenSslAllocations &a = instance();
        std::thread::id owner = std::this_thread::get_id();
        if (old) {
            std::lock_guard<std::mutex> lock(a.mutex);
            auto it = a.live.find(old);
            if (it != a.live.end()) {
                owner = it->second;  // a grown block stays its maker's
                a.live.erase(it);
            }
        }
        void *p = std::realloc(old, n);
        std::lock_guard<std::mutex> lock(a.mutex);
        if (p)
            a.live[p] = owner;
        else if (old && n > 0)
            a.live[old] = owner;
        return p;
    }
    static void release(void *p, const char *, int)
    {
        if (p) {
            OpenSslAllocations &a = instance();
            std::lock_guard<std::mutex> lock(a.mutex);
            a.live.erase(p);
        }
        std::free(p);
    }
    /// Installs the counting allocator; false when OpenSSL has allocated already.
    static bool install() { return CRYPTO_set_mem_functions(allocate, reallocate, release) == 1; }
    int madeBy(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto &entry : live)
            n += entry.second == thread;
        return n;
    }
};

/// Holds its thread, in the thread's C++ thread-local destructors, until the test opens it.
class ThreadEndGate
{
public:
    static ThreadEndGate &instance()
    {
        static ThreadEndGate *g = new ThreadEndGate;  // the held thread may outlive the test's statics
        return *g;
    }
    /// On the thread to hold: leaves a thread-local whose destructor waits for open().
    void arm()
    {
        struct Waiter
        {
            ~Waiter() { ThreadEndGate::instance().waitOpen(); }
        };
        thread_local Waiter waiter;
        (void)waiter;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    void waitOpen()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });  // bound: a failing test opens it
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

/// On the thread under test: its random generator (made on first use, per thread), the gate
/// armed; the thread's id.
std::thread::id useOpenSsl()
{
    unsigned char bytes[32];
    EXPECT_EQ(RAND_priv_bytes(bytes, sizeof bytes), 1);
    EXPECT_EQ(RAND_bytes(bytes, sizeof bytes), 1);
    ThreadEndGate::instance().arm();
    return std::this_thread::get_id();
}

/// The child's part: installs the counting allocator, makes OpenSSL's process-wide state on the
/// main thread (so that the thread under test makes only its own), runs `onThread` and counts what
/// the thread still holds once the client's wait for it is over.
void expectNothingHeldAfter(const std::function<std::thread::id()> &onThreadThenWait)
{
    ASSERT_TRUE(OpenSslAllocations::install()) << "OpenSSL allocated before the test began";
    unsigned char bytes[32];
    ASSERT_EQ(RAND_priv_bytes(bytes, sizeof bytes), 1);
    ASSERT_EQ(RAND_bytes(bytes, sizeof bytes), 1);
    const std::thread::id thread = onThreadThenWait();
    ASSERT_NE(thread, std::thread::id());
    const int held = OpenSslAllocations::instance().madeBy(thread);
    ThreadEndGate::instance().open();
    EXPECT_EQ(held, 0) << "blocks of OpenSSL's the thread still held after the wait for it";
}

/// A keychain backend that only uses OpenSSL on the keychain thread, as a session's key agreement does.
std::thread::id g_keychainThread;
void keychainRunner(KeychainBackend::Kind, const QString &, const QString &, const QByteArray &,
                    KeychainBackend::Finish finish)
{
    g_keychainThread = useOpenSsl();
    finish({Keychain::Status::Ok, {}, {}});
}

}  // namespace

TEST(OpenSslThreadChild, DISABLED_KeychainThread)
{
    expectNothingHeldAfter([] {
        KeychainBackend::announce(&keychainRunner);
        const Keychain::Result r = Keychain::writeSync(QStringLiteral("openssl-thread"), QStringLiteral("a"), "v");
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(Keychain::stop());  // what the client's way out of main waits for
        return g_keychainThread;
    });
}

TEST(OpenSslThreadChild, DISABLED_BackgroundTask)
{
    expectNothingHeldAfter([] {
        QtScheduler scheduler;
        std::thread::id worker;
        bool done = false;
        scheduler.background([&worker] { worker = useOpenSsl(); }, [&done] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }, 10000));  // the task and its completion
        return worker;
    });
}

TEST(OpenSslThread, NothingOfOpenSslIsHeldOnceTheThreadIsWaitedFor)
{
    for (const char *row : {"KeychainThread", "BackgroundTask"}) {
        SCOPED_TRACE(row);
        TestSupport::expectChildCasePasses(QStringLiteral("OpenSslThreadChild.DISABLED_") + QLatin1String(row));
    }
}
