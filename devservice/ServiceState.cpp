/*
 * Builds devservice's start data, bounds the web-IM queues, and moves the kept part of the data
 * (sessions, accounts, names, next user id) between ServiceData, SavedData and the JSON of
 * state.json. ServiceState's constructor makes the start data and, with persist and a data
 * directory, merges the saved file into it. with() runs each change under m_mutex and then calls
 * saveIfChanged(), which writes only when the kept part differs from m_saved. reset() and
 * shutdown() change the pause generation, so that every pause() under way returns early.
 */
#include "ServiceState.h"

#include "DemoData.h"
#include "FileUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <cstdio>

// Accounts are keyed by mobile and meetings by number. The locked meeting's number and password
// come from DemoData; the open meeting has a fixed number and an empty password, so none is asked.
ServiceData ServiceData::initial(const ServiceContext &context)
{
    ServiceData d;
    d.config.switches = QJsonObject{
        {QStringLiteral("WebIM"), context.origin() + QStringLiteral("/im/")},
        {QStringLiteral("EnableTrace"), true},
        {QStringLiteral("TraceInterval"), 3000},
        {QStringLiteral("FraudDetect"), 0},
        {QStringLiteral("EnableReportIp"), false},
    };
    SessionData::Account demo;
    demo.mobile = QString::fromLatin1(DemoData::kMobile);
    demo.password = QString::fromLatin1(DemoData::kPassword);
    demo.userId = QString::fromLatin1(DemoData::kUserId);
    d.session.accounts.insert(demo.mobile, demo);
    SessionData::Account personal;
    personal.mobile = QString::fromLatin1(DemoData::kPersonalMobile);
    personal.password = QString::fromLatin1(DemoData::kPersonalPassword);
    personal.userId = QString::fromLatin1(DemoData::kPersonalUserId);
    personal.isPersonal = true;
    d.session.accounts.insert(personal.mobile, personal);
    // Meetings to join by number: one with a password, one open to all.
    JoinData::Meeting locked;
    locked.id = QStringLiteral("demo-pw-meeting");
    locked.number = QString::fromLatin1(DemoData::kPasswordMeetingNo);
    locked.topic = QStringLiteral("Demo meeting with a password");
    locked.ownerId = QStringLiteral("200001");
    locked.password = QString::fromLatin1(DemoData::kPasswordMeetingPassword);
    d.join.meetings.insert(locked.number, locked);
    JoinData::Meeting open;
    open.id = QStringLiteral("demo-open-meeting");
    open.number = QStringLiteral("8880002");
    open.topic = QStringLiteral("Demo meeting");
    open.ownerId = QStringLiteral("200001");
    d.join.meetings.insert(open.number, open);
    return d;
}

// Describes each of the two demo accounts as it is now: its account is looked up by mobile, and
// its name is the one a rename stored under the demo user id, or the demo name if there is none.
QStringList demoAccountLines(const ServiceData &d)
{
    struct Demo
    {
        const char *mobile;
        const char *password;
        const char *userId;
        const char *name;
        const char *what;
    };
    const Demo demos[] = {
        {DemoData::kMobile, DemoData::kPassword, DemoData::kUserId, DemoData::kUserName, ""},
        {DemoData::kPersonalMobile, DemoData::kPersonalPassword, DemoData::kPersonalUserId, DemoData::kPersonalUserName,
         ", a personal account: rename, cloud-recording binding"},
    };
    QStringList lines;
    for (const Demo &demo : demos) {
        const QString mobile = QString::fromLatin1(demo.mobile);
        const auto account = d.session.accounts.constFind(mobile);
        const QString name = d.join.names.value(QString::fromLatin1(demo.userId), QString::fromLatin1(demo.name));
        // The account was dropped from the saved state, so there is no password to report.
        if (account == d.session.accounts.constEnd()) {
            lines << QStringLiteral("demo account: %1 is not in the saved state (--fresh brings it back)").arg(mobile);
            continue;
        }
        // The password is printed only while it still equals the demo password, so a password a
        // user chose never reaches the console.
        if (account->password == QLatin1String(demo.password))
            lines << QStringLiteral("demo account: %1 / password %2 (%3%4)").arg(mobile, account->password, name, QLatin1String(demo.what));
        else
            lines << QStringLiteral("demo account: %1 (%2%3): its password was changed and is kept in the saved state; "
                                    "sign in with the new one, or start with --fresh for the demo password")
                         .arg(mobile, name, QLatin1String(demo.what));
    }
    return lines;
}

