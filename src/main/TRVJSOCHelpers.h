#pragma once
// The bridge kinds, one per kind of page: control windows (in-meeting control, voice control,
// live-stream creation) get the control operations; the meeting, schedule and contacts pages
// add page calls of their own. Every other page (file, feedback, cloud-drive binding) uses
// TRVJSOCHelper itself.

#include "main/TRVJSOCHelper.h"
#include "core/TRVSDKUserInfo.h"
#include "platform/sdk/VexoSDKTypes.h"
#include "sdkbridge/TRVSDKObservers.h"

/// The pages of the control windows: the meeting-control operations are present only here. They
/// call the meeting SDK directly; the bridge also turns the SDK bridge's participant callbacks
/// into the page function refreshUserStatus, meeting statuses 0, 3 and 7 into updateSchedule, and
/// check-in messages (onIMMessages, once a window registers it) into RefreshSignInStatus and
/// RefreshSignInList. Main thread only.
class TRVControlHelper : public TRVJSOCHelper, public TRVSDKMeetingActionObserver, public TRVSDKMeetingStatusObserver
{
    Q_OBJECT
public:
    /// As TRVJSOCHelper's, with the control operations (TRVControlOps) added; joins the SDK
    /// bridge's meeting-action and meeting-status observers (held weakly there).
    explicit TRVControlHelper(QWebView *view, bool filePage = false, QObject *parent = nullptr);

    static constexpr qint64 kJoinEventDelayMs = 1000;
    /// Info setting: the messaging domain of participant addresses.
    static const char *const kMessagingDomainKey;  // "MESSAGING_DOMAIN"

    // ---- page operations (the SDK's answer 0 is 1, anything else 0; a user id that is none,
    //      which the SDK would read as everyone, is refused without a call) ----
    int SpotlightVideo(const QVariant &enable = QVariant(), const QVariant &userId = QVariant());
    int EnableMuteOnEntry(const QVariant &a = QVariant());
    int LockMeeting(const QVariant &a = QVariant());
    int UnlockMeeting(const QVariant &a = QVariant());
    int SetAsHost(const QVariant &a = QVariant());
    void RemoveUser(const QVariant &a = QVariant());
    QString GetMeetingParticipants(const QVariant &a = QVariant());
    int MuteAudio(const QVariant &a = QVariant());
    int UnMuteAudio(const QVariant &a = QVariant());
    int MuteAllAudio(const QVariant &a = QVariant());
    int UnMuteAllAudio(const QVariant &a = QVariant());
    int AskAttendeeToStartVideo(const QVariant &a = QVariant());
    int StopAttendeeVideo(const QVariant &a = QVariant());
    QString GetWatiRoomUserList(const QVariant &a = QVariant());

    /// On the control page the status goes to the page function MeetingStatusChange.
    QVariant MeetingStatusChange(const QVariant &a = QVariant()) override;

    // ---- native-to-page notices ----
    void RefushVoiceMeeting(const QString &meetingJson) { ocCallJs(QStringLiteral("RefushVoiceMeeting"), meetingJson); }
    void refreshLiveListHandler() { ocCallJs(QStringLiteral("refreshLiveListHandler")); }
    void copyMeetingNumber(const QString &meetingNo) { ocCallJs(QStringLiteral("copyMeetingNumber"), meetingNo); }
    Q_INVOKABLE void H323Handler() { ocCallJs(QStringLiteral("H323Handler")); }
    /// Check-in messages: Action 34 and 35 to RefreshSignInStatus, 36 to RefreshSignInList, each
    /// with the text as received; other actions are ignored.
    Q_INVOKABLE void onIMMessages(const QString &text, qulonglong action);

