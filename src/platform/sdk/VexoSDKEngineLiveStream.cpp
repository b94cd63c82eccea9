// The engine's live stream to a custom service: connecting, then the scripted result.

#include "platform/sdk/VexoSDKEngine.h"

using LiveDelegate = VexoSDKLiveStreamHelperDelegate;

namespace {
// Connecting counts as streaming too, so a second start during the 1 s connect fails and stop
// works during it.
bool streaming(int status)
{
    return status == VexoSDKLiveStreamStatus_InProgress || status == VexoSDKLiveStreamStatus_Connecting;
}
}  // namespace

// Const, so this uses the require() overload without a forced failure; startLiveStream() calls it
// after its own forced-failure check.
VexoSDKError VexoSDKEngine::canStartLiveStream() const
{
    if (auto rc = require(InMeeting | Host))
        return rc;
    if (streaming(m_liveStatus))
        return VexoSDKError_AlreadyInProgress;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::startLiveStream(const QString &url, const QString &key, const QString &broadcastURL)
{
    if (auto rc = require("startLiveStreamByURL"))
        return rc;
    if (auto rc = canStartLiveStream())
        return rc;
    // Checked only after the meeting and host checks, so a participant gets NoPermission even with
    // empty addresses.
    if (url.trimmed().isEmpty() || key.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    // Recorded only for a start that passed every check.
    m_lastLiveStream = QStringList{url, key, broadcastURL};
    m_liveStatus = VexoSDKLiveStreamStatus_Connecting;
    emit stateChanged();
    notify(&LiveDelegate::onLiveStreamStatusChange, VexoSDKLiveStreamStatus_Connecting);
    // Read now, not when the step runs; without a scripted result the stream goes to InProgress.
    const int result = m_script.liveStreamResult.value_or(VexoSDKLiveStreamStatus_InProgress);
    meetingStep(1000, [this, result] {
        // A stop during the connect sets Ended, and the step then reports nothing.
        if (m_liveStatus != VexoSDKLiveStreamStatus_Connecting)
            return;
        m_liveStatus = result;
        emit stateChanged();
        notifyNow(&LiveDelegate::onLiveStreamStatusChange, result);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopLiveStream()
{
    if (auto rc = require("stopLiveStream"))
        return rc;
    // Ended or None fails here, so a stream can be stopped only once; after Ended a new start is
    // allowed again.
    if (!streaming(m_liveStatus))
        return VexoSDKError_WrongUsage;
    m_liveStatus = VexoSDKLiveStreamStatus_Ended;
    emit stateChanged();
    notify(&LiveDelegate::onLiveStreamStatusChange, VexoSDKLiveStreamStatus_Ended);
    return VexoSDKError_Success;
}