// Stream lines are not counted. An unknown imId gives an empty list, so the result is 0.
int MessagingData::waitingMessages(const QString &imId) const
{
    int n = 0;
    for (const Item &it : queues.value(imId))
        n += it.streamLine ? 0 : 1;
    return n;
}

// Several sessions can map to one IMId; the set keeps each once before sorting. With no session,
// the demo mobile is used as the IMId.
QStringList MessagingData::signedInOrDemo() const
{
    QStringList ids = QSet<QString>(sessions.begin(), sessions.end()).values();
    std::sort(ids.begin(), ids.end());
    if (ids.isEmpty())
        ids << QString::fromLatin1(DemoData::kMobile);
    return ids;
}

// Both checks run before queues[] creates or touches the queue, so a refusal changes nothing. For
// example, with 198 waiting and count 3, 198 + 3 = 201 > 200, so it returns false.
bool MessagingData::enqueue(const QString &imId, const Item &item, int count)
{
    if (count < 1 || waitingMessages(imId) + count > kMaxQueued)
        return false;
    QList<Item> &queue = queues[imId];
    for (int i = 0; i < count; ++i) {
        if (queue.size() >= kMaxQueuedLines) {
            // Full of subtitle lines (messages alone never fill it): the oldest line makes room.
            const auto line = std::find_if(queue.begin(), queue.end(), [](const Item &it) { return it.streamLine; });
            if (line != queue.end())
                queue.erase(line);
        }
        // Only the first copy keeps the acknowledgement id; each later copy is queued with an
        // empty id.
        Item copy = item;
        if (i > 0)
            copy.id.clear();
        queue << copy;
    }
    return true;
}

// offsetMs, moved by /__control/clock, shifts every expiry and spacing check that uses this time.
qint64 ServiceData::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + clock.offsetMs;
}

// Copies only the parts that persist; the rest of ServiceData always starts from initial().
SavedData SavedData::of(const ServiceData &d)
{
    SavedData s;
    s.sessions = d.auth.sessions;
    s.order = d.auth.order;
    s.accounts = d.session.accounts;
    s.names = d.join.names;
    s.nextUserId = d.session.nextUserId;
    return s;
}

void SavedData::applyTo(ServiceData &d) const
{
    d.auth.sessions = sessions;
    d.auth.order = order;
    // The start's accounts (a new demo account included), each replaced by its saved form.
    for (auto it = accounts.begin(); it != accounts.end(); ++it)
        d.session.accounts.insert(it.key(), it.value());
    d.join.names = names;
    // The larger of the two ids wins, so a saved 0 (for example from a file without the field)
    // keeps the start value 200001.
    d.session.nextUserId = std::max(d.session.nextUserId, nextUserId);
}

namespace {
// fromJson refuses any file whose "format" is not exactly this string.
const char kSavedStateFormat[] = "devservice-state-1";
}

