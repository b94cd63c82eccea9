#include "main/TRVJSOCHelper.h"

#include "core/CloudRecord.h"
#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/RsaManager.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/StringValidate.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVUserInfo.h"
#include "core/Tracking.h"
#include "main/TRVBridgePage.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVPageAddress.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/UnfilledHooks.h"
#include "platform/TlsTrust.h"
#include "platform/UserDefaults.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTToast.h"
#include "web/ScriptText.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWebFrame>
#include <QWebSecurityOrigin>
#include <QWebView>

#include <cstdio>

namespace {

const char kUserAgentKey[] = "UserAgent";

std::shared_ptr<TRVUserInfo> user() { return TRVLoginManager::sharedManager().userInfo(); }

/// What the SDK bridge's current meeting says about subtitles and sharing (all off without one).
struct MeetingSubtitleFlags
{
    bool OpenSubtitle = false;  // SubtitleAndSummary.OpenSubtitle
    bool OpenSummary = false;   // SubtitleAndSummary.OpenSummary
    bool isSelfSharing = false;
    bool isShowSubtitles = false;
};

MeetingSubtitleFlags meetingFlags()
{
    MeetingSubtitleFlags f;
    if (const auto m = TRVSDKHelper::sharedHelper().meetingInfo()) {
        f.OpenSubtitle = m->SubtitleAndSummary.OpenSubtitle;
        f.OpenSummary = m->SubtitleAndSummary.OpenSummary;
        f.isSelfSharing = m->isSelfSharing;
        f.isShowSubtitles = m->isShowSubtitles;
    }
    return f;
}

QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString compact(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

bool textFlag(const QString &s)
{
    const QString t = s.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t.toLongLong() != 0;
}

QJsonObject parseObject(const QString &text, bool *ok = nullptr)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (ok)
        *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

void post(const char *name, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

void console(const char *kind, const QVariant &a)
{
    QString text = TRVBridgeArguments::textOf(a);
    if (text.size() > TRVJSOCHelper::kMaxConsoleLine)
        text = text.left(TRVJSOCHelper::kMaxConsoleLine) + QStringLiteral("…");
    std::fprintf(stderr, "console.%s:%s\n", kind, text.toUtf8().constData());
}

// Run in a checked frame right after the bridge was put on `app` (before any page script). It
// takes the operation groups from the bridge, copies each group's method functions (the engine
// lists them by signature; one function per name resolves the overloads at each call) and fields
// onto a plain object, and puts that object, frozen, on `app` for good. The engine frees a
// method function together with its group's script object, so the groups must live as long as
// `app`: the field getters hold them in their closure, out of the page's reach, and neither
// `app` nor its members can be deleted. A window kept for a document of the same origin keeps
// its `app` ("kept"). A constant: nothing from outside goes into it.
const char kGatherOperations[] = R"JS((function (w) {
  'use strict';
  var bridge = w.app;
  if (!bridge || typeof bridge.operationGroups !== 'function')
    return 'kept';
  delete w.app;
  var groups = bridge.operationGroups(), app = {};
  var qobject = {objectName: 1, objectNameChanged: 1, destroyed: 1, deleteLater: 1};
  groups.forEach(function (group, i) {
    for (var key in group) {
      var name = key.split('(')[0];
      if (qobject[name] === 1 || Object.prototype.hasOwnProperty.call(app, name))
        continue;
      if (key.indexOf('(') >= 0)
        app[name] = group[name];
      else
        Object.defineProperty(app, name, {enumerable: true, get: (function (n) { return function () { return groups[i][n]; }; })(name)});
    }
  });
  Object.defineProperty(w, 'app', {value: Object.freeze(app), enumerable: true});
  return 'gathered';
})(window))JS";

bool httpOrHttps(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

}  // namespace

// ---------------------------------------------------------------- creation and wiring

