#pragma once
// The simulated meeting engine behind the Vexo SDK stand-in: authorisation, the SDK account,
// one meeting at a time with its participants, audio/video/hands/spotlight, host and co-host,
// sharing, local recording, waiting room, webinar roles, live stream, H.323 call-out, proxy and
// connection quality. The services of VexoSDK.h are thin fronts over it; VexoSDKDriver plays the
// remote side (other participants, the host, the service) for tests and the demo.
//
// Main thread only. Every delegate callback goes out through notify(): queued on the main thread
// with the engine as the guard and read the delegate that is set when it runs; nothing is
// delivered inside the call that caused it. Every call starts with require(): a failure the
// driver forced, then the call's preconditions (initialised, signed in, in a meeting, host...).
//
// The implementation follows the sections below, one file each: VexoSDKEngine.cpp (root, auth,
// delivery), ...Meeting.cpp, ...Participants.cpp, ...Sharing.cpp, ...Recording.cpp,
// ...WaitingRoom.cpp, ...Webinar.cpp, ...LiveStream.cpp, ...H323.cpp, ...UI.cpp,
// ...Network.cpp and ...Remote.cpp (the remote side the driver plays; its webinar steps sit in
// ...Webinar.cpp, the connection quality in ...Meeting.cpp).

#include "platform/sdk/VexoSDK.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace VexoSDKUI {
class JQConfMainWindow;
class KQSettingWindow;
}

/// How the simulated service treats a meeting number (the driver registers them; unknown numbers
/// get the defaults).
struct VexoSDKSimMeeting
{
    QString topic;                     // empty: "<host name>'s Meeting"
    QString hostName = QStringLiteral("Meeting Host");
    QString password;                  // empty: none
    bool locked = false;               // joining fails with error 12
    bool hostPresent = true;           // false: joiners wait for the host (status 2)
    bool waitingRoom = false;          // joiners wait in the waiting room (status 10)
    bool webinar = false;              // meeting type 3; joiners are attendees
    unsigned int joinError = 0;        // a join ends with status 6 and this error
};

/// What the simulated service and the remote side answer: the script the driver writes
/// (VexoSDKDriver) and the engine reads. Defaults: everything succeeds.
struct VexoSDKScript
{
    QHash<QString, int> forcedErrors;      // call name -> code, until cleared
    QHash<QString, int> forcedErrorsOnce;  // call name -> code, next call only
    std::optional<int> authResult;                       // next authorisation results
    std::optional<std::pair<int, QString>> loginResult;  // next sign-in results
    std::optional<int> liveStreamResult;                 // result after "connecting"
    int calloutResult = VexoSDKH323CalloutStatus_Success;
    QHash<QString, QString> accounts;                    // e-mail -> password; empty: any
    QString validAppKey, validAppSecret;                 // empty: the Info settings
    bool proxyRequiresAuth = false;
    bool demoMode = false;
    std::map<long long, VexoSDKSimMeeting> meetings;
    qint64 connectDelayMs = 600;
};

class VexoSDKEngine : public QObject
{
    Q_OBJECT
public:
    VexoSDKEngine();
    ~VexoSDKEngine() override;

    // ---- the services (owned here) ----
    VexoSDKAuthService &authService() { return *m_auth; }
    VexoSDKMeetingService &meetingService() { return *m_meeting; }
    VexoSDKSettingService &settingService() { return *m_setting; }
    VexoSDKNetworkService &networkService() { return *m_network; }

    // ---- root ----
    VexoSDKError initSDK(bool customizedUI);
    bool isInitialized() const { return m_initialized; }
    VexoSDKError enableDefaultLog(bool enable, int fileSizeMB);
    bool isDefaultLogEnabled() const { return m_defaultLog; }
    VexoSDKError setDomain(const QString &domain);
    QString domain() const { return m_domain; }

