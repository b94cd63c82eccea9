// A toast's cost on the main thread for a long outside text against a short message, in the same
// run, interleaved: CTToast::toast over a shown main window (1100 x 700, offscreen) and one paint
// of its box, in the main thread's CPU time. The long texts are 1 MB of "a\n" (a page's appToast
// of that size held the main thread for 15 s before toasts bounded their text) and 1 MB of words.
// Printed: the median of each and its ratio to the short message's. TRV_BENCH_TOAST_ROUNDS sets
// the rounds (default 20).
//
// BM_ToastsInARow: K toasts shown in a row (a page's loop of app.appToast) and their whole life
// against one toast, interleaved, the fade steps driven in virtual time and drawn (below).

#include "BenchApplication.h"
#include "ThreadCpu.h"
#include "platform/Clock.h"
#include "platform/VirtualTime.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAnimator.h"
#include "uikit/TRVMainWindow.h"

#include <QMainWindow>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

/// The application's main window the toasts go over: 1100 x 700, shown, all of it one button.
struct BenchMainWindow
{
    QMainWindow window;
    BenchMainWindow()
    {
        window.setCentralWidget(new QPushButton(QStringLiteral("under the toast")));
        window.resize(1100, 700);
        window.show();
        QCoreApplication::processEvents();
        TRVMainWindow::setMainWindow(&window);
    }
    ~BenchMainWindow() { TRVMainWindow::setMainWindow(nullptr); }
};

int envInt(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name).toInt() : fallback;
}

/// One toast of `text` shown and its box painted once; the main thread's CPU time in ns.
qint64 oneToast(QMainWindow &window, const QString &text)
{
    const qint64 start = threadCpuNs();
    CTToast::toast(text);
    const QList<CTToast *> toasts = window.centralWidget()->findChildren<CTToast *>();
    if (!toasts.isEmpty())
        toasts.last()->contentLabel()->grab();
    const qint64 spent = threadCpuNs() - start;
    qDeleteAll(toasts);
    return spent;
}

double medianMs(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2] / 1e6;
}

void BM_ToastText(benchmark::State &state)
{
    ensureApplication();
    const int rounds = envInt("TRV_BENCH_TOAST_ROUNDS", 20);
    BenchMainWindow main;
    QMainWindow &window = main.window;
    const QString shortText = QStringLiteral("The meeting is crowded during peak hours, please try again later");
    const QString lines = QStringLiteral("a\n").repeated(512 * 1024);
    const QString words = QStringLiteral("word ").repeated(200 * 1024);
    for (auto _ : state) {
        std::vector<qint64> shortNs, linesNs, wordsNs;
        for (int i = 0; i < rounds; ++i) {
            shortNs.push_back(oneToast(window, shortText));
            linesNs.push_back(oneToast(window, lines));
            wordsNs.push_back(oneToast(window, words));
        }
        const double s = medianMs(shortNs);
        const double l = medianMs(linesNs);
        const double w = medianMs(wordsNs);
        std::printf("toast (main-thread CPU, median of %d interleaved rounds): short message %.3f ms; 1 MB of lines %.3f ms "
                    "(%.2f x); 1 MB of words %.3f ms (%.2f x)\n",
                    rounds, s, l, s > 0 ? l / s : 0, w, s > 0 ? w / s : 0);
        state.counters["short_ms"] = s;
        state.counters["lines_ratio"] = s > 0 ? l / s : 0;
        state.counters["words_ratio"] = s > 0 ? w / s : 0;
    }
}

}  // namespace

BENCHMARK(BM_ToastText)->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

struct FadeCost
{
    qint64 totalNs = 0;    // the toasts shown and every fade step drawn, main-thread CPU
    qint64 longestNs = 0;  // the longest single step (one 16 ms frame and its drawing)
    int widgetsAtMost = 0; // the most toast widgets alive over the window at one time
};

