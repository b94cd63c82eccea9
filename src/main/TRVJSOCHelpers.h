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
    using TRVJSOCHelper::TRVJSOCHelper;

    Q_INVOKABLE int SpotlightVideo(const QVariant &enable = QVariant(), const QVariant &userId = QVariant());
    Q_INVOKABLE int EnableMuteOnEntry(const QVariant &a = QVariant());
    Q_INVOKABLE int LockMeeting(const QVariant &a = QVariant());
    Q_INVOKABLE int UnlockMeeting(const QVariant &a = QVariant());
    Q_INVOKABLE int SetAsHost(const QVariant &a = QVariant());
    Q_INVOKABLE void RemoveUser(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetMeetingParticipants(const QVariant &a = QVariant());
    Q_INVOKABLE int MuteAudio(const QVariant &a = QVariant());
    Q_INVOKABLE int UnMuteAudio(const QVariant &a = QVariant());
    Q_INVOKABLE int MuteAllAudio(const QVariant &a = QVariant());
    Q_INVOKABLE int UnMuteAllAudio(const QVariant &a = QVariant());
    Q_INVOKABLE int AskAttendeeToStartVideo(const QVariant &a = QVariant());
    Q_INVOKABLE int StopAttendeeVideo(const QVariant &a = QVariant());
    Q_INVOKABLE QString GetWatiRoomUserList(const QVariant &a = QVariant());

    /// On the control page the status goes to the page function MeetingStatusChange.
    QVariant MeetingStatusChange(const QVariant &a = QVariant()) override;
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
