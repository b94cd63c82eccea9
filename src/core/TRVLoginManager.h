#pragma once
// The session hub every subsystem reads: the signed-in user record, the installed service
// configuration, the interface language, the sign-in delegate, the weakly held observers, and
// the session flags and values that other parts set and read. One instance per process.
// Everything here is used on the main thread.

#include "core/CloudRecord.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginDelegate.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVLoginPorts.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUpdateInfoModel.h"
#include "core/TRVUserInfo.h"
#include "platform/Scheduler.h"
#include "platform/WeakObserverList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

/// The pending wait for the first joiner of an instant meeting: started at a moment, released
/// once. The continuation runs at the first release only.
class TRVJoinWait
{
public:
    TRVJoinWait(qint64 startMs, std::function<void()> onRelease)
        : m_startMs(startMs), m_onRelease(std::move(onRelease))
    {
    }
    qint64 startMs() const { return m_startMs; }
    bool released() const { return m_released; }
    /// Runs the continuation the first time; false (and nothing runs) afterwards.
    bool release();

private:
    qint64 m_startMs;
    std::function<void()> m_onRelease;
    bool m_released = false;
};

class TRVLoginManager : public QObject
{
    Q_OBJECT
public:
    static TRVLoginManager &sharedManager();

    TRVLoginManager();
    ~TRVLoginManager() override;

    // ---- names ----
    static constexpr const char *kAuthenticationLogin = "AuthenticationLogin";  // identity check passed
    static constexpr const char *kHandContactToken = "handContactToken";        // contacts token expires
    static constexpr const char *kStorageUserInfoKey = "storageUserInfoKey";    // archived user record

    // ---- outside pieces (start-up installs them; tests replace them) ----
    using PostSuccess = std::function<void(const QVariant &reply)>;
    using PostFailure = std::function<void(const TRVHttpError &error)>;
    using Poster = std::function<void(const QVariantMap &body, const QString &path, PostSuccess, PostFailure)>;
    /// The HTTP transport of the session's requests; null restores TRVUtilHttp::postInfo.
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    /// The meeting SDK as the session uses it; null restores the direct SDK port.
    void setSdkPort(std::shared_ptr<TRVLoginSdkPort> port) { m_sdkPort = std::move(port); }
    TRVLoginSdkPort &sdkPort();

    // ---- sign-in ----
    /// Sets the SDK up once, then (every call) registers the observers and runs the authorisation.
    void initMeetingSDK();
    /// Starts a service sign-in; the outcome reaches the delegate. Ignored within 0.5 s of the
    /// previous attempt. False when nothing was started (no record, or ignored).
    bool loginWithInfo(std::shared_ptr<TRVLoginInfo> info);
    /// A started sign-in still owes its result (type 0 or 1); false again once it came or the
    /// overlay's cancel stopped the sign-in.
    bool signInUnderWay() const { return m_signInUnderWay; }
    /// Starts a sign-in with a one-time value from a meeting link.
    void loginWithVak(const QString &vak);
    /// The identity-check step: straight to sdkLogin, or wait (once) for "AuthenticationLogin".
    void loginWithVerifyRequired();
    /// Starts the SDK sign-in; the session is saved when the SDK reports success.
    void sdkLogin();
    /// Persists the session of the current user (flags, remembered account, user record).
    void saveLoginInfo();
    /// Archives the current user's record under `account` once the keychain has answered (queued
    /// keychain jobs: the main thread never waits for a keyring or its prompt), as the session
    /// stands then; nothing when that user's session has ended meanwhile.
    void archiveUserRecordLater(const QString &account);
    /// Reports a result to the delegate (type 1 also sends the finish event).
    void loginCallback(qint64 type, const TRVLoginCallbackInfo *result);
    /// The two sign-outs (1 s later: SDK sign-out, messaging sign-out, flags, archive).
    void logoutAndClearLogin();
    void logoutKeepingLoginFlag();
    /// The sign-out after a silent sign-in that did not reach the service: logoutAndClearLogin's
    /// steps, but the user-record archive stays for the next start to restore.
    void logoutKeepingStoredSession();
    /// Restores the archived user record into userInfo; true when one was restored.
    bool restoreUserInfo();

