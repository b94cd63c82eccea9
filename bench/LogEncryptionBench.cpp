// Log lines per second through TRVLogs and the rolling file logger, encrypted with the per-launch
// key (AES-128-CBC + Base64, as the client writes them) beside the same lines in clear.

#include "core/AES.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void runLogLines(benchmark::State &state, bool encrypted)
{
    QTemporaryDir dir;
    RollingFileLogger::Options o;
    o.directory = dir.path();
    o.maxFileSize = 8 * 1024 * 1024;
    auto logger = std::make_shared<RollingFileLogger>(o);
    LogHub::addLogger(logger);
    AES::registerLogEncryptor();
    AES::setRandomStr(AES::createRandomWithlength(16));
    TRVLogs::setAddPwdClassName(encrypted ? QStringLiteral("AES") : QString());
    TRVLogs::setAddPwdClasmethod(encrypted ? QStringLiteral("encryptLogMsg") : QString());
    const QString message = QStringLiteral("request user/getConfig finished in 123 ms, code 0, meeting 8812345678 joined");
    for (auto _ : state) {
        TRVLogs::logLevelError(message, TRVLogs::TagHttpResponse);
    }
    logger->flush();  // the lines are on disk before the time stops
    state.SetItemsProcessed(state.iterations());
    LogHub::removeAllLoggers();
}

void BM_LogLineEncrypted(benchmark::State &state) { runLogLines(state, true); }
void BM_LogLinePlain(benchmark::State &state) { runLogLines(state, false); }
void BM_EncryptLogMsgOnly(benchmark::State &state)
{
    AES::setRandomStr(AES::createRandomWithlength(16));
    const QString message = QStringLiteral("request user/getConfig finished in 123 ms, code 0, meeting 8812345678 joined");
    for (auto _ : state)
        benchmark::DoNotOptimize(AES::encryptLogMsg(message));
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_LogLinePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogLineEncrypted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncryptLogMsgOnly)->Unit(benchmark::kMicrosecond);
