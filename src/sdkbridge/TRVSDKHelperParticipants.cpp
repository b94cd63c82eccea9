// Participant events, the batched participant-status reports, the host change and the
// participant queries.

#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKHelperLog.h"

#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVSDKUserInfo.h"

#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

using TRVSDKHelperLog::logMeeting;

namespace {

/// Ids named in full in one log line; a longer list is summarised with its count.
constexpr int kLoggedIds = 20;

// Example: 25 ids log as the first 20 followed by "... 25 ids in all", and an empty list logs as
// "()".
QString idList(const QList<unsigned int> &ids)
{
    QStringList s;
    for (int i = 0; i < ids.size() && i < kLoggedIds; ++i)
        s << QString::number(ids[i]);
    if (ids.size() > kLoggedIds)
        s << QStringLiteral("... %1 ids in all").arg(ids.size());
    return QLatin1Char('(') + s.join(QLatin1String(", ")) + QLatin1Char(')');
}

bool isRoomSystemName(const QString &name)
{
    // The prefix test is case-sensitive.
    return name.startsWith(QLatin1String("HD_")) || name.startsWith(QLatin1String("Cloud KORD_"));
}

VexoSDKMeetingActionController *actionController()
{
    // Goes through the shared SDK, not m_sdk, on each call.
    return VexoSDK::sharedSDK().getMeetingService()->getMeetingActionController();
}

/// The SDK's user for `id`, or none when it does not know it (or the participant has gone).
VexoSDKUserInfoPtr knownUser(unsigned int id)
{
    VexoSDKUserInfoPtr user = actionController()->getUserByUserID(id);
    // A user object whose id reads 0 is treated the same as no user.
    if (user && user->getUserID() == 0)
        return nullptr;
    return user;
}

}  // namespace

// ---- callbacks -------------------------------------------------------------------------------

void TRVSDKHelper::onUserJoin(const QList<unsigned int> &userIDs)
{
    // The log names every id received, including ones already seen.
    logMeeting(QStringLiteral("onUserJoin:%1").arg(idList(userIDs)));
    QList<unsigned int> fresh;
    if (m_meetingInfo) {
        // The set takes each id as it is seen, so a repeated id in one list counts once.
        for (unsigned int id : userIDs) {
            // Example: with {5} already in the set, a list [5, 7, 7] gives fresh = [7].
            if (!m_meetingInfo->participantSet.contains(id))
                fresh << id;
            m_meetingInfo->participantSet.insert(id);
        }
    } else {
        // Without meeting info there is no set, so every id counts as fresh, duplicates included.
        fresh = userIDs;
    }
    // Queues type 0, event 1 for the new ids only; observers below receive the same filtered list.
    userStatusChangeHandler(fresh, 0, 1);
    forwardAction([&fresh](TRVSDKMeetingActionObserver *o) { o->onUserJoin(fresh); });
    // Room systems are reported on every join callback that names them.
    for (unsigned int id : userIDs) {
        // Scans the full list, not just the fresh ids, so a room system is posted again each time
        // a callback names it.
        const VexoSDKUserInfoPtr user = actionController()->getUserByUserID(id);
        if (!user || !isRoomSystemName(user->getUserName()))
            continue;
        post(QStringLiteral("message/hdAttendeeJoin"),
             QVariantMap{{QStringLiteral("Name"), user->getUserName()},
                         {QStringLiteral("KqId"), id},
                         {QStringLiteral("MeetingId"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()}});
    }
}

void TRVSDKHelper::onUserLeft(const QList<unsigned int> &userIDs)
{
    // Each id leaves the participant set, so a later join of the same id counts as fresh again.
    for (unsigned int id : userIDs) {
        if (m_meetingInfo)
            m_meetingInfo->participantSet.remove(id);
        leftUsers().insert(id);
    }
    logMeeting(QStringLiteral("onUserLeft:%1").arg(idList(userIDs)));
    // Queues type 1, event 2; observers receive the list unfiltered.
    userStatusChangeHandler(userIDs, 1, 2);
    forwardAction([&userIDs](TRVSDKMeetingActionObserver *o) { o->onUserLeft(userIDs); });
}

void TRVSDKHelper::onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &statuses)
{
    QList<unsigned int> ids;
    QStringList text;
    for (const VexoSDKUserAudioStatus &s : statuses) {
        // An id that appears twice here is reported once, because the pending map keys on the id.
        ids << s.getUserID();
        text << QStringLiteral("%1:%2").arg(s.getUserID()).arg(s.getStatus());
    }
    logMeeting(QStringLiteral("onUserAudioStatusChange:(%1)").arg(text.join(QLatin1String(", "))));
    userStatusChangeHandler(ids, 2, 3);
    forwardAction([&statuses](TRVSDKMeetingActionObserver *o) { o->onUserAudioStatusChange(statuses); });
}