    // ---- SDK callbacks ----
    void onVexoSDKAuthReturn(int code);
    void onVexoSDKLogin(int status, const QString &reason);
    void onVexoSDKLogout();
    void onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason);
    void onUserJoin(const QList<unsigned int> &userIds);

    // ---- free-plan time (main thread) ----
    bool isFreePlanCounting() const { return m_notVipTimer != 0; }
    bool isWaitingForJoin() const { return m_instanceGroup && !m_instanceGroup->released(); }
    /// Whether a pending SDK sign-in will save the session on success (tests).
    bool isSavePending() const { return m_saveOnSdkLogin; }
    bool isWaitingForAuthentication() const { return m_authToken != 0; }
    bool hasPendingContactNotice() const { return m_contactNotice != 0; }

    // ---- records ----

    /// The request record of the latest sign-in attempt (null before the first).
    std::shared_ptr<TRVLoginInfo> loginInfo() const { return m_loginInfo; }
    void setLoginInfo(std::shared_ptr<TRVLoginInfo> info) { m_loginInfo = std::move(info); }
    /// The signed-in user; null when nobody is signed in.
    std::shared_ptr<TRVUserInfo> userInfo() const { return m_userInfo; }
    void setUserInfo(std::shared_ptr<TRVUserInfo> user);
    /// The configuration record; null until TRVGetConfig::readConfig() ran. Read-only to all but
    /// the configuration reader, installed once and never replaced (the pointer stays valid).
    const TRVConfigInfoModel *configInfoModel() const { return m_configInfoModel.get(); }
    /// The latest update-check result (null until the update check stores one).
    std::shared_ptr<TRVUpdateInfoModel> updateModel() const { return m_updateModel; }
    void setUpdateModel(std::shared_ptr<TRVUpdateInfoModel> model) { m_updateModel = std::move(model); }
    /// Cloud-recording options from the user-options query (null before it answered).
    std::shared_ptr<CloudRecord> cloudRecordModel() const { return m_cloudRecordModel; }
    void setCloudRecordModel(std::shared_ptr<CloudRecord> model) { m_cloudRecordModel = std::move(model); }

    // ---- delegate and observers (held weakly) ----

    /// The sign-in page that wants the results; null once its guard object is gone. `guard` is
    /// the QObject whose lifetime bounds the delegate (by default the delegate itself).
    TRVLoginDelegate *delegate() const { return m_delegateGuard ? m_delegate : nullptr; }
    void setDelegate(TRVLoginDelegate *delegate, QObject *guard = nullptr);
    /// Adds an observer (once); it drops out when its QObject is destroyed.
    bool addLoginObserver(TRVLoginDelegate *observer, QObject *guard = nullptr)
    {
        return m_observers.add(observer, guard);
    }
    void removeLoginObserver(TRVLoginDelegate *observer) { m_observers.remove(observer); }
    const WeakObserverList<TRVLoginDelegate> &observers() const { return m_observers; }

    // ---- texts ----

    QString account() const { return m_account; }
    void setAccount(const QString &v) { m_account = v; }
    QString language() const { return m_language; }
    void setLanguage(const QString &language) { m_language = language; }
    QString webIM() const { return m_webIM; }
    void setWebIM(const QString &v) { m_webIM = v; }
    QString ip() const { return m_ip; }
    void setIp(const QString &v) { m_ip = v; }

    // ---- flags ----

    bool allowLogin() const { return m_allowLogin; }
    void setAllowLogin(bool v) { m_allowLogin = v; }
    bool hasToken() const { return m_hasToken; }
    void setHasToken(bool v) { m_hasToken = v; }
    bool isSDKLoginSuccess() const { return m_isSDKLoginSuccess; }
    void setIsSDKLoginSuccess(bool v) { m_isSDKLoginSuccess = v; }
    bool isShare() const { return m_isShare; }
    void setIsShare(bool v) { m_isShare = v; }
    bool isCancleLogin() const { return m_isCancleLogin; }
    void setIsCancleLogin(bool v) { m_isCancleLogin = v; }
    bool OpenVideoWatermark() const { return m_OpenVideoWatermark; }
    void setOpenVideoWatermark(bool v) { m_OpenVideoWatermark = v; }
    bool EnableReportIp() const { return m_EnableReportIp; }
    void setEnableReportIp(bool v) { m_EnableReportIp = v; }
    bool isOverseas() const { return m_isOverseas; }
    void setIsOverseas(bool v) { m_isOverseas = v; }
    bool AuthorizeAMiner() const { return m_AuthorizeAMiner; }
    void setAuthorizeAMiner(bool v) { m_AuthorizeAMiner = v; }
    bool leaveCurrentView() const { return m_leaveCurrentView; }
    void setLeaveCurrentView(bool v) { m_leaveCurrentView = v; }

    // ---- numbers ----

    qint64 VexoId() const { return m_VexoId; }
    void setVexoId(qint64 v) { m_VexoId = v; }
    qint64 appStartTime() const { return m_appStartTime; }  // seconds since 1970
    void setAppStartTime(qint64 v) { m_appStartTime = v; }
    qint64 FraudDetect() const { return m_FraudDetect; }
    void setFraudDetect(qint64 v) { m_FraudDetect = v; }

    // ---- the sign-in request in flight ----

    /// How the running sign-in request (the service request of loginWithInfo / loginWithVak) is
    /// stopped: the sign-in installs it when it sends the request and clears it (empty) when the
    /// request ends. Only that request: other requests in flight are never touched.
    void setLoginTaskCancel(std::function<void()> cancel) { m_loginTaskCancel = std::move(cancel); }
    bool hasLoginTask() const { return bool(m_loginTaskCancel); }
    /// Stops the sign-in request in flight, if any (true when there was one). The request's
    /// failure block never runs inside this call: the stop happens on the next turn of the main
    /// queue, so a caller that sets isCancleLogin right after is seen by that failure block.
    bool cancelLoginTask();

    // ---- free-plan countdown state ----

    /// The running countdown's scheduler task, 0 when none runs.
    Scheduler::TaskId notVipTimer() const { return m_notVipTimer; }
    void setNotVipTimer(Scheduler::TaskId id) { m_notVipTimer = id; }
    /// The pending wait for the first joiner of an instant meeting, or null.
    std::shared_ptr<TRVJoinWait> instanceGroup() const { return m_instanceGroup; }
    void setInstanceGroup(std::shared_ptr<TRVJoinWait> wait) { m_instanceGroup = std::move(wait); }

