// The logging path: formatting a tagged line and handing it to the rolling file logger, whose
// writer thread does the disk work.

#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_FormatLine(benchmark::State &state)
{
    const QString msg = QStringLiteral("request meeting/get {\"MeetingNo\":\"123456789\"}");
    for (auto _ : state)
        benchmark::DoNotOptimize(TRVLogs::formatLine(1767225600000LL, QStringLiteral("INFO"), 16, msg));
}
BENCHMARK(BM_FormatLine);

static void BM_FileLoggerWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    RollingFileLogger::Options o;
    o.directory = dir.path();
    RollingFileLogger logger(o);
    const QString line = TRVLogs::formatLine(1767225600000LL, QStringLiteral("INFO"), 16,
                                             QStringLiteral("request meeting/get {\"MeetingNo\":\"123456789\"}"));
    for (auto _ : state)
        logger.write(1767225600000LL, line);
    logger.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileLoggerWrite);
