// The bridge object, its observer lists, authorisation, proxy, SDK sign-in and sign-out.

#include "sdkbridge/TRVSDKHelper.h"


#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/TRVClientProxy.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVProxy.h"
#include "core/TRVUtilHttp.h"
#include "core/Tracking.h"

#include "platform/Bundle.h"
#include "platform/Paths.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"
#include "uikit/TRVAppWindows.h"

#include <QDir>

const char *const TRVSDKHelper::kHostChangeHandle = "hostChangeHandle";
// A UserDefaults key; when its value is true, authorizeSDK applies the stored proxy.
const char *const TRVSDKHelper::kUseProxyKey = "UseProxy";
// An entry in the main bundle's info values that supplies the custom invite URL.
const char *const TRVSDKHelper::kInviteUrlInfoKey = "SDK_INVITE_URL";
// The recordings subfolder created under the documents folder.
const char *const TRVSDKHelper::kRecordingFolderName = "NaRel";
// The first-sign-in key for any language without its own key.
const char *const TRVSDKHelper::kFirstInstallOtherKey = "FirstInstall_Other";

namespace {

// SDK events are logged at info level under the meeting-control tag.
void logSdk(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }

SingletonHolder<TRVSDKHelper> g_helper;

}  // namespace

TRVSDKHelper &TRVSDKHelper::sharedHelper()
{
    return g_helper.get();
}

// m_sdk caches the SDK singleton for every later call.
TRVSDKHelper::TRVSDKHelper() : m_sdk(&VexoSDK::sharedSDK())
{
    // Broadcast messages that the bridge answers reach it from creation on.
    TRVProxy::proxyWithTarget(this);
}

TRVSDKHelper::~TRVSDKHelper() = default;

// ---- observer lists --------------------------------------------------------------------------

bool TRVSDKHelper::addSDKAuthObserver(QObject *observer) { return m_authObserves.add(observer); }
void TRVSDKHelper::removeSDKAuthObserver(QObject *observer) { m_authObserves.remove(observer); }

// The status, action and live-stream lists accept only objects implementing the matching
// interface; the auth list accepts any QObject because it serves three interfaces.
bool TRVSDKHelper::addSDKMeetingStatusObserver(QObject *observer)
{
    if (!dynamic_cast<TRVSDKMeetingStatusObserver *>(observer))
        return false;
    return m_metStuObservers.add(observer);
}
void TRVSDKHelper::removeSDKMeetingStatusObserver(QObject *observer) { m_metStuObservers.remove(observer); }

bool TRVSDKHelper::addSDKMeetingActionObserver(QObject *observer)
{
    if (!dynamic_cast<TRVSDKMeetingActionObserver *>(observer))
        return false;
    return m_actionObservers.add(observer);
}
void TRVSDKHelper::removeSDKMeetingActionObserver(QObject *observer) { m_actionObservers.remove(observer); }

bool TRVSDKHelper::addSDKLiveStreamHelperObserver(QObject *observer)
{
    if (!dynamic_cast<TRVSDKLiveStreamObserver *>(observer))
        return false;
    return m_liveObservers.add(observer);
}
void TRVSDKHelper::removeSDKLiveStreamHelperObserver(QObject *observer) { m_liveObservers.remove(observer); }

void TRVSDKHelper::forwardStatus(unsigned int status, unsigned int error, unsigned int reason)
{
    // The cast is repeated at delivery, so every call goes through the interface type.
    m_metStuObservers.forEach([&](QObject *o) {
        if (auto *s = dynamic_cast<TRVSDKMeetingStatusObserver *>(o))
            s->onMeetingStatusChange(status, error, reason);
    });
}

void TRVSDKHelper::forwardAction(const std::function<void(TRVSDKMeetingActionObserver *)> &call)
{
    m_actionObservers.forEach([&](QObject *o) {
        if (auto *a = dynamic_cast<TRVSDKMeetingActionObserver *>(o))
            call(a);
    });
}

// ---- lazily created fields -------------------------------------------------------------------

QSet<unsigned int> &TRVSDKHelper::leftUsers()
{
    // The set is created on first access and then kept, so callers always get a live reference.
    if (!m_leftUsers)
        m_leftUsers.emplace();
    return *m_leftUsers;
}

