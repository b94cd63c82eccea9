// The bridge's in-meeting actions: own audio and video switches, screen sharing (state for the
// reports, the main window's notifications, the fraud check and its warning), recording
// callbacks, and the few operations nothing calls yet.

#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKHelperLog.h"

#include "core/StringValidate.h"
#include "core/RequestModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "uikit/TRVAlertWindows.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

// The three request paths below are relative strings handed to post; the two share names are
// posted to NotificationCenter as plain Latin-1 strings, so observers must subscribe with exactly
// these texts.
const char *const TRVSDKHelper::kShareSelfBegin = "VexoSDKShareStatus_SelfBegin";
const char *const TRVSDKHelper::kShareSelfEnd = "VexoSDKShareStatus_SelfEnd";
const char *const TRVSDKHelper::kFraudDetectPath = "user/fraudDetect";
const char *const TRVSDKHelper::kIgnoreFraudDetectPath = "user/ignoreFraudDetect";
const char *const TRVSDKHelper::kCanUnMuteAudioPath = "message/canUnMuteAudio";

using TRVSDKHelperLog::logMeeting;

namespace {

// The controller is looked up through the shared SDK on every call rather than cached, so each
// action reaches whatever meeting service the SDK holds at that moment.
VexoSDKMeetingActionController *actions() { return VexoSDK::sharedSDK().getMeetingService()->getMeetingActionController(); }

}  // namespace

// ---- own audio and video --------------------------------------------------------------------

int TRVSDKHelper::MuteAudio() { return actions()->actionMeetingWithCmd(2, fetchMyselfID(), false); }
// Each of the four own-media wrappers passes fetchMyselfID as the target, which is 0 while the
// participant list has no entry for this client; the returned int is the SDK's own result, passed
// back unchanged.
int TRVSDKHelper::UnMuteAudio() { return actions()->actionMeetingWithCmd(3, fetchMyselfID(), false); }
int TRVSDKHelper::MuteVideo() { return actions()->actionMeetingWithCmd(0, fetchMyselfID(), false); }
int TRVSDKHelper::UnMuteVideo() { return actions()->actionMeetingWithCmd(1, fetchMyselfID(), false); }

// ---- sharing ---------------------------------------------------------------------------------

bool TRVSDKHelper::fraudDetectSelects(qint64 fraudDetect, bool isPersonal)
{
    // Worked cases: setting 1 picks only personal accounts, 2 only non-personal ones, 3 picks
    // everyone, and any other value (0, 4, negative) picks nobody.
    switch (fraudDetect) {
    case 1:
        return isPersonal;
    case 2:
        return !isPersonal;
    case 3:
        return true;
    default:
        return false;
    }
}

// Every status is logged first; values other than the four handled ones change nothing.
void TRVSDKHelper::onSharingStatus(int status, unsigned int userID)
{
    TRV_ASSERT_MAIN_THREAD();
    logMeeting(QStringLiteral("onSharingStatus:%1--User:%2").arg(status).arg(userID));
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    switch (status) {
    case 1: {
        // Only status 1 runs the fraud check and marks isSelfSharing; status 3 begins a share
        // without either.
        logMeeting(QStringLiteral("FraudDetect:%1").arg(manager.FraudDetect()));
        const auto user = manager.userInfo();
        // With no logged-in user isPersonal reads false, so settings 2 and 3 still run the check
        // and setting 1 does not.
        if (fraudDetectSelects(manager.FraudDetect(), user && user->IsPersonal))
            requestFraudDetect();
        if (m_meetingInfo)
            m_meetingInfo->isSelfSharing = true;
        beginShare(userID);
        break;
    }
    case 3:
        beginShare(userID);
        break;
    case 2:
    case 4:
        endShare(userID);
        break;
    default:
        break;
    }
}