/// `count` toasts shown in a row over `window`, then their whole life (2 s shown, 2 s of fade) in
/// virtual time, one animation frame at a time with the window drawn after each.
FadeCost toastsInARow(QMainWindow &window, int count, const QString &text)
{
    auto clock = std::make_shared<VirtualClock>();
    auto virtualScheduler = std::make_shared<VirtualScheduler>(clock);
    Clock::setInstance(clock);
    Scheduler::setInstance(virtualScheduler);
    FadeCost cost;
    const auto alive = [&window] { return int(window.centralWidget()->findChildren<CTToast *>().size()); };
    qint64 start = threadCpuNs();
    for (int i = 0; i < count; ++i)
        CTToast::toast(text);
    QCoreApplication::processEvents();
    cost.totalNs = threadCpuNs() - start;
    cost.widgetsAtMost = alive();
    for (qint64 t = 0; t <= CTToast::kVisibleMs + CTToast::kFadeMs + 4 * TRVAnimator::kFrameMs; t += TRVAnimator::kFrameMs) {
        start = threadCpuNs();
        virtualScheduler->advance(TRVAnimator::kFrameMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const qint64 step = threadCpuNs() - start;
        cost.totalNs += step;
        cost.longestNs = std::max(cost.longestNs, step);
        cost.widgetsAtMost = std::max(cost.widgetsAtMost, alive());
    }
    qDeleteAll(window.centralWidget()->findChildren<CTToast *>());
    Scheduler::setInstance(nullptr);
    Clock::setInstance(nullptr);
    return cost;
}

// K toasts shown in a row (a page's loop of app.appToast) against one toast, interleaved: each
// toast's whole life, its fade steps drawn over a shown 1100 x 700 main window, in the main
// thread's CPU time. TRV_BENCH_TOAST_ROUNDS sets the rounds (default 5), TRV_BENCH_TOAST_ROW the
// toasts in a row (default 300).
void BM_ToastsInARow(benchmark::State &state)
{
    ensureApplication();
    const int rounds = envInt("TRV_BENCH_TOAST_ROUNDS", 5);
    const int row = envInt("TRV_BENCH_TOAST_ROW", 300);
    BenchMainWindow main;
    QMainWindow &window = main.window;
    const QString text = QStringLiteral("The meeting is crowded during peak hours, please try again later");
    for (auto _ : state) {
        std::vector<qint64> oneNs, rowNs, oneStepNs, rowStepNs;
        int rowWidgets = 0;
        for (int i = 0; i < rounds; ++i) {
            // The order swapped every round: a busy machine or a warm heap weighs on both alike.
            FadeCost one, many;
            if (i % 2 == 0) {
                one = toastsInARow(window, 1, text);
                many = toastsInARow(window, row, text);
            } else {
                many = toastsInARow(window, row, text);
                one = toastsInARow(window, 1, text);
            }
            oneNs.push_back(one.totalNs);
            rowNs.push_back(many.totalNs);
            oneStepNs.push_back(one.longestNs);
            rowStepNs.push_back(many.longestNs);
            rowWidgets = std::max(rowWidgets, many.widgetsAtMost);
        }
        const double o = medianMs(oneNs);
        const double r = medianMs(rowNs);
        std::printf("toasts in a row with their fades (main-thread CPU, median of %d interleaved rounds): one toast %.1f ms "
                    "(longest step %.2f ms); %d toasts %.1f ms (%.2f x; longest step %.2f ms; at most %d toast widgets "
                    "alive)\n",
                    rounds, o, medianMs(oneStepNs), row, r, o > 0 ? r / o : 0, medianMs(rowStepNs), rowWidgets);
        state.counters["one_ms"] = o;
        state.counters["row_ratio"] = o > 0 ? r / o : 0;
        state.counters["row_widgets"] = rowWidgets;
    }
}

}  // namespace

BENCHMARK(BM_ToastsInARow)->Iterations(1)->Unit(benchmark::kMillisecond);