// Sessions are written as [token, user id] pairs in the order of `order`, oldest first, so that
// reading them back rebuilds both the table and its order.
QByteArray SavedData::toJson() const
{
    QJsonArray sessionList;
    for (const QString &token : order)
        sessionList.append(QJsonArray{token, sessions.value(token)});
    QJsonArray accountList;
    for (const SessionData::Account &a : accounts)
        accountList.append(QJsonObject{{QStringLiteral("mobile"), a.mobile},
                                       {QStringLiteral("password"), a.password},
                                       {QStringLiteral("userId"), a.userId},
                                       {QStringLiteral("isTrial"), a.isTrial},
                                       {QStringLiteral("canUseTime"), a.canUseTime},
                                       {QStringLiteral("kickingConfirm"), a.kickingConfirm},
                                       {QStringLiteral("idVerifyRequired"), a.idVerifyRequired},
                                       {QStringLiteral("updatePwd"), a.updatePwd},
                                       {QStringLiteral("isPersonal"), a.isPersonal}});
    QJsonObject nameMap;
    for (auto it = names.begin(); it != names.end(); ++it)
        nameMap.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QLatin1String(kSavedStateFormat)},
                                     {QStringLiteral("sessions"), sessionList},
                                     {QStringLiteral("accounts"), accountList},
                                     {QStringLiteral("names"), nameMap},
                                     {QStringLiteral("nextUserId"), nextUserId}})
        .toJson(QJsonDocument::Indented);
}

// `error` is written on every failure, so the caller must pass a valid pointer. Any bad session or
// account rejects the whole file.
std::optional<SavedData> SavedData::fromJson(const QByteArray &bytes, QString *error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (!doc.isObject()) {
        *error = parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kSavedStateFormat)) {
        *error = QStringLiteral("unknown format");
        return std::nullopt;
    }
    // A value counts as text only if it is a JSON string, and, unless allowEmpty is set, a
    // non-empty one.
    const auto text = [](const QJsonValue &v, bool allowEmpty) { return v.isString() && (allowEmpty || !v.toString().isEmpty()); };
    SavedData s;
    for (const QJsonValue &v : o.value(QStringLiteral("sessions")).toArray()) {
        const QJsonArray pair = v.toArray();
        // A repeated token is treated as damage rather than skipped, because it would break the
        // one-to-one match of `order` and `sessions`.
        if (pair.size() != 2 || !text(pair[0], false) || !text(pair[1], false) || s.sessions.contains(pair[0].toString())) {
            *error = QStringLiteral("a session is not [token, user id]");
            return std::nullopt;
        }
        s.sessions.insert(pair[0].toString(), pair[1].toString());
        s.order << pair[0].toString();
    }
    // Keeps the newest kMaxSessions tokens: with 1003 tokens, the first three are removed from
    // both `order` and `sessions`.
    while (s.order.size() > AuthData::kMaxSessions)
        s.sessions.remove(s.order.takeFirst());
    for (const QJsonValue &v : o.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = v.toObject();
        // The password may be empty, but canUseTime must be a JSON number. A missing boolean field
        // reads as false.
        if (!text(a.value(QStringLiteral("mobile")), false) || !text(a.value(QStringLiteral("userId")), false)
            || !text(a.value(QStringLiteral("password")), true) || !a.value(QStringLiteral("canUseTime")).isDouble()) {
            *error = QStringLiteral("an account lacks its mobile, user id, password or time");
            return std::nullopt;
        }
        SessionData::Account account;
        account.mobile = a.value(QStringLiteral("mobile")).toString();
        account.password = a.value(QStringLiteral("password")).toString();
        account.userId = a.value(QStringLiteral("userId")).toString();
        account.isTrial = a.value(QStringLiteral("isTrial")).toBool();
        // The time is read as a double and truncated to qint64.
        account.canUseTime = qint64(a.value(QStringLiteral("canUseTime")).toDouble());
        account.kickingConfirm = a.value(QStringLiteral("kickingConfirm")).toBool();
        account.idVerifyRequired = a.value(QStringLiteral("idVerifyRequired")).toBool();
        account.updatePwd = a.value(QStringLiteral("updatePwd")).toBool();
        account.isPersonal = a.value(QStringLiteral("isPersonal")).toBool();
        s.accounts.insert(account.mobile, account);
    }
    const QJsonObject nameMap = o.value(QStringLiteral("names")).toObject();
    // Names stop at kMaxRecords entries, and a value that is not a string is skipped rather than
    // refused.
    for (auto it = nameMap.begin(); it != nameMap.end() && s.names.size() < JoinData::kMaxRecords; ++it)
        if (it.value().isString())
            s.names.insert(it.key(), it.value().toString());
    s.nextUserId = o.value(QStringLiteral("nextUserId")).toInt();
    return s;
}

