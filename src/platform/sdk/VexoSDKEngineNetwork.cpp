// The engine's network: the proxy setting, and the questions it hands to the network delegate
// (proxy credentials, certificate trust).

#include "platform/sdk/VexoSDKEngine.h"

using NetworkDelegate = VexoSDKNetworkSeviceDelegate;

// ---- requests handed to the network delegate (answers are dropped once the engine is gone) ----
class VexoSDKProxyRequest final : public VexoSDKProxySettingHelper
{
public:
    VexoSDKProxyRequest(VexoSDKEngine *engine, QString host, unsigned int port)
        : m_engine(engine), m_host(std::move(host)), m_port(port)
    {
    }
    QString getProxyHost() const override { return m_host; }
    unsigned int getProxyPort() const override { return m_port; }
    // Builds the description as host and port joined by a colon. For example, host "gw" and port
    // 3128 give "gw:3128".
    QString getProxyDescription() const override { return QStringLiteral("%1:%2").arg(m_host).arg(m_port); }
    VexoSDKError proxyAuth(const QString &userName, const QString &password) override
    {
        // Only the first answer counts: after proxyAuth or cancel has succeeded, any later call
        // returns WrongUsage. If the engine is gone, the call is refused without marking the
        // request answered.
        if (m_answered || !m_engine)
            return VexoSDKError_WrongUsage;
        m_answered = true;
        // The credentials are written straight into the engine. configureProxy clears them again,
        // so they last only until the next proxy change.
        m_engine->m_proxyUser = userName;
        m_engine->m_proxyPassword = password;
        m_engine->log(QStringLiteral("proxy credentials supplied for %1").arg(getProxyDescription()));
        return VexoSDKError_Success;
    }
    // cancel never touches the engine, so it still succeeds after the engine is gone.
    VexoSDKError cancel() override
    {
        if (m_answered)
            return VexoSDKError_WrongUsage;
        m_answered = true;
        return VexoSDKError_Success;
    }

private:
    // A QPointer becomes null when the engine is destroyed, so an answer that arrives later is
    // refused instead of reaching a dead engine.
    QPointer<VexoSDKEngine> m_engine;
    QString m_host;
    unsigned int m_port;
    bool m_answered = false;
};

// This is the certificate question handed to the delegate. Only issued-to comes from the caller;
// issued-by, serial number and fingerprint are fixed values.
class VexoSDKCertRequest final : public VexoSDKSSLCertificateInfo
{
public:
    VexoSDKCertRequest(VexoSDKEngine *engine, QString issuedTo) : m_engine(engine), m_issuedTo(std::move(issuedTo)) {}
    QString getCertIssuedTo() const override { return m_issuedTo; }
    QString getCertIssuedBy() const override { return QStringLiteral("Vexo Test CA"); }
    QString getCertSerialNum() const override { return QStringLiteral("01"); }
    QString getCertFingerprint() const override { return QStringLiteral("00:11:22:33"); }
    VexoSDKError trust() override
    {
        // There is no answered flag here, so trust can be called repeatedly. Each call sets the
        // engine's trusted flag again, and fireSSLCertVerify resets that flag before every new
        // question.
        if (!m_engine)
            return VexoSDKError_WrongUsage;
        m_engine->m_sslTrusted = true;
        return VexoSDKError_Success;
    }

private:
    QPointer<VexoSDKEngine> m_engine;
    QString m_issuedTo;
};

namespace {
/// Keeps the last few requests alive (the delegate gets a plain pointer).
template <typename T>
void keepRequest(std::vector<std::shared_ptr<T>> &list, const std::shared_ptr<T> &request, size_t most)
{
    // The list holds the owning references. Once it grows past `most`, the oldest entries are
    // erased and destroyed. Queued notifications hold only weak pointers, so they are skipped for
    // an evicted request.
    list.push_back(request);
    while (list.size() > most)
        list.erase(list.begin());
}
}  // namespace

VexoSDKError VexoSDKEngine::configureProxy(const VexoSDKProxySettings &settings)
{
    if (auto rc = require("ConfigureProxy"))
        return rc;
    QString host;
    unsigned int port = 0;
    // Only the first ';'-separated entry is parsed. For example, " gw:3128 ; alt:80" gives host
    // "gw" and port 3128, and an empty first entry means no proxy.
    const QString first = settings.proxy.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.isEmpty()) {
        const int colon = first.lastIndexOf(QLatin1Char(':'));
        // The split is at the last colon. A missing colon, or a leading one as in ":80", leaves no
        // host and is rejected.
        if (colon <= 0)
            return VexoSDKError_InvalidParameter;
        bool ok = false;
        port = first.mid(colon + 1).toUInt(&ok);
        host = first.left(colon);
        // The port must parse as unsigned and lie in 1..65535, so "gw:0", "gw:70000" and "gw:x"
        // all fail. When validation fails, the stored settings stay as they were.
        if (!ok || port == 0 || port > 65535 || host.isEmpty())
            return VexoSDKError_InvalidParameter;
    }
    // Settings are stored only after validation. Earlier credentials are cleared because they were
    // given for the previous proxy.
    m_proxy = settings;
    m_proxyUser.clear();
    m_proxyPassword.clear();
    log(QStringLiteral("proxy configured: %1").arg(first.isEmpty() ? QStringLiteral("none") : first));
    // The credentials question is asked only when a proxy host was parsed and the script marks the
    // proxy as needing authentication.
    if (!host.isEmpty() && m_script.proxyRequiresAuth) {
        std::shared_ptr<VexoSDKProxySettingHelper> request = std::make_shared<VexoSDKProxyRequest>(this, host, port);
        keepRequest(m_proxyRequests, request, kMaxPendingRequests);
        std::weak_ptr<VexoSDKProxySettingHelper> weak = request;
        // The delayed task captures a weak pointer. If the request is evicted before the delay
        // runs, lock fails and the delegate is not called.
        postAfter(200, [this, weak] {
            if (auto r = weak.lock())
                notifyNow(&NetworkDelegate::onProxySettingNotification, r.get());
        });
    }
    return VexoSDKError_Success;
}

void VexoSDKEngine::fireSSLCertVerify(const QString &issuedTo)
{
    // Trust is reset before asking, so an answer to an earlier certificate does not carry over to
    // this one.
    m_sslTrusted = false;
    std::shared_ptr<VexoSDKSSLCertificateInfo> request = std::make_shared<VexoSDKCertRequest>(this, issuedTo);
    keepRequest(m_sslRequests, request, kMaxPendingRequests);
    std::weak_ptr<VexoSDKSSLCertificateInfo> weak = request;
    // The question is queued rather than delivered inside this call. It goes through the same weak
    // pointer, so an evicted request is skipped.
    post([this, weak] {
        if (auto r = weak.lock())
            notifyNow(&NetworkDelegate::onSSLCertVerifyNotification, r.get());
    });
}