void TRVSDKHelper::onVideoStatusChange(int videoStatus, unsigned int userID)
{
    logMeeting(QStringLiteral("%1:%2:%3").arg(QStringLiteral("onVideoStatusChange")).arg(videoStatus).arg(userID));
    // Queues event 4 for the one user, with type 2.
    userStatusChangeHandler1(userID, 4);
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onVideoStatusChange(videoStatus, userID); });
}

void TRVSDKHelper::onUserInfoUpdate(unsigned int userID)
{
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onUserInfoUpdate(userID); });
}

void TRVSDKHelper::onCoHostChange(unsigned int userID)
{
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onCoHostChange(userID); });
}

void TRVSDKHelper::onSpotlightVideoUserChange(bool spotlight, unsigned int userID)
{
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onSpotlightVideoUserChange(spotlight, userID); });
}

void TRVSDKHelper::onUserJoinWaitingRoom(unsigned int userID)
{
    TRVLogs::logLevelInfo(QStringLiteral("userid:%1 onUserJoinWaitingRoom").arg(userID), TRVLogs::TagMeetingControl);
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onUserJoinWaitingRoom(userID); });
}

void TRVSDKHelper::onUserLeftWaitingRoom(unsigned int userID)
{
    TRVLogs::logLevelInfo(QStringLiteral("userid:%1 onUserLeftWaitingRoom").arg(userID), TRVLogs::TagMeetingControl);
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onUserLeftWaitingRoom(userID); });
}

void TRVSDKHelper::onLiveStreamStatusChange(int status)
{
    // Only registered objects that are TRVSDKLiveStreamObserver are called; any others are
    // skipped.
    m_liveObservers.forEach([status](QObject *o) {
        if (auto *l = dynamic_cast<TRVSDKLiveStreamObserver *>(o))
            l->onLiveStreamStatusChange(status);
    });
}

void TRVSDKHelper::onHostChange(unsigned int userID)
{
    forwardAction([=](TRVSDKMeetingActionObserver *o) { o->onHostChange(userID); });
    // The live-stream action is disabled on every host change, whoever the new host is.
    Scheduler::instance().async(this, [this] {
        m_sdk->getMeetingService()->getMeetingConfiguration()->setDisableCustomLiveStreamAction(true);
    });
    const VexoSDKUserInfoPtr user = knownUser(userID);
    // Only when this client becomes host: the meeting record is refreshed, the change is posted,
    // and open subtitles or summary are closed.
    if (user && user->isMySelf()) {
        getMeetingInfo();
        hostChange();
        if (m_meetingInfo && (m_meetingInfo->SubtitleAndSummary.OpenSubtitle || m_meetingInfo->SubtitleAndSummary.OpenSummary))
            closeSubtitleAndSummary();
    }
    // The notification is posted for every host change.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kHostChangeHandle));
}

// ---- recording changes -----------------------------------------------------------------------

void TRVSDKHelper::userStatusChangeHandler1(unsigned int userId, int eventType)
{
    // Single-user events always use type 2.
    userStatusChangeHandler({userId}, 2, eventType);
}

void TRVSDKHelper::userStatusChangeHandler(const QList<unsigned int> &userIds, qint64 type, int eventType)
{
    // Whether this client reports is decided once per batch (onUserStatusChange), not per event:
    // the rule scans the whole participant list.
    if (userIds.isEmpty())
        return;
    // Keys are the decimal id, so a later event for the same id replaces an earlier one in the
    // same batch: a join (event 1) followed by an audio change (event 3) for id 9 reports only
    // event 3.
    for (unsigned int id : userIds) {
        // The SDK's user id or, for a user it does not know, the given one: the same number.
        m_userChangeDictionary.insert(QString::number(id), PendingUserChange{id, type, eventType});
    }
    // Only the first event of a batch arms the timer; later events join the pending map.
    startTimer();
}

QMap<QString, QVariantMap> TRVSDKHelper::userChangeDictionary() const
{
    QMap<QString, QVariantMap> out;
    // Turns each pending change into a map with the UserId, type and EventType fields.
    for (auto it = m_userChangeDictionary.cbegin(); it != m_userChangeDictionary.cend(); ++it)
        out.insert(it.key(), QVariantMap{{QStringLiteral("UserId"), qint64(it->userId)},
                                         {QStringLiteral("type"), it->type},
                                         {QStringLiteral("EventType"), it->eventType}});
    return out;
}

