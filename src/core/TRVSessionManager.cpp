/*
 * Runs HTTP requests and downloads on Qt's network stack. TRVSessionManager builds a TRVHttpTask
 * carrying its default and host-restricted headers. launch() or resume() registers the task as in
 * flight and starts it on the main thread, and the reply's signals drive it to its end through
 * complete() or fail(), which both run cleanup(). Redirects are followed by hand, one hop at a
 * time, with checks on count, scheme and which headers travel. Downloads stream into a locked
 * temporary file in the cache folder that is moved to the caller's place at the end, while JSON
 * replies are bounded in size and parsed whole; the in-flight list and the request preparer are
 * process-wide, shared by every manager.
 */
#include "core/TRVSessionManager.h"

#include "core/WebOrigin.h"

#include "core/ExclusiveFile.h"
#include "core/FormEncoding.h"
#include "core/StringValidate.h"
#include "platform/TlsTrust.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
/// Process-wide state of the HTTP client: the tasks in flight and the request preparer. Reset
/// between tests with every other singleton.
struct HttpRegistry
{
    std::mutex mutex;
    QList<std::shared_ptr<TRVHttpTask>> inFlight;  // guarded by mutex
    // Guards only the preparer; send() holds it while the preparer edits a request, apart from the
    // in-flight list's lock.
    std::mutex preparerMutex;
    std::function<void(QNetworkRequest &)> preparer;
};

HttpRegistry &registry()
{
    static SingletonHolder<HttpRegistry> holder;
    return holder.get();
}

// Ids start at 1 and are taken atomically, so tasks made on different threads still get distinct
// ids.
std::atomic<quint64> g_nextTaskId{1};

// Runs fn inline when already on the main thread; from any other thread it is handed to the
// current scheduler to run later, never inline.
void runOnMain(std::function<void()> fn)
{
    if (Scheduler::isMainThread())
        fn();
    else
        Scheduler::current()->async(std::move(fn));
}

/// The error of a failed reply. `proxyHadCredentials` tells a proxy's 407 to credentials it was
/// given (refused) from a 407 to none (asked for).
TRVHttpError networkError(QNetworkReply *reply, bool proxyHadCredentials)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 407 always goes on to fromNetworkError so that refused credentials can be told from
    // missing ones. Any other reply with a status outside 200–299 becomes BadServerResponse
    // carrying that status, e.g. 404 gives "Request failed: 404 (Not Found)" with code 404.
    if (reply->error() != QNetworkReply::ProxyAuthenticationRequiredError && status.isValid()
        && (status.toInt() < 200 || status.toInt() > 299)) {
        return TRVHttpError::make(TRVHttpError::BadServerResponse,
                                  QStringLiteral("Request failed: %1 (%2)")
                                      .arg(status.toInt())
                                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
                                  status.toInt());
    }
    // No HTTP status at all (no answer came), or a 407: the Qt error code decides.
    return TRVHttpError::fromNetworkError(reply->error(), reply->errorString(), proxyHadCredentials);
}

TRVHttpResponse responseOf(QNetworkReply *reply)
{
    TRVHttpResponse r;
    r.url = reply->url();
    r.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.headers = reply->rawHeaderPairs();
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 marks a reply without a Content-Length header, such as a chunked body.
    r.expectedLength = len.isValid() ? len.toLongLong() : -1;
    return r;
}
}  // namespace

TRVHttpError TRVHttpError::fromNetworkError(int qtError, const QString &description, bool proxyHadCredentials)
{
    // Starts as Unknown with Qt's description and only the code changes below; Qt errors not
    // listed keep Unknown, while the 407 case returns its own message and status.
    TRVHttpError e = make(Unknown, description);
    switch (QNetworkReply::NetworkError(qtError)) {
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return proxyHadCredentials ? make(UserCancelledAuthentication, QStringLiteral("the proxy refused the user name or password"), 407)
                                   : make(UserAuthenticationRequired, QStringLiteral("the proxy asks for a user name and password"), 407);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        e.code = CannotConnectToHost;
        break;
    case QNetworkReply::HostNotFoundError:
        e.code = CannotFindHost;
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        e.code = NetworkConnectionLost;
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        e.code = TimedOut;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        e.code = SecureConnectionFailed;
        break;
    case QNetworkReply::OperationCanceledError:
        e.code = Cancelled;
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        e.code = BadURL;
        break;
    default:
        break;
    }
    return e;
}

