#pragma once
// The session manager's default SDK port: the meeting SDK's public API used directly, its
// authorisation, meeting-status and meeting-action callbacks forwarded to the manager. The SDK
// bridge replaces it (TRVLoginManager::setSdkPort) when it takes over the SDK's delegates.

#include "core/TRVLoginPorts.h"

#include "platform/sdk/VexoSDKDelegates.h"

#include <QObject>
#include <QPointer>

class TRVLoginSdkDirect final : public QObject,
                                public TRVLoginSdkPort,
                                public VexoSDKAuthDelegate,
                                public VexoSDKMeetingServiceDelegate,
                                public VexoSDKMeetingActionControllerDelegate
{
    Q_OBJECT
public:
    void setUpSDK() override;
    void addObservers(TRVLoginManager *manager) override;
    void authorizeSDK() override;
    void sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe) override;
    void sdklogout() override;
    unsigned int meetingStatus() const override;
    void leaveMeetingWithCmd(int cmd) override;
    /// No meeting record without the bridge: set by whoever starts a meeting on the spot.
    bool isInstanceMeeting() const override { return m_instanceMeeting; }
    void setInstanceMeeting(bool on) { m_instanceMeeting = on; }

    // SDK delegates
    void onVexoSDKAuthReturn(VexoSDKAuthError returnValue) override;
    void onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason) override;
    void onVexoSDKLogout() override;
    void onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason) override;
    void onUserJoin(const QList<unsigned int> &userIDs) override;

    /// True while a sign-out waits for the meeting to end.
    bool isLogoutWaitingForLeave() const { return m_logoutAfterLeave; }
    static constexpr qint64 kLeaveWaitMs = 10000;

private:
    void finishLogout();
    QPointer<TRVLoginManager> m_manager;
    bool m_instanceMeeting = false;
    bool m_logoutAfterLeave = false;
    quint64 m_leaveFallback = 0;
};