QString ServiceState::statePath(const QString &dataDir) { return dataDir + QStringLiteral("/state.json"); }

// m_saved starts as the start data's kept part, so that without a file the first save writes only
// after a real change.
ServiceState::ServiceState(ServiceContext context)
    : m_context(std::move(context))
    , m_data(ServiceData::initial(m_context))
{
    m_saved = SavedData::of(m_data);
    if (m_context.persist && !m_context.dataDir.isEmpty())
        load();
}

void ServiceState::load()
{
    const QString path = statePath(m_context.dataDir);
    // A missing file is not an error: the start data stays as it is.
    if (!QFileInfo::exists(path)) {
        m_loadReport = QStringLiteral("no saved state in %1: starting empty").arg(path);
        return;
    }
    bool ok = false;
    const QByteArray bytes = DevFiles::readAll(path, &ok);
    QString error;
    // A read failure (ok false) and a parse failure are reported with different reasons below.
    const std::optional<SavedData> saved = ok ? SavedData::fromJson(bytes, &error) : std::nullopt;
    if (!saved) {
        // Damaged: kept beside for a look, and the service starts empty (the next change
        // writes a sound file).
        const QString aside = path + QStringLiteral(".damaged");
        // The earlier .damaged copy is removed first, because QFile::rename does not replace an
        // existing file.
        QFile::remove(aside);
        QFile::rename(path, aside);
        m_loadReport = QStringLiteral("saved state %1 unreadable (%2): starting empty, the file moved to %3")
                           .arg(path, ok ? error : QStringLiteral("cannot read it"), aside);
        return;
    }
    saved->applyTo(m_data);
    // m_saved comes from the merged data, not from the file, so the start accounts added by the
    // merge are written only with the next change.
    m_saved = SavedData::of(m_data);
    m_loadReport = QStringLiteral("saved state restored from %1: %2 sessions, %3 accounts")
                       .arg(path)
                       .arg(m_saved.sessions.size())
                       .arg(m_saved.accounts.size());
}

// Called with m_mutex held (by with() and reset()).
void ServiceState::saveIfChanged()
{
    if (!m_context.persist || m_context.dataDir.isEmpty())
        return;
    SavedData now = SavedData::of(m_data);
    if (now == m_saved)
        return;
    QString error;
    // Mode 0600 limits the file, which holds passwords and tokens, to its owner. On failure
    // m_saved stays old, so the next call tries again, but stderr gets only the first failure in a
    // row.
    if (!DevFiles::writeAtomically(statePath(m_context.dataDir), now.toJson(), 0600, &error)) {
        if (!m_saveFailed)
            std::fprintf(stderr, "devservice: the state could not be saved: %s\n", error.toUtf8().constData());
        m_saveFailed = true;
        return;
    }
    m_saveFailed = false;
    m_saved = std::move(now);
}

void ServiceState::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The reset count survives the rebuild of the data.
    const quint64 resets = m_data.resets + 1;
    m_data = ServiceData::initial(m_context);
    m_data.resets = resets;
    saveIfChanged();  // the saved state is the start's again
    {
        std::lock_guard<std::mutex> pauseLock(m_pauseMutex);
        // The generation changes under m_pauseMutex, so every pause() waiting on the old value
        // sees the change when it wakes.
        ++m_pauseGeneration;
    }
    m_pauseWake.notify_all();
}

// The generation is read when the wait starts. wait_for returns true when the predicate holds
// before the time is up, which makes pause() return false. After shutdown() the predicate already
// holds, so pause() returns false at once.
bool ServiceState::pause(qint64 ms)
{
    if (ms <= 0)
        return true;
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    const quint64 generation = m_pauseGeneration;
    return !m_pauseWake.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return m_stopping || m_pauseGeneration != generation; });
}

// m_stopping stays set, so every later pause() ends at once as well; the generation change wakes
// those already waiting.
void ServiceState::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stopping = true;
        ++m_pauseGeneration;
    }
    m_pauseWake.notify_all();
}
