#include "main/TRVJSOCHelpers.h"

TRVControlHelper::TRVControlHelper(QWebView *view, bool filePage, QObject *parent)
    : TRVJSOCHelper(view, filePage, parent)
{
    addOperations<TRVControlOps>(this);
}

int TRVControlHelper::SpotlightVideo(const QVariant &, const QVariant &) { logName("SpotlightVideo"); return 0; }
int TRVControlHelper::EnableMuteOnEntry(const QVariant &) { logName("EnableMuteOnEntry"); return 0; }
int TRVControlHelper::LockMeeting(const QVariant &) { logName("LockMeeting"); return 0; }
int TRVControlHelper::UnlockMeeting(const QVariant &) { logName("UnlockMeeting"); return 0; }
int TRVControlHelper::SetAsHost(const QVariant &) { logName("SetAsHost"); return 0; }
void TRVControlHelper::RemoveUser(const QVariant &) { logName("RemoveUser"); }
QString TRVControlHelper::GetMeetingParticipants(const QVariant &) { logName("GetMeetingParticipants"); return QString(); }
int TRVControlHelper::MuteAudio(const QVariant &) { logName("MuteAudio"); return 0; }
int TRVControlHelper::UnMuteAudio(const QVariant &) { logName("UnMuteAudio"); return 0; }
int TRVControlHelper::MuteAllAudio(const QVariant &) { logName("MuteAllAudio"); return 0; }
int TRVControlHelper::UnMuteAllAudio(const QVariant &) { logName("UnMuteAllAudio"); return 0; }
int TRVControlHelper::AskAttendeeToStartVideo(const QVariant &) { logName("AskAttendeeToStartVideo"); return 0; }
int TRVControlHelper::StopAttendeeVideo(const QVariant &) { logName("StopAttendeeVideo"); return 0; }
QString TRVControlHelper::GetWatiRoomUserList(const QVariant &) { logName("GetWatiRoomUserList"); return QString(); }

QVariant TRVControlHelper::MeetingStatusChange(const QVariant &a)
{
    logName("MeetingStatusChange", TRVBridgeArguments::textOf(a));
    ocCallJs(QStringLiteral("MeetingStatusChange"), a);
    return QVariant();
}
