/*
 * Bridges a control window's web page to the meeting SDK in both directions. Page operations
 * arrive through TRVControlOps, read a user id or flag from the page argument, call the SDK's
 * action, waiting-room or setting controllers, and return 1 only for the SDK's success code. SDK
 * bridge callbacks go the other way: they rebuild participant records from the SDK, with
 * room-device names rewritten into addresses under the bundle's messaging domain. They serialize
 * the records as list or flat JSON and pass them to the page function refreshUserStatus,
 * immediately or after a delay. The SDK controllers are looked up again on every call, so a
 * missing meeting service shows up as null and is never cached.
 */
#include "main/TRVJSOCHelpers.h"

#include "core/TRVJSControlModel.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Name prefixes that mark a room device; changeH323Email tests this one first.
const QString kH323Prefix = QStringLiteral("HD_");
const QString kCloudPrefix = QStringLiteral("Cloud KORD_");

// Null when the SDK has no meeting service, so every caller must check before use.
VexoSDKMeetingActionController *helperActions()
{
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    return ms ? ms->getMeetingActionController() : nullptr;
}

VexoSDKWaitingRoomController *waitingRoom()
{
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    return ms ? ms->getWaitingRoomController() : nullptr;
}

// An empty list when there is no controller, so callers loop zero times rather than fail.
QList<unsigned int> participantIds()
{
    VexoSDKMeetingActionController *c = helperActions();
    return c ? c->getParticipantsList() : QList<unsigned int>();
}

QList<unsigned int> waitingIds()
{
    VexoSDKWaitingRoomController *w = waitingRoom();
    return w ? w->getWaitRoomUserList() : QList<unsigned int>();
}

// Null when no controller exists; recordOf is then handed a null pointer, and callers later test
// the resulting UserID for 0.
VexoSDKUserInfoPtr participant(unsigned int id)
{
    VexoSDKMeetingActionController *c = helperActions();
    return c ? c->getUserByUserID(id) : nullptr;
}

/// A waiting user's object (the SDK keeps them apart from the participants).
VexoSDKUserInfoPtr waitingUser(unsigned int id)
{
    // When the waiting room has no object for the id, or no waiting-room controller exists, the
    // participant lookup is used instead.
    VexoSDKWaitingRoomController *w = waitingRoom();
    VexoSDKUserInfoPtr u = w ? w->getWaitingRoomUserInfoByID(id) : nullptr;
    return u ? u : participant(id);
}

/// The ids of a list up to (not including) the first 0.
QList<unsigned int> untilZero(const QList<unsigned int> &ids)
{
    // Example: [5, 7, 0, 9] gives [5, 7]; the id 9 after the 0 is dropped, and a list that starts
    // with 0 gives an empty list.
    QList<unsigned int> out;
    for (unsigned int id : ids) {
        if (id == 0)
            break;
        out << id;
    }
    return out;
}

QString messagingDomain()
{
    // Read from the bundle on every call, so each address uses the current setting.
    return Bundle::mainBundle().infoValue(QString::fromLatin1(TRVControlHelper::kMessagingDomainKey)).toString();
}

// Example: "Room1" gives "Room1@" followed by the messaging domain.
QString withDomain(const QString &local) { return local + QLatin1Char('@') + messagingDomain(); }

TRVSDKUserInfo recordOf(const VexoSDKUserInfoPtr &user) { return TRVSDKUserInfo::initWith(user.get()); }

// The control model of `type` and its records is placed under TRVDataModel's Data before
// serializing.
QString eventJson(qint64 type, const QList<TRVSDKUserInfo> &users)
{
    TRVDataModel d;
    d.Data = TRVJSControlModel::initWithType(type, users);
    return d.toJSONString();
}

/// The flat form: one record with the extra key Type.
QString flatJson(qint64 type, const TRVSDKUserInfo &record)
{
    // The record's own fields come first; Type is then inserted as a JSON number, replacing any
    // Type key the record already has.
    QJsonObject o = TRVJsonMapper::modelToJSONObject(record);
    o.insert(QStringLiteral("Type"), double(type));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString listJson(const QList<TRVSDKUserInfo> &records)
{
    // With no current meeting, a default-constructed TRVMessageMeeting stands in, so a list is
    // still produced.
    const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
    TRVDataModel d;
    d.Data = TRVJSControlModel::initWith(m ? *m : TRVMessageMeeting(), records);
    return d.toJSONString();
}

bool flagOf(const QVariant &v)
{
    // True for a nonzero integer or the exact text "true". The text test is case-sensitive, so
    // "True" counts only if integerOf reads it as nonzero.
    return TRVBridgeArguments::integerOf(v) != 0 || TRVBridgeArguments::textOf(v) == QLatin1String("true");
}

void controlLog(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl | TRVLogs::TagPage); }

}  // namespace

