#pragma once
// The bridge kinds, one per kind of page: control windows (in-meeting control, voice control,
// live-stream creation) get the control operations; the meeting, schedule and contacts pages
// add page calls of their own. Every other page (file, feedback, cloud-drive binding) uses
// TRVJSOCHelper itself.

#include "main/TRVJSOCHelper.h"

/// The pages of the control windows: the meeting-control operations are present only here.
/// They are the SDK bridge's; until it is wired each logs and returns its empty result.
class TRVControlHelper : public TRVJSOCHelper
{
    Q_OBJECT
public:
    /// As TRVJSOCHelper's, with the control operations (TRVControlOps) added.
    explicit TRVControlHelper(QWebView *view, bool filePage = false, QObject *parent = nullptr);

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
};

/// Page operations of the control pages only.
class TRVControlOps : public TRVJSOCOperations
{
    Q_OBJECT
public:
    explicit TRVControlOps(TRVControlHelper *helper) : TRVJSOCOperations(helper), m_control(helper) {}
    Q_INVOKABLE int SpotlightVideo(const QVariant &enable = QVariant(), const QVariant &userId = QVariant()) { return m_control->SpotlightVideo(enable, userId); }
    Q_INVOKABLE int EnableMuteOnEntry(const QVariant &a = QVariant()) { return m_control->EnableMuteOnEntry(a); }
    Q_INVOKABLE int LockMeeting(const QVariant &a = QVariant()) { return m_control->LockMeeting(a); }
    Q_INVOKABLE int UnlockMeeting(const QVariant &a = QVariant()) { return m_control->UnlockMeeting(a); }
    Q_INVOKABLE int SetAsHost(const QVariant &a = QVariant()) { return m_control->SetAsHost(a); }
    Q_INVOKABLE void RemoveUser(const QVariant &a = QVariant()) { m_control->RemoveUser(a); }
    Q_INVOKABLE QString GetMeetingParticipants(const QVariant &a = QVariant()) { return m_control->GetMeetingParticipants(a); }
    Q_INVOKABLE int MuteAudio(const QVariant &a = QVariant()) { return m_control->MuteAudio(a); }
    Q_INVOKABLE int UnMuteAudio(const QVariant &a = QVariant()) { return m_control->UnMuteAudio(a); }
    Q_INVOKABLE int MuteAllAudio(const QVariant &a = QVariant()) { return m_control->MuteAllAudio(a); }
    Q_INVOKABLE int UnMuteAllAudio(const QVariant &a = QVariant()) { return m_control->UnMuteAllAudio(a); }
    Q_INVOKABLE int AskAttendeeToStartVideo(const QVariant &a = QVariant()) { return m_control->AskAttendeeToStartVideo(a); }
    Q_INVOKABLE int StopAttendeeVideo(const QVariant &a = QVariant()) { return m_control->StopAttendeeVideo(a); }
    Q_INVOKABLE QString GetWatiRoomUserList(const QVariant &a = QVariant()) { return m_control->GetWatiRoomUserList(a); }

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
