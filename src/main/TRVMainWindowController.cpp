#include "main/TRVMainWindowController.h"

#include "main/TRVMainNeighbours.h"

#include "main/AppDelegate.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVPageKit.h"
#include "main/TRVPageAddress.h"
#include "main/TRVMainWindowPorts.h"
#include "sdkbridge/TRVSDKHelper.h"

#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "core/MD5.h"
#include "core/RequestModel.h"
#include "core/RsaManager.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVProxy.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/ToastSink.h"
#include "core/Tracking.h"

#include "platform/Bundle.h"
#include "platform/MemoryRelease.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"

#include "uikit/TRVAfterPaint.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAlertWindows.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVMainWindow.h"
#include "uikit/TRVPresentAnimator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>


namespace {
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

constexpr qint64 kRefreshGuardMs = 5000;

/// The reply's Code (RequestModel::codeOf); a missing or unreadable one is RequestModel::kNoCode,
/// a failure, never the success 0.
qint64 codeOf(const QVariant &reply) { return RequestModel::codeOf(reply).value_or(RequestModel::kNoCode); }

void logMain(const QString &message) { TRVLogs::logLevelInfo(message, TRVLogs::TagMeetingControl); }

TRVSDKHelper &bridge() { return TRVSDKHelper::sharedHelper(); }

/// Whether a meeting is running (the SDK's status 3).
/// A meeting is current from the SDK's first status of a start or join (connecting, waiting for
/// the host, the waiting room, in the meeting, reconnecting, leaving) until it ends: every such
/// meeting ends with status 7 (a failed one sends 6, then 7), where an expired session waits.
bool meetingCurrent()
{
    switch (VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus()) {
    case VexoSDKMeetingStatus_Idle:
    case VexoSDKMeetingStatus_Failed:
    case VexoSDKMeetingStatus_Ended:
        return false;
    default:
        return true;
    }
}

TRVPageFactory *pages() { return TRVPageModule::shared().factory(); }

/// The in-meeting page `page` in its page window (not shown; deleted when closed). The pages
/// module must be ready.
QWidget *openPage(const QString &page)
{
    QWidget *w = pages()->makePageWindow(TRVPageAddress::pageUrl(page));
    w->setObjectName(page);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

VexoSDKMeetingActionController *actionController()
{
    VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService();
    return meeting ? meeting->getMeetingActionController() : nullptr;
}
}  // namespace

// ---- building -----------------------------------------------------------------------------------

TRVMainWindowController *TRVMainWindowController::windowControllerWithCustomWindow()
{
    auto *window = new TRVCustomWindow;
    window->setObjectName(QStringLiteral("TRVMainWindow"));
    window->setWindowTitle(QString());
    // 930 x 620, but never more than the screen's available area with a title bar (a scaled
    // screen of 1440 x 900 at factor 2 has 720 x 450 less the panels): the window fits, maximising
    // works.
    const QSize size = TRVBaseWindowController::fittedToScreen(QSize(930, 620));
    window->setMinimumSize(size);
    window->resize(size);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    window->setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    auto *view = new TRVMainViewController(window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    TRVMainWindow::setMainWindow(window);
    // The account menu's rename and password-reset choices are the main view's.
    QPointer<TRVMainViewController> mainView(view);
    TRVMainNeighbours::shared().onChangeNameClick = [mainView] {
        if (mainView)
            mainView->onChangeNameClick();
    };
    TRVMainNeighbours::shared().onRestPwdClick = [mainView] {
        if (mainView)
            mainView->onRestPwdClick();
    };
    TRVMainNeighbours::shared().showPremeetingSettings = [mainView] {
        if (mainView)
            mainView->premeetingWin()->runNormal();
    };
    TRVMainNeighbours::shared().closeMainDialogs = [mainView] {
        if (mainView)
            mainView->closeMainDialogs();
    };

    auto *controller = new TRVMainWindowController(window);
    controller->setParent(window);
    controller->setMainViewController(view);
    QPointer<TRVMainWindowController> guard(controller);
    view->popovers()->onLiveBlock([guard](int status) {
        if (guard)
            guard->onLiveStatus(status);
    });
    // The custom live button's broadcast reaches the controller through this registration.
    SingleInstance::sharedInstance().addObserver(controller, [] {});
    return controller;
}

TRVMainWindowController::TRVMainWindowController(QWidget *window) : m_window(window)
{
    TRV_ASSERT_MAIN_THREAD();
    if (window)
        window->installEventFilter(this);
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    // Observed in both paths (not only after the SDK sign-in): a sign-out that starts before the
    // SDK sign-in finished still brings the sign-in window back.
    m.addLoginObserver(this);
    if (m.hasToken()) {
        // After the window's first paint: the first request sets up the network stack (TLS,
        // proxies), which need not delay the window's first appearance.
        TRVAfterPaint::run(this, [this] {
            getIMcomfig();
            requestVtoken();
        });
    } else {
        startSignedIn();
    }
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QString::fromLatin1(kShareSelfBegin), [this](const Notification &) {
        // The own share: the window leaves the screen (window managers clamp positions, so it is hidden too).
        if (m_window) {
            m_window->move(0, -800);
            m_window->hide();
        }
    }, this);
    nc.addObserver(QString::fromLatin1(kShareSelfEnd), [this](const Notification &) {
        if (m_window) {
            AppDelegate::showWindow(m_window);
            AppDelegate::centerWindow(m_window);
        }
    }, this);
    nc.addObserver(QString::fromLatin1(kTokenNotification), [this](const Notification &n) {
        const qint64 code = n.userInfo.value(QStringLiteral("Code")).toLongLong();
        if (code == 10331)
            hand10331();
        else if (code == 4005 || code == 4006)
            handToken4005();
    }, this);
    nc.addObserver(QString::fromLatin1(kHandContactToken), [this](const Notification &) { runToken(); }, this);
    // One observer for both page windows, for the life of the controller (never one per window).
    nc.addObserver(QString::fromLatin1(kCloseControlWindows), [this](const Notification &) { closeControlWindows(); }, this);
    TRVProxy::proxyWithTarget(this);
}

TRVMainWindowController::~TRVMainWindowController()
{
    TRVLoginManager::sharedManager().removeLoginObserver(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool TRVMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // windowShouldClose: the user's close only hides the main window (a second launch or the
    // tray brings it back); close() from the program goes through. Without a tray entry nothing
    // on the desktop would show that the client still runs: the close minimises the window.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous()) {
        event->ignore();
        if (AppDelegate::shared().canBringBackHiddenWindows())
            m_window->hide();
        else
            m_window->showMinimized();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TRVMainWindowController::startSignedIn()
{
    if (m_signedInStarted)
        return;
    m_signedInStarted = true;
    TRVIMManager::sharedManager().setDelegate(this, this);
    TRVIMManager::sharedManager().connectServer();
    TRVLoginManager::sharedManager().addLoginObserver(this);
    bridge().addSDKMeetingStatusObserver(this);
    if (VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService())
        if (VexoSDKMeetingUIController *ui = meeting->getMeetingUIController())
            ui->setDelegate(this);
}

// ---- server switches ----------------------------------------------------------------------------

void TRVMainWindowController::getIMcomfig()
{
    TRVMainWindowPorts::shared().post(
        {}, QStringLiteral("config/getConfig"),
        [this, guard = QPointer<TRVMainWindowController>(this)](const QVariant &replyValue) {
            if (!guard)
                return;
            const QVariantMap reply = replyValue.toMap();
            const QVariant dataValue = reply.value(QStringLiteral("Data"));
            if (codeOf(reply) != 0 || dataValue.type() != QVariant::Map)
                return;
            const QVariantMap data = dataValue.toMap();
            TRVLoginManager &m = TRVLoginManager::sharedManager();
            if (data.contains(QStringLiteral("WebIM")))
                m.setWebIM(data.value(QStringLiteral("WebIM")).toString());
            if (data.contains(QStringLiteral("EnableTrace"))) {
                TRVReqsLogManager::sharedManager().setIsOpenLog(data.value(QStringLiteral("EnableTrace")).toBool());
                TRVReqsLogManager::sharedManager().setTraceInterval(data.value(QStringLiteral("TraceInterval")).toLongLong());
            }
            if (data.contains(QStringLiteral("FraudDetect")))
                m.setFraudDetect(data.value(QStringLiteral("FraudDetect")).toLongLong());
        },
        {});
}

// ---- silent sign-in -----------------------------------------------------------------------------

QJsonObject TRVMainWindowController::signedFields(const QString &account, qint64 ts) const
{
    QJsonObject f;
    f.insert(QStringLiteral("mobile"), account.isEmpty() ? QString() : RsaManager::encryptString(account).value_or(QString()));
    f.insert(QStringLiteral("TS"), ts);
    f.insert(QStringLiteral("DeviceUUID"), TRVUtil::uuidString());
    f.insert(QStringLiteral("Device"), 3);
    f.insert(QStringLiteral("Sign"), MD5::md5(account + QString::number(ts)));
    return f;
}

void TRVMainWindowController::requestVtoken()
{
    TRV_ASSERT_MAIN_THREAD();
    const QString account = HostStorage::fetchAccount();
    const qint64 ts = TRVUtil::getTimeInterval();
    QJsonObject fields = signedFields(account, ts);
    fields.insert(QStringLiteral("OS"), QStringLiteral("%1|%2").arg(TRVDevice::fetchSystemVersion(), TRVDevice::SystemName()));
    fields.insert(QStringLiteral("Version"), TRVDevice::fetchVersion());
    fields.insert(QStringLiteral("Lang"), TRVDevice::jsFommartLanguage());
    TrackingRepo::shared().trackEvent(StartActionTrackingEvent(TrackingEventName::signInLatency, account));
    QPointer<TRVMainWindowController> guard(this);
    TRVMainWindowPorts::shared().post(
        fields.toVariantMap(), QStringLiteral("auth/loginByVToken"),
        [guard, fields, account](const QVariant &reply) {
            if (guard)
                guard->handleVtokenReply(reply, fields, account);
        },
        [guard](const TRVHttpError &error) {
            if (!guard)
                return;
            TRVLogs::logLevelError(QStringLiteral("requestVtoken 请求错误:%1 %2").arg(error.code).arg(error.description),
                                   TRVLogs::TagMeetingControl);
            guard->vtokenUnreachable();
            TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(TrackingEventName::signInLatency,
                                                                        TRVLoginManager::sharedManager().account(),
                                                                        QStringLiteral("2"), QString::number(error.code),
                                                                        QString()));
        });
}

void TRVMainWindowController::handleVtokenReply(const QVariant &replyValue, const QJsonObject &fields, const QString &account)
{
    const QVariantMap reply = replyValue.toMap();
    if (!RequestModel::codeOf(replyValue)) {
        // Not the service's answer: it refused nothing, as when it cannot be reached.
        logMain(QStringLiteral("loginByVToken: reply without a readable Code"));
        vtokenUnreachable();
        return;
    }
    if (codeOf(reply) != 0) {
        if (!m_isAlter) {
            m_isAlter = true;
            vtoeknFailure(0);
        }
        return;
    }
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    const std::shared_ptr<TRVUserInfo> restored = m.userInfo();
    const std::optional<QJsonObject> decrypted =
        TRVUserInfo::decryptRequestInfo(fields, QJsonValue::fromVariant(reply.value(QStringLiteral("Data"))), account);
    // The user record is the decrypted dictionary's "Data".
    const QJsonValue record = decrypted ? decrypted->value(QStringLiteral("Data")) : QJsonValue();
    const bool vipSame = record.isObject() && restored &&
                         record.toObject().value(QStringLiteral("IsVip")).toVariant().toBool() == restored->IsVip;
    std::optional<TRVUserInfo> user = record.isObject() ? TRVUserInfo::fromJSON(record) : std::nullopt;
    if (!decrypted || !vipSame || !user) {
        logMain(QStringLiteral("AutoLoginFailure decryptDic:%1 vipInfo:%2")
                    .arg(decrypted ? QStringLiteral("present") : QStringLiteral("none"))
                    .arg(restored ? int(restored->IsVip) : -1));
        // One alert per window: a refused reply raises the guard like the other refusals.
        if (!m_isAlter) {
            m_isAlter = true;
            vtoeknFailure(0);
        }
        return;
    }
    m.setUserInfo(std::make_shared<TRVUserInfo>(*user));
    // The window shows the stored record's name until now: the fresh record's (a rename made
    // elsewhere or in the last session) reaches the top bar.
    if (m_mainView)
        m_mainView->showUserName();
    if (user->KickingConfirm) {
        bool confirmed = false;
        QPointer<TRVMainWindowController> guard(this);
        TRVLoginUiHooks::askKickingConfirm([&confirmed] { confirmed = true; });
        if (!guard)
            return;
        if (!confirmed) {
            TRVLoginManager::sharedManager().logoutAndClearLogin();
            return;
        }
    }
    finishSilentSignIn();
}

void TRVMainWindowController::finishSilentSignIn()
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    const std::shared_ptr<TRVUserInfo> user = m.userInfo();
    if (!user)
        return;
    loginSDK();
    m.archiveUserRecordLater(HostStorage::fetchAccount());
    HostStorage::saveTermAndPolicy(true);
    scheduleExpiry(user->ContactExpires);
    queryPrivilege(user->Token());
    logMain(QStringLiteral("AutoLoginRefreshUserInfo"));
}

void TRVMainWindowController::scheduleExpiry(qint64 contactExpires)
{
    if (m_expiryTask)
        Scheduler::instance().cancel(m_expiryTask);
    // Already past: at once. Far ahead: clamped; the refresh then schedules the next expiry.
    const qint64 wait = qBound<qint64>(0, contactExpires - TRVUtil::getUTCTimeInterval(), kMaxExpiryWaitSecs);
    m_expiryTask = Scheduler::instance().after(wait * 1000, this, [this] {
        m_expiryTask = 0;
        runToken();
    });
}

void TRVMainWindowController::queryPrivilege(const QString &token)
{
    TRVMainWindowPorts::shared().post(
        {{QStringLiteral("Token"), token}}, QStringLiteral("user/getPrivilege"),
        [guard = QPointer<TRVMainWindowController>(this)](const QVariant &replyValue) {
            if (!guard)
                return;
            const QVariantMap reply = replyValue.toMap();
            const std::shared_ptr<TRVUserInfo> user = TRVLoginManager::sharedManager().userInfo();
            if (codeOf(reply) != 0 || !user)
                return;
            const QVariantMap data = reply.value(QStringLiteral("Data")).toMap();
            user->CmrSummary = data.value(QStringLiteral("CmrSummary")).toBool();
            user->RealTimeTranscription = data.value(QStringLiteral("RealTimeTranscription")).toBool();
            user->AMiner = data.value(QStringLiteral("AMiner")).toBool();
        },
        {});
}

// ---- contact-token refresh ----------------------------------------------------------------------

void TRVMainWindowController::runToken()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isRefreshToken)
        return;
    m_isRefreshToken = true;
    Scheduler::instance().after(kRefreshGuardMs, this, [this] { m_isRefreshToken = false; });
    const QString account = HostStorage::fetchAccount();
    if (account.isEmpty()) {
        logMain(QStringLiteral("runToken:account is nil"));
        return;
    }
    const QJsonObject fields = signedFields(account, TRVUtil::getTimeInterval());
    QPointer<TRVMainWindowController> guard(this);
    TRVMainWindowPorts::shared().post(
        fields.toVariantMap(), QStringLiteral("auth/refreshCToken"),
        [guard, fields, account](const QVariant &reply) {
            if (guard)
                guard->handleRefreshReply(reply, fields, account);
        },
        {});
}

