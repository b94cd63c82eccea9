// A keychain answer hops from the keychain thread to the main thread through the scheduler. The
// main thread may replace the scheduler meanwhile (each test's end does, and so does the shutdown):
// the answer keeps the scheduler it got alive until it is queued. With a bare reference it locked
// the freed scheduler's mutex ("std::system_error: Invalid argument" from the keychain thread's
// event handler, seen once in a cold two-core CI shard when a sign-in's late keychain answer met
// the end of its test).

#include "HeldKeychain.h"
#include "TestSupport.h"

#include "platform/Keychain.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What the gate saw; static, because a scheduler freed under a running call must not be touched.
std::atomic<bool> g_keychainGateInAsync{false};
std::atomic<bool> g_keychainGateFreed{false};
std::mutex g_keychainGateMutex;
std::condition_variable g_keychainGateWake;
bool g_keychainGateEntered = false;
bool g_keychainGateReleased = false;

/// A scheduler whose async() waits at a gate until the test opens it.
class KeychainGateScheduler : public Scheduler
{
public:
    ~KeychainGateScheduler() override
    {
        if (g_keychainGateInAsync)
            g_keychainGateFreed = true;
    }
    TaskId async(Task) override
    {
        g_keychainGateInAsync = true;
        std::unique_lock<std::mutex> lock(g_keychainGateMutex);
        g_keychainGateEntered = true;
        g_keychainGateWake.notify_all();
        g_keychainGateWake.wait_for(lock, std::chrono::seconds(10), [] { return g_keychainGateReleased; });
        g_keychainGateInAsync = false;
        return 1;
    }
    TaskId after(qint64, Task) override { return 0; }
    TaskId every(qint64, Task) override { return 0; }
    void cancel(TaskId) override {}
    void background(Task, Task) override {}
};

TEST(KeychainAnswerTest, TheAnswerHoldsTheSchedulerItGotUntilItIsQueued)
{
    auto gate = std::make_shared<KeychainGateScheduler>();
    Scheduler::setInstance(gate);
    HeldKeychain keychain;
    Keychain::read(QStringLiteral("trv-test"), QStringLiteral("account"), [](const Keychain::Result &) {});
    std::vector<HeldKeychain::Job> jobs = keychain.waitFor(1);
    ASSERT_EQ(jobs.size(), 1u);
    // The answer comes on a thread of its own, as from the keychain's, and stops at the gate.
    std::thread answer([&jobs] { jobs[0].finish({Keychain::Status::Ok, {}, {}}); });
    {
        std::unique_lock<std::mutex> lock(g_keychainGateMutex);
        ASSERT_TRUE(g_keychainGateWake.wait_for(lock, std::chrono::seconds(10), [] { return g_keychainGateEntered; }));
    }
    // Meanwhile the main thread replaces the scheduler and lets go of it, as a test's end does.
    Scheduler::setInstance(TestSupport::schedulerPtr());
    gate.reset();
    {
        std::lock_guard<std::mutex> lock(g_keychainGateMutex);
        g_keychainGateReleased = true;
    }
    g_keychainGateWake.notify_all();
    answer.join();
    EXPECT_FALSE(g_keychainGateFreed) << "the scheduler was freed while the answer was being queued on it";
}

}  // namespace