struct TRVHttpTaskDriver
{
    // Appends without a duplicate check; callers register a task at the moment it leaves
    // Suspended.
    static void registerTask(const std::shared_ptr<TRVHttpTask> &t)
    {
        HttpRegistry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.inFlight.append(t);
    }
    // Removes the first entry for t and nothing else; a task not in the list is left as it is.
    static void unregisterTask(TRVHttpTask *t)
    {
        std::shared_ptr<TRVHttpTask> keep;  // released outside the lock
        HttpRegistry &r = registry();
        // Declared after keep, so the lock is released before keep drops what may be the task's
        // last reference and runs its destructor.
        std::lock_guard<std::mutex> lock(r.mutex);
        for (int i = 0; i < r.inFlight.size(); ++i) {
            if (r.inFlight.at(i).get() == t) {
                keep = r.inFlight.takeAt(i);
                break;
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------

TRVHttpTask::~TRVHttpTask()
{
    // A task destroyed with its download file still open, one that never reached cleanup(), still
    // removes its partial file.
    if (m_file) {
        m_file->close();
        QFile::remove(m_tempPath);
    }
}

QUrl TRVHttpTask::currentUrl() const
{
    std::lock_guard<std::mutex> lock(m_urlMutex);
    // Before any redirect m_currentUrl is empty and the request's own URL is given;
    // followRedirect() sets it under the same mutex, so any thread may read it.
    return m_currentUrl.isEmpty() ? m_request.url() : m_currentUrl;
}

QList<std::shared_ptr<TRVHttpTask>> TRVHttpTask::tasksInFlight()
{
    HttpRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A copy taken under the lock; its tasks may end while the caller walks it.
    return r.inFlight;
}

void TRVHttpTask::resume()
{
    State expected = State::Suspended;
    // Only a suspended task starts: a second resume(), or one after cancel() or completion, does
    // nothing.
    if (!m_state.compare_exchange_strong(expected, State::Running))
        return;
    auto self = shared_from_this();
    // Registered before the main-thread start, so tasks() and cancelAllTasks() see it at once.
    TRVHttpTaskDriver::registerTask(self);
    // The lambda holds a strong reference, so the task lives until startOnMain runs even if the
    // caller drops it.
    runOnMain([self] { self->startOnMain(); });
}

void TRVHttpTask::cancel()
{
    auto self = shared_from_this();
    runOnMain([self] {
        const State s = self->m_state.load();
        // A finished or already-cancelling task is left alone, so cancelling twice reports only
        // once.
        if (s == State::Completed || s == State::Cancelling)
            return;
        self->m_cancelled = true;
        if (s == State::Suspended) {
            // Never started: nobody waits on it, but the caller still learns it ended.
            self->m_state = State::Running;
            TRVHttpTaskDriver::registerTask(self);
        }
        // Cancelling makes the callbacks that wait for Running ignore the reply while fail() runs,
        // and makes a later cancel() return.
        self->m_state = State::Cancelling;
        // fail() hands the Cancelled error to the failure callback or the download completion,
        // then unregisters the task.
        self->fail(TRVHttpError::make(TRVHttpError::Cancelled, QStringLiteral("cancelled")));
    });
}

void TRVHttpTask::startOnMain()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_state.load() != State::Running)
        return;  // cancelled before it reached the main thread
    if (m_download) {
        QDir().mkpath(Paths::cacheDir());
        // The lower-case UUID name is the exact shape removeStaleDownloads() looks for, and the
        // cache folder is made first if it is missing.
        m_tempPath = QDir(Paths::cacheDir()).filePath(
            QStringLiteral("download-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        m_file = std::make_unique<QFile>(m_tempPath);
        // Unbuffered: a failing write (disk full, file size limit) shows at the write itself.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            // Reset so cleanup() does not close a file that never opened; the failure names the
            // path.
            m_file.reset();
            fail(TRVHttpError::make(TRVHttpError::CannotCreateFile, QStringLiteral("cannot create %1").arg(m_tempPath)));
            return;
        }
        // Held while the task runs: the start-up clean-up of left-over files passes it by.
        ::flock(m_file->handle(), LOCK_EX | LOCK_NB);
    }

    // Armed before sending, so the time-out also covers connecting.
    armTimeout();
    send(m_request);
}

void TRVHttpTask::armTimeout()
{
    // Each call replaces the earlier timer, so at most one is pending per task.
    if (m_timeoutId) {
        Scheduler::instance().cancel(m_timeoutId);
        m_timeoutId = 0;
    }
    const qint64 timeout = m_manager->timeoutMs();
    // A zero or negative time-out from the manager means no timer at all.
    if (timeout <= 0)
        return;
    // Requests: one time-out for the whole task, redirects included. Downloads: the time allowed
    // without any data (armed again as data arrives), so a long download is not cut off.
    std::weak_ptr<TRVHttpTask> weak = shared_from_this();
    // The timer holds only a weak reference: a task freed meanwhile, or no longer Running, is left
    // alone.
    m_timeoutId = Scheduler::instance().after(timeout, [weak] {
        auto t = weak.lock();
        if (!t || t->m_state.load() != State::Running)
            return;
        // Cleared first so that cleanup() inside fail() does not try to cancel the timer that is
        // firing.
        t->m_timeoutId = 0;
        t->m_timedOut = true;
        t->fail(TRVHttpError::make(TRVHttpError::TimedOut, QStringLiteral("The request timed out.")));
    });
}

void TRVHttpTask::headersArrived()
{
    // Runs on metaDataChanged, for download tasks only; nothing is done after the task has ended.
    if (m_state.load() != State::Running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return;  // a redirect: followed when it ends
    // 401 and 407 pass here and are judged when the reply finishes.
    if (status >= 400 && status != 401 && status != 407) {
        // An HTTP error: its body is not the download (neither written nor counted as progress).
        fail(networkError(reply, !m_manager->proxy().user().isEmpty()));
        return;
    }
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    // Checked against the announced length before any byte is written: with m_maxBytes 1000 and
    // Content-Length 5000 the task ends now. A negative m_maxBytes means no bound, and a missing
    // header leaves the check to each write.
    if (m_maxBytes >= 0 && len.isValid() && len.toLongLong() > m_maxBytes) {
        fail(TRVHttpError::make(TRVHttpError::DataLengthExceedsMaximum,
                                QStringLiteral("the download announces %1 bytes, more than the %2 expected")
                                    .arg(len.toLongLong())
                                    .arg(m_maxBytes)));
    }
}

void TRVHttpTask::writeArrived()
{
    // Nothing to do once cleanup() has dropped the file or the reply.
    if (!m_file || !m_reply)
        return;
    // The most bytes ever seen waiting unread in the reply at one time.
    m_peakBuffered = std::max(m_peakBuffered, m_reply->bytesAvailable());
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        m_reply->readAll();  // the body of a redirect is not the download (read: the buffer is bounded)
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // Data arrived, so the download's idle time-out starts again.
    armTimeout();
    // Example: m_maxBytes 1000, 800 written, 300 arriving gives 1100, past the bound, and none of
    // the 300 is written.
    if (m_maxBytes >= 0 && m_written + data.size() > m_maxBytes) {
        // Past the bound: nothing more is written, the partial file goes with the task.
        fail(TRVHttpError::make(TRVHttpError::DataLengthExceedsMaximum,
                                QStringLiteral("the download passed the %1 bytes expected").arg(m_maxBytes)));
        return;
    }
    if (m_file->write(data) != data.size()) {
        // Disk full, a file size limit, a vanished folder: the download ends here (the partial
        // file is removed by cleanup) and the reason reaches the completion.
        fail(TRVHttpError::make(TRVHttpError::CannotCreateFile,
                                QStringLiteral("cannot write the download: %1").arg(m_file->errorString())));
        return;
    }
    // Counted only after a full write, so m_written stays the file's length.
    m_written += data.size();
}

void TRVHttpTask::send(const QNetworkRequest &request)
{
    TRV_ASSERT_MAIN_THREAD();
    QNetworkAccessManager *nam = m_manager->networkAccessManager();
    // A copy, so the redirect policy, TLS settings and preparer's edits never reach m_request and
    // are applied again on each hop.
    QNetworkRequest req = request;
    // Redirects are followed by followRedirect(), which checks every hop.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (req.url().scheme() == QLatin1String("https"))
        TlsTrust::apply(req);
    {
        HttpRegistry &r = registry();
        std::lock_guard<std::mutex> lock(r.preparerMutex);
        // The preparer runs last, after the restricted headers and TLS settings, and may change
        // any of them.
        if (r.preparer)
            r.preparer(req);
    }
    // Every connection below captures only this weak reference and uses the reply as context, so
    // the lambdas go with the reply and never keep the task alive.
    std::weak_ptr<TRVHttpTask> weak = shared_from_this();

    if (m_multipart) {
        // Form fields go first as text parts, then one part per file, all under m_partName with
        // the same content type.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (auto it = m_formFields.cbegin(); it != m_formFields.cend(); ++it) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
            part.setBody(it.value().toString().toUtf8());
            multi->append(part);
        }
        for (const auto &f : m_files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(m_partName, f.fileName));
            part.setRawHeader("Content-Type", m_mimeType.toUtf8());
            part.setBody(f.data);
            multi->append(part);
        }
        m_reply = nam->post(req, multi);
        // The reply owns the multipart body, so the body is freed with the reply.
        multi->setParent(m_reply);
    } else if (m_verb == "POST") {
        m_reply = nam->post(req, m_body);
    } else {
        // Any verb other than POST is sent as GET.
        m_reply = nam->get(req);
    }

    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [weak] {
        if (auto t = weak.lock())
            t->finishOnMain();
    });
    if (m_download) {
        // Qt reads no more from the connection while this much of the body waits to be read.
        m_reply->setReadBufferSize(TRVSessionManager::kDownloadReadBuffer);
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [weak] {
            if (auto t = weak.lock())
                t->headersArrived();
        });
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [weak] {
            if (auto t = weak.lock())
                t->writeArrived();
        });
        QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [weak](qint64 done, qint64 total) {
            auto t = weak.lock();
            if (!t || !t->m_progress || !t->m_reply || t->m_state.load() != State::Running)
                return;
            const int status = t->m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 300)  // not a redirect's body, not an error's
                t->m_progress(done, total);
        });
    } else {
        // A JSON reply is held whole to be parsed: it is bounded while it arrives.
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [weak] {
            auto t = weak.lock();
            // Checked on every chunk, so an oversized reply fails while it arrives instead of at
            // the end.
            if (t && t->m_reply && t->m_state.load() == State::Running)
                t->checkReplyBound(t->m_reply);
        });
    }
    if (m_multipart) {
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, m_reply, [weak](qint64 done, qint64 total) {
            // Upload progress is reported only once the total is known, above zero.
            if (auto t = weak.lock())
                if (t->m_progress && total > 0)
                    t->m_progress(done, total);
        });
    }
}

