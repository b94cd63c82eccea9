#include "core/RequestModel.h"

#include <QVariantMap>

#include <cmath>

RequestModel RequestModel::fromReply(const QVariant &reply, bool *isEnvelope)
{
    RequestModel m;
    const bool isMap = reply.type() == QVariant::Map;
    if (isEnvelope)
        *isEnvelope = isMap && reply.toMap().contains(QStringLiteral("Code"));
    if (!isMap)
        return m;
    const QVariantMap map = reply.toMap();
    const QVariant code = map.value(QStringLiteral("Code"));
    if (code.type() == QVariant::Double) {
        const double d = code.toDouble();
        m.Code = std::isfinite(d) ? qint64(d) : 0;
    } else if (code.type() == QVariant::Bool) {
        m.Code = code.toBool() ? 1 : 0;
    } else {
        bool ok = false;
        const qint64 v = code.toString().trimmed().toLongLong(&ok);
        m.Code = ok ? v : code.toLongLong();
    }
    if (map.contains(QStringLiteral("Data")) && !map.value(QStringLiteral("Data")).isNull())
        m.Data = map.value(QStringLiteral("Data"));
    const QVariant msg = map.value(QStringLiteral("Message"));
    if (msg.isValid() && !msg.isNull())
        m.m_message = msg.toString();
    return m;
}
