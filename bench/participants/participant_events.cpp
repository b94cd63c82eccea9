// Participant events at meeting sizes of 10, 100, 1,000 and 5,000: what each costs the main thread
// in the SDK bridge and in the SDK stand-in's meeting window.
//
// The bridge runs on the SDK stand-in in virtual time (the 0.5 s report window passes at once), with
// the client's logging (encrypted lines to a rolling file) and a transport that drops requests.
// Every main-thread task is timed on its own: one task is one event of the event loop. A remote
// change (a join, a leave, a mute) runs as its own task, which holds the stand-in's engine and its
// meeting window ("window"); the callbacks it queues, the report window and the report chunks are
// the bridge's tasks ("bridge").
//
// At each size: a crowd of N-1 joins in one callback, then 200 single events (audio, video, a
// leave and a join, 50 times), then the crowd leaves in one callback. Printed per size: the longest
// task of each kind over all three phases, and the microseconds per single event (the tasks of the
// 200 single events and of the reports they cause, over 200). Sizes run interleaved (10, 100,
// 1,000, 5,000, then again) and each figure is also printed as a ratio against the 10-participant
// figure of the same round. Usage: bench_participants [rounds=3]; BENCH_PHASES=1 also prints the
// longest task of each phase; BENCH_SIZES=10,5000 picks the sizes. Under callgrind only the single
// events are collected (`valgrind --tool=callgrind --collect-atstart=no build/bench_participants 1`
// with one size per run gives instruction counts per event that a loaded machine does not disturb).

#include "sdkbridge/TRVSDKHelper.h"

#include "core/AES.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "platform/Clock.h"
#include "platform/FileLogger.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/VirtualTime.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QApplication>
#include <QTemporaryDir>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Stats
{
    double maxUs = 0;
    double totalUs = 0;
    int tasks = 0;
    void add(double us)
    {
        maxUs = std::max(maxUs, us);
        totalUs += us;
        ++tasks;
    }
};

Stats g_bridge, g_window;
bool g_remoteTask = false;

/// Times each task it runs; the virtual scheduler underneath keeps the order and the time.
class TimingScheduler final : public Scheduler
{
public:
    explicit TimingScheduler(std::shared_ptr<VirtualScheduler> inner) : m_inner(std::move(inner)) {}
    using Scheduler::after;
    using Scheduler::async;
    using Scheduler::background;
    using Scheduler::every;
    TaskId async(Task task) override { return m_inner->async(timed(std::move(task))); }
    TaskId after(qint64 ms, Task task) override { return m_inner->after(ms, timed(std::move(task))); }
    TaskId every(qint64 ms, Task task) override { return m_inner->every(ms, timed(std::move(task))); }
    void cancel(TaskId id) override { m_inner->cancel(id); }
    void background(Task work, Task done) override { m_inner->background(std::move(work), done ? timed(std::move(done)) : Task()); }

private:
    static Task timed(Task task)
    {
        return [task = std::move(task)] {
            g_remoteTask = false;
            const auto t0 = std::chrono::steady_clock::now();
            task();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            (g_remoteTask ? g_window : g_bridge).add(us);
        };
    }
    std::shared_ptr<VirtualScheduler> m_inner;
};

std::shared_ptr<VirtualScheduler> g_virtual;

void run(qint64 ms) { g_virtual->advance(ms); }

/// A change of the remote side, as its own main-thread event.
void remote(std::function<void()> fn)
{
    Scheduler::instance().async([fn = std::move(fn)] {
        g_remoteTask = true;
        fn();
    });
    g_virtual->runPending();
}

struct Figures
{
    double bridgeMaxUs, windowMaxUs, bridgeUsPerEvent, windowUsPerEvent;
};