private:
    friend class TRVGetConfig;
    void setConfigInfoModel(const TRVConfigInfoModel &model);

    /// Sends a request; returns what stops it (empty when the transport cannot stop it).
    std::function<void()> post(const QVariantMap &body, const QString &path, PostSuccess ok, PostFailure fail);
    /// Sends the sign-in request of attempt `attempt` and keeps its stop for cancelLoginTask()
    /// until it ends.
    void postSignIn(const QVariantMap &body, const QString &path, quint64 attempt, PostSuccess ok, PostFailure fail);
    void handleLoginReply(const QVariant &reply, quint64 attempt);
    void handleLoginFailure(const TRVHttpError &error);
    void handleVakReply(const QVariant &reply, const QJsonObject &body);
    void reportFailure(qint64 code, const QString &msg, const QJsonValue &data, bool withData);
    void scheduleContactNotice();
    void queryPrivilege();
    void dropAuthenticationWait();
    void cancelContactNotice();
    void logout(bool clearLoginFlag, bool dropStoredSession = true);
    void _fetchCanjoinmeetingTime(std::function<void()> whenKnown = {});
    void _startNotVipTimer();
    void _stopNotVipTimer();
    void _notVipTimerFireMethod();
    void _doOnTrialUserTimeChange(qint64 type, qint64 time);

    Poster m_poster;
    std::shared_ptr<TRVLoginSdkPort> m_sdkPort;
    bool m_sdkSetUp = false;
    quint64 m_attempt = 0;
    quint64 m_authToken = 0;
    Scheduler::TaskId m_contactNotice = 0;
    Scheduler::TaskId m_allowLoginReset = 0;
    bool m_saveOnSdkLogin = false;
    bool m_lastWasVak = false;
    bool m_questionOpen = false;

    std::shared_ptr<TRVLoginInfo> m_loginInfo;
    WeakObserverList<TRVLoginDelegate> m_observers;
    Scheduler::TaskId m_notVipTimer = 0;
    std::shared_ptr<TRVJoinWait> m_instanceGroup;
    bool m_allowLogin = false;
    std::shared_ptr<TRVUserInfo> m_userInfo;
    QString m_account;
    TRVLoginDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    QString m_language;
    QString m_webIM;
    std::shared_ptr<TRVUpdateInfoModel> m_updateModel;
    std::unique_ptr<TRVConfigInfoModel> m_configInfoModel;
    bool m_hasToken = false;
    bool m_isSDKLoginSuccess = false;
    qint64 m_VexoId = 0;
    bool m_isShare = false;
    bool m_isCancleLogin = false;
    bool m_signInUnderWay = false;
    std::shared_ptr<CloudRecord> m_cloudRecordModel;
    bool m_OpenVideoWatermark = false;
    qint64 m_appStartTime = 0;
    qint64 m_FraudDetect = 0;
    bool m_EnableReportIp = false;
    bool m_isOverseas = false;
    QString m_ip;
    bool m_AuthorizeAMiner = false;
    bool m_leaveCurrentView = false;
    std::function<void()> m_loginTaskCancel;
};
