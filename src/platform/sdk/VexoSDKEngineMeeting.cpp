// The engine's meeting: start and join, the status sequence, properties, leaving and ending.

#include "platform/sdk/VexoSDKEngine.h"

#include <QUuid>

// During Connecting, WaitingForHost or the waiting room the type already follows the service
// record chosen by beginMeeting().
int VexoSDKEngine::meetingType() const
{
    switch (m_status) {
    case VexoSDKMeetingStatus_Idle:
    case VexoSDKMeetingStatus_Ended:
    case VexoSDKMeetingStatus_Failed:
        return VexoSDKMeetingType_None;
    default:
        return m_spec.webinar ? VexoSDKMeetingType_Webinar : VexoSDKMeetingType_Normal;
    }
}

QString VexoSDKEngine::meetingProperty(int property) const
{
    // finishMeeting() resets neither m_number nor m_spec, so after a meeting ends (status Ended)
    // its properties can still be read; only before any meeting are they empty.
    if (m_number == 0 || m_status == VexoSDKMeetingStatus_Idle)
        return QString();
    switch (property) {
    case VexoSDKMeetingProperty_Topic:
        return m_spec.topic;
    case VexoSDKMeetingProperty_HostName:
        return m_spec.hostName;
    case VexoSDKMeetingProperty_JoinMeetingURL: {
        const QString base = m_settings.customInviteURL.isEmpty()
                                 ? QStringLiteral("https://%1/j/").arg(m_domain.isEmpty() ? QStringLiteral("vexo.invalid") : m_domain)
                                 : m_settings.customInviteURL;
        return base + QString::number(m_number);
    }
    case VexoSDKMeetingProperty_MeetingNumber:
        return QString::number(m_number);
    case VexoSDKMeetingProperty_MeetingUUID:
        return m_uuid;
    case VexoSDKMeetingProperty_Password:
        return m_spec.password.isEmpty() ? QString() : m_spec.password;
    default:
        return QString();
    }
}

// The state, the log and stateChanged change at once; the delegate hears of it only later, queued,
// in the order of setStatus calls.
void VexoSDKEngine::setStatus(unsigned int status, unsigned int error, unsigned int reason)
{
    m_status = status;
    log(QStringLiteral("meeting status %1 error %2 reason %3").arg(status).arg(error).arg(reason));
    emit stateChanged();
    notify(&VexoSDKMeetingServiceDelegate::onMeetingStatusChange, status, error, reason);
}

// Idle, Ended and Failed are the states with no meeting; leaveMeeting() refuses those.
bool VexoSDKEngine::busy() const
{
    switch (m_status) {
    case VexoSDKMeetingStatus_Connecting:
    case VexoSDKMeetingStatus_WaitingForHost:
    case VexoSDKMeetingStatus_InMeeting:
    case VexoSDKMeetingStatus_Disconnecting:
    case VexoSDKMeetingStatus_Reconnecting:
    case VexoSDKMeetingStatus_InWaitingRoom:
    case VexoSDKMeetingStatus_WebinarPromote:
    case VexoSDKMeetingStatus_WebinarDepromote:
        return true;
    default:
        return false;
    }
}

