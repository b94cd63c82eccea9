#include "platform/sdk/VexoSDKEngine.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {
constexpr int kMaxChats = 500;
constexpr int kMaxQuestions = 500;
constexpr int kMaxCallouts = 100;
constexpr int kMaxParticipants = 1000;
constexpr int kMaxPendingRequests = 8;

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

QString safeFileStem(const QString &topic)
{
    QString s = topic;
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
}  // namespace

// ---- requests handed to the network delegate ----
class VexoSDKProxyRequest final : public VexoSDKProxySettingHelper
{
public:
    VexoSDKProxyRequest(VexoSDKEngine *engine, std::weak_ptr<char> alive, QString host, unsigned int port)
        : m_engine(engine), m_alive(std::move(alive)), m_host(std::move(host)), m_port(port)
    {
    }
    QString getProxyHost() const override { return m_host; }
    unsigned int getProxyPort() const override { return m_port; }
    QString getProxyDescription() const override
    {
        return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
    }
    VexoSDKError proxyAuth(const QString &userName, const QString &password) override
    {
        if (m_answered || m_alive.expired())
            return VexoSDKError_WrongUsage;
        m_answered = true;
        m_engine->proxyUser = userName;
        m_engine->proxyPassword = password;
        m_engine->log(QStringLiteral("proxy credentials supplied for %1").arg(getProxyDescription()));
        return VexoSDKError_Success;
    }
    VexoSDKError cancel() override
    {
        if (m_answered)
            return VexoSDKError_WrongUsage;
        m_answered = true;
        return VexoSDKError_Success;
    }

private:
    VexoSDKEngine *m_engine;
    std::weak_ptr<char> m_alive;
    QString m_host;
    unsigned int m_port;
    bool m_answered = false;
};

class VexoSDKCertRequest final : public VexoSDKSSLCertificateInfo
{
public:
    VexoSDKCertRequest(VexoSDKEngine *engine, std::weak_ptr<char> alive, QString issuedTo)
        : m_engine(engine), m_alive(std::move(alive)), m_issuedTo(std::move(issuedTo))
    {
    }
    QString getCertIssuedTo() const override { return m_issuedTo; }
    QString getCertIssuedBy() const override { return QStringLiteral("Vexo Test CA"); }
    QString getCertSerialNum() const override { return QStringLiteral("01"); }
    QString getCertFingerprint() const override { return QStringLiteral("00:11:22:33"); }
    VexoSDKError trust() override
    {
        if (m_alive.expired())
            return VexoSDKError_WrongUsage;
        m_engine->m_sslTrusted = true;
        return VexoSDKError_Success;
    }

private:
    VexoSDKEngine *m_engine;
    std::weak_ptr<char> m_alive;
    QString m_issuedTo;
};

// ------------------------------------------------------------------------------------------
VexoSDKEngine::VexoSDKEngine()
    : m_auth(new VexoSDKAuthService(*this)), m_meeting(new VexoSDKMeetingService(*this)),
      m_setting(new VexoSDKSettingService(*this)), m_network(new VexoSDKNetworkService(*this)),
      m_alive(std::make_shared<char>(0))
{
    for (auto &c : m_quality)
        c[0] = c[1] = VexoSDKConnectionQuality_Good;
    const QVariant demo = Bundle::mainBundle().infoValue(QStringLiteral("SDK_DEMO_MODE"));
    demoMode = demo.toBool() || qEnvironmentVariableIntValue("TALVORINE_SDK_DEMO") == 1;
}

VexoSDKEngine::~VexoSDKEngine()
{
    m_alive.reset();
    if (m_window)
        delete m_window.data();
    if (m_settingWindow)
        delete m_settingWindow.data();
}