void TRVMainWindowController::handleRefreshReply(const QVariant &replyValue, const QJsonObject &fields, const QString &account)
{
    const QVariantMap reply = replyValue.toMap();
    if (!RequestModel::codeOf(replyValue)) {
        // Not the service's answer: nothing is refused, as after a transport failure.
        logMain(QStringLiteral("refreshCToken: reply without a readable Code"));
        return;
    }
    const qint64 code = codeOf(reply);
    const QString message = reply.value(QStringLiteral("Message")).toString();
    if (code == 4011)
        return;
    if (code == 4005 || code == 4006) {
        handToken4005();
        return;
    }
    if (code == 0) {
        const std::optional<QJsonObject> decrypted =
            TRVUserInfo::decryptRequestInfo(fields, QJsonValue::fromVariant(reply.value(QStringLiteral("Data"))), account);
        const QJsonValue record = decrypted ? decrypted->value(QStringLiteral("Data")) : QJsonValue();
        const std::optional<TRVUserInfo> user = record.isObject() ? TRVUserInfo::fromJSON(record) : std::nullopt;
        if (!user) {
            vtoeknFailure(1);
            logMain(QStringLiteral("AutoLoginDecryptFailure"));
            return;
        }
        TRVLoginManager::sharedManager().setUserInfo(std::make_shared<TRVUserInfo>(*user));
        if (m_mainView)
            m_mainView->showUserName();
        TRVLoginManager::sharedManager().archiveUserRecordLater(account);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kContactTokenRefreshed));
        if (user->ContactExpires > 0)
            scheduleExpiry(user->ContactExpires);
        return;
    }
    if (code == 503) {
        showSessionAlert(message, TRVAlertActionStyleCancel, [] {
            HostStorage::removeArchiveObjForKey(storageUserInfoKey);
            TRVLoginManager::sharedManager().logoutAndClearLogin();
        });
        return;
    }
    if (m_isAlter)
        return;
    showSessionAlert(message, TRVAlertActionStyleCancel, [guard = QPointer<TRVMainWindowController>(this)] {
        HostStorage::removeArchiveObjForKey(storageUserInfoKey);
        if (guard)
            guard->_logout();
    });
}