VexoSDKError VexoSDKEngine::startMeeting(const VexoSDKMeetingElements &elements)
{
    // Only starting needs a signed-in account; a join needs authorisation alone.
    if (auto rc = require("startMeeting", Authorized | LoggedIn | NoMeeting))
        return rc;
    // A zero or negative number fails here without touching any state.
    if (elements.meetingNumber <= 0)
        return VexoSDKError_InvalidParameter;
    beginMeeting(elements, true);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::joinMeeting(const VexoSDKMeetingElements &elements)
{
    if (auto rc = require("joinMeeting", Authorized | NoMeeting))
        return rc;
    if (elements.meetingNumber <= 0)
        return VexoSDKError_InvalidParameter;
    beginMeeting(elements, false);
    return VexoSDKError_Success;
}

void VexoSDKEngine::beginMeeting(const VexoSDKMeetingElements &elements, bool starting)
{
    // A new sequence number drops any queued step of an earlier meeting.
    ++m_meetingSeq;
    m_starting = starting;
    m_elements = elements;
    m_number = elements.meetingNumber;
    auto it = m_script.meetings.find(m_number);
    // A number the driver did not register gets the defaults. The record is copied, so script
    // changes after this call do not affect this meeting.
    m_spec = it != m_script.meetings.end() ? it->second : VexoSDKSimMeeting();
    if (starting) {
        // The one who starts a meeting hosts it.
        m_spec.hostPresent = true;
        m_spec.waitingRoom = false;
        m_spec.locked = false;
        m_spec.hostName = m_accountEmail.section(QLatin1Char('@'), 0, 0);
    }
    if (m_spec.topic.isEmpty())
        m_spec.topic = QStringLiteral("%1's Meeting").arg(m_spec.hostName);
    setStatus(VexoSDKMeetingStatus_Connecting);
    // Decided when the step runs, in this order: forced join error, lock, wrong password (joiners
    // only), absent host, waiting room. A start has the last three cleared above, so it only fails
    // on joinError.
    meetingStep(m_script.connectDelayMs, [this] {
        if (m_spec.joinError)
            failMeeting(m_spec.joinError);
        else if (m_spec.locked)
            failMeeting(VexoSDKMeetingError_MeetingLocked);
        else if (!m_starting && !m_spec.password.isEmpty() && m_elements.password != m_spec.password)
            failMeeting(VexoSDKMeetingError_PasswordError);
        else if (!m_spec.hostPresent)
            setStatus(VexoSDKMeetingStatus_WaitingForHost);
        else if (m_spec.waitingRoom)
            setStatus(VexoSDKMeetingStatus_InWaitingRoom);
        else
            enterMeeting();
    });
}

// Failed and then Ended are queued in that order, with the same error; the sequence bump drops any
// step of this meeting still queued.
void VexoSDKEngine::failMeeting(unsigned int error)
{
    setStatus(VexoSDKMeetingStatus_Failed, error, 0);
    ++m_meetingSeq;
    clearParticipants();
    m_waitingRoom.clear();
    setStatus(VexoSDKMeetingStatus_Ended, error, 0);
}

void VexoSDKEngine::enterMeeting()
{
    clearParticipants();
    m_waitingRoom.clear();
    m_sharingUser = 0;
    m_recording = false;
    m_liveStatus = VexoSDKLiveStreamStatus_None;
    m_locked = false;
    m_uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_webinar = m_spec.webinar ? std::make_shared<VexoSDKWebinarMeetingStatus>() : nullptr;
    m_waitingRoomOnEntry = m_spec.waitingRoom;

    // When joining, the host is added first, so join order and the onUserJoin list read host, then
    // self; a start has only the own participant.
    QList<unsigned int> ids;
    if (!m_starting) {
        auto host = addParticipant(m_spec.hostName, VexoSDKUserRole_Host, false);
        host->m_videoOn = true;
        ids << host->m_id;
    }
    QString name = m_elements.displayName.trimmed();
    if (name.isEmpty())
        name = m_accountEmail.section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty())
        name = QStringLiteral("Guest");
    unsigned int role = VexoSDKUserRole_None;
    if (m_starting)
        role = VexoSDKUserRole_Host;
    else if (m_spec.webinar)
        role = m_elements.webinarToken.isEmpty() ? VexoSDKUserRole_Attendee : VexoSDKUserRole_Panelist;
    auto me = addParticipant(name, role, true);
    me->m_email = m_elements.participantId;
    // An attendee is always muted; mute-on-entry spares only the host. With autoJoinVoip off the
    // audio is None, whatever these give.
    const bool muted = m_elements.isNoAuido || m_settings.muteMicWhenJoin
                       || (m_muteOnEntry && role != VexoSDKUserRole_Host) || role == VexoSDKUserRole_Attendee;
    me->m_audioStatus = m_settings.autoJoinVoip ? (muted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted)
                                                : VexoSDKAudioStatus_None;
    me->m_videoOn = !m_elements.isNoVideo && !m_settings.videoOffWhenJoin && role != VexoSDKUserRole_Attendee;
    m_selfID = me->m_id;
    ids << me->m_id;

    ensureWindow();
    // The status is queued before onUserJoin, so the delegate sees "in meeting" first.
    setStatus(VexoSDKMeetingStatus_InMeeting);
    notify(&VexoSDKMeetingActionControllerDelegate::onUserJoin, ids);
    if (m_script.demoMode)
        meetingStep(1500, [this] { addDemoParticipants(); });
}