bool TRVHttpTask::followRedirect(QNetworkReply *reply)
{
    // Returns true when the reply is handled here (the next hop sent, or the task failed) and
    // false when the caller should take the reply as the answer.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only these statuses redirect; 300, 304 and the like are answers.
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isValid() || target.isEmpty())
        return false;  // no usable Location: the 3xx stands as the answer
    const QUrl from = reply->url();
    // A relative Location such as "/next" is resolved against the URL that answered.
    const QUrl to = from.resolved(target);
    // Counted before the other checks; with kMaxRedirects n, hop n+1 fails.
    if (++m_redirects > TRVSessionManager::kMaxRedirects) {
        fail(TRVHttpError::make(TRVHttpError::HTTPTooManyRedirects, QStringLiteral("too many redirects")));
        return true;
    }
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        fail(TRVHttpError::make(TRVHttpError::BadURL, QStringLiteral("redirect to an unsupported address")));
        return true;
    }
    // A downgrade from https to http is refused; the other direction is allowed.
    if (from.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")) {
        fail(TRVHttpError::make(TRVHttpError::SecureConnectionRequired,
                                QStringLiteral("redirect from https to http refused")));
        return true;
    }

    // Built from m_request, so the previous hop's headers carry over unless changed below.
    QNetworkRequest next = m_request;
    next.setUrl(to);
    // 303 always, and 301 or 302 after a POST, continue as GET; 307 and 308 resend the same verb
    // and body.
    if (status == 303 || ((status == 301 || status == 302) && m_verb == "POST")) {
        // Continues as GET without a body (multipart uploads too).
        m_verb = "GET";
        m_body.clear();
        m_multipart = false;
        next.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    // The session token and other host-restricted headers: only where their hosts are.
    const bool hadRestricted = m_manager->hasRestrictedHeaders(m_request);
    m_manager->applyRestrictedHeaders(next);
    // Logged only when the previous hop carried a restricted header and this one carries none;
    // only the target's scheme, host and port are shown.
    if (hadRestricted && !m_manager->hasRestrictedHeaders(next))
        TRVLogs::logLevelInfo(QStringLiteral("redirect to %1: the session headers are not sent there")
                                  .arg(to.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)),
                              TRVLogs::TagHttpRequest);
    m_request = next;
    {
        std::lock_guard<std::mutex> lock(m_urlMutex);
        // Read by currentUrl() from other threads.
        m_currentUrl = to;
    }
    if (m_file) {
        // The body written for the old hop is dropped; the next hop writes from the start of the
        // file.
        m_file->resize(0);
        m_file->seek(0);
        m_written = 0;
    }
    // The old reply goes; the task goes on with the next hop.
    m_reply = nullptr;
    QObject::disconnect(reply, nullptr, reply, nullptr);
    reply->deleteLater();
    send(next);
    return true;
}