bool TRVSDKHelper::isReportUserStatus() const
{
    // Example: with participants {3, 8, 12}, own id 3 or 12 reports and own id 8 does not.
    const QVariantMap ids = getUserIDAndMM();
    const qint64 own = ids.value(QStringLiteral("MyselfID")).toLongLong();
    // With an empty list own, min and max are all 0, so this passes; with this client missing from
    // a non-empty list own is 0 and does not match.
    if (own != ids.value(QStringLiteral("MinID")).toLongLong() && own != ids.value(QStringLiteral("MaxID")).toLongLong())
        return false;
    const VexoSDKUserInfoPtr me = knownUser(unsigned(own));
    // A user with role 3 in a meeting of type 3 never reports.
    if (me && me->getUserRole() == 3 && m_sdk->getMeetingService()->getMeetingType() == 3)
        return false;
    return true;
}

// ---- the batch -------------------------------------------------------------------------------

void TRVSDKHelper::startTimer()
{
    // The flag makes repeated calls inside one batch window schedule no more timers.
    if (m_isStaring)
        return;
    m_isStaring = true;
    logMeeting(QStringLiteral("准备执行"));
    Scheduler::instance().after(kReportBatchMs, this, [this] {
        logMeeting(QStringLiteral("开始执行"));
        // The flag is cleared before the batch runs, so any event arriving afterwards arms a fresh
        // timer.
        m_isStaring = false;
        Scheduler::instance().async(this, [this] { onUserStatusChange(); });
    });
}

void TRVSDKHelper::onUserStatusChange()
{
    if (m_userChangeDictionary.isEmpty())
        return;
    QMap<QString, PendingUserChange> batch;
    // The swap empties the pending map before the check, so a batch this client does not report is
    // dropped, not kept for later.
    batch.swap(m_userChangeDictionary);
    if (!isReportUserStatus()) {
        logMeeting(QStringLiteral("onUserStatusChange: %1 changes not reported (another client reports)").arg(batch.size()));
        return;
    }
    for (const PendingUserChange &change : batch)
        m_reportQueue.push_back(change);
    // When a chunk chain is already scheduled the new changes wait in the queue for it, so no
    // second chain starts.
    if (!m_reportChunkScheduled)
        sendNextReportChunk();
}

void TRVSDKHelper::sendNextReportChunk()
{
    m_reportChunkScheduled = false;
    QStringList users;
    QStringList unknown;
    // At most kReportChunk entries are taken per call; an entry with id 0 is skipped but still
    // uses up one of these slots.
    for (int n = 0; n < kReportChunk && !m_reportQueue.empty(); ++n) {
        const PendingUserChange change = m_reportQueue.front();
        m_reportQueue.pop_front();
        if (change.userId == 0)
            continue;
        bool known = true;
        const QString text = reportUserEventValue(change.userId, change.eventType, &known);
        // Unknown users are still reported, with bits 0; they are only gathered for one combined
        // log line.
        if (!known)
            unknown << QString::number(change.userId);
#ifndef QT_NO_DEBUG
        if (change.eventType == 2)
            qDebug().noquote() << text + QStringLiteral("reportUserEventValue:------");
#endif
        if (!text.isEmpty())
            users << text;
    }
    // One line per chunk for the users the SDK no longer knows (all of a leave batch).
    if (!unknown.isEmpty())
        logMeeting(QStringLiteral("获取用户信息失败 userId=%1").arg(unknown.join(QLatin1Char(','))));
    if (!users.isEmpty())
        sendereport(users);
    // The remaining entries go out on a later scheduler turn, one chunk per turn.
    if (!m_reportQueue.empty()) {
        m_reportChunkScheduled = true;
        Scheduler::instance().async(this, [this] { sendNextReportChunk(); });
    }
}

QString TRVSDKHelper::reportUserEventValue(unsigned int userId, int eventType) const
{
    bool known = true;
    // Single-call form: logs an unknown user at once instead of collecting it.
    const QString text = reportUserEventValue(userId, eventType, &known);
    if (!known)
        logMeeting(QStringLiteral("获取用户信息失败 userId=%1").arg(userId));
    return text;
}

