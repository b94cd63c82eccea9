// Script-bridge call cost: a page calling app.GetToken() in a script loop, against a bare
// Q_INVOKABLE returning the same text on a plain object of the same page kind, in the same run.
// The counter "ratio" is bridge time / bare time (goal: at most 1.2). A third object carries the
// same bare method among as many methods as the whole name table makes (about 230): QtWebKit
// resolves each call by scanning all methods of the called object, which is why the bridge's
// operations sit on small groups gathered onto a plain `app` (TRVJSOCOperations). Before that,
// with every operation on one object, the ratio was 2.5-2.8 (bridge 3.8 us, bare 1.5 us); with
// the groups it is 1.06-1.15 (five runs on a shared 8-core machine: bridge 1.4-2.6 us, bare
// 1.3-2.5 us, the wide object 3.3-5.4 us). Installing `app` adds about 0.7-0.9 ms of CPU time to
// each new document of a checked frame. Since `app`'s members are plain script functions that
// look their operation up on the document's group at each call (a page never holds one of the
// engine's method objects), each call adds that lookup: one run on the shared machine under
// heavy load gave bridge 5.9 us, bare 4.5 us, ratio 1.30, and 2-3 ms per document for `app`
// (a fresh set of groups per document). Split of that cost (one run, load about 30): a plain
// script function looking the method up on a bare object costs what the bare call does (1.28 vs
// 1.30 us); the same method on an object shaped like the token group (13 operations, 31 methods)
// 1.51 us. The session getters (GetToken, GetContactToken, getTicket, getLang) therefore sit in a
// group of four, and the argument logging builds nothing while information lines are off; after
// that, five runs at a load of 30-35 gave ratios 1.20-1.73 (median 1.35; the quietest: bridge
// 1.61 us, bare 1.20 us). Profiled and measured apart (the loops below, with the session group
// called directly and wrappers of each kind on the bare object): the rest was the functions'
// reading of `arguments` (the engine builds an arguments object at every call: +13% in sloppy
// mode, +18% in strict mode, against +2% for a function with named parameters) and the native
// getter's path (+13%: the logging switch was read under its holder's lock and its own mutex).
// With named parameters and the switch an atomic (the group called directly then cost what the
// bare call does), three interleaved runs at a load of about 25 gave 1.11, 1.13 and 1.14
// (median 1.13).
// Times are the page thread's CPU time, so other work on the machine disturbs them less.
// A second benchmark gives what installing `app` adds to each new document.

#include "BenchApplication.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVBridgePage.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVPageAddress.h"
#include "memory/MemoryProbe.h"
#include "platform/Scheduler.h"
#include "web/TRVBridgeDocuments.h"

#include <QApplication>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

class BareObject : public QObject
{
    Q_OBJECT
public:
    QString token;
    Q_INVOKABLE QString GetToken(const QVariant & = QVariant()) { return token; }
};

