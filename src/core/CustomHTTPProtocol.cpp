/*
 * Routes the web views' http and https loads through Qt network managers that share one proxy, one
 * TLS trust and one delegate. A process-wide state holds the proxy, the delegate, the shared
 * manager (made on first use) and the private managers. setProxyConfig stores the proxy there and
 * pushes it to every live manager on the main thread. Each manager's createRequest takes http and
 * https requests, gives them their canonical form and TLS trust, and attaches a CustomHTTPProtocol
 * child to the reply; that child logs the load and relays 401 challenges to the delegate
 * synchronously. Managers count replies in flight, so a requested connection drop waits until none
 * remain.
 */
#include "core/CustomHTTPProtocol.h"

#include "core/LogRedaction.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/TlsTrust.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslError>
#include <QThread>

#include <memory>
#include <mutex>

namespace {
const QString kMethodDefault = QStringLiteral("NSURLAuthenticationMethodDefault");
const QString kMethodServerTrust = QStringLiteral("NSURLAuthenticationMethodServerTrust");

/// An address as the log may show it (secret query members and user-info passwords redacted).
QString logged(const QUrl &url)
{
    // toDisplayString already leaves out any user-info password, and describeUrl redacts further;
    // every log line that names an address goes through here.
    return LogRedaction::describeUrl(url.toDisplayString());
}
}  // namespace

/// The shared manager: takes http and https loads, gives them the TLS trust and a per-load
/// protocol object, and answers the manager-level challenges.
class CustomHTTPProtocolDemux : public QNetworkAccessManager
{
public:
    explicit CustomHTTPProtocolDemux(QObject *parent) : QNetworkAccessManager(parent)
    {
        connect(this, &QNetworkAccessManager::authenticationRequired, this,
                [](QNetworkReply *reply, QAuthenticator *authenticator) {
                    // The protocol object is a child of the reply, made in createRequest, so
                    // findChild finds it. Loads declined by canInitWithRequest have none, so their
                    // challenge stays unanswered and the load ends with the server's 401.
                    auto *protocol = reply ? reply->findChild<CustomHTTPProtocol *>() : nullptr;
                    TRVProtectionSpace space;
                    space.host = reply ? reply->url().host() : QString();
                    space.port = reply ? reply->url().port(reply->url().scheme() == QLatin1String("https") ? 443 : 80) : 0;
                    space.realm = authenticator->realm();
                    space.authenticationMethod = kMethodDefault;
                    if (protocol)
                        protocol->didReceiveChallenge(space, authenticator);
                });
        connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this,
                [](const QNetworkProxy &proxy, QAuthenticator *) {
                    // The proxy's credentials are on the proxy; Qt asks here only when there are
                    // none or the proxy refused them. Leaving the authenticator empty fails the
                    // load with a proxy authentication error.
                    const bool had = !proxy.user().isEmpty();
                    CustomHTTPProtocol::customHTTPProtocolLog(
                        nullptr, QStringLiteral("challenge proxy %1:%2 cannot authenticate").arg(proxy.hostName()).arg(proxy.port()));
                    // The error line tells a refused credential (the proxy carried a user) apart
                    // from one that was never set.
                    TRVLogs::logLevelError(
                        QStringLiteral("web proxy %1:%2 %3")
                            .arg(proxy.hostName())
                            .arg(proxy.port())
                            .arg(had ? QStringLiteral("refused the user name or password")
                                     : QStringLiteral("asks for a user name and password, and none are set")),
                        TRVLogs::TagH5 | TRVLogs::TagError);
                });
        connect(this, &QNetworkAccessManager::sslErrors, this, [](QNetworkReply *reply, const QList<QSslError> &errors) {
            // Never ignored: the load fails with a TLS error.
            QStringList texts;
            for (const QSslError &e : errors)
                texts << e.errorString();
            const QString host = reply ? reply->url().host() : QString();
            auto *protocol = reply ? reply->findChild<CustomHTTPProtocol *>() : nullptr;
            // The per-load line goes to the delegate's log with the method and error texts; the
            // application error log gets the host and the same texts.
            CustomHTTPProtocol::customHTTPProtocolLog(
                protocol, QStringLiteral("challenge %1 refused (%2)").arg(kMethodServerTrust, texts.join(QStringLiteral("; "))));
            TRVLogs::logLevelError(QStringLiteral("web page certificate of %1 refused: %2").arg(host, texts.join(QStringLiteral("; "))),
                                   TRVLogs::TagH5 | TRVLogs::TagError);
        });
    }

    /// Drops the kept connections at the first turn with no load in flight (now, when none is).
    void dropConnectionsWhenIdle()
    {
        // m_flight has no lock and replies signal on the main thread, so a drop must also be
        // requested there.
        TRV_ASSERT_MAIN_THREAD();
        m_flight->dropPending = true;
        // While loads are in flight, the last reply to settle in track() schedules the drop
        // instead.
        if (m_flight->replies.isEmpty())
            scheduleDrop();
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        // Other schemes pass straight to Qt with no protocol object, but they are still counted,
        // so a pending drop also waits for them.
        if (!CustomHTTPProtocol::canInitWithRequest(request))
            return track(QNetworkAccessManager::createRequest(op, request, outgoingData));
        QNetworkRequest req = CustomHTTPProtocol::canonicalRequestForRequest(request);
        if (req.url().scheme() == QLatin1String("https"))
            TlsTrust::apply(req);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, req, outgoingData);
        // Parented to the reply, the protocol object goes when the reply goes; its handlers reach
        // the reply through a QPointer.
        auto *protocol = new CustomHTTPProtocol(reply);
        protocol->startLoading();
        return track(reply);
    }

