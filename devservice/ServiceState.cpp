#include "ServiceState.h"

#include "DemoData.h"

#include <QDateTime>
#include <QJsonValue>

#include <chrono>

ServiceData ServiceData::initial(const ServiceContext &context)
{
    ServiceData d;
    d.config.switches = QJsonObject{
        {QStringLiteral("WebIM"), context.origin() + QStringLiteral("/im/")},
        {QStringLiteral("EnableTrace"), true},
        {QStringLiteral("TraceInterval"), 3000},
        {QStringLiteral("FraudDetect"), 0},
        {QStringLiteral("EnableReportIp"), false},
    };
    SessionData::Account demo;
    demo.mobile = QString::fromLatin1(DemoData::kMobile);
    demo.password = QString::fromLatin1(DemoData::kPassword);
    demo.userId = QString::fromLatin1(DemoData::kUserId);
    d.session.accounts.insert(demo.mobile, demo);
    // Meetings to join by number: one with a password, one open to all.
    JoinData::Meeting locked;
    locked.id = QStringLiteral("demo-pw-meeting");
    locked.number = QString::fromLatin1(DemoData::kPasswordMeetingNo);
    locked.topic = QStringLiteral("Demo meeting with a password");
    locked.ownerId = QStringLiteral("200001");
    locked.password = QString::fromLatin1(DemoData::kPasswordMeetingPassword);
    d.join.meetings.insert(locked.number, locked);
    JoinData::Meeting open;
    open.id = QStringLiteral("demo-open-meeting");
    open.number = QStringLiteral("8880002");
    open.topic = QStringLiteral("Demo meeting");
    open.ownerId = QStringLiteral("200001");
    d.join.meetings.insert(open.number, open);
    return d;
}

qint64 ServiceData::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + clock.offsetMs;
}

ServiceState::ServiceState(ServiceContext context)
    : m_context(std::move(context))
    , m_data(ServiceData::initial(m_context))
{
}

void ServiceState::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint64 resets = m_data.resets + 1;
    m_data = ServiceData::initial(m_context);
    m_data.resets = resets;
    {
        std::lock_guard<std::mutex> pauseLock(m_pauseMutex);
        ++m_pauseGeneration;
    }
    m_pauseWake.notify_all();
}

bool ServiceState::pause(qint64 ms)
{
    if (ms <= 0)
        return true;
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    const quint64 generation = m_pauseGeneration;
    return !m_pauseWake.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return m_stopping || m_pauseGeneration != generation; });
}

void ServiceState::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stopping = true;
        ++m_pauseGeneration;
    }
    m_pauseWake.notify_all();
}
