/*
 * Runs the file page's downloads: page calls queue files, a per-user TRVFileTable keeps one row
 * per file, and results reach the page through pageCall as handCallBack events and
 * RefreshDownloadFileStatus progress. DownloadCloudFiles writes rows and enqueues them; enqueue
 * and startNext keep at most kMaxRunning entries started, and start lets scheduleLaunch make one
 * HTTP task per main-loop turn in launchOne. Task callbacks return through the Scheduler to
 * progress and finished, which match the entry by FileId and task pointer; finished frees a slot
 * for startNext. Cancel, sign-out and delete take entries out of m_queue, so finished answers
 * their later completions with {3,2}.
 */
#include "main/TRVDownloadManager.h"

#include "core/LogRedaction.h"
#include "core/StringValidate.h"
#include "core/TRVFileTable.h"
#include "core/TRVUtil.h"
#include "main/TRVBridgeArguments.h"
#include "main/TRVDownloadArguments.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>

// Events go to handCallBack as {Event, EventValue}: {0,0} queued or started, {3,1} saved, {3,2}
// failed or cancelled, {4,1} row dropped, {4,0} cancel-all done, and {1,1} or {1,2} for deletes.
const char *const TRVDownloadManager::kEventFunction = "handCallBack";
const char *const TRVDownloadManager::kProgressFunction = "RefreshDownloadFileStatus";
const char *const TRVDownloadManager::kLogoutNotification = "Logout_Notification";