private:
    /// Counts `reply` in flight until it finishes or goes.
    QNetworkReply *track(QNetworkReply *reply)
    {
        // A null or already finished reply emits no further finished signal, so it would never
        // leave the set and would block every drop.
        if (!reply || reply->isFinished())
            return reply;
        m_flight->replies.insert(reply);
        // The manager deletes its replies after its own members are gone: then nothing is left
        // to count.
        const std::weak_ptr<Flight> flight = m_flight;
        // Both finished and destroyed run this. The second run finds the reply already removed, so
        // remove() returns false and no second drop is scheduled.
        const auto settled = [this, flight, reply] {
            const std::shared_ptr<Flight> f = flight.lock();
            if (f && f->replies.remove(reply) && f->replies.isEmpty() && f->dropPending)
                scheduleDrop();
        };
        connect(reply, &QNetworkReply::finished, this, settled);
        connect(reply, &QObject::destroyed, this, settled);
        return reply;
    }
    void scheduleDrop()
    {
        // On a later turn: not inside the reply's own signal, and a load started meanwhile (the
        // next page) keeps the connections until it is done.
        Scheduler::instance().after(0, this, [this] {
            // Checked again on the later turn: a load that started in between, or an earlier
            // scheduled drop that already ran, leaves this one with nothing to do.
            if (!m_flight->dropPending || !m_flight->replies.isEmpty())
                return;
            m_flight->dropPending = false;
            // dropPending is cleared first, so a later sign-out has to ask again.
            clearConnectionCache();
            CustomHTTPProtocol::customHTTPProtocolLog(nullptr, QStringLiteral("shared connections dropped"));
        });
    }

    // Held by shared_ptr so the lambdas in track() can check through a weak_ptr whether this state
    // still exists when a reply is destroyed during the manager's own destruction.
    struct Flight
    {
        QSet<QNetworkReply *> replies;  // in flight
        bool dropPending = false;
    };
    const std::shared_ptr<Flight> m_flight = std::make_shared<Flight>();
};

namespace {
// The mutex guards started, the delegate and its guard, the proxy and nextChallenge, which other
// threads may reach. demux and privateDemuxes are written only on the main thread, without it.
struct WebNetworkState
{
    std::mutex mutex;
    CustomHTTPProtocolDelegate *delegate = nullptr;
    QPointer<QObject> delegateGuard;
    // True only when the delegate is a QObject: then a destroyed delegate (null guard) reads as no
    // delegate, while a plain C++ delegate is returned as stored.
    bool delegateGuarded = false;
    // Direct loads until setProxyConfig sets a proxy.
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    QPointer<CustomHTTPProtocolDemux> demux;
    /// Managers of pages that keep their own cookies (owned by their pages; gone when they go).
    QList<QPointer<CustomHTTPProtocolDemux>> privateDemuxes;
    bool started = false;
    // Starts at 1, so a handed-out identifier is never the 0 of a default-constructed challenge.
    quint64 nextChallenge = 1;