QString TRVSDKHelper::reportUserEventValue(unsigned int userId, int eventType, bool *known) const
{
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    // With no meeting service the result is empty and *known keeps the caller's value.
    if (!meeting) {
        TRVLogs::logLevelError(QStringLiteral("MeetingService 为空,获取观众列表失败"), TRVLogs::TagMeetingControl);
        return QString();
    }
    int bits = 0;
    const VexoSDKUserInfoPtr user = knownUser(userId);
    *known = bool(user);
    // Example: a host with audio on, video off and not sharing gives 1|2 = 3, and event 3 for user
    // 42 becomes "3,42,,3".
    if (user) {
        if (user->isHost())
            bits |= 1;
        if (!user->isAudioMuted())
            bits |= 2;
        if (user->isVideoOn())
            bits |= 4;
        const TRVLoginManager &manager = TRVLoginManager::sharedManager();
        if (manager.isShare() && manager.VexoId() == qint64(userId))
            bits |= 8;
    }
    // Only id 0 with no bits yields an empty entry, which the caller drops.
    if (userId == 0 && bits == 0)
        return QString();
    // The id is unsigned: large SDK ids are never written as negative numbers.
    return QStringLiteral("%1,%2,").arg(eventType).arg(userId) + QStringLiteral(",%1").arg(bits);
}

void TRVSDKHelper::sendereport(const QStringList &users)
{
    logMeeting(QStringLiteral("sendereport:(%1)").arg(users.join(QLatin1String(", "))));
    const TRVMessageMeeting none;
    // Without meeting info a default-constructed record supplies the fields.
    const TRVMessageMeeting &m = m_meetingInfo ? *m_meetingInfo : none;
    QVariantList list;
    for (const QString &u : users)
        list << u;
    // A null UUID or token is sent as an empty string rather than left null.
    const QVariantMap body{{QStringLiteral("MeetingType"), m.MeetingType},
                           {QStringLiteral("Users"), list},
                           {QStringLiteral("MeetingUUId"), m.meetingUUID.isNull() ? QStringLiteral("") : m.meetingUUID},
                           {QStringLiteral("MeetingId"), m.MeetingId()},
                           {QStringLiteral("MeetingNo"), m.MeetingNo()},
                           {QStringLiteral("KQUserId"), qint64(fetchMyselfID())},
                           {QStringLiteral("Token"), currentToken().isNull() ? QStringLiteral("") : currentToken()}};
    post(QStringLiteral("message/reportMeetingUserStatus"), body,
         [](const QVariant &reply) {
             // The reply is logged only when that tag would log; a failure is always logged as an
             // error.
             if (TRVLogs::wouldLog(TRVLogs::TagReportReply))
                 TRVLogs::logLevelInfo(QStringLiteral("reportMeetingUserStatus请求成功:") + LogRedaction::describe(reply),
                                       TRVLogs::TagReportReply);
         },
         [](const TRVHttpError &error) {
             TRVLogs::logLevelError(QStringLiteral("reportMeetingUserStatus请求错误:%1 %2").arg(error.code).arg(error.description),
                                    TRVLogs::TagReportReply);
         });
}

// ---- participant queries ---------------------------------------------------------------------

QVariantMap TRVSDKHelper::getUserIDAndMM() const
{
    // One pass over the list finds the minimum, the maximum and this client's id.
    VexoSDKMeetingActionController *action = m_sdk->getMeetingService()->getMeetingActionController();
    const QList<unsigned int> ids = action->getParticipantsList();
    unsigned int own = 0, minId = 0, maxId = 0;
    bool first = true;
    for (unsigned int id : ids) {
        if (first) {
            minId = maxId = id;
            first = false;
        }
        minId = qMin(minId, id);
        maxId = qMax(maxId, id);
        // The own-user lookup stops after the first match; an id that is never matched leaves
        // MyselfID at 0.
        if (own == 0) {
            const VexoSDKUserInfoPtr u = action->getUserByUserID(id);
            if (u && u->isMySelf())
                own = id;
        }
    }
    // An empty list returns 0 for all three values.
    return {{QStringLiteral("MyselfID"), qint64(own)}, {QStringLiteral("MinID"), qint64(minId)}, {QStringLiteral("MaxID"), qint64(maxId)}};
}

bool TRVSDKHelper::myselfIsHost()
{
    // False when this client is not found in the list.
    VexoSDKMeetingActionController *action = actionController();
    for (unsigned int id : action->getParticipantsList()) {
        const VexoSDKUserInfoPtr u = action->getUserByUserID(id);
        if (u && u->isMySelf())
            return u->isHost();
    }
    return false;
}

