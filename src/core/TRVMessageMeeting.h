#pragma once
// The meeting as the client handles it: asked for by a page, announced by a message of the
// messaging service, named by a launch link, or in progress. Built from JSON by TRVJsonMapper and
// written back for the control page. Two companion records hang from it: Participants (one entry
// of its participant list) and SubtitleAndSummary (the subtitle and transcription switches).

#include "core/SubtitlesMessageModel.h"
#include "core/TRVJsonMapper.h"
#include "platform/sdk/VexoSDKTypes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

class Participants
{
    Q_GADGET
    Q_PROPERTY(bool IsHost MEMBER IsHost)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Status MEMBER Status)
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString UserType MEMBER UserType)
    Q_PROPERTY(QString KqId MEMBER KqId)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString MeetingNo MEMBER MeetingNo)
    Q_PROPERTY(QString MeetingUUId MEMBER MeetingUUId)
    Q_PROPERTY(QString Ip MEMBER Ip)
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(bool Overseas MEMBER Overseas)
    Q_PROPERTY(bool DangerousPersonalUser MEMBER DangerousPersonalUser)

public:
    bool IsHost = false;
    QString Mobile;
    QString Name;
    QString Status;
    QString UserId;
    QString UserType;
    QString KqId;  // the meeting SDK's id of the participant
    QString Email;
    QString MeetingNo;
    QString MeetingUUId;
    QString Ip;
    QString Address;
    bool Overseas = false;
    bool DangerousPersonalUser = false;
};
Q_DECLARE_METATYPE(Participants)

class SubtitleAndSummary
{
    Q_GADGET
    Q_PROPERTY(bool WithSubtitle MEMBER WithSubtitle)
    Q_PROPERTY(bool OpenSubtitle MEMBER OpenSubtitle)
    Q_PROPERTY(bool OpenSummary MEMBER OpenSummary)
    Q_PROPERTY(QString IMGroupId MEMBER IMGroupId)

public:
    bool WithSubtitle = false;  // the meeting offers subtitles
    bool OpenSubtitle = false;
    bool OpenSummary = false;
    QString IMGroupId;  // the messaging group carrying the subtitle and transcription messages
};
Q_DECLARE_METATYPE(SubtitleAndSummary)

// Names for the two field types that share their field's name, so that the fields can be declared
// under those names (registered with the mapper by TRVMessageMeeting::registerNestedModels).
using TRVParticipantsList = QList<Participants>;
using TRVSubtitleAndSummaryRecord = SubtitleAndSummary;