const char *const TRVControlHelper::kMessagingDomainKey = "MESSAGING_DOMAIN";

// The operations object is registered before the observers are joined, so the page can call
// operations as soon as SDK callbacks can arrive.
TRVControlHelper::TRVControlHelper(QWebView *view, bool filePage, QObject *parent)
    : TRVJSOCHelper(view, filePage, parent)
{
    addOperations<TRVControlOps>(this);
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    sdk.addSDKMeetingActionObserver(this);
    sdk.addSDKMeetingStatusObserver(this);
}

TRVSDKUserInfo TRVControlHelper::changeH323Email(const VexoSDKUserInfoPtr &user)
{
    // The first matching prefix wins. remove() drops every occurrence of it, so "HD_A_HD_B" gives
    // the address "A_B@" plus the domain. The record's Name keeps its prefix.
    TRVSDKUserInfo r = recordOf(user);
    for (const QString &prefix : {kH323Prefix, kCloudPrefix}) {
        if (r.Name.startsWith(prefix)) {
            QString local = r.Name;
            local.remove(prefix);
            r.Email = withDomain(local);
            r.IsH323 = true;
            return r;
        }
    }
    // An ordinary participant: the SDK's record carries no address of its own, so none is sent.
    r.Email.clear();
    r.IsH323 = false;
    return r;
}

TRVSDKUserInfo TRVControlHelper::audioRecord(const VexoSDKUserInfoPtr &user)
{
    // Status carries the muted flag. Both prefixes are stripped in turn, and only at the start:
    // "HD_Cloud KORD_X" becomes "X" for both Name and the address's local part.
    TRVSDKUserInfo r = recordOf(user);
    r.Status = r.IsAudioMuted;
    r.IsH323 = false;
    QString name = r.Name;
    bool device = false;
    if (name.startsWith(kH323Prefix)) {
        name = name.mid(kH323Prefix.size());
        device = true;
    }
    if (name.startsWith(kCloudPrefix)) {
        name = name.mid(kCloudPrefix.size());
        device = true;
    }
    if (device) {
        r.Name = name;
        r.Email = withDomain(name);
    } else {
        r.Email.clear();
    }
    return r;
}

void TRVControlHelper::sendEvent(const QString &json, qint64 delayMs)
{
    // A delay of 0 or less calls the page at once. A positive delay schedules the call with this
    // object as the context and a copy of the JSON.
    TRV_ASSERT_MAIN_THREAD();
    if (delayMs <= 0) {
        ocCallJs(QStringLiteral("refreshUserStatus"), json);
        return;
    }
    // The payload is fixed now; only the page call waits.
    Scheduler::instance().after(delayMs, this, [this, json] { ocCallJs(QStringLiteral("refreshUserStatus"), json); });
}

// ---------------------------------------------------------------- operations

int TRVControlHelper::userCommand(const char *name, int cmd, const QVariant &userId, bool meetingWide)
{
    // Only when meetingWide is set may the id be 0; the third argument to the SDK is always false.
    const unsigned int id = TRVBridgeArguments::userIdOf(userId);
    if (id == 0 && !meetingWide) {
        // The SDK reads user 0 as everyone: an id that is none must not act on the whole meeting.
        controlLog(QStringLiteral("%1: no user id, refused").arg(QLatin1String(name)));
        return 0;
    }
    VexoSDKMeetingActionController *c = helperActions();
    // No controller is treated as VexoSDKError_Uninit, so it is logged and reported as 0 like any
    // other failure.
    const int rc = c ? int(c->actionMeetingWithCmd(cmd, id, false)) : int(VexoSDKError_Uninit);
    controlLog(QStringLiteral("%1 userID:%2 result:%3").arg(QLatin1String(name)).arg(id).arg(rc));
    return rc == VexoSDKError_Success ? 1 : 0;
}

int TRVControlHelper::SpotlightVideo(const QVariant &enable, const QVariant &userId)
{
    // The flag picks between two SDK command codes; the user id goes through the same refusal of
    // 0.
    return userCommand("SpotlightVideo", flagOf(enable) ? 22 : 23, userId);
}

