#pragma once
// The meeting a join request returns: the "Data" object of the "meeting/joinMeeting" reply.

#include <QDateTime>
#include <QJsonArray>
#include <QMetaType>
#include <QString>

class TRVMeetingInfo
{
    Q_GADGET
    Q_PROPERTY(double Duration MEMBER Duration)
    Q_PROPERTY(QDateTime EndTime MEMBER EndTime)
    Q_PROPERTY(QDateTime StartTime MEMBER StartTime)
    Q_PROPERTY(QDateTime UTCStartTime MEMBER UTCStartTime)
    Q_PROPERTY(QString HostName MEMBER HostName)
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString MeetingNo MEMBER MeetingNo)
    Q_PROPERTY(qint64 MeetingType MEMBER MeetingType)
    Q_PROPERTY(bool MuteAudioJoin MEMBER MuteAudioJoin)
    Q_PROPERTY(bool MuteVideoJoin MEMBER MuteVideoJoin)
    Q_PROPERTY(bool OpenHostVideo MEMBER OpenHostVideo)
    Q_PROPERTY(QString OwnerId MEMBER OwnerId)
    Q_PROPERTY(QJsonArray Participants MEMBER Participants)
    Q_PROPERTY(qint64 Status MEMBER Status)
    Q_PROPERTY(QString Topic MEMBER Topic)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(qint64 OrderMode MEMBER OrderMode)
    Q_PROPERTY(QString msg MEMBER msg)
    Q_PROPERTY(bool WithLive MEMBER WithLive)
    Q_PROPERTY(bool isBookingOwner MEMBER isBookingOwner)

public:
    double Duration = 0;  // planned duration
    QDateTime EndTime;
    QDateTime StartTime;
    QDateTime UTCStartTime;
    QString HostName;
    QString Id;
    QString MeetingNo;
    qint64 MeetingType = 0;
    bool MuteAudioJoin = false;
    bool MuteVideoJoin = false;
    bool OpenHostVideo = false;
    QString OwnerId;
    QJsonArray Participants;  // invited participants as the service gives them
    qint64 Status = 0;        // reply code written in by the join flow
    QString Topic;
    QString Password;
    qint64 OrderMode = 0;  // 1: a booked meeting
    QString msg;           // reply message written in by the join flow
    bool WithLive = false;
    bool isBookingOwner = false;  // set by the join flow when OwnerId is the signed-in user
};
Q_DECLARE_METATYPE(TRVMeetingInfo)