// ---- session-ending alerts ----------------------------------------------------------------------

void TRVMainWindowController::showSessionAlert(const QString &message, qint64 style, std::function<void()> action)
{
    TRVBaseAlertController *alert = TRVBaseAlertController::alertControllerWithTitle(text("Hint"), message);
    alert->addAction(TRVAlertAction::actionWithTitle(text("OK"), style, [action](TRVAlertAction *) {
        if (action)
            action();
    }));
    QWidget *presenter = m_mainView ? m_mainView.data() : m_window.data();
    if (!presenter) {
        delete alert;
        return;
    }
    if (m_window)
        AppDelegate::showWindow(m_window);
    // The session ends with this alert: nothing loads behind it (no "Loading…" until the sign-in
    // window comes).
    if (m_mainView)
        m_mainView->stopLoadingIndicator();
    TRVPresentation::presentViewController(presenter, alert, TRVPresentAnimator::create());
    alert->setEnableClose(false);
    if (QAbstractButton *close = alert->closeButton())
        close->hide();
    m_sessionAlert = alert;
}

void TRVMainWindowController::handToken4005()
{
    if (m_isAlter)
        return;
    m_isAlter = true;
    const QString message = meetingCurrent()
                                ? text("The account information has expired and some functions cannot be used. For a "
                                       "normal experience, please log in again after ending the meeting")
                                : ErrorUtil::exchangeError(4005).value_or(text("LN_fail_LoadedAgain"));
    showSessionAlert(message, TRVAlertActionStyleDestructive, [] {
        HostStorage::removeArchiveObjForKey(storageUserInfoKey);
        TRVSDKHelper &helper = bridge();
        if (meetingCurrent()) {
            helper.setCTokenExpired(true);  // signed out when the meeting ends
            return;
        }
        helper.setCTokenExpired(false);
        TRVLoginManager::sharedManager().logoutAndClearLogin();
    });
}

