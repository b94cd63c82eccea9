#pragma once
// The probe framework: the measurement service's client. It is set up once with the client's
// business code and environment name, then takes one short report per usage event. Reports are
// posted as JSON, off the main thread, to the address in the Info setting "PROBE_REPORT_URL"
// (https only; empty or absent: reports are only kept in memory). The last reports are kept
// (bounded) for diagnostics and tests. Nothing is reported back to the caller. The post never
// blocks its caller: it is handed to the manager's network access manager on the main thread,
// whose transfer runs on Qt's own network thread; failures are logged.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <mutex>

class QNetworkAccessManager;

class ProbeManager
{
public:
    static constexpr int kKeptReports = 200;

    /// A new probe client for the business code and environment.
    static std::shared_ptr<ProbeManager> initializtionWithBusinessCode(const QString &businessCode, const QString &env);

    ProbeManager(const QString &businessCode, const QString &env);
    ~ProbeManager();

    /// One report; the arguments in this order are the report's fields.
    void shortProcessReportWithBusinessCode(const QString &businessCode, const QString &clientId,
                                            const QString &eventCode, const QString &eventName,
                                            const QString &eventType, const QString &eventValue,
                                            const QString &eventStatus, const QString &exceptionCode,
                                            const QString &exceptionMsg, const QString &apiTime);

    QString businessCode() const { return m_businessCode; }
    QString env() const { return m_env; }
    /// The latest reports, oldest first (at most kKeptReports).
    QList<QVariantMap> reports() const;
    /// The address reports are posted to ("" when none is set or it is not https).
    static QString reportUrl();

private:
    QString m_businessCode;
    QString m_env;
    mutable std::mutex m_mutex;
    std::deque<QVariantMap> m_reports;
    struct Network;                     // the main thread's network access manager, made on first post
    std::shared_ptr<Network> m_network;
};
