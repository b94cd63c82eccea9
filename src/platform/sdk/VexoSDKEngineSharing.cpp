// The engine's screen sharing: one sharer at a time; a new share ends the current one.

#include "platform/sdk/VexoSDKEngine.h"

// Ends whoever shares now before storing the new sharer, so delegates get the old sharer's end
// status before the new begin status; given the current sharer's own ID, the share ends and then
// starts again.
void VexoSDKEngine::beginShareOf(unsigned int userID)
{
    endShareOf(m_sharingUser);
    m_sharingUser = userID;
    emit stateChanged();
    notify(&VexoSDKASControllerDelegate::onSharingStatus,
           userID == m_selfID ? VexoSDKShareStatus_SelfBegin : VexoSDKShareStatus_OtherBegin, userID);
}

void VexoSDKEngine::endShareOf(unsigned int userID)
{
    // Zero means nobody shares, so ending user 0, or anyone but the current sharer, does nothing
    // and sends no notice.
    if (m_sharingUser != userID || userID == 0)
        return;
    m_sharingUser = 0;
    const int status = userID == m_selfID ? VexoSDKShareStatus_SelfEnd : VexoSDKShareStatus_OtherEnd;
    emit stateChanged();
    notify(&VexoSDKASControllerDelegate::onSharingStatus, status, userID);
}

VexoSDKError VexoSDKEngine::startSelfShare(unsigned int displayID)
{
    if (auto rc = require("startMonitorShare", InMeeting))
        return rc;
    Q_UNUSED(displayID);
    auto me = self();
    // A missing self entry or the attendee role refuses the share before any state changes.
    if (!me || me->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_NoPermission;
    if (m_sharingUser == m_selfID)
        return VexoSDKError_AlreadyInProgress;
    beginShareOf(m_selfID);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopSelfShare()
{
    if (auto rc = require("stopShare", InMeeting))
        return rc;
    if (m_sharingUser == 0 || m_sharingUser != m_selfID)
        return VexoSDKError_WrongUsage;
    endShareOf(m_selfID);
    return VexoSDKError_Success;
}
