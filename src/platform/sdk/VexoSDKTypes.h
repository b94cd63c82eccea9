#pragma once
// Values, codes and small objects of the Vexo meeting SDK (our Linux stand-in of the closed
// meeting component). Every call of the SDK returns a VexoSDKError (0 = accepted); results that
// take time arrive later through the delegates, always on the main thread and never inside the
// call that caused them.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

// ---- error codes returned by calls ----
enum VexoSDKError : int {
    VexoSDKError_Success = 0,
    VexoSDKError_Failed = 1,            // generic failure (also what a forced failure defaults to)
    VexoSDKError_Uninit = 2,            // initSDK: not called, or the SDK is not authorised
    VexoSDKError_ServiceFailed = 3,     // the simulated service refused the request
    VexoSDKError_WrongUsage = 4,        // not possible in the current state (e.g. not in a meeting)
    VexoSDKError_InvalidParameter = 5,  // bad argument (unknown command, empty address, 0 id...)
    VexoSDKError_NoPermission = 6,      // the own participant lacks the right (host only...)
    VexoSDKError_NotLoggedIn = 7,       // the call needs a signed-in SDK account
    VexoSDKError_UserNotFound = 8,      // no participant with that id
    VexoSDKError_Unsupported = 9,       // not offered by this SDK build
    VexoSDKError_AlreadyInProgress = 10 // e.g. recording or live stream already running
};

// ---- authorisation result (onVexoSDKAuthReturn:) ----
enum VexoSDKAuthError : int {
    VexoSDKAuthError_Success = 0,
    VexoSDKAuthError_KeyOrSecretEmpty = 1,
    VexoSDKAuthError_KeyOrSecretWrong = 2,
    VexoSDKAuthError_AccountNotSupport = 3,
    VexoSDKAuthError_AccountNotEnableSDK = 4,
    VexoSDKAuthError_Unknown = 5,
};

// ---- sign-in status (onVexoSDKLogin:failReason:) ----
enum VexoSDKLoginStatus : int {
    VexoSDKLoginStatus_Idle = 0,
    VexoSDKLoginStatus_Success = 1,
    VexoSDKLoginStatus_Failed = 2,
    VexoSDKLoginStatus_Processing = 3,
};

// ---- meeting status (getMeetingStatus, onMeetingStatusChange:...) ----
enum VexoSDKMeetingStatus : unsigned int {
    VexoSDKMeetingStatus_Idle = 0,
    VexoSDKMeetingStatus_Connecting = 1,
    VexoSDKMeetingStatus_WaitingForHost = 2,
    VexoSDKMeetingStatus_InMeeting = 3,
    VexoSDKMeetingStatus_Disconnecting = 4,
    VexoSDKMeetingStatus_Reconnecting = 5,
    VexoSDKMeetingStatus_Failed = 6,
    VexoSDKMeetingStatus_Ended = 7,
    VexoSDKMeetingStatus_Unknown = 8,          // never sent by the stand-in
    VexoSDKMeetingStatus_Locked = 9,           // never sent by the stand-in
    VexoSDKMeetingStatus_InWaitingRoom = 10,
    VexoSDKMeetingStatus_WebinarDepromote = 12, // the own panelist became an attendee
    VexoSDKMeetingStatus_WebinarPromote = 13,   // the own attendee became a panelist
};

// ---- meeting error (second argument of onMeetingStatusChange:...) ----
enum VexoSDKMeetingError : unsigned int {
    VexoSDKMeetingError_Success = 0,
    VexoSDKMeetingError_IncorrectMeetingNumber = 1,
    VexoSDKMeetingError_ReconnectFailed = 2,
    VexoSDKMeetingError_MMRError = 3,
    VexoSDKMeetingError_PasswordError = 4,
    VexoSDKMeetingError_SessionError = 5,
    VexoSDKMeetingError_MeetingOver = 6,
    VexoSDKMeetingError_MeetingNotStart = 7,
    VexoSDKMeetingError_MeetingNotExist = 8,
    VexoSDKMeetingError_UserFull = 9,
    VexoSDKMeetingError_ClientIncompatible = 10,
    VexoSDKMeetingError_NoMMR = 11,
    VexoSDKMeetingError_MeetingLocked = 12,
    VexoSDKMeetingError_MeetingRestricted = 13,
    VexoSDKMeetingError_RemovedByHost = 61,
};

