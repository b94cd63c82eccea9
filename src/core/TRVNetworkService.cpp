#include "core/TRVNetworkService.h"

#include "core/HostStorage.h"
#include "core/TRVClientProxy.h"
#include "platform/Bundle.h"
#include "platform/SystemProxy.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

const char *const TRVNetworkService::kSavedSettingsKey = "systemProxyBeforeClient";

QStringList TRVNetworkService::exceptionHosts()
{
    return {QStringLiteral("10.0.0.0/8"), QStringLiteral("192.168.0.0/16"), QStringLiteral("172.16.0.0/12"),
            QStringLiteral("localhost"), QStringLiteral("127.0.0.0/8"), QStringLiteral("::1")};
}

bool TRVNetworkService::isSupported()
{
    return SystemProxy::instance().isSupported();
}

int TRVNetworkService::setwebproxyWith(const TRVProxyInfo &info)
{
    if (!info.isUsable())
        return kInvalidRecord;
    // The client's own web views and meeting SDK follow the user's proxy whether or not the
    // computer-wide setting can be changed.
    TRVClientProxy::apply(info);
    SystemProxy &sys = SystemProxy::instance();
    const auto current = sys.read();
    if (!current) {
        TRVLogs::logLevelError(QStringLiteral("system proxy: not supported on this computer"), TRVLogs::TagError);
        return kNotSupported;
    }
    auto &defaults = UserDefaults::standard();
    const QString savedKey = QString::fromLatin1(kSavedSettingsKey);
    // Keep the user's own settings once; a second switch-on must not save the client's.
    if (!defaults.contains(savedKey)) {
        defaults.setString(savedKey, current->toJson());
        defaults.synchronize();
    }
    SystemProxySettings s = *current;
    s.mode = QStringLiteral("manual");
    s.httpHost = s.httpsHost = info.server().trimmed();
    s.httpPort = s.httpsPort = info.portNumber();
    s.socksHost.clear();
    s.socksPort = 0;
    s.ignoreHosts = exceptionHosts();
    const auto r = sys.write(s);
    if (r == SystemProxy::Result::Ok)
        return kSuccess;
    TRVLogs::logLevelError(QStringLiteral("system proxy: the change was refused"), TRVLogs::TagError);
    // Put back what was there, as far as the system lets us.
    sys.write(*current);
    return r == SystemProxy::Result::NotSupported ? kNotSupported : kFailed;
}

int TRVNetworkService::offWebproxy()
{
    TRVClientProxy::clear();
    SystemProxy &sys = SystemProxy::instance();
    const auto current = sys.read();
    if (!current)
        return kNotSupported;
    auto &defaults = UserDefaults::standard();
    const QString savedKey = QString::fromLatin1(kSavedSettingsKey);
    std::optional<SystemProxySettings> before;
    if (defaults.contains(savedKey))
        before = SystemProxySettings::fromJson(defaults.stringForKey(savedKey));
    SystemProxySettings target;
    if (before) {
        target = *before;
    } else {
        if (current->mode == QLatin1String("none"))
            return kSuccess;
        target = *current;
        target.mode = QStringLiteral("none");
    }
    const auto r = sys.write(target);
    if (r != SystemProxy::Result::Ok) {
        TRVLogs::logLevelError(QStringLiteral("system proxy: cannot switch the proxy off"), TRVLogs::TagError);
        return r == SystemProxy::Result::NotSupported ? kNotSupported : kFailed;
    }
    defaults.removeObject(savedKey);
    defaults.synchronize();
    return kSuccess;
}

TRVProxyInfo TRVNetworkService::getSystemProxy()
{
    TRVProxyInfo p;
    const auto s = SystemProxy::instance().read();
    if (!s)
        return p;
    const bool manual = s->mode == QLatin1String("manual");
    p.HTTPEnable = (manual && !s->httpHost.isEmpty()) ? 1 : 0;
    p.HTTPSEnable = (manual && !s->httpsHost.isEmpty()) ? 1 : 0;
    p.HTTPProxy = s->httpHost;
    p.HTTPPort = s->httpPort;
    p.HTTPSProxy = s->httpsHost;
    p.HTTPSPort = s->httpsPort;
    return p;
}

void TRVNetworkService::handerWebproxy()
{
    const bool useProxy = UserDefaults::standard().boolForKey(QStringLiteral("UseProxy"));
    bool usable = true;
    if (isSupported()) {
        const TRVProxyInfo sys = getSystemProxy();
        const bool systemOn = sys.HTTPEnable.toInt() == 1 || sys.HTTPSEnable.toInt() == 1;
        if (useProxy != systemOn) {
            usable = false;
        } else if (useProxy) {
            const auto stored = TRVProxyInfo::unarchive();
            usable = stored && sys.HTTPProxy.toString() == stored->server() &&
                     sys.HTTPSProxy.toString() == stored->server() && sys.HTTPPort.toInt() == stored->portNumber() &&
                     sys.HTTPSPort.toInt() == stored->portNumber();
        }
    }
    // Without system proxy settings the client's proxy is its own (requests, web views, SDK):
    // nothing on the computer can disagree with it.
    if (usable) {
        HostStorage::setKNetwork(false);
    } else {
        HostStorage::setLoginError(TRVLocalized(QStringLiteral("NetworkExceptionPleaseCheck")));
        HostStorage::setKNetwork(true);
    }
}
