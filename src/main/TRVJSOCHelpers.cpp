#include "main/TRVJSOCHelpers.h"

TRVControlHelper::TRVControlHelper(QWebView *view, bool filePage, QObject *parent)
    : TRVJSOCHelper(view, filePage, parent)
{
    addOperations(new TRVControlOps(this));
}

int TRVControlHelper::SpotlightVideo(const QVariant &, const QVariant &) { unfilled("SpotlightVideo", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::EnableMuteOnEntry(const QVariant &) { unfilled("EnableMuteOnEntry", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::LockMeeting(const QVariant &) { unfilled("LockMeeting", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::UnlockMeeting(const QVariant &) { unfilled("UnlockMeeting", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::SetAsHost(const QVariant &) { unfilled("SetAsHost", 0, "TRVControlHelper"); return 0; }
void TRVControlHelper::RemoveUser(const QVariant &) { unfilled("RemoveUser", 0, "TRVControlHelper"); }
QString TRVControlHelper::GetMeetingParticipants(const QVariant &) { unfilled("GetMeetingParticipants", 0, "TRVControlHelper"); return QString(); }
int TRVControlHelper::MuteAudio(const QVariant &) { unfilled("MuteAudio", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::UnMuteAudio(const QVariant &) { unfilled("UnMuteAudio", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::MuteAllAudio(const QVariant &) { unfilled("MuteAllAudio", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::UnMuteAllAudio(const QVariant &) { unfilled("UnMuteAllAudio", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::AskAttendeeToStartVideo(const QVariant &) { unfilled("AskAttendeeToStartVideo", 0, "TRVControlHelper"); return 0; }
int TRVControlHelper::StopAttendeeVideo(const QVariant &) { unfilled("StopAttendeeVideo", 0, "TRVControlHelper"); return 0; }
QString TRVControlHelper::GetWatiRoomUserList(const QVariant &) { unfilled("GetWatiRoomUserList", 0, "TRVControlHelper"); return QString(); }

QVariant TRVControlHelper::MeetingStatusChange(const QVariant &a)
{
    logName("MeetingStatusChange", TRVBridgeArguments::textOf(a));
    ocCallJs(QStringLiteral("MeetingStatusChange"), a);
    return QVariant();
}
