// The remote side the driver plays: other participants, the remote host acting on the own
// participant, the waiting room's arrivals, questions. (The webinar's remote steps live with the
// webinar, the connection quality with the meeting.)

#include "platform/sdk/VexoSDKEngine.h"

#include "platform/Clock.h"

#include <algorithm>

using ActionDelegate = VexoSDKMeetingActionControllerDelegate;

// ---- arriving and leaving ----
unsigned int VexoSDKEngine::remoteJoin(const QString &name, const RemoteOptions &options)
{
    // A return of 0 means nobody joined, either because there is no meeting or because the
    // participant cap is reached.
    if (!inMeeting() || int(m_participants.size()) >= kMaxParticipants)
        return 0;
    unsigned int role = options.role;
    // Existing hosts are demoted to ordinaryRole before the new one is added, so only one host
    // remains.
    if (role == VexoSDKUserRole_Host) {
        // A second host takes over: the previous one becomes an ordinary participant.
        for (auto &u : m_participants)
            if (u->m_role == VexoSDKUserRole_Host)
                u->m_role = ordinaryRole();
    }
    // During a webinar, a joiner with no role becomes an attendee.
    if (role == VexoSDKUserRole_None && m_webinar)
        role = VexoSDKUserRole_Attendee;
    // The waiting room takes everyone except hosts and co-hosts. In that case the email, audio,
    // video and h323 options are not applied.
    if (m_waitingRoomOnEntry && role != VexoSDKUserRole_Host && role != VexoSDKUserRole_CoHost)
        return remoteJoinWaitingRoom(name);
    auto u = addParticipant(name, role, false);
    u->m_email = options.email;
    u->m_audioStatus = options.audioMuted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
    // Attendees never start with video on, whatever the options say.
    u->m_videoOn = options.videoOn && role != VexoSDKUserRole_Attendee;
    u->m_h323 = options.h323;
    const unsigned int id = u->m_id;
    emit stateChanged();
    notify(&ActionDelegate::onUserJoin, QList<unsigned int>{id});
    if (role == VexoSDKUserRole_Host)
        notify(&ActionDelegate::onHostChange, id);
    return id;
}

// Joins are batched: everyone gets the default role and starts muted, and one onUserJoin carries
// all ids. The waiting room is bypassed, and the loop stops at the cap, so fewer ids than names
// may come back.
QList<unsigned int> VexoSDKEngine::remoteJoinMany(const QStringList &names)
{
    QList<unsigned int> ids;
    if (!inMeeting())
        return ids;
    const unsigned int role = m_webinar ? VexoSDKUserRole_Attendee : VexoSDKUserRole_None;
    for (const QString &name : names) {
        if (int(m_participants.size()) >= kMaxParticipants)
            break;
        auto u = addParticipant(name, role, false);
        u->m_audioStatus = VexoSDKAudioStatus_Muted;
        ids << u->m_id;
    }
    if (ids.isEmpty())
        return ids;
    emit stateChanged();
    notify(&ActionDelegate::onUserJoin, ids);
    return ids;
}

QList<unsigned int> VexoSDKEngine::remoteLeaveMany(const QList<unsigned int> &userIDs)
{
    QList<unsigned int> gone;
    bool hostLeft = false;
    for (unsigned int id : userIDs) {
        auto u = user(id);
        // Unknown ids and the own participant are skipped.
        if (!u || u->m_self)
            continue;
        hostLeft = hostLeft || u->isHost();
        dropParticipant(u, true);
        gone << id;
    }
    if (gone.isEmpty())
        return gone;
    compactParticipants();
    emit stateChanged();
    notify(&ActionDelegate::onUserLeft, gone);
    // After a host leaves, the first remaining non-attendee in join order becomes host; this can
    // be the own participant.
    if (hostLeft) {
        auto next = std::find_if(m_participants.begin(), m_participants.end(),
                                 [](const VexoSDKUserInfoPtr &p) { return p->m_role != VexoSDKUserRole_Attendee; });
        if (next != m_participants.end()) {
            (*next)->m_role = VexoSDKUserRole_Host;
            notify(&ActionDelegate::onHostChange, (*next)->m_id);
        }
    }
    return gone;
}

unsigned int VexoSDKEngine::remoteJoinWaitingRoom(const QString &name)
{
    // Waiting-room users are never added to m_participants or the id map, and they have their own
    // cap.
    if (!inMeeting() || int(m_waitingRoom.size()) >= kMaxParticipants)
        return 0;
    auto u = newUser(name);
    u->m_inWaitingRoom = true;
    m_waitingRoom.push_back(u);
    emit stateChanged();
    notify(&VexoSDKWaitingRoomDelegate::onUserJoinWaitingRoom, u->m_id);
    return u->m_id;
}