// Returns 0 when no participant is marked as this client; callers such as beginShare treat 0 as no
// own id.
unsigned int TRVSDKHelper::fetchMyselfID()
{
    VexoSDKMeetingActionController *action = actionController();
    for (unsigned int id : action->getParticipantsList()) {
        const VexoSDKUserInfoPtr u = action->getUserByUserID(id);
        if (u && u->isMySelf())
            return id;
    }
    return 0;
}

unsigned int TRVSDKHelper::fetchMaxID()
{
    // An empty list gives 0.
    unsigned int maxId = 0;
    for (unsigned int id : actionController()->getParticipantsList())
        maxId = qMax(maxId, id);
    return maxId;
}

unsigned int TRVSDKHelper::fetchMinID()
{
    const QList<unsigned int> ids = actionController()->getParticipantsList();
    // An empty list returns kNoMinimumId instead of 0, and the rule below treats that as report.
    if (ids.isEmpty())
        return kNoMinimumId;
    unsigned int minId = ids.first();
    for (unsigned int id : ids)
        minId = qMin(minId, id);
    return minId;
}

bool TRVSDKHelper::isReportMeetingStatus() { return isReportMeetingStatus(fetchMaxID(), fetchMinID(), fetchMyselfID()); }

bool TRVSDKHelper::isReportMeetingStatus(unsigned int maxId, unsigned int minId, unsigned int ownId)
{
    // Reports unless every id is known and this client is neither the max nor the min: max 12, min
    // 3, own 8 gives false; own 0 or max 0 gives true.
    return ownId == maxId || maxId == 0 || ownId == 0 || minId == kNoMinimumId || minId == ownId;
}

std::optional<QVariantMap> TRVSDKHelper::dictionaryWithJsonString(const QString &jsonString)
{
    // A null string returns nothing without logging; an empty but non-null string fails to parse
    // and is logged.
    if (jsonString.isNull())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonString.toUtf8(), &error);
    // Valid JSON whose top level is not an object, such as an array, is logged as "not an object".
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        TRVLogs::logLevelError(QStringLiteral("json解析失败：%1")
                                   .arg(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")),
                               TRVLogs::TagError);
        return std::nullopt;
    }
    return doc.object().toVariantMap();
}

// ---- host-change requests --------------------------------------------------------------------

void TRVSDKHelper::getMeetingInfo()
{
    if (!m_meetingInfo)
        return;
    QPointer<TRVSDKHelper> self(this);
    // The record is captured, so the reply updates the meeting that was current when the request
    // was sent.
    const std::shared_ptr<TRVMessageMeeting> current = m_meetingInfo;
    post(QStringLiteral("meeting/get"),
         QVariantMap{{QStringLiteral("Id"), current->MeetingId()}, {QStringLiteral("Token"), currentToken()}},
         [self, current](const QVariant &replyValue) {
             const QVariantMap reply = replyValue.toMap();
             // A failed reply, or a helper that no longer exists, leaves the record unchanged.
             if (!RequestModel::isSuccess(replyValue) || !self)
                 return;
             const auto fetched = TRVMessageMeeting::fromJSON(QJsonValue::fromVariant(reply.value(QStringLiteral("Data"))));
             // A Data field that does not parse changes nothing; only WithLive is copied from a
             // parsed record.
             if (!fetched)
                 return;
             // The record is shared: the current meeting takes the value (a newer meeting that
             // replaced it meanwhile is left alone).
             current->WithLive = fetched->WithLive;
         },
         [](const TRVHttpError &) {});
}

// Posted with an empty id when there is no meeting info; there is no reply handler.
void TRVSDKHelper::hostChange()
{
    post(QStringLiteral("message/hostChange"),
         QVariantMap{{QStringLiteral("Id"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()}});
}

void TRVSDKHelper::closeSubtitleAndSummary()
{
    // Closes both subtitles and summary in one request; the id is empty without meeting info.
    post(QStringLiteral("meeting/closeSubtitleAndSummary"),
         QVariantMap{{QStringLiteral("MeetingId"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()}});
}

void TRVSDKHelper::closeSubtitles()
{
    // OpenSubtitle is sent as the string "false", not a boolean.
    post(QStringLiteral("meeting/subtitleSettings"),
         QVariantMap{{QStringLiteral("MeetingId"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()},
                     {QStringLiteral("OpenSubtitle"), QStringLiteral("false")}});
}

void TRVSDKHelper::closeSummary()
{
    // OpenSummary is likewise sent as the string "false".
    post(QStringLiteral("meeting/summarySettings"),
         QVariantMap{{QStringLiteral("MeetingId"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString()},
                     {QStringLiteral("OpenSummary"), QStringLiteral("false")}});
}