TRVJSOCHelper::TRVJSOCHelper(QWebView *view, bool filePage, QObject *parent)
    : QObject(parent)
    , m_webview(view)
    , m_filePage(filePage)
{
    TRV_ASSERT_MAIN_THREAD();
    const auto u = user();
    m_tabName = QStringLiteral("File%1").arg(u ? u->UserId : QString());
    m_startTime = TRVReqsLogManager::sharedManager().getCurrentTimeStamp();
    m_operations = {new TRVJSOCAccountOps(this),  new TRVJSOCTokenOps(this),    new TRVJSOCConfigOps(this),
                    new TRVJSOCMeetingOps(this),  new TRVJSOCAttendeeOps(this), new TRVJSOCVoiceOps(this),
                    new TRVJSOCFileOps(this),     new TRVJSOCSubtitleOps(this), new TRVJSOCUtilityOps(this)};
    if (!view)
        return;
    auto *page = new TRVBridgePage(view);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    page->setCustomUserAgent(UserDefaults::standard().stringForKey(QLatin1String(kUserAgentKey)));
    watchFrame(page->mainFrame());
    connect(page, &QWebPage::frameCreated, this, [this](QWebFrame *f) { watchFrame(f); });
    if (m_filePage) {
        // The download table belongs to the download manager; it is prepared when that lands.
        TRVLogs::logLevelInfo(QStringLiteral("file page: download table %1").arg(m_tabName), TRVLogs::TagPage);
        NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("Logout_Notification"),
            [](const Notification &) { TRVLogs::logLevelInfo(QStringLiteral("Logout_Notification--"), TRVLogs::TagPage); },
            this);
    }
}

TRVJSOCHelper::~TRVJSOCHelper() = default;

bool TRVJSOCHelper::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete) {
        TRVLogs::logLevelError(QStringLiteral("bridge: deferred deletion ignored"), TRVLogs::TagPage);
        e->accept();
        return true;
    }
    return QObject::event(e);
}

bool TRVJSOCOperations::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete) {
        e->accept();
        return true;
    }
    return QObject::event(e);
}

void TRVJSOCHelper::addOperations(TRVJSOCOperations *ops)
{
    m_operations << ops;
}

QVariantList TRVJSOCHelper::operationGroups() const
{
    QVariantList groups;
    for (TRVJSOCOperations *ops : m_operations)
        groups << QVariant::fromValue<QObject *>(ops);
    return groups;
}

TRVBridgePage *TRVJSOCHelper::page() const
{
    return m_webview ? qobject_cast<TRVBridgePage *>(m_webview->page()) : nullptr;
}

void TRVJSOCHelper::setDelegate(TRVJSOCProtocol *delegate, QObject *guard)
{
    m_delegate = delegate;
    m_delegateGuard = guard;
}

void TRVJSOCHelper::watchFrame(QWebFrame *frame)
{
    if (!frame)
        return;
    QPointer<QWebFrame> f(frame);
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, f] {
        if (f)
            exposeTo(f);
    });
    connect(frame, &QWebFrame::loadFinished, this, [this, f](bool) {
        if (f)
            frameLoadFinished(f);
    });
}

void TRVJSOCHelper::exposeTo(QWebFrame *frame)
{
    // The document's own origin (after any redirect), not the address that was asked for.
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl url;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    if (origin.port() > 0)
        url.setPort(origin.port());
    if (!TRVPageAddress::isBridgeOrigin(url)) {
        TRVLogs::logLevelInfo(QStringLiteral("no app for %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                              TRVLogs::TagPage);
        return;
    }
    frame->addToJavaScriptWindowObject(QStringLiteral("app"), this);
    const QString result = frame->evaluateJavaScript(QLatin1String(kGatherOperations)).toString();
    if (result != QLatin1String("gathered") && result != QLatin1String("kept"))
        TRVLogs::logLevelError(QStringLiteral("bridge: the page got no app (gathering failed)"), TRVLogs::TagPage);
}

void TRVJSOCHelper::frameLoadFinished(QWebFrame *)
{
    QWebPage *p = page();
    if (!p)
        return;
    const QString mainUrl = p->mainFrame()->url().toString();
    TRVLogs::logLevelInfo(QStringLiteral("loaded:%1").arg(p->mainFrame()->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)),
                          TRVLogs::TagSDK);
    TRVReqsLogManager::sharedManager().reportHanderWithWebViewUrl(QVariant(), mainUrl.toLower(), 4, m_startTime);
    if (qobject_cast<TRVMeetingHelper *>(this) && HostStorage::getHostJSStoreData() == QLatin1String("1")) {
        Scheduler::instance().after(kGotoJoinMeetingDelayMs, this, [this] { ocCallJs(QStringLiteral("gotoJoinMeeting")); });
        HostStorage::setHostJSStoreData(QStringLiteral("0"));
    }
    const int at = mainUrl.lastIndexOf(QLatin1String("v293/"));
    if (at >= 0 && mainUrl.mid(at + 5).startsWith(QLatin1Char('#')))
        post("updateUrl_error");
}

QVariant TRVJSOCHelper::ocCallJs(const QString &name, const QVariant &param)
{
    TRV_ASSERT_MAIN_THREAD();
    QString fn = name;
    fn.remove(QLatin1Char(':'));
    if (!ScriptText::isIdentifier(fn)) {
        TRVLogs::logLevelError(QStringLiteral("ocCallJs refused a page function name of %1 characters").arg(name.size()),
                               TRVLogs::TagPage);
        return QVariant();
    }
    QWebPage *p = page();
    if (!p)
        return QVariant();
    const QString text = (param.isNull() || !param.isValid()) ? QStringLiteral("(null)") : TRVBridgeArguments::textOf(param);
    return p->mainFrame()->evaluateJavaScript(fn + QLatin1Char('(') + ScriptText::literal(text) + QLatin1Char(')'));
}

void TRVJSOCHelper::StartBroadcast(const QString &text)
{
    Scheduler::instance().after(kStartBroadcastDelayMs, this, [this, text] { ocCallJs(QStringLiteral("StartBroadcast"), text); });
}

QStringList TRVJSOCHelper::pageNames() const
{
    QStringList names;
    const int ownMethods = QObject::staticMetaObject.methodCount();
    const int ownProperties = QObject::staticMetaObject.propertyCount();
    for (const TRVJSOCOperations *ops : m_operations) {
        const QMetaObject *mo = ops->metaObject();
        for (int i = ownMethods; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Method && m.access() == QMetaMethod::Public)
                names << QString::fromLatin1(m.name());
        }
        for (int i = ownProperties; i < mo->propertyCount(); ++i)
            names << QString::fromLatin1(mo->property(i).name());
    }
    names.removeDuplicates();
    return names;
}

