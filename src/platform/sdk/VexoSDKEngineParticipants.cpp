// The engine's participants: the list, roles, the action commands, chat, hands and names.

#include "platform/sdk/VexoSDKEngine.h"

#include "platform/Clock.h"

#include <algorithm>

using ActionDelegate = VexoSDKMeetingActionControllerDelegate;

QList<unsigned int> VexoSDKEngine::idsOf(const std::vector<VexoSDKUserInfoPtr> &list, int limit)
{
    // A negative limit takes the whole list; otherwise the count is capped at the list size. For
    // example, with 5 entries, limit 3 gives the first three ids and limit 10 gives all five, in
    // list order.
    const size_t n = limit < 0 ? list.size() : std::min(list.size(), size_t(limit));
    QList<unsigned int> ids;
    ids.reserve(int(n));
    for (size_t i = 0; i < n; ++i)
        ids << list[i]->m_id;
    return ids;
}

VexoSDKUserInfoPtr VexoSDKEngine::findIn(const std::vector<VexoSDKUserInfoPtr> &list, unsigned int userID)
{
    auto it = std::find_if(list.begin(), list.end(), [userID](const VexoSDKUserInfoPtr &u) { return u->m_id == userID; });
    // Id 0 never matches, even if an entry carries it; the result is then nullptr.
    return userID != 0 && it != list.end() ? *it : nullptr;
}

QList<unsigned int> VexoSDKEngine::participantIDs() const { return idsOf(m_participants); }

QList<unsigned int> VexoSDKEngine::participantIDs(int limit) const { return idsOf(m_participants, limit); }

// Lookups go through the id map, not the vector. A participant dropped with unlistLater therefore
// already looks missing here while still sitting in m_participants.
VexoSDKUserInfoPtr VexoSDKEngine::user(unsigned int userID) const { return m_participantByID.value(userID); }

// The vector (join order) and the id map must always be updated together; every add goes through
// here.
void VexoSDKEngine::listParticipant(const VexoSDKUserInfoPtr &u)
{
    m_participants.push_back(u);
    m_participantByID.insert(u->m_id, u);
}

void VexoSDKEngine::unlistParticipant(const VexoSDKUserInfoPtr &u)
{
    // The vector is searched by pointer identity, while the map entry is removed by id whether or
    // not the pointer was found.
    auto it = std::find(m_participants.begin(), m_participants.end(), u);
    if (it != m_participants.end())
        m_participants.erase(it);
    m_participantByID.remove(u->m_id);
}

void VexoSDKEngine::compactParticipants()
{
    // Removes every entry flagged m_gone in one pass. This is the second half of dropParticipant
    // with unlistLater set.
    m_participants.erase(std::remove_if(m_participants.begin(), m_participants.end(),
                                        [](const VexoSDKUserInfoPtr &p) { return p->m_gone; }),
                         m_participants.end());
}

void VexoSDKEngine::clearParticipants()
{
    m_participants.clear();
    m_participantByID.clear();
}

VexoSDKUserInfoPtr VexoSDKEngine::self() const { return user(m_selfID); }

VexoSDKUserInfoPtr VexoSDKEngine::otherParticipant(unsigned int userID) const
{
    auto u = user(userID);
    // Returns null for the own participant, so remote-side actions that use this cannot target
    // oneself.
    return u && !u->m_self ? u : nullptr;
}

bool VexoSDKEngine::privileged() const
{
    auto me = self();
    // Privileged means host or co-host. Every other role, and a missing own participant, count as
    // not privileged.
    return me && (me->m_role == VexoSDKUserRole_Host || me->m_role == VexoSDKUserRole_CoHost);
}

bool VexoSDKEngine::selfIsHost() const
{
    auto me = self();
    return me && me->isHost();
}

unsigned int VexoSDKEngine::ordinaryRole() const
{
    // This is the role given when someone loses host or co-host: Panelist during a webinar, None
    // otherwise.
    return m_webinar ? VexoSDKUserRole_Panelist : VexoSDKUserRole_None;
}