void TRVSDKHelper::beginShare(unsigned int userID)
{
    // An id of 0 falls back to this client's own id, so the sharer recorded in the login manager
    // and the queued report name a real participant whenever the SDK's list contains this client.
    const unsigned int id = userID == 0 ? fetchMyselfID() : userID;
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    manager.setIsShare(true);
    // reportUserEventValue later sets bit 8 for the participant whose id matches this stored
    // VexoId while isShare is true.
    manager.setVexoId(id);
    // Queues event type 5 for the batched participant-status report; the report is sent later, not
    // here.
    userStatusChangeHandler1(id, 5);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kShareSelfBegin));
}

void TRVSDKHelper::endShare(unsigned int userID)
{
    const unsigned int id = userID == 0 ? fetchMyselfID() : userID;
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    manager.setIsShare(false);
    // Resetting the id to 0 ensures no participant keeps the sharing bit in later reports.
    manager.setVexoId(0);
    userStatusChangeHandler1(id, 5);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kShareSelfEnd));
    // The close message is sent only when the proxy reports a handler for it.
    if (TRVProxy::sharedInstance().respondsToSelector(TRVProxyMessage::alertClose))
        TRVProxy::sharedInstance().send(TRVProxyMessage::alertClose);
    if (m_meetingInfo)
        m_meetingInfo->isSelfSharing = false;
}

void TRVSDKHelper::requestFraudDetect()
{
    QVariantMap body;
    // Without meeting info both fields are sent as empty strings and the request still goes out.
    body.insert(QStringLiteral("MeetingId"), m_meetingInfo ? m_meetingInfo->MeetingId() : QString());
    body.insert(QStringLiteral("MeetingNo"), m_meetingInfo ? m_meetingInfo->MeetingNo() : QString());
    post(QString::fromLatin1(kFraudDetectPath), body,
         [this](const QVariant &reply) {
             const QVariantMap map = reply.toMap();
             const std::optional<qint64> code = RequestModel::codeOf(reply);
             // A reply whose Code cannot be read is logged and treated like a pass: the share
             // continues with no warning.
             if (!code) {
                 TRVLogs::logLevelError(QStringLiteral("fraudDetect: unreadable reply, no warning"), TRVLogs::TagMeetingControl);
                 return;
             }
             // Code 0 means no warning; any other readable code shows the reply's Message text.
             if (*code == 0)
                 return;
             logMeeting(QStringLiteral("SharingAlertWindowController"));
             showFraudWarning(map.value(QStringLiteral("Message")).toString());
         },
         [](const TRVHttpError &error) {
             // A failed check is not a risk: nothing is shown, the share goes on.
             TRVLogs::logLevelError(QStringLiteral("fraudDetect failed (%1): %2, no warning").arg(error.code).arg(error.description),
                                    TRVLogs::TagMeetingControl);
         });
}

void TRVSDKHelper::showFraudWarning(const QString &message)
{
    // Two buttons: the first has no action and only closes, while the second also posts the ignore
    // request with an empty body.
    auto warning = TRVBaseWindowController::create<TRVAlertWindowController>();
    warning->setInformativeText(message);
    warning->addButtonWithTitle(TRVLocalized(QStringLiteral("I got it")), {});
    warning->addButtonWithTitle(TRVLocalized(QStringLiteral("Do not remind")), [this] {
        post(QString::fromLatin1(kIgnoreFraudDetectPath), QVariantMap{});
    });
    QWidget *window = warning->window();
    // The window is centred on the primary screen's available area; without a primary screen it
    // keeps its own position.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    warning->showWindow();
    window->raise();
    window->activateWindow();
    // Storing the controller keeps this warning referenced; a second warning replaces the
    // reference held here.
    m_fraudWarning = warning;
}

// ---- recording -------------------------------------------------------------------------------

