// Handing free heap memory back: one release per burst of asks, at the quiet time after the last
// ask; asks far apart get one release each.

#include "TestSupport.h"

#include "platform/MemoryRelease.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MemoryRelease, OneReleasePerBurstAtTheQuietTimeAfterTheLastAsk)
{
    struct Case
    {
        const char *name;
        std::vector<qint64> asksAtMs;  // virtual times of the asks
        std::vector<qint64> releasesAtMs;
    };
    constexpr qint64 q = MemoryRelease::kQuietMs;
    const Case cases[] = {
        {"one ask", {0}, {q}},
        {"a burst moves the release on", {0, 1000, q - 1}, {2 * q - 1}},
        {"asks apart", {0, q + 500}, {q, 2 * q + 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &s = TestSupport::scheduler();
        const qint64 start = TestSupport::clock().nowMs();
        std::vector<qint64> released;
        MemoryRelease::setReleaseForTesting([&] { released.push_back(TestSupport::clock().nowMs() - start); });
        const int before = MemoryRelease::releasesDone();
        qint64 now = 0;
        for (qint64 at : c.asksAtMs) {
            s.advance(at - now);
            now = at;
            MemoryRelease::soon();
        }
        s.advance(3 * q);
        EXPECT_EQ(released, c.releasesAtMs);
        EXPECT_EQ(MemoryRelease::releasesDone() - before, int(c.releasesAtMs.size()));
    }
}

TEST(MemoryRelease, TheRealReleaseRuns)
{
    MemoryRelease::soon();
    TestSupport::scheduler().advance(MemoryRelease::kQuietMs);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(MemoryRelease::releasesDone(), 1);
}