void TRVJSOCHelper::logName(const char *name, const QString &detail, quint64 tags) const
{
    TRVLogs::logLevelInfo(detail.isEmpty() ? QString::fromLatin1(name) : QStringLiteral("%1:%2").arg(QLatin1String(name), detail),
                          tags ? tags : quint64(TRVLogs::TagPage));
}

void TRVJSOCHelper::unfilled(const char *name, quint64 tags, const char *owner) const
{
    logName(name, QString(), tags);
    UnfilledHooks::note(QLatin1String(owner) + QStringLiteral("::") + QLatin1String(name));
}

// ---------------------------------------------------------------- account, token, configuration

qint64 TRVJSOCHelper::getMeetingCapability(const QVariant &)
{
    const auto u = user();
    const qint64 v = (u ? u->MeetingCapability : 0) + 1;
    logName("getMeetingCapability", QString::number(v));
    return v;
}

QString TRVJSOCHelper::getLang(const QVariant &)
{
    logName("getLang");
    return TRVDevice::jsFommartLanguage();
}

QString TRVJSOCHelper::userRecordJSON() const
{
    const auto u = user();
    if (!u)
        return QString();
    QJsonObject o = u->toJSONObject();
    // The messaging password never goes to a page.
    o.remove(QStringLiteral("imToken"));
    return compact(o);
}

QString TRVJSOCHelper::getTicket(const QVariant &)
{
    logName("getTicket");
    const auto u = user();
    if (!u)
        return QString();
    u->enableTraceKey = TRVReqsLogManager::sharedManager().isOpenLog();
    u->traceIntervalKey = TRVReqsLogManager::sharedManager().TraceInterval();
    return userRecordJSON();
}

QString TRVJSOCHelper::getUserInfo(const QVariant &)
{
    logName("getUserInfo");
    return userRecordJSON();
}

void TRVJSOCHelper::CloseWindow(const QVariant &) { logName("CloseWindow"); }
QString TRVJSOCHelper::FuzayQueryUsers(const QVariant &) { logName("FuzayQueryUsers"); return QString(); }
QString TRVJSOCHelper::GetDepartmentInfo(const QVariant &) { logName("GetDepartmentInfo"); return QString(); }
QString TRVJSOCHelper::QueryUserInfoByUserId(const QVariant &) { logName("QueryUserInfoByUserId"); return QString(); }
void TRVJSOCHelper::RefreshParent(const QVariant &) { logName("RefreshParent"); }
void TRVJSOCHelper::ShowAddParticipantDialog(const QVariant &) { logName("ShowAddParticipantDialog"); }
void TRVJSOCHelper::ShowHistoryMeetingDetails(const QVariant &) { logName("ShowHistoryMeetingDetails"); }
void TRVJSOCHelper::ShowMeetingDetails(const QVariant &) { logName("ShowMeetingDetails"); }
void TRVJSOCHelper::ShowMyMeetingDialog(const QVariant &) { logName("ShowMyMeetingDialog"); }
void TRVJSOCHelper::Logout(const QVariant &) { logName("Logout"); }
void TRVJSOCHelper::ShowSettings(const QVariant &) { logName("ShowSettings"); }
void TRVJSOCHelper::ChangeUserName(const QVariant &) { logName("ChangeUserName"); }
void TRVJSOCHelper::CurrentUser(const QVariant &) { logName("CurrentUser"); }
void TRVJSOCHelper::SetToken(const QVariant &) { logName("SetToken"); }
void TRVJSOCHelper::statusHandler(const QVariant &) { logName("statusHandler"); }
void TRVJSOCHelper::meetingcallback(const QVariant &) { logName("meetingcallback"); }
void TRVJSOCHelper::ShowIndividualDialog(const QVariant &) { logName("ShowIndividualDialog"); }