bool TRVSDKHelper::isOpenableRecording(const QString &path, const QString &folder)
{
    // Empty arguments are rejected before any file-system access.
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo file(path);
    // The suffix test ignores case, so "a.MP4" passes and "a.mp4.tmp" fails.
    if (!file.isFile() || file.suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0)
        return false;
    const QString canonicalFile = file.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist and resolves symlinks and "..", so
    // "/rec/../etc/x.mp4" becomes "/etc/x.mp4" and falls outside "/rec".
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty())
        return false;
    // The appended slash keeps "/rec" from matching "/recordings/x.mp4", and a file path equal to
    // the folder never passes.
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

void TRVSDKHelper::onRecord2MP4Done(bool success, const QString &path)
{
    logMeeting(QStringLiteral("onRecord2MP4Done:Path:"));
    // The allowed folder is read from the SDK's recording setting at the moment the conversion
    // ends.
    const QString folder = m_sdk->getSettingService()->getRecordSetting()->getRecordingPath();
    if (!success || !isOpenableRecording(path, folder)) {
        TRVLogs::logLevelError(QStringLiteral("onRecord2MP4Done: not opened (success %1, path %2, folder %3)")
                                   .arg(int(success)).arg(path, folder),
                               TRVLogs::TagMeetingControl);
        return;
    }
    // An injected opener, when set, replaces TRVTask::taskOpen; either one's false result is only
    // logged.
    const bool opened = m_opener ? m_opener(path) : TRVTask::taskOpen(path);
    if (!opened)
        TRVLogs::logLevelError(QStringLiteral("onRecord2MP4Done: the opener refused %1").arg(path), TRVLogs::TagMeetingControl);
}

void TRVSDKHelper::onRecordStatus(int status)
{
    Q_UNUSED(status);
    // The status argument is not used: each callback only logs whether local recording is
    // supported for this client's id.
    const int support = m_sdk->getMeetingService()->getRecordController()->isSupportLocalRecording(fetchMyselfID());
    logMeeting(QStringLiteral("%1-----isSupportLocalRecording").arg(support));
}

// ---- operations without a caller -------------------------------------------------------------

void TRVSDKHelper::handleAudio(const VexoSDKUserAudioStatus &item)
{
    // Runs only with meeting info, and when the meeting id is empty only for meeting type 1.
    if (!m_meetingInfo || (m_meetingInfo->MeetingId().isEmpty() && m_meetingInfo->MeetingType != 1))
        return;
    const int s = item.getStatus();
    // The muted flag and m_isAudioMuted are only written to the log; the request below is sent
    // whichever values they have.
    const bool itemMuted = s == VexoSDKAudioStatus_Muted || s == VexoSDKAudioStatus_MutedByHost
                           || s == VexoSDKAudioStatus_MutedAllByHost;
    logMeeting(QStringLiteral("handleAudio---%1%2---").arg(int(m_isAudioMuted)).arg(int(itemMuted)));
    post(QString::fromLatin1(kCanUnMuteAudioPath), QVariantMap{{QStringLiteral("Id"), m_meetingInfo->MeetingId()}},
         [this](const QVariant &reply) {
             const QVariant data = reply.toMap().value(QStringLiteral("Data"));
             // Only a successful reply whose Data reads false leads to muting; a failure, a
             // missing Data or Data true leaves audio alone.
             if (!RequestModel::isSuccess(reply) || !data.isValid() || data.toBool())
                 return;
             // The mute is deferred through the scheduler rather than run inside the reply
             // handler.
             Scheduler::instance().async(this, [this] {
                 const int result = MuteAudio();
                 logMeeting(QStringLiteral("[self MuteAudio]:%1---").arg(result));
             });
         });
}

bool TRVSDKHelper::canRecordScreen() { return true; }

void TRVSDKHelper::_customInvteUrl()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    // The clipboard is cleared first, so a missing bundle value leaves it empty instead of holding
    // older text.
    clipboard->setText(Bundle::mainBundle().infoValue(QString::fromLatin1(kInviteUrlInfoKey)).toString());
}

int TRVSDKHelper::changeUserName(unsigned int userID, const QString &newName)
{
    // The SDK's return value is passed back unchanged.
    return actions()->changeUserName(userID, newName);
}