QSet<unsigned int> &TRVSDKHelper::participantSet()
{
    if (!m_participantSet)
        m_participantSet.emplace();
    return *m_participantSet;
}

QList<QVariant> &TRVSDKHelper::allUsers()
{
    if (!m_allUsers)
        m_allUsers.emplace();
    return *m_allUsers;
}

QList<QWidget *> TRVSDKHelper::confToolbarArray() const
{
    QList<QWidget *> out;
    // Widgets deleted since setConfToolbarArray read as null through their QPointer and are left
    // out.
    for (const auto &w : m_confToolbarArray)
        if (w)
            out << w.data();
    return out;
}

void TRVSDKHelper::setConfToolbarArray(const QList<QWidget *> &views)
{
    // Replaces the whole list; each widget is held through a QPointer, so its deletion is noticed
    // rather than dangling.
    m_confToolbarArray.clear();
    for (QWidget *w : views)
        m_confToolbarArray << QPointer<QWidget>(w);
}

// ---- HTTP ------------------------------------------------------------------------------------

void TRVSDKHelper::post(const QString &path, const QVariantMap &body, PostSuccess ok, PostFailure fail)
{
    // When a poster is installed, it handles every path with the same callbacks and defaultPost is
    // skipped.
    if (m_poster) {
        m_poster(path, body, std::move(ok), std::move(fail));
        return;
    }
    defaultPost(path, body, std::move(ok), std::move(fail));
}

