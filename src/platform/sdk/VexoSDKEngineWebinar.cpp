// The engine's webinar: attendees and panelists, who may talk, start video and chat.

#include "platform/sdk/VexoSDKEngine.h"

using WebinarDelegate = VexoSDKWebinarControllerDelegate;

// Returns a copy of the webinar status taken at call time, so later changes don't show in it;
// outside a webinar the result is null.
std::shared_ptr<const VexoSDKWebinarMeetingStatus> VexoSDKEngine::webinarStatus() const
{
    if (require(Webinar))
        return nullptr;
    return std::make_shared<VexoSDKWebinarMeetingStatus>(*m_webinar);
}

// Scans the listed participants in order and keeps those whose role is attendee.
QList<unsigned int> VexoSDKEngine::attendeeIDs() const
{
    QList<unsigned int> ids;
    for (const auto &u : m_participants)
        if (u->m_role == VexoSDKUserRole_Attendee)
            ids << u->m_id;
    return ids;
}

VexoSDKError VexoSDKEngine::promoteAttendee(unsigned int userID) { return changeWebinarRole(userID, true); }

VexoSDKError VexoSDKEngine::depromotePanelist(unsigned int userID) { return changeWebinarRole(userID, false); }

// Shared by promote and depromote: the user must hold the role being left (Attendee to promote,
// Panelist to demote), else the call returns InvalidParameter and nothing changes.
VexoSDKError VexoSDKEngine::changeWebinarRole(unsigned int userID, bool promote)
{
    VexoSDKUserInfoPtr u;
    if (auto rc = require(promote ? "PromoteAttendee2Panelist" : "DepromotePanelist2Attendee", Webinar | Privileged,
                          userID, u))
        return rc;
    if (u->m_role != (promote ? VexoSDKUserRole_Attendee : VexoSDKUserRole_Panelist))
        return VexoSDKError_InvalidParameter;
    applyWebinarRole(u, promote);
    emit stateChanged();
    // Each result notice carries 0u; the user info update that follows names the changed user.
    notify(promote ? &WebinarDelegate::onPromoteAttendee2PanelistResultNoti
                   : &WebinarDelegate::onDepromotePanelist2AttendeeResultNoti,
           0u);
    notify(&VexoSDKMeetingActionControllerDelegate::onUserInfoUpdate, userID);
    return VexoSDKError_Success;
}

// Sets the role and the attendee flag together; a demoted user also has video turned off and audio
// muted.
void VexoSDKEngine::applyWebinarRole(const VexoSDKUserInfoPtr &u, bool panelist)
{
    u->m_role = panelist ? VexoSDKUserRole_Panelist : VexoSDKUserRole_Attendee;
    u->m_webinarAttendee = !panelist;
    u->m_canTalk = false;  // an attendee talks only when allowed again; a panelist needs no leave
    if (!panelist) {
        u->m_videoOn = false;
        u->m_audioStatus = VexoSDKAudioStatus_Muted;
    }
}

// Only attendees can be allowed or refused talk; refusing also mutes, and the notice carries the
// resulting muted state.
VexoSDKError VexoSDKEngine::setAttendeeTalk(unsigned int userID, bool allow)
{
    if (auto rc = require(allow ? "AllowAttendeeTalk" : "DisallowAttendeeTalk", Webinar | Privileged))
        return rc;
    if (!m_webinar->supportAttendeeTalk)
        return VexoSDKError_Unsupported;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    if (u->m_role != VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    u->m_canTalk = allow;
    if (!allow)
        u->m_audioStatus = VexoSDKAudioStatus_Muted;
    emit stateChanged();
    notify(&WebinarDelegate::onAttendeeAudioStatusNoti, userID, allow, u->isAudioMuted());
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setPanelistStartVideo(bool allow)
{
    if (auto rc = require(allow ? "AllowPanelistStartVideo" : "DisallowPanelistStartVideo", Webinar | Privileged))
        return rc;
    // Stored in the shared webinar status and announced; no user's state changes here.
    m_webinar->allowPanelistStartVideo = allow;
    notify(allow ? &WebinarDelegate::onAllowPanelistStartVideoNoti : &WebinarDelegate::onDisAllowPanelistStartVideoNoti);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setAttendeeChat(bool allow)
{
    if (auto rc = require(allow ? "AllowAttendeeChat" : "DisallowAttendeeChat", Webinar | Privileged))
        return rc;
    m_webinar->allowAttendeeChat = allow;
    notify(allow ? &WebinarDelegate::onAllowAttendeeChatStatusChangedNoti
                 : &WebinarDelegate::onDisAllowAttendeeChatStatusChangedNoti);
    return VexoSDKError_Success;
}

// Applies a talk decision to the local user; returns false when there is no self entry, no
// webinar, or the user is not an attendee.
bool VexoSDKEngine::remoteSetSelfTalk(bool allow)
{
    auto me = self();
    if (!me || !m_webinar || me->m_role != VexoSDKUserRole_Attendee)
        return false;
    me->m_canTalk = allow;
    if (!allow)
        me->m_audioStatus = VexoSDKAudioStatus_Muted;
    emit stateChanged();
    notify(allow ? &WebinarDelegate::onSelfAllowTalkNoti : &WebinarDelegate::onSelfDisallowTalkNoti);
    return true;
}

bool VexoSDKEngine::remotePromoteSelf(bool promote)
{
    auto me = self();
    if (!me || !m_webinar)
        return false;
    // promote must be true exactly for an attendee and false for anyone else, so a repeated
    // promote or demote returns false.
    if (promote != (me->m_role == VexoSDKUserRole_Attendee))
        return false;
    applyWebinarRole(me, promote);
    setStatus(promote ? VexoSDKMeetingStatus_WebinarPromote : VexoSDKMeetingStatus_WebinarDepromote);
    // The promote or demote status holds for one step of 500, after which meetingStep sets the
    // status back to InMeeting.
    meetingStep(500, [this] { setStatus(VexoSDKMeetingStatus_InMeeting); });
    return true;
}
