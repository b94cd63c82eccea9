// A toast's cost on the main thread for a long outside text against a short message, in the same
// run, interleaved: CTToast::toast over a shown main window (1100 x 700, offscreen) and one paint
// of its box, in the main thread's CPU time. The long texts are 1 MB of "a\n" (a page's appToast
// of that size held the main thread for 15 s before toasts bounded their text) and 1 MB of words.
// Printed: the median of each and its ratio to the short message's. TRV_BENCH_TOAST_ROUNDS sets
// the rounds (default 20).

#include "BenchApplication.h"
#include "ThreadCpu.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QMainWindow>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    const int rounds = qEnvironmentVariableIsSet("TRV_BENCH_TOAST_ROUNDS") ? qEnvironmentVariable("TRV_BENCH_TOAST_ROUNDS").toInt() : 20;
    QMainWindow window;
    window.setCentralWidget(new QPushButton(QStringLiteral("under the toast")));
    window.resize(1100, 700);
    window.show();
    QCoreApplication::processEvents();
    TRVMainWindow::setMainWindow(&window);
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
    TRVMainWindow::setMainWindow(nullptr);
}

}  // namespace

BENCHMARK(BM_ToastText)->Iterations(1)->Unit(benchmark::kMillisecond);