class TRVMessageMeeting
{
    Q_GADGET
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString msgID MEMBER msgID)
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString MeetingId READ MeetingId WRITE setMeetingId)
    Q_PROPERTY(QString MeetingNo READ MeetingNo WRITE setMeetingNo)
    Q_PROPERTY(bool IsMeetingEnd MEMBER IsMeetingEnd)
    Q_PROPERTY(bool IsLive MEMBER IsLive)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(qint64 MeetingType MEMBER MeetingType)
    Q_PROPERTY(TRVParticipantsList Participants READ trv_get_Participants WRITE trv_set_Participants)
    Q_PROPERTY(QString OwnerId MEMBER OwnerId)
    Q_PROPERTY(QString avatarURL MEMBER avatarURL)
    Q_PROPERTY(QString Topic MEMBER Topic)
    Q_PROPERTY(quint64 Action MEMBER Action)
    Q_PROPERTY(QString StartTime MEMBER StartTime)
    Q_PROPERTY(QDateTime UTCSendTime MEMBER UTCSendTime)
    Q_PROPERTY(QDateTime SendTime MEMBER SendTime)
    Q_PROPERTY(QString HeadPath MEMBER HeadPath)
    Q_PROPERTY(bool DisableAudio MEMBER DisableAudio)
    Q_PROPERTY(bool DisableVideo MEMBER DisableVideo)
    Q_PROPERTY(QString timeZone MEMBER timeZone)
    Q_PROPERTY(QString IP MEMBER IP)
    Q_PROPERTY(QString DeviceName MEMBER DeviceName)
    Q_PROPERTY(bool WithLive MEMBER WithLive)
    Q_PROPERTY(bool Pause MEMBER Pause)
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QJsonArray DeviceInfoArray MEMBER DeviceInfoArray)
    Q_PROPERTY(bool IsLock MEMBER IsLock)
    Q_PROPERTY(bool IsRecord MEMBER IsRecord)
    Q_PROPERTY(bool IsSilence MEMBER IsSilence)
    Q_PROPERTY(bool IsMute MEMBER IsMute)
    Q_PROPERTY(qint64 UserState MEMBER UserState)
    Q_PROPERTY(qint64 Mobile MEMBER Mobile)
    Q_PROPERTY(qint64 State MEMBER State)
    Q_PROPERTY(qint64 OrderMode MEMBER OrderMode)
    Q_PROPERTY(qint64 KQuserId MEMBER KQuserId)
    Q_PROPERTY(QString FromType MEMBER FromType)
    Q_PROPERTY(qint64 StartSignInTime MEMBER StartSignInTime)
    Q_PROPERTY(qint64 EndSignInTime MEMBER EndSignInTime)
    Q_PROPERTY(qint64 OrderNum MEMBER OrderNum)
    Q_PROPERTY(qint64 Mode MEMBER Mode)
    Q_PROPERTY(bool instanceMeeting MEMBER instanceMeeting)
    Q_PROPERTY(bool MuteOnEntry MEMBER MuteOnEntry)
    Q_PROPERTY(QString meetingUUID MEMBER meetingUUID)
    Q_PROPERTY(bool isPromote MEMBER isPromote)
    Q_PROPERTY(bool createLiveFailed MEMBER createLiveFailed)
    Q_PROPERTY(QString Guid MEMBER Guid)
    Q_PROPERTY(bool NoSharing MEMBER NoSharing)
    Q_PROPERTY(QString trackExceptionCode MEMBER trackExceptionCode)
    Q_PROPERTY(quint64 meetingFromType MEMBER meetingFromType)
    Q_PROPERTY(bool isShowSubtitles MEMBER isShowSubtitles)
    Q_PROPERTY(TRVSubtitleAndSummaryRecord SubtitleAndSummary READ trv_get_SubtitleAndSummary WRITE trv_set_SubtitleAndSummary)
    Q_PROPERTY(QList<SubtitlesMessageModel> subTitlesArr READ trv_get_subTitlesArr WRITE trv_set_subTitlesArr)
    Q_PROPERTY(QList<SubtitlesMessageModel> summaryArr READ trv_get_summaryArr WRITE trv_set_summaryArr)
    Q_PROPERTY(bool OpenSubtitle MEMBER OpenSubtitle)
    Q_PROPERTY(bool OpenSummary MEMBER OpenSummary)
    Q_PROPERTY(bool isSelfSharing MEMBER isSelfSharing)
    Q_PROPERTY(bool noRiskWarning MEMBER noRiskWarning)
    Q_PROPERTY(SubtitlesMessageModel subtitleFinalModel READ trv_get_subtitleFinalModel WRITE trv_set_subtitleFinalModel)
    Q_PROPERTY(SubtitlesMessageModel summaryFinalModel READ trv_get_summaryFinalModel WRITE trv_set_summaryFinalModel)
    Q_PROPERTY(bool saveMeetingNoKey MEMBER saveMeetingNoKey)
    Q_PROPERTY(QString meetingTopicKey MEMBER meetingTopicKey)
    Q_PROPERTY(QString originalHDNo MEMBER originalHDNo)
    Q_PROPERTY(bool isZhuanxie MEMBER isZhuanxie)

