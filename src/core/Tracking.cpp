/*
 * Maps the raw action values 0..11 to probe event codes and names, fans each event out through a
 * process-wide provider registry, and implements the probe back end. Event fields are computed on
 * every read: codes and names are looked up by the stored raw value, and times read the clock
 * afresh. The probe provider prints a masked diagnostic line to standard output and then hands the
 * same ten fields to its ProbeManager.
 */
#include "core/Tracking.h"

#include "core/Configuration.h"
#include "core/TRVUtil.h"

#include "platform/Bundle.h"
#include "platform/ProbeManager.h"
#include "platform/Singletons.h"

#include <cstdio>

std::optional<TrackingEventName> trackingEventNameFromRaw(qint64 raw)
{
    // The bounds match the enum's members, so 12 or -1 give nothing rather than a value that names
    // no member.
    if (raw < 0 || raw > 11)
        return std::nullopt;
    return static_cast<TrackingEventName>(raw);
}

QMap<qint64, QString> ProbeMap::code()
{
    QMap<qint64, QString> m;
    // The code is the raw value plus ten: signInLatency (0) gives "10" and myDepartmentLoad (11)
    // gives "21".
    for (qint64 raw = 0; raw <= 11; ++raw)
        m.insert(raw, QString::number(raw + 10));
    return m;
}

QMap<qint64, QString> ProbeMap::name()
{
    return {
        {0, QStringLiteral("登录时延")},
        {1, QStringLiteral("即时会议")},
        {2, QStringLiteral("预约会议")},
        {3, QStringLiteral("加入会议")},
        {4, QStringLiteral("链接会议")},
        {5, QStringLiteral("振铃会议")},
        {6, QStringLiteral("扫码会议")},
        {7, QStringLiteral("首页-待办日程加载时延")},
        {8, QStringLiteral("日程-待办日程加载时延")},
        {9, QStringLiteral("我的分组加载时延")},
        {10, QStringLiteral("我的公司加载时延")},
        {11, QStringLiteral("我的部门加载时延")},
    };
}

TrackingRepo &TrackingRepo::shared()
{
    static SingletonHolder<TrackingRepo> holder;
    return holder.get();
}

void TrackingRepo::registerWithTrackingProvider(std::shared_ptr<TrackingProvider> provider)
{
    if (provider)
        m_providers.push_back(std::move(provider));
}

void TrackingRepo::trackEvent(const TrackingEventType &event)
{
    // Iterating a copy keeps the loop valid if a provider registers another during the call; the
    // newcomer first receives the next event.
    const auto providers = m_providers;  // a provider may register another meanwhile
    for (const auto &p : providers)
        p->trackEvent(event);
}

QString trackingBusinessCode()
{
    return Bundle::mainBundle().infoValue(QStringLiteral("PROBE_BUSINESS_CODE")).toString();
}

QString ActionTrackingEventBase::businessCode() const { return trackingBusinessCode(); }
// A raw value outside the maps, such as 12, yields an empty code and an empty name instead of
// failing.
QString ActionTrackingEventBase::eventCode() const { return ProbeMap::code().value(m_name, QString("")); }
QString ActionTrackingEventBase::eventName() const { return ProbeMap::name().value(m_name, QString("")); }
// Each call reads the clock, so the diagnostic line and the report each take their own reading of
// the time.
QString ActionTrackingEventBase::eventValue() const { return TRVUtil::getSystemMilliTime(); }
QString ActionTrackingEventBase::apiTime() const { return TRVUtil::getSystemTime(); }

ProbeTrackingProvider::ProbeTrackingProvider()
    : m_probeM(ProbeManager::initializtionWithBusinessCode(trackingBusinessCode(), API::dialupEnv()))
{
}

QString ProbeTrackingProvider::maskClientId(const QString &clientId)
{
    // Four or fewer characters are returned unmasked: "abc" stays "abc", while "12345678" becomes
    // "****5678".
    if (clientId.size() <= 4)
        return clientId;
    return QString(clientId.size() - 4, QLatin1Char('*')) + clientId.right(4);
}

QString ProbeTrackingProvider::diagnosticLine(const ProbeTrackingEventType &e)
{
    return QStringLiteral("businessCode:") + e.businessCode() + QStringLiteral(",clientId:") + maskClientId(e.clientId()) +
           QStringLiteral(",eventCode:") + e.eventCode() + QStringLiteral(",eventName:") + e.eventName() +
           QStringLiteral(",eventType:") + e.eventType() + QStringLiteral(",eventValue:") + e.eventValue() +
           QStringLiteral(",eventStatus:") + e.eventStatus() + QStringLiteral(",exceptionCode:") + e.exceptionCode() +
           QStringLiteral(",exceptionMsg:") + e.exceptionMsg() + QStringLiteral(", apiTime:") + e.apiTime();
}

void ProbeTrackingProvider::trackEvent(const TrackingEventType &event)
{
    // Events that are not probe events are dropped silently.
    const auto *probe = dynamic_cast<const ProbeTrackingEventType *>(&event);
    if (!probe)
        return;
    const QByteArray line = diagnosticLine(*probe).toUtf8();
    // Flushing right away makes the line appear before the report call, even when standard output
    // is buffered.
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
    m_probeM->shortProcessReportWithBusinessCode(probe->businessCode(), probe->clientId(), probe->eventCode(),
                                                 probe->eventName(), probe->eventType(), probe->eventValue(),
                                                 probe->eventStatus(), probe->exceptionCode(), probe->exceptionMsg(),
                                                 probe->apiTime());
}
