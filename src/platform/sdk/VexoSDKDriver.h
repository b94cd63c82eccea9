#pragma once
// The control side of the Vexo SDK stand-in, for tests and the demo: it plays everything the
// real component would get from the meeting service and the other participants. Remote changes
// reach the client through the same delegate callbacks (queued on the main thread) as the SDK's
// own; the calls here return at once.
//
//   VexoSDKDriver driver;                       // drives VexoSDK::sharedSDK()
//   driver.failCall("startMeeting", VexoSDKError_ServiceFailed);
//   const unsigned id = driver.addParticipant("Alice");
//   driver.setAudioMuted(id, true);

#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKEngine.h"

class VexoSDKDriver
{
public:
    explicit VexoSDKDriver(VexoSDK &sdk = VexoSDK::sharedSDK());

    /// Everything below that sets an answer writes this script; tests may also write it directly.
    VexoSDKScript &script();

    // ---- results of the simulated service ----
    /// The key pair that authorises (default: the Info settings "SDK_APP_KEY"/"SDK_APP_SECRET").
    void setValidAppKeyAndSecret(const QString &key, const QString &secret);
    /// Every later authorisation answers `code` (onVexoSDKAuthReturn:); clearAuthResult() undoes it.
    void setAuthResult(int code);
    void clearAuthResult();
    /// Only these accounts may sign in (none registered: any non-empty e-mail and password).
    void addAccount(const QString &email, const QString &password);
    /// Every later sign-in answers this status and reason; clearLoginResult() undoes it.
    void setLoginResult(int status, const QString &reason);
    void clearLoginResult();
    /// Makes calls named `call` (the C++ name: "startMeeting", "actionMeetingWithCmd", ...)
    /// return `code` until clearFailures(); failNextCall does it for the next call only.
    void failCall(const QString &call, int code);
    void failNextCall(const QString &call, int code);
    void clearFailures();
    /// How the service treats a meeting number (password, lock, waiting room, webinar...).
    void registerMeeting(long long meetingNumber, const VexoSDKSimMeeting &meeting);
    /// The status a live stream reaches after "connecting" (default 1, started).
    void setLiveStreamResult(int status);
    /// The final status of the next H.323 call-outs (default 4, success).
    void setCalloutResult(int status);
    /// Delay between "connecting" and the next meeting status (default 600 ms).
    void setConnectDelayMs(qint64 ms);
    void setProxyRequiresAuth(bool requires);
    QString lastProxyUser() const;
    QString lastProxyPassword() const;
    /// Asks the network delegate whether to trust a certificate (onSSLCertVerifyNotification:).
    void requestCertificateTrust(const QString &issuedTo);
    bool certificateTrusted() const;
    void setSupportVirtualBG(bool support);
    /// Demo mode: two simulated participants join 1.5 s after each meeting starts.
    void setDemoMode(bool on);
    bool demoMode() const;

    // ---- other participants (ids returned; 0 when not in a meeting) ----
    unsigned int addParticipant(const QString &name, bool audioMuted = false, bool videoOn = false,
                                unsigned int role = VexoSDKUserRole_None);
    unsigned int addH323Participant(const QString &name);
    bool removeParticipant(unsigned int userID);
    /// Many participants join or leave in one callback (a crowd); the ids that did.
    QList<unsigned int> addParticipants(const QStringList &names);
    QList<unsigned int> removeParticipants(const QList<unsigned int> &userIDs);
    bool setAudioMuted(unsigned int userID, bool muted);
    bool setVideoOn(unsigned int userID, bool on);
    bool raiseHand(unsigned int userID, bool raise);
    bool startShare(unsigned int userID);
    bool stopShare(unsigned int userID);
    /// The participant takes the host role (the previous host becomes an ordinary participant).
    bool takeHost(unsigned int userID);
    bool setCoHost(unsigned int userID, bool coHost);
    bool spotlight(unsigned int userID, bool on);
    bool sendChat(unsigned int fromUserID, const QString &text, bool toSelfOnly = false);
    void addQuestion(const QString &sender, const QString &text);

    // ---- the waiting room ----
    /// Someone arrives in the waiting room (the host's side).
    unsigned int addWaitingRoomUser(const QString &name);
    /// The host admits the own participant, who waits in the waiting room (status 10 -> 3).
    bool admitSelf();
    /// The host arrives in a meeting the own participant waits for (status 2 -> 3 or 10).
    bool hostStartsMeeting();

    // ---- the remote host acting on the own participant ----
    bool endMeetingByHost();   // status 7, end reason 2
    bool removeSelf();         // status 7, end reason 1
    bool askSelfToUnmute();    // onHostAskUnmute
    bool muteSelfByHost();
    bool allowSelfTalk(bool allow);  // webinar attendee
    bool promoteSelf(bool promote);  // webinar: status 13 (or 12), then 3
    bool reconnect();                // status 5, then 3

    // ---- quality ----
    void setConnectionQuality(int component, bool sending, int quality);
    void setAllConnectionQuality(int quality);

    // ---- what the client did ----
    QList<VexoSDKChatInfo> chatHistory() const;
    QList<std::pair<H323DeviceInfo, int>> callouts() const;
    VexoSDKUI::JQConfMainWindow *meetingWindow() const;
    /// The client's SDK calls that the engine checked, by C++ name ("actionMeetingWithCmd"),
    /// oldest first, the last 1000; cleared by clearCallLog().
    QStringList callLog() const;
    void clearCallLog();
    /// Stream URL, key and broadcast URL of the last accepted live-stream start (empty: none).
    QStringList lastLiveStream() const;
    /// The own side's last accepted leave (0) or end for all (1), with the remote participants an
    /// end took out of the meeting (none for a leave); command -1 before any.
    VexoSDKOwnLeave lastOwnLeave() const;

private:
    /// The engine, on the main thread only (the driver is as main-thread-only as the SDK).
    VexoSDKEngine &engine() const;
    VexoSDKEngine &m_engine;
};
