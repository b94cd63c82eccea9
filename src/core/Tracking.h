#pragma once
// Usage tracking: pairs of start and finish events for the client's main actions (signing in,
// entering a meeting by each route, loading five lists of the web pages), fanned out by the
// registry TrackingRepo to its back ends. The one back end, ProbeTrackingProvider, hands each
// event to the probe framework (platform/ProbeManager). Used on the main thread.

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ProbeManager;

/// The tracked actions; events carry the raw value, so any integer can reach them.
enum class TrackingEventName : int {
    signInLatency = 0,
    instantMeeting = 1,
    scheduledMeeting = 2,
    joinedMeeting = 3,
    linkMeeting = 4,
    ringingMeeting = 5,
    scannedCodeMeeting = 6,
    homeAgendaLoad = 7,
    agendaLoad = 8,
    myGroupsLoad = 9,
    myCompanyLoad = 10,
    myDepartmentLoad = 11,
};

/// The member for a raw value, or nothing outside 0..11.
std::optional<TrackingEventName> trackingEventNameFromRaw(qint64 raw);

/// The event code ("10".."21") and event name of each action, keyed by the raw value.
struct ProbeMap
{
    static QMap<qint64, QString> code();
    static QMap<qint64, QString> name();
};

/// Every event adopts this marker interface.
class TrackingEventType
{
public:
    virtual ~TrackingEventType() = default;
};

/// The ten text fields the probe back end reports, computed when read.
class ProbeTrackingEventType : public TrackingEventType
{
public:
    virtual QString businessCode() const = 0;
    virtual QString clientId() const = 0;
    virtual QString eventCode() const = 0;
    virtual QString eventName() const = 0;
    virtual QString eventType() const = 0;
    virtual QString eventValue() const = 0;
    virtual QString eventStatus() const = 0;
    virtual QString exceptionCode() const = 0;
    virtual QString exceptionMsg() const = 0;
    virtual QString apiTime() const = 0;
};

class TrackingProvider
{
public:
    virtual ~TrackingProvider() = default;
    virtual void trackEvent(const TrackingEventType &event) = 0;
};

class TrackingRepoType
{
public:
    virtual ~TrackingRepoType() = default;
    virtual void registerWithTrackingProvider(std::shared_ptr<TrackingProvider> provider) = 0;
    virtual void trackEvent(const TrackingEventType &event) = 0;
};

class TrackingRepo final : public TrackingRepoType
{
public:
    static TrackingRepo &shared();
    /// Appends the provider (no duplicate check: one registered twice gets every event twice).
    void registerWithTrackingProvider(std::shared_ptr<TrackingProvider> provider) override;
    /// Hands the event to every provider, in registration order, synchronously.
    void trackEvent(const TrackingEventType &event) override;
    size_t providerCount() const { return m_providers.size(); }

private:
    std::vector<std::shared_ptr<TrackingProvider>> m_providers;
};

/// The operator-assigned business code of this client (the Info setting "PROBE_BUSINESS_CODE").
QString trackingBusinessCode();

/// Shared field logic of the two events.
class ActionTrackingEventBase : public ProbeTrackingEventType
{
public:
    qint64 name() const { return m_name; }
    QString userId() const { return m_userId; }

    QString businessCode() const override;
    QString clientId() const override { return m_userId; }
    QString eventCode() const override;
    QString eventName() const override;
    /// Local time now, "yyyy-MM-dd HH:mm:ss:SSS".
    QString eventValue() const override;
    /// Local time now, "yyyy-MM-dd HH:mm:ss".
    QString apiTime() const override;

protected:
    ActionTrackingEventBase(qint64 name, const QString &userId) : m_name(name), m_userId(userId) {}

private:
    qint64 m_name;
    QString m_userId;
};

class StartActionTrackingEvent final : public ActionTrackingEventBase
{
public:
    StartActionTrackingEvent(qint64 name, const QString &userId) : ActionTrackingEventBase(name, userId) {}
    StartActionTrackingEvent(TrackingEventName name, const QString &userId)
        : ActionTrackingEventBase(static_cast<qint64>(name), userId)
    {
    }
    QString eventType() const override { return QStringLiteral("1"); }
    QString eventStatus() const override { return QStringLiteral("1"); }
    QString exceptionCode() const override { return QString(""); }
    QString exceptionMsg() const override { return QString(""); }
};

class FinishActionTrackingEvent final : public ActionTrackingEventBase
{
public:
    /// `result` "1" success, "2" failure; absent error texts become "".
    FinishActionTrackingEvent(qint64 name, const QString &userId, const QString &result = QStringLiteral("1"),
                              const QString &errorCode = QString(""), const QString &errorMsg = QString(""))
        : ActionTrackingEventBase(name, userId),
          m_result(result.isNull() ? QString("") : result),
          m_errorCode(errorCode.isNull() ? QString("") : errorCode),
          m_errorMsg(errorMsg.isNull() ? QString("") : errorMsg)
    {
    }
    FinishActionTrackingEvent(TrackingEventName name, const QString &userId, const QString &result = QStringLiteral("1"),
                              const QString &errorCode = QString(""), const QString &errorMsg = QString(""))
        : FinishActionTrackingEvent(static_cast<qint64>(name), userId, result, errorCode, errorMsg)
    {
    }
    QString result() const { return m_result; }
    QString errorCode() const { return m_errorCode; }
    QString errorMsg() const { return m_errorMsg; }

    QString eventType() const override { return QStringLiteral("2"); }
    QString eventStatus() const override { return m_result; }
    QString exceptionCode() const override { return m_errorCode; }
    QString exceptionMsg() const override { return m_errorMsg; }

private:
    QString m_result;
    QString m_errorCode;
    QString m_errorMsg;
};

/// The probe back end: writes one diagnostic line to standard output (the client id masked but
/// its last four characters) and reports the ten fields to its ProbeManager.
class ProbeTrackingProvider final : public TrackingProvider
{
public:
    /// Sets up the probe framework with the business code and "DIALUP_ENV".
    ProbeTrackingProvider();
    void trackEvent(const TrackingEventType &event) override;
    const std::shared_ptr<ProbeManager> &probeM() const { return m_probeM; }

    /// The standard-output line for an event (exposed for tests).
    static QString diagnosticLine(const ProbeTrackingEventType &event);
    /// All but the last four characters replaced by "*".
    static QString maskClientId(const QString &clientId);

private:
    std::shared_ptr<ProbeManager> m_probeM;
};
