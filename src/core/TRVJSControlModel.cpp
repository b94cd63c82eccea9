/*
 * Builds the control page payload in one of two forms, and lets the JSON mapper see only that
 * form's members. The two factories set m_form. modelOmittedProperties drops the other form's pair
 * when writing, and modelCustomTransformFromJSON infers the form from the keys that are present.
 */
#include "core/TRVJSControlModel.h"

TRVJSControlModel TRVJSControlModel::initWith(const TRVMessageMeeting &meeting, const QList<TRVSDKUserInfo> &list)
{
    TRVJSControlModel m;
    m.Meeting = meeting;
    m.Participants = list;
    m.m_form = Form::Full;
    return m;
}

TRVJSControlModel TRVJSControlModel::initWithType(qint64 type, const QList<TRVSDKUserInfo> &list)
{
    TRVJSControlModel m;
    m.Type = type;
    m.Users = list;
    m.m_form = Form::Event;
    return m;
}

QStringList TRVJSControlModel::modelOmittedProperties() const
{
    switch (m_form) {
    case Form::Full:
        return {QStringLiteral("Type"), QStringLiteral("Users")};
    case Form::Event:
        return {QStringLiteral("Meeting"), QStringLiteral("Participants")};
    case Form::Unset:
        break;
    }
    return {};
}

void TRVJSControlModel::modelCustomTransformFromJSON(const QJsonObject &json)
{
    const bool event = json.contains(QLatin1String("Type")) || json.contains(QLatin1String("Users"));
    const bool full = json.contains(QLatin1String("Meeting")) || json.contains(QLatin1String("Participants"));
    // Both pairs present, or neither, gives Unset, for which nothing is omitted. For example
    // {"Type":1} alone gives Event.
    m_form = event == full ? Form::Unset : event ? Form::Event : Form::Full;
}

void TRVJSControlModel::registerNestedModels()
{
    TRVJsonMapper::registerModel<TRVMessageMeeting>();
    TRVJsonMapper::registerModel<TRVSDKUserInfo>();
}