void TRVMainWindowController::hand10331()
{
    if (m_isAlter)
        return;
    m_isAlter = true;
    showSessionAlert(ErrorUtil::exchangeError(10331).value_or(text("LN_fail_LoadedAgain")), TRVAlertActionStyleDestructive,
                     [guard = QPointer<TRVMainWindowController>(this)] {
                         HostStorage::removeArchiveObjForKey(storageUserInfoKey);
                         if (guard)
                             guard->_logout();
                     });
}

void TRVMainWindowController::vtoeknFailure(int reason)
{
    if (reason < 0 || reason > 2)
        return;
    showSessionAlert(text("LN_fail_LoadedAgain"), TRVAlertActionStyleCancel, [] {
        HostStorage::removeArchiveObjForKey(storageUserInfoKey);
        TRVLoginManager::sharedManager().logoutAndClearLogin();
    });
}

void TRVMainWindowController::vtokenUnreachable()
{
    // The service never answered, so it refused nothing: the session it may still accept stays
    // stored, as it does when a token refresh fails in transport. The hint says so (not "sign-in
    // failed": the next start restores the session).
    showSessionAlert(text("ServiceUnreachableSessionKept"), TRVAlertActionStyleCancel,
                     [] { TRVLoginManager::sharedManager().logoutKeepingStoredSession(); });
}