namespace {

QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

/// A row as the page sees it: every column under its name.
QJsonObject rowObject(const TRVFileModel &row)
{
    // Every property of the record goes out under its own name. LongLong columns are sent as JSON
    // numbers, and any other type is sent as text.
    QJsonObject o;
    const QMetaObject &mo = TRVFileModel::staticMetaObject;
    for (int i = 0; i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const QVariant v = p.readOnGadget(&row);
        if (p.userType() == QMetaType::LongLong)
            o.insert(QString::fromLatin1(p.name()), double(v.toLongLong()));
        else
            o.insert(QString::fromLatin1(p.name()), v.toString());
    }
    return o;
}

bool httpOrHttps(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

QString downloadsFolder()
{
    QString dir = Paths::downloadsDir();
    // When Downloads is unset or not a directory, the temporary folder is used. OpenDownloadFile
    // uses the same function, so a file saved there can still be revealed.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    return dir;
}

}  // namespace

TRVDownloadManager::TRVDownloadManager(const QString &userId, PageCall pageCall, QObject *parent,
                                       const QString &databasePath)
    : QObject(parent)
    , m_userId(userId)
    , m_pageCall(std::move(pageCall))
    , m_table(std::make_unique<TRVFileTable>(databasePath.isEmpty() ? TRVFileTable::defaultDatabasePath() : databasePath,
                                             userId))
{
    TRV_ASSERT_MAIN_THREAD();
}

// Both waiting and running entries get their rows marked Failed here. The queue is cleared before
// any cancel is issued.
TRVDownloadManager::~TRVDownloadManager()
{
    // The completions are guarded by this object and will not run: record the end here.
    const QList<Entry> queue = m_queue;
    m_queue.clear();
    for (const Entry &e : queue) {
        m_table->updateStatus(e.file.FileId, TRVFileModel::Failed);
        if (e.task)
            e.task->cancel();
    }
}

void TRVDownloadManager::setUp()
{
    TRV_ASSERT_MAIN_THREAD();
    m_table->createOrRepair();
    // The number of repaired rows is logged only when it is above zero.
    const int repaired = m_table->repairStatuses();
    if (repaired > 0)
        TRVLogs::logLevelInfo(QStringLiteral("downloads: %1 rows repaired at set-up").arg(repaired), TRVLogs::TagPage);
    // The flag lets setUp run again without adding a second sign-out observer. The observer is
    // tied to this object.
    if (!m_observing) {
        m_observing = true;
        NotificationCenter::defaultCenter().addObserver(
            QLatin1String(kLogoutNotification), [this](const Notification &) { cancelAllTasks(); }, this);
    }
}

int TRVDownloadManager::runningCount() const
{
    int n = 0;
    for (const Entry &e : m_queue)
        n += e.started ? 1 : 0;
    return n;
}

int TRVDownloadManager::indexOf(const QString &fileId) const
{
    // FileIds in the queue are unique, because DownloadCloudFiles skips any id already in it.
    for (int i = 0; i < m_queue.size(); ++i)
        if (m_queue.at(i).file.FileId == fileId)
            return i;
    return -1;
}

void TRVDownloadManager::sendEvent(int event, int value)
{
    // Without a page callback, events are dropped.
    if (m_pageCall)
        m_pageCall(QLatin1String(kEventFunction),
                   compact({{QStringLiteral("Event"), event}, {QStringLiteral("EventValue"), value}}));
}

void TRVDownloadManager::sendProgress(Entry &e)
{
    // The response's total is used when it is known, else the page's FileSize. For example, 512
    // bytes of 2048 reports 25; when neither size is positive the percent stays 0.
    qint64 total = e.total > 0 ? e.total : e.file.FileSize;
    int percent = 0;
    if (total > 0)
        percent = int(qBound<qint64>(0, e.bytes * 100 / total, 100));
    e.lastReportMs = Clock::instance().monotonicMs();
    // reportedBytes lets finished tell whether the interval held back the last bytes. The table's
    // byte count is written only when a report is sent.
    e.reportedBytes = e.bytes;
    m_table->updateBytes(e.file.FileId, e.bytes);
    if (m_pageCall)
        m_pageCall(QLatin1String(kProgressFunction), compact({{QStringLiteral("FileId"), e.file.FileId},
                                                              {QStringLiteral("downloadValue"), percent},
                                                              {QStringLiteral("completed"), double(e.bytes)}}));
}

// ---------------------------------------------------------------- requests

void TRVDownloadManager::DownloadCloudFiles(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    const auto files = TRVDownloadArguments::parseFiles(text);
    if (!files) {
        TRVLogs::logLevelError(QStringLiteral("DownloadCloudFiles: the argument is not a JSON array (%1 characters); ignored")
                                   .arg(text.size()),
                               TRVLogs::TagPage);
        return;
    }
    // The table is made sure of even when the array is empty.
    m_table->createOrRepair();
    if (files->isEmpty())
        return;
    QStringList ids;
    for (const TRVFileModel &f : *files)
        ids << f.FileId;
    // A file is skipped when its stored row is Downloading or it is already in m_queue.
    QSet<QString> downloading;  // stored at 1: left alone
    for (const TRVFileModel &row : m_table->rowsWithIds(ids))
        if (row.Status == TRVFileModel::Downloading)
            downloading.insert(row.FileId);
    QStringList stale;
    QList<TRVFileModel> fresh;
    for (const TRVFileModel &f : *files) {
        if (downloading.contains(f.FileId) || indexOf(f.FileId) >= 0)
            continue;  // running or waiting here already: never queued twice
        if (f.Status != TRVFileModel::Downloading)
            stale << f.FileId;  // an earlier row of this file (finished, interrupted): starts from zero
        fresh << f;
    }
    m_table->deleteRows(stale);
    const QString now = TRVUtil::getCurrentTimes();
    // Every queued row starts over: this user, Requested, the current time, no local path and 0
    // bytes.
    for (TRVFileModel &f : fresh) {
        f.UserId = m_userId;
        f.Status = TRVFileModel::Requested;
        f.UpdateTime = now;
        f.LocalPath.clear();
        f.DownloadBytes = 0;
    }
    m_table->insertAllIfAbsent(fresh);  // one transaction: a long request costs one commit
    // Each file gets its own {0,0}. A refused address still gets that {0,0}, followed later by
    // {3,2}.
    for (const TRVFileModel &f : fresh) {
        enqueue(f);
        sendEvent(0, 0);
    }
}

void TRVDownloadManager::enqueue(TRVFileModel file)
{
    const QUrl url(file.Path.trimmed(), QUrl::TolerantMode);
    Entry e;
    e.file = file;
    if (!httpOrHttps(url)) {
        // Not fetched: only http and https addresses are (a file: address would copy a local file).
        TRVLogs::logLevelError(QStringLiteral("download of %1 refused: not an http or https address")
                                   .arg(StringValidate::showingBidiControls(file.FileId)),
                               TRVLogs::TagPage);
        const QString id = file.FileId;
        // The failure is reported on a later turn, so it reaches the page after the {0,0} that
        // DownloadCloudFiles sends once enqueue returns.
        Scheduler::instance().async(this, [this, id] {
            m_table->updateStatus(id, TRVFileModel::Failed);
            sendEvent(3, 2);
        });
        return;
    }
    // A refused file never enters m_queue.
    m_queue.append(e);
    // Started at once while fewer than three run (no event of its own: the request's {0,0} tells it).
    if (runningCount() < kMaxRunning)
        start(m_queue.last(), false);
}

void TRVDownloadManager::makeTask(Entry &e)
{
    // Made when the download starts (a long request does not build a hundred sessions at once).
    const QString fileId = e.file.FileId, pageName = e.file.FileName;
    QNetworkRequest req(QUrl(e.file.Path.trimmed(), QUrl::TolerantMode));
    // The task's blocks run on the main thread; each comes back through the Scheduler, guarded by
    // this manager, and names its task, so a completion of a task dropped meanwhile is told apart.
    auto holder = std::make_shared<const TRVHttpTask *>(nullptr);
    e.task = TRVUtil::downloadTaskWithRequest(
        req,
        [this, fileId, holder](qint64 done, qint64 total) {
            const TRVHttpTask *task = *holder;
            Scheduler::instance().async(this, [this, fileId, task, done, total] { progress(fileId, task, done, total); });
        },
        [pageName](const QString &, const TRVHttpResponse &resp) {
            QByteArray disposition;
            // With several Content-Disposition headers, the last one is used; the header name is
            // compared case-insensitively.
            for (const auto &h : resp.headers)
                if (h.first.toLower() == "content-disposition")
                    disposition = h.second;
            const QString name = TRVDownloadArguments::downloadFileName(disposition, pageName, resp.url.path());
            // The name becomes a free name inside the downloads folder, so an existing file is not
            // reused.
            return TRVBridgeArguments::freeFileName(downloadsFolder(), name);
        },
        [this, fileId, holder](const TRVHttpResponse &, const QString &path, const std::optional<TRVHttpError> &error) {
            const TRVHttpTask *task = *holder;
            Scheduler::instance().async(this, [this, fileId, task, path, error] { finished(fileId, task, path, error); });
        });
    *holder = e.task.get();
}

/// A file that left the queue before its download was made ends as a cancelled one does.
void TRVDownloadManager::endUnstarted(const QString &fileId, bool writeRow)
{
    // The event comes on a later turn. writeRow is false where the caller deletes the row itself.
    Scheduler::instance().async(this, [this, fileId, writeRow] {
        if (writeRow)
            m_table->updateStatus(fileId, TRVFileModel::Failed);
        sendEvent(3, 2);
    });
}

void TRVDownloadManager::startNext()
{
    // The queue keeps request order, so waiting files start first in, first out until kMaxRunning
    // are started.
    for (int i = 0; i < m_queue.size() && runningCount() < kMaxRunning; ++i) {
        Entry &e = m_queue[i];
        if (e.started)
            continue;
        start(e, true);
    }
}

void TRVDownloadManager::start(Entry &e, bool announce)
{
    e.started = true;
    e.file.Status = TRVFileModel::Downloading;
    e.file.UpdateTime = TRVUtil::getCurrentTimes();
    m_table->updateStatus(e.file.FileId, TRVFileModel::Downloading);
    // The {0,0} of a waiting download's start reaches the page before any of its progress.
    if (announce)
        sendEvent(0, 0);
    // The HTTP task is made and resumed on a later turn of the main loop, one download per turn:
    // a page call that starts three downloads (or a session's first request, which sets up the
    // network stack) never holds the main thread for all of them at once.
    scheduleLaunch();
}

void TRVDownloadManager::scheduleLaunch()
{
    // At most one launch is pending. Three entries started at once get their tasks on three
    // successive turns.
    if (m_launchPending)
        return;
    m_launchPending = true;
    Scheduler::instance().async(this, [this] {
        m_launchPending = false;
        launchOne();
    });
}

void TRVDownloadManager::launchOne()
{
    // The first started download without its task (one that left the queue meanwhile is gone).
    int i = 0;
    // An entry cancelled before its launch is simply not found; when none is left, nothing
    // happens.
    while (i < m_queue.size() && !(m_queue.at(i).started && !m_queue.at(i).task))
        ++i;
    if (i == m_queue.size())
        return;
    makeTask(m_queue[i]);
    const std::shared_ptr<TRVHttpTask> task = m_queue.at(i).task;
    // The next launch is scheduled before this task resumes, so each turn makes one task.
    for (const Entry &e : m_queue) {
        if (e.started && !e.task) {
            scheduleLaunch();  // the next one on its own turn
            break;
        }
    }
    task->resume();
}

void TRVDownloadManager::progress(const QString &fileId, const TRVHttpTask *task, qint64 done, qint64 total)
{
    const int i = indexOf(fileId);
    // Callbacks are ignored when their file left the queue, or when a new request of the same
    // FileId now carries a different task.
    if (i < 0 || m_queue.at(i).task.get() != task)
        return;
    Entry &e = m_queue[i];
    e.bytes = done;
    e.total = total;
    e.file.DownloadBytes = done;
    const qint64 now = Clock::instance().monotonicMs();
    // A negative lastReportMs sends the first report at once; after that, reports are spaced at
    // least kProgressIntervalMs apart.
    if (e.lastReportMs < 0 || now - e.lastReportMs >= kProgressIntervalMs)
        sendProgress(e);
}

void TRVDownloadManager::finished(const QString &fileId, const TRVHttpTask *task, const QString &path,
                                  const std::optional<TRVHttpError> &error)
{
    const int i = indexOf(fileId);
    const bool ours = i >= 0 && m_queue.at(i).task.get() == task;
    if (!ours) {
        // A cancelled file, already dropped (its row is gone or belongs to a new request).
        sendEvent(3, 2);
        return;
    }
    // The entry leaves the queue before startNext, so its slot counts as free.
    Entry e = m_queue.takeAt(i);
    const QString address = LogRedaction::describeUrl(e.file.Path);
    // An empty path counts as a failure even when no error is given.
    if (error || path.isEmpty()) {
        TRVLogs::logLevelError(QStringLiteral("download of %1 failed (%2): %3")
                                   .arg(StringValidate::showingBidiControls(address), QString::number(error ? error->code : 0),
                                        StringValidate::showingBidiControls(error ? error->description : QString())),
                               TRVLogs::TagPage);
        m_table->updateStatus(fileId, TRVFileModel::Failed);
        sendEvent(3, 2);
    } else {
        // The held-back bytes are reported before {3,1}.
        if (e.reportedBytes != e.bytes)
            sendProgress(e);  // the last progress, if the interval held it back
        // {3,1} is sent only when the row update succeeds; otherwise the case is only logged.
        if (m_table->updateFinished(fileId, TRVFileModel::Downloaded, path, TRVUtil::getCurrentTimes())) {
            TRVLogs::logLevelInfo(QStringLiteral("download finished: %1")
                                      .arg(StringValidate::showingBidiControls(QFileInfo(path).fileName())),
                                  TRVLogs::TagPage);
            sendEvent(3, 1);
        } else {
            TRVLogs::logLevelError(QStringLiteral("download of %1 saved, but its row was not updated")
                                       .arg(StringValidate::showingBidiControls(fileId)),
                                   TRVLogs::TagPage);
        }
    }
    // Runs after either outcome, so a failed download frees its slot too.
    startNext();
}

// ---------------------------------------------------------------- cancel and delete

void TRVDownloadManager::dropRow(const QString &fileId)
{
    // {4,1} goes out only when a row was actually deleted, and startNext then fills the freed
    // slot.
    if (m_table->deleteRow(fileId) > 0) {
        sendEvent(4, 1);
        startNext();
    }
}

void TRVDownloadManager::CancleDownloadFile(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    if (text.trimmed().isEmpty()) {
        // With nothing queued, every unfinished row is dropped, each with its own {4,1}.
        if (m_queue.isEmpty()) {
            for (const TRVFileModel &row : m_table->rowsWithStatus({0, 1, 4}))
                dropRow(row.FileId);
        } else {
            // The queue is emptied before any cancel is issued. Running tasks report {3,2} later
            // through finished, waiting entries get a scheduled {3,2}, and every row is dropped.
            const QList<Entry> all = m_queue;
            m_queue.clear();
            for (const Entry &e : all) {
                if (e.task)
                    e.task->cancel();
                else
                    endUnstarted(e.file.FileId, false);
                dropRow(e.file.FileId);
            }
        }
        // One {4,0} follows the whole cancel-all.
        sendEvent(4, 0);
        return;
    }
    const QString id = text.trimmed();
    const int i = indexOf(id);
    if (i >= 0) {
        const Entry e = m_queue.takeAt(i);
        if (e.task)
            e.task->cancel();
        else
            endUnstarted(id, false);
        startNext();
    }
    // The row is dropped whether or not the file was queued, so a finished file's row goes too.
    dropRow(id);
}

void TRVDownloadManager::cancelAllTasks()
{
    // Sign-out: every download ends as a failure (its row at 4, {3,2}); nothing new starts.
    TRVLogs::logLevelInfo(QStringLiteral("Logout_Notification-- downloads cancelled: %1").arg(m_queue.size()), TRVLogs::TagPage);
    // Waiting entries leave the queue, and their rows are marked Failed with {3,2}. Running ones
    // stay so finished still matches their cancelled completion, and since no waiting entry is
    // left, startNext starts nothing.
    QList<Entry> running;
    for (const Entry &e : m_queue) {
        if (e.task)
            running << e;
        else
            endUnstarted(e.file.FileId, true);  // waiting: its row to 4, {3,2}
    }
    m_queue = running;  // only what runs stays, until its cancellation comes back
    for (const Entry &e : running)
        e.task->cancel();
}

void TRVDownloadManager::DeleteDownloadedFile(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    // An empty id deletes every Downloaded and FileMissing row.
    const QString id = text.trimmed();
    // Files on disk are never deleted, only rows.
    const int n = id.isEmpty() ? m_table->deleteWithStatus({TRVFileModel::Downloaded, TRVFileModel::FileMissing})
                               : m_table->deleteRow(id);
    // Any count of zero or more is {1,1}, even when no row was deleted; only a negative count
    // gives {1,2}.
    sendEvent(1, n >= 0 ? 1 : 2);
}

// ---------------------------------------------------------------- lists

bool TRVDownloadManager::fileExists(const TRVFileModel &row) const
{
    // A path naming a directory counts as missing.
    return !row.LocalPath.isEmpty() && QFileInfo(row.LocalPath).isFile();
}

QString TRVDownloadManager::answerRows(const QList<TRVFileModel> &rows) const
{
    // An empty result is "", not "[]".
    if (rows.isEmpty())
        return QString();
    QJsonArray a;
    for (const TRVFileModel &r : rows)
        a.append(rowObject(r));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

QString TRVDownloadManager::GetDownloadList(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    const TRVDownloadArguments::ListRequest r = TRVDownloadArguments::parseListRequest(text);
    switch (r.kind) {
    case TRVDownloadArguments::ListRequest::Unfinished:
        return answerRows(m_table->rowsWithStatus({0, 1, 4}));
    case TRVDownloadArguments::ListRequest::Page: {
        QList<TRVFileModel> rows = m_table->finishedPage(r.pageSize, r.pageIndex);
        for (TRVFileModel &row : rows) {
            // A saved file that is gone is answered as FileMissing, and its row is changed to
            // match.
            if (row.Status == TRVFileModel::Downloaded && !fileExists(row)) {
                row.Status = TRVFileModel::FileMissing;
                m_table->updateStatus(row.FileId, TRVFileModel::FileMissing);
            }
        }
        return answerRows(rows);
    }
    case TRVDownloadArguments::ListRequest::All:
        break;
    }
    return answerRows(m_table->allRows());
}

QString TRVDownloadManager::getFileStatus(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    // Only rows of the listed ids are read; unknown ids yield nothing.
    QList<TRVFileModel> rows = m_table->rowsWithIds(TRVDownloadArguments::parseIdList(text));
    for (TRVFileModel &row : rows)
        if (row.Status == TRVFileModel::Downloaded && !fileExists(row))
            row.Status = TRVFileModel::FileMissing;  // answered so; the row is not changed
    return answerRows(rows);
}

// ---------------------------------------------------------------- reveal

void TRVDownloadManager::OpenDownloadFile(const QString &localPath, const QString &)
{
    TRV_ASSERT_MAIN_THREAD();
    const QFileInfo fi(localPath);
    // canonicalFilePath resolves links and is empty for a path that does not exist. The second
    // argument is not used.
    const QString canonical = fi.canonicalFilePath();
    const QString downloads = QFileInfo(downloadsFolder()).canonicalFilePath();
    bool named = false;
    if (!canonical.isEmpty()) {
        // The file must be the saved file of some row in this user's table.
        for (const TRVFileModel &row : m_table->allRows()) {
            if (!row.LocalPath.isEmpty() && QFileInfo(row.LocalPath).canonicalFilePath() == canonical) {
                named = true;
                break;
            }
        }
    }
    // The trailing "/" keeps a sibling such as "Downloads2" from matching.
    const bool inside = !canonical.isEmpty() && !downloads.isEmpty() && canonical.startsWith(downloads + QLatin1Char('/'));
    if (!named || !inside || !fi.isFile()) {
        TRVLogs::logLevelError(QStringLiteral("OpenDownloadFile refused: not a downloaded file of this user inside Downloads"),
                               TRVLogs::TagPage);
        return;
    }
    // The resolved path is revealed, not the text the page passed.
    TRVTask::revealFile(canonical);
}
