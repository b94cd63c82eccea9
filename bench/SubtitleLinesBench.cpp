// Subtitle and transcription lines into the messaging session's message entry (both switches
// on), with the subtitle strip, the transcription panel's large form and the subtitle pop-up list
// shown offscreen. Lines go in as fast as the main thread takes them, 16 at a time (one frame's
// worth at 1,000 lines/s) with the event loop run between batches. Printed: lines/s, the longest
// batch with its events (a main-thread stall; goal: none over 16 ms) and the resident memory at a
// tenth of the run and at its end (goal: flat). TRV_BENCH_SUBTITLE_LINES sets the count (default
// 200,000; 7,200,000 is two hours at 1,000 lines/s). The longest batches by CPU time print their
// CLOCK_MONOTONIC span: under `perf record -k CLOCK_MONOTONIC -g`, `perf script --time a,b` shows
// what ran in one of them.

#include "BenchApplication.h"
#include "ThreadCpu.h"
#include "core/TRVMessageMeeting.h"
#include "messaging/TRVIMManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesPopView.h"
#include "subtitles/SubtitlesView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

/// CLOCK_MONOTONIC, the clock `perf record -k CLOCK_MONOTONIC` stamps its samples with: a long
/// batch's start and end let `perf script --time` show what ran in it.
qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_SubtitleLines(benchmark::State &state)
{
    ensureApplication();
    const qint64 count = qEnvironmentVariableIsSet("TRV_BENCH_SUBTITLE_LINES")
                             ? qEnvironmentVariable("TRV_BENCH_SUBTITLE_LINES").toLongLong()
                             : 200000;
    // Ten speakers, sentences of two partials and a final, 20 to 60 characters a piece.
    QStringList texts;
    for (int i = 0; i < 300; ++i) {
        const int piece = i % 3;
        QJsonObject line{{QStringLiteral("IsSubtitleInfo"), true},
                         {QStringLiteral("UserId"), QStringLiteral("u%1").arg((i / 3) % 10)},
                         {QStringLiteral("UserName"), QStringLiteral("Speaker %1").arg((i / 3) % 10)},
                         {QStringLiteral("Msg"), QString(20 * (piece + 1), QLatin1Char('a' + (i / 3) % 26))},
                         {QStringLiteral("IsPGS"), piece == 2 ? QStringLiteral("0") : QStringLiteral("1")},
                         {QStringLiteral("SendTime"), QStringLiteral("10:00:00")}};
        texts << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
    }
    for (auto _ : state) {
        auto meeting = std::make_shared<TRVMessageMeeting>();
        meeting->SubtitleAndSummary.OpenSubtitle = true;
        meeting->SubtitleAndSummary.OpenSummary = true;
        TRVSDKHelper::sharedHelper().setMeetingInfo(meeting);
        TRVIMManager &im = TRVIMManager::sharedManager();
        im.setMeetingSource([] { return 3u; }, [meeting] { return meeting; });
        // TRV_BENCH_SUBTITLE_VIEWS (default "strip,panel,pop") leaves views out, to tell what
        // each one costs a frame.
        const QStringList views = qEnvironmentVariable("TRV_BENCH_SUBTITLE_VIEWS", QStringLiteral("strip,panel,pop")).split(QLatin1Char(','));
        QWidget meetingView;
        meetingView.resize(1280, 720);
        meetingView.show();
        if (views.contains(QStringLiteral("strip")))
            (new SubtitlesView(QRect(0, 620, 1280, 100), &meetingView, nullptr, &meetingView))->show();
        std::unique_ptr<ZhuanXieView> panel;
        if (views.contains(QStringLiteral("panel"))) {
            panel = std::make_unique<ZhuanXieView>();
            panel->show();
            panel->fangdaHandler();
        }
        std::unique_ptr<SubtitlesPopView> pop;
        if (views.contains(QStringLiteral("pop"))) {
            pop = std::make_unique<SubtitlesPopView>();
            pop->show();
        }
        QCoreApplication::processEvents();

        QElapsedTimer run, batch;
        run.start();
        // Per batch: wall time (what a user would feel, machine load included) and the main
        // thread's CPU time (the client's own work). The five longest of each are kept.
        struct Stall { qint64 wallNs, cpuNs, atLine, intakeCpuNs, startMonoNs; };
        std::vector<Stall> byWall, byCpu;
        auto keep = [](std::vector<Stall> &top, const Stall &s, qint64 Stall::*key) {
            top.push_back(s);
            std::sort(top.begin(), top.end(), [key](const Stall &a, const Stall &b) { return a.*key > b.*key; });
            if (top.size() > 5)
                top.pop_back();
        };
        qint64 wallOver16 = 0, cpuOver16 = 0, cpuOver8 = 0;
        // Every batch's CPU time in 0.1 ms steps up to 50 ms: the percentiles tell a frame's usual
        // cost from the few that a busy machine stretches.
        std::vector<qint64> cpuHistogram(501, 0);
        // Resident memory after 10 minutes and after 2 hours of lines at 1,000 a second (or at
        // the end of a shorter run).
        double rss10min = 0, rss2h = 0;
        for (qint64 i = 0; i < count;) {
            const qint64 cpu0 = threadCpuNs();
            const qint64 mono0 = monotonicNs();
            batch.start();
            for (int k = 0; k < 16 && i < count; ++k, ++i)
                im.onIMReceiveMessages(texts.at(int(i % texts.size())));
            const qint64 intake = threadCpuNs() - cpu0;
            QCoreApplication::processEvents();
            const Stall s{batch.nsecsElapsed(), threadCpuNs() - cpu0, i, intake, mono0};
            wallOver16 += s.wallNs > 16000000;
            cpuOver16 += s.cpuNs > 16000000;
            cpuOver8 += s.cpuNs > 8000000;
            ++cpuHistogram[size_t(std::min<qint64>(500, s.cpuNs / 100000))];
            if (byWall.size() < 5 || s.wallNs > byWall.back().wallNs)
                keep(byWall, s, &Stall::wallNs);
            if (byCpu.size() < 5 || s.cpuNs > byCpu.back().cpuNs)
                keep(byCpu, s, &Stall::cpuNs);
            if (rss10min == 0 && (i >= 600000 || i >= count))
                rss10min = rssMb();
            if (i % 600000 < 16 && i >= 600000) {  // progress of a long run, every 10 minutes' worth
                std::printf("  line %lld after %.0f s: RSS %.1f MiB, longest batch CPU %.2f ms\n", static_cast<long long>(i), run.nsecsElapsed() / 1e9, rssMb(),
                            byCpu.empty() ? 0.0 : byCpu.front().cpuNs / 1e6);
                std::fflush(stdout);
            }
            if (rss2h == 0 && (i >= 7200000 || i >= count))
                rss2h = rssMb();
        }
        const double seconds = run.nsecsElapsed() / 1e9;
        std::printf("subtitle lines: %lld in %.1f s = %.0f lines/s; rows %d + %d\n", static_cast<long long>(count), seconds, count / seconds,
                    int(meeting->subTitlesArr.size()), int(meeting->summaryArr.size()));
        std::printf("  batches of 16 with their events: %lld over 16 ms of wall time, %lld over 16 ms of main-thread CPU time (%lld over 8 ms)\n",
                    static_cast<long long>(wallOver16), static_cast<long long>(cpuOver16), static_cast<long long>(cpuOver8));
        {
            qint64 batches = 0;
            for (qint64 n : cpuHistogram)
                batches += n;
            auto percentile = [&](double p) {
                qint64 seen = 0;
                for (size_t k = 0; k < cpuHistogram.size(); ++k) {
                    seen += cpuHistogram[k];
                    if (double(seen) >= p * double(batches))
                        return double(k + 1) / 10.0;
                }
                return 50.0;
            };
            std::printf("  batch CPU time percentiles (ms, upper bounds): p50 %.1f, p99 %.1f, p99.9 %.1f, p99.99 %.1f\n", percentile(0.5),
                        percentile(0.99), percentile(0.999), percentile(0.9999));
        }
        for (const Stall &s : byWall)
            std::printf("  longest by wall: %.2f ms wall, %.2f ms CPU, at line %lld\n", s.wallNs / 1e6, s.cpuNs / 1e6, static_cast<long long>(s.atLine));
        for (const Stall &s : byCpu)
            std::printf("  longest by CPU:  %.2f ms wall, %.2f ms CPU (%.2f ms of it the lines' intake, the rest the frame), at line %lld"
                        " (monotonic %.6f to %.6f s)\n",
                        s.wallNs / 1e6, s.cpuNs / 1e6, s.intakeCpuNs / 1e6, static_cast<long long>(s.atLine), s.startMonoNs / 1e9,
                        (s.startMonoNs + s.wallNs) / 1e9);
        std::printf("  RSS %.1f MiB at 10 min (line 600,000 or the end), %.1f MiB at 2 h (line 7,200,000 or the end)\n", rss10min, rss2h);
        state.counters["lines_per_s"] = count / seconds;
        state.counters["longest_wall_ms"] = byWall.empty() ? 0 : byWall.front().wallNs / 1e6;
        state.counters["longest_cpu_ms"] = byCpu.empty() ? 0 : byCpu.front().cpuNs / 1e6;
        im.setMeetingSource({}, {});
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
    }
}
BENCHMARK(BM_SubtitleLines)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
