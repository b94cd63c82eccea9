#pragma once
// One operation per meeting-related service call. Each sends its caller's parameters through the
// HTTP client and answers one response block with (flag, message, model), so that callers never
// read raw replies. Non-zero reply codes show the reply's message as a toast where the catalogue
// says so; transport failures and unreadable replies answer (false, "Network error，please try
// again.", no model), or the proxy's own message when the proxy refused the credentials or asked
// for missing ones.
//
// The fraud check's flag is "a risk was found" (Code not 0, with the model). A failure gives
// (false, the failure text, no model): distinct from a risk, and its caller shows nothing.

#include "core/RequestModel.h"
#include "core/TRVSessionManager.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class TRVMeetingService
{
public:
    using Response = std::function<void(bool flag, const QString &message, const std::optional<RequestModel> &model)>;

    static void requestFraudDetectWithParams(const QVariantMap &params, Response response);
    static void requestIgnoreFraudDetectWithParams(const QVariantMap &params, Response response);
    static void requestStopMeetingWithParams(const QVariantMap &params, Response response);
    static void uploadLogFilesWithParams(const QVariantMap &params, Response response);
    static void requestCloseControlWithParams(const QVariantMap &params, Response response);
    static void requestHDJoinWithParams(const QVariantMap &params, Response response);
    static void requestAttendeeJoinWithParams(const QVariantMap &params, Response response);
    static void requestAutoCloudRecordWithParams(const QVariantMap &params, Response response);
    static void requestAutoSubtitlesWithParams(const QVariantMap &params, Response response);
    static void requestSubtitlesSettingWithParams(const QVariantMap &params, Response response);
    static void requestSummarySettingWithParams(const QVariantMap &params, Response response);
    static void requestWatermarkWithParams(const QVariantMap &params, Response response);
    static void requestCloseSubtitleAndSummaryWithParams(const QVariantMap &params, Response response);
    static void requestVCodeGifWithParams(const QVariantMap &params, Response response);
    static void requestVerifyQrCode_urlWithParams(const QVariantMap &params, Response response);
    static void requestIMToken_urlWithParams(const QVariantMap &params, Response response);
    static void requestAuthorizeAMinerWithParams(const QVariantMap &params, Response response);
    static void requestIpServer(Response response);
    static void requestReportIpServer(Response response);
    static void requestInMeetingSummaryWithParams(const QVariantMap &params, Response response);
    static void requestSubtitleGroupWithParams(const QVariantMap &params, Response response);

    /// The short-time-out session manager (10 s, no proxy) for full addresses.
    static std::shared_ptr<TRVSessionManager> getSessionManager();

    /// Posts an invitation answer / a meeting-status change; results are only logged.
    static void sendInviteStatus(const QVariantMap &status);
    static void sendMeetingStatus(const QVariantMap &status);

    /// The text of a transport failure.
    static QString networkErrorText();
    /// The text for a failed request: the proxy's refusal ("ProxyCredentialsRefused"), its request
    /// for missing credentials ("ProxyCredentialsMissing"), else networkErrorText().
    static QString failureText(const TRVHttpError &error);
    /// The text for a reply without a readable "Code" (RequestModel::codeOf gives nothing): the
    /// service's "Message" when it sent a non-empty text, else `transportText`, the text the
    /// caller shows for a transport failure.
    static QString unreadableReplyText(const QVariant &reply, const QString &transportText = networkErrorText());
    static const char *const kLogArchiveName;  // "logFiles.zip"
    /// Zips every entry of `folder` whose name contains ".log" into `zipPath`; false when the
    /// archive cannot be made or there is nothing to put in it.
    static bool zipLogFiles(const QString &folder, const QString &zipPath, QString *error = nullptr);
};