// ---- SDK sign-in --------------------------------------------------------------------------------

void TRVMainWindowController::loginSDK()
{
    m_startTime = TRVReqsLogManager::sharedManager().getCurrentTimeStamp();
    TRVSDKHelper &helper = bridge();
    // The bridge's authorisation run asks the SDK with the configured key and secret; its result
    // reaches this controller through the bridge's authorisation list.
    m_sdkLoginStarted = false;
    const bool authorized = VexoSDK::sharedSDK().getAuthService()->isAuthorized();
    helper.authorizeSDK();
    helper.addSDKAuthObserver(this);
    if (authorized)
        startSdkLogin();
}

void TRVMainWindowController::startSdkLogin()
{
    // One SDK sign-in per loginSDK: an authorisation result that arrives after an immediate
    // sign-in (already authorised) does not sign in a second time.
    if (m_sdkLoginStarted)
        return;
    const std::shared_ptr<TRVUserInfo> user = TRVLoginManager::sharedManager().userInfo();
    if (!user)
        return;
    m_sdkLoginStarted = true;
    const int refused = bridge().sdkLoginWithEmail(user->Email, user->imToken(), false);
    if (refused != 0) {
        // The SDK refused the call and will not answer: a failed sign-in.
        TRVLogs::logLevelError(QStringLiteral("SDK login refused: %1").arg(refused), TRVLogs::TagSDK);
        onVexoSDKLogin(2, QStringLiteral("refused"));
    }
}

void TRVMainWindowController::onVexoSDKAuthReturn(qint32 code)
{
    TRVReqsLogManager &slow = TRVReqsLogManager::sharedManager();
    if (code != 0) {
        vtoeknFailure(2);
        slow.reportHanderMsg(QStringLiteral("mainPage KQ SDK Auth Failed"), 3, m_startTime, code);
        return;
    }
    startSdkLogin();
    slow.reportHanderMsg(QStringLiteral("mainPage KQ SDK Auth Succes"), 3, m_startTime, 0);
}

void TRVMainWindowController::onVexoSDKLogin(int status, const QString &reason)
{
    Q_UNUSED(reason);
    logMain(QStringLiteral("mainVC loginStatus:%1").arg(status));
    TRVReqsLogManager &slow = TRVReqsLogManager::sharedManager();
    if (status == 2) {
        vtoeknFailure(2);
        slow.reportHanderMsg(QStringLiteral("loginPage login Failed"), 3, m_startTime, 0);
    } else if (status == 1) {
        slow.reportHanderMsg(QStringLiteral("mainPage login Succes"), 3, m_startTime, 0);
        TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
        startSignedIn();
        if (m_mainView)
            m_mainView->initInfo();
    }
}

// ---- messaging status ---------------------------------------------------------------------------

void TRVMainWindowController::onIMStatusReturn(int status, const QString &reason)
{
    TRVLogs::logLevelInfo(QStringLiteral("onIMStatusReturn：%1 reason %2").arg(status).arg(reason), TRVLogs::TagMessaging);
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    const QString imStatus = QString::fromLatin1(kIMStatus);
    switch (status) {
    case 0:
    case 1:
        nc.post(imStatus, nullptr, {{QStringLiteral("type"), 1}});
        break;
    case 2:
        if (!HostStorage::Knetwork())
            nc.post(imStatus, nullptr, {{QStringLiteral("type"), 2}});
        break;
    case 3:
        TRVLoginManager::sharedManager().loginCallback(1, nullptr);
        HostStorage::setLoginError(QStringLiteral("%1:4001").arg(text("LoginExCode")));
        break;
    case 4:
        if (!HostStorage::Knetwork())
            TRVLoginManager::sharedManager().logoutAndClearLogin();
        break;
    case 5:
        nc.post(QString::fromLatin1(kLogoutNotification));
        bridge().leaveMeetingWithCmd(0);
        TRVLoginManager::sharedManager().logoutAndClearLogin();
        HostStorage::setLoginError(text("OtherDeviceLoginedOrOffline"));
        break;
    case 7:
        if (reason == QLatin1String("16") || reason == QLatin1String("32"))
            nc.post(imStatus, nullptr, {{QStringLiteral("type"), 2}});
        break;
    default:
        break;
    }
}