bool VexoSDKEngine::remoteLeave(unsigned int userID)
{
    auto u = user(userID);
    // The own participant cannot leave this way; that id falls through to the waiting-room lookup.
    if (u && !u->m_self) {
        const bool wasHost = u->isHost();
        removeParticipant(userID, true);
        if (wasHost) {
            // The meeting hands the host role to the first remaining participant.
            auto next = std::find_if(m_participants.begin(), m_participants.end(),
                                     [](const VexoSDKUserInfoPtr &p) { return p->m_role != VexoSDKUserRole_Attendee; });
            if (next != m_participants.end()) {
                (*next)->m_role = VexoSDKUserRole_Host;
                notify(&ActionDelegate::onHostChange, (*next)->m_id);
            }
        }
        return true;
    }
    auto waiting = waitingRoomUser(userID);
    if (!waiting)
        return false;
    waiting->m_gone = true;
    m_waitingRoom.erase(std::find(m_waitingRoom.begin(), m_waitingRoom.end(), waiting));
    emit stateChanged();
    notify(&VexoSDKWaitingRoomDelegate::onUserLeftWaitingRoom, userID);
    return true;
}

// ---- what other participants do ----
bool VexoSDKEngine::remoteSetAudio(unsigned int userID, bool muted)
{
    auto u = otherParticipant(userID);
    const int s = muted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
    if (u && u->m_audioStatus != s) {
        u->m_audioStatus = s;
        emitAudio({VexoSDKUserAudioStatus(userID, s)});
    }
    // The result says whether the user exists and is not oneself, even when the status was already
    // the same.
    return u != nullptr;
}

bool VexoSDKEngine::remoteSetSwitch(unsigned int userID, bool VexoSDKUserInfo::*field, bool value,
                                    void (VexoSDKEngine::*emitChange)(unsigned int, bool))
{
    auto u = otherParticipant(userID);
    // The member pointer picks the flag. For example, remoteSetVideo(id, true) sets m_videoOn and
    // calls emitVideo only if it was false.
    if (u && (*u).*field != value) {
        (*u).*field = value;
        (this->*emitChange)(userID, value);
    }
    return u != nullptr;
}

bool VexoSDKEngine::remoteSetVideo(unsigned int userID, bool on)
{
    return remoteSetSwitch(userID, &VexoSDKUserInfo::m_videoOn, on, &VexoSDKEngine::emitVideo);
}

bool VexoSDKEngine::remoteRaiseHand(unsigned int userID, bool raise)
{
    return remoteSetSwitch(userID, &VexoSDKUserInfo::m_handRaised, raise, &VexoSDKEngine::emitHand);
}

bool VexoSDKEngine::remoteStartShare(unsigned int userID)
{
    if (!otherParticipant(userID))
        return false;
    // A share starts only if this user is not already the sharer; a repeated call still returns
    // true.
    if (m_sharingUser != userID)
        beginShareOf(userID);
    return true;
}

bool VexoSDKEngine::remoteStopShare(unsigned int userID)
{
    // Only the current sharer's share can be stopped. Id 0 and the own id are refused.
    if (userID == 0 || m_sharingUser != userID || userID == m_selfID)
        return false;
    endShareOf(userID);
    return true;
}

bool VexoSDKEngine::remoteTakeHost(unsigned int userID)
{
    auto u = user(userID);
    // Unlike the other remote actions, this also accepts the own participant. Every other host is
    // demoted to ordinaryRole.
    if (!u || u->m_role == VexoSDKUserRole_Attendee)
        return false;
    for (auto &p : m_participants)
        if (p != u && p->m_role == VexoSDKUserRole_Host)
            p->m_role = ordinaryRole();
    u->m_role = VexoSDKUserRole_Host;
    emit stateChanged();
    notify(&ActionDelegate::onHostChange, userID);
    return true;
}

bool VexoSDKEngine::remoteSetCoHost(unsigned int userID, bool coHost)
{
    auto u = user(userID);
    // Hosts and attendees are refused. A user already in the requested role is still notified.
    if (!u || u->m_role == VexoSDKUserRole_Host || u->m_role == VexoSDKUserRole_Attendee)
        return false;
    u->m_role = coHost ? VexoSDKUserRole_CoHost : ordinaryRole();
    emit stateChanged();
    notify(&ActionDelegate::onCoHostChange, userID);
    return true;
}