int TRVControlHelper::EnableMuteOnEntry(const QVariant &a)
{
    const bool on = flagOf(a);
    VexoSDKSettingService *s = VexoSDK::sharedSDK().getSettingService();
    // Without a setting service the result is Uninit, and the meeting record is left unchanged.
    const int rc = s ? int(s->getGeneralSetting()->enableMeetingSetting(on, VexoSDKSettingCmd_MuteOnEntry))
                     : int(VexoSDKError_Uninit);
    controlLog(QStringLiteral("EnableMuteOnEntry:%1 result:%2").arg(on ? 1 : 0).arg(rc));
    if (rc != VexoSDKError_Success)
        return 0;
    // Only an accepted change reaches the meeting record (a refused one would leave it wrong).
    if (const auto m = TRVSDKHelper::sharedHelper().meetingInfo())
        m->MuteOnEntry = on;
    return 1;
}

int TRVControlHelper::LockMeeting(const QVariant &)
{
    // Passes user 0 with meetingWide set; the locked state in TRVSDKHelper changes only when the
    // SDK accepts.
    const int ok = userCommand("LockMeeting", 8, QVariant(0), true);
    if (ok)
        TRVSDKHelper::sharedHelper().setMeetingLocked(true);
    return ok;
}

int TRVControlHelper::UnlockMeeting(const QVariant &)
{
    const int ok = userCommand("UnlockMeeting", 9, QVariant(0), true);
    if (ok)
        TRVSDKHelper::sharedHelper().setMeetingLocked(false);
    return ok;
}

int TRVControlHelper::SetAsHost(const QVariant &a)
{
    // Uses makeHost rather than a command code, so it repeats userCommand's refusal of id 0 by
    // hand.
    const unsigned int id = TRVBridgeArguments::userIdOf(a);
    if (id == 0) {
        controlLog(QStringLiteral("SetAsHost: no user id, refused"));
        return 0;
    }
    VexoSDKMeetingActionController *c = helperActions();
    const int rc = c ? int(c->makeHost(id)) : int(VexoSDKError_Uninit);
    controlLog(QStringLiteral("SetAsHost userID:%1 result:%2").arg(id).arg(rc));
    return rc == VexoSDKError_Success ? 1 : 0;
}

void TRVControlHelper::RemoveUser(const QVariant &a)
{
    // Returns nothing to the page; the SDK's result is only logged.
    const unsigned int id = TRVBridgeArguments::userIdOf(a);
    if (id == 0) {
        controlLog(QStringLiteral("RemoveUser: no user id, refused"));
        return;
    }
    VexoSDKMeetingActionController *c = helperActions();
    const int rc = c ? int(c->expelUser(id)) : int(VexoSDKError_Uninit);
    controlLog(QStringLiteral("RemoveUser userID:%1 result:%2").arg(id).arg(rc));
}

QString TRVControlHelper::GetMeetingParticipants(const QVariant &)
{
    QList<TRVSDKUserInfo> records;
    // Each record passes through the address rewrite; records are built in the SDK's list order,
    // up to the first 0.
    for (unsigned int id : untilZero(participantIds()))
        records << changeH323Email(participant(id));
    const QString json = listJson(records);
    controlLog(QStringLiteral("GetMeetingParticipants:%1").arg(json));
    return json;
}

QString TRVControlHelper::GetWatiRoomUserList(const QVariant &)
{
    QList<TRVSDKUserInfo> records;
    // A waiting user's record always has IsInMeeting set false, whatever the SDK's object says.
    for (unsigned int id : untilZero(waitingIds())) {
        TRVSDKUserInfo r = changeH323Email(waitingUser(id));
        r.IsInMeeting = false;
        records << r;
    }
    // An empty waiting room gives an empty string, not a list model with no records.
    const QString json = records.isEmpty() ? QString() : listJson(records);
    controlLog(QStringLiteral("GetWatiRoomUserList:%1").arg(json));
    return json;
}

// The four single-user commands differ only in their SDK command code; all of them refuse user id
// 0.
int TRVControlHelper::MuteAudio(const QVariant &a) { return userCommand("MuteAudio", 2, a); }
int TRVControlHelper::UnMuteAudio(const QVariant &a) { return userCommand("UnMuteAudio", 3, a); }
int TRVControlHelper::AskAttendeeToStartVideo(const QVariant &a) { return userCommand("AskAttendeeToStartVideo", 1, a); }
int TRVControlHelper::StopAttendeeVideo(const QVariant &a) { return userCommand("StopAttendeeVideo", 0, a); }