    // The shared manager is owned by the application object. If the application already deleted
    // it, the QPointer is null and this deletes nothing.
    ~WebNetworkState() { delete demux.data(); }
};

WebNetworkState &state()
{
    static SingletonHolder<WebNetworkState> holder;
    return holder.get();
}

void applyProxyOnMain(const QNetworkProxy &proxy)
{
    WebNetworkState &s = state();
    {
        // The lock covers only the write; setProxy and the cache clearing below touch main-thread
        // objects.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.proxy = proxy;
    }
    // A copy with the shared manager appended. Null entries are skipped: a private manager whose
    // page is gone, or a shared manager not made yet.
    QList<QPointer<CustomHTTPProtocolDemux>> managers = s.privateDemuxes;
    managers << s.demux;
    for (const QPointer<CustomHTTPProtocolDemux> &m : managers) {
        if (!m)
            continue;
        m->setProxy(proxy);
        // Connections and credentials of the old proxy must not carry the next loads.
        m->clearAccessCache();
        m->clearConnectionCache();
    }
}
}  // namespace

// ---- class level ------------------------------------------------------------------------------

void CustomHTTPProtocol::setProxyConfig(const std::optional<TRVProxyInfo> &proxy)
{
    // An absent proxy becomes an explicit NoProxy, so a cleared setting means direct loads rather
    // than Qt's application-wide default proxy.
    const QNetworkProxy p = proxy ? proxy->networkProxy() : QNetworkProxy(QNetworkProxy::NoProxy);
    customHTTPProtocolLog(nullptr, p.type() == QNetworkProxy::NoProxy
                                       ? QStringLiteral("proxy none")
                                       : QStringLiteral("proxy %1:%2").arg(p.hostName()).arg(p.port()));
    // Managers live on the main thread, so from any other thread the whole apply is posted there.
    // Until it runs, proxyConfig() still returns the old proxy.
    if (Scheduler::isMainThread())
        applyProxyOnMain(p);
    else
        Scheduler::instance().async([p] { applyProxyOnMain(p); });
}

QNetworkProxy CustomHTTPProtocol::proxyConfig()
{
    WebNetworkState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.proxy;
}

void CustomHTTPProtocol::start()
{
    // The shared manager itself is made at its first use (the first page or download, after the
    // first window): making it sets up Qt's network configuration and the TLS trust, which the
    // start-up need not wait for. The proxy set meanwhile is kept and applied when it is made.
    WebNetworkState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.started = true;
}

bool CustomHTTPProtocol::isStarted()
{
    WebNetworkState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.started || !s.demux.isNull();
}

CustomHTTPProtocolDelegate *CustomHTTPProtocol::delegate()
{
    WebNetworkState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.delegate || (s.delegateGuarded && s.delegateGuard.isNull()))
        return nullptr;
    return s.delegate;
}

void CustomHTTPProtocol::setDelegate(CustomHTTPProtocolDelegate *delegate)
{
    WebNetworkState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.delegate = delegate;
    // dynamic_cast yields null for a delegate that is not a QObject, which leaves it unguarded.
    s.delegateGuard = dynamic_cast<QObject *>(delegate);
    s.delegateGuarded = !s.delegateGuard.isNull();
}

QNetworkAccessManager *CustomHTTPProtocol::sharedDemux()
{
    WebNetworkState &s = state();
    // Not locked: it is made and read on the main thread.
    if (!s.demux) {
        // Owned by the application, so that it goes before Qt shuts down; tests drop it earlier.
        s.demux = new CustomHTTPProtocolDemux(QCoreApplication::instance());
        // Picks up a proxy set before the first use; later changes reach this manager through
        // applyProxyOnMain.
        s.demux->setProxy(proxyConfig());
        customHTTPProtocolLog(nullptr, QStringLiteral("shared manager created"));
    }
    return s.demux;
}

void CustomHTTPProtocol::dropSharedConnectionsWhenIdle()
{
    TRV_ASSERT_MAIN_THREAD();
    WebNetworkState &s = state();
    // With no manager made yet there are no kept connections to drop.
    if (s.demux)
        s.demux->dropConnectionsWhenIdle();
}