// ---- end reason (third argument of onMeetingStatusChange:...) ----
enum VexoSDKEndMeetingReason : unsigned int {
    VexoSDKEndMeetingReason_None = 0,
    VexoSDKEndMeetingReason_KickByHost = 1,  // removed by the host
    VexoSDKEndMeetingReason_EndByHost = 2,   // the host ended the meeting for everyone
    VexoSDKEndMeetingReason_JBHTimeout = 3,  // waited too long for the host
    VexoSDKEndMeetingReason_NoAttendee = 4,
    VexoSDKEndMeetingReason_NetworkBroken = 7,
};

// ---- leaveMeetingWithCmd: ----
enum VexoSDKLeaveMeetingCmd : int {
    VexoSDKLeaveMeetingCmd_Leave = 0,
    VexoSDKLeaveMeetingCmd_End = 1,  // host only: end for everyone
};

// ---- getMeetingType ----
enum VexoSDKMeetingType : int {
    VexoSDKMeetingType_None = 0,
    VexoSDKMeetingType_Normal = 1,
    VexoSDKMeetingType_BreakoutRoom = 2,
    VexoSDKMeetingType_Webinar = 3,
};

// ---- getMeetingProperty: ----
enum VexoSDKMeetingProperty : int {
    VexoSDKMeetingProperty_Topic = 0,
    VexoSDKMeetingProperty_HostName = 1,
    VexoSDKMeetingProperty_JoinMeetingURL = 4,
    VexoSDKMeetingProperty_MeetingNumber = 5,
    VexoSDKMeetingProperty_MeetingUUID = 7,
    VexoSDKMeetingProperty_Password = 8,  // absent (null text) when the meeting has none
};

// ---- actionMeetingWithCmd:userID:onScreen: (user 0 = everyone) ----
enum VexoSDKActionCmd : int {
    VexoSDKActionCmd_VideoOff = 0,           // own video off / stop a participant's video
    VexoSDKActionCmd_VideoOn = 1,            // own video on / ask a participant to start video
    VexoSDKActionCmd_MuteAudio = 2,
    VexoSDKActionCmd_UnMuteAudio = 3,
    VexoSDKActionCmd_AllowSelfUnmute = 4,    // participants may unmute themselves
    VexoSDKActionCmd_DisallowSelfUnmute = 5,
    VexoSDKActionCmd_MuteOnEntryOn = 6,
    VexoSDKActionCmd_MuteOnEntryOff = 7,
    VexoSDKActionCmd_LockMeeting = 8,
    VexoSDKActionCmd_UnlockMeeting = 9,
    VexoSDKActionCmd_LowerAllHands = 17,
    VexoSDKActionCmd_SpotlightOn = 22,
    VexoSDKActionCmd_SpotlightOff = 23,
};

// ---- participant roles (getUserRole) ----
enum VexoSDKUserRole : unsigned int {
    VexoSDKUserRole_None = 0,  // an ordinary participant
    VexoSDKUserRole_Host = 1,
    VexoSDKUserRole_CoHost = 2,
    VexoSDKUserRole_Attendee = 3,  // webinar attendee
    VexoSDKUserRole_Panelist = 4,  // webinar panelist
    VexoSDKUserRole_BreakoutRoomModerator = 5,
};

// ---- audio status (getAudioStatus, VexoSDKUserAudioStatus) ----
enum VexoSDKAudioStatus : int {
    VexoSDKAudioStatus_None = 0,  // no audio connected
    VexoSDKAudioStatus_Muted = 1,
    VexoSDKAudioStatus_UnMuted = 2,  // audio on
    VexoSDKAudioStatus_MutedByHost = 3,
    VexoSDKAudioStatus_UnMutedByHost = 4,
    VexoSDKAudioStatus_MutedAllByHost = 5,
    VexoSDKAudioStatus_UnMutedAllByHost = 6,
};

