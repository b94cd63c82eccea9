// Sign-in and sign-out of the session manager. Everything runs on the main thread: the HTTP
// client calls its handlers there, the SDK port forwards the SDK's callbacks there, and the
// scheduled steps go through the Scheduler.

#include "core/TRVLoginManager.h"

#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/LogRedaction.h"
#include "core/TRVLoginSdkDirect.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "core/Tracking.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kCancelledReply = QStringLiteral("登录请求回调，检测登录被取消了");
const QString kCancelledFailure = QStringLiteral("登录失败回调，检测登录被取消了");
constexpr qint64 kLoginGuardMs = 500;
constexpr qint64 kLogoutDelayMs = 1000;

void logRecordInfo(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagUserRecord); }

/// The reply's code; a missing or unreadable one is the failure RequestModel::kNoCode.
qint64 replyCode(const QVariantMap &reply) { return RequestModel::codeOf(reply).value_or(RequestModel::kNoCode); }

/// The reply's message; for a reply without a readable Code, the service's text or else the
/// transport's (it is a failure either way).
QString replyText(const QVariant &reply)
{
    if (!RequestModel::codeOf(reply))
        return TRVMeetingService::unreadableReplyText(reply);
    return reply.toMap().value(QStringLiteral("Message")).toString();
}

QJsonValue replyData(const QVariantMap &reply)
{
    return QJsonValue::fromVariant(reply.value(QStringLiteral("Data")));
}

}  // namespace

TRVLoginSdkPort &TRVLoginManager::sdkPort()
{
    if (!m_sdkPort)
        m_sdkPort = std::make_shared<TRVLoginSdkDirect>();
    return *m_sdkPort;
}

std::function<void()> TRVLoginManager::post(const QVariantMap &body, const QString &path, PostSuccess ok, PostFailure fail)
{
    if (m_poster) {
        m_poster(body, path, std::move(ok), std::move(fail));
        return {};
    }
    const std::weak_ptr<TRVHttpTask> task = TRVUtilHttp::postInfo(
        body, path, [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { if (ok) ok(reply); },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { if (fail) fail(error); });
    return [task] {
        if (auto t = task.lock())
            t->cancel();
    };
}

void TRVLoginManager::postSignIn(const QVariantMap &body, const QString &path, quint64 attempt, PostSuccess ok,
                                 PostFailure fail)
{
    // The stop belongs to this attempt: a reply or failure of it forgets the stop, unless a newer
    // attempt has put its own in place.
    auto ended = [this, attempt] {
        if (attempt == m_attempt)
            m_loginTaskCancel = nullptr;
    };
    setLoginTaskCancel(post(
        body, path,
        [ended, ok = std::move(ok)](const QVariant &reply) {
            ended();
            if (ok)
                ok(reply);
        },
        [ended, fail = std::move(fail)](const TRVHttpError &error) {
            ended();
            if (fail)
                fail(error);
        }));
}

// ---------------------------------------------------------------------------------------------
void TRVLoginManager::initMeetingSDK()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_sdkSetUp) {
        m_sdkSetUp = true;
        sdkPort().setUpSDK();
    }
    sdkPort().addObservers(this);
    sdkPort().authorizeSDK();
}

