#include "core/TRVSessionManager.h"

#include "core/FormEncoding.h"
#include "platform/TlsTrust.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QUuid>

namespace {
std::mutex g_registryMutex;
QList<std::shared_ptr<TRVHttpTask>> g_inFlight;  // guarded by g_registryMutex
std::atomic<quint64> g_nextTaskId{1};
std::mutex g_preparerMutex;
std::function<void(QNetworkRequest &)> g_preparer;

bool onMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnMain(std::function<void()> fn)
{
    if (onMainThread())
        fn();
    else
        Scheduler::instance().async(std::move(fn));
}

TRVHttpError networkError(QNetworkReply *reply)
{
    TRVHttpError e;
    e.description = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError) {
        e.code = TRVHttpError::UserCancelledAuthentication;
        e.httpStatus = 407;
        return e;
    }
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        e.code = TRVHttpError::BadServerResponse;
        e.httpStatus = status.toInt();
        e.description = QStringLiteral("Request failed: %1 (%2)").arg(status.toInt()).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return e;
    }
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        e.code = TRVHttpError::CannotConnectToHost;
        break;
    case QNetworkReply::HostNotFoundError:
        e.code = TRVHttpError::CannotFindHost;
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        e.code = TRVHttpError::NetworkConnectionLost;
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        e.code = TRVHttpError::TimedOut;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        e.code = TRVHttpError::SecureConnectionFailed;
        break;
    case QNetworkReply::OperationCanceledError:
        e.code = TRVHttpError::Cancelled;
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        e.code = TRVHttpError::BadURL;
        break;
    default:
        e.code = TRVHttpError::Unknown;
        break;
    }
    return e;
}

TRVHttpResponse responseOf(QNetworkReply *reply)
{
    TRVHttpResponse r;
    r.url = reply->url();
    r.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.headers = reply->rawHeaderPairs();
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    r.expectedLength = len.isValid() ? len.toLongLong() : -1;
    return r;
}
}  // namespace