// ---- video status (onVideoStatusChange:UserID:) ----
enum VexoSDKVideoStatus : int {
    VexoSDKVideoStatus_Off = 0,
    VexoSDKVideoStatus_On = 1,
};

// ---- sharing status (onSharingStatus:User:) ----
enum VexoSDKShareStatus : int {
    VexoSDKShareStatus_None = 0,
    VexoSDKShareStatus_SelfBegin = 1,
    VexoSDKShareStatus_SelfEnd = 2,
    VexoSDKShareStatus_OtherBegin = 3,
    VexoSDKShareStatus_OtherEnd = 4,
};

// ---- local recording (onRecordStatus:) ----
enum VexoSDKRecordingStatus : int {
    VexoSDKRecordingStatus_Start = 1,
    VexoSDKRecordingStatus_Stop = 2,
    VexoSDKRecordingStatus_DiskFull = 3,
    VexoSDKRecordingStatus_Fail = 4,
};

// ---- live stream (onLiveStreamStatusChange:) ----
enum VexoSDKLiveStreamStatus : int {
    VexoSDKLiveStreamStatus_None = 0,
    VexoSDKLiveStreamStatus_InProgress = 1,  // started
    VexoSDKLiveStreamStatus_Connecting = 2,
    VexoSDKLiveStreamStatus_StartFailed = 3,
    VexoSDKLiveStreamStatus_Ended = 4,
    VexoSDKLiveStreamStatus_Timeout = 5,
};

// ---- H.323 / SIP call-out (onCalloutStatusReceived:) ----
enum VexoSDKH323CalloutStatus : int {
    VexoSDKH323CalloutStatus_Unknown = 0,
    VexoSDKH323CalloutStatus_Calling = 1,
    VexoSDKH323CalloutStatus_Busy = 2,
    VexoSDKH323CalloutStatus_Decline = 3,
    VexoSDKH323CalloutStatus_Success = 4,
    VexoSDKH323CalloutStatus_Timeout = 5,
};

enum H323DeviceType : int {
    H323DeviceType_Unknown = 0,
    H323DeviceType_H323 = 1,
    H323DeviceType_SIP = 2,
    H323DeviceType_Both = 3,
};

enum H323EncryptType : int {
    H323EncryptType_None = 0,
    H323EncryptType_Encrypt = 1,
    H323EncryptType_Auto = 2,
};

// ---- connection quality (getConnectionQuality:Sending:) ----
enum VexoSDKConnectionComponent : int {
    VexoSDKConnectionComponent_Audio = 1,
    VexoSDKConnectionComponent_Video = 2,
    VexoSDKConnectionComponent_Share = 3,
};

enum VexoSDKConnectionQuality : int {
    VexoSDKConnectionQuality_Unknown = 0,
    VexoSDKConnectionQuality_Bad = 1,  // poor
    VexoSDKConnectionQuality_Normal = 2,
    VexoSDKConnectionQuality_Good = 3,
};

// ---- audio button click (onAudioButtonClicked:audioSession:) ----
enum VexoSDKAudioActionInfo : int {
    VexoSDKAudioActionInfo_None = 0,
    VexoSDKAudioActionInfo_Mute = 1,    // the user clicked to mute
    VexoSDKAudioActionInfo_UnMute = 2,  // the user clicked to unmute
};

// ---- hideSDKButtons:ButtonType: ----
enum VexoSDKButtonType : int {
    VexoSDKButtonType_Audio = 1,
    VexoSDKButtonType_Video = 2,
    VexoSDKButtonType_Participants = 3,
    VexoSDKButtonType_Share = 4,
    VexoSDKButtonType_Record = 5,
    VexoSDKButtonType_Invite = 6,
    VexoSDKButtonType_More = 7,
    VexoSDKButtonType_Leave = 8,
    VexoSDKButtonType_BreakoutRooms = 13,
    VexoSDKButtonType_Summary = 19,
    VexoSDKButtonType_Captions = 20,
};

// ---- showMeetingComponent:window:show:InPanel:frame: ----
enum VexoSDKMeetingComponent : int {
    VexoSDKMeetingComponent_Participants = 1,
    VexoSDKMeetingComponent_MeetingInfo = 2,
    VexoSDKMeetingComponent_Setting = 7,
};

