#pragma once
// The control page's payload: TRVJSControlModel in its full form (the meeting and every
// participant) or its event form (an event code and the participants it concerns), wrapped in
// TRVDataModel, whose JSON is {"Data": {"Meeting", "Participants"}} or {"Data": {"Type", "Users"}}.

#include "core/TRVJsonMapper.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVSDKUserInfo.h"

#include <QList>
#include <QMetaType>

class TRVJSControlModel
{
    Q_GADGET
    Q_PROPERTY(TRVMessageMeeting Meeting READ trv_get_Meeting WRITE trv_set_Meeting)
    Q_PROPERTY(QList<TRVSDKUserInfo> Participants READ trv_get_Participants WRITE trv_set_Participants)
    Q_PROPERTY(qint64 Type MEMBER Type)
    Q_PROPERTY(QList<TRVSDKUserInfo> Users READ trv_get_Users WRITE trv_set_Users)

public:
    enum class Form { Unset, Full, Event };

    TRVMessageMeeting Meeting;
    QList<TRVSDKUserInfo> Participants;
    qint64 Type = 0;
    QList<TRVSDKUserInfo> Users;

    /// Full form: the current meeting and every participant (or every waiting-room user).
    static TRVJSControlModel initWith(const TRVMessageMeeting &meeting, const QList<TRVSDKUserInfo> &list);
    /// Event form: the event code and the participants the event concerns.
    static TRVJSControlModel initWithType(qint64 type, const QList<TRVSDKUserInfo> &list);

    Form form() const { return m_form; }

    TRV_JSON_FIELD(TRVMessageMeeting, Meeting)
    TRV_JSON_FIELD(QList<TRVSDKUserInfo>, Participants)
    TRV_JSON_FIELD(QList<TRVSDKUserInfo>, Users)

    // Mapper hooks: each form writes only its own two members; read JSON tells its form.
    QStringList modelOmittedProperties() const;
    void modelCustomTransformFromJSON(const QJsonObject &json);
    static void registerNestedModels();

private:
    Form m_form = Form::Unset;
};
Q_DECLARE_METATYPE(TRVJSControlModel)

class TRVDataModel
{
    Q_GADGET
    Q_PROPERTY(TRVJSControlModel Data READ trv_get_Data WRITE trv_set_Data)

public:
    TRVJSControlModel Data;
    TRV_JSON_FIELD(TRVJSControlModel, Data)

    static void registerNestedModels() { TRVJsonMapper::registerModel<TRVJSControlModel>(); }
    /// The JSON text handed to the control page.
    QString toJSONString() const { return TRVJsonMapper::modelToJSONString(*this); }
};
Q_DECLARE_METATYPE(TRVDataModel)
