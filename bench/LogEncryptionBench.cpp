// Log lines per second through TRVLogs and the rolling file logger, encrypted with the per-launch
// key (AES-128-CBC + Base64, as the client writes them) beside the same lines in clear.
// BM_LogLineRatio times the calling thread only, in alternating blocks of plain and encrypted
// lines in one run (the writer thread drained between blocks, outside the time), and gives the
// counter "ratio" = encrypted / plain (goal: at most 2). The encryption itself runs on the file
// logger's writer thread, and so does the cleaning of the session's secret values
// (BM_LogLineRatioSignedIn: the same with a signed-in session's eight values registered;
// BM_KnownValuesRatio: that cleaning alone, against the any-case search it replaced).

#include "core/AES.h"
#include "core/LogRedaction.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <utility>

#include <benchmark/benchmark.h>

namespace {
// A rolling file logger in `dir` on the hub, the log encryptor registered with a fresh key.
std::shared_ptr<RollingFileLogger> fileLoggerWithKey(const QTemporaryDir &dir)
{
    RollingFileLogger::Options o;
    o.directory = dir.path();
    o.maxFileSize = 8 * 1024 * 1024;
    auto logger = std::make_shared<RollingFileLogger>(o);
    LogHub::addLogger(logger);
    AES::registerLogEncryptor();
    AES::setRandomStr(AES::createRandomWithlength(16));
    return logger;
}

void runLogLines(benchmark::State &state, bool encrypted)
{
    QTemporaryDir dir;
    auto logger = fileLoggerWithKey(dir);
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

// `signedIn`: the session's eight secret values are registered, as in a signed-in session, so
// that every line is also cleaned of them (on the writer thread). Besides the caller's time per
// line, "writer_us" gives the writer thread's time per line (the drain after each block: the
// cleaning and the encryption are there).
void runLogLineRatio(benchmark::State &state, bool signedIn)
{
    QTemporaryDir dir;
    auto logger = fileLoggerWithKey(dir);
    if (signedIn) {
        using S = TRVLogs::Secret;
        const std::pair<S, const char *> values[] = {
            {S::SessionToken, "b9f0c1e2d3a4f5e6b7c8d9e0f1a2b3c4d5e6f7a8"}, {S::ContactToken, "ct-7d2e9f01a4b5c6d7e8f9"},
            {S::ApiTicket, "tk-1a2b3c4d5e6f7a8b9c0d"}, {S::MessagingToken, "0f1e2d3c4b5a69788796"},
            {S::MeetingPassword, "739104"}, {S::ProxyPassword, "proxy-pass-4471"},
            {S::SmsCode, "482915"}, {S::StreamKey, "live_88123_sk_9a8b7c6d5e"}};
        for (const auto &v : values)
            TRVLogs::setSessionSecret(v.first, QString::fromLatin1(v.second));
    }
    const QString message = QStringLiteral("request user/getConfig finished in 123 ms, code 0, meeting 8812345678 joined");
    constexpr int kBlock = 2000;
    double plainNs = 0, encryptedNs = 0, writerNs = 0;
    const auto block = [&](bool encrypted) {
        TRVLogs::setAddPwdClassName(encrypted ? QStringLiteral("AES") : QString());
        TRVLogs::setAddPwdClasmethod(encrypted ? QStringLiteral("encryptLogMsg") : QString());
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            TRVLogs::logLevelError(message, TRVLogs::TagHttpResponse);
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        state.PauseTiming();
        logger->flush();
        writerNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count();
        state.ResumeTiming();
        return ns;
    };
    for (auto _ : state) {
        plainNs += block(false);
        encryptedNs += block(true);
    }
    const double lines = double(state.iterations()) * kBlock;
    state.counters["plain_us"] = plainNs / lines / 1000;
    state.counters["encrypted_us"] = encryptedNs / lines / 1000;
    state.counters["ratio"] = encryptedNs / plainNs;
    state.counters["writer_us"] = writerNs / (2 * lines) / 1000;
    TRVLogs::clearSessionSecrets();
    LogHub::removeAllLoggers();
}
void BM_LogLineRatio(benchmark::State &state) { runLogLineRatio(state, false); }

// The cleaning of one line of BM_LogLineRatioSignedIn by the session's eight values
// (LogRedaction::Values::redact, on the writer thread), against the way it searched before: each
// form of each value looked for in any letter case (QString::indexOf with Qt::CaseInsensitive,
// which folds every character it compares, once per form). Alternating blocks of 2,000 lines in
// one run; "ratio" = redact / any-case search, and both times per line ("redact_us", "anycase_us").
void BM_KnownValuesRatio(benchmark::State &state)
{
    const QStringList secrets{QStringLiteral("b9f0c1e2d3a4f5e6b7c8d9e0f1a2b3c4d5e6f7a8"), QStringLiteral("ct-7d2e9f01a4b5c6d7e8f9"),
                              QStringLiteral("tk-1a2b3c4d5e6f7a8b9c0d"), QStringLiteral("0f1e2d3c4b5a69788796"),
                              QStringLiteral("739104"), QStringLiteral("proxy-pass-4471"), QStringLiteral("482915"),
                              QStringLiteral("live_88123_sk_9a8b7c6d5e")};
    const LogRedaction::Values values(secrets);
    // The forms Values looks for: each value as given, percent-encoded and JSON-escaped.
    QStringList forms;
    for (const QString &v : secrets) {
        forms << v << QString::fromLatin1(QUrl::toPercentEncoding(v));
        const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        forms << QString::fromUtf8(json.mid(2, json.size() - 4));
    }
    forms.removeDuplicates();
    const QString message = QStringLiteral("request user/getConfig finished in 123 ms, code 0, meeting 8812345678 joined");
    constexpr int kBlock = 2000;
    double redactNs = 0, anyCaseNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i)
            benchmark::DoNotOptimize(values.redact(message));
        auto t1 = std::chrono::steady_clock::now();
        redactNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) {
            int found = 0;
            for (const QString &f : forms)
                found += message.indexOf(f, 0, Qt::CaseInsensitive) >= 0;
            benchmark::DoNotOptimize(found);
        }
        t1 = std::chrono::steady_clock::now();
        anyCaseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    const double lines = double(state.iterations()) * kBlock;
    state.counters["redact_us"] = redactNs / lines / 1000;
    state.counters["anycase_us"] = anyCaseNs / lines / 1000;
    state.counters["ratio"] = redactNs / anyCaseNs;
}
void BM_LogLineRatioSignedIn(benchmark::State &state) { runLogLineRatio(state, true); }
}  // namespace

BENCHMARK(BM_LogLineRatio)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LogLineRatioSignedIn)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KnownValuesRatio)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LogLinePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogLineEncrypted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncryptLogMsgOnly)->Unit(benchmark::kMicrosecond);