/// The bare method among as many others as the whole name table makes (the engine resolves a
/// call by scanning the object's methods): what one object carrying every operation would cost.
class WideObject : public QObject
{
    Q_OBJECT
public:
    QString token;
    Q_INVOKABLE QString GetToken(const QVariant & = QVariant()) { return token; }
    Q_INVOKABLE int f0(const QVariant & = QVariant()) { return 0; }
    Q_INVOKABLE int f1(const QVariant & = QVariant()) { return 1; }
    Q_INVOKABLE int f2(const QVariant & = QVariant()) { return 2; }
    Q_INVOKABLE int f3(const QVariant & = QVariant()) { return 3; }
    Q_INVOKABLE int f4(const QVariant & = QVariant()) { return 4; }
    Q_INVOKABLE int f5(const QVariant & = QVariant()) { return 5; }
    Q_INVOKABLE int f6(const QVariant & = QVariant()) { return 6; }
    Q_INVOKABLE int f7(const QVariant & = QVariant()) { return 7; }
    Q_INVOKABLE int f8(const QVariant & = QVariant()) { return 8; }
    Q_INVOKABLE int f9(const QVariant & = QVariant()) { return 9; }
    Q_INVOKABLE int f10(const QVariant & = QVariant()) { return 10; }
    Q_INVOKABLE int f11(const QVariant & = QVariant()) { return 11; }
    Q_INVOKABLE int f12(const QVariant & = QVariant()) { return 12; }
    Q_INVOKABLE int f13(const QVariant & = QVariant()) { return 13; }
    Q_INVOKABLE int f14(const QVariant & = QVariant()) { return 14; }
    Q_INVOKABLE int f15(const QVariant & = QVariant()) { return 15; }
    Q_INVOKABLE int f16(const QVariant & = QVariant()) { return 16; }
    Q_INVOKABLE int f17(const QVariant & = QVariant()) { return 17; }
    Q_INVOKABLE int f18(const QVariant & = QVariant()) { return 18; }
    Q_INVOKABLE int f19(const QVariant & = QVariant()) { return 19; }
    Q_INVOKABLE int f20(const QVariant & = QVariant()) { return 20; }
    Q_INVOKABLE int f21(const QVariant & = QVariant()) { return 21; }
    Q_INVOKABLE int f22(const QVariant & = QVariant()) { return 22; }
    Q_INVOKABLE int f23(const QVariant & = QVariant()) { return 23; }
    Q_INVOKABLE int f24(const QVariant & = QVariant()) { return 24; }
    Q_INVOKABLE int f25(const QVariant & = QVariant()) { return 25; }
    Q_INVOKABLE int f26(const QVariant & = QVariant()) { return 26; }
    Q_INVOKABLE int f27(const QVariant & = QVariant()) { return 27; }
    Q_INVOKABLE int f28(const QVariant & = QVariant()) { return 28; }
    Q_INVOKABLE int f29(const QVariant & = QVariant()) { return 29; }
    Q_INVOKABLE int f30(const QVariant & = QVariant()) { return 30; }
    Q_INVOKABLE int f31(const QVariant & = QVariant()) { return 31; }
    Q_INVOKABLE int f32(const QVariant & = QVariant()) { return 32; }
    Q_INVOKABLE int f33(const QVariant & = QVariant()) { return 33; }
    Q_INVOKABLE int f34(const QVariant & = QVariant()) { return 34; }
    Q_INVOKABLE int f35(const QVariant & = QVariant()) { return 35; }
    Q_INVOKABLE int f36(const QVariant & = QVariant()) { return 36; }
    Q_INVOKABLE int f37(const QVariant & = QVariant()) { return 37; }
    Q_INVOKABLE int f38(const QVariant & = QVariant()) { return 38; }
    Q_INVOKABLE int f39(const QVariant & = QVariant()) { return 39; }
    Q_INVOKABLE int f40(const QVariant & = QVariant()) { return 40; }
    Q_INVOKABLE int f41(const QVariant & = QVariant()) { return 41; }
    Q_INVOKABLE int f42(const QVariant & = QVariant()) { return 42; }
    Q_INVOKABLE int f43(const QVariant & = QVariant()) { return 43; }
    Q_INVOKABLE int f44(const QVariant & = QVariant()) { return 44; }
    Q_INVOKABLE int f45(const QVariant & = QVariant()) { return 45; }
    Q_INVOKABLE int f46(const QVariant & = QVariant()) { return 46; }
    Q_INVOKABLE int f47(const QVariant & = QVariant()) { return 47; }
    Q_INVOKABLE int f48(const QVariant & = QVariant()) { return 48; }
    Q_INVOKABLE int f49(const QVariant & = QVariant()) { return 49; }
    Q_INVOKABLE int f50(const QVariant & = QVariant()) { return 50; }
    Q_INVOKABLE int f51(const QVariant & = QVariant()) { return 51; }
    Q_INVOKABLE int f52(const QVariant & = QVariant()) { return 52; }
    Q_INVOKABLE int f53(const QVariant & = QVariant()) { return 53; }
    Q_INVOKABLE int f54(const QVariant & = QVariant()) { return 54; }
    Q_INVOKABLE int f55(const QVariant & = QVariant()) { return 55; }
    Q_INVOKABLE int f56(const QVariant & = QVariant()) { return 56; }
    Q_INVOKABLE int f57(const QVariant & = QVariant()) { return 57; }
    Q_INVOKABLE int f58(const QVariant & = QVariant()) { return 58; }
    Q_INVOKABLE int f59(const QVariant & = QVariant()) { return 59; }
    Q_INVOKABLE int f60(const QVariant & = QVariant()) { return 60; }
    Q_INVOKABLE int f61(const QVariant & = QVariant()) { return 61; }
    Q_INVOKABLE int f62(const QVariant & = QVariant()) { return 62; }
    Q_INVOKABLE int f63(const QVariant & = QVariant()) { return 63; }
    Q_INVOKABLE int f64(const QVariant & = QVariant()) { return 64; }
    Q_INVOKABLE int f65(const QVariant & = QVariant()) { return 65; }
    Q_INVOKABLE int f66(const QVariant & = QVariant()) { return 66; }
    Q_INVOKABLE int f67(const QVariant & = QVariant()) { return 67; }
    Q_INVOKABLE int f68(const QVariant & = QVariant()) { return 68; }
    Q_INVOKABLE int f69(const QVariant & = QVariant()) { return 69; }
    Q_INVOKABLE int f70(const QVariant & = QVariant()) { return 70; }
    Q_INVOKABLE int f71(const QVariant & = QVariant()) { return 71; }
    Q_INVOKABLE int f72(const QVariant & = QVariant()) { return 72; }
    Q_INVOKABLE int f73(const QVariant & = QVariant()) { return 73; }
    Q_INVOKABLE int f74(const QVariant & = QVariant()) { return 74; }
    Q_INVOKABLE int f75(const QVariant & = QVariant()) { return 75; }
    Q_INVOKABLE int f76(const QVariant & = QVariant()) { return 76; }
    Q_INVOKABLE int f77(const QVariant & = QVariant()) { return 77; }
    Q_INVOKABLE int f78(const QVariant & = QVariant()) { return 78; }
    Q_INVOKABLE int f79(const QVariant & = QVariant()) { return 79; }
    Q_INVOKABLE int f80(const QVariant & = QVariant()) { return 80; }
    Q_INVOKABLE int f81(const QVariant & = QVariant()) { return 81; }
    Q_INVOKABLE int f82(const QVariant & = QVariant()) { return 82; }
    Q_INVOKABLE int f83(const QVariant & = QVariant()) { return 83; }
    Q_INVOKABLE int f84(const QVariant & = QVariant()) { return 84; }
    Q_INVOKABLE int f85(const QVariant & = QVariant()) { return 85; }
    Q_INVOKABLE int f86(const QVariant & = QVariant()) { return 86; }
    Q_INVOKABLE int f87(const QVariant & = QVariant()) { return 87; }
    Q_INVOKABLE int f88(const QVariant & = QVariant()) { return 88; }
    Q_INVOKABLE int f89(const QVariant & = QVariant()) { return 89; }
    Q_INVOKABLE int f90(const QVariant & = QVariant()) { return 90; }
    Q_INVOKABLE int f91(const QVariant & = QVariant()) { return 91; }
    Q_INVOKABLE int f92(const QVariant & = QVariant()) { return 92; }
    Q_INVOKABLE int f93(const QVariant & = QVariant()) { return 93; }
    Q_INVOKABLE int f94(const QVariant & = QVariant()) { return 94; }
    Q_INVOKABLE int f95(const QVariant & = QVariant()) { return 95; }
    Q_INVOKABLE int f96(const QVariant & = QVariant()) { return 96; }
    Q_INVOKABLE int f97(const QVariant & = QVariant()) { return 97; }
    Q_INVOKABLE int f98(const QVariant & = QVariant()) { return 98; }
    Q_INVOKABLE int f99(const QVariant & = QVariant()) { return 99; }
    Q_INVOKABLE int f100(const QVariant & = QVariant()) { return 100; }
    Q_INVOKABLE int f101(const QVariant & = QVariant()) { return 101; }
    Q_INVOKABLE int f102(const QVariant & = QVariant()) { return 102; }
    Q_INVOKABLE int f103(const QVariant & = QVariant()) { return 103; }
    Q_INVOKABLE int f104(const QVariant & = QVariant()) { return 104; }
    Q_INVOKABLE int f105(const QVariant & = QVariant()) { return 105; }
    Q_INVOKABLE int f106(const QVariant & = QVariant()) { return 106; }
    Q_INVOKABLE int f107(const QVariant & = QVariant()) { return 107; }
    Q_INVOKABLE int f108(const QVariant & = QVariant()) { return 108; }
    Q_INVOKABLE int f109(const QVariant & = QVariant()) { return 109; }
    Q_INVOKABLE int f110(const QVariant & = QVariant()) { return 110; }
    Q_INVOKABLE int f111(const QVariant & = QVariant()) { return 111; }
    Q_INVOKABLE int f112(const QVariant & = QVariant()) { return 112; }
    Q_INVOKABLE int f113(const QVariant & = QVariant()) { return 113; }
    Q_INVOKABLE int f114(const QVariant & = QVariant()) { return 114; }
};