void TRVSDKHelper::defaultPost(const QString &path, const QVariantMap &body, PostSuccess ok, PostFailure fail)
{
    // The catalogue's own operations go through the meeting service (its toasts and messages).
    using Op = void (*)(const QVariantMap &, TRVMeetingService::Response);
    // Built once; a path is found only on an exact match.
    static const QMap<QString, Op> catalogue{
        {QStringLiteral("message/hdAttendeeJoin"), &TRVMeetingService::requestHDJoinWithParams},
        {QStringLiteral("meeting/closeSubtitleAndSummary"), &TRVMeetingService::requestCloseSubtitleAndSummaryWithParams},
        {QStringLiteral("meeting/subtitleSettings"), &TRVMeetingService::requestSubtitlesSettingWithParams},
        {QStringLiteral("meeting/summarySettings"), &TRVMeetingService::requestSummarySettingWithParams},
        {QString::fromLatin1(kFraudDetectPath), &TRVMeetingService::requestFraudDetectWithParams},
        {QString::fromLatin1(kIgnoreFraudDetectPath), &TRVMeetingService::requestIgnoreFraudDetectWithParams},
    };
    if (const Op op = catalogue.value(path)) {
        // Only the presence of a model counts: any parsed reply goes to ok as a Code and Message
        // map, whatever the Code, and only a missing model goes to fail, with the service's
        // message as the error description.
        op(body, [ok, fail](bool flag, const QString &message, const std::optional<RequestModel> &model) {
            if (model) {
                if (ok)
                    ok(QVariantMap{{QStringLiteral("Code"), model->Code}, {QStringLiteral("Message"), model->message()}});
            } else if (fail) {
                TRVHttpError e;
                e.description = message;
                fail(e);
            }
            Q_UNUSED(flag);
        });
        return;
    }
    if (path == QLatin1String(kLiveUrlsPath)) {
        // The live API has its own base address, joined without a separator.
        const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
        // The config's liveApi is the base; without a config the base is empty.
        TRVUtilHttp::postInfo(
            body, config ? config->liveApi : QString(), path,
            [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { if (ok) ok(reply); },
            [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { if (fail) fail(error); });
        return;
    }
    // Every other path uses postInfo's default base address.
    TRVUtilHttp::postInfo(
        body, path, [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { if (ok) ok(reply); },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { if (fail) fail(error); });
}

QString TRVSDKHelper::currentToken() const
{
    // No signed-in user gives an empty token, which makes fechAudioInfo send nothing.
    const auto user = TRVLoginManager::sharedManager().userInfo();
    return user ? user->Token() : QString();
}

// ---- authorisation ---------------------------------------------------------------------------

void TRVSDKHelper::authorizeSDK()
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    // Without a config the SDK gets an empty domain.
    const QString domain = manager.configInfoModel() ? manager.configInfoModel()->domain : QString();
    m_sdk->setVexoDomain(domain);
    VexoSDKAuthService *auth = m_sdk->getAuthService();
    auth->setDelegate(this);
    const Bundle &bundle = Bundle::mainBundle();
    // The app key and secret come from the main bundle's info values; a refusal is only logged,
    // and the proxy steps below still run.
    const VexoSDKError err = auth->sdkAuth(bundle.infoValue(QStringLiteral("SDK_APP_KEY")).toString(),
                                           bundle.infoValue(QStringLiteral("SDK_APP_SECRET")).toString());
    if (err != VexoSDKError_Success)
        TRVLogs::logLevelError(QStringLiteral("sdkAuth refused: %1").arg(int(err)), TRVLogs::TagSDK);
    if (UserDefaults::standard().boolForKey(QString::fromLatin1(kUseProxyKey))) {
        const std::optional<TRVProxyInfo> stored = TRVProxyInfo::unarchive();
        // The SDK proxy is set only from a stored record, but the web-view proxy receives the
        // result even when nothing was stored.
        if (stored)
            setVexoProxy(*stored);
        setWebViewProxy(stored);
    }
}

void TRVSDKHelper::setVexoProxy(const TRVProxyInfo &info) { TRVClientProxy::setVexoProxy(info); }

void TRVSDKHelper::setWebViewProxy(const std::optional<TRVProxyInfo> &info)
{
    TRVClientProxy::setWebViewProxy(info);
    // The helper answers the protocol's challenges only while a web-view proxy is in use.
    if (info)
        CustomHTTPProtocol::setDelegate(this);
}

void TRVSDKHelper::customHTTPProtocolDidReceiveAuthenticationChallenge(CustomHTTPProtocol *protocol,
                                                                        const TRVAuthenticationChallenge &challenge)
{
    // Server trust is Qt's own verification on the web network; a server's 401 gets no
    // credential from the bridge.
    if (protocol)
        protocol->resolveAuthenticationChallenge(challenge, std::nullopt);
}

void TRVSDKHelper::onSSLCertVerifyNotification(VexoSDKSSLCertificateInfo *info)
{
    Q_UNUSED(info);  // unanswered: the certificate stays untrusted
}

void TRVSDKHelper::onVexoSDKAuthReturn(VexoSDKAuthError returnValue)
{
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    // The meeting delegates are set whatever the code, before the observers hear of it; only code
    // 0 goes on to apply the settings.
    meeting->setDelegate(this);
    meeting->getMeetingActionController()->setDelegate(this);
    const int code = int(returnValue);
    m_authObserves.forEach([code](QObject *o) {
        if (auto *a = dynamic_cast<TRVSDKAuthReturnObserver *>(o))
            a->onVexoSDKAuthReturn(code);
    });
    if (code != 0)
        return;
    applyAuthorisedSettings();
}

void TRVSDKHelper::applyAuthorisedSettings()
{
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    VexoSDKSettingService *settings = m_sdk->getSettingService();
    // 1. Recordings go to "NaRel" in the documents folder (the temporary folder without one).
    const QString documents = Paths::documentsDir();
    // Without a documents folder the recordings go straight into the temporary folder, with no
    // subfolder.
    const QString folder = documents.isEmpty() ? QDir::tempPath()
                                               : QDir(documents).filePath(QString::fromLatin1(kRecordingFolderName));
    settings->getRecordSetting()->setRecordingPath(folder);
    // 2. Own recording notifications.
    VexoSDKRecordController *record = meeting->getRecordController();
    record->setDelegate(this);
    record->requestCustomizedLocalRecordingNotification(true);
    // 3. - 8.
    settings->getRecordSetting()->chooseRecordingPathWhenMeetingEnd(false);
    settings->getGeneralSetting()->setCustomInviteURL(Bundle::mainBundle().infoValue(QString::fromLatin1(kInviteUrlInfoKey)).toString());
    meeting->getMeetingConfiguration()->setEnableGlobalShortcuts(true);
    meeting->getMeetingActionController()->actionMeetingWithCmd(4, 0, false);  // participants may unmute
    meeting->getMeetingConfiguration()->setHideChooseSaveRecordingFilePathWindow(true);
    meeting->getMeetingConfiguration()->setHideMainWindowMeetingInfo(true);
}

// ---- sign-in ---------------------------------------------------------------------------------

int TRVSDKHelper::sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe)
{
    // The SDK's error code as an int; the bridge port treats anything other than 0 as a refusal.
    return int(m_sdk->getAuthService()->login(email, password, rememberMe));
}

void TRVSDKHelper::firstSignInPerLanguage()
{
    // One UserDefaults flag per interface language: the first sign-in in a language sets its flag
    // and turns off video on joining; later sign-ins in that language return early.
    const QString language = TRVDevice::jsFommartLanguage();
    QString key;
    if (language == QLatin1String("zh-CN"))
        key = QStringLiteral("FirstInstall_CN");
    else if (language == QLatin1String("zh-TW"))
        key = QStringLiteral("FirstInstall_TW");
    else if (language == QLatin1String("en-US"))
        key = QStringLiteral("FirstInstall_US");
    else
        key = QString::fromLatin1(kFirstInstallOtherKey);
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.boolForKey(key))
        return;
    defaults.setBool(key, true);
    TRVLogs::logLevelInfo(QStringLiteral("onVexoSDKLogin:failReason:") + key, TRVLogs::TagError);
    m_sdk->getSettingService()->getVideoSetting()->disableVideoJoinMeeting(true);
}