bool TRVLoginManager::loginWithInfo(std::shared_ptr<TRVLoginInfo> info)
{
    TRV_ASSERT_MAIN_THREAD();
    logRecordInfo(QStringLiteral("loginWithInfo"));
    if (!info)
        return false;
    if (m_allowLogin) {
        logRecordInfo(QStringLiteral("loginWithInfo: within 0.5 s of the previous sign-in, ignored"));
        return false;
    }
    m_allowLogin = true;
    m_signInUnderWay = true;
    Scheduler::instance().cancel(m_allowLoginReset);
    m_allowLoginReset = Scheduler::instance().after(kLoginGuardMs, this, [this] {
        m_allowLoginReset = 0;
        m_allowLogin = false;
    });
    // A new attempt ends whatever the previous one left waiting.
    dropAuthenticationWait();
    cancelContactNotice();
    m_saveOnSdkLogin = false;
    const quint64 attempt = ++m_attempt;

    m_loginInfo = info;
    m_account = info->account;
    // An SMS code sent with this sign-in is hidden by value in the logs.
    if (info->loginType != TRVLoginInfo::Password)
        TRVLogs::setSessionSecret(TRVLogs::Secret::SmsCode, info->access);
    TrackingRepo::shared().trackEvent(StartActionTrackingEvent(TrackingEventName::signInLatency, info->account));
    if (TRVLogs::wouldLog(TRVLogs::TagUserRecord))
        TRVLogs::logLevelInfo(QStringLiteral("loginInfo_name:%1_type:%2")
                                  .arg(LogRedaction::describe(QVariantMap{{QStringLiteral("mobile"), info->account}}))
                                  .arg(info->loginType),
                              TRVLogs::TagUserRecord);
    postSignIn(info->requestInfo().toVariantMap(), info->requestUrl(), attempt,
               [this, attempt](const QVariant &reply) { handleLoginReply(reply, attempt); },
               [this](const TRVHttpError &error) { handleLoginFailure(error); });
    return true;
}

void TRVLoginManager::reportFailure(qint64 code, const QString &msg, const QJsonValue &data, bool withData)
{
    TRVLoginCallbackInfo result(code, msg);
    if (withData && data.isObject())
        result.data = data.toObject();
    loginCallback(1, &result);
}

void TRVLoginManager::handleLoginReply(const QVariant &replyValue, quint64 attempt)
{
    if (m_isCancleLogin) {
        logRecordInfo(kCancelledReply);
        return;
    }
    const QVariantMap reply = replyValue.toMap();
    const qint64 code = replyCode(reply);
    // Code and message only: the reply's protected block and its key ("Options", "CId") would
    // let anyone holding the log read the session token.
    logRecordInfo(QStringLiteral("loginCallback:Code=%1 Message=%2").arg(code).arg(reply.value(QStringLiteral("Message")).toString()));
    const QString message = replyText(replyValue);
    if (code != 0) {
        HostStorage::setHasLogined(false);
        reportFailure(code, message, replyData(reply), true);
        return;
    }
    const QJsonObject request = m_loginInfo ? m_loginInfo->requestInfo() : QJsonObject();
    const std::optional<QJsonObject> plain =
        TRVUserInfo::decryptRequestInfo(request, replyData(reply), m_loginInfo ? m_loginInfo->account : QString());
    std::optional<TRVUserInfo> user;
    if (plain)
        user = TRVUserInfo::fromJSON(plain->value(QStringLiteral("Data")));
    if (!user) {
        HostStorage::setHasLogined(false);
        reportFailure(0, message, replyData(reply), true);
        logRecordInfo(QStringLiteral("AutoLoginDecryptFailure"));
        return;
    }
    setUserInfo(std::make_shared<TRVUserInfo>(*user));
    m_lastWasVak = false;

    if (m_userInfo->KickingConfirm) {
        if (m_questionOpen) {
            // A question is already on screen (this reply arrived inside its nested loop): it
            // cannot ask again, so this take-over counts as declined.
            logRecordInfo(QStringLiteral("signed-in-elsewhere question already open; take-over declined"));
            setUserInfo(nullptr);
            loginCallback(2, nullptr);
            return;
        }
        bool confirmed = false;
        m_questionOpen = true;
        const std::shared_ptr<TRVUserInfo> asked = m_userInfo;
        TRVLoginUiHooks::askKickingConfirm([&confirmed] { confirmed = true; });
        m_questionOpen = false;
        // The question ran a nested event loop: go on only if this attempt is still the current
        // one and its user still signed in.
        const bool current = attempt == m_attempt && m_userInfo == asked;
        if (confirmed && current)
            loginWithVerifyRequired();
        if (!confirmed && current) {
            // Declined: the user did not take over, so nothing of this sign-in remains.
            setUserInfo(nullptr);
        }
        loginCallback(2, nullptr);
        if (!confirmed || !current)
            return;
    } else {
        loginWithVerifyRequired();
    }
    if (!m_userInfo)
        return;
    scheduleContactNotice();
    queryPrivilege();
}

