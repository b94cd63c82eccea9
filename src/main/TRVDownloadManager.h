#pragma once
// The cloud-recording downloads of the file page: a queue that runs at most three downloads at a
// time over the user's download table (TRVFileTable), and the page's download operations. One
// per file page, made by that page's bridge; events and progress reach the page through the
// page call it is given (the bridge's ocCallJs).
//
// Page events, the page function "handCallBack" with {"Event": n, "EventValue": m}:
//   {0,0} a file was queued, or a waiting download started;   {1,1}/{1,2} rows deleted / not;
//   {3,1} a download finished and its row was updated;        {3,2} a download failed or was cancelled;
//   {4,1} a cancelled file's row was deleted;                  {4,0} a cancel-all was carried out.
// Progress, "RefreshDownloadFileStatus" with {"FileId", "downloadValue" (0-100), "completed"
// (bytes)}: at most every 100 ms per file, and the last one before {3,1}.
//
// Promises (beyond the table's own):
// - A file is never queued twice, and a request for a file whose row is at 1 (downloading)
//   leaves that row alone. A download is never resumed: a new request starts from zero.
// - A file lands in Downloads under a free name ("name (1).mp4") made of one safe last
//   component (the server's suggested name, else the page's FileName; bidirectional controls
//   removed); nothing is replaced nor written through a link. A failed write (disk full), a cut
//   connection or an HTTP error status ends it with 4 and {3,2}, the partial file removed and the
//   reason logged with the address (redacted); an error's body is no progress (the row keeps the
//   bytes it had).
// - Only http and https addresses are fetched; the session token is not sent to file hosts.
// - OpenDownloadFile only reveals (never opens or runs) a path that a row of this user names as
//   its LocalPath and that lies inside the Downloads folder.
// - "Logout_Notification" cancels every download (each ends with 4 and {3,2}); the rows stay.
// Main thread only.

#include "core/TRVFileModel.h"
#include "core/TRVSessionManager.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TRVFileTable;

class TRVDownloadManager : public QObject
{
    Q_OBJECT

public:
    /// Calls a page function with one JSON text.
    using PageCall = std::function<void(const QString &function, const QString &json)>;

    /// For `userId`'s table in `databasePath` (empty: TRVFileTable::defaultDatabasePath()).
    TRVDownloadManager(const QString &userId, PageCall pageCall, QObject *parent = nullptr,
                       const QString &databasePath = QString());
    /// Cancels what still runs; its rows are marked 4 (interrupted).
    ~TRVDownloadManager() override;

    /// The file page's set-up: creates or repairs the table, turns rows left at 0 or 1 into 4
    /// and finished rows without their file into 3, and observes "Logout_Notification".
    void setUp();

    // ---- page operations (arguments as the page's text) ----
    void DownloadCloudFiles(const QString &text);
    QString GetDownloadList(const QString &text);
    QString getFileStatus(const QString &text);
    void CancleDownloadFile(const QString &text);
    void DeleteDownloadedFile(const QString &text);
    void OpenDownloadFile(const QString &localPath, const QString &fileId);

    // ---- state, for tests and the bench ----
    int runningCount() const;
    int queuedCount() const { return m_queue.size(); }
    TRVFileTable &table() { return *m_table; }

    static constexpr int kMaxRunning = 3;
    static constexpr qint64 kProgressIntervalMs = 100;
    static const char *const kEventFunction;     // "handCallBack"
    static const char *const kProgressFunction;  // "RefreshDownloadFileStatus"
    static const char *const kLogoutNotification;  // "Logout_Notification"

private:
    struct Entry
    {
        TRVFileModel file;
        std::shared_ptr<TRVHttpTask> task;  // null until launched (a started entry waits one turn for it)
        bool started = false;
        qint64 lastReportMs = -1;  // monotonic time of the last progress sent
        qint64 reportedBytes = -1;
        qint64 bytes = 0, total = -1;
    };

    void sendEvent(int event, int value);
    void sendProgress(Entry &e);
    void enqueue(TRVFileModel file);
    /// Starts waiting downloads, in request order, while fewer than three run.
    void startNext();
    /// Marks the entry running (its row at 1, {0,0} when `announce`); its task is made and resumed
    /// by launchOne on a later turn of the main loop.
    void start(Entry &e, bool announce);
    void scheduleLaunch();
    void launchOne();
    void makeTask(Entry &e);
    void endUnstarted(const QString &fileId, bool writeRow);
    int indexOf(const QString &fileId) const;
    void progress(const QString &fileId, const TRVHttpTask *task, qint64 done, qint64 total);
    void finished(const QString &fileId, const TRVHttpTask *task, const QString &path,
                  const std::optional<TRVHttpError> &error);
    /// Deletes a cancelled file's row ({4,1}) after it left the queue.
    void dropRow(const QString &fileId);
    void cancelAllTasks();
    QString answerRows(const QList<TRVFileModel> &rows) const;
    bool fileExists(const TRVFileModel &row) const;

    QString m_userId;
    PageCall m_pageCall;
    std::unique_ptr<TRVFileTable> m_table;
    QList<Entry> m_queue;  // request order; an entry gets its task when it starts
    bool m_observing = false;
    bool m_launchPending = false;
};
