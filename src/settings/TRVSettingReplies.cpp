/*
 * Reads the update check's reply into a TRVUpdateOffer and judges whether the proxy check's reply
 * is the service's envelope, keeping no state. read takes the Code first and fills the offer only
 * for Code 0. It then refuses an offer whose version isNewer rejects, or whose Url lacks https and
 * a host. A refusal turns the result into Code 600 with an empty offer and signature, so callers
 * never see a refused offer's fields.
 */
#include "settings/TRVSettingReplies.h"

#include "core/RequestModel.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>
#include <QVersionNumber>

#include <cmath>
#include <optional>

namespace {

// Past 2^53 a double no longer holds every integer, so a larger value may not be the number that
// was sent.
constexpr double kLargestExact = 9007199254740992.0;  // 2^53

/// A JSON number that is a whole number JSON carries exactly, else nothing.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Examples: 4096.0 gives 4096; 12.5 fails the trunc test; 1e20 is above kLargestExact; NaN and
    // infinity fail isfinite. All of these give nothing.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > kLargestExact)
        return std::nullopt;
    return qint64(d);
}

}  // namespace

bool TRVUpdateOffer::isNewer(const QString &offered, const QString &running)
{
    int offeredEnd = 0, runningEnd = 0;
    const QString o = offered.trimmed();
    const QVersionNumber ov = QVersionNumber::fromString(o, &offeredEnd);
    const QVersionNumber rv = QVersionNumber::fromString(running.trimmed(), &runningEnd);
    // The parse must use the whole trimmed offered text: "2.1.0" passes, while "2.1.0-beta" stops
    // at 5 of 10 characters and is refused. The running text gets no such end check.
    if (ov.isNull() || offeredEnd != o.size())
        return false;
    // The comparison goes segment by segment as numbers, so "2.10" is above "2.9".
    return QVersionNumber::compare(ov, rv) > 0;
}

TRVUpdateOffer TRVUpdateOffer::read(const QJsonObject &reply, const QString &running)
{
    TRVUpdateOffer r;
    r.code = RequestModel::codeOf(reply).value_or(-1);
    if (r.code != 0)
        return r;
    const QJsonObject d = reply.value(QStringLiteral("Data")).toObject();
    TRVUpdateInfoModel &o = r.offer;
    for (const QJsonValue &v : d.value(QStringLiteral("Descriptions")).toArray())
        o.Descriptions << v.toString();
    o.ForcedUpgrade = d.value(QStringLiteral("ForcedUpgrade")).toBool();
    o.MD5 = d.value(QStringLiteral("MD5")).toString();
    o.Name = d.value(QStringLiteral("Name")).toString();
    // A size that is not a whole number from 0 up is no size: the package can never match it.
    const std::optional<qint64> size = wholeNumber(d.value(QStringLiteral("Size")));
    // A missing, fractional or negative size becomes -1.
    o.Size = size && *size >= 0 ? *size : -1;
    o.Url = d.value(QStringLiteral("Url")).toString();
    o.Version = d.value(QStringLiteral("Version")).toString();
    r.signature = d.value(QStringLiteral("Signature")).toString();
    const QUrl url(o.Url);
    // The version test comes first, so an offer that is both old and not https is refused for its
    // version. left(64) bounds how much of the offered text goes into the message.
    if (!isNewer(o.Version, running))
        r.refusal = QStringLiteral("update offer %1 is not above %2: no offer").arg(o.Version.left(64), running);
    else if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        r.refusal = QStringLiteral("update offer without an https address: no offer");
    // Any refusal overrides the service's Code 0.
    if (!r.refusal.isEmpty()) {
        r.code = 600;
        r.offer = TRVUpdateInfoModel();
        r.signature.clear();
    }
    return r;
}

bool TRVProxyCheckReply::isServiceEnvelope(const QVariant &reply)
{
    return RequestModel::codeOf(reply).has_value();
}