void TRVLoginManager::handleLoginFailure(const TRVHttpError &error)
{
    if (m_isCancleLogin) {
        logRecordInfo(kCancelledReply);
        return;
    }
    HostStorage::setHasLogined(false);
    TRVLogs::logLevelError(QStringLiteral("LoginError:%1 %2").arg(error.code).arg(error.description), TRVLogs::TagUserRecord);
    // One finish event (sent by loginCallback) per failure.
    const TRVLoginCallbackInfo result = TRVLoginCallbackInfo::transport(error.code, TRVMeetingService::failureText(error));
    loginCallback(1, &result);
}

void TRVLoginManager::scheduleContactNotice()
{
    cancelContactNotice();
    const qint64 delaySeconds = qMax<qint64>(0, m_userInfo->ContactExpires - TRVUtil::getTimeInterval());
    m_contactNotice = Scheduler::instance().after(delaySeconds * 1000, this, [this] {
        m_contactNotice = 0;
        logRecordInfo(QStringLiteral("定时任务触发刷新账户中心token"));
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kHandContactToken));
    });
}

void TRVLoginManager::cancelContactNotice()
{
    if (m_contactNotice)
        Scheduler::instance().cancel(m_contactNotice);
    m_contactNotice = 0;
}

void TRVLoginManager::queryPrivilege()
{
    const std::shared_ptr<TRVUserInfo> user = m_userInfo;
    QPointer<TRVLoginManager> self(this);
    post(QVariantMap{{QStringLiteral("Token"), user->Token()}}, QStringLiteral("user/getPrivilege"),
         [self, user](const QVariant &replyValue) {
             if (!self)
                 return;
             const QVariantMap reply = replyValue.toMap();
             if (replyCode(reply) != 0)
                 return;
             // The current record: the reply may arrive after a new sign-in replaced it.
             const std::shared_ptr<TRVUserInfo> current = self->userInfo();
             if (!current || current != user)
                 return;
             const QVariantMap data = reply.value(QStringLiteral("Data")).toMap();
             current->CmrSummary = data.value(QStringLiteral("CmrSummary")).toBool();
             current->RealTimeTranscription = data.value(QStringLiteral("RealTimeTranscription")).toBool();
             current->AMiner = data.value(QStringLiteral("AMiner")).toBool();
         },
         [](const TRVHttpError &error) {
             TRVLogs::logLevelInfo(QStringLiteral("getPrivilege failed: %1").arg(error.code), TRVLogs::TagUserRecord);
         });
}

void TRVLoginManager::loginWithVerifyRequired()
{
    if (!m_userInfo)
        return;
    if (!m_userInfo->IDVerifyRequired) {
        sdkLogin();
        return;
    }
    // Observed once: the first posting continues this sign-in; the wait also ends with a new
    // attempt or a sign-out.
    dropAuthenticationWait();
    m_authToken = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kAuthenticationLogin),
        [this](const Notification &) {
            dropAuthenticationWait();
            sdkLogin();
        },
        this);
    TRVLoginCallbackInfo result(0, QString(""));
    loginCallback(3, &result);
}

void TRVLoginManager::dropAuthenticationWait()
{
    if (m_authToken)
        NotificationCenter::defaultCenter().removeObserver(m_authToken);
    m_authToken = 0;
}

void TRVLoginManager::sdkLogin()
{
    if (!m_userInfo) {
        logRecordInfo(QStringLiteral("sdkLogin without a user record"));
        return;
    }
    // Saved only when this SDK sign-in succeeds (onVexoSDKLogin status 1).
    m_saveOnSdkLogin = true;
    if (m_userInfo->IsTrial)
        _fetchCanjoinmeetingTime();
    sdkPort().sdkLoginWithEmail(m_userInfo->Email, m_userInfo->imToken(), false);
}

