// The engine's root: construction, queued delivery, the call preconditions, initialisation and
// the SDK's authorisation and account sign-in.

#include "platform/sdk/VexoSDKEngine.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"

namespace {
// Compares the UTF-8 bytes. Unequal lengths return false at once; otherwise every byte pair is
// XORed into diff with no early exit. For example "ab" against "ac" leaves diff 0x01, so the
// result is false.
bool sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}
}  // namespace

// Each service gets a reference to this engine, so the engine must outlive the services it
// creates.
VexoSDKEngine::VexoSDKEngine()
    : m_auth(new VexoSDKAuthService(*this)), m_meeting(new VexoSDKMeetingService(*this)),
      m_setting(new VexoSDKSettingService(*this)), m_network(new VexoSDKNetworkService(*this))
{
    // Both directions of every component start at Good until setConnectionQuality changes them.
    for (auto &c : m_quality)
        c[0] = c[1] = VexoSDKConnectionQuality_Good;
    const QVariant demo = Bundle::mainBundle().infoValue(QStringLiteral("SDK_DEMO_MODE"));
    // The Info setting or the environment variable can turn demo mode on; the driver's setDemoMode
    // may later overwrite it.
    m_script.demoMode = demo.toBool() || qEnvironmentVariableIntValue("TALVORINE_SDK_DEMO") == 1;
}

VexoSDKEngine::~VexoSDKEngine()
{
    // Deletes only the windows the engine still points at.
    if (m_window)
        delete m_window.data();
    if (m_settingWindow)
        delete m_settingWindow.data();
}

// ---- delivery ----
void VexoSDKEngine::post(std::function<void()> fn) { Scheduler::instance().async(this, std::move(fn)); }

void VexoSDKEngine::postAfter(qint64 ms, std::function<void()> fn)
{
    Scheduler::instance().after(ms, this, std::move(fn));
}

void VexoSDKEngine::meetingStep(qint64 ms, std::function<void()> fn)
{
    // Captures the meeting sequence now; if m_meetingSeq changes before the delay ends, the step
    // is dropped silently. For example, a step scheduled at 4 does not run once the sequence is 5.
    const quint64 seq = m_meetingSeq;
    postAfter(ms, [this, seq, fn = std::move(fn)] {
        if (seq == m_meetingSeq)
            fn();
    });
}

void VexoSDKEngine::log(const QString &line) const
{
    // Logging only happens after enableDefaultLog(true).
    if (m_defaultLog)
        TRVLogs::logLevelInfo(QStringLiteral("VexoSDK: ") + line, TRVLogs::TagSDK);
}

// ---- preconditions ----
std::optional<int> VexoSDKEngine::takeForcedError(const QString &call)
{
    auto once = m_script.forcedErrorsOnce.find(call);
    if (once != m_script.forcedErrorsOnce.end()) {
        const int code = once.value();
        // A one-shot failure is removed as it is taken, so it affects exactly one call.
        m_script.forcedErrorsOnce.erase(once);
        return code;
    }
    auto it = m_script.forcedErrors.constFind(call);
    if (it != m_script.forcedErrors.constEnd())
        return it.value();
    return std::nullopt;
}

VexoSDKError VexoSDKEngine::require(const char *call, Needs needs)
{
    TRV_ASSERT_MAIN_THREAD();
    // Once kCallLogLimit entries exist, the oldest is dropped before appending, keeping the log at
    // the limit.
    if (m_callLog.size() >= kCallLogLimit)
        m_callLog.removeFirst();
    // The call is logged before any failure or precondition check, so rejected calls still appear
    // in callLog.
    m_callLog << QString::fromLatin1(call);
    // A forced code is returned instead of running the precondition checks at all.
    if (auto forced = takeForcedError(QString::fromLatin1(call)))
        return static_cast<VexoSDKError>(*forced);
    return require(needs);
}