// ---- hideSettingComponent:hide: (tabs of the SDK's settings window) ----
enum VexoSDKSettingComponent : int {
    VexoSDKSettingComponent_General = 0,
    VexoSDKSettingComponent_Audio = 1,
    VexoSDKSettingComponent_Video = 2,
    VexoSDKSettingComponent_Recording = 3,
    VexoSDKSettingComponent_Share = 4,
    VexoSDKSettingComponent_VirtualBackground = 5,
    VexoSDKSettingComponent_Statistics = 6,
    VexoSDKSettingComponent_Feedback = 7,
    VexoSDKSettingComponent_Accessibility = 8,
    VexoSDKSettingComponent_Shortcuts = 9,
};

// ---- enableMeetingSetting:SettingCmd: ----
enum VexoSDKSettingCmd : int {
    VexoSDKSettingCmd_AutoCopyInviteLink = 1,
    VexoSDKSettingCmd_PlayChimeOnEntry = 2,
    VexoSDKSettingCmd_MuteOnEntry = 3,
};

// ---- chat types (sendChat:toUser:chatType:) ----
enum VexoSDKChatType : int {
    VexoSDKChatType_ToAll = 0,
    VexoSDKChatType_ToUser = 1,
    VexoSDKChatType_ToPanelists = 2,
};

// ---- parameter objects ----

/// What startMeeting: and joinMeeting: take. Start leaves displayName, password and
/// webinarToken empty; the SDK then takes the signed-in account's name.
struct VexoSDKMeetingElements
{
    int userType = 100;
    long long meetingNumber = 0;
    QString participantId;
    QString displayName;
    QString password;
    QString webinarToken;
    QString vanityID;
    bool isDirectShare = false;
    unsigned int displayID = 0;
    bool isNoVideo = false;
    bool isNoAuido = false;  // (sic) no audio on entry
};
struct VexoSDKStartMeetingElements : VexoSDKMeetingElements
{
};
struct VexoSDKJoinMeetingElements : VexoSDKMeetingElements
{
};

/// ConfigureProxy:. `proxy` is "host:port" (several may be separated by ';').
struct VexoSDKProxySettings
{
    QString proxy;
    bool autoDetect = false;
};

/// A room system to call out to (calloutH323Device:).
struct H323DeviceInfo
{
    QString name;
    QString ip;
    int type = H323DeviceType_Unknown;
    int encryptType = H323EncryptType_None;
};

/// One item of onUserAudioStatusChange:.
class VexoSDKUserAudioStatus
{
public:
    VexoSDKUserAudioStatus(unsigned int userID = 0, int status = VexoSDKAudioStatus_None)
        : m_userID(userID), m_status(status)
    {
    }
    unsigned int getUserID() const { return m_userID; }
    int getStatus() const { return m_status; }

private:
    unsigned int m_userID;
    int m_status;
};

/// The webinar attendee's talk right (GetWebinarAttendeeStatus of a user).
class VexoSDKWebinarAttendeeStatus
{
public:
    explicit VexoSDKWebinarAttendeeStatus(bool canTalk) : m_canTalk(canTalk) {}
    bool isAttendeeCanTalk() const { return m_canTalk; }

private:
    bool m_canTalk;
};

/// The webinar's own switches (getVexoSDKWebinarMeetingStatus).
class VexoSDKWebinarMeetingStatus
{
public:
    bool isSupportAttendeeTalk() const { return supportAttendeeTalk; }
    bool isAllowPanellistStartVideo() const { return allowPanelistStartVideo; }
    bool isAllowAttendeeChat() const { return allowAttendeeChat; }
    /// The same as a map, for pages.
    QVariantMap toVariantMap() const;

    bool supportAttendeeTalk = true;
    bool allowPanelistStartVideo = true;
    bool allowAttendeeChat = true;
};

/// getShareSourcebyUserId:.
struct VexoSDKShareSource
{
    unsigned int userID = 0;
    bool isSharing = false;
    QString sourceName;  // "Screen"
};

