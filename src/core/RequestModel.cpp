#include "core/RequestModel.h"

#include "core/TRVJsonMapper.h"

#include <QVariantMap>

RequestModel RequestModel::fromReply(const QVariant &reply, bool *isEnvelope)
{
    RequestModel m;
    const bool isMap = reply.type() == QVariant::Map;
    const QVariantMap map = reply.toMap();
    const std::optional<qint64> code =
        isMap ? TRVJsonMapper::wholeNumber(map.value(QStringLiteral("Code"))) : std::nullopt;
    if (isEnvelope)
        *isEnvelope = bool(code);
    // A missing or unreadable code is a failure, never the success 0.
    m.Code = code.value_or(kNoCode);
    if (!isMap)
        return m;
    if (map.contains(QStringLiteral("Data")) && !map.value(QStringLiteral("Data")).isNull())
        m.Data = map.value(QStringLiteral("Data"));
    const QVariant msg = map.value(QStringLiteral("Message"));
    if (msg.isValid() && !msg.isNull())
        m.m_message = msg.toString();
    return m;
}