void TRVLoginManager::saveLoginInfo()
{
    if (!m_userInfo)
        return;
    HostStorage::setHasLogined(true);
    // A VAK sign-in keeps no request record of its own: the remembered account, password and
    // auto sign-in stay as they were.
    if (!m_lastWasVak && m_loginInfo && m_loginInfo->loginType == TRVLoginInfo::Password) {
        const bool remember = m_loginInfo->isRemember;
        HostStorage::setAutoLogin(remember);
        HostStorage::saveAccount(remember ? m_loginInfo->account : QString(""));
        HostStorage::saveLoginPwdLater(remember ? m_loginInfo->access : QString(""));
    }
    // The keychain steps are queued, not waited for: a locked keyring's prompt may stay open for
    // long, and the main window comes at once. The record is written when the keychain answers,
    // as it stands then, unless this user's session has ended by then (a sign-out meanwhile leaves
    // nothing behind).
    archiveUserRecordLater(HostStorage::fetchAccount());
    HostStorage::saveTermAndPolicy(true);
}

void TRVLoginManager::archiveUserRecordLater(const QString &account)
{
    if (!m_userInfo)
        return;
    QPointer<TRVLoginManager> self(this);
    const QString userId = m_userInfo->UserId;
    HostStorage::archiveUserRecordLater(account, [self, userId]() -> std::optional<QString> {
        if (!self || !self->m_userInfo || self->m_userInfo->UserId != userId)
            return std::nullopt;
        return QString::fromUtf8(QJsonDocument(self->m_userInfo->toJSONObject()).toJson(QJsonDocument::Compact));
    });
}

bool TRVLoginManager::restoreUserInfo()
{
    const std::optional<QString> json = HostStorage::unarchiveUserRecord(HostStorage::fetchAccount());
    if (!json || json->isEmpty())
        return false;
    const std::optional<TRVUserInfo> user = TRVUserInfo::fromJSON(QJsonDocument::fromJson(json->toUtf8()).object());
    if (!user)
        return false;
    setUserInfo(std::make_shared<TRVUserInfo>(*user));
    return true;
}

void TRVLoginManager::loginWithVak(const QString &vak)
{
    TRV_ASSERT_MAIN_THREAD();
    if (vak.isEmpty()) {
        logRecordInfo(QStringLiteral("vak is nil"));
        return;
    }
    dropAuthenticationWait();
    cancelContactNotice();
    m_saveOnSdkLogin = false;
    const quint64 attempt = ++m_attempt;
    QJsonObject body = TRVLoginInfo::commonBody();
    body.insert(QStringLiteral("VAK"), vak);
    postSignIn(body.toVariantMap(), QStringLiteral("auth/loginByVak"), attempt,
         [this, body](const QVariant &reply) { handleVakReply(reply, body); },
         [this](const TRVHttpError &error) {
             if (m_isCancleLogin) {
                 logRecordInfo(kCancelledFailure);
                 return;
             }
             const TRVLoginCallbackInfo result = TRVLoginCallbackInfo::transport(error.code, TRVMeetingService::failureText(error));
             loginCallback(1, &result);
         });
}

void TRVLoginManager::handleVakReply(const QVariant &replyValue, const QJsonObject &body)
{
    if (m_isCancleLogin) {
        logRecordInfo(kCancelledReply);
        return;
    }
    const QVariantMap reply = replyValue.toMap();
    const qint64 code = replyCode(reply);
    const QString message = replyText(replyValue);
    if (code != 0) {
        reportFailure(code, message, replyData(reply), true);
        return;
    }
    const std::optional<QJsonObject> plain = TRVUserInfo::decryptRequestInfo(body, replyData(reply));
    std::optional<TRVUserInfo> user;
    if (plain)
        user = TRVUserInfo::fromJSON(plain->value(QStringLiteral("Data")));
    if (!user) {
        reportFailure(0, message, replyData(reply), true);
        return;
    }
    setUserInfo(std::make_shared<TRVUserInfo>(*user));
    m_lastWasVak = true;
    sdkLogin();
}

void TRVLoginManager::loginCallback(qint64 type, const TRVLoginCallbackInfo *result)
{
    if (type == 0 || type == 1)
        m_signInUnderWay = false;
    if (type == 1) {
        TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(
            TrackingEventName::signInLatency, m_account, QStringLiteral("2"),
            result ? QString::number(result->code) : QString(""),
            result && !result->transportFailure ? result->msg : QString("")));
    }
    if (TRVLoginDelegate *d = delegate())
        d->onLoginReturn(type, result);
}

