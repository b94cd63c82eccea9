/*
 * Fills the two participant records from one TRVSDKParticipant snapshot. Both builders copy the
 * id, media and host flags, mark the user as in the meeting and pass the SDK role through
 * mappedRole, so they agree on role numbers. A null pointer is read as a default participant
 * rather than rejected.
 */
#include "core/TRVSDKUserInfo.h"

#include <QDebug>

qint64 TRVSDKParticipant::mappedRole(quint32 sdkRole)
{
    switch (sdkRole) {
    case 3:
        return 5;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return sdkRole;
    }
}

TRVSDKUserInfo TRVSDKUserInfo::initWith(const TRVSDKParticipant *user)
{
    const TRVSDKParticipant p = user ? *user : TRVSDKParticipant();
    TRVSDKUserInfo info;
    info.ID = p.userID;
    info.UserID = p.userID;
    info.Name = p.userName;
    info.IsVideoOn = p.videoOn;
    info.IsAudioMuted = p.audioMuted;
    info.IsInMeeting = true;
    info.IsHost = p.host;
    info.IsMySelf = p.mySelf;
    // A user for whom the SDK gave no webinar attendee status counts as not allowed to talk.
    info.IsAllowTalking = p.attendeeCanTalk.value_or(false);
    info.UserRole = TRVSDKParticipant::mappedRole(p.role);
    qDebug().noquote() << QStringLiteral("name:%1role1:%2-role2:%3").arg(p.userName).arg(p.role).arg(info.UserRole);
    // Tested on the mapped role: only SDK role 2 maps to 2, so only it marks a co-host, while SDK
    // roles 3 to 5 are moved elsewhere.
    info.IsCoHost = info.UserRole == 2;
    return info;
}

QStringList TRVSDKUserInfo::modelOmittedProperties() const
{
    QStringList out;
    if (Email.isEmpty())
        out << QStringLiteral("Email");
    if (Name.isEmpty())
        out << QStringLiteral("Name");
    return out;
}

TRVKUserInfo TRVKUserInfo::initWith(const TRVSDKParticipant *user)
{
    const TRVSDKParticipant p = user ? *user : TRVSDKParticipant();
    TRVKUserInfo info;
    info.UserId = p.userID;
    info.IsVideoOn = p.videoOn;
    // The record reports audio as on, so the SDK's muted flag is inverted here.
    info.IsAudioOn = !p.audioMuted;
    info.IsInMeeting = true;
    info.IsHost = p.host;
    info.IsAllowTalking = p.attendeeCanTalk.value_or(false);
    info.UserRole = TRVSDKParticipant::mappedRole(p.role);
    return info;
}
