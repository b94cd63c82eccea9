#include "main/TRVMainNeighbours.h"

#include "platform/Singletons.h"
#include "platform/UnfilledHooks.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>

namespace {
const char kSubtitlesStateKey[] = "SubtitlesStateModel";
}

SubtitlesStateModel SubtitlesStateModel::get()
{
    const QString text = UserDefaults::standard().stringForKey(QLatin1String(kSubtitlesStateKey));
    return fromJSONObject(QJsonDocument::fromJson(text.toUtf8()).object());
}

void SubtitlesStateModel::save() const
{
    UserDefaults::standard().setString(QLatin1String(kSubtitlesStateKey),
                                       QString::fromUtf8(QJsonDocument(toJSONObject()).toJson(QJsonDocument::Compact)));
}

QJsonObject SubtitlesStateModel::toJSONObject() const
{
    return {{QStringLiteral("isPop"), isPop},
            {QStringLiteral("isOpenSubtitles"), isOpenSubtitles},
            {QStringLiteral("isOpenSummary"), isOpenSummary},
            {QStringLiteral("position"), position},
            {QStringLiteral("textColor"), textColor},
            {QStringLiteral("fontSize"), fontSize}};
}

SubtitlesStateModel SubtitlesStateModel::fromJSONObject(const QJsonObject &o)
{
    auto flag = [&](const char *k) {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isBool() ? v.toBool() : (v.isDouble() ? v.toDouble() != 0 : v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true"));
    };
    auto number = [&](const char *k) {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isDouble() ? v.toDouble() : v.toString().toDouble();
    };
    SubtitlesStateModel m;
    m.isPop = flag("isPop");
    m.isOpenSubtitles = flag("isOpenSubtitles");
    m.isOpenSummary = flag("isOpenSummary");
    m.position = qint64(number("position"));
    m.textColor = o.value(QLatin1String("textColor")).toString();
    m.fontSize = number("fontSize");
    return m;
}

void TRVMainNeighbours::unfilled(const char *hook)
{
    UnfilledHooks::note(QStringLiteral("TRVMainNeighbours::") + QLatin1String(hook));
}


TRVMainNeighbours &TRVMainNeighbours::shared()
{
    static SingletonHolder<TRVMainNeighbours> holder;
    return holder.get();
}
