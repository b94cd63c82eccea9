#include "ServiceState.h"

#include "DemoData.h"

#include <QJsonValue>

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
    return d;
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
}
