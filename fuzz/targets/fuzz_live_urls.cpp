// The live API's "live/getUrls" reply to a live-stream start decision (TRVLiveUrls::decide), with
// the start time read as the client reads it ("yyyy-MM-dd HH:mm:ss" UTC, 0 when unreadable).
// Input: the reply JSON; the first byte also chooses the automatic start and the clock.

#include "FuzzSupport.h"

#include "sdkbridge/TRVLiveUrls.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {
// Parses the trimmed text in the fixed "yyyy-MM-dd HH:mm:ss" format and returns seconds since the
// epoch, or 0 for any text that format rejects, empty text included; decide gets this same
// function, so the early-start check below reads the start time exactly as decide does.
qint64 readTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        return 0;
    // The parsed wall time is relabelled as UTC rather than converted, so the host's time zone
    // never shifts the result.
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    if (size == 0)
        return 0;
    // Only bits 0 and 1 of the first byte are used; the JSON starts at the second byte, so a
    // one-byte input parses an empty document.
    const bool isStart = data[0] & 1;
    const qint64 now = (data[0] & 2) ? 1767225600LL : 4102444800LL;  // 2026-01-01 or 2100-01-01
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data + 1, size - 1));
    const QVariant reply = doc.toVariant();
    const TRVLiveUrls r = TRVLiveUrls::decide(reply, isStart, now, &readTime);

    const QVariantMap map = reply.toMap();
    // Code is read only from an object document; an array or unparsable reply gives no code and
    // must count as failed.
    const std::optional<qint64> code =
        doc.isObject() ? FuzzSupport::expectedCode(doc.object().value(QStringLiteral("Code"))) : std::nullopt;
    const bool ok = code.has_value();
    const QVariantMap d = map.value(QStringLiteral("Data")).toMap();
    if (!ok || *code != 0)
        FuzzSupport::check(r.outcome == TRVLiveUrls::Failed, "a failed reply never starts");
    if (r.outcome == TRVLiveUrls::Start || r.outcome == TRVLiveUrls::NotYet) {
        // Both Start and NotYet demand a zero Code and a Data object holding PushUrl.
        FuzzSupport::check(ok && *code == 0 && d.contains(QStringLiteral("PushUrl")), "only a reply with a push address");
        FuzzSupport::check(!(isStart && d.value(QStringLiteral("LiveStatus")).toLongLong() == 2), "the automatic start skips status 2");
    }
    if (r.outcome == TRVLiveUrls::Start) {
        FuzzSupport::check(r.pushUrl == d.value(QStringLiteral("PushUrl")).toString(), "the push address as given");
        // An unreadable LiveStartTime reads as 0, so the difference is far below zero and the
        // bound holds.
        FuzzSupport::check(readTime(d.value(QStringLiteral("LiveStartTime")).toString()) - now <= TRVLiveUrls::kEarlyStartSecs,
                           "never started more than 120 s early");
    } else {
        // Every outcome other than Start must leave all three addresses empty.
        FuzzSupport::check(r.pushUrl.isEmpty() && r.streamKey.isEmpty() && r.viewUrl.isEmpty(), "no addresses without a start");
    }
    return 0;
}