void VexoSDKEngine::post(std::function<void()> fn)
{
    std::weak_ptr<char> alive = m_alive;
    Scheduler::instance().async([alive, fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

void VexoSDKEngine::postAfter(qint64 ms, std::function<void()> fn)
{
    std::weak_ptr<char> alive = m_alive;
    Scheduler::instance().after(ms, [alive, fn = std::move(fn)] {
        if (alive.lock())
            fn();
    });
}

void VexoSDKEngine::meetingStep(qint64 ms, std::function<void()> fn)
{
    const quint64 seq = m_meetingSeq;
    postAfter(ms, [this, seq, fn = std::move(fn)] {
        if (seq == m_meetingSeq)
            fn();
    });
}

void VexoSDKEngine::log(const QString &line) const
{
    if (m_defaultLog)
        TRVLogs::logLevelInfo(QStringLiteral("VexoSDK: ") + line, TRVLogs::TagSDK);
}

std::optional<int> VexoSDKEngine::takeForcedError(const QString &call)
{
    auto once = forcedErrorsOnce.find(call);
    if (once != forcedErrorsOnce.end()) {
        const int code = once.value();
        forcedErrorsOnce.erase(once);
        return code;
    }
    auto it = forcedErrors.constFind(call);
    if (it != forcedErrors.constEnd())
        return it.value();
    return std::nullopt;
}

#define VEXO_FORCED(name)                                                                          \
    if (auto forced__ = takeForcedError(QString::fromLatin1(name)))                                     \
        return static_cast<VexoSDKError>(*forced__);

// ---- delegates ----
VexoSDKAuthDelegate *VexoSDKEngine::authDelegate() const { return m_auth->delegate(); }
VexoSDKMeetingServiceDelegate *VexoSDKEngine::meetingDelegate() const { return m_meeting->delegate(); }
VexoSDKMeetingActionControllerDelegate *VexoSDKEngine::actionDelegate() const
{
    return m_meeting->getMeetingActionController()->delegate();
}
VexoSDKASControllerDelegate *VexoSDKEngine::shareDelegate() const { return m_meeting->getASController()->delegate(); }
VexoSDKMeetingRecordDelegate *VexoSDKEngine::recordDelegate() const
{
    return m_meeting->getRecordController()->delegate();
}
VexoSDKWaitingRoomDelegate *VexoSDKEngine::waitingRoomDelegate() const
{
    return m_meeting->getWaitingRoomController()->delegate();
}
VexoSDKWebinarControllerDelegate *VexoSDKEngine::webinarDelegate() const
{
    return m_meeting->getWebinarController()->delegate();
}
VexoSDKLiveStreamHelperDelegate *VexoSDKEngine::liveDelegate() const
{
    return m_meeting->getLiveStreamHelper()->delegate();
}
VexoSDKH323HelperDelegate *VexoSDKEngine::h323Delegate() const { return m_meeting->getH323Helper()->delegate(); }
VexoSDKMeetingUIControllerDelegate *VexoSDKEngine::uiDelegate() const
{
    return m_meeting->getMeetingUIController()->delegate();
}
VexoSDKNetworkSeviceDelegate *VexoSDKEngine::networkDelegate() const { return m_network->delegate(); }

// ---- root ----
VexoSDKError VexoSDKEngine::initSDK(bool customizedUI)
{
    VEXO_FORCED("initSDK");
    Q_UNUSED(customizedUI);
    m_initialized = true;
    log(QStringLiteral("initSDK"));
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::enableDefaultLog(bool enable, int fileSizeMB)
{
    VEXO_FORCED("enableDefaultLog");
    if (fileSizeMB < 0)
        return VexoSDKError_InvalidParameter;
    m_defaultLog = enable;
    m_logSizeMB = fileSizeMB;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setDomain(const QString &domain)
{
    VEXO_FORCED("setVexoDomain");
    m_domain = domain.trimmed();
    return VexoSDKError_Success;
}

// ---- auth ----
VexoSDKError VexoSDKEngine::sdkAuth(const QString &key, const QString &secret)
{
    VEXO_FORCED("sdkAuth");
    if (!m_initialized)
        return VexoSDKError_Uninit;
    int result;
    if (authResult) {
        result = *authResult;
    } else if (key.isEmpty() || secret.isEmpty()) {
        result = VexoSDKAuthError_KeyOrSecretEmpty;
    } else {
        const Bundle &bundle = Bundle::mainBundle();
        const QString wantKey = validAppKey.isEmpty()
                                    ? bundle.infoValue(QStringLiteral("SDK_APP_KEY")).toString()
                                    : validAppKey;
        const QString wantSecret = validAppSecret.isEmpty()
                                       ? bundle.infoValue(QStringLiteral("SDK_APP_SECRET")).toString()
                                       : validAppSecret;
        const bool ok = !wantKey.isEmpty() && !wantSecret.isEmpty() && sameSecret(key, wantKey)
                        && sameSecret(secret, wantSecret);
        result = ok ? VexoSDKAuthError_Success : VexoSDKAuthError_KeyOrSecretWrong;
    }
    log(QStringLiteral("sdkAuth requested"));
    postAfter(300, [this, result] {
        m_authorized = result == VexoSDKAuthError_Success;
        log(QStringLiteral("onVexoSDKAuthReturn %1").arg(result));
        if (auto d = authDelegate())
            d->onVexoSDKAuthReturn(static_cast<VexoSDKAuthError>(result));
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::login(const QString &email, const QString &password, bool rememberMe)
{
    VEXO_FORCED("login");
    Q_UNUSED(rememberMe);
    if (!m_initialized || !m_authorized)
        return VexoSDKError_Uninit;
    int status = VexoSDKLoginStatus_Success;
    QString reason;
    if (loginResult) {
        status = loginResult->first;
        reason = loginResult->second;
    } else if (email.trimmed().isEmpty() || password.isEmpty()) {
        status = VexoSDKLoginStatus_Failed;
        reason = QStringLiteral("Incorrect account or password");
    } else if (!accounts.isEmpty()) {
        auto it = accounts.constFind(email.trimmed());
        if (it == accounts.constEnd() || !sameSecret(it.value(), password)) {
            status = VexoSDKLoginStatus_Failed;
            reason = QStringLiteral("Incorrect account or password");
        }
    }
    const QString account = email.trimmed();
    postAfter(400, [this, status, reason, account] {
        if (status == VexoSDKLoginStatus_Success) {
            m_loggedIn = true;
            m_accountEmail = account;
        }
        log(QStringLiteral("onVexoSDKLogin %1").arg(status));
        if (auto d = authDelegate())
            d->onVexoSDKLogin(static_cast<VexoSDKLoginStatus>(status), reason);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::logout()
{
    VEXO_FORCED("logout");
    if (!m_loggedIn)
        return VexoSDKError_NotLoggedIn;
    switch (m_status) {
    case VexoSDKMeetingStatus_Connecting:
    case VexoSDKMeetingStatus_WaitingForHost:
    case VexoSDKMeetingStatus_InMeeting:
    case VexoSDKMeetingStatus_Disconnecting:
    case VexoSDKMeetingStatus_Reconnecting:
    case VexoSDKMeetingStatus_InWaitingRoom:
        return VexoSDKError_WrongUsage;
    default:
        break;
    }
    m_loggedIn = false;
    m_accountEmail.clear();
    postAfter(100, [this] {
        log(QStringLiteral("onVexoSDKLogout"));
        if (auto d = authDelegate())
            d->onVexoSDKLogout();
    });
    return VexoSDKError_Success;
}

// ---- meeting ----
int VexoSDKEngine::meetingType() const
{
    switch (m_status) {
    case VexoSDKMeetingStatus_Idle:
    case VexoSDKMeetingStatus_Ended:
    case VexoSDKMeetingStatus_Failed:
        return VexoSDKMeetingType_None;
    default:
        return m_spec.webinar ? VexoSDKMeetingType_Webinar : VexoSDKMeetingType_Normal;
    }
}

QString VexoSDKEngine::meetingProperty(int property) const
{
    if (m_number == 0 || m_status == VexoSDKMeetingStatus_Idle)
        return QString();
    switch (property) {
    case VexoSDKMeetingProperty_Topic:
        return m_spec.topic;
    case VexoSDKMeetingProperty_HostName:
        return m_spec.hostName;
    case VexoSDKMeetingProperty_JoinMeetingURL: {
        const QString base = m_settings.customInviteURL.isEmpty()
                                 ? QStringLiteral("https://%1/j/").arg(m_domain.isEmpty() ? QStringLiteral("vexo.invalid") : m_domain)
                                 : m_settings.customInviteURL;
        return base + QString::number(m_number);
    }
    case VexoSDKMeetingProperty_MeetingNumber:
        return QString::number(m_number);
    case VexoSDKMeetingProperty_MeetingUUID:
        return m_uuid;
    case VexoSDKMeetingProperty_Password:
        return m_spec.password.isEmpty() ? QString() : m_spec.password;
    default:
        return QString();
    }
}

void VexoSDKEngine::setStatus(unsigned int status, unsigned int error, unsigned int reason)
{
    m_status = status;
    log(QStringLiteral("meeting status %1 error %2 reason %3").arg(status).arg(error).arg(reason));
    emit stateChanged();
    post([this, status, error, reason] {
        if (auto d = meetingDelegate())
            d->onMeetingStatusChange(status, error, reason);
    });
}

static bool busyStatus(unsigned int s)
{
    return s == VexoSDKMeetingStatus_Connecting || s == VexoSDKMeetingStatus_WaitingForHost
           || s == VexoSDKMeetingStatus_InMeeting || s == VexoSDKMeetingStatus_Disconnecting
           || s == VexoSDKMeetingStatus_Reconnecting || s == VexoSDKMeetingStatus_InWaitingRoom
           || s == VexoSDKMeetingStatus_WebinarPromote || s == VexoSDKMeetingStatus_WebinarDepromote;
}

VexoSDKError VexoSDKEngine::startMeeting(const VexoSDKMeetingElements &elements)
{
    VEXO_FORCED("startMeeting");
    if (!m_initialized || !m_authorized)
        return VexoSDKError_Uninit;
    if (!m_loggedIn)
        return VexoSDKError_NotLoggedIn;
    if (busyStatus(m_status))
        return VexoSDKError_WrongUsage;
    if (elements.meetingNumber <= 0)
        return VexoSDKError_InvalidParameter;
    ++m_meetingSeq;
    m_starting = true;
    m_elements = elements;
    m_number = elements.meetingNumber;
    auto it = meetings.find(m_number);
    m_spec = it != meetings.end() ? it->second : VexoSDKSimMeeting();
    // The one who starts a meeting hosts it.
    m_spec.hostPresent = true;
    m_spec.waitingRoom = false;
    m_spec.locked = false;
    m_spec.hostName = m_accountEmail.section(QLatin1Char('@'), 0, 0);
    if (m_spec.topic.isEmpty())
        m_spec.topic = QStringLiteral("%1's Meeting").arg(m_spec.hostName);
    setStatus(VexoSDKMeetingStatus_Connecting);
    meetingStep(connectDelayMs, [this] {
        if (m_spec.joinError) {
            failMeeting(m_spec.joinError);
            return;
        }
        enterMeeting();
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::joinMeeting(const VexoSDKMeetingElements &elements)
{
    VEXO_FORCED("joinMeeting");
    if (!m_initialized || !m_authorized)
        return VexoSDKError_Uninit;
    if (busyStatus(m_status))
        return VexoSDKError_WrongUsage;
    if (elements.meetingNumber <= 0)
        return VexoSDKError_InvalidParameter;
    ++m_meetingSeq;
    m_starting = false;
    m_elements = elements;
    m_number = elements.meetingNumber;
    auto it = meetings.find(m_number);
    m_spec = it != meetings.end() ? it->second : VexoSDKSimMeeting();
    if (m_spec.topic.isEmpty())
        m_spec.topic = QStringLiteral("%1's Meeting").arg(m_spec.hostName);
    setStatus(VexoSDKMeetingStatus_Connecting);
    meetingStep(connectDelayMs, [this] {
        if (m_spec.joinError)
            failMeeting(m_spec.joinError);
        else if (m_spec.locked)
            failMeeting(VexoSDKMeetingError_MeetingLocked);
        else if (!m_spec.password.isEmpty() && m_elements.password != m_spec.password)
            failMeeting(VexoSDKMeetingError_PasswordError);
        else if (!m_spec.hostPresent)
            setStatus(VexoSDKMeetingStatus_WaitingForHost);
        else if (m_spec.waitingRoom)
            setStatus(VexoSDKMeetingStatus_InWaitingRoom);
        else
            enterMeeting();
    });
    return VexoSDKError_Success;
}

void VexoSDKEngine::failMeeting(unsigned int error)
{
    setStatus(VexoSDKMeetingStatus_Failed, error, 0);
    ++m_meetingSeq;
    m_participants.clear();
    m_waitingRoom.clear();
    setStatus(VexoSDKMeetingStatus_Ended, error, 0);
}

VexoSDKUserInfoPtr VexoSDKEngine::addParticipant(const QString &name, unsigned int role, bool self)
{
    auto u = std::make_shared<VexoSDKUserInfo>();
    u->m_id = m_nextID;
    m_nextID += 1024;
    u->m_name = name;
    u->m_role = role;
    u->m_self = self;
    u->m_webinarAttendee = role == VexoSDKUserRole_Attendee;
    m_participants.push_back(u);
    return u;
}

void VexoSDKEngine::enterMeeting()
{
    m_participants.clear();
    m_waitingRoom.clear();
    m_sharingUser = 0;
    m_recording = false;
    m_liveStatus = VexoSDKLiveStreamStatus_None;
    m_locked = false;
    m_uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_webinar = m_spec.webinar ? std::make_shared<VexoSDKWebinarMeetingStatus>() : nullptr;
    m_waitingRoomOnEntry = m_spec.waitingRoom;

    QList<unsigned int> ids;
    if (!m_starting) {
        auto host = addParticipant(m_spec.hostName, VexoSDKUserRole_Host, false);
        host->m_videoOn = true;
        ids << host->m_id;
    }
    QString name = m_elements.displayName.trimmed();
    if (name.isEmpty())
        name = m_accountEmail.section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty())
        name = QStringLiteral("Guest");
    unsigned int role = VexoSDKUserRole_None;
    if (m_starting)
        role = VexoSDKUserRole_Host;
    else if (m_spec.webinar)
        role = m_elements.webinarToken.isEmpty() ? VexoSDKUserRole_Attendee : VexoSDKUserRole_Panelist;
    auto me = addParticipant(name, role, true);
    me->m_email = m_elements.participantId;
    const bool muted = m_elements.isNoAuido || m_settings.muteMicWhenJoin
                       || (m_muteOnEntry && role != VexoSDKUserRole_Host) || role == VexoSDKUserRole_Attendee;
    me->m_audioStatus = m_settings.autoJoinVoip ? (muted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted)
                                                : VexoSDKAudioStatus_None;
    me->m_videoOn = !m_elements.isNoVideo && !m_settings.videoOffWhenJoin && role != VexoSDKUserRole_Attendee;
    m_selfID = me->m_id;
    ids << me->m_id;

    ensureWindow();
    setStatus(VexoSDKMeetingStatus_InMeeting);
    post([this, ids] {
        if (auto d = actionDelegate())
            d->onUserJoin(ids);
    });
    if (demoMode)
        meetingStep(1500, [this] { addDemoParticipants(); });
}

void VexoSDKEngine::addDemoParticipants()
{
    if (!inMeeting())
        return;
    RemoteOptions a;
    a.videoOn = true;
    remoteJoin(QStringLiteral("Alice Chen"), a);
    RemoteOptions b;
    b.audioMuted = true;
    remoteJoin(QStringLiteral("Bruno Silva"), b);
}

VexoSDKError VexoSDKEngine::leaveMeeting(int cmd)
{
    VEXO_FORCED("leaveMeetingWithCmd");
    if (cmd != VexoSDKLeaveMeetingCmd_Leave && cmd != VexoSDKLeaveMeetingCmd_End)
        return VexoSDKError_InvalidParameter;
    if (!busyStatus(m_status) || m_status == VexoSDKMeetingStatus_Disconnecting)
        return VexoSDKError_WrongUsage;
    if (cmd == VexoSDKLeaveMeetingCmd_End) {
        auto me = self();
        if (!inMeeting() || !me || !me->isHost())
            return VexoSDKError_NoPermission;
    }
    ++m_meetingSeq;  // drops queued steps of the connection
    setStatus(VexoSDKMeetingStatus_Disconnecting);
    meetingStep(300, [this] { finishMeeting(0, VexoSDKEndMeetingReason_None); });
    return VexoSDKError_Success;
}

void VexoSDKEngine::finishMeeting(unsigned int error, unsigned int reason)
{
    ++m_meetingSeq;
    if (m_recording)
        stopRecordingInternal();
    if (m_sharingUser == m_selfID && m_selfID) {
        const unsigned int me = m_selfID;
        m_sharingUser = 0;
        post([this, me] {
            if (auto d = shareDelegate())
                d->onSharingStatus(VexoSDKShareStatus_SelfEnd, me);
        });
    }
    m_sharingUser = 0;
    if (m_liveStatus == VexoSDKLiveStreamStatus_InProgress || m_liveStatus == VexoSDKLiveStreamStatus_Connecting) {
        m_liveStatus = VexoSDKLiveStreamStatus_Ended;
        post([this] {
            if (auto d = liveDelegate())
                d->onLiveStreamStatusChange(VexoSDKLiveStreamStatus_Ended);
        });
    }
    for (auto &u : m_participants)
        u->m_gone = true;
    for (auto &u : m_waitingRoom)
        u->m_gone = true;
    m_participants.clear();
    m_waitingRoom.clear();
    m_calloutPending = false;
    closeWindow();
    setStatus(VexoSDKMeetingStatus_Ended, error, reason);
    m_selfID = 0;
}

int VexoSDKEngine::connectionQuality(int component, bool sending) const
{
    if (component < 1 || component > 3 || !inMeeting())
        return VexoSDKConnectionQuality_Unknown;
    return m_quality[component][sending ? 1 : 0];
}

// ---- participants ----
QList<unsigned int> VexoSDKEngine::participantIDs() const
{
    QList<unsigned int> ids;
    for (const auto &u : m_participants)
        ids << u->m_id;
    return ids;
}

VexoSDKUserInfoPtr VexoSDKEngine::user(unsigned int userID) const
{
    if (userID == 0)
        return nullptr;
    for (const auto &u : m_participants)
        if (u->m_id == userID)
            return u;
    return nullptr;
}

VexoSDKUserInfoPtr VexoSDKEngine::self() const { return user(m_selfID); }

bool VexoSDKEngine::privileged() const
{
    auto me = self();
    return me && (me->m_role == VexoSDKUserRole_Host || me->m_role == VexoSDKUserRole_CoHost);
}

void VexoSDKEngine::emitAudio(const QList<VexoSDKUserAudioStatus> &items)
{
    if (items.isEmpty())
        return;
    emit stateChanged();
    post([this, items] {
        if (auto d = actionDelegate())
            d->onUserAudioStatusChange(items);
    });
}

void VexoSDKEngine::emitVideo(unsigned int id, bool on)
{
    emit stateChanged();
    post([this, id, on] {
        if (auto d = actionDelegate())
            d->onVideoStatusChange(on ? VexoSDKVideoStatus_On : VexoSDKVideoStatus_Off, id);
    });
}

void VexoSDKEngine::emitHand(unsigned int id, bool raised)
{
    emit stateChanged();
    post([this, id, raised] {
        if (auto d = actionDelegate()) {
            d->onUserHandStatusChange(raised, id);
            d->onUserInfoUpdate(id);
        }
    });
}

VexoSDKError VexoSDKEngine::actionMeeting(int cmd, unsigned int userID, bool onScreen)
{
    VEXO_FORCED("actionMeetingWithCmd");
    Q_UNUSED(onScreen);
    // Meeting-wide switches may be set ahead of a meeting (they apply to the next one).
    switch (cmd) {
    case VexoSDKActionCmd_AllowSelfUnmute:
    case VexoSDKActionCmd_DisallowSelfUnmute:
    case VexoSDKActionCmd_MuteOnEntryOn:
    case VexoSDKActionCmd_MuteOnEntryOff:
        if (inMeeting() && !privileged())
            return VexoSDKError_NoPermission;
        if (cmd == VexoSDKActionCmd_AllowSelfUnmute || cmd == VexoSDKActionCmd_DisallowSelfUnmute)
            m_allowSelfUnmute = cmd == VexoSDKActionCmd_AllowSelfUnmute;
        else
            m_muteOnEntry = cmd == VexoSDKActionCmd_MuteOnEntryOn;
        return VexoSDKError_Success;
    default:
        break;
    }
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me)
        return VexoSDKError_WrongUsage;
    const bool all = userID == 0;
    const bool toSelf = userID == m_selfID;
    VexoSDKUserInfoPtr target = all ? nullptr : user(userID);
    if (!all && !target && cmd != VexoSDKActionCmd_LockMeeting && cmd != VexoSDKActionCmd_UnlockMeeting
        && cmd != VexoSDKActionCmd_LowerAllHands)
        return VexoSDKError_UserNotFound;

    switch (cmd) {
    case VexoSDKActionCmd_VideoOff:
    case VexoSDKActionCmd_VideoOn: {
        const bool on = cmd == VexoSDKActionCmd_VideoOn;
        if (toSelf) {
            if (on && me->m_role == VexoSDKUserRole_Attendee)
                return VexoSDKError_NoPermission;
            if (on && m_webinar && me->m_role == VexoSDKUserRole_Panelist && !m_webinar->allowPanelistStartVideo)
                return VexoSDKError_NoPermission;
            if (me->m_videoOn != on) {
                me->m_videoOn = on;
                emitVideo(me->m_id, on);
            }
            return VexoSDKError_Success;
        }
        if (!privileged())
            return VexoSDKError_NoPermission;
        for (auto &u : m_participants) {
            if ((all && (u->m_self || u->m_role == VexoSDKUserRole_Host)) || (!all && u != target))
                continue;
            if (u->m_role == VexoSDKUserRole_Attendee)
                continue;
            if (u->m_videoOn != on) {
                u->m_videoOn = on;  // simulated participants accept a request at once
                emitVideo(u->m_id, on);
            }
        }
        return VexoSDKError_Success;
    }
    case VexoSDKActionCmd_MuteAudio:
    case VexoSDKActionCmd_UnMuteAudio: {
        const bool mute = cmd == VexoSDKActionCmd_MuteAudio;
        QList<VexoSDKUserAudioStatus> changed;
        if (toSelf) {
            if (!mute && !privileged()) {
                if (me->m_role == VexoSDKUserRole_Attendee && !me->m_canTalk)
                    return VexoSDKError_NoPermission;
                if (!m_allowSelfUnmute && me->m_audioStatus == VexoSDKAudioStatus_MutedByHost)
                    return VexoSDKError_NoPermission;
            }
            const int s = mute ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
            if (me->isAudioMuted() != mute || me->m_audioStatus == VexoSDKAudioStatus_None) {
                me->m_audioStatus = s;
                changed << VexoSDKUserAudioStatus(me->m_id, s);
            }
            emitAudio(changed);
            return VexoSDKError_Success;
        }
        if (!privileged())
            return VexoSDKError_NoPermission;
        for (auto &u : m_participants) {
            if ((all && (u->m_self || u->m_role == VexoSDKUserRole_Host)) || (!all && u != target))
                continue;
            if (u->m_role == VexoSDKUserRole_Attendee && !mute && !u->m_canTalk)
                continue;
            if (u->isAudioMuted() == mute && u->m_audioStatus != VexoSDKAudioStatus_None)
                continue;
            u->m_audioStatus = mute ? VexoSDKAudioStatus_MutedByHost : VexoSDKAudioStatus_UnMuted;
            const int reported = mute ? (all ? VexoSDKAudioStatus_MutedAllByHost : VexoSDKAudioStatus_MutedByHost)
                                      : (all ? VexoSDKAudioStatus_UnMutedAllByHost : VexoSDKAudioStatus_UnMutedByHost);
            changed << VexoSDKUserAudioStatus(u->m_id, reported);
        }
        emitAudio(changed);
        return VexoSDKError_Success;
    }
    case VexoSDKActionCmd_LockMeeting:
    case VexoSDKActionCmd_UnlockMeeting:
        if (!privileged())
            return VexoSDKError_NoPermission;
        m_locked = cmd == VexoSDKActionCmd_LockMeeting;
        emit stateChanged();
        return VexoSDKError_Success;
    case VexoSDKActionCmd_LowerAllHands:
        if (!privileged())
            return VexoSDKError_NoPermission;
        for (auto &u : m_participants) {
            if (u->m_handRaised) {
                u->m_handRaised = false;
                emitHand(u->m_id, false);
            }
        }
        return VexoSDKError_Success;
    case VexoSDKActionCmd_SpotlightOn:
    case VexoSDKActionCmd_SpotlightOff: {
        if (!privileged())
            return VexoSDKError_NoPermission;
        if (all)
            return VexoSDKError_InvalidParameter;
        const bool on = cmd == VexoSDKActionCmd_SpotlightOn;
        if (on) {
            for (auto &u : m_participants) {
                if (u != target && u->m_spotlight) {
                    u->m_spotlight = false;
                    const unsigned int id = u->m_id;
                    post([this, id] {
                        if (auto d = actionDelegate())
                            d->onSpotlightVideoUserChange(false, id);
                    });
                }
            }
        }
        if (target->m_spotlight != on) {
            target->m_spotlight = on;
            const unsigned int id = target->m_id;
            emit stateChanged();
            post([this, id, on] {
                if (auto d = actionDelegate())
                    d->onSpotlightVideoUserChange(on, id);
            });
        }
        return VexoSDKError_Success;
    }
    default:
        return VexoSDKError_InvalidParameter;
    }
}

VexoSDKError VexoSDKEngine::makeHost(unsigned int userID)
{
    VEXO_FORCED("makeHost");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me || !me->isHost())
        return VexoSDKError_NoPermission;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (target == me || target->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    target->m_role = VexoSDKUserRole_Host;
    me->m_role = VexoSDKUserRole_None;
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onHostChange(userID);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setCoHost(unsigned int userID, bool coHost)
{
    VEXO_FORCED(coHost ? "assignCoHost" : "revokeCoHost");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me || !me->isHost())
        return VexoSDKError_NoPermission;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (target == me || target->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    if (coHost == (target->m_role == VexoSDKUserRole_CoHost))
        return VexoSDKError_Success;
    target->m_role = coHost ? VexoSDKUserRole_CoHost : (m_webinar ? VexoSDKUserRole_Panelist : VexoSDKUserRole_None);
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onCoHostChange(userID);
    });
    return VexoSDKError_Success;
}

void VexoSDKEngine::removeParticipant(unsigned int userID, bool notify)
{
    auto it = std::find_if(m_participants.begin(), m_participants.end(),
                           [userID](const VexoSDKUserInfoPtr &u) { return u->m_id == userID; });
    if (it == m_participants.end())
        return;
    (*it)->m_gone = true;
    m_participants.erase(it);
    if (m_sharingUser == userID)
        endShareOf(userID);
    emit stateChanged();
    if (notify) {
        post([this, userID] {
            if (auto d = actionDelegate())
                d->onUserLeft(QList<unsigned int>{userID});
        });
    }
}

VexoSDKError VexoSDKEngine::expelUser(unsigned int userID)
{
    VEXO_FORCED("expelUser");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (target->m_self || target->m_role == VexoSDKUserRole_Host)
        return VexoSDKError_InvalidParameter;
    removeParticipant(userID, true);
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::sendChat(const QString &content, unsigned int toUser, int chatType)
{
    VEXO_FORCED("sendChat");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (content.isEmpty() || chatType < VexoSDKChatType_ToAll || chatType > VexoSDKChatType_ToPanelists)
        return VexoSDKError_InvalidParameter;
    if (toUser != 0 && !user(toUser))
        return VexoSDKError_UserNotFound;
    auto me = self();
    if (m_webinar && me && me->m_role == VexoSDKUserRole_Attendee && !m_webinar->allowAttendeeChat)
        return VexoSDKError_NoPermission;
    VexoSDKChatInfo chat;
    chat.senderUserID = m_selfID;
    chat.senderDisplayName = me ? me->m_name : QString();
    chat.receiverUserID = toUser;
    chat.content = content;
    chat.chatType = chatType;
    chat.timeMs = Clock::instance().nowMs();
    m_chats << chat;
    while (m_chats.size() > kMaxChats)
        m_chats.removeFirst();
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::raiseHand(bool raise, unsigned int userID)
{
    VEXO_FORCED("raiseHand");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (!target->m_self && (raise || !privileged()))
        return VexoSDKError_NoPermission;
    if (target->m_handRaised != raise) {
        target->m_handRaised = raise;
        emitHand(userID, raise);
    }
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::allowLocalRecord(bool allow, unsigned int userID)
{
    VEXO_FORCED("allowLocalRecord");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me || !me->isHost())
        return VexoSDKError_NoPermission;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (target->m_canRecord != allow) {
        target->m_canRecord = allow;
        emit stateChanged();
        post([this, userID] {
            if (auto d = actionDelegate())
                d->onUserInfoUpdate(userID);
        });
    }
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::changeUserName(unsigned int userID, const QString &name)
{
    VEXO_FORCED("changeUserName");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto target = user(userID);
    if (!target)
        return VexoSDKError_UserNotFound;
    if (!target->m_self && !privileged())
        return VexoSDKError_NoPermission;
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > 64)
        return VexoSDKError_InvalidParameter;
    target->m_name = n;
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onUserInfoUpdate(userID);
    });
    return VexoSDKError_Success;
}

// ---- sharing ----
void VexoSDKEngine::endShareOf(unsigned int userID)
{
    if (m_sharingUser != userID || userID == 0)
        return;
    m_sharingUser = 0;
    const int status = userID == m_selfID ? VexoSDKShareStatus_SelfEnd : VexoSDKShareStatus_OtherEnd;
    emit stateChanged();
    post([this, status, userID] {
        if (auto d = shareDelegate())
            d->onSharingStatus(status, userID);
    });
}

VexoSDKError VexoSDKEngine::startSelfShare(unsigned int displayID)
{
    VEXO_FORCED("startMonitorShare");
    Q_UNUSED(displayID);
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me || me->m_role == VexoSDKUserRole_Attendee)
        return VexoSDKError_NoPermission;
    if (m_sharingUser == m_selfID)
        return VexoSDKError_AlreadyInProgress;
    endShareOf(m_sharingUser);
    m_sharingUser = m_selfID;
    const unsigned int id = m_selfID;
    emit stateChanged();
    post([this, id] {
        if (auto d = shareDelegate())
            d->onSharingStatus(VexoSDKShareStatus_SelfBegin, id);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopSelfShare()
{
    VEXO_FORCED("stopShare");
    if (!inMeeting() || m_sharingUser == 0 || m_sharingUser != m_selfID)
        return VexoSDKError_WrongUsage;
    endShareOf(m_selfID);
    return VexoSDKError_Success;
}

// ---- recording ----
VexoSDKError VexoSDKEngine::requestCustomizedRecordingNotification(bool request)
{
    VEXO_FORCED("requestCustomizedLocalRecordingNotification");
    m_customRecordingNotification = request;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::isSupportLocalRecording(unsigned int userID) const
{
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    return u->canLocalRecord() ? VexoSDKError_Success : VexoSDKError_NoPermission;
}

QString VexoSDKEngine::recordingFolder() const
{
    return m_settings.recordingPath.isEmpty() ? Paths::documentsDir() + QStringLiteral("/Vexo")
                                              : m_settings.recordingPath;
}

VexoSDKError VexoSDKEngine::startRecording()
{
    VEXO_FORCED("startRecording");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (m_recording)
        return VexoSDKError_AlreadyInProgress;
    auto me = self();
    if (!me || !me->canLocalRecord())
        return VexoSDKError_NoPermission;
    m_recording = true;
    emit stateChanged();
    const bool custom = m_customRecordingNotification;
    VexoSDKCustomizedRecordingSource source;
    for (const auto &u : m_participants)
        source.userIDs << u->m_id;
    post([this, custom, source] {
        if (auto d = recordDelegate()) {
            d->onRecordStatus(VexoSDKRecordingStatus_Start);
            if (custom)
                d->onCustomizedRecordingSourceReceived(source);
        }
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopRecording()
{
    VEXO_FORCED("stopRecording");
    if (!m_recording)
        return VexoSDKError_WrongUsage;
    stopRecordingInternal();
    return VexoSDKError_Success;
}

void VexoSDKEngine::stopRecordingInternal()
{
    m_recording = false;
    emit stateChanged();
    post([this] {
        if (auto d = recordDelegate())
            d->onRecordStatus(VexoSDKRecordingStatus_Stop);
    });
    // Conversion: write the file off the main thread, then report it.
    const QString folder = recordingFolder();
    const QString stem = safeFileStem(m_spec.topic) + QLatin1Char(' ')
                         + QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    auto result = std::make_shared<QString>();
    std::weak_ptr<char> alive = m_alive;
    Scheduler::instance().background(
        [folder, stem, result] {
            if (!QDir().mkpath(folder))
                return;
            QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".mp4");
            for (int n = 2; QFile::exists(path) && n < 1000; ++n)
                path = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1).mp4").arg(n);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return;
            if (f.write(minimalMp4()) == minimalMp4().size())
                *result = path;
            f.close();
        },
        [this, alive, result] {
            if (!alive.lock())
                return;
            const QString path = *result;
            log(QStringLiteral("onRecord2MP4Done %1").arg(path.isEmpty() ? 0 : 1));
            if (auto d = recordDelegate()) {
                if (!path.isEmpty())
                    d->onRecord2MP4Progressing(100);
                d->onRecord2MP4Done(!path.isEmpty(), path);
            }
        });
}

// ---- waiting room ----
QList<unsigned int> VexoSDKEngine::waitingRoomIDs() const
{
    QList<unsigned int> ids;
    for (const auto &u : m_waitingRoom)
        ids << u->m_id;
    return ids;
}

VexoSDKUserInfoPtr VexoSDKEngine::waitingRoomUser(unsigned int userID) const
{
    for (const auto &u : m_waitingRoom)
        if (u->m_id == userID)
            return u;
    return nullptr;
}

VexoSDKError VexoSDKEngine::admitToMeeting(unsigned int userID)
{
    VEXO_FORCED("admitToMeeting");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    auto it = std::find_if(m_waitingRoom.begin(), m_waitingRoom.end(),
                           [userID](const VexoSDKUserInfoPtr &u) { return u->m_id == userID; });
    if (it == m_waitingRoom.end())
        return VexoSDKError_UserNotFound;
    auto u = *it;
    m_waitingRoom.erase(it);
    u->m_inWaitingRoom = false;
    m_participants.push_back(u);
    emit stateChanged();
    post([this, userID] {
        if (auto d = waitingRoomDelegate())
            d->onUserLeftWaitingRoom(userID);
        if (auto d = actionDelegate())
            d->onUserJoin(QList<unsigned int>{userID});
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::putInWaitingRoom(unsigned int userID)
{
    VEXO_FORCED("putInWaitingRoom");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    if (u->m_self || u->m_role == VexoSDKUserRole_Host)
        return VexoSDKError_InvalidParameter;
    m_participants.erase(std::find(m_participants.begin(), m_participants.end(), u));
    if (m_sharingUser == userID)
        endShareOf(userID);
    u->m_inWaitingRoom = true;
    u->m_handRaised = false;
    m_waitingRoom.push_back(u);
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onUserLeft(QList<unsigned int>{userID});
        if (auto d = waitingRoomDelegate())
            d->onUserJoinWaitingRoom(userID);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::enableWaitingRoomOnEntry(bool enable)
{
    VEXO_FORCED("enableWaitingRoomOnEntry");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    m_waitingRoomOnEntry = enable;
    return VexoSDKError_Success;
}

// ---- webinar ----
std::shared_ptr<const VexoSDKWebinarMeetingStatus> VexoSDKEngine::webinarStatus() const
{
    if (!inMeeting() || !m_webinar)
        return nullptr;
    return std::make_shared<VexoSDKWebinarMeetingStatus>(*m_webinar);
}

QList<unsigned int> VexoSDKEngine::attendeeIDs() const
{
    QList<unsigned int> ids;
    for (const auto &u : m_participants)
        if (u->m_role == VexoSDKUserRole_Attendee)
            ids << u->m_id;
    return ids;
}

VexoSDKError VexoSDKEngine::promoteAttendee(unsigned int userID)
{
    VEXO_FORCED("PromoteAttendee2Panelist");
    if (!inMeeting() || !m_webinar)
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    if (u->m_role != VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    u->m_role = VexoSDKUserRole_Panelist;
    u->m_webinarAttendee = false;
    emit stateChanged();
    post([this, userID] {
        if (auto d = webinarDelegate())
            d->onPromoteAttendee2PanelistResultNoti(0);
        if (auto d = actionDelegate())
            d->onUserInfoUpdate(userID);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::depromotePanelist(unsigned int userID)
{
    VEXO_FORCED("DepromotePanelist2Attendee");
    if (!inMeeting() || !m_webinar)
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    if (u->m_role != VexoSDKUserRole_Panelist)
        return VexoSDKError_InvalidParameter;
    u->m_role = VexoSDKUserRole_Attendee;
    u->m_webinarAttendee = true;
    u->m_canTalk = false;
    u->m_videoOn = false;
    u->m_audioStatus = VexoSDKAudioStatus_Muted;
    emit stateChanged();
    post([this, userID] {
        if (auto d = webinarDelegate())
            d->onDepromotePanelist2AttendeeResultNoti(0);
        if (auto d = actionDelegate())
            d->onUserInfoUpdate(userID);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setAttendeeTalk(unsigned int userID, bool allow)
{
    VEXO_FORCED(allow ? "AllowAttendeeTalk" : "DisallowAttendeeTalk");
    if (!inMeeting() || !m_webinar)
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    if (!m_webinar->supportAttendeeTalk)
        return VexoSDKError_Unsupported;
    auto u = user(userID);
    if (!u)
        return VexoSDKError_UserNotFound;
    if (u->m_role != VexoSDKUserRole_Attendee)
        return VexoSDKError_InvalidParameter;
    u->m_canTalk = allow;
    if (!allow)
        u->m_audioStatus = VexoSDKAudioStatus_Muted;
    const bool muted = u->isAudioMuted();
    emit stateChanged();
    post([this, userID, allow, muted] {
        if (auto d = webinarDelegate())
            d->onAttendeeAudioStatusNoti(userID, allow, muted);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setPanelistStartVideo(bool allow)
{
    VEXO_FORCED(allow ? "AllowPanelistStartVideo" : "DisallowPanelistStartVideo");
    if (!inMeeting() || !m_webinar)
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    m_webinar->allowPanelistStartVideo = allow;
    post([this, allow] {
        if (auto d = webinarDelegate()) {
            if (allow)
                d->onAllowPanelistStartVideoNoti();
            else
                d->onDisAllowPanelistStartVideoNoti();
        }
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::setAttendeeChat(bool allow)
{
    VEXO_FORCED(allow ? "AllowAttendeeChat" : "DisallowAttendeeChat");
    if (!inMeeting() || !m_webinar)
        return VexoSDKError_WrongUsage;
    if (!privileged())
        return VexoSDKError_NoPermission;
    m_webinar->allowAttendeeChat = allow;
    post([this, allow] {
        if (auto d = webinarDelegate()) {
            if (allow)
                d->onAllowAttendeeChatStatusChangedNoti();
            else
                d->onDisAllowAttendeeChatStatusChangedNoti();
        }
    });
    return VexoSDKError_Success;
}

// ---- live stream ----
VexoSDKError VexoSDKEngine::canStartLiveStream() const
{
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    auto me = self();
    if (!me || !me->isHost())
        return VexoSDKError_NoPermission;
    if (m_liveStatus == VexoSDKLiveStreamStatus_InProgress || m_liveStatus == VexoSDKLiveStreamStatus_Connecting)
        return VexoSDKError_AlreadyInProgress;
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::startLiveStream(const QString &url, const QString &key, const QString &broadcastURL)
{
    VEXO_FORCED("startLiveStreamByURL");
    const VexoSDKError can = canStartLiveStream();
    if (can != VexoSDKError_Success)
        return can;
    if (url.trimmed().isEmpty() || key.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    Q_UNUSED(broadcastURL);
    m_liveStatus = VexoSDKLiveStreamStatus_Connecting;
    emit stateChanged();
    post([this] {
        if (auto d = liveDelegate())
            d->onLiveStreamStatusChange(VexoSDKLiveStreamStatus_Connecting);
    });
    const int result = liveStreamResult.value_or(VexoSDKLiveStreamStatus_InProgress);
    meetingStep(1000, [this, result] {
        if (m_liveStatus != VexoSDKLiveStreamStatus_Connecting)
            return;
        m_liveStatus = result;
        emit stateChanged();
        if (auto d = liveDelegate())
            d->onLiveStreamStatusChange(result);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::stopLiveStream()
{
    VEXO_FORCED("stopLiveStream");
    if (m_liveStatus != VexoSDKLiveStreamStatus_InProgress && m_liveStatus != VexoSDKLiveStreamStatus_Connecting)
        return VexoSDKError_WrongUsage;
    m_liveStatus = VexoSDKLiveStreamStatus_Ended;
    emit stateChanged();
    post([this] {
        if (auto d = liveDelegate())
            d->onLiveStreamStatusChange(VexoSDKLiveStreamStatus_Ended);
    });
    return VexoSDKError_Success;
}

// ---- H.323 ----
VexoSDKError VexoSDKEngine::calloutH323(const H323DeviceInfo &device)
{
    VEXO_FORCED("calloutH323Device");
    if (!inMeeting())
        return VexoSDKError_WrongUsage;
    if (device.ip.trimmed().isEmpty())
        return VexoSDKError_InvalidParameter;
    if (m_calloutPending)
        return VexoSDKError_AlreadyInProgress;
    m_calloutPending = true;
    const quint64 seq = ++m_calloutSeq;
    post([this] {
        if (auto d = h323Delegate())
            d->onCalloutStatusReceived(VexoSDKH323CalloutStatus_Calling);
    });
    const int result = calloutResult;
    meetingStep(2000, [this, seq, device, result] {
        if (!m_calloutPending || seq != m_calloutSeq)
            return;
        m_calloutPending = false;
        m_callouts << std::make_pair(device, result);
        while (m_callouts.size() > kMaxCallouts)
            m_callouts.removeFirst();
        if (result == VexoSDKH323CalloutStatus_Success) {
            RemoteOptions o;
            o.h323 = true;
            o.videoOn = true;
            remoteJoin(QStringLiteral("HD_") + (device.name.isEmpty() ? device.ip : device.name), o);
        }
        if (auto d = h323Delegate())
            d->onCalloutStatusReceived(result);
    });
    return VexoSDKError_Success;
}

VexoSDKError VexoSDKEngine::cancelCalloutH323()
{
    VEXO_FORCED("cancelCalloutH323");
    if (!m_calloutPending)
        return VexoSDKError_WrongUsage;
    m_calloutPending = false;
    ++m_calloutSeq;
    return VexoSDKError_Success;
}

// ---- UI ----
VexoSDKError VexoSDKEngine::showMeetingComponent(int component, QWidget **window, bool show)
{
    VEXO_FORCED("showMeetingComponent");
    if (window)
        *window = nullptr;
    switch (component) {
    case VexoSDKMeetingComponent_Setting:
        if (show) {
            if (!m_settingWindow)
                m_settingWindow = new VexoSDKUI::KQSettingWindow(*this);
            m_settingWindow->refresh();
            m_settingWindow->makeKeyAndOrderFront();
            if (window)
                *window = m_settingWindow.data();
        } else if (m_settingWindow) {
            m_settingWindow->close();
        }
        return VexoSDKError_Success;
    case VexoSDKMeetingComponent_Participants:
    case VexoSDKMeetingComponent_MeetingInfo:
        if (!m_window)
            return VexoSDKError_WrongUsage;
        if (component == VexoSDKMeetingComponent_Participants)
            m_window->showParticipantsPanel(show);
        else
            m_window->showMeetingInfo(show);
        if (window)
            *window = m_window.data();
        return VexoSDKError_Success;
    default:
        return VexoSDKError_Unsupported;
    }
}

void VexoSDKEngine::configChanged() { emit stateChanged(); }

VexoSDKUI::JQConfMainWindow *VexoSDKEngine::meetingWindow() const { return m_window.data(); }

void VexoSDKEngine::ensureWindow()
{
    if (!m_window)
        m_window = new VexoSDKUI::JQConfMainWindow(*this);
    m_window->refresh();
    m_window->makeKeyAndOrderFront();
}

void VexoSDKEngine::closeWindow()
{
    if (m_window) {
        m_window->teardown();
        m_window->deleteLater();
        m_window.clear();
    }
}

void VexoSDKEngine::uiAudioButtonClicked()
{
    auto me = self();
    if (!me)
        return;
    const bool unmute = me->isAudioMuted();
    const unsigned int id = me->m_id;
    const VexoSDKError rc = actionMeeting(unmute ? VexoSDKActionCmd_UnMuteAudio : VexoSDKActionCmd_MuteAudio, id, false);
    if (rc != VexoSDKError_Success)
        return;
    post([this, id, unmute] {
        if (auto d = uiDelegate())
            d->onAudioButtonClicked(id, unmute ? VexoSDKAudioActionInfo_UnMute : VexoSDKAudioActionInfo_Mute);
    });
}

void VexoSDKEngine::uiAudioMenuClicked()
{
    post([this] {
        if (auto d = uiDelegate())
            d->onAudioSettingMenuButtonClicked();
    });
}

void VexoSDKEngine::uiVideoButtonClicked()
{
    auto me = self();
    if (me)
        actionMeeting(me->m_videoOn ? VexoSDKActionCmd_VideoOff : VexoSDKActionCmd_VideoOn, me->m_id, false);
}

void VexoSDKEngine::uiShareButtonClicked()
{
    post([this] {
        if (auto d = uiDelegate())
            d->onToolbarShareButtonClick();
    });
    if (m_sharingUser && m_sharingUser == m_selfID)
        stopSelfShare();
    else
        startSelfShare(0);
}

void VexoSDKEngine::uiInviteButtonClicked()
{
    post([this] {
        if (auto d = uiDelegate())
            d->onToolbarInviteButtonClick();
    });
    if (!m_config.disableToolbarInviteOriginAction && m_window)
        m_window->showInvitePanel();
}

void VexoSDKEngine::uiRecordButtonClicked()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void VexoSDKEngine::uiLeaveChosen(int cmd)
{
    post([this, cmd] {
        if (auto d = uiDelegate())
            d->onClickLeaveMeeting(cmd);
    });
    leaveMeeting(cmd);
}

void VexoSDKEngine::uiLiveStreamMenuChosen()
{
    // The SDK's own custom-streaming set-up page does not exist in this build; the client takes
    // this entry over (its hook), and setDisableCustomLiveStreamAction: silences it otherwise.
    log(QStringLiteral("custom live streaming menu chosen"));
}

// ---- network ----
VexoSDKError VexoSDKEngine::configureProxy(const VexoSDKProxySettings &settings)
{
    VEXO_FORCED("ConfigureProxy");
    QString host;
    unsigned int port = 0;
    const QString first = settings.proxy.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.isEmpty()) {
        const int colon = first.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            return VexoSDKError_InvalidParameter;
        bool ok = false;
        port = first.mid(colon + 1).toUInt(&ok);
        host = first.left(colon);
        if (!ok || port == 0 || port > 65535 || host.isEmpty())
            return VexoSDKError_InvalidParameter;
    }
    m_proxy = settings;
    proxyUser.clear();
    proxyPassword.clear();
    log(QStringLiteral("proxy configured: %1").arg(first.isEmpty() ? QStringLiteral("none") : first));
    if (!host.isEmpty() && proxyRequiresAuth) {
        auto request = std::make_shared<VexoSDKProxyRequest>(this, m_alive, host, port);
        m_proxyRequests.push_back(request);
        while (m_proxyRequests.size() > size_t(kMaxPendingRequests))
            m_proxyRequests.erase(m_proxyRequests.begin());
        std::weak_ptr<VexoSDKProxySettingHelper> weak = request;
        postAfter(200, [this, weak] {
            auto r = weak.lock();
            if (!r)
                return;
            if (auto d = networkDelegate())
                d->onProxySettingNotification(r.get());
        });
    }
    return VexoSDKError_Success;
}

void VexoSDKEngine::fireSSLCertVerify(const QString &issuedTo)
{
    m_sslTrusted = false;
    auto request = std::make_shared<VexoSDKCertRequest>(this, m_alive, issuedTo);
    m_sslRequests.push_back(request);
    while (m_sslRequests.size() > size_t(kMaxPendingRequests))
        m_sslRequests.erase(m_sslRequests.begin());
    std::weak_ptr<VexoSDKSSLCertificateInfo> weak = request;
    post([this, weak] {
        auto r = weak.lock();
        if (!r)
            return;
        if (auto d = networkDelegate())
            d->onSSLCertVerifyNotification(r.get());
    });
}

// ---- the remote side ----
unsigned int VexoSDKEngine::remoteJoin(const QString &name, const RemoteOptions &options)
{
    if (!inMeeting() || int(m_participants.size()) >= kMaxParticipants)
        return 0;
    unsigned int role = options.role;
    if (role == VexoSDKUserRole_Host) {
        // A second host takes over: the previous one becomes an ordinary participant.
        for (auto &u : m_participants)
            if (u->m_role == VexoSDKUserRole_Host)
                u->m_role = m_webinar ? VexoSDKUserRole_Panelist : VexoSDKUserRole_None;
    }
    if (role == VexoSDKUserRole_None && m_webinar)
        role = VexoSDKUserRole_Attendee;
    if (m_waitingRoomOnEntry && role != VexoSDKUserRole_Host && role != VexoSDKUserRole_CoHost)
        return remoteJoinWaitingRoom(name);
    auto u = addParticipant(name, role, false);
    u->m_email = options.email;
    u->m_audioStatus = options.audioMuted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
    u->m_videoOn = options.videoOn && role != VexoSDKUserRole_Attendee;
    u->m_h323 = options.h323;
    const unsigned int id = u->m_id;
    emit stateChanged();
    post([this, id, role] {
        if (auto d = actionDelegate()) {
            d->onUserJoin(QList<unsigned int>{id});
            if (role == VexoSDKUserRole_Host)
                d->onHostChange(id);
        }
    });
    return id;
}

unsigned int VexoSDKEngine::remoteJoinWaitingRoom(const QString &name)
{
    if (!inMeeting() || int(m_waitingRoom.size()) >= kMaxParticipants)
        return 0;
    auto u = std::make_shared<VexoSDKUserInfo>();
    u->m_id = m_nextID;
    m_nextID += 1024;
    u->m_name = name;
    u->m_inWaitingRoom = true;
    m_waitingRoom.push_back(u);
    const unsigned int id = u->m_id;
    emit stateChanged();
    post([this, id] {
        if (auto d = waitingRoomDelegate())
            d->onUserJoinWaitingRoom(id);
    });
    return id;
}

bool VexoSDKEngine::remoteLeave(unsigned int userID)
{
    auto u = user(userID);
    if (u && !u->m_self) {
        const bool wasHost = u->isHost();
        removeParticipant(userID, true);
        if (wasHost) {
            // The meeting hands the host role to the first remaining participant.
            for (auto &p : m_participants) {
                if (p->m_role != VexoSDKUserRole_Attendee) {
                    p->m_role = VexoSDKUserRole_Host;
                    const unsigned int id = p->m_id;
                    post([this, id] {
                        if (auto d = actionDelegate())
                            d->onHostChange(id);
                    });
                    break;
                }
            }
        }
        return true;
    }
    auto it = std::find_if(m_waitingRoom.begin(), m_waitingRoom.end(),
                           [userID](const VexoSDKUserInfoPtr &w) { return w->m_id == userID; });
    if (it == m_waitingRoom.end())
        return false;
    (*it)->m_gone = true;
    m_waitingRoom.erase(it);
    emit stateChanged();
    post([this, userID] {
        if (auto d = waitingRoomDelegate())
            d->onUserLeftWaitingRoom(userID);
    });
    return true;
}

bool VexoSDKEngine::remoteSetAudio(unsigned int userID, bool muted)
{
    auto u = user(userID);
    if (!u || u->m_self)
        return false;
    const int s = muted ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted;
    if (u->m_audioStatus == s)
        return true;
    u->m_audioStatus = s;
    emitAudio({VexoSDKUserAudioStatus(userID, s)});
    return true;
}

bool VexoSDKEngine::remoteSetVideo(unsigned int userID, bool on)
{
    auto u = user(userID);
    if (!u || u->m_self)
        return false;
    if (u->m_videoOn != on) {
        u->m_videoOn = on;
        emitVideo(userID, on);
    }
    return true;
}

bool VexoSDKEngine::remoteRaiseHand(unsigned int userID, bool raise)
{
    auto u = user(userID);
    if (!u || u->m_self)
        return false;
    if (u->m_handRaised != raise) {
        u->m_handRaised = raise;
        emitHand(userID, raise);
    }
    return true;
}

bool VexoSDKEngine::remoteStartShare(unsigned int userID)
{
    auto u = user(userID);
    if (!u || u->m_self)
        return false;
    if (m_sharingUser == userID)
        return true;
    endShareOf(m_sharingUser);
    m_sharingUser = userID;
    emit stateChanged();
    post([this, userID] {
        if (auto d = shareDelegate())
            d->onSharingStatus(VexoSDKShareStatus_OtherBegin, userID);
    });
    return true;
}

bool VexoSDKEngine::remoteStopShare(unsigned int userID)
{
    if (userID == 0 || m_sharingUser != userID || userID == m_selfID)
        return false;
    endShareOf(userID);
    return true;
}

bool VexoSDKEngine::remoteTakeHost(unsigned int userID)
{
    auto u = user(userID);
    if (!u || u->m_role == VexoSDKUserRole_Attendee)
        return false;
    for (auto &p : m_participants)
        if (p != u && p->m_role == VexoSDKUserRole_Host)
            p->m_role = m_webinar ? VexoSDKUserRole_Panelist : VexoSDKUserRole_None;
    u->m_role = VexoSDKUserRole_Host;
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onHostChange(userID);
    });
    return true;
}

bool VexoSDKEngine::remoteSetCoHost(unsigned int userID, bool coHost)
{
    auto u = user(userID);
    if (!u || u->m_role == VexoSDKUserRole_Host || u->m_role == VexoSDKUserRole_Attendee)
        return false;
    u->m_role = coHost ? VexoSDKUserRole_CoHost : (m_webinar ? VexoSDKUserRole_Panelist : VexoSDKUserRole_None);
    emit stateChanged();
    post([this, userID] {
        if (auto d = actionDelegate())
            d->onCoHostChange(userID);
    });
    return true;
}

bool VexoSDKEngine::remoteSpotlight(unsigned int userID, bool on)
{
    auto u = user(userID);
    if (!u)
        return false;
    for (auto &p : m_participants) {
        const bool want = p == u ? on : (on ? false : p->m_spotlight);
        if (p->m_spotlight != want) {
            p->m_spotlight = want;
            const unsigned int id = p->m_id;
            post([this, id, want] {
                if (auto d = actionDelegate())
                    d->onSpotlightVideoUserChange(want, id);
            });
        }
    }
    emit stateChanged();
    return true;
}

bool VexoSDKEngine::remoteSendChat(unsigned int fromID, const QString &text, bool toSelfOnly)
{
    auto u = user(fromID);
    if (!u || u->m_self || text.isEmpty())
        return false;
    VexoSDKChatInfo chat;
    chat.senderUserID = fromID;
    chat.senderDisplayName = u->m_name;
    chat.receiverUserID = toSelfOnly ? m_selfID : 0;
    chat.content = text;
    chat.chatType = toSelfOnly ? VexoSDKChatType_ToUser : VexoSDKChatType_ToAll;
    chat.timeMs = Clock::instance().nowMs();
    m_chats << chat;
    while (m_chats.size() > kMaxChats)
        m_chats.removeFirst();
    post([this, chat] {
        if (auto d = actionDelegate())
            d->onChatMessageNotification(chat);
    });
    return true;
}

bool VexoSDKEngine::remoteAdmitSelf()
{
    if (m_status != VexoSDKMeetingStatus_InWaitingRoom)
        return false;
    enterMeeting();
    return true;
}

bool VexoSDKEngine::remoteHostStarts()
{
    if (m_status != VexoSDKMeetingStatus_WaitingForHost)
        return false;
    m_spec.hostPresent = true;
    if (m_spec.waitingRoom)
        setStatus(VexoSDKMeetingStatus_InWaitingRoom);
    else
        enterMeeting();
    return true;
}

bool VexoSDKEngine::remoteEndMeeting()
{
    if (!busyStatus(m_status) || m_status == VexoSDKMeetingStatus_Disconnecting)
        return false;
    finishMeeting(0, VexoSDKEndMeetingReason_EndByHost);
    return true;
}

bool VexoSDKEngine::remoteRemoveSelf()
{
    if (!inMeeting())
        return false;
    finishMeeting(0, VexoSDKEndMeetingReason_KickByHost);
    return true;
}

bool VexoSDKEngine::remoteAskSelfUnmute()
{
    if (!inMeeting())
        return false;
    post([this] {
        if (auto d = actionDelegate())
            d->onHostAskUnmute();
    });
    return true;
}

bool VexoSDKEngine::remoteMuteSelf()
{
    auto me = self();
    if (!me)
        return false;
    if (me->m_audioStatus != VexoSDKAudioStatus_MutedByHost) {
        me->m_audioStatus = VexoSDKAudioStatus_MutedByHost;
        emitAudio({VexoSDKUserAudioStatus(me->m_id, VexoSDKAudioStatus_MutedByHost)});
    }
    return true;
}

bool VexoSDKEngine::remoteSetSelfTalk(bool allow)
{
    auto me = self();
    if (!me || !m_webinar || me->m_role != VexoSDKUserRole_Attendee)
        return false;
    me->m_canTalk = allow;
    if (!allow)
        me->m_audioStatus = VexoSDKAudioStatus_Muted;
    emit stateChanged();
    post([this, allow] {
        if (auto d = webinarDelegate()) {
            if (allow)
                d->onSelfAllowTalkNoti();
            else
                d->onSelfDisallowTalkNoti();
        }
    });
    return true;
}

bool VexoSDKEngine::remotePromoteSelf(bool promote)
{
    auto me = self();
    if (!me || !m_webinar)
        return false;
    if (promote != (me->m_role == VexoSDKUserRole_Attendee))
        return false;
    me->m_role = promote ? VexoSDKUserRole_Panelist : VexoSDKUserRole_Attendee;
    me->m_webinarAttendee = !promote;
    me->m_canTalk = false;
    if (!promote) {
        me->m_videoOn = false;
        me->m_audioStatus = VexoSDKAudioStatus_Muted;
    }
    setStatus(promote ? VexoSDKMeetingStatus_WebinarPromote : VexoSDKMeetingStatus_WebinarDepromote);
    meetingStep(500, [this] { setStatus(VexoSDKMeetingStatus_InMeeting); });
    return true;
}

bool VexoSDKEngine::remoteReconnect()
{
    if (!inMeeting())
        return false;
    setStatus(VexoSDKMeetingStatus_Reconnecting);
    meetingStep(1000, [this] { setStatus(VexoSDKMeetingStatus_InMeeting); });
    return true;
}

void VexoSDKEngine::setConnectionQuality(int component, bool sending, int value)
{
    if (component < 1 || component > 3)
        return;
    m_quality[component][sending ? 1 : 0] = value;
    emit stateChanged();
}

void VexoSDKEngine::addQuestion(const QString &sender, const QString &text)
{
    QVariantMap q;
    q.insert(QStringLiteral("questionID"), QString::number(m_nextQuestion++));
    q.insert(QStringLiteral("senderName"), sender);
    q.insert(QStringLiteral("text"), text);
    q.insert(QStringLiteral("timeMs"), Clock::instance().nowMs());
    q.insert(QStringLiteral("answered"), false);
    m_questions << q;
    while (m_questions.size() > kMaxQuestions)
        m_questions.removeFirst();
}
