// Subtitle and transcription lines into the messaging session's message entry (both switches
// on), with the subtitle strip, the transcription panel's large form and the subtitle pop-up list
// shown offscreen. Lines go in as fast as the main thread takes them, 16 at a time (one frame's
// worth at 1,000 lines/s) with the event loop run between batches. Printed: lines/s, the longest
// batch with its events (a main-thread stall; goal: none over 16 ms) and the resident memory at a
// tenth of the run and at its end (goal: flat). TRV_BENCH_SUBTITLE_LINES sets the count (default
// 200,000; 7,200,000 is two hours at 1,000 lines/s).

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

#include <unistd.h>

#include <cstdio>

namespace {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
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
        QWidget meetingView;
        meetingView.resize(1280, 720);
        meetingView.show();
        auto *strip = new SubtitlesView(QRect(0, 620, 1280, 100), &meetingView, nullptr, &meetingView);
        strip->show();
        ZhuanXieView panel;
        panel.show();
        panel.fangdaHandler();
        SubtitlesPopView pop;
        pop.show();
        QCoreApplication::processEvents();

        QElapsedTimer run, batch;
        run.start();
        qint64 longestNs = 0, longestAt = 0, over16 = 0;
        double rssTenth = 0;
        for (qint64 i = 0; i < count;) {
            batch.start();
            for (int k = 0; k < 16 && i < count; ++k, ++i)
                im.onIMReceiveMessages(texts.at(int(i % texts.size())));
            QCoreApplication::processEvents();
            const qint64 ns = batch.nsecsElapsed();
            over16 += ns > 16000000;
            if (ns > longestNs) {
                longestNs = ns;
                longestAt = i;
            }
            if (i == count / 10 || (rssTenth == 0 && i >= count / 10))
                rssTenth = rssMb();
        }
        const double seconds = run.nsecsElapsed() / 1e9;
        std::printf("subtitle lines: %lld in %.1f s = %.0f lines/s; longest batch of 16 with its events %.2f ms (at line %lld; %lld batches over 16 ms); "
                    "RSS %.1f MiB at a tenth, %.1f MiB at the end; rows %d + %d\n",
                    static_cast<long long>(count), seconds, count / seconds, longestNs / 1e6, static_cast<long long>(longestAt), static_cast<long long>(over16), rssTenth, rssMb(),
                    int(meeting->subTitlesArr.size()), int(meeting->summaryArr.size()));
        state.counters["lines_per_s"] = count / seconds;
        state.counters["longest_ms"] = longestNs / 1e6;
        im.setMeetingSource({}, {});
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
    }
}
BENCHMARK(BM_SubtitleLines)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
