/*
 * Each report becomes a map of the given fields plus the environment, kept in a bounded,
 * mutex-guarded deque. When a valid https address is set, the report is also sent as compact JSON.
 * The send is queued to the main thread through the scheduler and holds only a weak reference to
 * the Network holder, so a manager destroyed first sends nothing. The network access manager is
 * made lazily inside that task, which keeps it on the main thread. Each reply logs any error and
 * deletes itself.
 */
#include "platform/ProbeManager.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/TlsTrust.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// Used as Qt's transfer timeout: a post with no data moving for 10 s is aborted and ends with an
// error.
constexpr int kPostTimeoutMs = 10000;
}

std::shared_ptr<ProbeManager> ProbeManager::initializtionWithBusinessCode(const QString &businessCode, const QString &env)
{
    // Each call gives an independent manager with its own report buffer and network holder.
    return std::make_shared<ProbeManager>(businessCode, env);
}

struct ProbeManager::Network
{
    std::unique_ptr<QNetworkAccessManager> nam;  // created and used on the main thread only
};

ProbeManager::ProbeManager(const QString &businessCode, const QString &env)
    : m_businessCode(businessCode), m_env(env), m_network(std::make_shared<Network>())
{
}

ProbeManager::~ProbeManager() = default;

QString ProbeManager::reportUrl()
{
    // Read on every report, not cached here.
    const QString url = Bundle::mainBundle().infoValue(QStringLiteral("PROBE_REPORT_URL")).toString().trimmed();
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid() || parsed.scheme() != QLatin1String("https"))
        return QString();
    return url;
}

QList<QVariantMap> ProbeManager::reports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QList<QVariantMap>(m_reports.begin(), m_reports.end());
}

void ProbeManager::shortProcessReportWithBusinessCode(const QString &businessCode, const QString &clientId,
                                                      const QString &eventCode, const QString &eventName,
                                                      const QString &eventType, const QString &eventValue,
                                                      const QString &eventStatus, const QString &exceptionCode,
                                                      const QString &exceptionMsg, const QString &apiTime)
{
    // The stored businessCode is this argument, not m_businessCode, and m_env is always added.
    QVariantMap report{{QStringLiteral("businessCode"), businessCode}, {QStringLiteral("clientId"), clientId},
                       {QStringLiteral("eventCode"), eventCode},       {QStringLiteral("eventName"), eventName},
                       {QStringLiteral("eventType"), eventType},       {QStringLiteral("eventValue"), eventValue},
                       {QStringLiteral("eventStatus"), eventStatus},   {QStringLiteral("exceptionCode"), exceptionCode},
                       {QStringLiteral("exceptionMsg"), exceptionMsg}, {QStringLiteral("apiTime"), apiTime},
                       {QStringLiteral("env"), m_env}};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(report);
        // Example: the 201st report pops the oldest one, so 200 stay.
        while (m_reports.size() > size_t(kKeptReports))
            m_reports.pop_front();
    }
    // The report is kept in memory even when no address is set.
    const QString url = reportUrl();
    if (url.isEmpty())
        return;
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(report)).toJson(QJsonDocument::Compact);
    const std::weak_ptr<Network> weakNetwork = m_network;
    // The caller may be on any thread: the held form of the scheduler.
    Scheduler::current()->async([weakNetwork, url, body] {
        const std::shared_ptr<Network> network = weakNetwork.lock();
        if (!network)
            return;  // the probe went away meanwhile
        if (!network->nam)
            network->nam = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setSslConfiguration(TlsTrust::clientConfiguration());
        request.setTransferTimeout(kPostTimeoutMs);
        QNetworkReply *reply = network->nam->post(request, body);
        // The reply is the connection's context, so the handler goes away with it; deleteLater
        // runs only once it has finished.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
            if (reply->error() != QNetworkReply::NoError)
                TRVLogs::logLevelError(QStringLiteral("probe report failed: %1").arg(reply->errorString()), TRVLogs::TagError);
            reply->deleteLater();
        });
    });
}
