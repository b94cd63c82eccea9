/*
 * Routes the user's proxy to the web views and the meeting SDK. apply() registers the password as
 * a log secret, then configures both channels. clear() removes the web configuration and sends the
 * SDK an empty proxy text. The SDK gets only host and port, and a delegate answers its credential
 * requests later by reading the stored record again.
 */
#include "core/TRVClientProxy.h"

#include "core/CustomHTTPProtocol.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"

#include <QObject>

namespace {

/// Answers the SDK's proxy credential requests from the stored record.
class SdkProxyCredentials : public QObject, public VexoSDKNetworkSeviceDelegate
{
public:
    void onProxySettingNotification(VexoSDKProxySettingHelper *handler) override
    {
        // A null handler is ignored. Otherwise every request ends in either proxyAuth or cancel.
        if (!handler)
            return;
        const auto stored = TRVProxyInfo::unarchive();
        if (!stored || stored->user().isEmpty()) {
            TRVLogs::logLevelError(QStringLiteral("SDK proxy %1:%2 asks for credentials; none are stored")
                                       .arg(handler->getProxyHost())
                                       .arg(handler->getProxyPort()),
                                   TRVLogs::TagSDK);
            handler->cancel();
            return;
        }
        TRVLogs::logLevelInfo(QStringLiteral("SDK proxy %1:%2: credentials given").arg(handler->getProxyHost()).arg(handler->getProxyPort()),
                              TRVLogs::TagSDK);
        handler->proxyAuth(stored->user(), stored->pwd());
    }
};

SdkProxyCredentials &credentials()
{
    // One delegate for the whole run. The SDK holds its address, so the delegate must outlive the
    // service's use of it.
    static SingletonHolder<SdkProxyCredentials> holder;
    return holder.get();
}

bool configureSdk(const QString &proxyText)
{
    VexoSDKNetworkService *service = VexoSDK::sharedSDK().getNetworkService();
    VexoSDKProxySettings settings;
    settings.proxy = proxyText;
    // With automatic detection off, the given text alone decides; clear() passes an empty text
    // here.
    settings.autoDetect = false;
    const VexoSDKError r = service->ConfigureProxy(settings);
    if (r != VexoSDKError_Success) {
        TRVLogs::logLevelError(QStringLiteral("SDK proxy not configured (code %1)").arg(int(r)), TRVLogs::TagSDK);
        return false;
    }
    return true;
}

}  // namespace

bool TRVClientProxy::setVexoProxy(const TRVProxyInfo &info)
{
    if (info.server().isEmpty())
        return true;
    VexoSDK::sharedSDK().getNetworkService()->setDelegate(&credentials());
    // The host and port are trimmed, so " proxy.local " and "8080" give "proxy.local:8080".
    return configureSdk(QStringLiteral("%1:%2").arg(info.server().trimmed(), info.port().trimmed()));
}

void TRVClientProxy::setWebViewProxy(const std::optional<TRVProxyInfo> &info)
{
    if (!info) {
        TRVLogs::logLevelInfo(QStringLiteral("setWebViewProxy is nill"), TRVLogs::TagH5);
        return;
    }
    CustomHTTPProtocol::setProxyConfig(info);
    CustomHTTPProtocol::start();
}

void TRVClientProxy::apply(const TRVProxyInfo &info)
{
    if (!info.isUsable())
        return;
    // Registered before anything below can write the password to a log.
    TRVLogs::setSessionSecret(TRVLogs::Secret::ProxyPassword, info.pwd());
    setVexoProxy(info);
    setWebViewProxy(info);
}

void TRVClientProxy::clear()
{
    CustomHTTPProtocol::setProxyConfig(std::nullopt);
    configureSdk(QString());
}

void TRVClientProxy::applyStored()
{
    std::optional<TRVProxyInfo> stored;
    // With "UseProxy" off, stored stays empty and clear() runs.
    if (UserDefaults::standard().boolForKey(QStringLiteral("UseProxy")))
        stored = TRVProxyInfo::unarchive();
    if (stored && stored->isUsable())
        apply(*stored);
    else
        clear();
}