int TRVControlHelper::allAudio(const char *name, bool mute)
{
    // Every other participant gets the per-user command, then the local user gets two commands of
    // its own. Ids are not cut at the first 0 here.
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    VexoSDKMeetingActionController *c = helperActions();
    if (!c) {
        controlLog(QStringLiteral("%1: no meeting").arg(QLatin1String(name)));
        return 0;
    }
    bool all = true;
    for (unsigned int id : participantIds()) {
        if (id == me)
            continue;
        // The call sits before `&& all`, so every participant's command is still sent after an
        // earlier failure.
        all = c->actionMeetingWithCmd(mute ? 2 : 3, id, false) == VexoSDKError_Success && all;
    }
    // Mute sends 5 then 6 for the local user, and unmute sends 4 then 7, in that order.
    const int own[2] = {mute ? 5 : 4, mute ? 6 : 7};
    for (int cmd : own)
        all = c->actionMeetingWithCmd(cmd, me, false) == VexoSDKError_Success && all;
    controlLog(QStringLiteral("%1 result:%2").arg(QLatin1String(name)).arg(all ? 1 : 0));
    // Sound form: yes only when every command was accepted.
    return all ? 1 : 0;
}

int TRVControlHelper::MuteAllAudio(const QVariant &) { return allAudio("MuteAllAudio", true); }
int TRVControlHelper::UnMuteAllAudio(const QVariant &) { return allAudio("UnMuteAllAudio", false); }

// ---------------------------------------------------------------- events

void TRVControlHelper::onUserJoin(const QList<unsigned int> &userIDs)
{
    // An empty batch sends nothing, not even an empty event.
    if (userIDs.isEmpty())
        return;
    // Sets: a crowd's join is checked against the meeting in one pass, not once per id.
    const QList<unsigned int> inMeetingList = participantIds();
    const QList<unsigned int> waitingList = waitingIds();
    const QSet<unsigned int> inMeeting(inMeetingList.begin(), inMeetingList.end());
    const QSet<unsigned int> waiting(waitingList.begin(), waitingList.end());
    QList<TRVSDKUserInfo> records;
    for (unsigned int id : userIDs) {
        // Id 0 and users still in the waiting room are skipped; onUserJoinWaitingRoom reports
        // those instead.
        if (id == 0 || waiting.contains(id))
            continue;
        TRVSDKUserInfo r = changeH323Email(participant(id));
        if (r.UserID == 0)
            continue;  // the SDK no longer knows the user
        // A joined id that is missing from the participant list is marked as in the waiting room.
        r.InWaitingroom = !inMeeting.contains(id);
        records << r;
    }
    controlLog(QStringLiteral("onUserJoin:%1").arg(records.size()));
    // Type 1, sent after kJoinEventDelayMs so the page's refresh follows the join.
    sendEvent(eventJson(1, records), kJoinEventDelayMs);
}

void TRVControlHelper::onUserLeft(const QList<unsigned int> &userIDs)
{
    if (userIDs.isEmpty())
        return;
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    // Checked before the ids are read, so while the local user is in status 10 no departure event
    // reaches the page at all.
    if (ms && ms->getMeetingStatus() == 10) {
        // The local user waits in the waiting room: the control window goes instead.
        controlLog(QStringLiteral("onUserLeft while waiting: closing the control window"));
        NotificationCenter::defaultCenter().post(QStringLiteral("Close_TRVControlWindowController"));
        return;
    }
    QList<TRVSDKUserInfo> records;
    for (unsigned int id : userIDs) {
        if (id == 0)
            continue;
        // Departure records carry only UserID; every other field keeps its default.
        TRVSDKUserInfo r;
        r.UserID = id;
        records << r;
    }
    const QString json = eventJson(2, records);
    controlLog(QStringLiteral("onUserLeft:%1").arg(json));
    sendEvent(json);
}

void TRVControlHelper::onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &)
{
    QList<TRVSDKUserInfo> records;
    // The callback's statuses are ignored; the whole participant list is resent as audio records
    // under type 3.
    for (unsigned int id : untilZero(participantIds()))
        records << audioRecord(participant(id));
    // With no participants nothing is sent.
    if (records.isEmpty())
        return;
    const QString json = eventJson(3, records);
    controlLog(QStringLiteral("onUserAudioStatusChange:%1").arg(json));
    sendEvent(json);
}