VexoSDKError VexoSDKEngine::require(const char *call, Needs needs, unsigned int userID, VexoSDKUserInfoPtr &target)
{
    if (auto rc = require(call, needs))
        return rc;
    // target is assigned before the Guest check, so it is already set when InvalidParameter is
    // returned.
    target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    // Guest calls may not aim at the own participant or at the host.
    if ((needs & Guest) && (target->m_self || target->m_role == VexoSDKUserRole_Host))
        return VexoSDKError_InvalidParameter;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::require(Needs needs) const
{
    TRV_ASSERT_MAIN_THREAD();
    // The order of checks decides which error wins. For example, a Webinar call before
    // initialisation returns Uninit, not WrongUsage. Authorized also requires initialisation.
    if (((needs & Initialized) && !m_initialized) || ((needs & Authorized) && !(m_initialized && m_authorized)))
        return VexoSDKError_Uninit;
    if ((needs & LoggedIn) && !m_loggedIn)
        return VexoSDKError_NotLoggedIn;
    // InMeeting and Webinar both need an active meeting; Webinar additionally needs m_webinar.
    if (((needs & NoMeeting) && busy()) || ((needs & (InMeeting | Webinar)) && !inMeeting())
        || ((needs & Webinar) && !m_webinar))
        return VexoSDKError_WrongUsage;
    if (((needs & Privileged) && !privileged()) || ((needs & Host) && !selfIsHost()))
        return VexoSDKError_NoPermission;
    return VexoSDKError_Success;
}

// ---- delegates ----
VexoSDKAuthDelegate *VexoSDKEngine::delegateOf(VexoSDKAuthDelegate *) const { return m_auth->delegate(); }
// The pointer argument is only a type tag that selects the overload; its value is never read.
VexoSDKMeetingServiceDelegate *VexoSDKEngine::delegateOf(VexoSDKMeetingServiceDelegate *) const
{
    return m_meeting->delegate();
}
VexoSDKMeetingActionControllerDelegate *VexoSDKEngine::delegateOf(VexoSDKMeetingActionControllerDelegate *) const
{
    return m_meeting->getMeetingActionController()->delegate();
}
VexoSDKASControllerDelegate *VexoSDKEngine::delegateOf(VexoSDKASControllerDelegate *) const
{
    return m_meeting->getASController()->delegate();
}
VexoSDKMeetingRecordDelegate *VexoSDKEngine::delegateOf(VexoSDKMeetingRecordDelegate *) const
{
    return m_meeting->getRecordController()->delegate();
}
VexoSDKWaitingRoomDelegate *VexoSDKEngine::delegateOf(VexoSDKWaitingRoomDelegate *) const
{
    return m_meeting->getWaitingRoomController()->delegate();
}
VexoSDKWebinarControllerDelegate *VexoSDKEngine::delegateOf(VexoSDKWebinarControllerDelegate *) const
{
    return m_meeting->getWebinarController()->delegate();
}
VexoSDKLiveStreamHelperDelegate *VexoSDKEngine::delegateOf(VexoSDKLiveStreamHelperDelegate *) const
{
    return m_meeting->getLiveStreamHelper()->delegate();
}
VexoSDKH323HelperDelegate *VexoSDKEngine::delegateOf(VexoSDKH323HelperDelegate *) const
{
    return m_meeting->getH323Helper()->delegate();
}
VexoSDKMeetingUIControllerDelegate *VexoSDKEngine::delegateOf(VexoSDKMeetingUIControllerDelegate *) const
{
    return m_meeting->getMeetingUIController()->delegate();
}
VexoSDKNetworkSeviceDelegate *VexoSDKEngine::delegateOf(VexoSDKNetworkSeviceDelegate *) const
{
    return m_network->delegate();
}

// ---- root ----
VexoSDKError VexoSDKEngine::initSDK(bool customizedUI)
{
    if (auto rc = require("initSDK"))
        return rc;
    // customizedUI has no effect.
    Q_UNUSED(customizedUI);
    m_initialized = true;
    log(QStringLiteral("initSDK"));
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::enableDefaultLog(bool enable, int fileSizeMB)
{
    if (auto rc = require("enableDefaultLog"))
        return rc;
    // A negative size is rejected before either field changes.
    if (fileSizeMB < 0)
        return VexoSDKError_InvalidParameter;
    m_defaultLog = enable;
    m_logSizeMB = fileSizeMB;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setDomain(const QString &domain)
{
    if (auto rc = require("setVexoDomain"))
        return rc;
    // Surrounding whitespace is stripped before storing.
    m_domain = domain.trimmed();
    return VexoSDKError_Success;
}

// ---- auth ----
VexoSDKError VexoSDKEngine::sdkAuth(const QString &key, const QString &secret)
{
    if (auto rc = require("sdkAuth", Initialized))
        return rc;
    int result;
    // The result is decided at call time, so script changes made before the delayed callback do
    // not alter it.
    if (m_script.authResult) {
        result = *m_script.authResult;
    } else if (key.isEmpty() || secret.isEmpty()) {
        result = VexoSDKAuthError_KeyOrSecretEmpty;
    } else {
        const Bundle &bundle = Bundle::mainBundle();
        // An empty script value falls back to the Info setting. If both sources are empty, the
        // check fails with KeyOrSecretWrong rather than accepting anything.
        const QString wantKey = m_script.validAppKey.isEmpty()
                                    ? bundle.infoValue(QStringLiteral("SDK_APP_KEY")).toString()
                                    : m_script.validAppKey;
        const QString wantSecret = m_script.validAppSecret.isEmpty()
                                       ? bundle.infoValue(QStringLiteral("SDK_APP_SECRET")).toString()
                                       : m_script.validAppSecret;
        const bool ok = !wantKey.isEmpty() && !wantSecret.isEmpty() && sameSecret(key, wantKey)
                        && sameSecret(secret, wantSecret);
        result = ok ? VexoSDKAuthError_Success : VexoSDKAuthError_KeyOrSecretWrong;
    }
    log(QStringLiteral("sdkAuth requested"));
    postAfter(300, [this, result] {
        // m_authorized changes only when the callback fires, 300 ms later. Until then, calls
        // needing Authorized (such as login) return Uninit.
        m_authorized = result == VexoSDKAuthError_Success;
        log(QStringLiteral("onVexoSDKAuthReturn %1").arg(result));
        notifyNow(&VexoSDKAuthDelegate::onVexoSDKAuthReturn, static_cast<VexoSDKAuthError>(result));
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::login(const QString &email, const QString &password, bool rememberMe)
{
    if (auto rc = require("login", Authorized))
        return rc;
    Q_UNUSED(rememberMe);
    int status = VexoSDKLoginStatus_Success;
    QString reason;
    const QString account = email.trimmed();
    if (m_script.loginResult) {
        status = m_script.loginResult->first;
        reason = m_script.loginResult->second;
    } else if (account.isEmpty() || password.isEmpty()
               || (!m_script.accounts.isEmpty()
                   && !(m_script.accounts.contains(account) && sameSecret(m_script.accounts.value(account), password)))) {
        status = VexoSDKLoginStatus_Failed;
        reason = QStringLiteral("Incorrect account or password");
    }
    postAfter(400, [this, status, reason, account] {
        // The sign-in state changes only on delivery, 400 ms later, and only on success; a failed
        // attempt leaves an earlier sign-in in place.
        if (status == VexoSDKLoginStatus_Success) {
            m_loggedIn = true;
            m_accountEmail = account;
        }
        log(QStringLiteral("onVexoSDKLogin %1").arg(status));
        notifyNow(&VexoSDKAuthDelegate::onVexoSDKLogin, static_cast<VexoSDKLoginStatus>(status), reason);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::logout()
{
    if (auto rc = require("logout", LoggedIn | NoMeeting))
        return rc;
    // State is cleared immediately, and the callback follows 100 ms later. Calls needing LoggedIn
    // therefore fail before onVexoSDKLogout arrives.
    m_loggedIn = false;
    m_accountEmail.clear();
    postAfter(100, [this] {
        log(QStringLiteral("onVexoSDKLogout"));
        notifyNow(&VexoSDKAuthDelegate::onVexoSDKLogout);
    });
    return VexoSDKError_Success;
}