    // ---- auth ----
    VexoSDKError sdkAuth(const QString &key, const QString &secret);
    bool isAuthorized() const { return m_authorized; }
    VexoSDKError login(const QString &email, const QString &password, bool rememberMe);
    VexoSDKError logout();
    bool isLoggedIn() const { return m_loggedIn; }
    QString accountEmail() const { return m_accountEmail; }

    // ---- meeting ----
    unsigned int meetingStatus() const { return m_status; }
    int meetingType() const;
    QString meetingProperty(int property) const;
    VexoSDKError startMeeting(const VexoSDKMeetingElements &elements);
    VexoSDKError joinMeeting(const VexoSDKMeetingElements &elements);
    VexoSDKError leaveMeeting(int cmd);
    int connectionQuality(int component, bool sending) const;
    bool inMeeting() const { return m_status == VexoSDKMeetingStatus_InMeeting; }

    // ---- participants and actions ----
    VexoSDKError actionMeeting(int cmd, unsigned int userID, bool onScreen);
    QList<unsigned int> participantIDs() const;
    /// The first `limit` ids in join order (what a window shows of a large meeting).
    QList<unsigned int> participantIDs(int limit) const;
    int participantCount() const { return int(m_participants.size()); }
    VexoSDKUserInfoPtr user(unsigned int userID) const;
    VexoSDKUserInfoPtr self() const;
    unsigned int selfID() const { return m_selfID; }
    VexoSDKError makeHost(unsigned int userID);
    VexoSDKError setCoHost(unsigned int userID, bool coHost);
    VexoSDKError expelUser(unsigned int userID);
    VexoSDKError sendChat(const QString &content, unsigned int toUser, int chatType);
    VexoSDKError raiseHand(bool raise, unsigned int userID);
    VexoSDKError allowLocalRecord(bool allow, unsigned int userID);
    VexoSDKError changeUserName(unsigned int userID, const QString &name);
    bool isMeetingLocked() const { return m_locked; }
    bool isSelfUnmuteAllowed() const { return m_allowSelfUnmute; }
    bool isMuteOnEntry() const { return m_muteOnEntry; }

    // ---- sharing ----
    VexoSDKError startSelfShare(unsigned int displayID);
    VexoSDKError stopSelfShare();
    unsigned int sharingUserID() const { return m_sharingUser; }

    // ---- recording ----
    VexoSDKError requestCustomizedRecordingNotification(bool request);
    VexoSDKError isSupportLocalRecording(unsigned int userID) const;
    VexoSDKError startRecording();
    VexoSDKError stopRecording();
    bool isRecording() const { return m_recording; }

    // ---- waiting room ----
    QList<unsigned int> waitingRoomIDs() const;
    QList<unsigned int> waitingRoomIDs(int limit) const;
    int waitingRoomCount() const { return int(m_waitingRoom.size()); }
    VexoSDKUserInfoPtr waitingRoomUser(unsigned int userID) const;
    VexoSDKError admitToMeeting(unsigned int userID);
    VexoSDKError putInWaitingRoom(unsigned int userID);
    VexoSDKError enableWaitingRoomOnEntry(bool enable);
    bool isWaitingRoomOnEntry() const { return m_waitingRoomOnEntry; }

    // ---- webinar ----
    VexoSDKError promoteAttendee(unsigned int userID);
    VexoSDKError depromotePanelist(unsigned int userID);
    VexoSDKError setAttendeeTalk(unsigned int userID, bool allow);
    VexoSDKError setPanelistStartVideo(bool allow);
    VexoSDKError setAttendeeChat(bool allow);
    std::shared_ptr<const VexoSDKWebinarMeetingStatus> webinarStatus() const;
    QList<unsigned int> attendeeIDs() const;

    // ---- live stream ----
    VexoSDKError canStartLiveStream() const;
    VexoSDKError startLiveStream(const QString &url, const QString &key, const QString &broadcastURL);
    VexoSDKError stopLiveStream();
    int liveStreamStatus() const { return m_liveStatus; }