// ---- meeting status -----------------------------------------------------------------------------

void TRVMainWindowController::onMeetingStatusChange(unsigned int status, unsigned int error, unsigned int endReason)
{
    Q_UNUSED(error);
    Q_UNUSED(endReason);
    if (status == 302) {
        onTrialUserTimeChange(1, 0);
    } else if (status == 7) {
        TRVSDKHelper &sdk = bridge();
        if (m_controlWVc)
            m_controlWVc->close();
        m_controlWVc = nullptr;
        // The live window belongs to the meeting that ended.
        if (m_controlLiveWVc)
            m_controlLiveWVc->close();
        m_controlLiveWVc = nullptr;
        if (sdk.cTokenExpired()) {
            // The session expired during the meeting: sign out now, whatever the guard says.
            sdk.setCTokenExpired(false);
            TRVLoginManager::sharedManager().logoutAndClearLogin();
        }
        if (m_lockAlert)
            m_lockAlert->windowAlertHide();
        m_lockAlert.reset();
    } else if (status == 12 || status == 13) {
        if (auto meeting = bridge().meetingInfo())
            meeting->isPromote = true;
        reportWebinar_Promote(status, status == 13 ? 1 : 0);
    } else if (status == 3) {
        if (auto meeting = bridge().meetingInfo())
            meeting->isPromote = false;
    }
}

// ---- the meeting window's hooks ----------------------------------------------------------------

void TRVMainWindowController::onLiveStatus(int status)
{
    TRVSDKHelper &sdk = bridge();
    if (status == 1) {
        sdk.setIslive(true);
        if (auto meeting = sdk.meetingInfo())
            meeting->WithLive = true;
        if (m_controlWVc)
            pages()->startBroadcast(m_controlWVc, QStringLiteral("1"));
        ToastSink::show(text("Open live successfully"));
    } else if (status == 3 || status == 4 || status == 5) {
        if (m_controlWVc)
            pages()->startBroadcast(m_controlWVc, QStringLiteral("0"));
        sdk.setIslive(false);
        if (status == 3)
            ToastSink::show(text("Failed to start live broadcast"));
    }
}

void TRVMainWindowController::onCustomLiveButtonClicked()
{
    const std::shared_ptr<TRVUserInfo> user = TRVLoginManager::sharedManager().userInfo();
    if (!user || !user->AllowCustomLive) {
        ToastSink::show(text("LN_Live_Permissions"));
        return;
    }
    TRVSDKHelper &sdk = bridge();
    const std::shared_ptr<TRVMessageMeeting> meeting = sdk.meetingInfo();
    if (meeting && meeting->WithLive) {
        sdk.requestLive(*meeting, false);
        return;
    }
    createLive();
}

void TRVMainWindowController::onManageLiveButtonClicked()
{
    const std::shared_ptr<TRVUserInfo> user = TRVLoginManager::sharedManager().userInfo();
    if (!user || !user->AllowCustomLive) {
        ToastSink::show(text("LN_Live_Permissions"));
        return;
    }
    createLive();
}

void TRVMainWindowController::createLive()
{
    if (m_controlLiveWVc) {
        AppDelegate::showWindow(m_controlLiveWVc);
        return;
    }
    const std::shared_ptr<TRVMessageMeeting> meeting = bridge().meetingInfo();
    if (meeting && meeting->MeetingType == 2)
        return;
    if (!waitForPages([this] { createLive(); }))
        return;
    QWidget *w = openPage(QStringLiteral("create_live"));
    TRVWindowLevel::setLevel(w, 8);
    m_controlLiveWVc = w;  // cleared with the window (its close button)
    // Not over the control window when that is open: beside it.
    placeBeside(w, m_controlWVc);
    AppDelegate::showWindow(w);
}

void TRVMainWindowController::placeBeside(QWidget *w, QWidget *other)
{
    if (!other || !other->isVisible())
        return;
    const QRect frame = other->frameGeometry();
    const QSize size = w->size() + (frame.size() - other->size());  // the other's frame around it
    const QScreen *screen = other->screen() ? other->screen() : QGuiApplication::primaryScreen();
    w->move(besideFrame(frame, size, screen ? screen->availableGeometry() : QRect()));
}

namespace {
/// One axis of the offset place: `pos` moved by `offset` (down or right, else up or left when that
/// moves it further) within [first, last]: wholly inside when it fits there, else its start edge
/// at most one offset in from the area's start (on the screen, never where the other one starts).
int offsetAlong(int pos, int size, int first, int last, int offset)
{
    const int fitLast = last + 1 - size;
    const int hi = fitLast >= first ? fitLast : first + offset;
    const auto clamped = [&](int v) { return std::max(first, std::min(v, hi)); };
    const int forward = clamped(pos + offset);
    if (std::abs(forward - pos) >= offset / 2)
        return forward;
    const int back = clamped(pos - offset);
    return std::abs(back - pos) > std::abs(forward - pos) ? back : forward;
}
}  // namespace

