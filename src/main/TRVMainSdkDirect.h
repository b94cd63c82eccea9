#pragma once
// The main window's default SDK port: the SDK's public API, and the session manager's SDK port
// for the authorisation run and the SDK sign-in. It puts itself in front of the SDK's
// authorisation and meeting-service delegates, passing every callback on to the delegate that was
// there (the session manager's port) and then to its observers, so both hear the results.

#include "main/TRVMainWindowPorts.h"

#include "platform/WeakObserverList.h"
#include "platform/sdk/VexoSDKDelegates.h"

#include <QObject>

class TRVMainSdkDirect final : public QObject,
                               public TRVMainSdkPort,
                               public VexoSDKAuthDelegate,
                               public VexoSDKMeetingServiceDelegate
{
    Q_OBJECT
public:
    void authorizeSDK() override;
    void addSDKAuthObserver(TRVMainWindowController *controller) override;
    bool isAuthorized() const override;
    void sdkAuth(const QString &appKey, const QString &appSecret) override;
    void sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe) override;
    void addSDKMeetingStatusObserver(TRVMainWindowController *controller) override;
    void setMeetingUIDelegate(TRVMainWindowController *controller) override;
    bool hasMeetingInfo() const override;
    bool cTokenExpired() const override { return m_cTokenExpired; }
    void setCTokenExpired(bool on) override { m_cTokenExpired = on; }
    void leaveMeetingWithCmd(int cmd) override;

    void onVexoSDKAuthReturn(VexoSDKAuthError returnValue) override;
    void onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason) override;
    void onVexoSDKLogout() override;
    void onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason) override;

private:
    void chainAuth();
    void chainMeeting();
    VexoSDKAuthDelegate *m_prevAuth = nullptr;
    QPointer<QObject> m_prevAuthGuard;
    VexoSDKMeetingServiceDelegate *m_prevMeeting = nullptr;
    QPointer<QObject> m_prevMeetingGuard;
    WeakObserverList<TRVMainWindowController> m_authObservers;
    WeakObserverList<TRVMainWindowController> m_statusObservers;
    bool m_cTokenExpired = false;
};