/// A chat message (onChatMessageNotification: and the driver's history).
struct VexoSDKChatInfo
{
    unsigned int senderUserID = 0;
    QString senderDisplayName;
    unsigned int receiverUserID = 0;  // 0 = everyone
    QString content;
    int chatType = VexoSDKChatType_ToAll;
    qint64 timeMs = 0;
};

/// A participant as the SDK reports it (getUserByUserID:). The object is live: it follows the
/// participant's state while he is in the meeting; once he has left, getUserID() answers 0.
class VexoSDKUserInfo
{
public:
    unsigned int getUserID() const { return m_gone ? 0 : m_id; }
    QString getUserName() const { return m_name; }
    QString getEmail() const { return m_email; }
    unsigned int getUserRole() const { return m_role; }
    bool isHost() const { return !m_gone && m_role == VexoSDKUserRole_Host; }
    bool isCoHost() const { return !m_gone && m_role == VexoSDKUserRole_CoHost; }
    bool isMySelf() const { return m_self; }
    bool isAudioMuted() const { return m_audioStatus != VexoSDKAudioStatus_UnMuted; }
    int getAudioStatus() const { return m_gone ? VexoSDKAudioStatus_None : m_audioStatus; }
    bool isVideoOn() const { return !m_gone && m_videoOn; }
    bool isRaisingHand() const { return !m_gone && m_handRaised; }
    bool isSpotlighted() const { return !m_gone && m_spotlight; }
    bool isH323User() const { return m_h323; }
    bool isInWaitingRoom() const { return m_inWaitingRoom; }
    bool canLocalRecord() const { return m_role == VexoSDKUserRole_Host || m_canRecord; }
    /// A webinar attendee's talk right; empty for everyone who is not a webinar attendee.
    std::shared_ptr<const VexoSDKWebinarAttendeeStatus> GetWebinarAttendeeStatus() const;

private:
    friend class VexoSDKEngine;
    unsigned int m_id = 0;
    QString m_name;
    QString m_email;
    unsigned int m_role = VexoSDKUserRole_None;
    bool m_self = false;
    int m_audioStatus = VexoSDKAudioStatus_UnMuted;
    bool m_videoOn = false;
    bool m_handRaised = false;
    bool m_spotlight = false;
    bool m_h323 = false;
    bool m_inWaitingRoom = false;
    bool m_canRecord = false;
    bool m_webinarAttendee = false;
    bool m_canTalk = false;
    bool m_gone = false;
};
using VexoSDKUserInfoPtr = std::shared_ptr<VexoSDKUserInfo>;

/// The request of onProxySettingNotification: (the proxy asks for credentials).
class VexoSDKProxySettingHelper
{
public:
    virtual ~VexoSDKProxySettingHelper() = default;
    virtual QString getProxyHost() const = 0;
    virtual unsigned int getProxyPort() const = 0;
    virtual QString getProxyDescription() const = 0;
    /// Answers the request; returns an error code (WrongUsage when already answered).
    virtual VexoSDKError proxyAuth(const QString &userName, const QString &password) = 0;
    virtual VexoSDKError cancel() = 0;
};

/// The question of onSSLCertVerifyNotification: (unanswered = not trusted).
class VexoSDKSSLCertificateInfo
{
public:
    virtual ~VexoSDKSSLCertificateInfo() = default;
    virtual QString getCertIssuedTo() const = 0;
    virtual QString getCertIssuedBy() const = 0;
    virtual QString getCertSerialNum() const = 0;
    virtual QString getCertFingerprint() const = 0;
    virtual VexoSDKError trust() = 0;
};

/// What onCustomizedRecordingSourceReceived: carries.
struct VexoSDKCustomizedRecordingSource
{
    QList<unsigned int> userIDs;
};

/// The simulation's record of the own side's last leave, for the driver's read-back: the leave
/// command (0 leave, 1 end for all; -1 none yet), the meeting's number, and the remote
/// participants it took out of the meeting (every one for an end; none for a leave: they stay).
struct VexoSDKOwnLeave
{
    int command = -1;
    QString meetingNumber;
    QList<unsigned int> endedFor;
};
