#pragma once
// The web views' network: every QWebPage of the client (the messaging page's among them) loads
// through one shared QNetworkAccessManager, `CustomHTTPProtocol::sharedDemux()`, which carries the
// user's proxy and the client's TLS trust.
//
// How the parts of a URL-protocol design map onto Qt:
// - the shared session and its demultiplexer are the one shared manager: QtWebKit already
//   delivers each reply's signals on the main thread, so no run loops or recursion marks exist;
// - "registering" the class is attaching a page to the shared manager (WebNetwork::attach() in the
//   web layer, which is the only part that knows QtWebKit); http and https
//   loads are taken (canInitWithRequest), given their canonical form and the TLS trust, and
//   followed by a per-load CustomHTTPProtocol object that writes the load's log lines;
// - the proxy is the manager's QNetworkProxy. Unlike a session configured once, a new proxy takes
//   effect on the next load (setProxyConfig clears the cached connections and credentials);
// - the proxy's credentials live on the proxy and answer only its 407 challenge;
// - server authentication challenges (401) go to the delegate on the main thread; Qt wants the
//   answer before the challenge handler returns, so the delegate resolves within
//   customHTTPProtocolDidReceiveAuthenticationChallenge; an unanswered challenge gets no
//   credential;
// - server trust is Qt's certificate verification against TlsTrust's authorities. A load whose
//   certificate does not verify (QNetworkReply::sslErrors) is refused and logged; nothing ever
//   ignores TLS errors, so an invalid certificate is never accepted silently.
//
// Everything here runs on the main thread (setProxyConfig may be called from any thread; it hops).

#include "core/TRVProxyInfo.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class CustomHTTPProtocol;

/// What an authentication challenge is about.
struct TRVProtectionSpace
{
    QString host;
    int port = 0;
    QString realm;
    /// "NSURLAuthenticationMethodDefault" (HTTP authentication), or
    /// "NSURLAuthenticationMethodServerTrust" (TLS server trust).
    QString authenticationMethod;
    bool isProxy = false;
};

/// One authentication challenge of a load.
struct TRVAuthenticationChallenge
{
    quint64 identifier = 0;
    TRVProtectionSpace protectionSpace;
    int previousFailureCount = 0;
};

struct TRVURLCredential
{
    QString user;
    QString password;
};

/// The delegate of the web network. Every operation is optional.
class CustomHTTPProtocolDelegate
{
public:
    virtual ~CustomHTTPProtocolDelegate() = default;
    /// Whether the delegate answers challenges of `space` (default: no).
    virtual bool customHTTPProtocolCanAuthenticateAgainstProtectionSpace(CustomHTTPProtocol *, const TRVProtectionSpace &)
    {
        return false;
    }
    /// Answer with protocol->resolveAuthenticationChallenge() before returning.
    virtual void customHTTPProtocolDidReceiveAuthenticationChallenge(CustomHTTPProtocol *,
                                                                      const TRVAuthenticationChallenge &)
    {
    }
    virtual void customHTTPProtocolDidCancelAuthenticationChallenge(CustomHTTPProtocol *,
                                                                     const TRVAuthenticationChallenge &)
    {
    }
    /// One log line; `protocol` is null for class-level lines.
    virtual void customHTTPProtocolLog(CustomHTTPProtocol * /*protocol*/, const QString & /*line*/) {}
};

class CustomHTTPProtocol : public QObject
{
    Q_OBJECT
public:
    // ---- class level ----

    /// The proxy of every web load from now on (none: direct). Clears cached connections and
    /// credentials so the next load uses it.
    static void setProxyConfig(const std::optional<TRVProxyInfo> &proxy);
    /// The proxy the shared manager uses.
    static QNetworkProxy proxyConfig();
    /// Turns the shared manager on (idempotent); it is made at its first use (sharedDemux()).
    /// Pages still have to be attached.
    static void start();
    static bool isStarted();
    /// The delegate (held weakly when it is a QObject).
    static CustomHTTPProtocolDelegate *delegate();
    static void setDelegate(CustomHTTPProtocolDelegate *delegate);
    /// The shared manager, made on first use (main thread).
    static QNetworkAccessManager *sharedDemux();
    /// A manager that loads as the shared one does (TLS trust, protocol objects, challenges, the
    /// proxy, which follows setProxyConfig) but keeps its own cookie jar: for a page whose
    /// cookies must not mix with the others'. Owned by `parent` (main thread).
    static QNetworkAccessManager *makePrivateDemux(QObject *parent);
    /// At a sign-out: the shared manager drops its kept connections (with their TLS sessions and
    /// any cached server credentials) at the first turn none of its loads is in flight. Without
    /// it, the messaging page's long poll keeps one connection in use for good, and with it every
    /// TLS session the pages' connections ever received. Main thread only.
    static void dropSharedConnectionsWhenIdle();

    /// True for http and https addresses (scheme compared in lower case); logs the decision.
    static bool canInitWithRequest(const QNetworkRequest &request);
    /// Lower-case scheme and host, no default port, "/" for an empty path, no fragment.
    static QNetworkRequest canonicalRequestForRequest(const QNetworkRequest &request);
    /// 0 allowed, 1 in memory only, 2 not allowed; from the request and the response only.
    static int cacheStoragePolicy(const QNetworkRequest &request, int status, const QByteArray &cacheControl);
    /// Passes a line to the delegate's log operation; dropped without one.
    static void customHTTPProtocolLog(CustomHTTPProtocol *protocol, const QString &line);

    // ---- per load ----

    /// The delegate's answer to the pending challenge (main thread); a credential or none.
    void resolveAuthenticationChallenge(const TRVAuthenticationChallenge &challenge,
                                        const std::optional<TRVURLCredential> &credential);
    QNetworkReply *reply() const { return m_reply; }
    QUrl url() const { return m_url; }

    ~CustomHTTPProtocol() override;

private:
    friend class CustomHTTPProtocolDemux;
    CustomHTTPProtocol(QNetworkReply *reply);
    void startLoading();
    void stopLoading();
    void didReceiveChallenge(const TRVProtectionSpace &space, class QAuthenticator *authenticator);
    void log(const QString &line) { customHTTPProtocolLog(this, line); }

    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    qint64 m_startTimeMs = 0;
    bool m_stopped = false;
    int m_failures = 0;
    // The challenge with the delegate, and its answer once resolved.
    std::optional<TRVAuthenticationChallenge> m_pendingChallenge;
    std::optional<TRVURLCredential> m_resolvedCredential;
};