constexpr int kCallsPerScript = 1000;

/// CPU time of the calling thread (the page runs on it).
qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void signIn()
{
    auto user = std::make_shared<TRVUserInfo>();
    user->UserId = QStringLiteral("100001");
    user->setToken(QStringLiteral("0123456789abcdef0123456789abcdef"));
    TRVLoginManager::sharedManager().setUserInfo(user);
}

QString loop(const char *object)
{
    return QStringLiteral("(function(){var n=0;for(var i=0;i<%1;i++){n+=%2.GetToken().length;}return n;})()")
        .arg(kCallsPerScript)
        .arg(QLatin1String(object));
}

void BM_ScriptBridgeGetTokenVsBareInvokable(benchmark::State &state)
{
    ensureApplication();
    signIn();
    const auto user = TRVLoginManager::sharedManager().userInfo();

    QWebView view;
    TRVJSOCHelper helper(&view);
    BareObject bare;
    bare.token = user->Token();
    WideObject wide;
    wide.token = user->Token();
    QWebFrame *frame = view.page()->mainFrame();
    QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, [&] { 
        frame->addToJavaScriptWindowObject(QStringLiteral("bare"), &bare);
        frame->addToJavaScriptWindowObject(QStringLiteral("wide"), &wide);
    });
    frame->setHtml(QStringLiteral("<html><body></body></html>"), QUrl(TRVPageAddress::pageUrl(QStringLiteral("meeting"))));
    QCoreApplication::processEvents();
    if (frame->evaluateJavaScript(QStringLiteral("typeof app + typeof bare")).toString() != QLatin1String("objectobject")) {
        state.SkipWithError("the page has no app or no bare object");
        return;
    }
    // The three loops alternate, each iteration starting one further along (bridge, bare, wide;
    // bare, wide, bridge; ...), so that none always runs first after the benchmark's own work.
    const QString scripts[3] = {loop("app"), loop("bare"), loop("wide")};
    qint64 ns[3] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int j = 0; j < 3; ++j) {
            const int i = (turn + j) % 3;
            const qint64 t = threadNs();
            benchmark::DoNotOptimize(frame->evaluateJavaScript(scripts[i]));
            ns[i] += threadNs() - t;
        }
        ++turn;
    }
    const qint64 bridgeNs = ns[0], bareNs = ns[1], wideNs = ns[2];
    const double calls = double(state.iterations()) * kCallsPerScript;
    const double ratio = bareNs > 0 ? double(bridgeNs) / double(bareNs) : 0;
    state.counters["bridge_ns_per_call"] = double(bridgeNs) / calls;
    state.counters["bare_ns_per_call"] = double(bareNs) / calls;
    state.counters["ratio"] = ratio;
    state.counters["wide_ns_per_call"] = double(wideNs) / calls;
    std::printf("script bridge: app.GetToken() %.0f ns, bare Q_INVOKABLE %.0f ns per call, ratio %.2f (goal <= 1.2); "
                "the bare method on one object as wide as the whole table %.0f ns\n",
                double(bridgeNs) / calls, double(bareNs) / calls, ratio, double(wideNs) / calls);
}
BENCHMARK(BM_ScriptBridgeGetTokenVsBareInvokable)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// What a new document costs with the bridge installing `app` (check, gathering script) against
/// the same view kind without a bridge.
void BM_ScriptBridgeInstallPerDocument(benchmark::State &state)
{
    ensureApplication();
    signIn();
    QWebView bridged;
    TRVJSOCHelper helper(&bridged);
    QWebView plain;
    plain.setPage(new TRVBridgePage(&plain));
    const QUrl url(TRVPageAddress::pageUrl(QStringLiteral("meeting")));
    const QString html = QStringLiteral("<html><body><script>window.ok=typeof app;</script></body></html>");
    qint64 withNs = 0, withoutNs = 0;
    for (auto _ : state) {
        qint64 t = threadNs();
        bridged.page()->mainFrame()->setHtml(html, url);
        withNs += threadNs() - t;
        t = threadNs();
        plain.page()->mainFrame()->setHtml(html, url);
        withoutNs += threadNs() - t;
    }
    if (bridged.page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.ok")).toString() != QLatin1String("object")) {
        state.SkipWithError("the bridged page has no app");
        return;
    }
    const double docs = double(state.iterations());
    state.counters["with_bridge_us"] = double(withNs) / docs / 1000;
    state.counters["without_us"] = double(withoutNs) / docs / 1000;
    std::printf("script bridge: a new document takes %.0f us with app installed, %.0f us without (%.0f us for app)\n",
                double(withNs) / docs / 1000, double(withoutNs) / docs / 1000, double(withNs - withoutNs) / docs / 1000);
}
BENCHMARK(BM_ScriptBridgeInstallPerDocument)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

