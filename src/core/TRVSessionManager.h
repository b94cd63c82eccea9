#pragma once
// The HTTP client under TRVUtil: a session manager (proxy, default headers, time-out, JSON reply
// parsing) and the tasks it makes.
//
// Tasks may be made on any thread; they run on the main thread and every block (success,
// failure, progress, completion) is called there. A task is kept alive while it is in flight.
// Time-outs go through the Scheduler. Failures carry URL-loading error codes (TRVHttpError).
//
// Downloads: the body goes to a temporary file ("download-<uuid>.part" in the cache folder, locked
// while the task runs) as it arrives, through a bounded read buffer (kDownloadReadBuffer: the
// connection is not read further while that much waits, so a sender faster than the disk is held
// back, not held in memory); a write that fails (disk full, a file size limit) or a body shorter
// than its announced length ends the task with an error and removes the partial file. A task with
// a bound (setMaxBytes) refuses a Content-Length above it before reading the body and ends as
// soon as the body passes it (DataLengthExceedsMaximum). An HTTP error status (400 and up) ends
// the task when its header arrives: its body is neither written nor counted as progress. The
// time-out counts from the last data received. At the end the file is moved to the destination's
// path, which is never replaced nor followed (ExclusiveFile::move): a path that exists by then, a
// dangling link included, fails the task (CannotCreateFile). removeStaleDownloads() clears the
// temporary files that a killed run left.
//
// Redirects are followed here, not by Qt, so that every hop is checked: at most 16 hops, never
// from https to http, 301/302 of a POST and 303 continue as GET, 307/308 keep method and body.
// Host-restricted headers (the session token) are decided again for every hop: a hop to a host
// outside their list goes without them (the header is dropped; the redirect is followed).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

struct TRVHttpError
{
    // URL-loading error codes, as the service and the slow-request log know them.
    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        HTTPTooManyRedirects = -1007,
        BadServerResponse = -1011,      // an HTTP status outside 200-299
        UserCancelledAuthentication = -1012,  // the proxy refused the credentials it was given (407)
        UserAuthenticationRequired = -1013,   // the proxy asks for credentials and none were given (407)
        CannotParseResponse = -1017,    // the body is not JSON (or empty)
        DataLengthExceedsMaximum = -1103,  // a JSON reply longer than TRVSessionManager::kMaxJsonReply
        SecureConnectionRequired = -1022,     // a redirect from https to http (refused)
        SecureConnectionFailed = -1200,
        CannotCreateFile = -3000,
        InvalidArguments = -3001,       // the request could not be built (e.g. upload lists differ)
    };
    int code = Unknown;
    QString domain = QStringLiteral("NSURLErrorDomain");
    QString description;
    int httpStatus = 0;  // for BadServerResponse and the proxy's 407

    /// The one way to make an error: code, text and (for HTTP answers) the status.
    static TRVHttpError make(int code, const QString &description, int httpStatus = 0)
    {
        TRVHttpError e;
        e.code = code;
        e.description = description;
        e.httpStatus = httpStatus;
        return e;
    }
    /// The error of a Qt network failure (a QNetworkReply::NetworkError) with its text: the one
    /// reading of Qt's codes, for the client's requests and the web views' failed loads alike.
    /// `proxyHadCredentials` tells a proxy's 407 to credentials it was given (refused) from a 407
    /// to none (asked for).
    static TRVHttpError fromNetworkError(int qtError, const QString &description, bool proxyHadCredentials = false);
};

struct TRVHttpResponse
{
    QUrl url;
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 expectedLength = -1;
};

struct TRVMultipartFile
{
    QByteArray data;
    QString fileName;
};

class TRVSessionManager;

class TRVHttpTask : public std::enable_shared_from_this<TRVHttpTask>
{
public:
    using Success = std::function<void(const std::shared_ptr<TRVHttpTask> &, const QVariant &reply)>;
    using Failure = std::function<void(const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &)>;
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Destination = std::function<QString(const QString &tempPath, const TRVHttpResponse &)>;
    using DownloadCompletion = std::function<void(const TRVHttpResponse &, const QString &filePath,
                                                  const std::optional<TRVHttpError> &)>;

