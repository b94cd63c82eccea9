// The engine's local recording: start and stop, then the MP4 written off the main thread.

#include "platform/sdk/VexoSDKEngine.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

using RecordDelegate = VexoSDKMeetingRecordDelegate;

namespace {
QString safeFileStem(const QString &topic)
{
    QString s = topic;
    // Every character other than word characters, spaces and hyphens becomes '_', then whitespace
    // is collapsed. For example, "Q3: plan/review" gives "Q3_ plan_review". An empty result
    // becomes "Meeting", and the stem is cut to 60 characters.
    s.replace(QRegularExpression(QStringLiteral("[^\\w \\-]")), QStringLiteral("_"));
    s = s.simplified();
    if (s.isEmpty() || s.startsWith(QLatin1Char('.')))
        s = QStringLiteral("Meeting");
    return s.left(60);
}

/// A few bytes that make a valid (empty) MP4 file: one "ftyp" box.
QByteArray minimalMp4()
{
    QByteArray b;
    const char ftyp[] = {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0,
                         'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
    b.append(ftyp, sizeof ftyp);
    return b;
}

/// Writes "<stem>.mp4" (or "<stem> (n).mp4" when taken) into `folder`; the path, or empty.
QString writeRecording(const QString &folder, const QString &stem)
{
    // If the folder cannot be created, the result is an empty path, which the caller reports as
    // failure.
    if (!QDir().mkpath(folder))
        return QString();
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".mp4");
    // A taken name gets a number, so "X.mp4" becomes "X (2).mp4", then "X (3).mp4", and so on.
    // Trying stops at 999, and the open below then fails if that last name exists too.
    for (int n = 2; QFile::exists(path) && n < 1000; ++n)
        path = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1).mp4").arg(n);
    QFile f(path);
    // NewOnly refuses an existing file, so a file created after the exists check is never
    // overwritten.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const QByteArray data = minimalMp4();
    // A short write also yields an empty path.
    return f.write(data) == data.size() ? path : QString();
}
}  // namespace

VexoSDKError VexoSDKEngine::requestCustomizedRecordingNotification(bool request)
{
    if (auto rc = require("requestCustomizedLocalRecordingNotification"))
        return rc;
    // Only startRecording reads this flag, when it decides whether to send the recording source.
    m_customRecordingNotification = request;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::isSupportLocalRecording(unsigned int userID) const
{
    if (auto rc = require(InMeeting))
        return rc;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    // The answer is carried in the error code: Success when the user may record locally,
    // NoPermission otherwise.
    return u->canLocalRecord() ? VexoSDKError_Success : VexoSDKError_NoPermission;
}

QString VexoSDKEngine::recordingFolder() const
{
    // An empty recording path falls back to a subfolder of the documents directory.
    return m_settings.recordingPath.isEmpty() ? Paths::documentsDir() + QStringLiteral("/Vexo")
                                              : m_settings.recordingPath;
}

VexoSDKError VexoSDKEngine::startRecording()
{
    if (auto rc = require("startRecording", InMeeting))
        return rc;
    // A second start while recording returns AlreadyInProgress without notifying anyone.
    if (m_recording)
        return VexoSDKError_AlreadyInProgress;
    auto me = self();
    if (!me || !me->canLocalRecord())
        return VexoSDKError_NoPermission;
    m_recording = true;
    emit stateChanged();
    notify(&RecordDelegate::onRecordStatus, VexoSDKRecordingStatus_Start);
    if (m_customRecordingNotification) {
        VexoSDKCustomizedRecordingSource source;
        // The source lists every entry of m_participants, in order, as of the moment recording
        // starts.
        for (const auto &u : m_participants)
            source.userIDs << u->m_id;
        notify(&RecordDelegate::onCustomizedRecordingSourceReceived, source);
    }
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopRecording()
{
    if (auto rc = require("stopRecording"))
        return rc;
    // Stopping does not need a meeting; the only requirement is that a recording is running.
    if (!m_recording)
        return VexoSDKError_WrongUsage;
    stopRecordingInternal();
    return VexoSDKError_Success;
}

void VexoSDKEngine::stopRecordingInternal()
{
    // The state change and the Stop notification go out at once; the file is produced and reported
    // later.
    m_recording = false;
    emit stateChanged();
    notify(&RecordDelegate::onRecordStatus, VexoSDKRecordingStatus_Stop);
    // Conversion: write the file off the main thread, then report it.
    const QString folder = recordingFolder();
    // The stem is the cleaned topic, a space, and the clock time formatted as yyyyMMdd-HHmmss.
    const QString stem = safeFileStem(m_spec.topic) + QLatin1Char(' ')
                         + QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The shared string carries the background result into the completion callback; both lambdas
    // capture it by value.
    auto result = std::make_shared<QString>();
    Scheduler::instance().background(
        this, [folder, stem, result] { *result = writeRecording(folder, stem); },
        [this, result] {
            const QString path = *result;
            // The log records 1 for success and 0 for failure. Progress 100 is sent only on
            // success, and Done always follows with the success flag and the path, which is empty
            // on failure.
            log(QStringLiteral("onRecord2MP4Done %1").arg(path.isEmpty() ? 0 : 1));
            if (!path.isEmpty())
                notifyNow(&RecordDelegate::onRecord2MP4Progressing, 100);
            notifyNow(&RecordDelegate::onRecord2MP4Done, !path.isEmpty(), path);
        });
}