    // ---- H.323 ----
    VexoSDKError calloutH323(const H323DeviceInfo &device);
    VexoSDKError cancelCalloutH323();

    // ---- Q&A ----
    QVariantList questions() const { return m_questions; }

    // ---- meeting UI ----
    VexoSDKError showMeetingComponent(int component, QWidget **window, bool show);
    VexoSDKUI::JQConfMainWindow *meetingWindow() const;

    // ---- configuration and settings (plain switches) ----
    struct Config
    {
        QSet<int> hiddenButtons;
        bool hideMainWindowMeetingInfo = false;
        bool enableGlobalShortcuts = false;
        bool hideChooseSaveRecordingFilePathWindow = false;
        bool disableToolbarInviteOriginAction = false;
        bool disableCustomLiveStreamAction = false;
        bool hideShowKeypadButton = false;
        bool hideMeetingInfoButtonOnVideo = false;
    };
    struct Settings
    {
        bool muteMicWhenJoin = false;
        bool autoJoinVoip = true;
        bool videoOffWhenJoin = false;
        QString recordingPath;  // empty: <Documents>/Vexo
        bool chooseRecordingPathWhenMeetingEnd = true;
        bool confirmLeavingMeeting = false;
        QSet<int> hiddenSettingComponents;
        QString customFeedbackURL;
        QSet<int> meetingSettingsOn;
        QString customInviteURL;
        bool supportVirtualBG = true;
    };
    Config &config() { return m_config; }
    const Config &config() const { return m_config; }
    Settings &settings() { return m_settings; }
    const Settings &settings() const { return m_settings; }
    /// A configuration change that the meeting window shows (hidden buttons...).
    void configChanged();
    QString recordingFolder() const;

    // ---- network ----
    VexoSDKError configureProxy(const VexoSDKProxySettings &settings);
    VexoSDKProxySettings proxySettings() const { return m_proxy; }

    // ---- actions coming from the SDK's own windows ----
    void uiAudioButtonClicked();
    void uiAudioMenuClicked();
    void uiVideoButtonClicked();
    void uiShareButtonClicked();
    void uiInviteButtonClicked();
    /// Starts or stops the own recording; the result of the call (NoPermission for a participant
    /// the host did not allow), which the window says on screen.
    VexoSDKError uiRecordButtonClicked();
    void uiLeaveChosen(int cmd);
    void uiLiveStreamMenuChosen();
    void uiLiveStreamSettingsChosen();

    // ---- the remote side (used by VexoSDKDriver) ----
    struct RemoteOptions
    {
        unsigned int role = VexoSDKUserRole_None;
        bool audioMuted = false;
        bool videoOn = false;
        QString email;
        bool h323 = false;
    };
    VexoSDKScript &script() { return m_script; }
    const VexoSDKScript &script() const { return m_script; }
    /// Every call checked by require(), by its C++ name, oldest first (the last kCallLogLimit).
    static constexpr int kCallLogLimit = 1000;
    const QStringList &callLog() const { return m_callLog; }
    void clearCallLog() { m_callLog.clear(); }
    /// The addresses of the last accepted live-stream start: stream URL, key, broadcast URL.
    const QStringList &lastLiveStream() const { return m_lastLiveStream; }
    /// The own side's last accepted leave or end (an end ends the meeting for every remote
    /// participant; a leave leaves them in it).
    const VexoSDKOwnLeave &lastOwnLeave() const { return m_lastOwnLeave; }