void TRVControlHelper::onCoHostChange(unsigned int userID)
{
    const VexoSDKUserInfoPtr u = participant(userID);
    TRVSDKUserInfo r = changeH323Email(u);
    // False when the SDK no longer has the user, so a null user never reads as co-host.
    r.IsCoHost = u && u->getUserRole() == 2;
    controlLog(QStringLiteral("onCoHostChange userID:%1").arg(userID));
    sendEvent(eventJson(3, {r}));
}

void TRVControlHelper::onVideoStatusChange(int status, unsigned int userID)
{
    TRVSDKUserInfo r = changeH323Email(participant(userID));
    // Status is the inverse of IsVideoOn: status 1 gives IsVideoOn true and Status false.
    r.IsVideoOn = status == 1;
    r.Status = status != 1;
    controlLog(QStringLiteral("onVideoStatusChange userID:%1 status:%2").arg(userID).arg(status));
    sendEvent(flatJson(4, r));
}

void TRVControlHelper::onHostChange(unsigned int userID)
{
    controlLog(QStringLiteral("onHostChange userID:%1").arg(userID));
    // A flat event of type 6: the record's fields plus Type, with no list wrapper.
    sendEvent(flatJson(6, changeH323Email(participant(userID))));
}

void TRVControlHelper::onSpotlightVideoUserChange(bool spotlight, unsigned int userID)
{
    TRVSDKUserInfo r = changeH323Email(participant(userID));
    // Type 7 with Status carrying the spotlight flag.
    r.Status = spotlight;
    controlLog(QStringLiteral("onSpotlightVideoUserChange userID:%1 spotlight:%2").arg(userID).arg(spotlight ? 1 : 0));
    sendEvent(flatJson(7, r));
}

void TRVControlHelper::onUserJoinWaitingRoom(unsigned int userID)
{
    if (userID == 0)
        return;
    controlLog(QStringLiteral("onUserJoinWaitingRoom userID:%1").arg(userID));
    // Type 8, delayed like the in-meeting join event.
    sendEvent(eventJson(8, {changeH323Email(waitingUser(userID))}), kJoinEventDelayMs);
}

void TRVControlHelper::onUserLeftWaitingRoom(unsigned int userID)
{
    if (userID == 0)
        return;
    const VexoSDKUserInfoPtr admitted = participant(userID);
    // Admitted means the participant lookup now returns a user with a nonzero id; that picks type
    // 10 over 9.
    const bool wasAdmitted = admitted && admitted->getUserID() != 0;
    TRVSDKUserInfo r = recordOf(wasAdmitted ? admitted : waitingUser(userID));
    r.IsInMeeting = false;
    // The callback's id is forced in, because the waiting lookup may give an empty record once the
    // user is gone.
    r.UserID = userID;
    controlLog(QStringLiteral("onUserLeftWaitingRoom userID:%1 admitted:%2").arg(userID).arg(wasAdmitted ? 1 : 0));
    sendEvent(eventJson(wasAdmitted ? 10 : 9, {r}));
}

void TRVControlHelper::onUserInfoUpdate(unsigned int userID)
{
    controlLog(QStringLiteral("onUserInfoUpdate userID:%1").arg(userID));
    // Type 11 with one rewritten record.
    sendEvent(eventJson(11, {changeH323Email(participant(userID))}));
}

void TRVControlHelper::onMeetingStatusChange(unsigned int status, unsigned int, unsigned int)
{
    // Only these three statuses refresh the page's schedule; every other status is ignored.
    if (status == 0 || status == 3 || status == 7)
        ocCallJs(QStringLiteral("updateSchedule"));
}

void TRVControlHelper::onIMMessages(const QString &text, qulonglong action)
{
    // Any other action value passes nothing to the page.
    if (action == 34 || action == 35)
        ocCallJs(QStringLiteral("RefreshSignInStatus"), text);
    else if (action == 36)
        ocCallJs(QStringLiteral("RefreshSignInList"), text);
}

QVariant TRVControlHelper::MeetingStatusChange(const QVariant &a)
{
    // The argument is logged as text, but the page receives the original variant unchanged.
    logName("MeetingStatusChange", TRVBridgeArguments::textOf(a));
    ocCallJs(QStringLiteral("MeetingStatusChange"), a);
    return QVariant();
}