struct TRVHttpTaskDriver
{
    static void registerTask(const std::shared_ptr<TRVHttpTask> &t)
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_inFlight.append(t);
    }
    static void unregisterTask(TRVHttpTask *t)
    {
        std::shared_ptr<TRVHttpTask> keep;  // released outside the lock
        std::lock_guard<std::mutex> lock(g_registryMutex);
        for (int i = 0; i < g_inFlight.size(); ++i) {
            if (g_inFlight.at(i).get() == t) {
                keep = g_inFlight.takeAt(i);
                break;
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------

TRVHttpTask::~TRVHttpTask()
{
    if (m_file) {
        m_file->close();
        QFile::remove(m_tempPath);
    }
}

QUrl TRVHttpTask::currentUrl() const
{
    std::lock_guard<std::mutex> lock(m_urlMutex);
    return m_currentUrl.isEmpty() ? m_request.url() : m_currentUrl;
}

QList<std::shared_ptr<TRVHttpTask>> TRVHttpTask::tasksInFlight()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return g_inFlight;
}

void TRVHttpTask::resume()
{
    State expected = State::Suspended;
    if (!m_state.compare_exchange_strong(expected, State::Running))
        return;
    auto self = shared_from_this();
    TRVHttpTaskDriver::registerTask(self);
    runOnMain([self] { self->startOnMain(); });
}

void TRVHttpTask::cancel()
{
    auto self = shared_from_this();
    runOnMain([self] {
        const State s = self->m_state.load();
        if (s == State::Completed || s == State::Cancelling)
            return;
        self->m_cancelled = true;
        if (s == State::Suspended) {
            // Never started: nobody waits on it, but the caller still learns it ended.
            self->m_state = State::Running;
            TRVHttpTaskDriver::registerTask(self);
        }
        self->m_state = State::Cancelling;
        TRVHttpError e;
        e.code = TRVHttpError::Cancelled;
        e.description = QStringLiteral("cancelled");
        self->fail(e);
    });
}

void TRVHttpTask::startOnMain()
{
    if (m_state.load() != State::Running)
        return;  // cancelled before it reached the main thread
    QNetworkAccessManager *nam = m_manager->networkAccessManager();
    QNetworkRequest req = m_request;
    if (req.url().scheme() == QLatin1String("https"))
        TlsTrust::apply(req);
    {
        std::lock_guard<std::mutex> lock(g_preparerMutex);
        if (g_preparer)
            g_preparer(req);
    }
    std::weak_ptr<TRVHttpTask> weak = shared_from_this();

    if (m_download) {
        QDir().mkpath(Paths::cacheDir());
        m_tempPath = QDir(Paths::cacheDir()).filePath(
            QStringLiteral("download-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        m_file = std::make_unique<QFile>(m_tempPath);
        if (!m_file->open(QIODevice::WriteOnly)) {
            m_file.reset();
            TRVHttpError e;
            e.code = TRVHttpError::CannotCreateFile;
            e.description = QStringLiteral("cannot create %1").arg(m_tempPath);
            fail(e);
            return;
        }
    }

    if (m_multipart) {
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
        multi->setParent(m_reply);
    } else if (m_verb == "POST") {
        m_reply = nam->post(req, m_body);
    } else {
        m_reply = nam->get(req);
    }

    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [weak] {
        if (auto t = weak.lock())
            t->finishOnMain();
    });
    QObject::connect(m_reply, &QNetworkReply::redirected, m_reply, [weak](const QUrl &url) {
        if (auto t = weak.lock()) {
            std::lock_guard<std::mutex> lock(t->m_urlMutex);
            t->m_currentUrl = url;
        }
    });
    if (m_download) {
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [weak] {
            if (auto t = weak.lock())
                if (t->m_file && t->m_reply)
                    t->m_file->write(t->m_reply->readAll());
        });
        QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [weak](qint64 done, qint64 total) {
            if (auto t = weak.lock())
                if (t->m_progress)
                    t->m_progress(done, total);
        });
    } else if (m_multipart) {
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, m_reply, [weak](qint64 done, qint64 total) {
            if (auto t = weak.lock())
                if (t->m_progress && total > 0)
                    t->m_progress(done, total);
        });
    }

    const qint64 timeout = m_manager->timeoutMs();
    if (timeout > 0) {
        m_timeoutId = Scheduler::instance().after(timeout, [weak] {
            auto t = weak.lock();
            if (!t || t->m_state.load() != State::Running)
                return;
            t->m_timeoutId = 0;
            t->m_timedOut = true;
            TRVHttpError e;
            e.code = TRVHttpError::TimedOut;
            e.description = QStringLiteral("The request timed out.");
            t->fail(e);
        });
    }
}

void TRVHttpTask::finishOnMain()
{
    if (m_state.load() != State::Running || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    if (reply->error() != QNetworkReply::NoError) {
        fail(networkError(reply));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        fail(networkError(reply));
        return;
    }
    if (m_download) {
        const TRVHttpResponse resp = responseOf(reply);
        m_file->write(reply->readAll());
        const bool flushed = m_file->flush();
        m_file->close();
        m_file.reset();
        QString target = m_destination ? m_destination(m_tempPath, resp) : QString();
        std::optional<TRVHttpError> err;
        if (!flushed) {
            err = TRVHttpError{TRVHttpError::CannotCreateFile, QStringLiteral("NSURLErrorDomain"),
                               QStringLiteral("cannot write the download"), 0};
        } else if (!target.isEmpty()) {
            QFile::remove(target);
            if (!QFile::rename(m_tempPath, target)) {
                if (QFile::copy(m_tempPath, target))
                    QFile::remove(m_tempPath);
                else
                    err = TRVHttpError{TRVHttpError::CannotCreateFile, QStringLiteral("NSURLErrorDomain"),
                                       QStringLiteral("cannot move the download to %1").arg(target), 0};
            }
        } else {
            target = m_tempPath;  // the caller gave no place: the file stays where it is
        }
        m_tempPath.clear();
        auto completion = m_downloadCompletion;
        cleanup();
        if (completion)
            completion(resp, err ? QString() : target, err);
        return;
    }
    const QByteArray body = reply->readAll();
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &perr);
    if (body.trimmed().isEmpty() || perr.error != QJsonParseError::NoError) {
        TRVHttpError e;
        e.code = TRVHttpError::CannotParseResponse;
        e.description = body.trimmed().isEmpty() ? QStringLiteral("empty reply")
                                                 : QStringLiteral("reply is not JSON: %1").arg(perr.errorString());
        fail(e);
        return;
    }
    complete(doc.toVariant());
}

