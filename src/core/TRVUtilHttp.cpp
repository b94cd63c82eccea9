/*
 * Builds and sends the client's HTTP requests. The address comes from a valid VIP domain, an
 * override base or the configured API host, or from Info settings for the auxiliary services. Each
 * send makes a fresh TRVSessionManager with the optional proxy and the standard headers, and
 * stores it in the shared TRVUtilShared holder that cancelTask reads. The caller's callbacks are
 * wrapped so replies are logged with secrets redacted and timings reach the request log. The
 * session token header is bound to the origins apiOrigins collects from the same three address
 * sources, and the signing helpers wrap RSA encryption and MD5 over data, time and a request id.
 */
#include "core/TRVUtilHttp.h"

#include "core/WebOrigin.h"

#include "core/FormEncoding.h"
#include "core/HttpSessionFacts.h"
#include "core/LogRedaction.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/MD5.h"
#include "core/TRVMeetingService.h"
#include "core/RsaManager.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <QUrl>
#include <QUrlQuery>

const char *const TRVUtilHttp::kAppId = "93550772";
const char *const TRVUtilHttp::kNetworkErrorKey = "Network error，please try again.";

namespace {
const QString kUseProxy = QStringLiteral("UseProxy");
const QString kUserAgent = QStringLiteral("UserAgent");

/// The address of `path` on the host named by an Info setting: "https://" + host + "/" + path.
/// A setting that already names its scheme ("http://127.0.0.1:8080") keeps it.
QString hostAddress(const char *key, const QString &path)
{
    // Trimming and dropping trailing slashes means "host/" and "host" give the same address with
    // one separator.
    QString host = Bundle::mainBundle().infoValue(QString::fromLatin1(key)).toString().trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // Only a setting without a scheme gets https; an explicit http or https scheme is kept.
    if (!host.startsWith(QLatin1String("https://")) && !host.startsWith(QLatin1String("http://")))
        host.prepend(QStringLiteral("https://"));
    return host + QLatin1Char('/') + path;
}

QString hostOf(const QString &address)
{
    // The result is empty for any text QUrl finds no host in, which callers treat as absent.
    return QUrl(address).host();
}

/// The VIP user's API domain without a trailing "/", or empty: not a VIP user, or a domain that
/// is not an https address with a host (that one is logged and not used: the session token must
/// not travel in clear or to a malformed address).
QString vipApiBase(const HttpSessionFacts::Facts &facts)
{
    if (!facts.isVip)
        return {};
    QString base = facts.apiDomain.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl domain(base);
    // Query and fragment are refused as well, since paths are appended after the base and would
    // otherwise land inside them.
    if (domain.scheme() == QLatin1String("https") && !domain.host().isEmpty() && domain.query().isEmpty() &&
        domain.fragment().isEmpty())
        return base;
    TRVLogs::logLevelError(QStringLiteral("ignoring a VIP API domain that is not an https address"), TRVLogs::TagHttpRequest);
    return {};
}

/// The five header fields of every session manager.
void installHeaders(TRVSessionManager &m)
{
    // Each manager gets a fresh RID here. postInfo and post may replace it with the caller's RID
    // afterwards.
    m.setHeader("User-Agent", UserDefaults::standard().stringForKey(kUserAgent).toUtf8());
    m.setHeader("AppId", TRVUtilHttp::kAppId);
    m.setHeader("Lang", TRVDevice::jsFommartLanguage().toUtf8());
    m.setHeader("RID", TRVUtilHttp::newRequestId().toUtf8());
    const QString token = HttpSessionFacts::current().token;
    if (!token.isEmpty())
        m.setOriginRestrictedHeader("v-token", token.toUtf8(), TRVUtilHttp::apiOrigins());
}

/// The caller's blocks wrapped so that the reply is logged (secrets redacted) and the request
/// reaches the slow-request log, whichever way it ends.
struct Reported
{
    HttpSuccess success;
    HttpFailure failure;
};
Reported reported(const QVariantMap &params, const QString &address, HttpSuccess success, HttpFailure failure)
{
    // The start time is taken when the request is set up, so the reported duration includes any
    // wait before sending.
    const qint64 start = TRVReqsLogManager::sharedManager().getCurrentTimeStamp();
    // On success, the reply is logged, then the caller's block runs, and only then is the request
    // reported.
    return {[params, address, start, success](const std::shared_ptr<TRVHttpTask> &task, const QVariant &reply) {
                TRVUtilHttp::logReply(address, reply);
                if (success)
                    success(task, reply);
                TRVReqsLogManager::sharedManager().reportHanderWithTask(params, task, 0, start, std::nullopt);
            },
            [params, start, failure](const std::shared_ptr<TRVHttpTask> &task, const TRVHttpError &error) {
                if (failure)
                    failure(task, error);
                TRVReqsLogManager::sharedManager().reportHanderWithTask(params, task, 0, start, error);
            }};
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void TRVUtilHttp::logReply(const QString &address, const QVariant &reply)
{
    // A reply may be megabytes: it is described only for a line that is written.
    if (!TRVLogs::wouldLog(TRVLogs::TagHttpResponse))
        return;
    // Redaction is applied to both the address and the body before they reach the log.
    TRVLogs::logLevelInfo(QStringLiteral("url:%1 response：").arg(LogRedaction::describeUrl(address)) +
                              LogRedaction::describe(reply, LogRedaction::Context::Reply),
                          TRVLogs::TagHttpResponse);
}

std::shared_ptr<TRVSessionManager> TRVUtilShared::manager() const
{
    // A copy is returned under the lock, so the caller keeps the manager alive even if setManager
    // replaces it meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_manager;
}

void TRVUtilShared::setManager(std::shared_ptr<TRVSessionManager> m)
{
    // Declared before the lock, so it is destroyed after the lock is released. The previous
    // manager's teardown then runs outside the mutex.
    std::shared_ptr<TRVSessionManager> old;
    std::lock_guard<std::mutex> lock(m_mutex);
    old.swap(m_manager);
    m_manager = std::move(m);
}

std::shared_ptr<TRVSessionManager> TRVUtilShared::setProxyWithConfig() const
{
    // Returns a new manager carrying these fixed header values; it is not stored in the shared
    // holder.
    auto m = TRVSessionManager::create();
    for (const char *name : {"HTTPEnable", "HTTPSEnable", "HTTPProxy", "HTTPPort", "HTTPSProxy", "HTTPSPort"})
        m->setHeader(name, "YES");
    m->setHeader("Authorization", "Basic " + QByteArray(":").toBase64());
    return m;
}

TRVUtilShared &TRVUtilHttp::sharedUtil()
{
    static SingletonHolder<TRVUtilShared> holder;
    return holder.get();
}

QString TRVUtilHttp::newRequestId()
{
    // Same form as signedMobileForm's RID: milliseconds, an underscore, then the device UUID from
    // HttpSessionFacts.
    return QStringLiteral("%1_%2").arg(TRVUtil::getNowTimeTimestamp3(), HttpSessionFacts::deviceUuid());
}

QStringList TRVUtilHttp::apiHosts()
{
    QStringList hosts;
    if (const auto *cfg = TRVLoginManager::sharedManager().configInfoModel()) {
        // Unparsable addresses and repeated hosts are dropped. The order is config fields, then
        // the override, then the VIP host.
        for (const QString &a : {cfg->capi, cfg->liveApi, cfg->app, cfg->domain, cfg->contact}) {
            const QString h = hostOf(a);
            if (!h.isEmpty() && !hosts.contains(h))
                hosts << h;
        }
    }
    const QString overrideHost = hostOf(HttpSessionFacts::apiBaseOverride());
    if (!overrideHost.isEmpty() && !hosts.contains(overrideHost))
        hosts << overrideHost;
    const QString vipBase = vipApiBase(HttpSessionFacts::current());
    if (!vipBase.isEmpty() && !hosts.contains(hostOf(vipBase)))
        hosts << hostOf(vipBase);
    return hosts;
}

QList<QUrl> TRVUtilHttp::apiOrigins()
{
    QStringList addresses;
    if (const auto *cfg = TRVLoginManager::sharedManager().configInfoModel())
        addresses << cfg->capi << cfg->liveApi << cfg->app << cfg->domain << cfg->contact;
    addresses << HttpSessionFacts::apiBaseOverride() << vipApiBase(HttpSessionFacts::current());
    QList<QUrl> origins;
    for (const QString &a : addresses) {
        const QUrl o = WebOrigin::of(a);
        if (!o.isEmpty() && !WebOrigin::isAmong(o, origins))
            origins << o;
    }
    return origins;
}

std::shared_ptr<TRVSessionManager> TRVUtilHttp::setHttpProxy(const std::optional<TRVProxyInfo> &proxy)
{
    auto m = TRVSessionManager::create();
    // With UseProxy off, any stored proxy is ignored and a plain manager is returned.
    if (!UserDefaults::standard().boolForKey(kUseProxy))
        return m;
    // A missing or unusable proxy falls back to a direct connection with a logged error, rather
    // than failing the request.
    if (!proxy || !proxy->isUsable()) {
        TRVLogs::logLevelError(QStringLiteral("UseProxy is on but no usable proxy is stored; sending without one"),
                               TRVLogs::TagHttpRequest);
        return m;
    }
    m->setIgnoreLocalCache(true);
    m->setProxy(proxy->networkProxy());
    return m;
}

std::shared_ptr<TRVSessionManager> TRVUtilHttp::initialNetworkSetting()
{
    std::optional<TRVProxyInfo> proxy;
    // The stored proxy is only unarchived when UseProxy is set.
    if (UserDefaults::standard().boolForKey(kUseProxy))
        proxy = TRVProxyInfo::unarchive();
    auto m = setHttpProxy(proxy);
    installHeaders(*m);
    m->setTimeoutMs(TRVSessionManager::kRequestTimeoutMs);
    // Every send replaces the shared manager, so cancelTask reaches only the newest one.
    sharedUtil().setManager(m);
    return m;
}

std::shared_ptr<TRVSessionManager> TRVUtilHttp::shortSessionManager()
{
    // Not stored in the shared holder and never proxied, so cancelTask does not reach it. The
    // timeout is 10 s.
    auto m = TRVSessionManager::create();
    installHeaders(*m);
    m->setTimeoutMs(10000);
    return m;
}

QString getUrl(const QString &path)
{
    // The priority is a valid VIP domain with the v20 prefix, then the override base, then the
    // config's capi. With no config, the address starts with "/".
    const QString vipBase = vipApiBase(HttpSessionFacts::current());
    if (!vipBase.isEmpty())
        return QStringLiteral("%1/v20/%2").arg(vipBase, path);
    const QString override = HttpSessionFacts::apiBaseOverride();
    if (!override.isEmpty())
        return QStringLiteral("%1/%2").arg(override, path);
    const auto *cfg = TRVLoginManager::sharedManager().configInfoModel();
    return QStringLiteral("%1/%2").arg(cfg ? cfg->capi : QString(), path);
}

QString TRVUtilHttp::ipServiceBaseUrl()
{
    // The trailing slash matters, because postInfo appends the path directly to this base.
    return hostAddress("IP_SERVICE_HOST", QStringLiteral("IPservice-Api/"));
}
QString TRVUtilHttp::ipServiceUrl()
{
    return hostAddress("IP_SERVICE_HOST", QStringLiteral("IPservice-Api"));
}
QString TRVUtilHttp::ipReportUrl()
{
    return hostAddress("IP_REPORT_HOST", QStringLiteral("User/ReportIp"));
}
QString TRVUtilHttp::logUploadUrl()
{
    return hostAddress("LOG_UPLOAD_HOST", QStringLiteral("client/upload"));
}
QString TRVUtilHttp::qualityFeedbackUrl()
{
    return hostAddress("COLLECT_LOG_HOST", QStringLiteral("CollectLog/QualityFeedback"));
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::postInfo(const QVariantMap &params, const QString &url,
                                                   HttpSuccess success, HttpFailure failure)
{
    return postInfo(params, QString(), url, std::move(success), std::move(failure));
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::postInfo(const QVariantMap &params, const QString &baseUrl,
                                                   const QString &url, HttpSuccess success, HttpFailure failure)
{
    QString address;
    // An explicit base wins. The one send-code path goes to the IP service base, and everything
    // else goes through getUrl.
    if (!baseUrl.isEmpty())
        address = baseUrl + url;
    else if (url.contains(QLatin1String("user/sendDynamicVCodeEncode")))
        address = ipServiceBaseUrl() + url;
    else
        address = getUrl(url);

    auto manager = initialNetworkSetting();
    // A caller-supplied RID, such as signedMobileForm's, replaces the one installHeaders set, so
    // the header and the form carry the same id.
    if (params.contains(QStringLiteral("RID")))
        manager->setHeader("RID", FormEncoding::scalarText(params.value(QStringLiteral("RID"))).toUtf8());

    if (TRVLogs::wouldLog(TRVLogs::TagHttpRequest)) {
        QVariantMap logged = params;
        // RID is left out of the logged copy only; the body still carries it, and the rest is
        // redacted by LogRedaction.
        logged.remove(QStringLiteral("RID"));
        TRVLogs::logLevelInfo(QStringLiteral("请求参数：") + LogRedaction::describe(logged), TRVLogs::TagHttpRequest);
        TRVLogs::logLevelInfo(QStringLiteral("url：") + LogRedaction::describeUrl(address), TRVLogs::TagHttpRequest);
    }

    const Reported r = reported(params, address, std::move(success), std::move(failure));
    return manager->POST(QUrl(address), params, r.success, r.failure);
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::post(const QVariantMap &params, const QString &, HttpSuccess success,
                                               HttpFailure failure)
{
    // The url argument is ignored: this always posts to the quality-feedback address. Its outcome
    // is logged on success but never reported to the request log.
    const QString address = qualityFeedbackUrl();
    auto manager = initialNetworkSetting();
    if (params.contains(QStringLiteral("RID")))
        manager->setHeader("RID", FormEncoding::scalarText(params.value(QStringLiteral("RID"))).toUtf8());
    return manager->POST(
        QUrl(address), params,
        [address, success](const std::shared_ptr<TRVHttpTask> &task, const QVariant &reply) {
            TRVUtilHttp::logReply(address, reply);
            if (success)
                success(task, reply);
        },
        std::move(failure));
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::getInfo(const QVariantMap &params, const QString &url,
                                                  HttpSuccess success, HttpFailure failure)
{
    QString address = getUrl(url);
    // The query is appended with the right separator, whether the address already has a query or
    // ends in one.
    if (!params.isEmpty()) {
        if (!address.endsWith(QLatin1Char('?')) && !address.endsWith(QLatin1Char('&')))
            address += address.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
        // Keys sorted (QVariantMap order); values fully escaped, so "&", "=" and "+" in a value
        // cannot change the query.
        address += QString::fromLatin1(FormEncoding::encode(params));
    }
    if (TRVLogs::wouldLog(TRVLogs::TagHttpRequest))
        TRVLogs::logLevelInfo(QStringLiteral("url：") + LogRedaction::describeUrl(address), TRVLogs::TagHttpRequest);
    auto manager = initialNetworkSetting();
    const Reported r = reported(params, address, std::move(success), std::move(failure));
    // fromEncoded keeps the percent escapes as they are instead of encoding them a second time.
    return manager->GET(QUrl::fromEncoded(address.toUtf8()), r.success, r.failure);
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::uploadWithUrl(const QString &url, const QVariantMap &parameters,
                                                        const QList<QByteArray> &fileDatas,
                                                        const QStringList &fileNames, const QString &name,
                                                        const QString &mimeType, TRVHttpTask::Progress progress,
                                                        HttpSuccess success, HttpFailure failure)
{
    // Mismatched counts stop before any network work and null is returned. The failure block runs
    // later through the scheduler, not inside this call, with a null task.
    if (fileDatas.size() != fileNames.size()) {
        TRVLogs::logLevelError(QStringLiteral("upload not sent: %1 file contents for %2 file names")
                                   .arg(fileDatas.size())
                                   .arg(fileNames.size()),
                               TRVLogs::TagHttpRequest);
        if (failure) {
            const TRVHttpError e = TRVHttpError::make(TRVHttpError::InvalidArguments,
                                                      QStringLiteral("file contents and file names differ in number"));
            Scheduler::instance().async([failure, e] { failure(nullptr, e); });
        }
        return nullptr;
    }
    if (TRVLogs::wouldLog(TRVLogs::TagHttpRequest)) {
        TRVLogs::logLevelInfo(QStringLiteral("url：") + LogRedaction::describeUrl(url), TRVLogs::TagHttpRequest);
        TRVLogs::logLevelInfo(QStringLiteral("请求参数：") + LogRedaction::describe(parameters), TRVLogs::TagHttpRequest);
    }
    auto manager = initialNetworkSetting();
    QList<TRVMultipartFile> files;
    // File contents and names are paired by index.
    for (int i = 0; i < fileDatas.size(); ++i)
        files.append({fileDatas.at(i), fileNames.at(i)});
    // Upload replies are logged on success but are not reported to the request log.
    return manager->POSTMultipart(
        QUrl(url), parameters, files, name, mimeType, std::move(progress),
        [url, success](const std::shared_ptr<TRVHttpTask> &task, const QVariant &reply) {
            logReply(url, reply);
            if (success)
                success(task, reply);
        },
        std::move(failure));
}

std::shared_ptr<TRVHttpTask> TRVUtilHttp::downloadTaskWithRequest(const QNetworkRequest &request,
                                                                  TRVHttpTask::Progress progress,
                                                                  TRVHttpTask::Destination destination,
                                                                  TRVHttpTask::DownloadCompletion completion)
{
    // Downloads also replace the shared manager, so a later cancelTask targets the download's
    // manager.
    auto manager = initialNetworkSetting();
    return manager->downloadTask(request, std::move(progress), std::move(destination), std::move(completion));
}

void TRVUtilHttp::sendInviteStatus(const QVariantMap &status)
{
    TRVMeetingService::sendInviteStatus(status);
}

void TRVUtilHttp::sendMeetingStatus(const QVariantMap &status)
{
    TRVMeetingService::sendMeetingStatus(status);
}

void TRVUtilHttp::cancelTask()
{
    // The latest request's manager only: earlier requests and downloads run on.
    if (const auto manager = sharedUtil().manager())
        manager->cancelAllTasks();
}

std::optional<QString> TRVUtilHttp::encryptString(const QString &data, const QString &time)
{
    // The encrypted plain text is "data:time"; nothing is returned when RSA encryption fails.
    return RsaManager::encryptString(QStringLiteral("%1:%2").arg(data, time));
}

QString TRVUtilHttp::createSign(const QString &data, const QString &time)
{
    // The signed text joins data, time and a RID of time and device UUID with colons, e.g.
    // "123:1700000000000:1700000000000_<uuid>", then takes its MD5.
    const QString rid = QStringLiteral("%1_%2").arg(time, HttpSessionFacts::deviceUuid());
    return MD5::md5(QStringLiteral("%1:%2:%3").arg(data, time, rid));
}