Figures measure(int size)
{
    VexoSDKDriver driver;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    TRVMessageMeeting m;
    m.Action = 1;
    m.setMeetingId(QStringLiteral("m-bench"));
    m.setMeetingNo(QStringLiteral("123456789"));
    helper.startMeetingWithInfo(m);
    run(5000);
    if (VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus() != 3) {
        std::fprintf(stderr, "the meeting did not start\n");
        std::exit(1);
    }
    g_bridge = Stats();
    g_window = Stats();

    // The crowd arrives in one callback.
    QStringList names;
    for (int i = 1; i < size; ++i)
        names << QStringLiteral("Guest %1").arg(i);
    QList<unsigned int> crowd;
    remote([&] { crowd = driver.addParticipants(names); });
    run(2000);
    const Stats bridgeJoin = g_bridge, windowJoin = g_window;

    // Single events in a meeting of this size.
    g_bridge = Stats();
    g_window = Stats();
    constexpr int kRounds = 50;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < kRounds; ++i) {
        const unsigned int id = crowd.isEmpty() ? 0 : crowd[i % crowd.size()];
        remote([&] { driver.setAudioMuted(id, i % 2 == 0 ? false : true); });
        remote([&] { driver.setVideoOn(id, i % 2 == 0); });
        remote([&] {
            if (driver.removeParticipant(id))
                crowd.removeOne(id);
        });
        remote([&] {
            if (const unsigned int fresh = driver.addParticipant(QStringLiteral("Late %1").arg(i)))
                crowd << fresh;
        });
        run(100);
    }
    run(2000);
    CALLGRIND_TOGGLE_COLLECT;
    const int events = 4 * kRounds;
    const Figures single{0, 0, g_bridge.totalUs / events, g_window.totalUs / events};
    const Stats bridgeSingle = g_bridge, windowSingle = g_window;

    // The crowd leaves in one callback.
    g_bridge = Stats();
    g_window = Stats();
    remote([&] { driver.removeParticipants(crowd); });
    run(2000);

    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::printf("  size %d longest bridge/window task: crowd join %.0f/%.0f us, single events %.0f/%.0f us, crowd leave %.0f/%.0f us\n",
                    size, bridgeJoin.maxUs, windowJoin.maxUs, bridgeSingle.maxUs, windowSingle.maxUs, g_bridge.maxUs,
                    g_window.maxUs);
    helper.leaveMeetingWithCmd(0);
    run(5000);
    return Figures{std::max({bridgeJoin.maxUs, bridgeSingle.maxUs, g_bridge.maxUs}),
                   std::max({windowJoin.maxUs, windowSingle.maxUs, g_window.maxUs}), single.bridgeUsPerEvent,
                   single.windowUsPerEvent};
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    auto clock = std::make_shared<VirtualClock>();
    Clock::setInstance(clock);
    g_virtual = std::make_shared<VirtualScheduler>(clock);
    Scheduler::setInstance(std::make_shared<TimingScheduler>(g_virtual));

    // The client's logging: every line, encrypted, to a rolling file.
    QTemporaryDir logs;
    RollingFileLogger::Options o;
    o.directory = logs.path();
    o.maxFileSize = 8 * 1024 * 1024;
    auto logger = std::make_shared<RollingFileLogger>(o);
    LogHub::addLogger(logger);
    TRVLogs::setLogDebug(true);
    AES::registerLogEncryptor();
    AES::setRandomStr(AES::createRandomWithlength(16));
    TRVLogs::setAddPwdClassName(QStringLiteral("AES"));
    TRVLogs::setAddPwdClasmethod(QStringLiteral("encryptLogMsg"));

    auto user = std::make_shared<TRVUserInfo>();
    user->UserId = QStringLiteral("100001");
    user->Email = QStringLiteral("bench@example.com");
    user->setToken(QStringLiteral("bench-token"));
    TRVLoginManager::sharedManager().setUserInfo(user);
    TRVLoginManager::sharedManager().setAccount(QStringLiteral("bench"));

    VexoSDK &sdk = VexoSDK::sharedSDK();
    sdk.initSDK(false);
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    helper.setPoster([](const QString &, const QVariantMap &, TRVSDKHelper::PostSuccess, TRVSDKHelper::PostFailure) {});
    helper.authorizeSDK();
    run(1000);
    helper.sdkLoginWithEmail(user->Email, QStringLiteral("bench"), false);
    run(1000);
    if (!sdk.getAuthService()->isLoggedIn()) {
        std::fprintf(stderr, "the SDK did not sign in\n");
        return 1;
    }

    std::vector<int> sizes{10, 100, 1000, 5000};
    if (const QByteArray chosen = qgetenv("BENCH_SIZES"); !chosen.isEmpty()) {
        sizes.clear();
        for (const QByteArray &n : chosen.split(','))
            if (const int v = n.trimmed().toInt(); v > 0)
                sizes.push_back(v);
        if (sizes.empty()) {
            std::fprintf(stderr, "BENCH_SIZES: no size in \"%s\"\n", chosen.constData());
            return 2;
        }
    }
    std::printf("%-6s %-6s %12s %12s %12s %12s   %s\n", "round", "size", "bridge max", "window max", "bridge/ev",
                "window/ev", "ratios to size 10 (bridge max, window max, bridge/ev, window/ev)");
    for (int r = 1; r <= rounds; ++r) {
        Figures base{};
        for (int size : sizes) {
            const Figures f = measure(size);
            if (size == sizes[0])
                base = f;
            std::printf("%-6d %-6d %9.0f us %9.0f us %9.1f us %9.1f us   %.2f %.2f %.2f %.2f\n", r, size, f.bridgeMaxUs,
                        f.windowMaxUs, f.bridgeUsPerEvent, f.windowUsPerEvent, f.bridgeMaxUs / base.bridgeMaxUs,
                        f.windowMaxUs / base.windowMaxUs, f.bridgeUsPerEvent / base.bridgeUsPerEvent,
                        f.windowUsPerEvent / base.windowUsPerEvent);
            std::fflush(stdout);
        }
    }
    logger->flush();
    LogHub::removeAllLoggers();
    Singletons::resetAll();  // the SDK's windows go before the application object
    return 0;
}