// ---------------------------------------------------------------------------------------------
void TRVLoginManager::onVexoSDKAuthReturn(int code)
{
    TRVLogs::logLevelInfo(QStringLiteral("onVexoSDKAuthReturn sdkAuthReturn:%1%2")
                              .arg(code)
                              .arg(code == 0 ? QStringLiteral(" (authorised)") : QStringLiteral(" (not authorised)")),
                          TRVLogs::TagSDK);
    if (code == 0)
        return;
    if (TRVLoginDelegate *d = delegate())
        d->onVexoSDKAuthReturn(code);
}

void TRVLoginManager::onVexoSDKLogin(int status, const QString &reason)
{
    TRVLogs::logLevelInfo(QStringLiteral("onVexoSDKLogin sdkLoginStatus:%1Reason:%2").arg(status).arg(reason), TRVLogs::TagSDK);
    if (!m_userInfo) {
        logRecordInfo(QStringLiteral("sdkAutoLoginFailure after authed"));
        return;
    }
    if (status == 1) {
        m_isSDKLoginSuccess = true;
        if (m_saveOnSdkLogin) {
            m_saveOnSdkLogin = false;
            saveLoginInfo();
        }
        loginCallback(0, nullptr);
    } else if (status == 2) {
        // Nothing was saved: the next launch has no session to restore.
        m_saveOnSdkLogin = false;
        loginCallback(1, nullptr);
    }
}

void TRVLoginManager::onVexoSDKLogout()
{
    logRecordInfo(QStringLiteral("onVexoSDKLogout"));
    TRVLoginUiHooks::logoutIM();
    const std::shared_ptr<TRVUserInfo> user = m_userInfo;
    if (user && !user->UserId.isEmpty() && !user->Token().isEmpty()) {
        post(QVariantMap{{QStringLiteral("Platform"), 3},
                         {QStringLiteral("mobile"), user->UserId},
                         {QStringLiteral("Token"), user->Token()}},
             QStringLiteral("user/offline"),
             [](const QVariant &reply) {
                 if (TRVLogs::wouldLog(TRVLogs::TagUserRecord))
                     logRecordInfo(QStringLiteral("logoutResponde:") + LogRedaction::describe(reply));
             },
             [](const TRVHttpError &error) { logRecordInfo(QStringLiteral("logoutError:%1").arg(error.code)); });
    }
    // The countdown and the join wait end before the record they count goes.
    _stopNotVipTimer();
    m_instanceGroup.reset();
    dropAuthenticationWait();
    cancelContactNotice();
    m_saveOnSdkLogin = false;
    m_isSDKLoginSuccess = false;
    setUserInfo(nullptr);
    m_observers.forEach([](TRVLoginDelegate *o) { o->onLogoutSuccess(); });
}

void TRVLoginManager::logoutAndClearLogin() { logout(true); }
void TRVLoginManager::logoutKeepingLoginFlag() { logout(false); }
void TRVLoginManager::logoutKeepingStoredSession() { logout(true, false); }

void TRVLoginManager::logout(bool clearLoginFlag, bool dropStoredSession)
{
    // A pending identity check or contacts-token notice belongs to the session that ends.
    dropAuthenticationWait();
    cancelContactNotice();
    m_observers.forEach([](TRVLoginDelegate *o) { o->onLogoutStarted(); });
    Scheduler::instance().after(kLogoutDelayMs, this, [this, clearLoginFlag, dropStoredSession] {
        sdkPort().sdklogout();
        TRVLoginUiHooks::logoutIM();
        CustomHTTPProtocol::dropSharedConnectionsWhenIdle();
        if (clearLoginFlag)
            HostStorage::setHasLogined(false);
        if (dropStoredSession)
            HostStorage::removeArchiveObjForKey(QString::fromLatin1(kStorageUserInfoKey));
        // The session's secret values end with it (a record still held registers its own again).
        TRVLogs::clearSessionSecrets();
    });
}