VexoSDKUserInfoPtr VexoSDKEngine::newUser(const QString &name)
{
    auto u = std::make_shared<VexoSDKUserInfo>();
    // Ids advance by 1024 from m_nextID. For example, if m_nextID is 3072, this user gets 3072 and
    // the next one gets 4096. The user is not listed here; callers decide where it goes.
    u->m_id = m_nextID;
    m_nextID += 1024;
    u->m_name = name;
    return u;
}

VexoSDKUserInfoPtr VexoSDKEngine::addParticipant(const QString &name, unsigned int role, bool self)
{
    auto u = newUser(name);
    u->m_role = role;
    u->m_self = self;
    // The attendee flag is set from the role only at creation; later role changes do not update
    // it.
    u->m_webinarAttendee = role == VexoSDKUserRole_Attendee;
    listParticipant(u);
    return u;
}

void VexoSDKEngine::dropParticipant(const VexoSDKUserInfoPtr &u, bool unlistLater)
{
    // The participant is marked gone first. With unlistLater, only the map entry goes and the
    // vector entry waits for compactParticipants, so a batch can drop many and compact once. A
    // participant who was sharing has the share ended too.
    u->m_gone = true;
    if (unlistLater)
        m_participantByID.remove(u->m_id);
    else
        unlistParticipant(u);
    if (m_sharingUser == u->m_id)
        endShareOf(u->m_id);
}

void VexoSDKEngine::removeParticipant(unsigned int userID, bool notifyLeft)
{
    auto u = user(userID);
    // Unknown ids are ignored silently, with no state change and no notification.
    if (!u)
        return;
    dropParticipant(u);
    emit stateChanged();
    if (notifyLeft)
        notify(&ActionDelegate::onUserLeft, QList<unsigned int>{userID});
}

// ---- what changed, told to the views and the action delegate ----
void VexoSDKEngine::emitAudio(const QList<VexoSDKUserAudioStatus> &items)
{
    // An empty list sends nothing, so callers can pass their change list without checking it.
    if (items.isEmpty())
        return;
    emit stateChanged();
    notify(&ActionDelegate::onUserAudioStatusChange, items);
}

void VexoSDKEngine::emitVideo(unsigned int id, bool on)
{
    emit stateChanged();
    notify(&ActionDelegate::onVideoStatusChange, on ? VexoSDKVideoStatus_On : VexoSDKVideoStatus_Off, id);
}

void VexoSDKEngine::emitHand(unsigned int id, bool raised)
{
    emit stateChanged();
    // A hand change sends two notifications, the hand status first and then a user info update.
    notify(&ActionDelegate::onUserHandStatusChange, raised, id);
    notify(&ActionDelegate::onUserInfoUpdate, id);
}

void VexoSDKEngine::emitSpotlight(unsigned int id, bool on)
{
    // No stateChanged is emitted here; callers emit it themselves where they need it.
    notify(&ActionDelegate::onSpotlightVideoUserChange, on, id);
}

void VexoSDKEngine::keepChat(const VexoSDKChatInfo &chat)
{
    m_chats << chat;
    // Once there are more than kMaxChats entries, the oldest are dropped.
    while (m_chats.size() > kMaxChats)
        m_chats.removeFirst();
}

