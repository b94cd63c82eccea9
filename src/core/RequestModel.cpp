#include "core/RequestModel.h"

#include "core/TRVJsonMapper.h"

#include <QJsonObject>
#include <QVariantMap>

RequestModel RequestModel::fromReply(const QVariant &reply, bool *isEnvelope)
{
    RequestModel m;
    const bool isMap = reply.type() == QVariant::Map;
    const QVariantMap map = reply.toMap();
    const std::optional<qint64> code = codeOf(reply);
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

std::optional<qint64> RequestModel::codeOf(const QVariant &reply)
{
    if (reply.type() != QVariant::Map)
        return std::nullopt;
    return TRVJsonMapper::wholeNumber(reply.toMap().value(QStringLiteral("Code")));
}

std::optional<qint64> RequestModel::codeOf(const QJsonObject &reply)
{
    return TRVJsonMapper::wholeNumber(reply.value(QStringLiteral("Code")).toVariant());
}

QString RequestModel::messageOf(const QVariant &reply)
{
    const QVariant m = reply.type() == QVariant::Map ? reply.toMap().value(QStringLiteral("Message")) : QVariant();
    return m.type() == QVariant::String ? m.toString() : QString();
}
