// The self-update's verification of a 200 MB package while the progress sheet is on screen: the
// update flow gets a signed offer, its download (a scripted transport) reports progress to the
// sheet every 5 ms and then hands over a file made before the timing; the flow hashes it (MD5 and
// SHA-256 in one pass, on a worker), checks the Ed25519 signature and shows the complete sheet.
// The user's part is played as a user would: Update is clicked on the dialog's own button once
// the dialog has faded in, and the run ends once the complete sheet has faded in.
// Printed: the verification's MB/s (from the download's end to the complete sheet) and the
// longest main-thread stall over the whole run (the longest gap between ticks of a 1 ms timer;
// goal: none over 16 ms) and the most CPU the main thread used within one gap, overall and per
// phase (dialog; progress sheet and updates; verification; complete sheet); on a loaded machine
// a gap can be a wait for a core rather than work of ours, the CPU figure is the work.
// BENCH_TRACE=1 prints every gap over 16 ms with its time and phase; BENCH_PERF_CTL (below) lets
// perf sample only the timed part.

#include "BenchApplication.h"
#include "ThreadCpu.h"
#include "core/HostStorage.h"
#include "core/TRVDevice.h"
#include "core/ToastSink.h"
#include "platform/Bundle.h"
#include "settings/TRVUpdateFlow.h"
#include "uikit/TRVBaseAlertController.h"

#include <QAbstractButton>  // the alert controller's header names it without including it
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

/// A fresh Ed25519 key: its Base64 public half and signatures.
struct Key
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~Key() { EVP_PKEY_free(key); }
    QString publicBase64() const
    {
        unsigned char raw[32];
        size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &len);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(raw), int(len)).toBase64());
    }
    QString sign(const QByteArray &msg) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        unsigned char sig[64];
        size_t len = sizeof sig;
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size()));
        EVP_MD_CTX_free(ctx);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(sig), int(len)).toBase64());
    }
};

/// The check answers at once; the download reports progress from a 5 ms timer, then moves the
/// prepared package into place.
class ScriptedTransport final : public TRVUpdateTransport
{
public:
    QJsonObject offer;
    QString preparedPackage;
    qint64 packageSize = 0;
    QElapsedTimer downloadEnded;

    void check(const QVariantMap &, Reply reply, Failed) override
    {
        QTimer::singleShot(0, [this, reply] { reply(offer.toVariantMap()); });
    }
    void download(const QUrl &, const QString &path, qint64, Progress progress, Failed done) override
    {
        auto *timer = new QTimer;
        auto step = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [=] {
            ++*step;
            progress(packageSize * *step / 100, packageSize);
            if (*step < 100)
                return;
            timer->stop();
            timer->deleteLater();
            QFile::rename(preparedPackage, path);
            downloadEnded.start();
            done(QString());
        });
        timer->start(5);
    }
    void cancelDownload() override {}
};