    enum class State { Suspended, Running, Cancelling, Completed };

    ~TRVHttpTask();

    quint64 taskIdentifier() const { return m_id; }
    /// The address of the request (after redirects, the current one).
    QUrl currentUrl() const;
    QNetworkRequest request() const { return m_request; }
    State state() const { return m_state.load(); }
    const TRVSessionManager *manager() const { return m_manager.get(); }

    /// Starts a suspended task (downloads are made suspended; data tasks start themselves).
    void resume();
    /// Cancels the task: its failure block gets TRVHttpError::Cancelled. Any thread.
    void cancel();
    /// A download's bound in bytes (before resume()): a larger announced length fails the task
    /// before its body is read, a body that passes it fails the task at once; nothing past it is
    /// written. Negative (the default): no bound.
    void setMaxBytes(qint64 maxBytes) { m_maxBytes = maxBytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    /// The most bytes a download's reply held unread at once: about kDownloadReadBuffer, a few
    /// times that when the main thread is busy (Qt's network thread hands over what it read in
    /// chunks, taken in one go).
    qint64 peakBufferedBytes() const { return m_peakBuffered; }

    /// Every task in flight (main thread).
    static QList<std::shared_ptr<TRVHttpTask>> tasksInFlight();

private:
    friend class TRVSessionManager;
    friend struct TRVHttpTaskDriver;
    TRVHttpTask() = default;

    void startOnMain();
    /// (Re)starts the time-out: once per request, at every arrival of data for a download.
    void armTimeout();
    /// Writes what a download's reply has; a failed write ends the task.
    void writeArrived();
    /// A download's reply header: an HTTP error or a length past the bound ends the task here.
    void headersArrived();
    /// Sends `req` (the first request, or a redirect hop) and connects the reply.
    void send(const QNetworkRequest &req);
    /// Follows the redirect of a finished reply; false when the reply is not a redirect.
    bool followRedirect(QNetworkReply *reply);
    void finishOnMain();
    void fail(const TRVHttpError &e);
    /// False (and the task failed) when the JSON reply is past TRVSessionManager::kMaxJsonReply.
    bool checkReplyBound(QNetworkReply *reply);
    void complete(const QVariant &reply);
    void cleanup();

    quint64 m_id = 0;
    std::shared_ptr<TRVSessionManager> m_manager;
    QNetworkRequest m_request;
    QByteArray m_verb;
    QByteArray m_body;
    int m_redirects = 0;
    QVariantMap m_formFields;              // multipart
    QList<TRVMultipartFile> m_files;       // multipart
    QString m_partName, m_mimeType;        // multipart
    bool m_multipart = false;
    bool m_download = false;
    Success m_success;
    Failure m_failure;
    Progress m_progress;
    Destination m_destination;
    DownloadCompletion m_downloadCompletion;

    std::atomic<State> m_state{State::Suspended};
    QNetworkReply *m_reply = nullptr;
    quint64 m_timeoutId = 0;
    bool m_timedOut = false;
    bool m_cancelled = false;
    QString m_tempPath;
    std::unique_ptr<class QFile> m_file;
    qint64 m_written = 0;  // bytes of the download's body written
    qint64 m_maxBytes = -1;
    qint64 m_peakBuffered = 0;
    mutable std::mutex m_urlMutex;
    QUrl m_currentUrl;
};

class TRVSessionManager : public std::enable_shared_from_this<TRVSessionManager>
{
public:
    static std::shared_ptr<TRVSessionManager> create();
    ~TRVSessionManager();

    // ---- configuration (set before making tasks) ----
    void setProxy(const QNetworkProxy &proxy) { m_proxy = proxy; }
    QNetworkProxy proxy() const { return m_proxy; }
    /// Reload from the network, never from a local cache.
    void setIgnoreLocalCache(bool on) { m_ignoreCache = on; }
    bool ignoresLocalCache() const { return m_ignoreCache; }
    void setTimeoutMs(qint64 ms) { m_timeoutMs = ms; }
    qint64 timeoutMs() const { return m_timeoutMs; }
    /// Default header fields, sent in insertion order; setting a name again replaces its value.
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    QByteArray header(const QByteArray &name) const;
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }
    /// Headers sent only to the given origins (WebOrigin: scheme, host and port), e.g. the session
    /// token to the API origins; decided again for every redirect hop.
    void setOriginRestrictedHeader(const QByteArray &name, const QByteArray &value, const QList<QUrl> &origins);

