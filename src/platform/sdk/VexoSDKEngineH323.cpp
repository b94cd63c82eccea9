// The engine's H.323/SIP call-out: "calling", then the scripted result after 2 s; a successful
// call brings the room system in as a participant.

#include "platform/sdk/VexoSDKEngine.h"

using H323Delegate = VexoSDKH323HelperDelegate;

// Allowed in any meeting state, unlike calloutH323(). Bumping m_calloutSeq makes the step queued
// by calloutH323() return early, so a cancelled call never reports a result, never joins a room
// system and never enters m_callouts.
VexoSDKError VexoSDKEngine::cancelCalloutH323()
{
    if (auto rc = require("cancelCalloutH323"))
        return rc;
    if (!m_calloutPending)
        return VexoSDKError_WrongUsage;
    m_calloutPending = false;
    ++m_calloutSeq;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::calloutH323(const H323DeviceInfo &device)
{
    if (auto rc = require("calloutH323Device", InMeeting))
        return rc;
    if (device.ip.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    // Only one call-out at a time; a finished, failed or cancelled one clears m_calloutPending and
    // frees the slot.
    if (m_calloutPending)
        return VexoSDKError_AlreadyInProgress;
    m_calloutPending = true;
    const quint64 seq = ++m_calloutSeq;
    notify(&H323Delegate::onCalloutStatusReceived, VexoSDKH323CalloutStatus_Calling);
    // The scripted result is read now, so changing the script after this call does not affect the
    // call already ringing.
    const int result = m_script.calloutResult;
    meetingStep(2000, [this, seq, device, result] {
        // Stale if cancelled, if the meeting finished (m_calloutPending cleared), or if a newer
        // call-out took a new sequence number.
        if (!m_calloutPending || seq != m_calloutSeq)
            return;
        m_calloutPending = false;
        m_callouts << std::make_pair(device, result);
        // Keeps the newest kMaxCallouts (100) results; the 101st drops the oldest.
        while (m_callouts.size() > kMaxCallouts)
            m_callouts.removeFirst();
        if (result == VexoSDKH323CalloutStatus_Success) {
            RemoteOptions o;
            o.h323 = true;
            o.videoOn = true;
            // The device name wins over its address: a device named "Room" joins as "HD_Room",
            // with video on and the h323 flag set.
            remoteJoin(QStringLiteral("HD_") + (device.name.isEmpty() ? device.ip : device.name), o);
        }
        // notifyNow, not notify: this step already runs queued, so the status goes out at once,
        // after the participant joined.
        notifyNow(&H323Delegate::onCalloutStatusReceived, result);
    });
    return VexoSDKError_Success;
}
