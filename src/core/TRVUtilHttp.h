#pragma once
// The HTTP side of TRVUtil: every call from the client to the service's HTTP API, every upload
// and download. Each request gets a freshly built session manager (proxy, headers, time-out);
// success and failure blocks run on the main thread.
//
// Safe forms kept here: proxy credentials live on the proxy (answered to its 407 only); the
// session token ("v-token") goes only to the operator's API hosts, on every redirect hop too;
// request and reply logs redact secret values (LogRedaction).

#include "core/TRVProxyInfo.h"
#include "core/TRVSessionManager.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

using HttpSuccess = TRVHttpTask::Success;
using HttpFailure = TRVHttpTask::Failure;

/// The shared instance's only state: the session manager of the latest request.
class TRVUtilShared
{
public:
    std::shared_ptr<TRVSessionManager> manager() const;
    void setManager(std::shared_ptr<TRVSessionManager> m);

    /// A new session manager standing for a form serialiser whose header fields "HTTPEnable",
    /// "HTTPSEnable", "HTTPProxy", "HTTPPort", "HTTPSProxy" and "HTTPSPort" all hold "YES", with
    /// the Basic authorisation of an empty user name and password. Nothing calls it; it sends no
    /// credential of anybody.
    std::shared_ptr<TRVSessionManager> setProxyWithConfig() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<TRVSessionManager> m_manager;
};

class TRVUtilHttp
{
public:
    static TRVUtilShared &sharedUtil();

    /// A new, fully configured session manager (proxy, five headers, 30 s); also stored in
    /// sharedUtil().manager().
    static std::shared_ptr<TRVSessionManager> initialNetworkSetting();
    /// A new session manager with the user's proxy when "UseProxy" is on and the record is usable.
    static std::shared_ptr<TRVSessionManager> setHttpProxy(const std::optional<TRVProxyInfo> &proxy);
    /// The short-time-out manager (10 s, no proxy, the five headers) for full addresses.
    static std::shared_ptr<TRVSessionManager> shortSessionManager();

    static std::shared_ptr<TRVHttpTask> postInfo(const QVariantMap &params, const QString &baseUrl,
                                                 const QString &url, HttpSuccess success, HttpFailure failure);
    static std::shared_ptr<TRVHttpTask> postInfo(const QVariantMap &params, const QString &url,
                                                 HttpSuccess success, HttpFailure failure);
    /// The log line of a service's reply (information, TagHttpResponse), secrets redacted: what
    /// every request made here does with its reply before the caller's block gets it.
    static void logReply(const QString &address, const QVariant &reply);
    /// POST to the quality-feedback collection address (the path takes no part in the address);
    /// no request log, no timing.
    static std::shared_ptr<TRVHttpTask> post(const QVariantMap &params, const QString &url, HttpSuccess success,
                                             HttpFailure failure);
    /// GET of getUrl(path) with the parameters in the query (keys sorted, values escaped).
    static std::shared_ptr<TRVHttpTask> getInfo(const QVariantMap &params, const QString &url, HttpSuccess success,
                                                HttpFailure failure);
    /// Multipart POST to an absolute address. Lists of different lengths: nothing is sent, the
    /// failure block gets InvalidArguments, and the result is null.
    static std::shared_ptr<TRVHttpTask> uploadWithUrl(const QString &url, const QVariantMap &parameters,
                                                      const QList<QByteArray> &fileDatas,
                                                      const QStringList &fileNames, const QString &name,
                                                      const QString &mimeType, TRVHttpTask::Progress progress,
                                                      HttpSuccess success, HttpFailure failure);
    /// A suspended download task of a new session manager; the caller resumes it.
    static std::shared_ptr<TRVHttpTask> downloadTaskWithRequest(const QNetworkRequest &request,
                                                                TRVHttpTask::Progress progress,
                                                                TRVHttpTask::Destination destination,
                                                                TRVHttpTask::DownloadCompletion completion);
    /// Posts an invitation answer / a meeting-status change (results only logged).
    static void sendInviteStatus(const QVariantMap &status);
    static void sendMeetingStatus(const QVariantMap &status);
    /// Cancels the tasks of the latest request's manager (sharedUtil().manager()); earlier
    /// requests, downloads and the short-time-out calls run on.
    static void cancelTask();

    // ---- signed requests ----
    /// RSA encryption (service key) of "<data>:<time>"; nothing when the key does not load.
    static std::optional<QString> encryptString(const QString &data, const QString &time);
    /// Lower-case hex MD5 of "<data>:<time>:<time>_<device uuid>".
    static QString createSign(const QString &data, const QString &time);

    // ---- addresses (Info settings) ----
    static QString ipServiceBaseUrl();    // "https://" + IP_SERVICE_HOST + "/IPservice-Api/"
    static QString ipServiceUrl();        // "https://" + IP_SERVICE_HOST + "/IPservice-Api"
    static QString ipReportUrl();         // "https://" + IP_REPORT_HOST + "/User/ReportIp"
    static QString logUploadUrl();        // "https://" + LOG_UPLOAD_HOST + "/client/upload"
    static QString qualityFeedbackUrl();  // "https://" + COLLECT_LOG_HOST + "/CollectLog/QualityFeedback"

    /// "<milliseconds>_<device uuid>".
    static QString newRequestId();
    /// The operator's API hosts.
    static QStringList apiHosts();
    /// The operator's API origins (scheme, host, port: WebOrigin), the only ones that receive the
    /// session token, on the first request and on every redirect hop.
    static QList<QUrl> apiOrigins();

    static const char *const kAppId;  // "93550772"
    static const char *const kNetworkErrorKey;  // "Network error，please try again."
};

/// The absolute API address of a path: the VIP user's https ApiDomain + "/v20/" + path, or
/// capi + "/" + path.
QString getUrl(const QString &path);