void VexoSDKEngine::addDemoParticipants()
{
    // Guards against the meeting having left "in meeting" (for example, reconnecting) when the
    // demo step runs.
    if (!inMeeting())
        return;
    RemoteOptions a;
    a.videoOn = true;
    remoteJoin(QStringLiteral("Alice Chen"), a);
    RemoteOptions b;
    b.audioMuted = true;
    remoteJoin(QStringLiteral("Bruno Silva"), b);
}

VexoSDKError VexoSDKEngine::leaveMeeting(int cmd)
{
    if (auto rc = require("leaveMeetingWithCmd"))
        return rc;
    if (cmd != VexoSDKLeaveMeetingCmd_Leave && cmd != VexoSDKLeaveMeetingCmd_End)
        return VexoSDKError_InvalidParameter;
    // Disconnecting is excluded so a second leave while the first is under way fails; connecting,
    // waiting for the host or in the waiting room can still be left.
    if (!busy() || m_status == VexoSDKMeetingStatus_Disconnecting)
        return VexoSDKError_WrongUsage;
    // Ending needs the meeting proper and the host role; a co-host or a joiner still waiting gets
    // NoPermission.
    if (cmd == VexoSDKLeaveMeetingCmd_End && (!inMeeting() || !selfIsHost()))
        return VexoSDKError_NoPermission;
    ++m_meetingSeq;  // drops queued steps of the connection
    // The number is taken before the meeting ends; endedFor stays empty for a plain leave.
    m_lastOwnLeave = VexoSDKOwnLeave{cmd, meetingProperty(VexoSDKMeetingProperty_MeetingNumber), {}};
    if (cmd == VexoSDKLeaveMeetingCmd_End) {
        // The meeting ends for everyone: the remote participants are out of it with the host.
        for (unsigned int id : participantIDs())
            if (id != m_selfID)
                m_lastOwnLeave.endedFor << id;
    }
    setStatus(VexoSDKMeetingStatus_Disconnecting);
    // The meeting ends 300 ms later with no error and no reason.
    meetingStep(300, [this] { finishMeeting(0, VexoSDKEndMeetingReason_None); });
    return VexoSDKError_Success;
}

void VexoSDKEngine::finishMeeting(unsigned int error, unsigned int reason)
{
    ++m_meetingSeq;
    // Teardown order: recording, own share, live stream, then the participants, so each callback
    // is queued before the final Ended status.
    if (m_recording)
        stopRecordingInternal();
    // The m_selfID check stops a sharing id of 0 from matching before any own participant exists;
    // a remote share ends silently.
    if (m_sharingUser == m_selfID && m_selfID)
        notify(&VexoSDKASControllerDelegate::onSharingStatus, VexoSDKShareStatus_SelfEnd, m_selfID);
    m_sharingUser = 0;
    if (m_liveStatus == VexoSDKLiveStreamStatus_InProgress || m_liveStatus == VexoSDKLiveStreamStatus_Connecting) {
        m_liveStatus = VexoSDKLiveStreamStatus_Ended;
        notify(&VexoSDKLiveStreamHelperDelegate::onLiveStreamStatusChange, VexoSDKLiveStreamStatus_Ended);
    }
    // Marking every participant gone lets holders of a user pointer see that it left.
    for (auto &u : m_participants)
        u->m_gone = true;
    for (auto &u : m_waitingRoom)
        u->m_gone = true;
    clearParticipants();
    m_waitingRoom.clear();
    m_calloutPending = false;
    closeWindow();
    setStatus(VexoSDKMeetingStatus_Ended, error, reason);
    // Reset after setStatus(); the queued delegate calls run later and see 0.
    m_selfID = 0;
}

int VexoSDKEngine::connectionQuality(int component, bool sending) const
{
    // Components run from 1 to 3 (row 0 of m_quality is unused); outside a meeting every value
    // reads Unknown.
    if (component < 1 || component > 3 || !inMeeting())
        return VexoSDKConnectionQuality_Unknown;
    return m_quality[component][sending ? 1 : 0];
}

void VexoSDKEngine::setConnectionQuality(int component, bool sending, int value)
{
    // Out-of-range components are ignored; a value set outside a meeting is kept and reads back
    // once a meeting is under way.
    if (component < 1 || component > 3)
        return;
    m_quality[component][sending ? 1 : 0] = value;
    emit stateChanged();
}