void TRVHttpTask::finishOnMain()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_state.load() != State::Running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Taken now: a proxy with a user name makes a 407 read as refused credentials.
    const bool proxyHadCredentials = !m_manager->proxy().user().isEmpty();
    // Redirects are looked at only for replies without a transport error.
    if (reply->error() == QNetworkReply::NoError && followRedirect(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        fail(networkError(reply, proxyHadCredentials));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 passes; any other outside 200–299 fails.
    if (status != 0 && (status < 200 || status > 299)) {
        fail(networkError(reply, proxyHadCredentials));
        return;
    }
    if (m_download) {
        const TRVHttpResponse resp = responseOf(reply);
        // Drains what is left in the reply's buffer before the length check.
        writeArrived();
        if (m_state.load() != State::Running)
            return;  // the last write failed: already ended
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool plainBody = encoding.isEmpty() || encoding == "identity";  // else the length is of the coded body
        // Example: Content-Length 2048 with 1500 bytes written fails with "the download ended
        // after 1500 of 2048 bytes".
        if (plainBody && resp.expectedLength >= 0 && m_written != resp.expectedLength) {
            // The connection ended before the announced length: a cut, not a file.
            fail(TRVHttpError::make(TRVHttpError::NetworkConnectionLost,
                                    QStringLiteral("the download ended after %1 of %2 bytes").arg(m_written).arg(resp.expectedLength)));
            return;
        }
        // Flushed and closed before the destination callback is asked and before the move.
        const bool flushed = m_file->flush();
        m_file->close();
        m_file.reset();
        // The destination callback gets the temporary path and the response and returns where the
        // file should go; an empty answer keeps it in place.
        QString target = m_destination ? m_destination(m_tempPath, resp) : QString();
        std::optional<TRVHttpError> err;
        if (!flushed) {
            err = TRVHttpError::make(TRVHttpError::CannotCreateFile, QStringLiteral("cannot write the download"));
        } else if (!target.isEmpty()) {
            // An existing file is never replaced: the destination names a free place, and a name
            // taken meanwhile (a link planted there too) fails the move, which neither replaces
            // nor follows what it finds.
            QString why;
            if (!ExclusiveFile::move(m_tempPath, target, &why))
                err = TRVHttpError::make(TRVHttpError::CannotCreateFile,
                                         QStringLiteral("cannot move the download to %1: %2")
                                             .arg(StringValidate::showingBidiControls(target), why));
        } else {
            target = m_tempPath;  // the caller gave no place: the file stays where it is
        }
        if (err)
            QFile::remove(m_tempPath);  // not moved: nothing is left behind
        // Cleared so cleanup() does not remove a file that now belongs to the caller; after a
        // failure it was removed just above.
        m_tempPath.clear();
        // Copied before cleanup(), so the completion runs with the task already Completed and
        // unregistered.
        auto completion = m_downloadCompletion;
        cleanup();
        if (completion)
            completion(resp, err ? QString() : target, err);
        return;
    }
    // Checked once more at the end, since the announced length alone can pass the bound.
    if (!checkReplyBound(reply))
        return;
    const QByteArray body = reply->readAll();
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
    // An empty or whitespace-only body fails as CannotParseResponse too, never as an empty
    // success.
    if (body.trimmed().isEmpty() || perr.error != QJsonParseError::NoError) {
        fail(TRVHttpError::make(TRVHttpError::CannotParseResponse,
                                body.trimmed().isEmpty() ? QStringLiteral("empty reply")
                                                         : QStringLiteral("reply is not JSON: %1").arg(perr.errorString())));
        return;
    }
    // The parsed JSON reaches the success callback as a QVariant.
    complete(doc.toVariant());
}

bool TRVHttpTask::checkReplyBound(QNetworkReply *reply)
{
    // A missing Content-Length reads as 0, so on its own it never fails the check.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Both the buffered bytes and the announced length must be within kMaxJsonReply; either one
    // above fails the task.
    if (reply->bytesAvailable() <= TRVSessionManager::kMaxJsonReply && announced <= TRVSessionManager::kMaxJsonReply)
        return true;
    TRVLogs::logLevelError(QStringLiteral("reply from %1 dropped: longer than %2 bytes")
                               .arg(reply->url().host())
                               .arg(TRVSessionManager::kMaxJsonReply),
                           TRVLogs::TagHttpRequest);
    fail(TRVHttpError::make(TRVHttpError::DataLengthExceedsMaximum,
                            QStringLiteral("reply longer than %1 bytes").arg(TRVSessionManager::kMaxJsonReply)));
    return false;
}

void TRVHttpTask::fail(const TRVHttpError &e)
{
    // self keeps the task alive through cleanup() and the callback, even when the registry held
    // its last other reference.
    auto self = shared_from_this();
    const bool download = m_download;
    // The response is read while the reply is still at hand, before cleanup() lets it go.
    QNetworkReply *reply = m_reply;
    TRVHttpResponse resp;
    if (reply)
        resp = responseOf(reply);
    auto failure = m_failure;
    auto completion = m_downloadCompletion;
    cleanup();
    // A download reports each failure through its completion with an empty path; a request uses
    // its failure callback.
    if (download) {
        if (completion)
            completion(resp, QString(), e);
    } else if (failure) {
        failure(self, e);
    }
}

void TRVHttpTask::complete(const QVariant &reply)
{
    auto self = shared_from_this();
    // Copied before cleanup(), so success runs after the task is marked Completed and
    // unregistered.
    auto success = m_success;
    cleanup();
    if (success)
        success(self, reply);
}

void TRVHttpTask::cleanup()
{
    // Completed first, so callbacks that test for Running ignore anything the reply still emits.
    m_state = State::Completed;
    if (m_timeoutId) {
        Scheduler::instance().cancel(m_timeoutId);
        m_timeoutId = 0;
    }
    if (m_reply) {
        QNetworkReply *r = m_reply;
        m_reply = nullptr;
        // Disconnected before any abort() so that the abort's own finished signal does not reach
        // the task.
        QObject::disconnect(r, nullptr, r, nullptr);
        // A reply with an HTTP error status stops when it is deleted: aborting it would make Qt
        // report a second error once its own arrives.
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (r->isRunning() && r->error() == QNetworkReply::NoError && status < 400)
            r->abort();
        r->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_tempPath.isEmpty()) {
        // Removes a partial download still at its temporary path; a finished download cleared the
        // path first.
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
    // Last step: the registry's reference may be the one that goes here.
    TRVHttpTaskDriver::unregisterTask(this);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<TRVSessionManager> TRVSessionManager::create()
{
    // Managers are made only as shared_ptr, which makeTask()'s shared_from_this() requires.
    return std::shared_ptr<TRVSessionManager>(new TRVSessionManager());
}

TRVSessionManager::~TRVSessionManager()
{
    // Freed through the event loop with deleteLater rather than at once.
    if (m_nam)
        m_nam->deleteLater();
}

void TRVSessionManager::setRequestPreparer(std::function<void(QNetworkRequest &)> preparer)
{
    HttpRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.preparerMutex);
    // One preparer for the whole process: setting it through any manager replaces it for every
    // manager's requests, and an empty function turns it off.
    r.preparer = std::move(preparer);
}

void TRVSessionManager::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Names compare without case, so "accept" replaces an earlier "Accept" value but keeps the
    // first spelling.
    for (auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void TRVSessionManager::removeHeader(const QByteArray &name)
{
    // Both lists are walked backwards so removeAt() leaves the indexes still to visit valid, and
    // every match goes.
    for (int i = m_headers.size() - 1; i >= 0; --i)
        if (m_headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            m_headers.removeAt(i);
    for (int i = m_restricted.size() - 1; i >= 0; --i)
        if (m_restricted.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            m_restricted.removeAt(i);
}

QByteArray TRVSessionManager::header(const QByteArray &name) const
{
    // A plain header wins over a restricted one of the same name; an unknown name gives an empty
    // array.
    for (const auto &h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    for (const auto &r : m_restricted)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return r.value;
    return {};
}

void TRVSessionManager::setOriginRestrictedHeader(const QByteArray &name, const QByteArray &value,
                                                  const QList<QUrl> &origins)
{
    // Removing first means a name is never in both lists and is restricted only once.
    removeHeader(name);
    m_restricted.append({name, value, origins});
}

QNetworkAccessManager *TRVSessionManager::networkAccessManager()
{
    TRV_ASSERT_MAIN_THREAD();
    // Made lazily on the main thread with the proxy as it is at that moment; this function does
    // not apply a later change of m_proxy.
    if (!m_nam) {
        m_nam = new QNetworkAccessManager();
        m_nam->setProxy(m_proxy);
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return m_nam;
}

void TRVSessionManager::applyRestrictedHeaders(QNetworkRequest &req) const
{
    // Each restricted header is set on a request to one of its origins and cleared on any other,
    // so a hop to another host loses it.
    for (const auto &r : m_restricted) {
        if (WebOrigin::isAmong(req.url(), r.origins))
            req.setRawHeader(r.name, r.value);
        else if (req.hasRawHeader(r.name))
            req.setRawHeader(r.name, QByteArray());  // an empty value removes the field
    }
}

bool TRVSessionManager::hasRestrictedHeaders(const QNetworkRequest &req) const
{
    for (const auto &r : m_restricted)
        if (req.hasRawHeader(r.name))
            return true;
    return false;
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::makeTask(const QUrl &url, const QByteArray &verb)
{
    // Tasks are made only here, owned by a shared_ptr, since their methods call
    // shared_from_this().
    auto task = std::shared_ptr<TRVHttpTask>(new TRVHttpTask());
    task->m_id = g_nextTaskId++;
    // The task holds its manager strongly, so the manager lives at least as long as any task it
    // made.
    task->m_manager = shared_from_this();
    task->m_verb = verb;
    QNetworkRequest req(url);
    // Default headers first, then the restricted ones that apply to this URL.
    for (const auto &h : m_headers)
        req.setRawHeader(h.first, h.second);
    applyRestrictedHeaders(req);
    if (m_ignoreCache)
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    task->m_request = req;
    return task;
}

void TRVSessionManager::launch(const std::shared_ptr<TRVHttpTask> &task)
{
    // An invalid or scheme-less URL is never sent: it is registered and failed with BadURL through
    // fail(), so the caller hears of it like any other failure.
    if (!task->m_request.url().isValid() || task->m_request.url().scheme().isEmpty()) {
        task->m_state = TRVHttpTask::State::Running;
        TRVHttpTaskDriver::registerTask(task);
        runOnMain([task] {
            task->fail(TRVHttpError::make(TRVHttpError::BadURL,
                                          QStringLiteral("unsupported URL: %1").arg(task->m_request.url().toString())));
        });
        return;
    }
    task->resume();
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::POST(const QUrl &url, const QVariantMap &params,
                                                     TRVHttpTask::Success success, TRVHttpTask::Failure failure)
{
    auto task = makeTask(url, "POST");
    task->m_request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The body is encoded once here and resent unchanged on a 307 or 308 hop.
    task->m_body = FormEncoding::encode(params);
    task->m_success = std::move(success);
    task->m_failure = std::move(failure);
    launch(task);
    return task;
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::GET(const QUrl &url, TRVHttpTask::Success success,
                                                    TRVHttpTask::Failure failure)
{
    auto task = makeTask(url, "GET");
    task->m_success = std::move(success);
    task->m_failure = std::move(failure);
    launch(task);
    return task;
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::POSTMultipart(const QUrl &url, const QVariantMap &params,
                                                              const QList<TRVMultipartFile> &files,
                                                              const QString &name, const QString &mimeType,
                                                              TRVHttpTask::Progress progress,
                                                              TRVHttpTask::Success success,
                                                              TRVHttpTask::Failure failure)
{
    auto task = makeTask(url, "POST");
    // The multipart body is rebuilt in send() from these fields on each hop, and dropped if a
    // redirect turns the upload into a GET.
    task->m_multipart = true;
    task->m_formFields = params;
    task->m_files = files;
    task->m_partName = name;
    task->m_mimeType = mimeType;
    task->m_progress = std::move(progress);
    task->m_success = std::move(success);
    task->m_failure = std::move(failure);
    launch(task);
    return task;
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::downloadTask(const QNetworkRequest &request,
                                                             TRVHttpTask::Progress progress,
                                                             TRVHttpTask::Destination destination,
                                                             TRVHttpTask::DownloadCompletion completion)
{
    // Made as a GET with the default headers, then the caller's request takes over.
    auto task = makeTask(request.url(), "GET");
    // Keep the caller's own header fields and attributes over the defaults.
    QNetworkRequest req = request;
    // Example: the caller sets Accept, the defaults set Accept and User-Agent: the caller's Accept
    // stays and only User-Agent is added.
    for (const auto &h : task->m_request.rawHeaderList())
        if (!req.hasRawHeader(h))
            req.setRawHeader(h, task->m_request.rawHeader(h));
    if (m_ignoreCache)
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    task->m_request = req;
    task->m_download = true;
    task->m_progress = std::move(progress);
    task->m_destination = std::move(destination);
    task->m_downloadCompletion = std::move(completion);
    // Unlike the other builders it is not launched: the caller must call resume(), which skips
    // launch()'s URL check.
    return task;  // suspended
}

QList<std::shared_ptr<TRVHttpTask>> TRVSessionManager::tasks() const
{
    QList<std::shared_ptr<TRVHttpTask>> mine;
    // Filters the process-wide list to the tasks this manager made.
    for (const auto &t : TRVHttpTask::tasksInFlight())
        if (t->m_manager.get() == this)
            mine.append(t);
    return mine;
}

int TRVSessionManager::removeStaleDownloads(qint64 minAgeMs)
{
    // Only names shaped exactly like startOnMain()'s, with a lower-case UUID, are touched; the
    // glob below is a first pass.
    static const QRegularExpression ours(
        QStringLiteral("^download-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.part$"));
    const QDir dir(Paths::cacheDir());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    // Symbolic links are not listed, and O_NOFOLLOW below refuses one put in place after the
    // listing.
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("download-*.part")}, QDir::Files | QDir::NoSymLinks)) {
        // Files younger than minAgeMs are kept: with 60000, a file written 30 s ago stays.
        if (!ours.match(fi.fileName()).hasMatch() || fi.lastModified().toUTC().msecsTo(now) < minAgeMs)
            continue;
        const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // A file that cannot be opened is skipped and not counted.
        if (fd < 0)
            continue;
        // A running task holds its file's lock: only a file nobody holds goes.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    // Logged only when something went; the count is also returned.
    if (removed > 0)
        TRVLogs::logLevelInfo(QStringLiteral("removed %1 unfinished download file(s) of an earlier run").arg(removed),
                              TRVLogs::TagHttpRequest);
    return removed;
}

void TRVSessionManager::cancelAllTasks()
{
    // Reaches only registered tasks of this manager, so a download task never resumed is not
    // cancelled; each cancel() ends its task with Cancelled on the main thread.
    for (const auto &t : tasks())
        t->cancel();
}
