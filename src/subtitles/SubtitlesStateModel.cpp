// The stored form (user defaults); the JSON codec is SubtitlesStateModelCodec.cpp.

#include "subtitles/SubtitlesStateModel.h"

#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QVariant>

#include <cmath>

// Two cases give the defaults: no byte array stored under the key, or stored bytes that
// decode(QByteArray) rejects; value_or covers the second.
SubtitlesStateModel SubtitlesStateModel::get()
{
    const std::optional<QByteArray> data = getCodable(QLatin1String(kKey));
    if (!data)
        return {};
    return decode(*data).value_or(SubtitlesStateModel());
}

void SubtitlesStateModel::save() const
{
    const QByteArray bytes = QJsonDocument(toJSONObject()).toJson(QJsonDocument::Compact);
    // A JSON document always encodes; a non-finite size does not (JSON has no such number).
    std::optional<QByteArray> encoded;
    // With a non-finite fontSize the key is removed rather than written, so the next get() returns
    // all defaults, not the other six fields.
    if (std::isfinite(fontSize))
        encoded = bytes;
    setCodable(encoded, QLatin1String(kKey));
}

void SubtitlesStateModel::setCodable(const std::optional<QByteArray> &encoded, const QString &key)
{
    if (encoded)
        UserDefaults::standard().setObject(key, *encoded);
    else
        UserDefaults::standard().removeObject(key);
}

std::optional<QByteArray> SubtitlesStateModel::getCodable(const QString &key)
{
    const QVariant v = UserDefaults::standard().objectForKey(key);
    // A stored value of any other type, such as a string, counts as absent and is not converted.
    if (v.type() != QVariant::ByteArray)
        return std::nullopt;
    return v.toByteArray();
}

double SubtitlesStateModel::offeredFontSize(double size)
{
    if (!std::isfinite(size))
        return kFontNormal;
    // Starting from the small size and replacing only on a strictly smaller distance sends ties to
    // the smaller size: 13 gives 12, 15 gives 14, 20 gives 16.
    double best = kFontSmall;
    for (double offered : {kFontSmall, kFontNormal, kFontBig})
        if (std::abs(size - offered) < std::abs(size - best))
            best = offered;
    return best;
}
