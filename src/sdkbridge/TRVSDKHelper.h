#pragma once
// The one bridge between the client and the meeting SDK. It takes the SDK's delegate roles,
// forwards the SDK's callbacks to four weakly held observer lists, keeps the in-meeting state
// that the other parts share, and carries out the SDK's authorisation, sign-in and sign-out, the
// start or join of a meeting (booking check, free-plan time, SDK call) and the batched
// participant-status reports.
//
// Everything here runs on the main thread (callbacks, timers and request completions included),
// so the pending participant changes need no lock.

#include "sdkbridge/TRVSDKObservers.h"

#include "core/CustomHTTPProtocol.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVSessionManager.h"
#include "platform/Scheduler.h"
#include "platform/WeakObserverList.h"
#include "platform/sdk/VexoSDKDelegates.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class VexoSDK;
class VexoSDKWebinarController;
class TRVAlertWindowController;

class TRVSDKHelper final : public QObject,
                           public VexoSDKMeetingRecordDelegate,
                           public VexoSDKWebinarControllerDelegate,
                           public CustomHTTPProtocolDelegate,
                           public VexoSDKLiveStreamHelperDelegate,
                           public VexoSDKAuthDelegate,
                           public VexoSDKMeetingServiceDelegate,
                           public VexoSDKPremeetingServiceDelegate,
                           public VexoSDKH323HelperDelegate,
                           public VexoSDKBreakoutRoomsDelegate,
                           public VexoSDKWaitingRoomDelegate,
                           public VexoSDKPhoneHelperDelegate,
                           public VexoSDKNetworkSeviceDelegate,
                           public VexoSDKASControllerDelegate,
                           public VexoSDKMeetingUIControllerDelegate,
                           public VexoSDKMeetingActionControllerDelegate
{
    Q_OBJECT
public:
    /// The process-wide bridge, created once (thread-safe); a TRVProxy target from creation.
    static TRVSDKHelper &sharedHelper();
    TRVSDKHelper();
    ~TRVSDKHelper() override;

    // ---- names ----
    static constexpr unsigned int kStatusConnecting = 1;
    static constexpr unsigned int kStatusInMeeting = 3;
    static constexpr unsigned int kStatusFailed = 6;
    static constexpr unsigned int kStatusEnded = 7;
    static constexpr unsigned int kErrorLocked = 12;
    /// The bridge's own statuses of a free-plan start.
    static constexpr unsigned int kStatusTimeRefused = 300;
    static constexpr unsigned int kStatusTimeFailed = 301;
    static constexpr unsigned int kStatusTimeTooShort = 302;
    static constexpr unsigned int kStatusTimeEnough = 303;
    static constexpr int kBookingOwnerOnly = 6017;  // booked meeting not started: only its owner may
    static constexpr int kReportChunk = 200;         // entries per status report
    static constexpr qint64 kReportBatchMs = 500;
    static constexpr qint64 kLogoutWaitLimitMs = 10000;  // the sign-out gives up waiting for status 7
    static constexpr unsigned int kNoMinimumId = 100000000;
    static const char *const kHostChangeHandle;       // "hostChangeHandle"
    static const char *const kUseProxyKey;            // "UseProxy"
    static const char *const kInviteUrlInfoKey;       // Info setting "SDK_INVITE_URL"
    static const char *const kRecordingFolderName;    // "NaRel"
    static const char *const kFirstInstallOtherKey;   // "FirstInstall_Other"

    // ---- HTTP (tests replace it) ----
    using PostSuccess = std::function<void(const QVariant &reply)>;
    using PostFailure = std::function<void(const TRVHttpError &error)>;
    using Poster = std::function<void(const QString &path, const QVariantMap &body, PostSuccess, PostFailure)>;
    /// Null restores the default: the meeting-service catalogue for the operations it owns
    /// ("message/hdAttendeeJoin" and the subtitle requests), TRVUtilHttp::postInfo otherwise.
    void setPoster(Poster poster) { m_poster = std::move(poster); }

    // ---- observer lists (weak, insertion order, each object once) ----
    /// Any QObject; each callback reaches only members with its interface.
    bool addSDKAuthObserver(QObject *observer);
    void removeSDKAuthObserver(QObject *observer);
    /// Only an object with TRVSDKMeetingStatusObserver is added.
    bool addSDKMeetingStatusObserver(QObject *observer);
    void removeSDKMeetingStatusObserver(QObject *observer);
    /// Only an object with TRVSDKMeetingActionObserver is added.
    bool addSDKMeetingActionObserver(QObject *observer);
    void removeSDKMeetingActionObserver(QObject *observer);
    /// Only an object with TRVSDKLiveStreamObserver is added.
    bool addSDKLiveStreamHelperObserver(QObject *observer);
    void removeSDKLiveStreamHelperObserver(QObject *observer);
    std::vector<QObject *> authObserves() const { return m_authObserves.snapshot(); }
    std::vector<QObject *> metStuObservers() const { return m_metStuObservers.snapshot(); }
    std::vector<QObject *> actionObservers() const { return m_actionObservers.snapshot(); }
    std::vector<QObject *> liveObservers() const { return m_liveObservers.snapshot(); }

    // ---- authorisation, proxy, sign-in, sign-out ----
    void authorizeSDK();
    void setVexoProxy(const TRVProxyInfo &info);
    void setWebViewProxy(const std::optional<TRVProxyInfo> &info);
    int sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe);
    /// Reports the mute-on-join choice, then 1 s later leaves a running meeting and signs out.
    void sdklogout();
    /// Posts "user/setOption" {Token, MuteAudio} when a session token exists; `callBack` gets
    /// whether the request succeeded. Nothing (and no call) without a token.
    void fechAudioInfo(bool muteAudio, std::function<void(bool)> callBack);
    /// Removes the bridge as delegate of the action controller and the meeting service.
    void sdkClear();
    /// True while the sign-out waits for the end of a meeting.
    bool isWaitingForMeetingEnd() const { return bool(m_lougoutGroup); }

    // ---- starting and joining ----
    void startMeetingWithInfo(const TRVMessageMeeting &info);
    void leaveMeetingWithCmd(int cmd);
    static bool isInThisMeeting(const TRVMessageMeeting &info);

    // ---- participant reports and host change ----
    QString reportUserEventValue(unsigned int userId, int eventType) const;
    QVariantMap getUserIDAndMM() const;
    bool isReportUserStatus() const;
    static bool myselfIsHost();
    static unsigned int fetchMyselfID();
    static unsigned int fetchMaxID();
    static unsigned int fetchMinID();
    /// The second reporter test (max id, min id and own id of the SDK's participant list).
    static bool isReportMeetingStatus();
    static bool isReportMeetingStatus(unsigned int maxId, unsigned int minId, unsigned int ownId);
    static std::optional<QVariantMap> dictionaryWithJsonString(const QString &jsonString);
    void getMeetingInfo();
    void hostChange();
    void closeSubtitleAndSummary();
    void closeSubtitles();
    void closeSummary();

    // ---- state ----
    VexoSDK &sdk() const { return *m_sdk; }
    bool isMeetingLocked() const { return m_meetingLocked; }
    void setMeetingLocked(bool v) { m_meetingLocked = v; }
    bool isAudioMuted() const { return m_isAudioMuted; }
    void setIsAudioMuted(bool v) { m_isAudioMuted = v; }
    bool isVideoOn() const { return m_isVideoOn; }
    void setIsVideoOn(bool v) { m_isVideoOn = v; }
    bool islive() const { return m_islive; }
    void setIslive(bool v) { m_islive = v; }
    bool isChangeMuteMicJoinVoip() const { return m_isChangeMuteMicJoinVoip; }
    void setIsChangeMuteMicJoinVoip(bool v) { m_isChangeMuteMicJoinVoip = v; }
    bool ChangeMuteMicValue() const { return m_ChangeMuteMicValue; }
    void setChangeMuteMicValue(bool v) { m_ChangeMuteMicValue = v; }
    bool isChangeVideoJoinVoip() const { return m_isChangeVideoJoinVoip; }
    void setIsChangeVideoJoinVoip(bool v) { m_isChangeVideoJoinVoip = v; }
    bool ChangeVideoJoinVoip() const { return m_ChangeVideoJoinVoip; }
    void setChangeVideoJoinVoip(bool v) { m_ChangeVideoJoinVoip = v; }
    /// Notes the user's own mute-on-join (or video-off-on-join) setting before a join overrides
    /// it: the restore after the meeting goes back to `own`. The first note stands until the
    /// restore takes it, so a later step of the same join (the page bridge, then this bridge's
    /// join step) never overwrites it with the value an earlier step had already switched.
    /// While an earlier join's mute-on-join put-back is still pending (kRestoreMicMs), the
    /// setting still holds that join's switch: the note takes the value the put-back holds (the
    /// user's own) instead of `own`, and cancels it, so this join's own restore puts it back and
    /// nothing switches under the join while it begins.
    void noteOwnMuteMicJoin(bool own);
    void noteOwnVideoOffJoin(bool own)
    {
        if (m_isChangeVideoJoinVoip)
            return;
        m_isChangeVideoJoinVoip = true;
        m_ChangeVideoJoinVoip = !own;
    }
    /// A step of a join asks for mute-on-join `mute` (or video-off-on-join `off`) for its
    /// meeting: the user's own value is noted first (as above) and the setting switched. Mute-on-
    /// join is noted even when it already reads `mute`: an earlier join's pending put-back is
    /// taken over, so it cannot switch the setting under this join. Video-off-on-join is noted
    /// only when it switches (it is put back at once when a join ends: nothing is pending).
    void askMuteMicJoin(bool mute);
    void askVideoOffJoin(bool off);
    /// The join step that calls the SDK: every setting that no step of this join asked for reads
    /// the user's own value when the SDK reads it. An earlier join's pending mute-on-join
    /// put-back runs now (that join's meeting has ended or never started: only this join reads
    /// the setting still); video-off-on-join already reads the user's own.
    void settleOwnJoinSettings();
    /// The user's own mute-on-join: what a note or a pending put-back holds while a join has the
    /// setting switched, else the setting itself. Whatever reports the user's choice reads this.
    bool ownMuteMicJoin() const;
    /// The user's own mute-on-join chosen (the service's stored option, the user's switch): while
    /// a join holds the setting switched it becomes what the restore puts back, else it is set.
    void setOwnMuteMicJoin(bool mute);
    /// Puts back what noteOwnMuteMicJoin / noteOwnVideoOffJoin noted and takes the notes:
    /// video-off-on-join at once, mute-on-join kRestoreMicMs later (a join that has just begun
    /// still reads it; until then the pending put-back holds the user's value, see
    /// noteOwnMuteMicJoin). Nothing when nothing was noted. Every end of a join runs it, whoever
    /// switched the setting: the meeting's statuses 3, 6 and 7 and the start checks' 300 to 302
    /// (in onMeetingStatusChange), and each way that starts no meeting before the SDK reports
    /// anything: the booking check's refusal, an action that is neither a start nor a join, a
    /// start or join the SDK refuses at once, a join made while a meeting runs.
    void restoreOwnJoinSettings();
    static constexpr qint64 kRestoreMicMs = 2000;
    bool isVoiceControl() const { return m_isVoiceControl; }
    void setIsVoiceControl(bool v) { m_isVoiceControl = v; }
    bool cTokenExpired() const { return m_cTokenExpired; }
    void setCTokenExpired(bool v) { m_cTokenExpired = v; }
    bool isStaring() const { return m_isStaring; }
    qint32 mineUserId() const { return m_mineUserId; }
    void setMineUserId(qint32 v) { m_mineUserId = v; }
    qint32 MinUserId() const { return m_MinUserId; }
    void setMinUserId(qint32 v) { m_MinUserId = v; }
    /// The current meeting (null before the first start or join).
    std::shared_ptr<TRVMessageMeeting> meetingInfo() const { return m_meetingInfo; }
    void setMeetingInfo(std::shared_ptr<TRVMessageMeeting> info) { m_meetingInfo = std::move(info); }
    QString voiceMeetingId() const { return m_voiceMeetingId; }
    void setVoiceMeetingId(const QString &v) { m_voiceMeetingId = v; }
    /// Participants that left (created on first use; an empty optional clears it).
    QSet<unsigned int> &leftUsers();
    bool hasLeftUsers() const { return m_leftUsers.has_value(); }
    void setLeftUsers(std::optional<QSet<unsigned int>> users) { m_leftUsers = std::move(users); }
    QSet<unsigned int> &participantSet();
    QList<QVariant> &allUsers();
    qint64 duplicateUserId() const { return m_duplicateUserId; }
    void setDuplicateUserId(qint64 v) { m_duplicateUserId = v; }
    /// Called with the SDK callback's value and whether it was a promotion.
    using PromoteBlock = std::function<void(unsigned int result, bool promoted)>;
    using AttendeeAudioBlock = std::function<void(unsigned int userId, bool canTalk, bool isMuted)>;
    PromoteBlock promoteBlack() const { return m_promoteBlack; }
    void setPromoteBlack(PromoteBlock b) { m_promoteBlack = std::move(b); }
    AttendeeAudioBlock attendeeAudioBlock() const { return m_attendeeAudioBlock; }
    void setAttendeeAudioBlock(AttendeeAudioBlock b) { m_attendeeAudioBlock = std::move(b); }
    /// The network-detection window (closed and dropped by the local sign-out).
    QWidget *detectionWC() const { return m_detectionWC.data(); }
    void setDetectionWC(QWidget *w) { m_detectionWC = w; }
    QWidget *ChangeNameWindow() const { return m_ChangeNameWindow.data(); }
    void setChangeNameWindow(QWidget *w) { m_ChangeNameWindow = w; }
    QWidget *changeNameBtn() const { return m_changeNameBtn.data(); }
    void setChangeNameBtn(QWidget *w) { m_changeNameBtn = w; }
    QList<QWidget *> confToolbarArray() const;
    void setConfToolbarArray(const QList<QWidget *> &views);
    Scheduler::TaskId Ytimer() const { return m_Ytimer; }
    void setYtimer(Scheduler::TaskId id) { m_Ytimer = id; }
    QWidget *confMainView() const { return m_confMainView.data(); }
    void setConfMainView(QWidget *w) { m_confMainView = w; }
    QWidget *confToolbarView() const { return m_confToolbarView.data(); }
    void setConfToolbarView(QWidget *w) { m_confToolbarView = w; }
    QWidget *confButtonContainer() const { return m_confButtonContainer.data(); }
    void setConfButtonContainer(QWidget *w) { m_confButtonContainer = w; }
    QWidget *confToolbarMenuBtn() const { return m_confToolbarMenuBtn.data(); }
    void setConfToolbarMenuBtn(QWidget *w) { m_confToolbarMenuBtn = w; }
    QWidget *plistBottomBtn() const { return m_plistBottomBtn.data(); }
    void setPlistBottomBtn(QWidget *w) { m_plistBottomBtn = w; }
    QString AIAssistantURL() const { return m_AIAssistantURL; }
    void setAIAssistantURL(const QString &v) { m_AIAssistantURL = v; }
    /// Pending participant changes, keyed by user id: each as {UserId, type, EventType} (tests
    /// read it; built on each call).
    QMap<QString, QVariantMap> userChangeDictionary() const;
    /// Entries of a batch still waiting for their turn (one chunk goes out per event-loop turn).
    int queuedReportEntries() const { return int(m_reportQueue.size()); }

    // ---- SDK delegates ----
    void onVexoSDKAuthReturn(VexoSDKAuthError returnValue) override;
    void onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason) override;
    void onVexoSDKLogout() override;
    void onMeetingStatusChange(unsigned int state, unsigned int error, unsigned int reason) override;
    void onUserJoin(const QList<unsigned int> &userIDs) override;
    void onUserLeft(const QList<unsigned int> &userIDs) override;
    void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &statuses) override;
    void onVideoStatusChange(int videoStatus, unsigned int userID) override;
    void onUserInfoUpdate(unsigned int userID) override;
    void onHostChange(unsigned int userID) override;
    void onCoHostChange(unsigned int userID) override;
    void onSpotlightVideoUserChange(bool spotlight, unsigned int userID) override;
    void onHostAskUnmute() override {}
    void onUserJoinWaitingRoom(unsigned int userID) override;
    void onUserLeftWaitingRoom(unsigned int userID) override;
    void onLiveStreamStatusChange(int status) override;
    /// Leaves the certificate untrusted (the SDK treats an unanswered request as a refusal).
    void onSSLCertVerifyNotification(VexoSDKSSLCertificateInfo *info) override;
    // web network
    bool customHTTPProtocolCanAuthenticateAgainstProtectionSpace(CustomHTTPProtocol *, const TRVProtectionSpace &) override
    {
        return true;
    }
    void customHTTPProtocolDidReceiveAuthenticationChallenge(CustomHTTPProtocol *protocol,
                                                              const TRVAuthenticationChallenge &challenge) override;

    // ---- steps (public for the tests) ----
    void handStartMeeting(const TRVMessageMeeting &info);
    void _sdkStartMeeting(const TRVMessageMeeting &info);
    void beginsdklogout();
    void _sdkLogout();
    void _logout();
    void userStatusChangeHandler(const QList<unsigned int> &userIds, qint64 type, int eventType);
    void userStatusChangeHandler1(unsigned int userId, int eventType);
    void startTimer();
    /// The batch window's end: decides the report rule once for the whole batch, then sends the
    /// first chunk; the others follow one per event-loop turn.
    void onUserStatusChange();
    void sendereport(const QStringList &users);

    // ---- own audio and video, sharing, fraud check, recording ----
    static const char *const kShareSelfBegin;          // "VexoSDKShareStatus_SelfBegin"
    static const char *const kShareSelfEnd;            // "VexoSDKShareStatus_SelfEnd"
    static const char *const kFraudDetectPath;         // "user/fraudDetect"
    static const char *const kIgnoreFraudDetectPath;   // "user/ignoreFraudDetect"
    static const char *const kCanUnMuteAudioPath;      // "message/canUnMuteAudio"
    static const char *const kLiveUrlsPath;            // "live/getUrls" (under the live address)
    /// Commands 2, 3, 0 and 1 for the own SDK id; the SDK's error code.
    int MuteAudio();
    int UnMuteAudio();
    int MuteVideo();
    int UnMuteVideo();
    /// True when "FraudDetect" (1 personal, 2 non-personal, 3 all) selects this user.
    static bool fraudDetectSelects(qint64 fraudDetect, bool isPersonal);
    /// Sends the fraud check; only a reply with a non-zero Code opens the warning. A transport
    /// failure or an unreadable reply shows nothing and is logged.
    void requestFraudDetect();
    /// The open fraud warning, if any (tests and pictures).
    std::shared_ptr<TRVAlertWindowController> fraudWarning() const { return m_fraudWarning.lock(); }
    /// Opening a finished recording (default TRVTask::taskOpen; tests capture it).
    using Opener = std::function<bool(const QString &path)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    /// True when `path` is an existing ".mp4" file inside the recording folder `folder`.
    static bool isOpenableRecording(const QString &path, const QString &folder);
    /// No caller: checks with the service whether the own audio may stay unmuted.
    void handleAudio(const VexoSDKUserAudioStatus &item);
    /// True on Linux (no window-name test exists on X11 or Wayland).
    static bool canRecordScreen();
    /// Puts the invite address on the clipboard.
    void _customInvteUrl();
    int changeUserName(unsigned int userID, const QString &newName);

    // ---- live stream, webinar ----
    void requestLive(const TRVMessageMeeting &m, bool isStart);
    VexoSDKWebinarController *getWebinarController();
    int PromoteAttendee2Panelist(unsigned int userID);
    int DepromotePanelist2Attendee(unsigned int userID);
    /// Queued on the main thread: `enable` YES disallows the attendee's talking, NO allows it.
    void IsallowAttendeeTalk(unsigned int userID, bool enable);
    void onAttendeeAudioStatusBlock(AttendeeAudioBlock block) { m_attendeeAudioBlock = std::move(block); }
    void addPromoteBlock(PromoteBlock block) { m_promoteBlack = std::move(block); }
    QList<unsigned int> getAttendeeList();

    // ---- SDK delegates of sharing, recording, webinar ----
    void onSharingStatus(int status, unsigned int userID) override;
    void onToolbarShareButtonClick() override {}
    void onRecord2MP4Done(bool success, const QString &path) override;
    void onRecordStatus(int status) override;
    void onCustomizedRecordingSourceReceived(const VexoSDKCustomizedRecordingSource &) override {}
    void onPromoteAttendee2PanelistResultNoti(unsigned int result) override;
    void onDepromotePanelist2AttendeeResultNoti(unsigned int result) override;
    void onAttendeeAudioStatusNoti(unsigned int userID, bool canTalk, bool isMuted) override;
    void onSelfAllowTalkNoti() override {}
    void onSelfDisallowTalkNoti() override {}
    void onAllowAttendeeChatStatusChangedNoti() override {}
    void onDisAllowAttendeeChatStatusChangedNoti() override {}
    void onAllowPanelistStartVideoNoti() override {}
    void onDisAllowPanelistStartVideoNoti() override {}

    /// Installs the bridge as the session manager's SDK port (start-up).
    static void installAsSessionPort();

