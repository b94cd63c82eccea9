/*
 * Adapts the meeting SDK's singleton to the login port: it sets up and authorises the SDK, signs
 * in and out, and registers itself as the auth, meeting-service and meeting-action delegate so the
 * SDK's callbacks reach the manager. Until addObservers runs, or after the manager is destroyed,
 * the QPointer is null and every callback is dropped. A sign-out during a running meeting leaves
 * the meeting first and completes in finishLogout, reached from the meeting-status callback or a
 * timer.
 */
#include "core/TRVLoginSdkDirect.h"

#include "core/TRVLoginManager.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

void TRVLoginSdkDirect::setUpSDK()
{
    VexoSDK &sdk = VexoSDK::sharedSDK();
    sdk.enableDefaultLog(false, 50);
    sdk.initSDK(false);
}

void TRVLoginSdkDirect::addObservers(TRVLoginManager *manager)
{
    m_manager = manager;
    VexoSDK &sdk = VexoSDK::sharedSDK();
    sdk.getAuthService()->setDelegate(this);
    sdk.getMeetingService()->setDelegate(this);
    sdk.getMeetingService()->getMeetingActionController()->setDelegate(this);
}

void TRVLoginSdkDirect::authorizeSDK()
{
    const Bundle &bundle = Bundle::mainBundle();
    const VexoSDKError err = VexoSDK::sharedSDK().getAuthService()->sdkAuth(
        bundle.infoValue(QStringLiteral("SDK_APP_KEY")).toString(), bundle.infoValue(QStringLiteral("SDK_APP_SECRET")).toString());
    // A non-zero return is only logged; nothing here reports it to the manager.
    if (err != 0)
        TRVLogs::logLevelError(QStringLiteral("sdkAuth refused: %1").arg(int(err)), TRVLogs::TagSDK);
}

void TRVLoginSdkDirect::sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe)
{
    const VexoSDKError err = VexoSDK::sharedSDK().getAuthService()->login(email, password, rememberMe);
    if (err != 0) {
        // The SDK will not answer: report the failure as its callback would.
        TRVLogs::logLevelError(QStringLiteral("SDK login refused: %1").arg(int(err)), TRVLogs::TagSDK);
        // Posted asynchronously so the failure reaches the manager after sdkLoginWithEmail
        // returns, as an SDK callback would, not inside the caller's stack.
        Scheduler::instance().async(this, [this] { onVexoSDKLogin(VexoSDKLoginStatus_Failed, QStringLiteral("refused")); });
    }
}

namespace {
// States in which a meeting still counts as under way, disconnecting and reconnecting included;
// every other status falls to default and allows the SDK sign-out.
bool meetingRuns(unsigned int status)
{
    switch (status) {
    case VexoSDKMeetingStatus_Connecting:
    case VexoSDKMeetingStatus_WaitingForHost:
    case VexoSDKMeetingStatus_InMeeting:
    case VexoSDKMeetingStatus_Disconnecting:
    case VexoSDKMeetingStatus_Reconnecting:
    case VexoSDKMeetingStatus_InWaitingRoom:
        return true;
    default:
        return false;
    }
}
}  // namespace

void TRVLoginSdkDirect::sdklogout()
{
    VexoSDK &sdk = VexoSDK::sharedSDK();
    if (m_logoutAfterLeave)
        return;  // already leaving for a sign-out
    if (meetingRuns(sdk.getMeetingService()->getMeetingStatus())) {
        // The SDK signs out only outside a meeting: leave it, and sign out once it has ended
        // (or after a bounded wait).
        m_logoutAfterLeave = true;
        sdk.getMeetingService()->leaveMeetingWithCmd(0);
        // The timer id is kept so finishLogout can cancel it when the meeting ends first;
        // otherwise the sign-out proceeds anyway after kLeaveWaitMs (10 s).
        m_leaveFallback = Scheduler::instance().after(kLeaveWaitMs, this, [this] {
            m_leaveFallback = 0;
            finishLogout();
        });
        return;
    }
    finishLogout();
}

void TRVLoginSdkDirect::finishLogout()
{
    // Cleared before anything else so that a later status callback or the timer cannot run the
    // sign-out a second time.
    m_logoutAfterLeave = false;
    if (m_leaveFallback)
        Scheduler::instance().cancel(m_leaveFallback);
    m_leaveFallback = 0;
    if (VexoSDK::sharedSDK().getAuthService()->logout() != 0) {
        // Not signed in to the SDK (or it refused): nothing will call back, so finish the
        // sign-out here.
        Scheduler::instance().async(this, [this] { onVexoSDKLogout(); });
    }
}

unsigned int TRVLoginSdkDirect::meetingStatus() const { return VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(); }

void TRVLoginSdkDirect::leaveMeetingWithCmd(int cmd) { VexoSDK::sharedSDK().getMeetingService()->leaveMeetingWithCmd(cmd); }

void TRVLoginSdkDirect::onVexoSDKAuthReturn(VexoSDKAuthError returnValue)
{
    if (m_manager)
        m_manager->onVexoSDKAuthReturn(int(returnValue));
}

void TRVLoginSdkDirect::onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason)
{
    if (m_manager)
        m_manager->onVexoSDKLogin(int(loginStatus), reason);
}

void TRVLoginSdkDirect::onVexoSDKLogout()
{
    if (m_manager)
        m_manager->onVexoSDKLogout();
}

void TRVLoginSdkDirect::onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason)
{
    if (m_manager)
        m_manager->onMeetingStatusChange(state, error, reason);
    // The manager sees the new state first; then a sign-out waiting on this meeting completes as
    // soon as the state no longer counts as running.
    if (m_logoutAfterLeave && !meetingRuns(state))
        finishLogout();
}

void TRVLoginSdkDirect::onUserJoin(const QList<unsigned int> &userIDs)
{
    if (m_manager)
        m_manager->onUserJoin(userIDs);
}
