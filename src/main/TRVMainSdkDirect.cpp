/*
 * Connects the main window to the meeting SDK by putting itself in as the SDK's auth and
 * meeting-service delegate, keeping the delegate it displaced and passing each callback first to
 * that delegate, then to the registered window controllers. Delegates are chained lazily, on the
 * first observer registration or sdkAuth call, and repeated chaining is harmless. Authorisation,
 * email sign-in, leaving and the meeting-status query go through the login manager's SDK port;
 * sdkAuth, isAuthorized and the meeting UI delegate use the SDK's services directly.
 */
#include "main/TRVMainSdkDirect.h"

#include "main/TRVMainWindowController.h"

#include "core/TRVLoginManager.h"
#include "platform/sdk/VexoSDK.h"

void TRVMainSdkDirect::chainAuth()
{
    VexoSDKAuthService *auth = VexoSDK::sharedSDK().getAuthService();
    // Without this check a second call would record this object as its own previous delegate, and
    // every callback would then be passed back to itself without end.
    if (!auth || auth->delegate() == this)
        return;
    m_prevAuth = auth->delegate();
    // A null guard blocks the relay: the QPointer clears when the previous delegate is destroyed,
    // and a delegate that is not a QObject gives a null guard from the start, so it is never
    // called back.
    m_prevAuthGuard = dynamic_cast<QObject *>(m_prevAuth);
    auth->setDelegate(this);
}

void TRVMainSdkDirect::chainMeeting()
{
    VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService();
    if (!meeting || meeting->delegate() == this)
        return;
    m_prevMeeting = meeting->delegate();
    m_prevMeetingGuard = dynamic_cast<QObject *>(m_prevMeeting);
    meeting->setDelegate(this);
}

void TRVMainSdkDirect::authorizeSDK() { TRVLoginManager::sharedManager().sdkPort().authorizeSDK(); }

void TRVMainSdkDirect::addSDKAuthObserver(TRVMainWindowController *controller)
{
    chainAuth();
    m_authObservers.add(controller);
}

bool TRVMainSdkDirect::isAuthorized() const
{
    const VexoSDKAuthService *auth = VexoSDK::sharedSDK().getAuthService();
    return auth && auth->isAuthorized();
}

void TRVMainSdkDirect::sdkAuth(const QString &appKey, const QString &appSecret)
{
    chainAuth();
    if (VexoSDKAuthService *auth = VexoSDK::sharedSDK().getAuthService())
        auth->sdkAuth(appKey, appSecret);
}

void TRVMainSdkDirect::sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe)
{
    TRVLoginManager::sharedManager().sdkPort().sdkLoginWithEmail(email, password, rememberMe);
}

void TRVMainSdkDirect::addSDKMeetingStatusObserver(TRVMainWindowController *controller)
{
    chainMeeting();
    m_statusObservers.add(controller);
}

// Does nothing when the SDK has no meeting service or UI controller yet.
void TRVMainSdkDirect::setMeetingUIDelegate(TRVMainWindowController *controller)
{
    if (VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService())
        if (VexoSDKMeetingUIController *ui = meeting->getMeetingUIController())
            ui->setDelegate(controller);
}

bool TRVMainSdkDirect::hasMeetingInfo() const { return TRVLoginManager::sharedManager().sdkPort().meetingStatus() == 3; }

void TRVMainSdkDirect::leaveMeetingWithCmd(int cmd) { TRVLoginManager::sharedManager().sdkPort().leaveMeetingWithCmd(cmd); }

void TRVMainSdkDirect::onVexoSDKAuthReturn(VexoSDKAuthError returnValue)
{
    // The previous delegate hears each result before the observers, so the session manager's port
    // has updated its state when the window controllers react.
    if (m_prevAuth && m_prevAuthGuard)
        m_prevAuth->onVexoSDKAuthReturn(returnValue);
    m_authObservers.forEach([&](TRVMainWindowController *c) { c->onVexoSDKAuthReturn(int(returnValue)); });
}

void TRVMainSdkDirect::onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason)
{
    if (m_prevAuth && m_prevAuthGuard)
        m_prevAuth->onVexoSDKLogin(loginStatus, reason);
    m_authObservers.forEach([&](TRVMainWindowController *c) { c->onVexoSDKLogin(int(loginStatus), reason); });
}

void TRVMainSdkDirect::onVexoSDKLogout()
{
    // Logout is passed on only to the previous delegate; the observers are not told.
    if (m_prevAuth && m_prevAuthGuard)
        m_prevAuth->onVexoSDKLogout();
}

void TRVMainSdkDirect::onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason)
{
    if (m_prevMeeting && m_prevMeetingGuard)
        m_prevMeeting->onMeetingStatusChange(state, error, reason);
    m_statusObservers.forEach([&](TRVMainWindowController *c) { c->onMeetingStatusChange(state, error, reason); });
}