// ---- the action commands ----
VexoSDKError VexoSDKEngine::actionMeeting(int cmd, unsigned int userID, bool onScreen)
{
    if (auto rc = require("actionMeetingWithCmd"))
        return rc;
    Q_UNUSED(onScreen);
    // Meeting-wide switches may be set ahead of a meeting (they apply to the next one).
    switch (cmd) {
    // These four commands only set meeting-wide flags. Outside a meeting anyone may set them;
    // inside a meeting only a host or co-host may.
    case VexoSDKActionCmd_AllowSelfUnmute:
    case VexoSDKActionCmd_DisallowSelfUnmute:
    case VexoSDKActionCmd_MuteOnEntryOn:
    case VexoSDKActionCmd_MuteOnEntryOff:
        if (inMeeting() && !privileged())
            return VexoSDKError_NoPermission;
        if (cmd == VexoSDKActionCmd_AllowSelfUnmute || cmd == VexoSDKActionCmd_DisallowSelfUnmute)
            m_allowSelfUnmute = cmd == VexoSDKActionCmd_AllowSelfUnmute;
        else
            m_muteOnEntry = cmd == VexoSDKActionCmd_MuteOnEntryOn;
        return VexoSDKError_Success;
    default:
        break;
    }
    if (auto rc = require(InMeeting))
        return rc;
    auto me = self();
    if (!me)
        return VexoSDKError_WrongUsage;
    // userID 0 addresses everyone. An id equal to the own id takes the self branches below.
    const bool all = userID == 0;
    const bool toSelf = userID == m_selfID;
    VexoSDKUserInfoPtr target = all ? nullptr : user(userID);
    // An unknown target is an error, except for lock, unlock and lower-all-hands, which never use
    // the target.
    if (!all && !target && cmd != VexoSDKActionCmd_LockMeeting && cmd != VexoSDKActionCmd_UnlockMeeting
        && cmd != VexoSDKActionCmd_LowerAllHands)
        return VexoSDKError_UserNotFound;
    // Whom a command for others reaches: everyone but the own participant and the host, or the target.
    const auto reaches = [&](const VexoSDKUserInfoPtr &u) {
        // With userID 0, co-hosts and others are reached but the host and the own participant are
        // not. Otherwise only the one target is reached.
        return all ? !(u->m_self || u->m_role == VexoSDKUserRole_Host) : u == target;
    };

    switch (cmd) {
    case VexoSDKActionCmd_VideoOff:
    case VexoSDKActionCmd_VideoOn: {
        const bool on = cmd == VexoSDKActionCmd_VideoOn;
        if (toSelf) {
            // Turning one's own video off is always allowed. Turning it on is refused for
            // attendees, and for panelists unless the webinar allows panelists to start video.
            // Notification happens only on an actual change.
            if (on && me->m_role == VexoSDKUserRole_Attendee)
                return VexoSDKError_NoPermission;
            if (on && m_webinar && me->m_role == VexoSDKUserRole_Panelist && !m_webinar->allowPanelistStartVideo)
                return VexoSDKError_NoPermission;
            if (me->m_videoOn != on) {
                me->m_videoOn = on;
                emitVideo(me->m_id, on);
            }
            return VexoSDKError_Success;
        }
        if (auto rc = require(Privileged))
            return rc;
        for (auto &u : m_participants) {
            // Attendees are skipped for both video on and video off when the command addresses
            // others.
            if (!reaches(u) || u->m_role == VexoSDKUserRole_Attendee)
                continue;
            if (u->m_videoOn != on) {
                u->m_videoOn = on;  // simulated participants accept a request at once
                emitVideo(u->m_id, on);
            }
        }
        return VexoSDKError_Success;
    }
    case VexoSDKActionCmd_MuteAudio:
    case VexoSDKActionCmd_UnMuteAudio: {
        const bool mute = cmd == VexoSDKActionCmd_MuteAudio;
        QList<VexoSDKUserAudioStatus> changed;
        if (toSelf) {
            // Restrictions on self-unmute apply only to non-privileged users. An attendee needs
            // m_canTalk, and a user muted by the host needs m_allowSelfUnmute.
            if (!mute && !privileged()) {
                if (me->m_role == VexoSDKUserRole_Attendee && !me->m_canTalk)
                    return VexoSDKError_NoPermission;
                if (!m_allowSelfUnmute && me->m_audioStatus == VexoSDKAudioStatus_MutedByHost)
                    return VexoSDKError_NoPermission;
            }
            const int s = mute ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
            // A status of None counts as a change even when the muted state already matches. This
            // way the first explicit command always stores a concrete status.
            if (me->isAudioMuted() != mute || me->m_audioStatus == VexoSDKAudioStatus_None) {
                me->m_audioStatus = s;
                changed << VexoSDKUserAudioStatus(me->m_id, s);
            }
            emitAudio(changed);
            return VexoSDKError_Success;
        }
        if (auto rc = require(Privileged))
            return rc;
        for (auto &u : m_participants) {
            // Attendees without talk permission can still be muted but are never unmuted by the
            // host.
            if (!reaches(u) || (u->m_role == VexoSDKUserRole_Attendee && !mute && !u->m_canTalk))
                continue;
            if (u->isAudioMuted() == mute && u->m_audioStatus != VexoSDKAudioStatus_None)
                continue;
            // The stored status and the reported status differ. For example, muting with userID 0
            // stores MutedByHost but reports MutedAllByHost. The stored MutedByHost is what later
            // blocks self-unmute when m_allowSelfUnmute is false.
            u->m_audioStatus = mute ? VexoSDKAudioStatus_MutedByHost : VexoSDKAudioStatus_UnMuted;
            const int reported = mute ? (all ? VexoSDKAudioStatus_MutedAllByHost : VexoSDKAudioStatus_MutedByHost)
                                      : (all ? VexoSDKAudioStatus_UnMutedAllByHost : VexoSDKAudioStatus_UnMutedByHost);
            changed << VexoSDKUserAudioStatus(u->m_id, reported);
        }
        emitAudio(changed);
        return VexoSDKError_Success;
    }
    case VexoSDKActionCmd_LockMeeting:
    case VexoSDKActionCmd_UnlockMeeting:
        if (auto rc = require(Privileged))
            return rc;
        m_locked = cmd == VexoSDKActionCmd_LockMeeting;
        emit stateChanged();
        return VexoSDKError_Success;
    case VexoSDKActionCmd_LowerAllHands:
        if (auto rc = require(Privileged))
            return rc;
        // Every raised hand is lowered, including the own participant's and the host's, whatever
        // userID was given.
        for (auto &u : m_participants) {
            if (u->m_handRaised) {
                u->m_handRaised = false;
                emitHand(u->m_id, false);
            }
        }
        return VexoSDKError_Success;
    case VexoSDKActionCmd_SpotlightOn:
    case VexoSDKActionCmd_SpotlightOff: {
        if (auto rc = require(Privileged))
            return rc;
        // Spotlight needs one specific target, so userID 0 is rejected.
        if (all)
            return VexoSDKError_InvalidParameter;
        const bool on = cmd == VexoSDKActionCmd_SpotlightOn;
        // Turning spotlight on first clears it from everyone else, so at most one participant
        // stays spotlighted. Turning it off touches only the target.
        if (on) {
            for (auto &u : m_participants) {
                if (u != target && u->m_spotlight) {
                    u->m_spotlight = false;
                    emitSpotlight(u->m_id, false);
                }
            }
        }
        if (target->m_spotlight != on) {
            target->m_spotlight = on;
            emit stateChanged();
            emitSpotlight(target->m_id, on);
        }
        return VexoSDKError_Success;
    }
    default:
        return VexoSDKError_InvalidParameter;
    }
}

