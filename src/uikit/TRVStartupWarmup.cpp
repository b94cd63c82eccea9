#include "uikit/TRVStartupWarmup.h"

#include "core/NSStringEncryption.h"
#include "platform/OpenSslThread.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

/// The set-ups' thread, joined by wait() or when the holder goes (at exit, or a test's reset).
struct Warmup
{
    bool started = false;
    std::thread thread;
    ~Warmup()
    {
        if (thread.joinable())
            thread.join();
    }
};

Warmup &warmup()
{
    static SingletonHolder<Warmup> holder;
    return holder.get();
}

}  // namespace

void TRVStartupWarmup::start()
{
    Warmup &w = warmup();
    if (w.started)
        return;
    w.started = true;
    w.thread = std::thread([] {
        OpenSslThread::ReleaseAtEnd release;  // its random generator and error queue
        // OpenSSL first: the main thread needs it a few steps after the application object.
        CryptoProviders::warmUp();
        // FcInit() loads the default configuration and the font list into fontconfig's
        // process-wide state; Qt's font database calls it again and uses what is there.
        FcInit();
    });
}

namespace {
void join()
{
    Warmup &w = warmup();
    if (w.thread.joinable())
        w.thread.join();
}
}  // namespace

void TRVStartupWarmup::wait()
{
    TRV_ASSERT_MAIN_THREAD();
    join();
}

TRVStartupWarmup::JoinAtExit::~JoinAtExit() { join(); }