/// With BENCH_PERF_CTL set to the control FIFO of `perf record --control=fifo:<path> -D -1`,
/// sampling covers only the timed part (the package is made before it).
void perfControl(const char *command)
{
    const QByteArray path = qgetenv("BENCH_PERF_CTL");
    if (path.isEmpty())
        return;
    if (FILE *f = std::fopen(path.constData(), "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
}

void BM_VerifyA200MBPackageWhileTheSheetAnimates(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    ensureApplication();
    const qint64 size = 200LL << 20;
    Key key;
    QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    info.insert(QString::fromLatin1(TRVUpdateFlow::kPublicKeySetting), key.publicBase64());
    Bundle::mainBundle().setInfoForTesting(info);
    QStringList toasts;
    ToastSink::setHandler([&toasts](const QString &m) { toasts << m; });

    for (auto _ : state) {
        // The package, made and hashed before the timing.
        const QString prepared = home.path() + QStringLiteral("/package.deb");
        QCryptographicHash md5(QCryptographicHash::Md5), sha(QCryptographicHash::Sha256);
        {
            QFile f(prepared);
            f.open(QIODevice::WriteOnly);
            QByteArray chunk(1 << 20, Qt::Uninitialized);
            for (qint64 written = 0; written < size; written += chunk.size()) {
                for (int i = 0; i < chunk.size(); i += 64)
                    chunk[i] = char((written + i) >> 6);
                md5.addData(chunk);
                sha.addData(chunk);
                f.write(chunk);
            }
        }
        QString version = TRVDevice::fetchVersion() + QStringLiteral(".1");
        const QString shaHex = QString::fromLatin1(sha.result().toHex());
        auto net = std::make_shared<ScriptedTransport>();
        net->preparedPackage = prepared;
        net->packageSize = size;
        net->offer = {{QStringLiteral("Code"), 0},
                      {QStringLiteral("Data"),
                       QJsonObject{{QStringLiteral("Version"), version},
                                   {QStringLiteral("Size"), double(size)},
                                   {QStringLiteral("MD5"), QString::fromLatin1(md5.result().toHex())},
                                   {QStringLiteral("Url"), QStringLiteral("https://127.0.0.1/update/talvorine.deb")},
                                   {QStringLiteral("Descriptions"), QJsonArray{QStringLiteral("Faster.")}},
                                   {QStringLiteral("Signature"), key.sign(TRVUpdateFlow::signedMessage(version, size, shaHex))}}}};
        HostStorage::saveDmgMD5(QString());
        QDir(TRVUpdateFlow::packageFolder()).removeRecursively();
        toasts.clear();

        QWidget host;
        host.resize(800, 560);
        host.show();
        TRVUpdateFlow flow(&host, {}, net);
        // An offer comes to a main view that has long been on screen: its first paint (the
        // process's first, with the backing store's first fill) and what the flow does on idle
        // turns after it come before the timing.
        {
            QElapsedTimer settling;
            settling.start();
            while (settling.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        QElapsedTimer clock, tick;
        qint64 longestGapNs = 0;
        // The phases, as a user meets them: 0 the check and its dialog up to the click on
        // Update, 1 the dialog going, the progress sheet coming and its updates, 2 the
        // verification, 3 the complete sheet coming (its fade-in included). A gap counts in
        // the phase its end falls in.
        enum { kPhases = 4 };
        int phase = 0;
        qint64 phaseGapNs[kPhases] = {}, phaseBusyNs[kPhases] = {};
        // A gap's own CPU time tells the main thread's work from a loaded machine's scheduling:
        // a stall of our code burns CPU on the main thread, a wait for a core does not.
        qint64 lastCpuNs = threadCpuNs(), longestBusyNs = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 cpu = threadCpuNs();
            const qint64 busy = cpu - lastCpuNs;
            longestBusyNs = qMax(longestBusyNs, busy);
            lastCpuNs = cpu;
            if (phase == 1 && net->downloadEnded.isValid())
                phase = 2;
            if (phase == 2 && flow.completeSheet())
                phase = 3;
            const qint64 gap = tick.nsecsElapsed();
            longestGapNs = qMax(longestGapNs, gap);
            if (gap > 16000000 && qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::printf("gap %.1f ms (cpu %.1f) ending at %lld ms, phase %d\n", gap / 1e6, busy / 1e6,
                            static_cast<long long>(clock.elapsed()), phase);
            phaseGapNs[phase] = qMax(phaseGapNs[phase], gap);
            phaseBusyNs[phase] = qMax(phaseBusyNs[phase], busy);
            tick.restart();
        });
        const auto runUntil = [&](const std::function<bool()> &done, qint64 limitMs) {
            while (!done() && toasts.isEmpty() && clock.elapsed() < limitMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        perfControl("enable\n");
        clock.start();
        tick.start();
        ticker.start();
        flow.onUpdate(nullptr);
        // The user clicks Update once the dialog has faded in.
        runUntil([&] {
            TRVBaseAlertController *alert = flow.alertVc1();
            return alert && alert->isVisible() && TRVPresentAnimator::presentedOpacity(alert) >= 1 && alert->ensureButton();
        }, 10000);
        phase = 1;
        if (TRVBaseAlertController *alert = flow.alertVc1())
            if (alert->ensureButton())
                alert->ensureButton()->click();
        runUntil([&] { return flow.completeSheet() != nullptr; }, 120000);
        // The complete sheet's fade-in.
        const qint64 sheetAt = clock.elapsed();
        runUntil([&] { return clock.elapsed() > sheetAt + TRVPresentAnimator::kDurationMs + 200; }, 130000);
        ticker.stop();
        perfControl("disable\n");
        const bool verified = flow.completeSheet() != nullptr;
        const double verifyS = net->downloadEnded.isValid() ? double(net->downloadEnded.nsecsElapsed()) / 1e9 : 0;
        const double mbPerS = verifyS > 0 ? double(size) / (1 << 20) / verifyS : 0;
        state.counters["verify_MB_per_s"] = mbPerS;
        state.counters["longest_stall_ms"] = double(longestGapNs) / 1e6;
        state.counters["longest_busy_gap_ms"] = double(longestBusyNs) / 1e6;
        const char *names[kPhases] = {"dialog", "download", "verify", "complete"};
        for (int i = 0; i < kPhases; ++i) {
            state.counters[std::string("stall_") + names[i] + "_ms"] = double(phaseGapNs[i]) / 1e6;
            state.counters[std::string("busy_") + names[i] + "_ms"] = double(phaseBusyNs[i]) / 1e6;
        }
        std::printf("200 MB package %s: verified in %.2f s (%.0f MB/s), whole run %lld ms, longest main-thread stall %.1f ms, "
                    "of it on the main thread's CPU at most %.1f ms; per phase, stall / CPU: dialog %.1f / %.1f, "
                    "progress sheet and updates %.1f / %.1f, verification %.1f / %.1f, complete sheet %.1f / %.1f%s\n",
                    verified ? "accepted" : "NOT accepted", verifyS, mbPerS, static_cast<long long>(clock.elapsed()),
                    double(longestGapNs) / 1e6, double(longestBusyNs) / 1e6, phaseGapNs[0] / 1e6, phaseBusyNs[0] / 1e6,
                    phaseGapNs[1] / 1e6, phaseBusyNs[1] / 1e6, phaseGapNs[2] / 1e6, phaseBusyNs[2] / 1e6, phaseGapNs[3] / 1e6,
                    phaseBusyNs[3] / 1e6,
                    toasts.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + toasts.join(QLatin1Char('|')) + QLatin1Char(')')));
        QDir(TRVUpdateFlow::packageFolder()).removeRecursively();
        HostStorage::saveDmgMD5(QString());
    }
    ToastSink::setHandler(nullptr);
}
BENCHMARK(BM_VerifyA200MBPackageWhileTheSheetAnimates)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