QNetworkAccessManager *CustomHTTPProtocol::makePrivateDemux(QObject *parent)
{
    TRV_ASSERT_MAIN_THREAD();
    WebNetworkState &s = state();
    auto *demux = new CustomHTTPProtocolDemux(parent);
    demux->setProxy(proxyConfig());
    // Prunes the managers of pages that are gone, so the list does not grow with each new page.
    s.privateDemuxes.removeAll(nullptr);
    s.privateDemuxes << demux;
    customHTTPProtocolLog(nullptr, QStringLiteral("private manager created"));
    return demux;
}

bool CustomHTTPProtocol::canInitWithRequest(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    if (url.isEmpty() || !url.isValid()) {
        customHTTPProtocolLog(nullptr, QStringLiteral("decline request (malformed)"));
        return false;
    }
    const QString shown = logged(url);
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        customHTTPProtocolLog(nullptr, QStringLiteral("decline request %1 (no scheme)").arg(shown));
        return false;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        customHTTPProtocolLog(nullptr, QStringLiteral("accept request %1").arg(shown));
        return true;
    }
    customHTTPProtocolLog(nullptr, QStringLiteral("decline request %1 (scheme mismatch)").arg(shown));
    return false;
}

QNetworkRequest CustomHTTPProtocol::canonicalRequestForRequest(const QNetworkRequest &request)
{
    QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme);
    url.setHost(url.host().toLower());
    if ((scheme == QLatin1String("http") && url.port() == 80) || (scheme == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    // The fragment is never sent; dropping it makes loads of one page that differ only by #anchor
    // identical.
    url.setFragment(QString());
    QNetworkRequest out = request;
    out.setUrl(url);
    customHTTPProtocolLog(nullptr,
                          QStringLiteral("canonicalized %1 to %2").arg(logged(request.url()), logged(url)));
    return out;
}

int CustomHTTPProtocol::cacheStoragePolicy(const QNetworkRequest &request, int status, const QByteArray &cacheControl)
{
    // Statuses whose responses may be stored. Any other status, such as 500 or 302, gives 2, and
    // so does a Cache-Control containing no-store in any letter case.
    static const QList<int> cacheable{200, 203, 206, 300, 301, 304, 404, 410};
    if (!cacheable.contains(status) || cacheControl.toLower().contains("no-store"))
        return 2;  // not allowed
    if (request.url().scheme().toLower() == QLatin1String("https"))
        return 1;  // in memory only
    return 0;      // allowed
}

void CustomHTTPProtocol::customHTTPProtocolLog(CustomHTTPProtocol *protocol, const QString &line)
{
    if (CustomHTTPProtocolDelegate *d = delegate())
        d->customHTTPProtocolLog(protocol, line);
}

// ---- per load -----------------------------------------------------------------------------------

CustomHTTPProtocol::CustomHTTPProtocol(QNetworkReply *reply) : QObject(reply), m_reply(reply), m_url(reply->url())
{
    log(QStringLiteral("init for %1").arg(logged(m_url)));
}

CustomHTTPProtocol::~CustomHTTPProtocol()
{
    log(QStringLiteral("dealloc"));
}

void CustomHTTPProtocol::startLoading()
{
    // Monotonic start time, used for the elapsed seconds that stopLoading logs.
    m_startTimeMs = Clock::instance().monotonicMs();
    log(QStringLiteral("start %1").arg(logged(m_url)));
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // m_reply is a QPointer, so once the reply is destroyed these handlers do nothing.
        if (!m_reply)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A redirect is logged as a redirect and not as a response. The target is resolved against
        // the load's first URL, so a relative target such as /next becomes absolute.
        if (target.isValid() && !target.isEmpty()) {
            log(QStringLiteral("will redirect from %1 to %2").arg(logged(m_url), logged(m_url.resolved(target))));
            return;
        }
        log(QStringLiteral("received response %1 / %2 with cache storage policy %3")
                .arg(status)
                .arg(logged(m_url))
                .arg(cacheStoragePolicy(m_reply->request(), status, m_reply->rawHeader("Cache-Control"))));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (m_reply)
            log(QStringLiteral("received %1 bytes of data").arg(m_reply->bytesAvailable()));
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        if (!m_reply)
            return;
        const auto error = m_reply->error();
        if (error == QNetworkReply::OperationCanceledError) {
            // Stopped by the page: nothing more to report.
        } else if (error != QNetworkReply::NoError) {
            log(QStringLiteral("error QNetworkReply / %1").arg(int(error)));
        } else {
            log(QStringLiteral("success"));
        }
        // Every ending, including a cancellation, goes through stopLoading, which also cancels any
        // challenge still with the delegate.
        stopLoading();
    });
}