QString TRVJSOCHelper::GetToken(const QVariant &)
{
    logName("GetToken");
    const auto u = user();
    return u ? u->Token() : QString();
}

QString TRVJSOCHelper::GetContactToken(const QVariant &)
{
    logName("GetContactToken");
    const auto u = user();
    if (!u)
        return QString();
    const qint64 now = Clock::instance().nowSeconds();
    if (u->ContactExpires > now)
        return u->ContactToken;
    post("handContactToken");
    TRVLogs::logLevelInfo(QStringLiteral("contactTokenError%1---%2").arg(now).arg(u->ContactExpires), TRVLogs::TagPage);
    return QString();
}

QString TRVJSOCHelper::GetEnterpriseInfo(const QVariant &)
{
    const auto u = user();
    const QString v = u ? u->EnterpriseId : QString();
    logName("GetEnterpriseInfo", v);
    return v;
}

QString TRVJSOCHelper::GetMobileNo(const QVariant &)
{
    logName("GetMobileNo");
    const auto u = user();
    return u ? u->IMId : QString();
}

int TRVJSOCHelper::IsTrial(const QVariant &)
{
    const auto u = user();
    const int v = u && u->IsTrial ? 1 : 0;
    logName("IsTrial", QString::number(v), TRVLogs::TagH5);
    return v;
}

int TRVJSOCHelper::isHaveContacts(const QVariant &)
{
    const auto u = user();
    const int v = u && textFlag(u->HaveContacts) ? 1 : 0;
    logName("isHaveContacts", QString::number(v));
    return v;
}

int TRVJSOCHelper::isShowContacts(const QVariant &)
{
    const auto u = user();
    const int v = u && textFlag(u->ShowContacts) ? 1 : 0;
    logName("isShowContacts", QString::number(v));
    return v;
}

QString TRVJSOCHelper::getGroups(const QVariant &)
{
    const auto u = user();
    if (!u || u->Groups.isEmpty()) {
        logName("getGroups", QStringLiteral("null"));
        return QStringLiteral("null");
    }
    const QString v = compact(u->Groups);
    logName("getGroups", v);
    return v;
}

QString TRVJSOCHelper::GetAuthority(const QVariant &)
{
    const auto u = user();
    const QString v = u ? u->Authority : QString();
    logName("GetAuthority", v);
    return v;
}

QString TRVJSOCHelper::GetClientInfo(const QVariant &)
{
    const QString v = compact(QJsonObject{{QStringLiteral("AppVersion"), TRVDevice::fetchVersion()},
                                          {QStringLiteral("Device"), 3},
                                          {QStringLiteral("OSVersion"), TRVDevice::fetchSystemVersion()}});
    logName("GetClientInfo", v);
    return v;
}

int TRVJSOCHelper::isSDKLoginSuccess(const QVariant &)
{
    logName("isSDKLoginSuccess");
    return TRVLoginManager::sharedManager().isSDKLoginSuccess() ? 1 : 0;
}

int TRVJSOCHelper::getCloudRecordAccess()
{
    logName("getCloudRecordAccess");
    const auto c = TRVLoginManager::sharedManager().cloudRecordModel();
    return c && (c->EnableCMR || c->CloseCMRTemporary) ? 1 : 0;
}

QString TRVJSOCHelper::GetUserPrivilege(const QVariant &)
{
    logName("GetUserPrivilege");
    const auto u = user();
    return compact(QJsonObject{{QStringLiteral("IsCmrSummary"), u && u->CmrSummary},
                               {QStringLiteral("RealTimeTranscription"), u && u->RealTimeTranscription},
                               {QStringLiteral("IsAMiner"), u && u->AMiner}});
}