    // ---- SDK bridge callbacks ----
    void onUserJoin(const QList<unsigned int> &userIDs) override;
    void onUserLeft(const QList<unsigned int> &userIDs) override;
    void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &statuses) override;
    void onVideoStatusChange(int status, unsigned int userID) override;
    void onUserInfoUpdate(unsigned int userID) override;
    void onHostChange(unsigned int userID) override;
    void onCoHostChange(unsigned int userID) override;
    void onSpotlightVideoUserChange(bool spotlight, unsigned int userID) override;
    void onUserJoinWaitingRoom(unsigned int userID) override;
    void onUserLeftWaitingRoom(unsigned int userID) override;
    void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason) override;

    // ---- record building (public for the tests) ----
    /// The participant record of one SDK user with the address rewrite (`changeH323Email:`): a
    /// room device ("HD_", "Cloud KORD_") gets its name without the prefix's every occurrence
    /// "@" the messaging domain and IsH323; an ordinary participant gets no Email (the SDK gives
    /// none to the design's record); the name is sent unchanged.
    static TRVSDKUserInfo changeH323Email(const VexoSDKUserInfoPtr &user);
    /// The audio record: Status the muted flag; a room device's name loses the leading "HD_",
    /// then a leading "Cloud KORD_", and is also its address's local part; IsH323 stays 0.
    static TRVSDKUserInfo audioRecord(const VexoSDKUserInfoPtr &user);

private:
    /// Command `cmd` for the page's user id (0, the SDK's "everyone", only when `meetingWide`).
    int userCommand(const char *name, int cmd, const QVariant &userId, bool meetingWide = false);
    int allAudio(const char *name, bool mute);
    void sendEvent(const QString &json, qint64 delayMs = 0);
};

/// Page operations of the control pages only.
class TRVControlOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    explicit TRVControlOps(TRVControlHelper *helper) : TRVJSOCOperations(helper), m_control(helper) {}
    Q_INVOKABLE int SpotlightVideo(const QVariant &enable = QVariant(), const QVariant &userId = QVariant()) { return live() ? m_control->SpotlightVideo(enable, userId) : int(); }
    Q_INVOKABLE int EnableMuteOnEntry(const QVariant &a = QVariant()) { return live() ? m_control->EnableMuteOnEntry(a) : int(); }
    Q_INVOKABLE int LockMeeting(const QVariant &a = QVariant()) { return live() ? m_control->LockMeeting(a) : int(); }
    Q_INVOKABLE int UnlockMeeting(const QVariant &a = QVariant()) { return live() ? m_control->UnlockMeeting(a) : int(); }
    Q_INVOKABLE int SetAsHost(const QVariant &a = QVariant()) { return live() ? m_control->SetAsHost(a) : int(); }
    Q_INVOKABLE void RemoveUser(const QVariant &a = QVariant()) { if (live()) m_control->RemoveUser(a); }
    Q_INVOKABLE QString GetMeetingParticipants(const QVariant &a = QVariant()) { return live() ? m_control->GetMeetingParticipants(a) : QString(); }
    Q_INVOKABLE int MuteAudio(const QVariant &a = QVariant()) { return live() ? m_control->MuteAudio(a) : int(); }
    Q_INVOKABLE int UnMuteAudio(const QVariant &a = QVariant()) { return live() ? m_control->UnMuteAudio(a) : int(); }
    Q_INVOKABLE int MuteAllAudio(const QVariant &a = QVariant()) { return live() ? m_control->MuteAllAudio(a) : int(); }
    Q_INVOKABLE int UnMuteAllAudio(const QVariant &a = QVariant()) { return live() ? m_control->UnMuteAllAudio(a) : int(); }
    Q_INVOKABLE int AskAttendeeToStartVideo(const QVariant &a = QVariant()) { return live() ? m_control->AskAttendeeToStartVideo(a) : int(); }
    Q_INVOKABLE int StopAttendeeVideo(const QVariant &a = QVariant()) { return live() ? m_control->StopAttendeeVideo(a) : int(); }
    Q_INVOKABLE QString GetWatiRoomUserList(const QVariant &a = QVariant()) { return live() ? m_control->GetWatiRoomUserList(a) : QString(); }

private:
    TRVControlHelper *m_control;
};

class TRVMeetingHelper : public TRVJSOCHelper
{
    Q_OBJECT
public:
    using TRVJSOCHelper::TRVJSOCHelper;
    void updateName() { ocCallJs(QStringLiteral("updateName")); }
    void refreshMeetingNums() { ocCallJs(QStringLiteral("refreshMeetingNums")); }
};

class TRVScheduleHelper : public TRVJSOCHelper
{
    Q_OBJECT
public:
    using TRVJSOCHelper::TRVJSOCHelper;
    void updateSchedule() { ocCallJs(QStringLiteral("updateSchedule")); }
};

class TRVCommuniHelper : public TRVJSOCHelper
{
    Q_OBJECT
public:
    using TRVJSOCHelper::TRVJSOCHelper;
};