    // ---- tasks (start at once unless said otherwise) ----
    std::shared_ptr<TRVHttpTask> POST(const QUrl &url, const QVariantMap &params, TRVHttpTask::Success success,
                                      TRVHttpTask::Failure failure);
    std::shared_ptr<TRVHttpTask> GET(const QUrl &url, TRVHttpTask::Success success, TRVHttpTask::Failure failure);
    std::shared_ptr<TRVHttpTask> POSTMultipart(const QUrl &url, const QVariantMap &params,
                                               const QList<TRVMultipartFile> &files, const QString &name,
                                               const QString &mimeType, TRVHttpTask::Progress progress,
                                               TRVHttpTask::Success success, TRVHttpTask::Failure failure);
    /// A suspended download task: call resume().
    std::shared_ptr<TRVHttpTask> downloadTask(const QNetworkRequest &request, TRVHttpTask::Progress progress,
                                              TRVHttpTask::Destination destination,
                                              TRVHttpTask::DownloadCompletion completion);

    /// Cancels every task of this manager still in flight (tasks of other managers run on).
    void cancelAllTasks();
    /// The tasks of this manager still in flight.
    QList<std::shared_ptr<TRVHttpTask>> tasks() const;

    /// The network access manager (made on first use; main thread only).
    QNetworkAccessManager *networkAccessManager();

    /// Hook for the TLS settings of every request (the extra certificate authority).
    static void setRequestPreparer(std::function<void(QNetworkRequest &)> preparer);

    /// The time-out of the client's service calls (the whole request, redirects included), and
    /// of a web view's main-frame page that never starts or never ends (PageFailureGuard).
    static constexpr qint64 kRequestTimeoutMs = 30000;
    static constexpr int kMaxRedirects = 16;
    /// The longest JSON reply read (bytes): past it the reply is aborted and the call fails with
    /// DataLengthExceedsMaximum, before the body is held whole. Downloads stream to their file
    /// (their memory bounded by kDownloadReadBuffer); their size is bounded by setMaxBytes.
    static constexpr qint64 kMaxJsonReply = 4ll * 1024 * 1024;
    /// The read buffer of a download's reply: the most of its body held in memory at once.
    static constexpr qint64 kDownloadReadBuffer = 1024 * 1024;
    /// A temporary download file ("download-<uuid>.part" in the cache folder) that no task holds
    /// and that nothing wrote to for this long is left from a killed run.
    static constexpr qint64 kStaleDownloadAgeMs = 10 * 60 * 1000;

    /// Removes the temporary download files left by killed runs: only names of the form this
    /// client gives them, only those no task holds (each running task holds a lock on its own,
    /// in this process or another) and only those untouched for `minAgeMs`. Any thread (start-up
    /// runs it on a worker); the number removed, logged when not 0.
    static int removeStaleDownloads(qint64 minAgeMs = kStaleDownloadAgeMs);

private:
    friend class TRVHttpTask;
    TRVSessionManager() = default;
    /// Sets the host-restricted headers that `req`'s host may receive and removes the others.
    void applyRestrictedHeaders(QNetworkRequest &req) const;
    bool hasRestrictedHeaders(const QNetworkRequest &req) const;
    std::shared_ptr<TRVHttpTask> makeTask(const QUrl &url, const QByteArray &verb);
    void launch(const std::shared_ptr<TRVHttpTask> &task);

    QNetworkProxy m_proxy{QNetworkProxy::NoProxy};
    bool m_ignoreCache = false;
    qint64 m_timeoutMs = kRequestTimeoutMs;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    struct Restricted { QByteArray name, value; QList<QUrl> origins; };
    QList<Restricted> m_restricted;
    QNetworkAccessManager *m_nam = nullptr;
};
