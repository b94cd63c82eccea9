#pragma once
// Participant records built from the meeting SDK's participant object: TRVSDKUserInfo for the
// control page and TRVKUserInfo for the participant-status reports.

#include "core/TRVJsonMapper.h"

#include <QMetaType>
#include <QString>

#include <optional>

/// What the participant records read of one SDK participant object. `from()` reads any participant
/// type of the SDK (getUserID, getUserName, isVideoOn, isAudioMuted, isHost, isMySelf,
/// getUserRole, GetWebinarAttendeeStatus -> isAttendeeCanTalk); a null object gives the defaults.
struct TRVSDKParticipant
{
    quint32 userID = 0;
    QString userName;
    bool videoOn = false;
    bool audioMuted = false;
    bool host = false;
    bool mySelf = false;
    quint32 role = 0;
    /// Present when the SDK gives a webinar attendee status for the user.
    std::optional<bool> attendeeCanTalk;

    template <class User>
    static TRVSDKParticipant from(User *user)
    {
        TRVSDKParticipant p;
        if (!user)
            return p;
        p.userID = quint32(user->getUserID());
        p.userName = user->getUserName();
        p.videoOn = user->isVideoOn();
        p.audioMuted = user->isAudioMuted();
        p.host = user->isHost();
        p.mySelf = user->isMySelf();
        p.role = quint32(user->getUserRole());
        if (auto status = user->GetWebinarAttendeeStatus())
            p.attendeeCanTalk = bool(status->isAttendeeCanTalk());
        return p;
    }

    /// The SDK role as the service counts it: 3 -> 5, 4 -> 3, 5 -> 4, others unchanged.
    static qint64 mappedRole(quint32 sdkRole);
};

class TRVSDKUserInfo
{
    Q_GADGET
    Q_PROPERTY(qint64 ID MEMBER ID)
    Q_PROPERTY(qint64 UserID MEMBER UserID)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(bool IsInMeeting MEMBER IsInMeeting)
    Q_PROPERTY(bool IsVideoOn MEMBER IsVideoOn)
    Q_PROPERTY(bool IsAudioMuted MEMBER IsAudioMuted)
    Q_PROPERTY(bool IsHost MEMBER IsHost)
    Q_PROPERTY(bool IsMySelf MEMBER IsMySelf)
    Q_PROPERTY(bool IsSpotlight MEMBER IsSpotlight)
    Q_PROPERTY(bool Status MEMBER Status)
    Q_PROPERTY(qint64 UserRole MEMBER UserRole)
    Q_PROPERTY(bool IsAllowTalking MEMBER IsAllowTalking)
    Q_PROPERTY(bool IsCoHost MEMBER IsCoHost)
    Q_PROPERTY(bool IsH323 MEMBER IsH323)
    Q_PROPERTY(bool InWaitingroom MEMBER InWaitingroom)

public:
    qint64 ID = 0;      // the meeting SDK's user id
    qint64 UserID = 0;  // the same id
    QString Email;
    QString Name;
    bool IsInMeeting = false;
    bool IsVideoOn = false;
    bool IsAudioMuted = false;
    bool IsHost = false;
    bool IsMySelf = false;
    bool IsSpotlight = false;  // no builder sets it
    bool Status = false;       // the on/off value of the event that produced the record
    qint64 UserRole = 0;       // after TRVSDKParticipant::mappedRole
    bool IsAllowTalking = false;
    bool IsCoHost = false;  // mapped role 2
    bool IsH323 = false;
    bool InWaitingroom = false;

    /// A record filled from an SDK participant (nullptr: id 0, role 0, in the meeting).
    static TRVSDKUserInfo initWith(const TRVSDKParticipant *user);
    /// Mapper hook: a field without a value is left out (an empty `Email` or `Name`).
    QStringList modelOmittedProperties() const;
    template <class User>
    static TRVSDKUserInfo initWith(User *user)
    {
        const TRVSDKParticipant p = TRVSDKParticipant::from(user);
        return initWith(user ? &p : nullptr);
    }
};
Q_DECLARE_METATYPE(TRVSDKUserInfo)

class TRVKUserInfo
{
    Q_GADGET
    Q_PROPERTY(qint64 UserId MEMBER UserId)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(bool IsInMeeting MEMBER IsInMeeting)
    Q_PROPERTY(bool IsVideoOn MEMBER IsVideoOn)
    Q_PROPERTY(bool IsAudioOn MEMBER IsAudioOn)
    Q_PROPERTY(bool IsHost MEMBER IsHost)
    Q_PROPERTY(qint64 type MEMBER type)
    Q_PROPERTY(qint64 UserRole MEMBER UserRole)
    Q_PROPERTY(bool IsAllowTalking MEMBER IsAllowTalking)

public:
    qint64 UserId = 0;
    QString Email;  // left empty by the builder
    bool IsInMeeting = false;
    bool IsVideoOn = false;
    bool IsAudioOn = false;  // the inverse of the SDK's muted state
    bool IsHost = false;
    qint64 type = 0;  // event type given by the reporter
    qint64 UserRole = 0;
    bool IsAllowTalking = false;

    static TRVKUserInfo initWith(const TRVSDKParticipant *user);
    template <class User>
    static TRVKUserInfo initWith(User *user)
    {
        const TRVSDKParticipant p = TRVSDKParticipant::from(user);
        return initWith(user ? &p : nullptr);
    }
};
Q_DECLARE_METATYPE(TRVKUserInfo)