QPoint TRVMainWindowController::besideFrame(const QRect &other, const QSize &size, const QRect &area)
{
    constexpr int kGap = 12;
    constexpr int kOffset = 48;
    QRect r(QPoint(other.right() + 1 + kGap, other.top()), size);  // on the right
    if (area.isValid() && r.right() > area.right()) {
        r.moveRight(other.left() - 1 - kGap);  // on the left
        if (r.left() < area.left()) {
            // No room beside: down and to the right of its corner (up and to the left where that
            // is further), on the screen.
            return QPoint(offsetAlong(other.left(), size.width(), area.left(), area.right(), kOffset),
                          offsetAlong(other.top(), size.height(), area.top(), area.bottom(), kOffset));
        }
    }
    if (area.isValid()) {
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    return r.topLeft();
}

void TRVMainWindowController::loadControlWindow()
{
    if (m_controlWVc) {
        AppDelegate::showWindow(m_controlWVc);
        return;
    }
    const std::shared_ptr<TRVMessageMeeting> meeting = bridge().meetingInfo();
    if (meeting && meeting->MeetingType == 2)
        return;
    if (!waitForPages([this] { loadControlWindow(); }))
        return;
    QWidget *w = openPage(QStringLiteral("control"));
    TRVWindowLevel::setLevel(w, TRVWindowLevel::kFloating);
    m_controlWVc = w;
    // Not over the live settings window when that is shown: beside it.
    placeBeside(w, m_controlLiveWVc);
    // Whenever the window closes (its button, the notification, the meeting's end), the service
    // hears of it; the window goes with its close.
    const QString meetingId = meeting ? meeting->MeetingId() : QString();
    connect(w, &QObject::destroyed, this, [meetingId] {
        TRVMainWindowPorts::shared().post({{QStringLiteral("MeetingId"), meetingId}},
                                          QStringLiteral("meeting/closeMeetingControl"), {}, {});
    });
    AppDelegate::showWindow(w);
}

bool TRVMainWindowController::waitForPages(std::function<void()> then)
{
    TRVPageModule &module = TRVPageModule::shared();
    if (module.isReady())
        return true;
    // Asked again once the module is there (the ask then finds what it needs; asking twice
    // meanwhile brings the one window to the front), or refused with a message when it failed.
    module.whenReady(this, std::move(then), [](const QString &) {
        ToastSink::show(text("The pages could not be loaded. Please reinstall the application."));
    });
    return false;
}

void TRVMainWindowController::closeControlWindows()
{
    if (m_controlWVc) {
        m_controlWVc->close();
        m_controlWVc = nullptr;
    }
    // The live window is only hidden: the next click shows the same window again.
    if (m_controlLiveWVc)
        m_controlLiveWVc->hide();
}

void TRVMainWindowController::onToolbarInviteButtonClick()
{
    if (!bridge().isMeetingLocked()) {
        loadControlWindow();
        return;
    }
    if (m_lockAlert)
        return;
    std::shared_ptr<TRVWindowAlert> alert = TRVWindowAlert::alertControllerWithTitle(QString(), text("MeetingLockedByHost"));
    QPointer<TRVMainWindowController> guard(this);
    alert->addAction(TRVAlertAction::actionWithTitle(text("Cancle"), TRVAlertActionStyleCancel, [guard](TRVAlertAction *) {
        if (guard)
            guard->m_lockAlert.reset();
    }));
    alert->addAction(TRVAlertAction::actionWithTitle(text("Unlock Meeting"), TRVAlertActionStyleDestructive, [guard](TRVAlertAction *) {
        if (!guard)
            return;
        if (VexoSDKMeetingActionController *action = actionController())
            action->actionMeetingWithCmd(9, 0, false);
        bridge().setMeetingLocked(false);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kMeetingStatusChange), nullptr, {{QStringLiteral("status"), 10}});
        guard->m_lockAlert.reset();
        guard->loadControlWindow();
        if (guard->m_controlWVc)
            pages()->reloadPageWindow(guard->m_controlWVc);
    }));
    alert->windowAlertShow();
    alert->onPressClose([guard](QEvent *) {
        if (guard)
            guard->m_lockAlert.reset();
    });
    m_lockAlert = alert;
}

void TRVMainWindowController::onAudioButtonClicked(unsigned int userID, int audioSession)
{
    if (audioSession == 2)
        handAudio(userID);
}

