#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(VirtualSchedulerTest, Placeholder)
{
    int n = 0;
    TestSupport::scheduler().after(1000, [&] { ++n; });
    TestSupport::scheduler().advance(999);
    EXPECT_EQ(n, 0);
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(n, 1);
}