    unsigned int remoteJoin(const QString &name, const RemoteOptions &options);
    unsigned int remoteJoinWaitingRoom(const QString &name);
    bool remoteLeave(unsigned int userID);
    /// Many arrivals or departures told in one callback, as the SDK does when a crowd moves at
    /// once (a webinar's start, its end). Joins come in muted, video off, past any waiting room, and
    /// stop at the participant cap; leaves skip the own participant and unknown ids. Returns the
    /// ids that joined or left.
    QList<unsigned int> remoteJoinMany(const QStringList &names);
    QList<unsigned int> remoteLeaveMany(const QList<unsigned int> &userIDs);
    bool remoteSetAudio(unsigned int userID, bool muted);
    bool remoteSetVideo(unsigned int userID, bool on);
    bool remoteRaiseHand(unsigned int userID, bool raise);
    bool remoteStartShare(unsigned int userID);
    bool remoteStopShare(unsigned int userID);
    bool remoteTakeHost(unsigned int userID);
    bool remoteSetCoHost(unsigned int userID, bool coHost);
    bool remoteSpotlight(unsigned int userID, bool on);
    bool remoteSendChat(unsigned int fromID, const QString &text, bool toSelfOnly);
    bool remoteAdmitSelf();
    bool remoteHostStarts();
    bool remoteEndMeeting();
    bool remoteRemoveSelf();
    bool remoteAskSelfUnmute();
    bool remoteMuteSelf();
    bool remoteSetSelfTalk(bool allow);
    bool remotePromoteSelf(bool promote);
    bool remoteReconnect();
    void setConnectionQuality(int component, bool sending, int value);
    void addQuestion(const QString &sender, const QString &text);
    void fireSSLCertVerify(const QString &issuedTo);
    bool sslTrusted() const { return m_sslTrusted; }
    /// The last credentials the client gave a proxy request.
    QString proxyUser() const { return m_proxyUser; }
    QString proxyPassword() const { return m_proxyPassword; }
    QList<VexoSDKChatInfo> chatHistory() const { return m_chats; }
    QList<std::pair<H323DeviceInfo, int>> callouts() const { return m_callouts; }

    /// Takes a forced failure for `call`, if the driver set one.
    std::optional<int> takeForcedError(const QString &call);

signals:
    /// The meeting, a participant or a switch changed (the SDK's views repaint).
    void stateChanged();

private:
    static constexpr int kMaxChats = 500;
    static constexpr int kMaxQuestions = 500;
    static constexpr int kMaxCallouts = 100;
    static constexpr int kMaxParticipants = 10000;  // webinars
    static constexpr int kMaxPendingRequests = 8;

    /// Preconditions of a call, checked by require() in this order.
    enum Need : unsigned {
        Initialized = 1u << 0,  // initSDK: done, else Uninit
        Authorized = 1u << 1,   // sdkAuth: succeeded, else Uninit
        LoggedIn = 1u << 2,     // an SDK account is signed in, else NotLoggedIn
        NoMeeting = 1u << 3,    // no meeting under way, else WrongUsage
        InMeeting = 1u << 4,    // status "in meeting", else WrongUsage
        Webinar = 1u << 5,      // in a webinar, else WrongUsage
        Privileged = 1u << 6,   // the own participant hosts or co-hosts, else NoPermission
        Host = 1u << 7,         // the own participant hosts, else NoPermission
        Guest = 1u << 8,        // (with a target) the target is neither the own participant nor
                                // the host, else InvalidParameter
    };
    using Needs = unsigned;
    /// Entry of a call named `call` (its C++ name): the failure the driver forced for it, else
    /// the first of `needs` that does not hold, else Success.
    VexoSDKError require(const char *call, Needs needs = 0);
    /// The same checks without a forced failure (for checks inside a call, and const calls).
    VexoSDKError require(Needs needs) const;
    /// require() for a call on one participant: then UserNotFound unless `userID` is in the
    /// meeting; that participant goes to `target`.
    VexoSDKError require(const char *call, Needs needs, unsigned int userID, VexoSDKUserInfoPtr &target);