void CustomHTTPProtocol::stopLoading()
{
    // Runs at most once per load.
    if (m_stopped)
        return;
    m_stopped = true;
    // Milliseconds shown as seconds: 1530 ms logs as 1.5.
    log(QString::asprintf("stop (elapsed %.1f)", double(Clock::instance().monotonicMs() - m_startTimeMs) / 1000.0));
    // The challenge is cleared before the delegate hears of the cancellation, so any resolve it
    // makes during that call finds no match and is ignored.
    if (m_pendingChallenge) {
        const TRVAuthenticationChallenge c = *m_pendingChallenge;
        m_pendingChallenge.reset();
        if (CustomHTTPProtocolDelegate *d = delegate()) {
            log(QStringLiteral("challenge %1 cancellation passed to delegate").arg(c.protectionSpace.authenticationMethod));
            d->customHTTPProtocolDidCancelAuthenticationChallenge(this, c);
        }
    }
}

void CustomHTTPProtocol::didReceiveChallenge(const TRVProtectionSpace &space, QAuthenticator *authenticator)
{
    CustomHTTPProtocolDelegate *d = delegate();
    if (!d || !d->customHTTPProtocolCanAuthenticateAgainstProtectionSpace(this, space)) {
        log(QStringLiteral("cannot authenticate %1").arg(space.authenticationMethod));
        return;  // default handling: no credential, the load ends with the server's 401
    }
    log(QStringLiteral("can authenticate %1").arg(space.authenticationMethod));
    // At most one challenge per load is with the delegate; a nested one gets no credential.
    if (m_pendingChallenge) {
        log(QStringLiteral("challenge %1 cancelled; other challenge pending").arg(space.authenticationMethod));
        return;
    }
    TRVAuthenticationChallenge challenge;
    {
        WebNetworkState &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Identifiers are process-wide and taken under the mutex, so an answer to any earlier
        // challenge never matches a newer one.
        challenge.identifier = s.nextChallenge++;
    }
    challenge.protectionSpace = space;
    // The number of this load's earlier challenges: 0 the first time, 1 on the repeat after a
    // refused credential.
    challenge.previousFailureCount = m_failures++;
    m_pendingChallenge = challenge;
    // Cleared so that only an answer given during the call below fills it.
    m_resolvedCredential.reset();
    log(QStringLiteral("challenge %1 passed to delegate").arg(space.authenticationMethod));
    d->customHTTPProtocolDidReceiveAuthenticationChallenge(this, challenge);
    // Still pending under the same identifier means resolveAuthenticationChallenge was not called
    // during the delegate call, and Qt reads the authenticator as soon as this returns.
    if (m_pendingChallenge && m_pendingChallenge->identifier == challenge.identifier) {
        // Not answered while Qt waited: it gets no credential.
        m_pendingChallenge.reset();
        log(QStringLiteral("challenge %1 resolved without credential").arg(space.authenticationMethod));
        return;
    }
    // A resolution without a credential leaves the authenticator empty, and the load ends with the
    // server's 401.
    if (m_resolvedCredential) {
        authenticator->setUser(m_resolvedCredential->user);
        authenticator->setPassword(m_resolvedCredential->password);
        m_resolvedCredential.reset();
    }
}

void CustomHTTPProtocol::resolveAuthenticationChallenge(const TRVAuthenticationChallenge &challenge,
                                                        const std::optional<TRVURLCredential> &credential)
{
    // Only the answer to the challenge now pending is taken. An answer given after the delegate
    // call returned, or after stopLoading, finds none and is only logged.
    if (!m_pendingChallenge || m_pendingChallenge->identifier != challenge.identifier) {
        log(QStringLiteral("challenge resolution mismatch (%1 / %2)")
                .arg(challenge.identifier)
                .arg(m_pendingChallenge ? QString::number(m_pendingChallenge->identifier) : QStringLiteral("none")));
        return;
    }
    m_pendingChallenge.reset();
    // Picked up by didReceiveChallenge as soon as the delegate call returns.
    m_resolvedCredential = credential;
    const QString method = challenge.protectionSpace.authenticationMethod;
    log(credential ? QStringLiteral("challenge %1 resolved with credential").arg(method)
                   : QStringLiteral("challenge %1 resolved without credential").arg(method));
}