void TRVSDKHelper::onVexoSDKLogin(VexoSDKLoginStatus loginStatus, const QString &reason)
{
    const int status = int(loginStatus);
    logSdk(QStringLiteral("onVexoSDKLogin:%1").arg(status));
    firstSignInPerLanguage();
    const QString account = TRVLoginManager::sharedManager().account();
    // Only statuses 1 and 2 are tracked, and only 2 carries the reason; observers get every
    // status.
    if (status == 1)
        TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(TrackingEventName::signInLatency, account,
                                                                    QStringLiteral("1"), QString(), QString()));
    else if (status == 2)
        TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(TrackingEventName::signInLatency, account,
                                                                    QStringLiteral("2"), QString(), reason));
    m_authObserves.forEach([&](QObject *o) {
        if (auto *l = dynamic_cast<TRVSDKLoginObserver *>(o))
            l->onVexoSDKLogin(status, reason);
    });
}

void TRVSDKHelper::onVexoSDKLogout()
{
    // Only entries of the auth list that implement the logout interface are told, and a log line
    // is written for each of them.
    m_authObserves.forEach([](QObject *o) {
        if (auto *l = dynamic_cast<TRVSDKLogoutObserver *>(o)) {
            logSdk(QStringLiteral("onVexoSDKLogout"));
            l->onVexoSDKLogout();
        }
    });
}

// ---- sign-out --------------------------------------------------------------------------------

void TRVSDKHelper::sdklogout()
{
    TRV_ASSERT_MAIN_THREAD();
    // The user's own choice, not a join's switch still standing.
    const bool muted = ownMuteMicJoin();
    // The result is dropped: sign-out goes ahead whether the option was saved or not.
    fechAudioInfo(muted, [](bool) {});
    // Cancelling first means repeated calls restart the 1000 ms wait and lead to a single
    // beginsdklogout.
    Scheduler::instance().cancel(m_logoutStep);
    m_logoutStep = Scheduler::instance().after(1000, this, [this] {
        m_logoutStep = 0;
        beginsdklogout();
    });
}

