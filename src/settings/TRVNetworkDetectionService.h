#pragma once
// The measuring of the network detection tool: the public-address request ("tools/getInternetIP")
// and five latency probes, one per back-end service. A probe sends five requests one after the
// other to its own address (a full https URL whose host is an Info setting, never the client's
// configured service addresses), each through a fresh short-time-out client (10 s, no proxy,
// the reply body not read); a request counts when its HTTP status is 2xx. The probe's result is
// the mean of the successful requests' times in milliseconds (0 when none succeeded).
//
// Requests run one after the other as a chain of completions on the main thread (nothing waits
// on a thread); times come from the Clock, so tests measure in virtual time.

#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>

class TRVNetworkDetectionService
{
public:
    static constexpr int kRequestsPerProbe = 5;
    static constexpr qint64 kTimeoutMs = 10000;

    struct Probe
    {
        const char *tag;          // starts the probe's log lines
        const char *method;       // "GET" or "POST"
        const char *hostSetting;  // the Info setting holding the host (and port)
        const char *path;         // "" for the root
        const char *titleKey;     // the row title's string-table key
    };
    /// Account, Launcher, H5, IM, CAPI, in the order of the result page.
    static const QVector<Probe> &probes();
    /// The probe's full address: "https://" + the host setting + path.
    static QUrl probeUrl(const Probe &probe);

    /// One request: `done(ok)` on the main thread, ok for an HTTP status in 200-299.
    using Send = std::function<void(const QByteArray &method, const QUrl &url, std::function<void(bool ok)> done)>;
    /// The public address (the reply's Data as text), empty on failure.
    using FetchIp = std::function<void(std::function<void(const QString &ip)> done)>;
    /// The real Send: a fresh client with none of the client's header fields (no User-Agent,
    /// AppId, Lang, RID or session token: the probes measure, they do not speak as the client).
    static void sendProbeRequest(const QByteArray &method, const QUrl &url, std::function<void(bool ok)> done);
    /// Replace the transports (tests); null restores the real ones.
    static void setSend(Send send);
    static void setFetchIp(FetchIp fetch);

    /// Runs one probe: five sequential requests, then `done(mean ms)` on the main thread.
    static void runProbe(const Probe &probe, std::function<void(double meanMs)> done);
    /// Asks the service for the public address.
    static void requestExtranetIP(std::function<void(const QString &ip)> done);

    /// "%.fms" of a mean (rounded to whole milliseconds): 38.2 gives "38ms".
    static QString formatDelay(double meanMs);
};
