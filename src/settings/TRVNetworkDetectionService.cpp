/*
 * Implements the probes and the public-address request. runProbe builds one ProbeRun that a chain
 * of completions shares: step sends one request through the Send transport, and the completion
 * records the time, advances the index and calls step again. After kRequestsPerProbe requests,
 * step reports the mean. The transports live in one process-wide holder, so a Send or FetchIp set
 * for tests replaces the real requests for every later call until null is set again.
 */
#include "settings/TRVNetworkDetectionService.h"

#include "core/TRVSessionManager.h"
#include "core/TRVUtilHttp.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QJsonObject>
#include <QVariantMap>

#include <cstdio>
#include <memory>

namespace {
struct Transports
{
    TRVNetworkDetectionService::Send send;
    TRVNetworkDetectionService::FetchIp fetchIp;
};
Transports &transports()
{
    static SingletonHolder<Transports> holder;
    return holder.get();
}

void realSend(const QByteArray &method, const QUrl &url, std::function<void(bool)> done)
{
    // A fresh short-time-out client per request, as each probe request is measured on its own,
    // and a bare one: none of the client's header fields (the session token least of all).
    auto manager = TRVSessionManager::create();
    manager->setTimeoutMs(TRVNetworkDetectionService::kTimeoutMs);
    auto ok = [done](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { done(true); };
    // The body is not read: a 2xx reply that is not JSON still counts.
    auto failed = [done](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
        // Apart from a reply that fails to parse, every error counts as a failed request, a
        // time-out included.
        done(e.code == TRVHttpError::CannotParseResponse);
    };
    if (method == "POST")
        manager->POST(url, {}, ok, failed);
    else
        manager->GET(url, ok, failed);
}

// State of one running probe, held jointly through shared_ptr by each pending completion, so it
// lives until the last request's completion returns.
struct ProbeRun
{
    TRVNetworkDetectionService::Probe probe;
    QUrl url;
    int index = 0;
    QVector<double> samples;
    std::function<void(double)> done;
};

void step(const std::shared_ptr<ProbeRun> &run)
{
    // Averages only the successful samples: 40, 50 and 60 ms with two failures give 150 / 3 = 50
    // ms, and five failures leave samples empty and give 0.
    if (run->index >= TRVNetworkDetectionService::kRequestsPerProbe) {
        float sum = 0;
        for (double s : run->samples)
            sum += float(s);
        const double mean = run->samples.isEmpty() ? 0.0 : double(sum / float(run->samples.size()));
        run->done(mean);
        return;
    }
    const qint64 start = Clock::instance().monotonicMs();
    // The transport is read at each request, so a test Send set in the middle of a probe takes
    // effect from its next request on.
    const TRVNetworkDetectionService::Send send = transports().send ? transports().send : realSend;
    send(QByteArray(run->probe.method), run->url, [run, start](bool ok) {
        const int i = run->index;
        if (ok) {
            const double ms = double(Clock::instance().monotonicMs() - start);
            TRVLogs::logLevelInfo(QStringLiteral("%1----i = %2, %3").arg(QLatin1String(run->probe.tag)).arg(i).arg(ms / 1000.0, 0, 'f', 2),
                                  TRVLogs::TagError);
            run->samples.append(ms);
        } else {
            TRVLogs::logLevelInfo(QStringLiteral("%1----i = %2, error").arg(QLatin1String(run->probe.tag)).arg(i), TRVLogs::TagError);
        }
        // A failed request still advances the index, so it uses up one of the five sends rather
        // than being retried.
        ++run->index;
        step(run);
    });
}
}  // namespace

const QVector<TRVNetworkDetectionService::Probe> &TRVNetworkDetectionService::probes()
{
    static const QVector<Probe> table{
        {"Account", "GET", "NETDETECT_ACCOUNT_HOST", "/access/rest/v200/token", "Account management service"},
        {"Launcher", "GET", "NETDETECT_LAUNCHER_HOST", "/checkhealth", "Conference service"},
        {"H5", "GET", "NETDETECT_H5_HOST", "/app/h5-api/delay", "Conference management service"},
        {"IM", "GET", "NETDETECT_IM_HOST", "", "Instant messaging service"},
        {"CAPI", "POST", "NETDETECT_CAPI_HOST", "/v20/config/getConfig", "Client application service"},
    };
    return table;
}

QUrl TRVNetworkDetectionService::probeUrl(const Probe &probe)
{
    const QString host = Bundle::mainBundle().infoValue(QLatin1String(probe.hostSetting)).toString();
    const QString path = QLatin1String(probe.path);
    // An empty path becomes "/", so the IM probe's address is the bare root of its host.
    return QUrl(QStringLiteral("https://") + host + (path.isEmpty() ? QStringLiteral("/") : path));
}

void TRVNetworkDetectionService::sendProbeRequest(const QByteArray &method, const QUrl &url, std::function<void(bool)> done)
{
    realSend(method, url, std::move(done));
}

void TRVNetworkDetectionService::setSend(Send send) { transports().send = std::move(send); }
void TRVNetworkDetectionService::setFetchIp(FetchIp fetch) { transports().fetchIp = std::move(fetch); }

void TRVNetworkDetectionService::runProbe(const Probe &probe, std::function<void(double)> done)
{
    TRV_ASSERT_MAIN_THREAD();
    auto run = std::make_shared<ProbeRun>();
    run->probe = probe;
    run->url = probeUrl(probe);
    run->done = std::move(done);
    step(run);
}

void TRVNetworkDetectionService::requestExtranetIP(std::function<void(const QString &)> done)
{
    if (transports().fetchIp) {
        transports().fetchIp(std::move(done));
        return;
    }
    TRVUtilHttp::postInfo(
        {}, QStringLiteral("tools/getInternetIP"),
        [done](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            const QVariant data = reply.toMap().value(QStringLiteral("Data"));
            // Data that is not a string, a number or a missing key for example, gives the empty
            // address, as does a failed request.
            done(data.userType() == QMetaType::QString ? data.toString() : QString());
        },
        [done](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { done(QString()); });
}

QString TRVNetworkDetectionService::formatDelay(double meanMs)
{
    char text[64];
    // "%.f" keeps no decimals: 100.6 gives "101ms", and a mean of 0 gives "0ms".
    std::snprintf(text, sizeof text, "%.fms", meanMs);
    return QString::fromLatin1(text);
}