void TRVMainWindowController::handAudio(unsigned int userID)
{
    const std::shared_ptr<TRVMessageMeeting> meeting = bridge().meetingInfo();
    TRVMainWindowPorts::shared().post(
        {{QStringLiteral("Id"), meeting ? meeting->MeetingId() : QString()}}, QStringLiteral("message/canUnMuteAudio"),
        [guard = QPointer<TRVMainWindowController>(this), userID](const QVariant &replyValue) {
            if (!guard)
                return;
            const QVariantMap reply = replyValue.toMap();
            if (codeOf(reply) != 0)
                return;
            VexoSDKMeetingActionController *action = actionController();
            const VexoSDKUserInfoPtr user = action ? action->getUserByUserID(userID) : VexoSDKUserInfoPtr();
            logMain(QStringLiteral("--------isAudioMuted:%1").arg(user ? int(user->isAudioMuted()) : -1));
            if (reply.value(QStringLiteral("Data")).toBool())
                return;
            if (user && user->getAudioStatus() == 2)
                bridge().MuteAudio();
            CTToastWindow::show(text("zuvaze_cannotUnMute_hint"));
        },
        {});
}

void TRVMainWindowController::reportWebinar_Promote(unsigned int status, int role)
{
    Q_UNUSED(status);
    const std::shared_ptr<TRVMessageMeeting> meeting = bridge().meetingInfo();
    const std::shared_ptr<TRVUserInfo> user = TRVLoginManager::sharedManager().userInfo();
    const QString userId = user ? user->UserId : QString();
    const QVariantMap body{{QStringLiteral("MeetingId"), meeting ? meeting->MeetingId() : QString()},
                           {QStringLiteral("UserRole"), QVariantMap{{QStringLiteral("Id"), userId}, {QStringLiteral("UserRole"), role}}}};
    TRVMainWindowPorts::shared().post(
        body, QStringLiteral("webinar/guestToAudience"),
        [userId](const QVariant &replyValue) {
            const bool ok = codeOf(replyValue.toMap()) == 0;
            logMain(QStringLiteral("%1UserID:%2").arg(ok ? QStringLiteral("Webinar_Promot上报成功") : QStringLiteral("Webinar_Promot上报失败"), userId));
        },
        {});
}

void TRVMainWindowController::onRefreshParticipants(const QString &json)
{
    TRVLogs::logLevelInfo(QStringLiteral("refreshParticipants: %1").arg(json), TRVLogs::TagMessaging);
    if (m_controlWVc)
        pages()->callPageWindow(m_controlWVc, QStringLiteral("refreshParticipants"), json);
}

void TRVMainWindowController::onCallJsUserJoinHandler(const QString &json)
{
    TRVLogs::logLevelInfo(QStringLiteral("userJoinHandler: %1").arg(json), TRVLogs::TagMessaging);
    if (m_controlWVc)
        pages()->callPageWindow(m_controlWVc, QStringLiteral("userJoinHandler"), json);
}

void TRVMainWindowController::H323Handler()
{
    if (m_controlWVc)
        pages()->callPageWindow(m_controlWVc, QStringLiteral("H323Handler"), QString());
}

// ---- sign-out -----------------------------------------------------------------------------------

void TRVMainWindowController::onLogoutStarted()
{
    if (m_mainView)
        m_mainView->showSignOutWait();
}

void TRVMainWindowController::onLogoutSuccess() { _logout(); }

void TRVMainWindowController::_logout()
{
    HostStorage::setHasLogined(false);
    AppDelegate &app = AppDelegate::shared();
    QPointer<TRVMainWindowController> self(this);
    if (m_window)
        m_window->close();
    if (QWidget *current = app.currentWindow())
        current->close();
    app.setCurrentWindow(nullptr);
    if (QWidget *signIn = app.newSignInWindow())
        app.creatWindow(signIn);
    else
        TRVLogs::logLevelError(QStringLiteral("no sign-in window is available yet"), TRVLogs::TagStartup);
    if (self)
        SingleInstance::sharedInstance().removeObserver(this);
    TRVLoginManager::sharedManager().setHasToken(false);
    // The main window, its pages and the messaging page are gone: their memory goes back.
    MemoryRelease::soon();
}

// ---- free-plan notices --------------------------------------------------------------------------

QString TRVMainWindowController::timeWillOutText(qint64 time)
{
    QString format = text("CanMeetingCount%d");
    return format.replace(QStringLiteral("%d"), QString::number(qMax<qint64>(0, time)));
}

QMessageBox *TRVMainWindowController::makeTimeoutAlert(QWidget *parent)
{
    auto *alert = new QMessageBox(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(text("Warning"));
    alert->setText(text("Warning"));
    alert->setInformativeText(text("LimitUser"));
    alert->addButton(text("Ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    return alert;
}

void TRVMainWindowController::onTrialUserTimeChange(qint64 type, qint64 time)
{
    if (type == 1) {
        TRVLogs::logLevelInfo(QStringLiteral("TrailUer_Timeout"), TRVLogs::TagUserRecord);
        if (m_alert)
            return;  // one alert at a time
        m_alert = makeTimeoutAlert(m_window);
        // Modal to the main window without a nested event loop in the observer call.
        m_alert->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
        m_alert->open();
    } else if (type == 0) {
        TRVLogs::logLevelInfo(QStringLiteral("TrailUer_TimeWillOut"), TRVLogs::TagUserRecord);
        // The floating text hub closes itself after 2.5 s, over whatever window is in front.
        TRVWindowHubController::showWindowHub(timeWillOutText(time));
    }
}
