// The engine's waiting room on the host's side: who waits, admitting, sending back.

#include "platform/sdk/VexoSDKEngine.h"

#include <algorithm>

using WaitingRoomDelegate = VexoSDKWaitingRoomDelegate;
using ActionDelegate = VexoSDKMeetingActionControllerDelegate;

QList<unsigned int> VexoSDKEngine::waitingRoomIDs() const { return idsOf(m_waitingRoom); }

QList<unsigned int> VexoSDKEngine::waitingRoomIDs(int limit) const { return idsOf(m_waitingRoom, limit); }

VexoSDKUserInfoPtr VexoSDKEngine::waitingRoomUser(unsigned int userID) const { return findIn(m_waitingRoom, userID); }

// Moves a waiting user into the participant list: the user is removed from the waiting room,
// flagged out of it and listed, and the waiting-room leave notice goes out before the join notice.
VexoSDKError VexoSDKEngine::admitToMeeting(unsigned int userID)
{
    if (auto rc = require("admitToMeeting", InMeeting | Privileged))
        return rc;
    auto u = waitingRoomUser(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    m_waitingRoom.erase(std::find(m_waitingRoom.begin(), m_waitingRoom.end(), u));
    u->m_inWaitingRoom = false;
    listParticipant(u);
    emit stateChanged();
    notify(&WaitingRoomDelegate::onUserLeftWaitingRoom, userID);
    notify(&ActionDelegate::onUserJoin, QList<unsigned int>{userID});
    return VexoSDKError_Success;
}

// Reverses admitToMeeting: require looks the user up into u; the user is unlisted, loses any share
// and raised hand, and is appended to the waiting room, so delegates hear the leave before the
// waiting-room join.
VexoSDKError VexoSDKEngine::putInWaitingRoom(unsigned int userID)
{
    VexoSDKUserInfoPtr u;
    if (auto rc = require("putInWaitingRoom", InMeeting | Privileged | Guest, userID, u))
        return rc;
    unlistParticipant(u);
    if (m_sharingUser == userID)
        endShareOf(userID);
    u->m_inWaitingRoom = true;
    u->m_handRaised = false;
    m_waitingRoom.push_back(u);
    emit stateChanged();
    notify(&ActionDelegate::onUserLeft, QList<unsigned int>{userID});
    notify(&WaitingRoomDelegate::onUserJoinWaitingRoom, userID);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::enableWaitingRoomOnEntry(bool enable)
{
    if (auto rc = require("enableWaitingRoomOnEntry", InMeeting | Privileged))
        return rc;
    // Only the flag is stored; nobody already in the meeting is moved.
    m_waitingRoomOnEntry = enable;
    return VexoSDKError_Success;
}
