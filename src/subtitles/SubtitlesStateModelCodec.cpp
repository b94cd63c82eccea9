// The JSON form of the subtitle preferences: strict decoding of the stored object, lenient
// reading of the control page's object. No storage here (the fuzz build links this alone).

#include "subtitles/SubtitlesStateModel.h"

#include <QJsonDocument>

#include <cmath>

namespace {
// The seven keys that decode(QJsonObject) requires. toJSONObject writes the same names, so its
// output always passes the presence check.
const char *const kKeys[] = {"isOpenSubtitles", "isShowSubtitles", "fontSize", "textColor",
                             "position",        "isOpenSummary",   "isPop"};
}

QJsonObject SubtitlesStateModel::toJSONObject() const
{
    return {{QStringLiteral("isOpenSubtitles"), isOpenSubtitles},
            {QStringLiteral("isShowSubtitles"), isShowSubtitles},
            {QStringLiteral("fontSize"), fontSize},
            {QStringLiteral("textColor"), textColor},
            {QStringLiteral("position"), position},
            {QStringLiteral("isOpenSummary"), isOpenSummary},
            {QStringLiteral("isPop"), isPop}};
}

std::optional<SubtitlesStateModel> SubtitlesStateModel::decode(const QJsonObject &o)
{
    for (const char *k : kKeys) {
        if (!o.contains(QLatin1String(k)))
            return std::nullopt;
    }
    auto v = [&](const char *k) { return o.value(QLatin1String(k)); };
    for (const char *k : {"isOpenSubtitles", "isShowSubtitles", "isOpenSummary", "isPop"}) {
        if (!v(k).isBool())
            return std::nullopt;
    }
    // Qt keeps every JSON number as a double, so isDouble also accepts integral positions; whether
    // the position is whole is tested below.
    if (!v("fontSize").isDouble() || !v("textColor").isString() || !v("position").isDouble())
        return std::nullopt;
    const double position = v("position").toDouble();
    // A position such as 101.5, or one above 9007199254740992 in magnitude, is refused before the
    // qint64 conversion; 101.0 passes and becomes 101.
    if (position != std::floor(position) || std::fabs(position) > 9007199254740992.0)
        return std::nullopt;
    SubtitlesStateModel m;
    m.isOpenSubtitles = v("isOpenSubtitles").toBool();
    m.isShowSubtitles = v("isShowSubtitles").toBool();
    m.fontSize = v("fontSize").toDouble();
    m.textColor = v("textColor").toString();
    m.position = qint64(position);
    m.isOpenSummary = v("isOpenSummary").toBool();
    m.isPop = v("isPop").toBool();
    return m;
}

std::optional<SubtitlesStateModel> SubtitlesStateModel::decode(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // Bytes that fail to parse, or that parse to an array, give nothing rather than defaults;
    // get() then supplies the defaults.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return decode(doc.object());
}

SubtitlesStateModel SubtitlesStateModel::fromJSONObject(const QJsonObject &o)
{
    SubtitlesStateModel m;
    // Flags take a JSON boolean, any non-zero number as true, or the texts "1" and "true"
    // (case-sensitive); any other text sets false, and a missing or null member keeps the default.
    auto flag = [&](const char *k, bool &field) {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isBool())
            field = v.toBool();
        else if (v.isDouble())
            field = v.toDouble() != 0;
        else if (v.isString())
            field = v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true");
    };
    auto number = [&](const char *k) -> std::optional<double> {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isDouble())
            return v.toDouble();
        bool ok = false;
        // Number texts such as "16" are accepted. A non-string member is refused by the isString
        // test, and infinite or NaN texts are refused by isfinite.
        const double d = v.toString().toDouble(&ok);
        if (v.isString() && ok && std::isfinite(d))
            return d;
        return std::nullopt;
    };
    flag("isOpenSubtitles", m.isOpenSubtitles);
    flag("isShowSubtitles", m.isShowSubtitles);
    flag("isOpenSummary", m.isOpenSummary);
    flag("isPop", m.isPop);
    if (const auto f = number("fontSize"))
        m.fontSize = *f;
    // A position of 9.0e15 or more in magnitude keeps the default; a fractional one is truncated
    // toward zero by the cast, so "101.9" becomes 101.
    if (const auto p = number("position"); p && std::fabs(*p) < 9.0e15)
        m.position = qint64(*p);
    if (o.value(QLatin1String("textColor")).isString())
        m.textColor = o.value(QLatin1String("textColor")).toString();
    return m;
}

bool SubtitlesStateModel::operator==(const SubtitlesStateModel &o) const
{
    // fontSize is compared as a double, so a model with a NaN size is unequal to itself.
    return isOpenSubtitles == o.isOpenSubtitles && isShowSubtitles == o.isShowSubtitles && fontSize == o.fontSize &&
           textColor == o.textColor && position == o.position && isOpenSummary == o.isOpenSummary && isPop == o.isPop;
}