void TRVSDKHelper::fechAudioInfo(bool muteAudio, std::function<void(bool)> callBack)
{
    const QString token = currentToken();
    // Without a token nothing is posted and the callback is never called.
    if (token.isEmpty())
        return;
    const QVariantMap body{{QStringLiteral("Token"), token},
                           {QStringLiteral("MuteAudio"), muteAudio ? QStringLiteral("true") : QStringLiteral("false")}};
    post(QStringLiteral("user/setOption"), body,
         [callBack](const QVariant &reply) {
             // Only a readable Code 0 is done (null, false or 0.4 is not: the switch goes back).
             if (callBack)
                 callBack(RequestModel::isSuccess(reply));
         },
         [callBack](const TRVHttpError &) {
             // A transport failure reports false, the same as a reply without a readable Code 0.
             if (callBack)
                 callBack(false);
         });
}

void TRVSDKHelper::beginsdklogout()
{
    const unsigned int status = m_sdk->getMeetingService()->getMeetingStatus();
    // Outside a connecting or running meeting there is nothing to leave, so the SDK sign-out
    // happens at once.
    if (status != kStatusConnecting && status != kStatusInMeeting) {
        _sdkLogout();
        return;
    }
    const int cmd = myselfIsHost() ? 1 : 0;
    // The QPointer lets the stored wait do nothing if the helper is gone by the time it runs.
    QPointer<TRVSDKHelper> self(this);
    // One-shot: taken (and cleared) by the first status 7 or by the give-up timer.
    m_lougoutGroup = [self] {
        if (self)
            Scheduler::instance().async(self, [self] { self->_sdkLogout(); });
    };
    // A wait from an earlier call loses its timer here; a new one starts for kLogoutWaitLimitMs.
    Scheduler::instance().cancel(m_logoutGiveUp);
    m_logoutGiveUp = Scheduler::instance().after(kLogoutWaitLimitMs, this, [this] {
        m_logoutGiveUp = 0;
        // The wait was already taken by the status callback, so there is nothing left to give up
        // on.
        if (!m_lougoutGroup)
            return;
        // Integer division: the logged number is whole seconds.
        TRVLogs::logLevelError(QStringLiteral("The meeting did not end within %1 s: signing out anyway").arg(kLogoutWaitLimitMs / 1000),
                               TRVLogs::TagMeetingControl);
        releaseLogoutWait();
    });
    logSdk(QStringLiteral("In a meeting,leaveWithCmd:%1").arg(cmd));
    m_sdk->getMeetingService()->leaveMeetingWithCmd(cmd);
}

void TRVSDKHelper::releaseLogoutWait()
{
    if (!m_lougoutGroup)
        return;
    // Swapping clears the member before the wait runs, so a second release, from the status
    // callback or from the timer, finds it empty and returns.
    std::function<void()> wait;
    wait.swap(m_lougoutGroup);
    Scheduler::instance().cancel(m_logoutGiveUp);
    m_logoutGiveUp = 0;
    wait();
}

void TRVSDKHelper::_sdkLogout()
{
    const VexoSDKError code = m_sdk->getAuthService()->logout();
    logSdk(QStringLiteral("SDKLogoutError:%1").arg(int(code)));
    // Only a refused SDK sign-out calls _logout here; on success this method does nothing more.
    if (code != VexoSDKError_Success)
        _logout();
}

void TRVSDKHelper::_logout()
{
    TRVAppWindows &app = TRVAppWindows::instance();
    if (QWidget *current = app.currentWindow()) {
        // The current-window pointer is cleared before the window is closed.
        app.setCurrentWindow(nullptr);
        current->close();
    }
    if (m_detectionWC) {
        // The member is cleared before close is called, and the guarded copy is the one that is
        // closed.
        QPointer<QWidget> detection = m_detectionWC;
        m_detectionWC = nullptr;
        detection->close();
    }
    // A new sign-in window replaces whatever was just closed.
    app.creatWindow(app.newSignInWindow());
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    manager.setHasToken(false);
    // The session ends here too: no user record outlives a refused SDK sign-out.
    manager.setUserInfo(nullptr);
}

void TRVSDKHelper::sdkClear()
{
    VexoSDKMeetingService *meeting = m_sdk->getMeetingService();
    // Each delegate is cleared only while it still points at this helper, so a delegate set by
    // someone else stays in place.
    if (meeting->getMeetingActionController()->delegate() == this)
        meeting->getMeetingActionController()->setDelegate(nullptr);
    if (meeting->delegate() == this)
        meeting->setDelegate(nullptr);
}
