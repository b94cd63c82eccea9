#pragma once
// One line of the live subtitle or transcription stream, built from a message of the messaging
// service.

#include <QMetaType>
#include <QString>

class SubtitlesMessageModel
{
    Q_GADGET
    Q_PROPERTY(bool IsSubtitleInfo MEMBER IsSubtitleInfo)
    Q_PROPERTY(QString MeetingId MEMBER MeetingId)
    Q_PROPERTY(QString MeetingNo MEMBER MeetingNo)
    Q_PROPERTY(QString SendTime MEMBER SendTime)
    Q_PROPERTY(QString SendTS MEMBER SendTS)
    Q_PROPERTY(QString Msg MEMBER Msg)
    Q_PROPERTY(qint64 MsgType MEMBER MsgType)
    Q_PROPERTY(QString IsPGS MEMBER IsPGS)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString UserId MEMBER UserId)

public:
    bool IsSubtitleInfo = false;  // marks a line of the stream; the meeting's switches, not this, choose the list
    QString MeetingId;
    QString MeetingNo;
    QString SendTime;  // as shown in the lists
    QString SendTS;
    QString Msg;
    qint64 MsgType = 0;
    QString IsPGS;  // partial marker: the line will be replaced
    QString UserName;
    QString UserId;

    /// Independent copies (both forms give the same result here: the record is a value).
    SubtitlesMessageModel copy() const { return *this; }
    SubtitlesMessageModel mutableCopy() const { return *this; }
};
Q_DECLARE_METATYPE(SubtitlesMessageModel)