double TRVJSOCHelper::currentTime() { return double(Clock::instance().nowMs()) / 1000.0; }

QString TRVJSOCHelper::encryptionConfig(const QVariant &)
{
    logName("encryptionConfig");
    QFile f(QStringLiteral(":/Hconfig_pro.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || doc.isNull())
        return QString();
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QString TRVJSOCHelper::setUserAgent(const QVariant &a)
{
    const QString ua = TRVBridgeArguments::textOf(a);
    logName("setUserAgent", ua, TRVLogs::TagMeetingControl);
    if (!ua.isEmpty())
        if (TRVBridgePage *p = page())
            p->setCustomUserAgent(ua);
    return QString();
}

QString TRVJSOCHelper::getRSAStringHandler(const QVariant &a)
{
    logName("getRSAStringHandler");
    if (a.userType() != QMetaType::QString)
        return QString();
    return RsaManager::encryptString(a.toString()).value_or(QString());
}

QString TRVJSOCHelper::rsaCodecHandler(const QVariant &a)
{
    logName("rsaCodecHandler");
    const QString text = TRVBridgeArguments::textOf(a);
    if (text.isEmpty())
        return QString();
    return RsaManager::encryptData(text.toUtf8()).value_or(QString());
}

void TRVJSOCHelper::RequestError(const QVariant &code, const QVariant &msg)
{
    bool ok = false;
    const qint64 c = TRVBridgeArguments::integerOf(code, &ok);
    const qint64 n = ok ? c : 0;
    const QString m = TRVBridgeArguments::textOf(msg);
    logName("RequestError", QStringLiteral("%1 %2").arg(n).arg(m));
    if (n == 4005 || n == 4006 || n == 10331)
        post("NSNotificationCenter_token", {{QStringLiteral("Code"), n}, {QStringLiteral("msg"), m}});
}

// ---------------------------------------------------------------- meetings

void TRVJSOCHelper::JoinMeeting(const QVariant &) { unfilled("JoinMeeting", TRVLogs::TagMeetingControl); }
void TRVJSOCHelper::EnablePlayChimeWhenEnterOrExit(const QVariant &) { logName("EnablePlayChimeWhenEnterOrExit"); }

void TRVJSOCHelper::SkipToMeeting(const QVariant &a)
{
    logName("SkipToMeeting", QString(), TRVLogs::TagH5);
    if (TRVJSOCProtocol *d = delegate())
        d->SkipToMeeting(TRVBridgeArguments::textOf(a));
}

void TRVJSOCHelper::jumpToSchedule(const QVariant &a)
{
    logName("jumpToSchedule", QString(), TRVLogs::TagH5);
    if (TRVJSOCProtocol *d = delegate())
        d->JumpToSchedule(TRVBridgeArguments::textOf(a));
}

int TRVJSOCHelper::JoinVoiceMeeting(const QVariant &a)
{
    const QString id = TRVBridgeArguments::textOf(a);
    logName("JoinVoiceMeeting", id);
    TRVSDKHelper::sharedHelper().setVoiceMeetingId(id);
    if (TRVJSOCProtocol *d = delegate())
        d->joinVoiceMeeting(id);
    return 1;
}

QString TRVJSOCHelper::GetVoiceMeetingID(const QVariant &)
{
    logName("GetVoiceMeetingID");
    return TRVSDKHelper::sharedHelper().voiceMeetingId();
}

int TRVJSOCHelper::CloseVoiceControl(const QVariant &)
{
    logName("CloseVoiceControl");
    post("Close_TRVControlWindowController");
    return 1;
}

int TRVJSOCHelper::getMeetingStatusHandler(const QVariant &) { unfilled("getMeetingStatusHandler"); return 0; }
QVariant TRVJSOCHelper::MeetingStatusChange(const QVariant &) { unfilled("MeetingStatusChange"); return 0; }
void TRVJSOCHelper::UnMuteVideo(const QVariant &) { unfilled("UnMuteVideo"); }
void TRVJSOCHelper::MuteVideo(const QVariant &) { unfilled("MuteVideo"); }
int TRVJSOCHelper::isUserDeprompt(const QVariant &) { unfilled("isUserDeprompt"); return 0; }
QString TRVJSOCHelper::GetBroadcastStatus(const QVariant &) { unfilled("GetBroadcastStatus"); return QStringLiteral("0"); }
void TRVJSOCHelper::StartLiveStream(const QVariant &) { unfilled("StartLiveStream"); }
int TRVJSOCHelper::PromptORDeprompt(const QVariant &, const QVariant &) { unfilled("PromptORDeprompt"); return 0; }
int TRVJSOCHelper::AllowOrDisallowAttendeeTalk(const QVariant &, const QVariant &) { unfilled("AllowOrDisallowAttendeeTalk"); return 0; }
int TRVJSOCHelper::IsSupportAttendeeTalk(const QVariant &) { unfilled("IsSupportAttendeeTalk"); return 0; }
int TRVJSOCHelper::AllowOrDisallowPanelistStartVideo(const QVariant &, const QVariant &) { unfilled("AllowOrDisallowPanelistStartVideo"); return 0; }
int TRVJSOCHelper::GetChatStatus(const QVariant &) { unfilled("GetChatStatus"); return 0; }
int TRVJSOCHelper::SendChatTo(const QVariant &, const QVariant &) { unfilled("SendChatTo"); return 0; }
int TRVJSOCHelper::SendChat4WebinarMeeting(const QVariant &, const QVariant &, const QVariant &) { unfilled("SendChat4WebinarMeeting"); return 0; }
QVariant TRVJSOCHelper::GetWebinarMeetingStatus(const QVariant &) { unfilled("GetWebinarMeetingStatus"); return QVariant(); }
int TRVJSOCHelper::RaiseHand(const QVariant &) { unfilled("RaiseHand"); return 0; }
int TRVJSOCHelper::LowerHand(const QVariant &) { unfilled("LowerHand"); return 0; }
int TRVJSOCHelper::LowerAllHands(const QVariant &) { unfilled("LowerAllHands"); return 0; }
int TRVJSOCHelper::RecodingPermission(const QVariant &, const QVariant &) { unfilled("RecodingPermission"); return 0; }
int TRVJSOCHelper::CanUnMuteBySelf(const QVariant &) { unfilled("CanUnMuteBySelf"); return 0; }
int TRVJSOCHelper::playChimeWhenEnterOrExit(const QVariant &) { unfilled("playChimeWhenEnterOrExit"); return 0; }
int TRVJSOCHelper::saveChatHistory(const QVariant &) { unfilled("saveChatHistory"); return 0; }
QVariant TRVJSOCHelper::GetQuestionList(const QVariant &) { unfilled("GetQuestionList"); return QVariant(); }
void TRVJSOCHelper::openNativeSetting(const QVariant &) { unfilled("openNativeSetting"); }
QVariant TRVJSOCHelper::joinMeetInfoHandler() { unfilled("joinMeetInfoHandler"); return QVariant(); }
QString TRVJSOCHelper::GetLocalRecordingCount(const QVariant &) { unfilled("GetLocalRecordingCount"); return QStringLiteral("0"); }
void TRVJSOCHelper::ShowLocalRecording(const QVariant &) { unfilled("ShowLocalRecording"); }

void TRVJSOCHelper::DownloadCloudFiles(const QVariant &) { unfilled("DownloadCloudFiles"); }
QString TRVJSOCHelper::GetDownloadList(const QVariant &) { unfilled("GetDownloadList"); return QString(); }
void TRVJSOCHelper::OpenDownloadFile(const QVariant &, const QVariant &) { unfilled("OpenDownloadFile"); }
void TRVJSOCHelper::CancleDownloadFile(const QVariant &) { unfilled("CancleDownloadFile"); }
void TRVJSOCHelper::DeleteDownloadedFile(const QVariant &) { unfilled("DeleteDownloadedFile"); }
QString TRVJSOCHelper::getFileStatus(const QVariant &) { unfilled("getFileStatus"); return QString(); }
void TRVJSOCHelper::RegistrationMerrow(const QVariant &) { unfilled("RegistrationMerrow"); }
void TRVJSOCHelper::updateUserInfoHandler(const QVariant &) { unfilled("updateUserInfoHandler"); }

// ---------------------------------------------------------------- subtitles, tracking, utilities

void TRVJSOCHelper::onSubtitlesConfigChange(const QVariant &a)
{
    const QString json = TRVBridgeArguments::textOf(a);
    bool ok = false;
    const QJsonObject obj = parseObject(json, &ok);
    const SubtitlesStateModel s = SubtitlesStateModel::get();
    SubtitlesStateModel n = SubtitlesStateModel::fromJSONObject(obj);
    n.isPop = s.isPop;
    const MeetingSubtitleFlags meeting = meetingFlags();
    const bool host = TRVSDKHelper::myselfIsHost();
    if (meeting.OpenSubtitle != n.isOpenSubtitles && host) {
        post("openSubtitlesHandler", {{QStringLiteral("object"), n.isOpenSubtitles}});
        logName(">openSubtitlesHandler<", json);
        return;
    }
    if (meeting.OpenSummary != n.isOpenSummary && host) {
        if (const auto m = TRVSDKHelper::sharedHelper().meetingInfo())
            m->SubtitleAndSummary.OpenSummary = n.isOpenSummary;
        post("openSummaryHandler", {{QStringLiteral("object"), n.isOpenSummary}});
        logName(">openSummaryHandler<", json);
        return;
    }
    if (!ok) {
        // Text that is not JSON changes nothing.
        logName("none", json);
        return;
    }
    if (s.position != n.position) {
        showSubtitlesView();
        n.save();
        post("subtitlesPositionHandler", {{QStringLiteral("object"), n.position}});
        logName(">subtitlesPositionHandler<", json);
        return;
    }
    if (s.textColor == n.textColor && s.fontSize == n.fontSize) {
        logName("none", json);
        return;
    }
    showSubtitlesView();
    n.save();
    post("subtitlesConfigHandler");
    logName(">subtitlesConfigHandler<", json);
}

QString TRVJSOCHelper::getSubtitlesConfig(const QVariant &)
{
    SubtitlesStateModel s = SubtitlesStateModel::get();
    const MeetingSubtitleFlags meeting = meetingFlags();
    s.isOpenSubtitles = meeting.OpenSubtitle;
    s.isOpenSummary = meeting.OpenSummary;
    s.save();
    const QString v = compact(s.toJSONObject());
    logName("getSubtitlesConfig", v);
    return v;
}

void TRVJSOCHelper::ShowRealTimeTranscription() { logName("ShowRealTimeTranscription"); post("ShowRealTimeTranscription"); }
void TRVJSOCHelper::ShowRealTimeSubtitles() { logName("ShowRealTimeSubtitles"); post("ShowRealTimeSubtitles"); }

void TRVJSOCHelper::showSubtitlesView()
{
    const MeetingSubtitleFlags meeting = meetingFlags();
    if (meeting.isSelfSharing) {
        logName("发起共享中");
        return;
    }
    if (!meeting.isShowSubtitles)
        post("showSubtitlesHandler", {{QStringLiteral("object"), true}});
    logName(">showSubtitlesHandler<", meeting.isShowSubtitles ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRVJSOCHelper::shortProcessReportHandler(const QVariant &a)
{
    const QString json = TRVBridgeArguments::textOf(a);
    logName("shortProcessReportHandler", json);
    const QJsonObject o = parseObject(json);
    const qint64 action = TRVBridgeArguments::trackedAction(TRVBridgeArguments::integerOf(jsonText(o.value(QStringLiteral("eventCode")))));
    const auto u = user();
    const QString imId = u ? u->IMId : QString();
    if (TRVBridgeArguments::integerOf(jsonText(o.value(QStringLiteral("eventType")))) == 1)
        TrackingRepo::shared().trackEvent(StartActionTrackingEvent(action, imId));
    else
        TrackingRepo::shared().trackEvent(FinishActionTrackingEvent(
            action, imId, jsonText(o.value(QStringLiteral("eventStatus"))), jsonText(o.value(QStringLiteral("errorCode"))),
            jsonText(o.value(QStringLiteral("errorMsg")))));
}

void TRVJSOCHelper::writeLogs(const QVariant &a)
{
    const QString json = TRVBridgeArguments::textOf(a);
    const QJsonObject o = parseObject(json);
    if (o.size() > 2) {
        TRVLogs::log(jsonText(o.value(QStringLiteral("Level"))), quint64(TRVBridgeArguments::integerOf(jsonText(o.value(QStringLiteral("Tag"))))),
                     QStringLiteral("H5") + jsonText(o.value(QStringLiteral("Message"))));
        return;
    }
    TRVLogs::logLevelInfo(QStringLiteral("H5:日志信息错误---->%1").arg(json.left(kMaxConsoleLine)), TRVLogs::TagH5);
}

void TRVJSOCHelper::log_(const QVariant &a) { console("log", a); }
void TRVJSOCHelper::warn_(const QVariant &a) { console("warn", a); }
void TRVJSOCHelper::error_(const QVariant &a) { console("error", a); }
void TRVJSOCHelper::info_(const QVariant &a) { console("info", a); }

void TRVJSOCHelper::storeData(const QVariant &a)
{
    logName("storeData");
    HostStorage::setHostJSStoreData(TRVBridgeArguments::textOf(a));
}

QString TRVJSOCHelper::getData(const QVariant &)
{
    logName("getData");
    return HostStorage::getHostJSStoreData();
}

int TRVJSOCHelper::copyText(const QVariant &a)
{
    logName("copyText");
    if (a.userType() != QMetaType::QString || a.toString().isEmpty())
        return 0;
    QClipboard *cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setText(a.toString());
    return 1;
}

void TRVJSOCHelper::appToast(const QVariant &a)
{
    const QString text = TRVBridgeArguments::textOf(a);
    logName("appToast", text);
    Scheduler::instance().after(kAppToastDelayMs, this, [text] { CTToast::toast(text); });
}

void TRVJSOCHelper::turnOnTimer(const QVariant &) { logName("turnOnTimer"); post("turnOnTimerHandler"); }

void TRVJSOCHelper::closeFeedBack(const QVariant &a)
{
    logName("closeFeedBack");
    post("closeFeedBack_Notification", {{QStringLiteral("text"), TRVBridgeArguments::textOf(a)}});
}

void TRVJSOCHelper::GetAIAssistantURL(const QVariant &) { logName("GetAIAssistantURL"); post("pushAIAssistantController"); }

void TRVJSOCHelper::OpenUrl(const QVariant &a)
{
    const QString text = TRVBridgeArguments::textOf(a).trimmed();
    logName("OpenUrl");
    const QUrl url(text, QUrl::StrictMode);
    if (!httpOrHttps(url))
        return;
    TRVTask::taskOpen(url.toString(QUrl::FullyEncoded));
}

void TRVJSOCHelper::OpenLocalBrowser(const QVariant &a)
{
    const QString json = TRVBridgeArguments::textOf(a);
    logName("OpenLocalBrowser", json.left(kMaxConsoleLine));
    const QUrl url(parseObject(json).value(QStringLiteral("url")).toString().trimmed(), QUrl::StrictMode);
    if (!httpOrHttps(url))
        return;
    TRVTask::taskOpen(url.toString(QUrl::FullyEncoded));
}

void TRVJSOCHelper::downloadPars(const QVariant &a)
{
    logName("downloadPars");
    const TRVBridgeArguments::DownloadRequest r = TRVBridgeArguments::parseDownloadPars(TRVBridgeArguments::textOf(a));
    const QUrl url(r.url, QUrl::StrictMode);
    if (!httpOrHttps(url))
        return;
    QString dir = Paths::downloadsDir();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    QNetworkRequest req(url);
    TlsTrust::apply(req);
    req.setTransferTimeout(10000);
    const auto u = user();
    // The session token goes only to the service's own API and page hosts.
    if (u && TRVPageAddress::isServiceOrigin(url))
        req.setRawHeader("v-token", u->Token().toUtf8());
    QNetworkReply *reply = CustomHTTPProtocol::sharedDemux()->get(req);
    // An export is a spreadsheet: a reply beyond the bound is cut off and nothing is saved.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxExportBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, dir, name = r.fileName] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QString target = TRVBridgeArguments::freeFileName(dir, name);
        if (target.isEmpty())
            return;
        QSaveFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write(reply->readAll()) < 0 || !f.commit())
            return;
        TRVTask::taskOpen(QFileInfo(target).absolutePath());
    });
}

QVariant TRVJSOCHelper::clearStorage() { return ocCallJs(QStringLiteral("clearStorage")); }
QVariant TRVJSOCHelper::clearRemainTimer() { return ocCallJs(QStringLiteral("clearRemainTimer")); }
void TRVJSOCHelper::StartBroadcast_(const QVariant &a) { StartBroadcast(TRVBridgeArguments::textOf(a)); }
QVariant TRVJSOCHelper::AttendeeAudioStatusChange_(const QVariant &a) { return ocCallJs(QStringLiteral("AttendeeAudioStatusChange"), a); }
QVariant TRVJSOCHelper::RefreshSignInList_(const QVariant &a) { return ocCallJs(QStringLiteral("RefreshSignInList"), a); }
QVariant TRVJSOCHelper::RefreshSignInStatus_(const QVariant &a) { return ocCallJs(QStringLiteral("RefreshSignInStatus"), a); }