// ---- roles ----
VexoSDKError VexoSDKEngine::makeHost(unsigned int userID)
{
    VexoSDKUserInfoPtr target;
    // The target user comes back through the out-parameter of require.
    if (auto rc = require("makeHost", InMeeting | Host, userID, target))
        return rc;
    auto me = self();
    // Host cannot be handed to oneself or to an attendee. On success the own role drops to None.
    if (target == me || target->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    target->m_role = VexoSDKUserRole_Host;
    me->m_role = VexoSDKUserRole_None;
    emit stateChanged();
    notify(&ActionDelegate::onHostChange, userID);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setCoHost(unsigned int userID, bool coHost)
{
    VexoSDKUserInfoPtr target;
    if (auto rc = require(coHost ? "assignCoHost" : "revokeCoHost", InMeeting | Host, userID, target))
        return rc;
    if (target == self() || target->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    // Asking for the role the target already has returns Success without any notification.
    if (coHost == (target->m_role == VexoSDKUserRole_CoHost))
        return VexoSDKError_Success;
    target->m_role = coHost ? VexoSDKUserRole_CoHost : ordinaryRole();
    emit stateChanged();
    notify(&ActionDelegate::onCoHostChange, userID);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::expelUser(unsigned int userID)
{
    VexoSDKUserInfoPtr target;
    if (auto rc = require("expelUser", InMeeting | Privileged | Guest, userID, target))
        return rc;
    // Expelling reuses removeParticipant with notifyLeft set, so the delegate gets onUserLeft.
    removeParticipant(userID, true);
    return VexoSDKError_Success;
}

// ---- chat, hands, names ----
VexoSDKError VexoSDKEngine::sendChat(const QString &content, unsigned int toUser, int chatType)
{
    if (auto rc = require("sendChat", InMeeting))
        return rc;
    // Content must be non-empty, and chatType must lie between ToAll and ToPanelists. toUser 0
    // means no single receiver.
    if (content.isEmpty() || chatType < VexoSDKChatType_ToAll || chatType > VexoSDKChatType_ToPanelists)
        return VexoSDKError_InvalidParameter;
    if (toUser != 0 && !user(toUser))
        return VexoSDKError_UserNotFound;
    auto me = self();
    // A webinar attendee may chat only when the webinar allows attendee chat.
    if (m_webinar && me && me->m_role == VexoSDKUserRole_Attendee && !m_webinar->allowAttendeeChat)
        return VexoSDKError_NoPermission;
    VexoSDKChatInfo chat;
    chat.senderUserID = m_selfID;
    chat.senderDisplayName = me ? me->m_name : QString();
    chat.receiverUserID = toUser;
    chat.content = content;
    chat.chatType = chatType;
    chat.timeMs = Clock::instance().nowMs();
    // Own messages are only stored; unlike remoteSendChat, no chat notification goes to the
    // delegate.
    keepChat(chat);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::raiseHand(bool raise, unsigned int userID)
{
    VexoSDKUserInfoPtr target;
    if (auto rc = require("raiseHand", InMeeting, userID, target))
        return rc;
    // Another user's hand can only be lowered, and only by a host or co-host. The own hand may be
    // raised or lowered.
    if (!target->m_self && (raise || !privileged()))
        return VexoSDKError_NoPermission;
    if (target->m_handRaised != raise) {
        target->m_handRaised = raise;
        emitHand(userID, raise);
    }
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::allowLocalRecord(bool allow, unsigned int userID)
{
    VexoSDKUserInfoPtr target;
    if (auto rc = require("allowLocalRecord", InMeeting | Host, userID, target))
        return rc;
    // The update is notified only when the permission actually changes.
    if (target->m_canRecord != allow) {
        target->m_canRecord = allow;
        emit stateChanged();
        notify(&ActionDelegate::onUserInfoUpdate, userID);
    }
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::changeUserName(unsigned int userID, const QString &name)
{
    VexoSDKUserInfoPtr target;
    if (auto rc = require("changeUserName", InMeeting, userID, target))
        return rc;
    if (!target->m_self && !privileged())
        return VexoSDKError_NoPermission;
    // The trimmed name must be 1 to 64 characters. For example, "  Team A  " is stored as "Team
    // A", and an all-space name is rejected.
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > 64)
        return VexoSDKError_InvalidParameter;
    target->m_name = n;
    emit stateChanged();
    notify(&ActionDelegate::onUserInfoUpdate, userID);
    return VexoSDKError_Success;
}