    /// Queues `callback(args...)` for the delegate of its kind that is set when it runs (none
    /// set: nothing). The one way a callback leaves the engine.
    template <typename D, typename... P, typename... A>
    void notify(void (D::*callback)(P...), A &&...args)
    {
        post([this, callback, values = std::make_tuple(std::decay_t<A>(std::forward<A>(args))...)] {
            std::apply([&](const auto &...v) { notifyNow(callback, v...); }, values);
        });
    }
    /// Calls the delegate at once: only from a step that already runs queued.
    template <typename D, typename... P, typename... A>
    void notifyNow(void (D::*callback)(P...), const A &...args) const
    {
        if (D *d = delegateOf(static_cast<D *>(nullptr)))
            (d->*callback)(args...);
    }

    void post(std::function<void()> fn);
    void postAfter(qint64 ms, std::function<void()> fn);
    /// Queued steps of one meeting: dropped when that meeting ends.
    void meetingStep(qint64 ms, std::function<void()> fn);
    void log(const QString &line) const;

    void setStatus(unsigned int status, unsigned int error = 0, unsigned int reason = 0);
    bool busy() const;
    /// Start and join: the meeting's number, elements and service record; then "connecting".
    void beginMeeting(const VexoSDKMeetingElements &elements, bool starting);
    void enterMeeting();
    void finishMeeting(unsigned int error, unsigned int reason);
    void failMeeting(unsigned int error);
    VexoSDKUserInfoPtr newUser(const QString &name);
    VexoSDKUserInfoPtr addParticipant(const QString &name, unsigned int role, bool self);
    void removeParticipant(unsigned int userID, bool notifyLeft);
    /// Takes a participant out (sharing ended, host role handed on) without telling anyone.
    /// Marks `u` gone and takes it off the lists; with `unlistLater` the join-order list keeps it
    /// until compactParticipants() (a batch of leaves then costs one pass, not one per leave).
    void dropParticipant(const VexoSDKUserInfoPtr &u, bool unlistLater = false);
    void compactParticipants();
    /// The participant list and its id index change together, only through these (and a batch of
    /// leaves through dropParticipant(u, true) and compactParticipants()).
    void listParticipant(const VexoSDKUserInfoPtr &u);
    void unlistParticipant(const VexoSDKUserInfoPtr &u);
    void clearParticipants();
    bool privileged() const;
    static QList<unsigned int> idsOf(const std::vector<VexoSDKUserInfoPtr> &list, int limit = -1);
    static VexoSDKUserInfoPtr findIn(const std::vector<VexoSDKUserInfoPtr> &list, unsigned int userID);
    /// A participant other than the own one (the remote side acts only on those), or empty.
    VexoSDKUserInfoPtr otherParticipant(unsigned int userID) const;
    /// Promotes a webinar attendee to panelist, or sends a panelist back (muted, video off).
    void applyWebinarRole(const VexoSDKUserInfoPtr &u, bool panelist);
    VexoSDKError changeWebinarRole(unsigned int userID, bool promote);
    bool selfIsHost() const;
    /// The role of someone who is neither host nor co-host (panelist in a webinar).
    unsigned int ordinaryRole() const;
    /// The remote side sets a switch of another participant; `emitChange` tells who listens.
    bool remoteSetSwitch(unsigned int userID, bool VexoSDKUserInfo::*field, bool value,
                         void (VexoSDKEngine::*emitChange)(unsigned int, bool));
    void emitAudio(const QList<VexoSDKUserAudioStatus> &items);
    void emitVideo(unsigned int id, bool on);
    void emitHand(unsigned int id, bool raised);
    void emitSpotlight(unsigned int id, bool on);
    void keepChat(const VexoSDKChatInfo &chat);
    void beginShareOf(unsigned int userID);
    void endShareOf(unsigned int userID);
    void stopRecordingInternal();
    void addDemoParticipants();
    void ensureWindow();
    void closeWindow();

