#include "TestSupport.h"

#include "platform/Singletons.h"
#include "uikit/TRVStartupWarmup.h"

#include <QApplication>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

// The warm-up's thread may still be reading when the process (or a test's reset) lets go of it:
// it is joined, never left running or destroyed joinable (which would end the process).
TEST(StartupWarmup, AResetWhileReadingJoinsAndALaterStartStillServesQt)
{
    TRVStartupWarmup::start();
    Singletons::resetAll();

    TRVStartupWarmup::wait();  // nothing started since the reset: at once
    TRVStartupWarmup::start();
    TRVStartupWarmup::start();  // once per process (per reset): no second thread
    TRVStartupWarmup::wait();
    EXPECT_NE(FcConfigGetCurrent(), nullptr);
    // Qt's font database, asked afterwards, works on the configuration that was read.
    EXPECT_GT(QFontMetrics(QApplication::font()).height(), 0);
}
