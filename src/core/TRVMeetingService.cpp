/*
 * Implements TRVMeetingService's calls. Most operations are catalogue rows of (path, flag rule,
 * toast) that a macro expands into one-line methods posting through TRVUtil::postInfo. Replies
 * pass through answer and transport failures through failed, so every Response block gets (flag,
 * message, optional model). The IP lookups post to full addresses with the short session manager,
 * and the status senders only log. The log upload zips the logs folder on a background thread,
 * posts the archive, then deletes it.
 */
#include "core/TRVMeetingService.h"

#include "core/LogRedaction.h"
#include "core/ToastSink.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <zip.h>

const char *const TRVMeetingService::kLogArchiveName = "logFiles.zip";

namespace {
// How a reply's Code becomes the response flag: CodeIsZero for ordinary success, CodeIsNotZero for
// the fraud check, whose true means a risk was found.
enum class Flag { CodeIsZero, CodeIsNotZero };

// One catalogue entry: the service path handed to TRVUtil::postInfo, the flag rule, and whether a
// non-zero Code shows a toast.
struct Row
{
    const char *path;
    Flag flag;
    bool toast;
};

void answer(const QVariant &reply, Flag flag, bool toast, const TRVMeetingService::Response &response)
{
    bool envelope = false;
    const RequestModel model = RequestModel::fromReply(reply, &envelope);
    // fromReply leaves envelope false when the reply is not the service's envelope; the caller
    // then gets the same triple as a transport failure.
    if (!envelope) {
        // Not the service's envelope: nothing to read a result from, a failure like a transport one.
        if (response)
            response(false, TRVMeetingService::networkErrorText(), std::nullopt);
        return;
    }
    // For example, Code 3 gives false under CodeIsZero and true under CodeIsNotZero; Code 0 gives
    // the reverse.
    const bool flagValue = flag == Flag::CodeIsZero ? model.Code == 0 : model.Code != 0;
    if (response)
        response(flagValue, model.message(), model);
    // The toast comes after the response block and depends only on Code, not on the flag rule;
    // rows with toast false never show one.
    if (toast && model.Code != 0)
        ToastSink::show(model.message());
}

void failed(const TRVHttpError &error, const TRVMeetingService::Response &response)
{
    // Every row, the fraud check included: (false, the failure's text, no model). A caller tells a
    // failure from an answer by the missing model; a risk found always comes with one.
    if (response)
        response(false, TRVMeetingService::failureText(error), std::nullopt);
}

void send(const Row &row, const QVariantMap &params, TRVMeetingService::Response response)
{
    // Row is captured by value; its path points to a string literal, so it stays valid when the
    // reply arrives later.
    TRVUtil::postInfo(
        params, QString::fromLatin1(row.path),
        [row, response](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            answer(reply, row.flag, row.toast, response);
        },
        [response](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { failed(e, response); });
}

void sendFullAddress(const QString &address, TRVMeetingService::Response response)
{
    // Takes a complete URL and posts an empty body; with no catalogue row, answers use CodeIsZero
    // and never toast.
    TRVMeetingService::getSessionManager()->POST(
        QUrl(address), {},
        [response](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            answer(reply, Flag::CodeIsZero, false, response);
        },
        [response](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) { failed(e, response); });
}

void sendStatus(const QVariantMap &status, const QString &path, const QString &what, const QString &okText,
                const QString &failText, const QString &errorText)
{
    // Guarded so the copy and redaction happen only when request logging is on; the Token is
    // dropped before the remaining fields go through LogRedaction.
    if (TRVLogs::wouldLog(TRVLogs::TagHttpRequest)) {
        QVariantMap logged = status;
        logged.remove(QStringLiteral("Token"));
        TRVLogs::logLevelInfo(QStringLiteral("%1:%2").arg(what, LogRedaction::describe(logged)), TRVLogs::TagHttpRequest);
    }
    TRVUtil::postInfo(
        status, path,
        [okText, failText](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            // Only the success or failure text is logged; no caller receives an answer.
            const bool ok = RequestModel::isSuccess(reply);
            TRVLogs::logLevelInfo(ok ? okText : failText, TRVLogs::TagHttpResponse);
        },
        [errorText](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
            TRVLogs::logLevelError(errorText.arg(e.description), TRVLogs::TagHttpResponse);
        });
}
}  // namespace

QString TRVMeetingService::networkErrorText()
{
    return TRVLocalized(QStringLiteral("Network error，please try again."));
}

QString TRVMeetingService::unreadableReplyText(const QVariant &reply, const QString &transportText)
{
    const QString message = RequestModel::messageOf(reply);
    // A message of only whitespace counts as none, so "  " gives transportText.
    return message.trimmed().isEmpty() ? transportText : message;
}

QString TRVMeetingService::failureText(const TRVHttpError &error)
{
    // The two proxy-authentication codes get their own texts; every other error code maps to the
    // generic network text.
    switch (error.code) {
    case TRVHttpError::UserCancelledAuthentication:
        return TRVLocalized(QStringLiteral("ProxyCredentialsRefused"));
    case TRVHttpError::UserAuthenticationRequired:
        return TRVLocalized(QStringLiteral("ProxyCredentialsMissing"));
    default:
        return networkErrorText();
    }
}

std::shared_ptr<TRVSessionManager> TRVMeetingService::getSessionManager()
{
    return TRVUtil::shortSessionManager();
}

// Each row expands to a static method that moves the caller's block into send; several rows share
// user/setOption and differ only in the params they carry.
#define TRV_ROW(fn, path, flag, toast)                                                   \
    void TRVMeetingService::fn(const QVariantMap &params, Response response)            \
    {                                                                                    \
        send(Row{path, Flag::flag, toast}, params, std::move(response));                 \
    }

TRV_ROW(requestFraudDetectWithParams, "user/fraudDetect", CodeIsNotZero, false)
TRV_ROW(requestIgnoreFraudDetectWithParams, "user/ignoreFraudDetect", CodeIsZero, true)
TRV_ROW(requestStopMeetingWithParams, "meeting/end", CodeIsZero, true)
TRV_ROW(requestCloseControlWithParams, "meeting/closeMeetingControl", CodeIsZero, true)
TRV_ROW(requestHDJoinWithParams, "message/hdAttendeeJoin", CodeIsZero, true)
TRV_ROW(requestAttendeeJoinWithParams, "message/mediaAttendeeJoin", CodeIsZero, true)
TRV_ROW(requestAutoCloudRecordWithParams, "user/setOption", CodeIsZero, true)
TRV_ROW(requestAutoSubtitlesWithParams, "user/setOption", CodeIsZero, true)
TRV_ROW(requestSubtitlesSettingWithParams, "meeting/subtitleSettings", CodeIsZero, true)
TRV_ROW(requestSummarySettingWithParams, "meeting/summarySettings", CodeIsZero, true)
TRV_ROW(requestWatermarkWithParams, "user/setOption", CodeIsZero, true)
TRV_ROW(requestCloseSubtitleAndSummaryWithParams, "meeting/closeSubtitleAndSummary", CodeIsZero, true)
TRV_ROW(requestVCodeGifWithParams, "user/getVCodeGif", CodeIsZero, true)
TRV_ROW(requestVerifyQrCode_urlWithParams, "user/GetIdVerifyQrCode", CodeIsZero, true)
TRV_ROW(requestIMToken_urlWithParams, "User/GetImToken", CodeIsZero, true)
TRV_ROW(requestAuthorizeAMinerWithParams, "user/setOption", CodeIsZero, true)
TRV_ROW(requestInMeetingSummaryWithParams, "Summary/GetInMeetingSummary", CodeIsZero, true)
TRV_ROW(requestSubtitleGroupWithParams, "meeting/subtitleGroup", CodeIsZero, true)
#undef TRV_ROW

void TRVMeetingService::requestIpServer(Response response)
{
    sendFullAddress(TRVUtil::ipServiceUrl(), std::move(response));
}

void TRVMeetingService::requestReportIpServer(Response response)
{
    sendFullAddress(TRVUtil::ipReportUrl(), std::move(response));
}

bool TRVMeetingService::zipLogFiles(const QString &folder, const QString &zipPath, QString *error)
{
    // Names are sorted and kept when they contain ".log" anywhere, so a rolled name such as
    // app.log.1 is taken too, while logFiles.zip itself does not match.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    QStringList logs;
    for (const QString &n : names)
        if (n.contains(QLatin1String(".log")))
            logs << n;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (logs.isEmpty())
        return fail(QStringLiteral("no log files in %1").arg(folder));
    // Any earlier archive is removed first; APPEND_STATUS_CREATE then makes a new file.
    QFile::remove(zipPath);
    zipFile zf = zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return fail(QStringLiteral("cannot create %1").arg(zipPath));
    bool ok = true;
    for (const QString &n : logs) {
        QFile f(QDir(folder).filePath(n));
        if (!f.open(QIODevice::ReadOnly))
            continue;  // a file that went away meanwhile (rolled) is skipped
        zip_fileinfo info{};
        const QDateTime t = QFileInfo(f).lastModified();
        // The zip entry date uses tm-style fields: months count from 0, so March is stored as 2,
        // while the year is given in full.
        info.tmz_date.tm_year = uInt(t.date().year());
        info.tmz_date.tm_mon = uInt(t.date().month() - 1);
        info.tmz_date.tm_mday = uInt(t.date().day());
        info.tmz_date.tm_hour = uInt(t.time().hour());
        info.tmz_date.tm_min = uInt(t.time().minute());
        info.tmz_date.tm_sec = uInt(t.time().second());
        // Each entry is named by its bare file name and deflated at the default level; the final 1
        // is minizip's zip64 flag.
        if (zipOpenNewFileInZip64(zf, n.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
            ok = false;
            break;
        }
        while (!f.atEnd()) {
            // Reading in 64 KiB chunks means a large log is never held whole in memory.
            const QByteArray chunk = f.read(64 * 1024);
            if (zipWriteInFileInZip(zf, chunk.constData(), unsigned(chunk.size())) != ZIP_OK) {
                ok = false;
                break;
            }
        }
        // The entry is closed even after a failed write, before the loop breaks, so zipClose below
        // finds no open entry.
        if (zipCloseFileInZip(zf) != ZIP_OK || !ok) {
            ok = false;
            break;
        }
    }
    if (zipClose(zf, nullptr) != ZIP_OK)
        ok = false;
    // On any failure the partial archive is deleted, so no broken zip is left behind to upload.
    if (!ok) {
        QFile::remove(zipPath);
        return fail(QStringLiteral("cannot write %1").arg(zipPath));
    }
    return true;
}

void TRVMeetingService::uploadLogFilesWithParams(const QVariantMap &params, Response response)
{
    const QString folder = Paths::logsDir();
    const QString zipPath = QDir(folder).filePath(QString::fromLatin1(kLogArchiveName));
    // result and why are shared between the background job and the completion block; an empty
    // optional tells the completion block that zipping or reading failed.
    auto result = std::make_shared<std::optional<QByteArray>>();
    auto why = std::make_shared<QString>();
    // Zipping and reading the archive are disk work: off the main thread.
    Scheduler::instance().background(
        [folder, zipPath, result, why] {
            if (!zipLogFiles(folder, zipPath, why.get()))
                return;
            QFile f(zipPath);
            if (f.open(QIODevice::ReadOnly))
                *result = f.readAll();
            else
                *why = QStringLiteral("cannot read %1").arg(zipPath);
        },
        [params, response, zipPath, result, why] {
            // Without archive bytes, the failure is logged, any leftover zip is removed and the
            // caller is answered as for a transport failure; nothing is uploaded.
            if (!*result) {
                TRVLogs::logLevelError(QStringLiteral("log upload skipped: ") + *why, TRVLogs::TagError);
                QFile::remove(zipPath);
                if (response)
                    response(false, networkErrorText(), std::nullopt);
                return;
            }
            // The archive bytes go from memory under the field logfile, named logFiles.zip; the
            // file on disk is removed on both outcomes, and progress logs only the bytes sent so
            // far.
            TRVUtil::uploadWithUrl(
                TRVUtil::logUploadUrl(), params, {**result}, {QString::fromLatin1(kLogArchiveName)},
                QStringLiteral("logfile"), QStringLiteral("zip"),
                [](qint64 done, qint64) { TRVLogs::logLevelInfo(QString::number(done), TRVLogs::TagHttpRequest); },
                [response, zipPath](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
                    // A reply is read like a catalogue row with CodeIsZero and a toast on a
                    // non-zero Code.
                    answer(reply, Flag::CodeIsZero, true, response);
                    QFile::remove(zipPath);
                },
                [response, zipPath](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
                    QFile::remove(zipPath);
                    failed(e, response);
                });
        });
}

void TRVMeetingService::sendInviteStatus(const QVariantMap &status)
{
    // The result of this post, like that of sendMeetingStatus, is only logged, with a fixed
    // success and failure text for each call.
    sendStatus(status, QStringLiteral("message/inviteAnswer"), QStringLiteral("sendInviteStatus"),
               QStringLiteral("inviteStatus发送成功"), QStringLiteral("inviteStatus发送失败"),
               QStringLiteral("inviteStatusError:%1"));
}

void TRVMeetingService::sendMeetingStatus(const QVariantMap &status)
{
    sendStatus(status, QStringLiteral("message/meetingStatusChange"), QStringLiteral("sendMeetingStatus"),
               QStringLiteral("meetingstatus发送成功"), QStringLiteral("meetingstatus发送失败"),
               QStringLiteral("meetingstatusError:%1"));
}
