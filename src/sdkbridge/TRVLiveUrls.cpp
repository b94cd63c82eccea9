#include "sdkbridge/TRVLiveUrls.h"

#include "core/RequestModel.h"

#include <QVariantMap>

TRVLiveUrls TRVLiveUrls::decide(const QVariant &reply, bool isStart, qint64 nowSecs,
                                const std::function<qint64(const QString &)> &readTime)
{
    TRVLiveUrls out;
    const QVariantMap map = reply.toMap();
    if (!RequestModel::isSuccess(reply))
        return out;  // Failed: a refusal, or no readable Code
    out.outcome = Skip;
    const QVariantMap data = map.value(QStringLiteral("Data")).toMap();
    if (data.value(QStringLiteral("LiveStatus")).toLongLong() == 2 && isStart)
        return out;
    if (!data.contains(QStringLiteral("PushUrl")))
        return out;
    const qint64 start = readTime ? readTime(data.value(QStringLiteral("LiveStartTime")).toString()) : 0;
    // The difference in unsigned arithmetic is exact when start > now (no overflow can turn
    // "far ahead" into "now").
    if (start > nowSecs && quint64(start) - quint64(nowSecs) > quint64(kEarlyStartSecs)) {
        out.outcome = NotYet;
        return out;
    }
    out.outcome = Start;
    out.pushUrl = data.value(QStringLiteral("PushUrl")).toString();
    out.streamKey = data.value(QStringLiteral("StreamKey")).toString();
    out.viewUrl = data.value(QStringLiteral("ViewUrl")).toString();
    return out;
}