void TRVHttpTask::fail(const TRVHttpError &e)
{
    auto self = shared_from_this();
    const bool download = m_download;
    QNetworkReply *reply = m_reply;
    TRVHttpResponse resp;
    if (reply)
        resp = responseOf(reply);
    auto failure = m_failure;
    auto completion = m_downloadCompletion;
    cleanup();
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
    auto success = m_success;
    cleanup();
    if (success)
        success(self, reply);
}

void TRVHttpTask::cleanup()
{
    m_state = State::Completed;
    if (m_timeoutId) {
        Scheduler::instance().cancel(m_timeoutId);
        m_timeoutId = 0;
    }
    if (m_reply) {
        QNetworkReply *r = m_reply;
        m_reply = nullptr;
        QObject::disconnect(r, nullptr, r, nullptr);
        if (r->isRunning())
            r->abort();
        r->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
    TRVHttpTaskDriver::unregisterTask(this);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<TRVSessionManager> TRVSessionManager::create()
{
    return std::shared_ptr<TRVSessionManager>(new TRVSessionManager());
}

TRVSessionManager::~TRVSessionManager()
{
    if (m_nam)
        m_nam->deleteLater();
}

void TRVSessionManager::setRequestPreparer(std::function<void(QNetworkRequest &)> preparer)
{
    std::lock_guard<std::mutex> lock(g_preparerMutex);
    g_preparer = std::move(preparer);
}

void TRVSessionManager::setHeader(const QByteArray &name, const QByteArray &value)
{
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
    for (int i = m_headers.size() - 1; i >= 0; --i)
        if (m_headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            m_headers.removeAt(i);
    for (int i = m_restricted.size() - 1; i >= 0; --i)
        if (m_restricted.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            m_restricted.removeAt(i);
}

QByteArray TRVSessionManager::header(const QByteArray &name) const
{
    for (const auto &h : m_headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    for (const auto &r : m_restricted)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return r.value;
    return {};
}

void TRVSessionManager::setHostRestrictedHeader(const QByteArray &name, const QByteArray &value,
                                                const QStringList &hosts)
{
    removeHeader(name);
    m_restricted.append({name, value, hosts});
}

QNetworkAccessManager *TRVSessionManager::networkAccessManager()
{
    if (!m_nam) {
        m_nam = new QNetworkAccessManager();
        if (QCoreApplication::instance() && m_nam->thread() != QCoreApplication::instance()->thread())
            m_nam->moveToThread(QCoreApplication::instance()->thread());
        m_nam->setProxy(m_proxy);
        m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return m_nam;
}

std::shared_ptr<TRVHttpTask> TRVSessionManager::makeTask(const QUrl &url, const QByteArray &verb)
{
    auto task = std::shared_ptr<TRVHttpTask>(new TRVHttpTask());
    task->m_id = g_nextTaskId++;
    task->m_manager = shared_from_this();
    task->m_verb = verb;
    QNetworkRequest req(url);
    for (const auto &h : m_headers)
        req.setRawHeader(h.first, h.second);
    for (const auto &r : m_restricted)
        if (r.hosts.contains(url.host(), Qt::CaseInsensitive))
            req.setRawHeader(r.name, r.value);
    if (m_ignoreCache)
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    task->m_request = req;
    return task;
}

void TRVSessionManager::launch(const std::shared_ptr<TRVHttpTask> &task)
{
    if (!task->m_request.url().isValid() || task->m_request.url().scheme().isEmpty()) {
        task->m_state = TRVHttpTask::State::Running;
        TRVHttpTaskDriver::registerTask(task);
        runOnMain([task] {
            TRVHttpError e;
            e.code = TRVHttpError::BadURL;
            e.description = QStringLiteral("unsupported URL: %1").arg(task->m_request.url().toString());
            task->fail(e);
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
    auto task = makeTask(request.url(), "GET");
    // Keep the caller's own header fields and attributes over the defaults.
    QNetworkRequest req = request;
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
    return task;  // suspended
}

void TRVSessionManager::cancelAllTasks()
{
    for (const auto &t : TRVHttpTask::tasksInFlight())
        if (t->m_manager.get() == this)
            t->cancel();
}