#include "ScriptBridgeBench.moc"

/// The meeting page with a child frame `c` (its window) and `script`, in a view with the bridge, for
/// a signed-in user.
struct ChildFramePage
{
    ChildFramePage() : helper(&view) {}
    QWebView view;
    TRVJSOCHelper helper;
    QWebFrame *frame = nullptr;
};

/// Null (the benchmark skipped) when the child frame has no `app`.
static std::unique_ptr<ChildFramePage> childFramePage(const char *script, benchmark::State &state)
{
    ensureApplication();
    signIn();
    auto page = std::make_unique<ChildFramePage>();
    page->frame = page->view.page()->mainFrame();
    page->frame->setHtml(QStringLiteral("<html><body><script>var f=document.createElement('iframe');document.body.appendChild(f);"
                                        "var c=f.contentWindow;%1</script></body></html>")
                             .arg(QLatin1String(script)),
                         QUrl(TRVPageAddress::pageUrl(QStringLiteral("meeting"))));
    QCoreApplication::processEvents();
    if (page->frame->evaluateJavaScript(QStringLiteral("typeof c.app")).toString() != QLatin1String("object")) {
        state.SkipWithError("the child frame has no app");
        return nullptr;
    }
    return page;
}

// What waits on child frames' calls (TRVBridgeCalls) is one queue drained by at most one queued
// task per turn. A page's loop of child-frame calls while one page function waits, against the
// same loop with nothing waiting; the two alternate, and each is timed until the scheduler is
// idle again (the main thread's CPU time). "ratio" = waiting / nothing waiting. A second figure:
// a loop whose every child call defers a page function (as many as may wait), per call. When
// every call's end queued a task of its own, 100,000 such calls held the main thread 11.0 s.
void BM_ChildFrameCallsWhileAPageFunctionWaits(benchmark::State &state)
{
    constexpr int kCalls = 20000;
    constexpr int kDeferring = TRVBridgeCalls::kMaxWaiting;  // as many as may wait at once
    const auto page = childFramePage("var runs=0;window.clearStorage=window.clearRemainTimer=function(){++runs;};", state);
    if (!page)
        return;
    QWebFrame *frame = page->frame;
    auto *real = dynamic_cast<QtScheduler *>(&Scheduler::instance());
    if (!real) {
        state.SkipWithError("not the client's own scheduler");
        return;
    }
    QtScheduler &scheduler = *real;
    const size_t idle = scheduler.trackedTaskCount();
    const auto timed = [&](const QString &script) {
        const qint64 t = threadNs();
        frame->evaluateJavaScript(script);
        while (scheduler.trackedTaskCount() > idle)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return threadNs() - t;
    };
    const QString scripts[3] = {
        QStringLiteral("c.app.clearStorage();for(var i=0;i<%1;++i)c.app.getLang();").arg(kCalls),
        QStringLiteral("for(var i=0;i<%1;++i)c.app.getLang();").arg(kCalls),
        QStringLiteral("for(var i=0;i<%1;++i)c.app.clearRemainTimer();").arg(kDeferring),
    };
    qint64 ns[3] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int j = 0; j < 3; ++j) {
            const int i = (turn + j) % 3;
            ns[i] += timed(scripts[i]);
        }
        ++turn;
    }
    const double loops = double(state.iterations());
    const double ratio = ns[1] > 0 ? double(ns[0]) / double(ns[1]) : 0;
    state.counters["ratio"] = ratio;
    state.counters["waiting_ms"] = double(ns[0]) / loops / 1e6;
    state.counters["nothing_waiting_ms"] = double(ns[1]) / loops / 1e6;
    state.counters["every_call_defers_ns_per_call"] = double(ns[2]) / loops / kDeferring;
    std::printf("child frame calls: %d getLang with one page function waiting %.1f ms, with nothing waiting %.1f ms, ratio %.2f; "
                "%d calls that each defer a page function %.1f ms (%.0f ns per call)\n",
                kCalls, double(ns[0]) / loops / 1e6, double(ns[1]) / loops / 1e6, ratio, kDeferring, double(ns[2]) / loops / 1e6,
                double(ns[2]) / loops / kDeferring);
}
BENCHMARK(BM_ChildFrameCallsWhileAPageFunctionWaits)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a page's loop of calls with a 1 MB text argument costs in memory while the loop runs (a
// call acting on windows from a child frame copies its arguments into the queue; the same call on
// the main frame's `app` acts at once): the resident set's growth from before the loop to its
// end (nothing has run yet), then once the queue has drained. Not a timing.
void BM_ChildFrameCallsWithBigArguments(benchmark::State &state)
{
    constexpr int kCalls = 1500;
    const auto page = childFramePage("var big=new Array(1024*1024+1).join('x');", state);
    if (!page)
        return;
    QWebFrame *frame = page->frame;
    const auto drain = [] {
        for (int i = 0; i < 100 && TRVBridgeCalls::waitingCount() > 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    long growth[2] = {}, left[2] = {};
    int waited[2] = {};
    for (auto _ : state) {
        for (int child = 0; child < 2; ++child) {
            const long before = MemoryProbe::read().rssKb;
            frame->evaluateJavaScript(QStringLiteral("for(var i=0;i<%1;++i)%2.turnOnTimer(i+':'+big);")
                                          .arg(kCalls)
                                          .arg(child ? QStringLiteral("c.app") : QStringLiteral("app")));
            growth[child] = std::max(growth[child], MemoryProbe::read().rssKb - before);
            waited[child] = TRVBridgeCalls::waitingCount();
            drain();
            left[child] = std::max(left[child], MemoryProbe::read().rssKb - before);
        }
    }
    state.counters["child_frame_growth_mb"] = double(growth[1]) / 1024;
    state.counters["main_frame_growth_mb"] = double(growth[0]) / 1024;
    std::printf("%d calls of a 1 MB argument: child frame's app +%.0f MB at the loop's end (%d waiting), +%.0f MB once drained; "
                "main frame's app +%.0f MB, +%.0f MB\n",
                kCalls, double(growth[1]) / 1024, waited[1], double(left[1]) / 1024, double(growth[0]) / 1024, double(left[0]) / 1024);
}
BENCHMARK(BM_ChildFrameCallsWithBigArguments)->Unit(benchmark::kMillisecond)->Iterations(1);