bool VexoSDKEngine::remoteSpotlight(unsigned int userID, bool on)
{
    auto u = user(userID);
    if (!u)
        return false;
    for (auto &p : m_participants) {
        // Turning spotlight on gives it to the target and removes it from everyone else. Turning
        // it off clears only the target; the others keep theirs.
        const bool want = p == u ? on : (on ? false : p->m_spotlight);
        if (p->m_spotlight != want) {
            p->m_spotlight = want;
            emitSpotlight(p->m_id, want);
        }
    }
    emit stateChanged();
    return true;
}

bool VexoSDKEngine::remoteSendChat(unsigned int fromID, const QString &text, bool toSelfOnly)
{
    auto u = otherParticipant(fromID);
    if (!u || text.isEmpty())
        return false;
    VexoSDKChatInfo chat;
    chat.senderUserID = fromID;
    chat.senderDisplayName = u->m_name;
    // A private message is addressed to the own id with type ToUser; otherwise the receiver is 0
    // and the type is ToAll.
    chat.receiverUserID = toSelfOnly ? m_selfID : 0;
    chat.content = text;
    chat.chatType = toSelfOnly ? VexoSDKChatType_ToUser : VexoSDKChatType_ToAll;
    chat.timeMs = Clock::instance().nowMs();
    keepChat(chat);
    notify(&ActionDelegate::onChatMessageNotification, chat);
    return true;
}

void VexoSDKEngine::addQuestion(const QString &sender, const QString &text)
{
    QVariantMap q;
    // Question ids come from a counter that only increases, stored as strings. Once there are more
    // than kMaxQuestions, the oldest are removed, and their ids are not reused.
    q.insert(QStringLiteral("questionID"), QString::number(m_nextQuestion++));
    q.insert(QStringLiteral("senderName"), sender);
    q.insert(QStringLiteral("text"), text);
    q.insert(QStringLiteral("timeMs"), Clock::instance().nowMs());
    q.insert(QStringLiteral("answered"), false);
    m_questions << q;
    while (m_questions.size() > kMaxQuestions)
        m_questions.removeFirst();
}

// ---- the remote host and the service acting on the own participant ----
bool VexoSDKEngine::remoteAdmitSelf()
{
    // Admission works only while the own status is InWaitingRoom.
    if (m_status != VexoSDKMeetingStatus_InWaitingRoom)
        return false;
    enterMeeting();
    return true;
}

bool VexoSDKEngine::remoteHostStarts()
{
    if (m_status != VexoSDKMeetingStatus_WaitingForHost)
        return false;
    m_spec.hostPresent = true;
    // When the host arrives, the own participant goes to the waiting room if the meeting uses one,
    // and straight into the meeting otherwise.
    if (m_spec.waitingRoom)
        setStatus(VexoSDKMeetingStatus_InWaitingRoom);
    else
        enterMeeting();
    return true;
}

bool VexoSDKEngine::remoteEndMeeting()
{
    // Ending is ignored when nothing is running or the meeting is already disconnecting.
    if (!busy() || m_status == VexoSDKMeetingStatus_Disconnecting)
        return false;
    finishMeeting(0, VexoSDKEndMeetingReason_EndByHost);
    return true;
}

bool VexoSDKEngine::remoteRemoveSelf()
{
    if (!inMeeting())
        return false;
    finishMeeting(0, VexoSDKEndMeetingReason_KickByHost);
    return true;
}

bool VexoSDKEngine::remoteAskSelfUnmute()
{
    if (!inMeeting())
        return false;
    notify(&ActionDelegate::onHostAskUnmute);
    return true;
}

bool VexoSDKEngine::remoteMuteSelf()
{
    auto me = self();
    if (!me)
        return false;
    // Muting needs only an own participant, not a running meeting, and it emits only when the
    // status changes.
    if (me->m_audioStatus != VexoSDKAudioStatus_MutedByHost) {
        me->m_audioStatus = VexoSDKAudioStatus_MutedByHost;
        emitAudio({VexoSDKUserAudioStatus(me->m_id, VexoSDKAudioStatus_MutedByHost)});
    }
    return true;
}

bool VexoSDKEngine::remoteReconnect()
{
    if (!inMeeting())
        return false;
    // The status goes to Reconnecting, then back to InMeeting after the 1000 step passed to
    // meetingStep.
    setStatus(VexoSDKMeetingStatus_Reconnecting);
    meetingStep(1000, [this] { setStatus(VexoSDKMeetingStatus_InMeeting); });
    return true;
}