    // the delegate of each kind (overloads by the kind's null pointer)
    VexoSDKAuthDelegate *delegateOf(VexoSDKAuthDelegate *) const;
    VexoSDKMeetingServiceDelegate *delegateOf(VexoSDKMeetingServiceDelegate *) const;
    VexoSDKMeetingActionControllerDelegate *delegateOf(VexoSDKMeetingActionControllerDelegate *) const;
    VexoSDKASControllerDelegate *delegateOf(VexoSDKASControllerDelegate *) const;
    VexoSDKMeetingRecordDelegate *delegateOf(VexoSDKMeetingRecordDelegate *) const;
    VexoSDKWaitingRoomDelegate *delegateOf(VexoSDKWaitingRoomDelegate *) const;
    VexoSDKWebinarControllerDelegate *delegateOf(VexoSDKWebinarControllerDelegate *) const;
    VexoSDKLiveStreamHelperDelegate *delegateOf(VexoSDKLiveStreamHelperDelegate *) const;
    VexoSDKH323HelperDelegate *delegateOf(VexoSDKH323HelperDelegate *) const;
    VexoSDKMeetingUIControllerDelegate *delegateOf(VexoSDKMeetingUIControllerDelegate *) const;
    VexoSDKNetworkSeviceDelegate *delegateOf(VexoSDKNetworkSeviceDelegate *) const;

    std::unique_ptr<VexoSDKAuthService> m_auth;
    std::unique_ptr<VexoSDKMeetingService> m_meeting;
    std::unique_ptr<VexoSDKSettingService> m_setting;
    std::unique_ptr<VexoSDKNetworkService> m_network;
    VexoSDKScript m_script;
    QStringList m_callLog;
    QStringList m_lastLiveStream;
    VexoSDKOwnLeave m_lastOwnLeave;

    bool m_initialized = false;
    bool m_defaultLog = false;
    int m_logSizeMB = 0;
    QString m_domain;
    bool m_authorized = false;
    bool m_loggedIn = false;
    QString m_accountEmail;

    // the meeting
    unsigned int m_status = VexoSDKMeetingStatus_Idle;
    quint64 m_meetingSeq = 0;
    bool m_starting = false;  // started (host) rather than joined
    VexoSDKMeetingElements m_elements;
    VexoSDKSimMeeting m_spec;
    long long m_number = 0;
    QString m_uuid;
    unsigned int m_selfID = 0;
    unsigned int m_nextID = 16778240;
    std::vector<VexoSDKUserInfoPtr> m_participants;  // in join order
    QHash<unsigned int, VexoSDKUserInfoPtr> m_participantByID;  // the same, by id
    std::vector<VexoSDKUserInfoPtr> m_waitingRoom;
    bool m_locked = false;
    bool m_allowSelfUnmute = true;
    bool m_muteOnEntry = false;
    bool m_waitingRoomOnEntry = false;
    unsigned int m_sharingUser = 0;
    bool m_recording = false;
    bool m_customRecordingNotification = false;
    int m_liveStatus = VexoSDKLiveStreamStatus_None;
    std::shared_ptr<VexoSDKWebinarMeetingStatus> m_webinar;
    bool m_calloutPending = false;
    quint64 m_calloutSeq = 0;
    QList<std::pair<H323DeviceInfo, int>> m_callouts;
    int m_quality[4][2];
    QList<VexoSDKChatInfo> m_chats;
    QVariantList m_questions;
    int m_nextQuestion = 1;

    Config m_config;
    Settings m_settings;

    VexoSDKProxySettings m_proxy;
    QString m_proxyUser, m_proxyPassword;  // the last answer to a proxy request
    std::vector<std::shared_ptr<VexoSDKProxySettingHelper>> m_proxyRequests;
    std::vector<std::shared_ptr<VexoSDKSSLCertificateInfo>> m_sslRequests;
    bool m_sslTrusted = false;

    QPointer<VexoSDKUI::JQConfMainWindow> m_window;
    QPointer<VexoSDKUI::KQSettingWindow> m_settingWindow;

    friend class VexoSDKProxyRequest;
    friend class VexoSDKCertRequest;
};