private:
    void post(const QString &path, const QVariantMap &body, PostSuccess ok = {}, PostFailure fail = {});
    void defaultPost(const QString &path, const QVariantMap &body, PostSuccess ok, PostFailure fail);
    void forwardStatus(unsigned int status, unsigned int error, unsigned int reason);
    void forwardAction(const std::function<void(TRVSDKMeetingActionObserver *)> &call);
    void onCanUseTime(const TRVMessageMeeting &info, qint64 value);
    void applyAuthorisedSettings();
    void firstSignInPerLanguage();
    void releaseLogoutWait();
    QString currentToken() const;

    VexoSDK *m_sdk;
    Poster m_poster;

    WeakObserverList<QObject> m_authObserves;
    WeakObserverList<QObject> m_metStuObservers;
    WeakObserverList<QObject> m_actionObservers;
    WeakObserverList<QObject> m_liveObservers;

    /// The sign-out's wait for the end of a meeting: a one-shot, cleared before it runs.
    std::function<void()> m_lougoutGroup;
    Scheduler::TaskId m_logoutGiveUp = 0;
    Scheduler::TaskId m_logoutStep = 0;

    bool m_meetingLocked = false;
    bool m_isAudioMuted = false;
    bool m_isVideoOn = false;
    bool m_islive = false;
    bool m_isChangeMuteMicJoinVoip = false;
    bool m_ChangeMuteMicValue = false;
    bool m_isChangeVideoJoinVoip = false;
    bool m_ChangeVideoJoinVoip = false;
    /// The pending mute-on-join put-back of restoreOwnJoinSettings (0: none) and its value.
    Scheduler::TaskId m_muteMicRestore = 0;
    bool m_muteMicRestoreValue = false;
    /// Runs the pending put-back now (nothing when none is pending).
    void putBackMuteMicJoin();
    bool m_isVoiceControl = false;
    bool m_cTokenExpired = false;
    bool m_isStaring = false;
    qint32 m_mineUserId = 0;
    qint32 m_MinUserId = 0;
    std::shared_ptr<TRVMessageMeeting> m_meetingInfo;
    QString m_voiceMeetingId;
    std::optional<QSet<unsigned int>> m_leftUsers;
    std::optional<QSet<unsigned int>> m_participantSet;
    std::optional<QList<QVariant>> m_allUsers;
    qint64 m_duplicateUserId = 0;
    PromoteBlock m_promoteBlack;
    AttendeeAudioBlock m_attendeeAudioBlock;
    QPointer<QWidget> m_detectionWC;
    QPointer<QWidget> m_ChangeNameWindow;
    QPointer<QWidget> m_changeNameBtn;
    QList<QPointer<QWidget>> m_confToolbarArray;
    Scheduler::TaskId m_Ytimer = 0;
    QPointer<QWidget> m_confMainView;
    QPointer<QWidget> m_confToolbarView;
    QPointer<QWidget> m_confButtonContainer;
    QPointer<QWidget> m_confToolbarMenuBtn;
    QPointer<QWidget> m_plistBottomBtn;
    QString m_AIAssistantURL;
    /// One pending participant change (the report entry is written when its chunk is sent).
    struct PendingUserChange
    {
        unsigned int userId = 0;
        qint64 type = 0;
        int eventType = 0;
    };
    QMap<QString, PendingUserChange> m_userChangeDictionary;
    std::deque<PendingUserChange> m_reportQueue;
    bool m_reportChunkScheduled = false;
    void sendNextReportChunk();
    /// As the public form; `known` tells whether the SDK knew the user (no log line here).
    QString reportUserEventValue(unsigned int userId, int eventType, bool *known) const;
    std::weak_ptr<TRVAlertWindowController> m_fraudWarning;
    Opener m_opener;
    void beginShare(unsigned int userID);
    void endShare(unsigned int userID);
    void showFraudWarning(const QString &message);
    void onLiveUrls(const QVariant &reply, bool isStart);
};