public:
    QString UserName;  // sender (the inviter of an invitation)
    QString msgID;     // JSON "Id": the messaging message to acknowledge
    QString Id;
    bool IsMeetingEnd = false;  // leave command: ended by the host (else removed by the host)
    bool IsLive = false;
    QString Password;
    qint64 MeetingType = 0;
    TRVParticipantsList Participants;
    QString OwnerId;
    QString avatarURL;
    QString Topic;
    /// In a message of the messaging service: its command code. In a meeting to start or join:
    /// 1 start as host, 0 join.
    quint64 Action = 0;
    QString StartTime;  // as the service writes it
    QDateTime UTCSendTime;
    QDateTime SendTime;
    QString HeadPath;
    bool DisableAudio = false;
    bool DisableVideo = false;
    QString timeZone;
    QString IP;
    QString DeviceName;
    bool WithLive = false;
    bool Pause = false;
    QString UserId;
    QJsonArray DeviceInfoArray;  // room devices to call out to
    /// The message's "Devices" as the meeting SDK's call-out entries (SIP, no encryption), filled
    /// by the messaging intake. Runtime state: not part of the JSON form.
    QList<H323DeviceInfo> deviceInfoArray;
    bool IsLock = false;
    bool IsRecord = false;
    bool IsSilence = false;
    bool IsMute = false;
    qint64 UserState = 0;
    qint64 Mobile = 0;  // log-upload command: sent back as decimal text with Guid
    qint64 State = 0;
    qint64 OrderMode = 0;  // 1: a booked meeting
    qint64 KQuserId = 0;   // the meeting SDK's id of this user in the meeting
    QString FromType;
    /// SDK user ids present in the running meeting. Runtime state of the bridge: not part of the
    /// JSON form.
    QSet<quint32> participantSet;
    qint64 StartSignInTime = 0;  // check-in, milliseconds
    qint64 EndSignInTime = 0;
    qint64 OrderNum = 0;
    qint64 Mode = 0;  // check-in mode, 1: timed
    bool instanceMeeting = false;
    bool MuteOnEntry = false;
    QString meetingUUID;
    bool isPromote = false;
    bool createLiveFailed = false;
    QString Guid;
    bool NoSharing = false;
    QString trackExceptionCode;
    quint64 meetingFromType = 0;  // 0 started by the user, 2 accepted from a ringing invitation
    bool isShowSubtitles = false;
    // The three below always exist (an empty record or list until set), so reading them twice
    // gives the same object and changes through the reference stay in the record.
    TRVSubtitleAndSummaryRecord SubtitleAndSummary;
    QList<SubtitlesMessageModel> subTitlesArr;
    QList<SubtitlesMessageModel> summaryArr;
    bool OpenSubtitle = false;
    bool OpenSummary = false;
    bool isSelfSharing = false;
    bool noRiskWarning = false;
    SubtitlesMessageModel subtitleFinalModel;
    SubtitlesMessageModel summaryFinalModel;
    bool saveMeetingNoKey = false;
    QString meetingTopicKey;
    QString originalHDNo;
    bool isZhuanxie = false;

    /// The stored text, or "" when none is set (never a null text).
    QString MeetingId() const;
    void setMeetingId(const QString &v) { m_MeetingId = v; }
    QString MeetingNo() const;
    void setMeetingNo(const QString &v) { m_MeetingNo = v; }

    /// A new record that starts a meeting as host: Action 1, audio and video not disabled.
    static TRVMessageMeeting defaultMeeting();
    /// An independent copy whose fields hold the source's values as its getters give them.
    TRVMessageMeeting copyMeeting() const;

    static TRVJsonMapper::KeyMap modelCustomPropertyMapper();
    /// Element classes of the container fields, by property name.
    static QHash<QString, QString> modelContainerPropertyGenericClass();
    static void registerNestedModels();

    static std::optional<TRVMessageMeeting> fromJSON(const QJsonValue &json)
    {
        return TRVJsonMapper::modelWithJSON<TRVMessageMeeting>(json);
    }
    QJsonObject toJSONObject() const { return TRVJsonMapper::modelToJSONObject(*this); }

    TRV_JSON_FIELD(TRVParticipantsList, Participants)
    TRV_JSON_FIELD(TRVSubtitleAndSummaryRecord, SubtitleAndSummary)
    TRV_JSON_FIELD(QList<SubtitlesMessageModel>, subTitlesArr)
    TRV_JSON_FIELD(QList<SubtitlesMessageModel>, summaryArr)
    TRV_JSON_FIELD(SubtitlesMessageModel, subtitleFinalModel)
    TRV_JSON_FIELD(SubtitlesMessageModel, summaryFinalModel)

private:
    QString m_MeetingId;
    QString m_MeetingNo;
};
Q_DECLARE_METATYPE(TRVMessageMeeting)
