/*
 * Implements the bridge object that a web view's pages call into. The constructor registers the
 * operation groups, puts a TRVBridgePage on the view and watches its frames. On a file page it
 * also creates a TRVDownloadManager, whose events reach the page through ocCallJs. Page calls land
 * in the public operations. Most of them log through logName, read the signed-in user from the
 * login manager or act through the SDK helper and the Vexo SDK services, then answer with compact
 * JSON text, a 0/1 integer or nothing. ocCallJs works the other way: it turns a function name and
 * one argument into a script for the main frame, and defers it while a child-frame call is
 * running. Requests for the rest of the app leave as notifications on the default
 * NotificationCenter.
 */
#include "main/TRVJSOCHelper.h"

#include "core/CloudRecord.h"
#include "core/CustomHTTPProtocol.h"
#include "core/HostStorage.h"
#include "core/LogRedaction.h"
#include "core/RsaManager.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/StringValidate.h"
#include "core/TRVMessageMeeting.h"
#include "core/TRVProxy.h"
#include "core/TRVReqsLogManager.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUserInfo.h"
#include "core/StringValidate.h"
#include "core/Tracking.h"
#include "main/TRVBridgePage.h"
#include "main/TRVDownloadManager.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVPageAddress.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/TlsTrust.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"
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
#include <QRect>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWebFrame>
#include <QWebView>

#include <cstdio>
#include <memory>

namespace {

// The UserDefaults key whose text the constructor sets as the user agent of each new bridge page.
// setUserAgent changes only the current page and does not write this key.
const char kUserAgentKey[] = "UserAgent";

// The user record the login manager holds at the moment of the call, or null when nobody is signed
// in. Every caller in this file checks for null before reading a field.
std::shared_ptr<TRVUserInfo> user() { return TRVLoginManager::sharedManager().userInfo(); }

/// What the SDK bridge's current meeting says about subtitles and sharing (all off without one).
struct MeetingSubtitleFlags
{
    bool OpenSubtitle = false;  // SubtitleAndSummary.OpenSubtitle
    bool OpenSummary = false;   // SubtitleAndSummary.OpenSummary
    bool isSelfSharing = false;
    bool isShowSubtitles = false;
};

// Builds a fresh copy on every call, so a meeting that started or ended since the last call is
// seen. With no current meeting all four flags stay false, and onSubtitlesConfigChange then
// compares the page's values against "off".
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

// Serialises to one line of UTF-8 JSON without whitespace, the form the JSON answers and page-call
// arguments here take.
QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString compact(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

// Reads a loosely typed yes/no value after trimming and lowercasing it: "1", "true", "yes", or any
// text that parses whole as a non-zero integer. For example, " TRUE " and "-2" give true. "no",
// "0", "" and "2x" give false, because toLongLong returns 0 when parsing fails.
bool textFlag(const QString &s)
{
    const QString t = s.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t.toLongLong() != 0;
}

// On bad text or a top-level array, doc.object() is an empty object, so a caller that passes no
// `ok` simply sees no keys. `ok` is written only when a pointer is given, and it is true only for
// a real JSON object.
QJsonObject parseObject(const QString &text, bool *ok = nullptr)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (ok)
        *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// Gives a JSON value the text form that the tracking and log calls take. Strings stay as they are
// and booleans become "1"/"0". Null, arrays, objects and a missing key all give empty text.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A double equal to its own qint64 truncation counts as whole and is written without a
        // fraction, so 1700000000 stays "1700000000" instead of QString::number(double)'s
        // "1.7e+09". 2.5 fails the test and stays "2.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// Posts with no sender object; the name is the Latin-1 text of the literal, and the map is
// optional.
void post(const char *name, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

// Sends a page console call to the log as "console.<kind>:" followed by the argument as text,
// bounded to kMaxConsoleLine characters.
void console(const char *kind, const QVariant &a)
{
    TRVLogs::console(QStringLiteral("console.%1:").arg(QLatin1String(kind)), TRVBridgeArguments::textOf(a),
                     TRVJSOCHelper::kMaxConsoleLine);
}

// This check runs before any address a page names is opened or fetched. The URL must be valid,
// have a non-empty host, and use the scheme http or https in any case. "javascript:x" fails on its
// scheme, and "https:/x" fails because it has no host.
bool httpOrHttps(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

}  // namespace

// ---------------------------------------------------------------- creation and wiring

namespace {
/// The bridge's ear on the session: at the sign-out's end the page's storage is cleared
/// (`clearStorage`), so the next user of this run reads nothing of the previous one's.
class BridgeSignOutWatcher : public QObject, public TRVLoginDelegate
{
public:
    // Parented to the bridge, so the watcher is destroyed with the bridge's other children.
    explicit BridgeSignOutWatcher(TRVJSOCHelper *helper) : QObject(helper), m_helper(helper)
    {
        TRVLoginManager::sharedManager().addLoginObserver(this, this);
    }
    // The page's clearStorage function runs through ocCallJs, which does nothing when the bridge
    // has no page.
    void onLogoutSuccess() override { m_helper->clearStorage(); }

private:
    TRVJSOCHelper *m_helper;
};
}  // namespace

TRVJSOCHelper::TRVJSOCHelper(QWebView *view, bool filePage, QObject *parent)
    : QObject(parent)
    , m_webview(view)
    , m_filePage(filePage)
    , m_documents(new TRVBridgeDocuments([](const QUrl &origin) { return TRVPageAddress::isBridgeOrigin(origin); },
                                         QStringLiteral("bridge"), TRVLogs::TagPage, this))
{
    TRV_ASSERT_MAIN_THREAD();
    const auto u = user();
    // The tab name is "File" followed by the user id, or just "File" when nobody is signed in.
    m_tabName = QStringLiteral("File%1").arg(u ? u->UserId : QString());
    // The stamp from bridge creation is passed to reportHanderWithWebViewUrl on every later frame
    // load, so each report measures from this moment and not from that load's start.
    m_startTime = TRVReqsLogManager::sharedManager().getCurrentTimeStamp();
    // The groups are added before the view check, so a bridge without a view still has its
    // operations and page names.
    addOperations<TRVJSOCSessionOps>(this);
    addOperations<TRVJSOCAccountOps>(this);
    addOperations<TRVJSOCTokenOps>(this);
    addOperations<TRVJSOCConfigOps>(this);
    addOperations<TRVJSOCMeetingOps>(this);
    addOperations<TRVJSOCAttendeeOps>(this);
    addOperations<TRVJSOCVoiceOps>(this);
    addOperations<TRVJSOCFileOps>(this);
    addOperations<TRVJSOCSubtitleOps>(this);
    addOperations<TRVJSOCUtilityOps>(this);
    // Without a view the bridge gets no page, no sign-out watcher, no frame watching and no
    // download manager. page() then answers null, and ocCallJs returns nothing.
    if (!view)
        return;
    // Created with the view as parent, then installed as the view's page, so it lives as long as
    // the view.
    auto *page = new TRVBridgePage(view);
    view->setPage(page);
    new BridgeSignOutWatcher(this);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    page->setCustomUserAgent(UserDefaults::standard().stringForKey(QLatin1String(kUserAgentKey)));
    // The main frame is watched now; child frames are watched as they are created, through
    // frameCreated.
    watchFrame(page->mainFrame());
    connect(page, &QWebPage::frameCreated, this, [this](QWebFrame *f) { watchFrame(f); });
    if (m_filePage) {
        // Events and progress reach the page as calls of its functions.
        m_downloads = new TRVDownloadManager(
            u ? u->UserId : QString(), [this](const QString &fn, const QString &json) { ocCallJs(fn, json); }, this);
        // setUp runs right after creation, so rows left at 0 or 1 by an earlier run are already 4
        // before the page's first GetDownloadList.
        m_downloads->setUp();
    }
}

TRVJSOCHelper::~TRVJSOCHelper() = default;

// Every DeferredDelete is accepted, logged as an error and not passed on. A deleteLater on the
// bridge therefore has no effect; it ends through its parent or an explicit delete.
bool TRVJSOCHelper::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete) {
        TRVLogs::logLevelError(QStringLiteral("bridge: deferred deletion ignored"), TRVLogs::TagPage);
        e->accept();
        return true;
    }
    return QObject::event(e);
}

int TRVJSOCHelper::documentCount() const
{
    return m_documents->count();
}

QVariantList TRVJSOCHelper::operationGroups()
{
    return m_documents->detachedGroups();
}

TRVBridgePage *TRVJSOCHelper::page() const
{
    // Null when there is no view, or when the view's page is not a TRVBridgePage (for example,
    // after something else replaced it).
    return m_webview ? qobject_cast<TRVBridgePage *>(m_webview->page()) : nullptr;
}

// The delegate and its guard object are stored together and replaced together on each call.
void TRVJSOCHelper::setDelegate(TRVJSOCProtocol *delegate, QObject *guard)
{
    m_delegate = delegate;
    m_delegateGuard = guard;
}

// A null frame is ignored. The QPointer is checked before use, so a load signal arriving for a
// frame already deleted is dropped.
void TRVJSOCHelper::watchFrame(QWebFrame *frame)
{
    if (!frame)
        return;
    m_documents->watch(frame);
    QPointer<QWebFrame> f(frame);
    connect(frame, &QWebFrame::loadFinished, this, [this, f](bool) {
        if (f)
            frameLoadFinished(f);
    });
}

// Each frame's finished load lands here, but only the main frame's address is used.
void TRVJSOCHelper::frameLoadFinished(QWebFrame *)
{
    QWebPage *p = page();
    if (!p)
        return;
    const QString mainUrl = p->mainFrame()->url().toString();
    // The address is logged without its query and user info, and through describeUrl.
    TRVLogs::logLevelInfo(QStringLiteral("loaded:%1").arg(LogRedaction::describeUrl(p->mainFrame()->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))),
                          TRVLogs::TagSDK);
    // The full main-frame address, lowercased, is reported with the stamp taken at construction.
    TRVReqsLogManager::sharedManager().reportHanderWithWebViewUrl(QVariant(), mainUrl.toLower(), 4, m_startTime);
    // Only a meeting-helper bridge with stored host data "1" schedules gotoJoinMeeting. The data
    // is reset to "0" at once, before the delayed call runs, so a second load in the meantime does
    // not schedule it again.
    if (qobject_cast<TRVMeetingHelper *>(this) && HostStorage::getHostJSStoreData() == QLatin1String("1")) {
        Scheduler::instance().after(kGotoJoinMeetingDelayMs, this, [this] { ocCallJs(QStringLiteral("gotoJoinMeeting")); });
        HostStorage::setHostJSStoreData(QStringLiteral("0"));
    }
    // For a main-frame address whose text after the last "v293/" starts with '#', the notification
    // "updateUrl_error" is posted. An address without "v293/" posts nothing.
    const int at = mainUrl.lastIndexOf(QLatin1String("v293/"));
    if (at >= 0 && mainUrl.mid(at + 5).startsWith(QLatin1Char('#')))
        post("updateUrl_error");
}

// Colons are removed before the name is checked, so "foo:" becomes "foo". A name that is still no
// identifier is refused, and only its length is logged.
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
    // A null or invalid argument becomes the text "(null)", which the page receives as its one
    // string argument. Any other argument goes as text through ScriptText::literal.
    const QString text = (param.isNull() || !param.isValid()) ? QStringLiteral("(null)") : TRVBridgeArguments::textOf(param);
    const QString script = fn + QLatin1Char('(') + ScriptText::literal(text) + QLatin1Char(')');
    QWebPage *p = page();
    if (!p)
        return QVariant();
    if (TRVBridgeCalls::insideChildFrameCall()) {
        // The page function could remove the child frame whose `app` is inside its call, which
        // the engine does not survive: it runs once that call has returned, in the document the
        // main frame holds now (dropped when another one came meanwhile: what was meant for one
        // document never reaches the next, even of the same origin).
        const quint64 document = m_documents->documentSerial(p->mainFrame());
        // Bounded with everything that waits (the script holds the page's argument).
        TRVBridgeCalls::afterChildFrameCalls(this, [this, script, document, fn] {
            QWebPage *now = page();
            if (!now)
                return;
            if (m_documents->documentSerial(now->mainFrame()) != document) {
                TRVLogs::logLevelInfo(QStringLiteral("page function %1 dropped: the page changed before it could run").arg(fn),
                                      TRVLogs::TagPage);
                return;
            }
            now->mainFrame()->evaluateJavaScript(script);
        }, QStringLiteral("page function ") + fn, TRVBridgeCalls::sizeOf(script));
        return QVariant();
    }
    // Outside a child-frame call the script runs at once, and its value is the answer. The
    // deferred path always answers an empty QVariant.
    return p->mainFrame()->evaluateJavaScript(script);
}

void TRVJSOCHelper::StartBroadcast(const QString &text)
{
    // Runs after kStartBroadcastDelayMs with the text captured by value, so the caller's argument
    // need not outlive the call.
    Scheduler::instance().after(kStartBroadcastDelayMs, this, [this, text] { ocCallJs(QStringLiteral("StartBroadcast"), text); });
}

// Both loops start at TRVBridgeOperations' own method and property counts, so base-class members
// are left out. Of the methods, only public plain ones are listed, which leaves out signals, slots
// and constructors. A name that two groups share appears once.
QStringList TRVJSOCHelper::pageNames() const
{
    QStringList names;
    const int ownMethods = TRVBridgeOperations::staticMetaObject.methodCount();
    const int ownProperties = TRVBridgeOperations::staticMetaObject.propertyCount();
    for (const QMetaObject *mo : m_documents->groupTypes()) {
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

// With tags of 0 the line goes under TagPage. When wouldLog says no, the call returns before any
// text or redaction is built.
void TRVJSOCHelper::logName(const char *name, const QString &detail, quint64 tags) const
{
    // Every page call passes here: nothing is built (no text, no redaction) when the line would
    // not be written.
    const quint64 t = tags ? tags : quint64(TRVLogs::TagPage);
    if (!TRVLogs::wouldLog(t))
        return;
    // What a page passes is outside text: through the one redaction rule, bounded.
    TRVLogs::logLevelInfo(detail.isEmpty() ? QString::fromLatin1(name)
                                           : QStringLiteral("%1:%2").arg(QLatin1String(name),
                                                                         LogRedaction::describeText(detail, LogRedaction::Context::Request, kMaxConsoleLine)),
                          t);
}

// ---------------------------------------------------------------- account, token, configuration

qint64 TRVJSOCHelper::getMeetingCapability(const QVariant &)
{
    const auto u = user();
    // The capability is sent one higher than stored: 0 is sent as 1, and with no user the page
    // also gets 1.
    const qint64 v = (u ? u->MeetingCapability : 0) + 1;
    logName("getMeetingCapability", QString::number(v));
    return v;
}

QString TRVJSOCHelper::getLang(const QVariant &)
{
    logName("getLang");
    return TRVDevice::jsFommartLanguage();
}

// Answers empty text without a user. Otherwise it sends the whole record as compact JSON minus
// "imToken".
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
    // The two trace settings are written into the record user() returned before it is serialised,
    // so they match the request-log manager's current state.
    u->enableTraceKey = TRVReqsLogManager::sharedManager().isOpenLog();
    u->traceIntervalKey = TRVReqsLogManager::sharedManager().TraceInterval();
    return userRecordJSON();
}

QString TRVJSOCHelper::getUserInfo(const QVariant &)
{
    logName("getUserInfo");
    return userRecordJSON();
}

// This group only logs its name: each returns nothing or empty text and changes no state.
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

// The contact token is given only while ContactExpires, in seconds, is after now. With expiry
// 1000, a call at 999 gets the token; at 1000 it gets empty text, "handContactToken" is posted,
// and both times are logged.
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

// Answers with the user's IMId field, or empty text without a user.
QString TRVJSOCHelper::GetMobileNo(const QVariant &)
{
    logName("GetMobileNo");
    const auto u = user();
    return u ? u->IMId : QString();
}

int TRVJSOCHelper::IsTrial(const QVariant &)
{
    const auto u = user();
    // 1 only with a user whose IsTrial is set; the result is logged under TagH5.
    const int v = u && u->IsTrial ? 1 : 0;
    logName("IsTrial", QString::number(v), TRVLogs::TagH5);
    return v;
}

int TRVJSOCHelper::isHaveContacts(const QVariant &)
{
    const auto u = user();
    // HaveContacts is stored as text, so textFlag decides: "1", "yes" or "true" give 1.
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

// Without a user, or with no groups, the answer is the text "null" rather than empty text.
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
    // 1 when the cloud-record model exists and has EnableCMR or CloseCMRTemporary set; 0
    // otherwise, including with no model.
    return c && (c->EnableCMR || c->CloseCMRTemporary) ? 1 : 0;
}

QString TRVJSOCHelper::GetUserPrivilege(const QVariant &)
{
    logName("GetUserPrivilege");
    const auto u = user();
    // Each flag is false without a user, so the object always has all three keys.
    return compact(QJsonObject{{QStringLiteral("IsCmrSummary"), u && u->CmrSummary},
                               {QStringLiteral("RealTimeTranscription"), u && u->RealTimeTranscription},
                               {QStringLiteral("IsAMiner"), u && u->AMiner}});
}

// Seconds with a millisecond fraction: a clock at 1500 ms answers 1.5.
double TRVJSOCHelper::currentTime() { return double(Clock::instance().nowMs()) / 1000.0; }

// Reads the bundled resource, checks it parses as JSON, and re-serialises it compactly. A missing
// resource or invalid JSON gives empty text.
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

// The full agent text is logged under TagMeetingControl. An empty text, or no bridge page, leaves
// the agent unchanged, and the answer is always empty.
QString TRVJSOCHelper::setUserAgent(const QVariant &a)
{
    const QString ua = TRVBridgeArguments::textOf(a);
    logName("setUserAgent", ua, TRVLogs::TagMeetingControl);
    if (!ua.isEmpty())
        if (TRVBridgePage *p = page())
            p->setCustomUserAgent(ua);
    return QString();
}

// Only a real string argument is encrypted, so a number gives empty text. A failed encryption also
// gives empty text through value_or.
QString TRVJSOCHelper::getRSAStringHandler(const QVariant &a)
{
    logName("getRSAStringHandler");
    if (a.userType() != QMetaType::QString)
        return QString();
    return RsaManager::encryptString(a.toString()).value_or(QString());
}

// Unlike getRSAStringHandler, any argument is taken as text; its UTF-8 bytes are encrypted. Empty
// text or a failed encryption gives empty text.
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
    // A code that is no integer counts as 0, which matches none of the codes below.
    const qint64 c = TRVBridgeArguments::integerOf(code, &ok);
    const qint64 n = ok ? c : 0;
    const QString m = TRVBridgeArguments::textOf(msg);
    logName("RequestError", QStringLiteral("%1 %2").arg(n).arg(m));
    // Only these three codes post "NSNotificationCenter_token", carrying the code and message.
    // Every other code is only logged.
    if (n == 4005 || n == 4006 || n == 10331)
        post("NSNotificationCenter_token", {{QStringLiteral("Code"), n}, {QStringLiteral("msg"), m}});
}

// ---------------------------------------------------------------- meetings

void TRVJSOCHelper::JoinMeeting(const QVariant &a)
{
    // Before the SDK login has succeeded, the call is logged and dropped; nothing is queued for
    // later.
    if (!TRVLoginManager::sharedManager().isSDKLoginSuccess()) {
        TRVLogs::logLevelInfo(QStringLiteral("sdk 未登录成功，请稍后调用"), TRVLogs::TagMeetingControl);
        return;
    }
    const QString text = TRVBridgeArguments::textOf(a);
    // The record carries the meeting's "Password" (the SDK join sends it): logged through the
    // redaction rule, bounded.
    if (TRVLogs::wouldLog(TRVLogs::TagMeetingControl))
        TRVLogs::logLevelInfo(QStringLiteral("JoinMeeting:%1").arg(LogRedaction::describeText(text, LogRedaction::Context::Request, kMaxConsoleLine)),
                              TRVLogs::TagMeetingControl);
    const auto parsed = TRVBridgeArguments::meetingRecord(text);
    if (!parsed) {
        // Text that is no meeting record starts nothing (and leaves the current meeting alone).
        TRVLogs::logLevelError(QStringLiteral("JoinMeeting: the argument is no meeting record; nothing starts"),
                               TRVLogs::TagMeetingControl);
        return;
    }
    // The parsed record is copied into a shared object, which the SDK helper holds as its current
    // meeting from here on.
    auto m = std::make_shared<TRVMessageMeeting>(*parsed);
    const auto u = user();
    // Action is 1 only when a signed-in user with a non-empty id owns the meeting. An empty user
    // id never matches, even an empty OwnerId.
    m->Action = (u && !u->UserId.isEmpty() && u->UserId == m->OwnerId) ? 1 : 0;
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    // The record becomes the SDK helper's meeting before the join settings and the start. Later
    // readers such as meetingFlags and StartLiveStream therefore see this meeting.
    sdk.setMeetingInfo(m);
    alignJoinSettings(*m);
    // A failed live creation shows a toast a second later and clears IsLive. This happens before
    // WithLive is copied from IsLive below, so the meeting starts without live.
    if (m->createLiveFailed) {
        Scheduler::instance().after(1000, this, [] { CTToast::toast(TRVLocalized(QStringLiteral("Failed to start live broadcast"))); });
        m->IsLive = false;
    }
    if (auto *ms = VexoSDK::sharedSDK().getMeetingService())
        ms->getMeetingConfiguration()->setDisableCustomLiveStreamAction(true);
    m->WithLive = m->IsLive;
    // A non-zero meetingFromType is tracked as a joined meeting; 0 is tracked as an instant one.
    const TrackingEventName action = m->meetingFromType != 0 ? TrackingEventName::joinedMeeting : TrackingEventName::instantMeeting;
    TrackingRepo::shared().trackEvent(StartActionTrackingEvent(action, u ? u->IMId : QString()));
    // The recent-meetings list is updated only when the record asks for it and a user is signed
    // in. synchronize writes it at once.
    if (m->saveMeetingNoKey && u) {
        const QString key = TRVBridgeArguments::recentMeetingsKey(u->UserId);
        UserDefaults &d = UserDefaults::standard();
        d.setObject(key, TRVBridgeArguments::updatedRecentMeetings(d.objectForKey(key).toList(), *m));
        d.synchronize();
    }
    // The voice meeting id is cleared before the start, so GetVoiceMeetingID answers empty after
    // this join until JoinVoiceMeeting sets another.
    sdk.setVoiceMeetingId(QString());
    sdk.startMeetingWithInfo(*m);
}

// The microphone rule has four cases. From elsewhere with DisableAudio set, mute is asked for.
// From a room (FromType "1") with audio allowed, unmute is asked for. The other two cases ask
// nothing. Video is asked only for a room join, with DisableVideo as given.
void TRVJSOCHelper::alignJoinSettings(const TRVMessageMeeting &m)
{
    // Each change notes the user's own value first (kept until the restore after the meeting);
    // what the record does not ask for keeps the user's own (the bridge's join step sees to it).
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    const bool fromRoom = m.FromType == QLatin1String("1");
    if (!fromRoom && m.DisableAudio)
        sdk.askMuteMicJoin(true);
    else if (fromRoom && !m.DisableAudio)
        sdk.askMuteMicJoin(false);
    if (fromRoom)
        sdk.askVideoOffJoin(m.DisableVideo);
}

// The stored list is sent newest first: stored [A, B, C] goes out as [C, B, A]. With no user or an
// empty list the answer is null, not "[]".
QVariant TRVJSOCHelper::joinMeetInfoHandler()
{
    const auto u = user();
    const QVariantList list =
        u ? UserDefaults::standard().objectForKey(TRVBridgeArguments::recentMeetingsKey(u->UserId)).toList() : QVariantList();
    TRVLogs::logLevelInfo(QStringLiteral("joinMeetInfoHandler:%1").arg(list.size()), TRVLogs::TagPage);
    if (list.isEmpty())
        return QVariant();
    QJsonArray out;
    for (int i = list.size() - 1; i >= 0; --i)
        out.append(QJsonObject::fromVariantMap(list.at(i).toMap()));
    return compact(out);
}

void TRVJSOCHelper::EnablePlayChimeWhenEnterOrExit(const QVariant &) { logName("EnablePlayChimeWhenEnterOrExit"); }

void TRVJSOCHelper::SkipToMeeting(const QVariant &a)
{
    // The argument is not logged. Without a delegate the call does nothing beyond the log line.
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

// The id is stored with the SDK helper before the delegate is told. The answer is 1 even when
// there is no delegate.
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

namespace {
// Null when the SDK has no meeting service; the callers below answer their fallback then.
VexoSDKMeetingActionController *actions()
{
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    return ms ? ms->getMeetingActionController() : nullptr;
}
/// A page's user id as the SDK's 32-bit id (0 when it is none).
unsigned int sdkUserId(const QVariant &a) { return TRVBridgeArguments::userIdOf(a); }
// 1 only for VexoSDKError_Success; any other SDK code becomes 0.
int accepted(VexoSDKError e) { return e == VexoSDKError_Success ? 1 : 0; }
}  // namespace

int TRVJSOCHelper::getMeetingStatusHandler(const QVariant &)
{
    logName("getMeetingStatusHandler");
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    // 1 whenever the service reports any non-zero status; 0 without a service.
    return ms && ms->getMeetingStatus() != 0 ? 1 : 0;
}

QVariant TRVJSOCHelper::MeetingStatusChange(const QVariant &)
{
    logName("MeetingStatusChange");
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    // The raw status number goes to the page, 0 without a service.
    return ms ? int(ms->getMeetingStatus()) : 0;
}

void TRVJSOCHelper::UnMuteVideo(const QVariant &)
{
    // The helper's result number is logged, and the page gets nothing back.
    const int r = TRVSDKHelper::sharedHelper().UnMuteVideo();
    logName("UnMuteVideo", QString::number(r));
}

void TRVJSOCHelper::MuteVideo(const QVariant &)
{
    logName("MuteVideo");
    TRVSDKHelper::sharedHelper().MuteVideo();
}

int TRVJSOCHelper::isUserDeprompt(const QVariant &a)
{
    logName("isUserDeprompt");
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    // 1 only when the SDK helper has left users and the page's id is among them.
    return sdk.hasLeftUsers() && sdk.leftUsers().contains(sdkUserId(a)) ? 1 : 0;
}

QString TRVJSOCHelper::GetBroadcastStatus(const QVariant &)
{
    const QString v = TRVSDKHelper::sharedHelper().islive() ? QStringLiteral("1") : QStringLiteral("0");
    logName("GetBroadcastStatus", v);
    return v;
}

void TRVJSOCHelper::StartLiveStream(const QVariant &a)
{
    logName("StartLiveStream");
    bool ok = false;
    const QJsonObject o = parseObject(TRVBridgeArguments::textOf(a), &ok);
    // With "autoClose" true the control window is closed even if no meeting exists below.
    if (ok && o.value(QStringLiteral("autoClose")).toBool())
        post("Close_TRVControlWindowController");
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    const auto m = sdk.meetingInfo();
    if (!m) {
        TRVLogs::logLevelError(QStringLiteral("StartLiveStream: no current meeting"), TRVLogs::TagMeetingControl);
        return;
    }
    // WithLive is set on the shared meeting record before the live request, so the record itself
    // now says live.
    m->WithLive = true;
    sdk.requestLive(*m, false);
}

int TRVJSOCHelper::PromptORDeprompt(const QVariant &userId, const QVariant &type)
{
    logName("PromptORDeprompt");
    VexoSDKWebinarController *w = TRVSDKHelper::sharedHelper().getWebinarController();
    if (!w)
        return 0;
    const unsigned int id = sdkUserId(userId);
    // A type of 0 promotes the attendee, and any other value demotes the panelist. The answer is 0
    // without a webinar controller.
    return accepted(TRVBridgeArguments::integerOf(type) == 0 ? w->PromoteAttendee2Panelist(id) : w->DepromotePanelist2Attendee(id));
}

int TRVJSOCHelper::AllowOrDisallowAttendeeTalk(const QVariant &userId, const QVariant &enable)
{
    // On when the value is a non-zero integer or the text "true": "1" and "true" turn it on, while
    // "0", "false" and a missing value turn it off.
    const bool on = TRVBridgeArguments::integerOf(enable) != 0 || TRVBridgeArguments::textOf(enable) == QLatin1String("true");
    TRVLogs::logLevelInfo(QStringLiteral("allowOrDisallowAttendeeTalk,userID:%1--isEnable:%2")
                              .arg(TRVBridgeArguments::textOf(userId))
                              .arg(on ? 1 : 0),
                          TRVLogs::TagPage);
    TRVSDKHelper &sdk = TRVSDKHelper::sharedHelper();
    sdk.IsallowAttendeeTalk(sdkUserId(userId), on);
    // Held weakly: a closed page's bridge is not kept alive by the SDK bridge.
    QPointer<TRVJSOCHelper> self(this);
    // The status callback is installed on every call. Each report becomes the page's
    // AttendeeAudioStatusChange, with the user id as a JSON number.
    sdk.onAttendeeAudioStatusBlock([self](unsigned int id, bool canTalk, bool isMuted) {
        if (!self)
            return;
        self->ocCallJs(QStringLiteral("AttendeeAudioStatusChange"),
                       compact(QJsonObject{{QStringLiteral("userID"), double(id)},
                                           {QStringLiteral("canTalk"), canTalk},
                                           {QStringLiteral("isMuted"), isMuted}}));
    });
    // Always answers 1, whatever the SDK did with the request.
    return 1;
}

int TRVJSOCHelper::IsSupportAttendeeTalk(const QVariant &)
{
    logName("IsSupportAttendeeTalk");
    VexoSDKWebinarController *w = TRVSDKHelper::sharedHelper().getWebinarController();
    const auto st = w ? w->getVexoSDKWebinarMeetingStatus() : nullptr;
    return st && st->isSupportAttendeeTalk() ? 1 : 0;
}

// The first argument is not used; the setting applies to panelists as a whole.
int TRVJSOCHelper::AllowOrDisallowPanelistStartVideo(const QVariant &, const QVariant &enable)
{
    logName("AllowOrDisallowPanelistStartVideo");
    VexoSDKWebinarController *w = TRVSDKHelper::sharedHelper().getWebinarController();
    if (!w)
        return 0;
    const bool on = TRVBridgeArguments::integerOf(enable) != 0 || TRVBridgeArguments::textOf(enable) == QLatin1String("true");
    return accepted(on ? w->AllowPanelistStartVideo() : w->DisallowPanelistStartVideo());
}

QVariant TRVJSOCHelper::GetWebinarMeetingStatus(const QVariant &)
{
    logName("GetWebinarMeetingStatus");
    VexoSDKWebinarController *w = TRVSDKHelper::sharedHelper().getWebinarController();
    const auto st = w ? w->getVexoSDKWebinarMeetingStatus() : nullptr;
    if (!st)
        return QVariant();
    return compact(QJsonObject::fromVariantMap(st->toVariantMap()));
}

int TRVJSOCHelper::GetChatStatus(const QVariant &) { logName("GetChatStatus"); return 1; }

int TRVJSOCHelper::SendChatTo(const QVariant &userId, const QVariant &content)
{
    logName("SendChatTo", TRVBridgeArguments::textOf(userId));
    VexoSDKMeetingActionController *c = actions();
    // 1 when the SDK accepts the message and 0 without an action controller. Only the user id is
    // logged, not the words.
    return c ? accepted(c->sendChat(TRVBridgeArguments::textOf(content), sdkUserId(userId), 1)) : 0;
}

int TRVJSOCHelper::SendChat4WebinarMeeting(const QVariant &userId, const QVariant &words, const QVariant &chatType)
{
    logName("SendChat4WebinarMeeting", QStringLiteral("%1 %2").arg(TRVBridgeArguments::textOf(userId), TRVBridgeArguments::textOf(chatType)));
    VexoSDKMeetingActionController *c = actions();
    // Without an action controller the answer is 1, the same as a refusal.
    if (!c)
        return 1;
    // The SDK's result code as it is: 0 (no) when it accepted.
    return c->sendChat(TRVBridgeArguments::textOf(words), sdkUserId(userId), 1) == VexoSDKError_Success ? 0 : 1;
}

int TRVJSOCHelper::saveChatHistory(const QVariant &a)
{
    logName("saveChatHistory");
    // The text is archived under "TRVChatHistory"; the answer is 1 when the archive call reports
    // success.
    return HostStorage::archiveObj(TRVBridgeArguments::textOf(a), QStringLiteral("TRVChatHistory")) ? 1 : 0;
}

int TRVJSOCHelper::RaiseHand(const QVariant &)
{
    logName("RaiseHand");
    VexoSDKMeetingActionController *c = actions();
    // Raising always uses the current user's own id. Lowering below uses the id the page names.
    return c ? accepted(c->raiseHand(true, TRVSDKHelper::fetchMyselfID())) : 0;
}

int TRVJSOCHelper::LowerHand(const QVariant &a)
{
    logName("LowerHand", TRVBridgeArguments::textOf(a));
    VexoSDKMeetingActionController *c = actions();
    return c ? accepted(c->raiseHand(false, sdkUserId(a))) : 0;
}

int TRVJSOCHelper::LowerAllHands(const QVariant &)
{
    logName("LowerAllHands");
    VexoSDKMeetingActionController *c = actions();
    return c ? accepted(c->actionMeetingWithCmd(17, TRVSDKHelper::fetchMyselfID(), false)) : 0;
}

int TRVJSOCHelper::RecodingPermission(const QVariant &userId, const QVariant &allow)
{
    logName("RecodingPermission", QStringLiteral("%1 %2").arg(TRVBridgeArguments::textOf(userId), TRVBridgeArguments::textOf(allow)));
    VexoSDKMeetingActionController *c = actions();
    const bool on = TRVBridgeArguments::integerOf(allow) != 0 || TRVBridgeArguments::textOf(allow) == QLatin1String("true");
    return c ? accepted(c->allowLocalRecord(on, sdkUserId(userId))) : 0;
}

int TRVJSOCHelper::CanUnMuteBySelf(const QVariant &)
{
    logName("CanUnMuteBySelf");
    VexoSDKMeetingActionController *c = actions();
    if (!c)
        return 1;
    // The SDK's result code as it is: 0 (no) when it accepted.
    return c->actionMeetingWithCmd(4, TRVSDKHelper::fetchMyselfID(), false) == VexoSDKError_Success ? 0 : 1;
}

int TRVJSOCHelper::playChimeWhenEnterOrExit(const QVariant &) { logName("playChimeWhenEnterOrExit"); return 1; }

QVariant TRVJSOCHelper::GetQuestionList(const QVariant &)
{
    logName("GetQuestionList");
    VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService();
    if (!ms || ms->getMeetingStatus() == 0)
        return QVariant();  // null outside a meeting
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(ms->getQAController()->getAllQuestionList())).toJson(QJsonDocument::Compact));
}

// Without a meeting service nothing opens; the component number is passed to the SDK as is.
void TRVJSOCHelper::openNativeSetting(const QVariant &)
{
    logName("openNativeSetting");
    if (VexoSDKMeetingService *ms = VexoSDK::sharedSDK().getMeetingService())
        ms->getMeetingUIController()->showMeetingComponent(7, nullptr, true, true, QRect());
}

namespace {
/// The first entry of `folder` (by name) whose name contains `text`; "" for an empty text (it
/// would match anything) or no match.
QString firstEntryContaining(const QString &folder, const QString &text)
{
    // Entries are checked in name order and include hidden ones. The match is a case-sensitive
    // substring, so "123" matches "a1234" and the first match by name wins. The answer is the full
    // path.
    if (text.isEmpty() || folder.isEmpty())
        return QString();
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (name.contains(text))
            return dir.filePath(name);
    return QString();
}

QString recordingFolder()
{
    // Empty without a setting service, which makes firstEntryContaining answer empty text too.
    VexoSDKSettingService *s = VexoSDK::sharedSDK().getSettingService();
    return s ? s->getRecordSetting()->getRecordingPath() : QString();
}
}  // namespace

QString TRVJSOCHelper::GetLocalRecordingCount(const QVariant &a)
{
    const QString text = TRVBridgeArguments::textOf(a);
    const QString entry = firstEntryContaining(recordingFolder(), text);
    int n = 0;
    // Counts the names inside the matched entry that contain "mp4" anywhere, so "a.mp4.part"
    // counts too. A matched plain file lists no entries and counts 0. The count goes back as text.
    if (!entry.isEmpty())
        for (const QString &name : QDir(entry).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            n += name.contains(QLatin1String("mp4")) ? 1 : 0;
    logName("GetLocalRecordingCount", QString::number(n));
    return QString::number(n);
}

void TRVJSOCHelper::ShowLocalRecording(const QVariant &a)
{
    logName("ShowLocalRecording");
    const QString folder = recordingFolder();
    const QString entry = firstEntryContaining(folder, TRVBridgeArguments::textOf(a));
    // The matched entry is revealed. With no match, the recording folder itself is opened if it
    // exists; otherwise nothing happens.
    if (!entry.isEmpty())
        TRVTask::revealFile(entry);
    else if (!folder.isEmpty() && QFileInfo(folder).isDir())
        TRVTask::taskOpen(folder);
}

// The download operations act on the file page only (elsewhere they log and answer nothing).
void TRVJSOCHelper::DownloadCloudFiles(const QVariant &a)
{
    // The call is logged even when this bridge is no file page.
    logName("DownloadCloudFiles");
    if (!m_downloads)
        return;
    // A page may hand the array itself rather than its JSON text.
    const int t = a.userType();
    // A list or map from the page is serialised to compact JSON, so the manager always parses
    // text.
    const QString text = (t == QMetaType::QVariantList || t == QMetaType::QVariantMap)
                             ? QString::fromUtf8(QJsonDocument::fromVariant(a).toJson(QJsonDocument::Compact))
                             : TRVBridgeArguments::textOf(a);
    m_downloads->DownloadCloudFiles(text);
}

QString TRVJSOCHelper::GetDownloadList(const QVariant &a)
{
    logName("GetDownloadList");
    return m_downloads ? m_downloads->GetDownloadList(TRVBridgeArguments::textOf(a)) : QString();
}

void TRVJSOCHelper::OpenDownloadFile(const QVariant &localPath, const QVariant &fileId)
{
    logName("OpenDownloadFile");
    if (m_downloads)
        m_downloads->OpenDownloadFile(TRVBridgeArguments::textOf(localPath), TRVBridgeArguments::textOf(fileId));
}

void TRVJSOCHelper::CancleDownloadFile(const QVariant &a)
{
    logName("CancleDownloadFile");
    if (m_downloads)
        m_downloads->CancleDownloadFile(TRVBridgeArguments::textOf(a));
}

void TRVJSOCHelper::DeleteDownloadedFile(const QVariant &a)
{
    logName("DeleteDownloadedFile");
    if (m_downloads)
        m_downloads->DeleteDownloadedFile(TRVBridgeArguments::textOf(a));
}

QString TRVJSOCHelper::getFileStatus(const QVariant &a)
{
    logName("getFileStatus");
    return m_downloads ? m_downloads->getFileStatus(TRVBridgeArguments::textOf(a)) : QString();
}
void TRVJSOCHelper::RegistrationMerrow(const QVariant &)
{
    logName("RegistrationMerrow");
    TRVProxy &proxy = TRVProxy::sharedInstance();
    // The message goes out only when the proxy says it handles it; otherwise the call is only
    // logged.
    if (proxy.respondsToSelector(TRVProxyMessage::mrwRegistrationWindowShow))
        proxy.send(TRVProxyMessage::mrwRegistrationWindowShow);
}

void TRVJSOCHelper::updateUserInfoHandler(const QVariant &a)
{
    // Only the binding state comes from a page: a page never changes the session (Token,
    // UserId, ApiDomain, ...). Other fields are ignored and named in the log, never their values.
    const TRVBridgeArguments::UserInfoUpdate update = TRVBridgeArguments::userInfoUpdate(TRVBridgeArguments::textOf(a));
    // The log names the ignored field names and the new BindingMerrow, or "-" when none was given.
    logName("updateUserInfoHandler", update.isObject ? QStringLiteral("BindingMerrow %1; ignored: %2")
                                                           .arg(update.BindingMerrow ? QString::number(*update.BindingMerrow) : QStringLiteral("-"),
                                                                update.ignored.join(QLatin1Char(',')))
                                                     : QStringLiteral("not a JSON object"));
    const auto u = user();
    if (!u)
        return;
    // A new record is built from a copy of the current one. Holders of the old pointer keep the
    // old values, and readers of user() see the new record after setUserInfo.
    auto next = std::make_shared<TRVUserInfo>(*u);
    if (update.BindingMerrow)
        next->BindingMerrow = *update.BindingMerrow;
    TRVLoginManager::sharedManager().setUserInfo(next);  // in memory, as the design has it
    TRVProxy &proxy = TRVProxy::sharedInstance();
    // The proxy receives the binding value the new record holds, which is the old one when the
    // page sent none.
    if (proxy.respondsToSelector(TRVProxyMessage::mrwRegistrationWindowHide))
        proxy.send(TRVProxyMessage::mrwRegistrationWindowHide,
                   QVariantMap{{QStringLiteral("BindingMerrow"), next->BindingMerrow}});
}

// ---------------------------------------------------------------- subtitles, tracking, utilities

void TRVJSOCHelper::onSubtitlesConfigChange(const QVariant &a)
{
    // Each call acts on at most one change, checked in order: the subtitle switch (host only), the
    // summary switch (host only), then invalid JSON stops, then position, then colour or size.
    const QString json = TRVBridgeArguments::textOf(a);
    bool ok = false;
    const QJsonObject obj = parseObject(json, &ok);
    const SubtitlesStateModel s = SubtitlesStateModel::get();
    SubtitlesStateModel n = SubtitlesStateModel::fromJSONObject(obj);
    // isPop always comes from the stored state, so a page cannot change it.
    n.isPop = s.isPop;
    // The page's size is bounded to the sizes the settings panel offers.
    n.fontSize = SubtitlesStateModel::offeredFontSize(n.fontSize);
    const MeetingSubtitleFlags meeting = meetingFlags();
    const bool host = TRVSDKHelper::myselfIsHost();
    // A host's subtitle toggle only posts a notification and leaves the meeting record alone. The
    // summary toggle below also writes the record first.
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
    // A position change saves the whole new model, colour and size included, and shows the
    // subtitles view first.
    if (s.position != n.position) {
        showSubtitlesView();
        n.save();
        post("subtitlesPositionHandler", {{QStringLiteral("object"), n.position}});
        logName(">subtitlesPositionHandler<", json);
        return;
    }
    // With the same colour and size (for example, both at size 14) and no position change, nothing
    // is saved and "none" is logged.
    if (s.textColor == n.textColor && s.fontSize == n.fontSize) {
        logName("none", json);
        return;
    }
    showSubtitlesView();
    n.save();
    post("subtitlesConfigHandler");
    logName(">subtitlesConfigHandler<", json);
}

// Reading also writes: the stored on/off flags are replaced with the current meeting's and saved
// before the answer is built.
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
    // While the user is sharing, nothing is shown. Otherwise "showSubtitlesHandler" is posted only
    // if subtitles are not already shown.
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
    // The page's eventCode becomes a tracked action through trackedAction. Missing or non-numeric
    // codes become text first, then an integer.
    const qint64 action = TRVBridgeArguments::trackedAction(TRVBridgeArguments::integerOf(jsonText(o.value(QStringLiteral("eventCode")))));
    const auto u = user();
    const QString imId = u ? u->IMId : QString();
    // Only eventType 1 starts an action. Any other value, or a missing one, finishes it with the
    // status and error fields as text.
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
    // An object with more than two keys counts as a log record, for example
    // {"Level","Tag","Message"}. Anything smaller, including text that is not JSON, is logged as a
    // malformed entry under TagH5.
    if (o.size() > 2) {
        const QString level = jsonText(o.value(QStringLiteral("Level")));
        const quint64 tags = quint64(TRVBridgeArguments::integerOf(jsonText(o.value(QStringLiteral("Tag")))));
        // The page's message is described only for a line that is written (an error line always is).
        if (TRVLogs::wouldLog(tags, TRVLogs::isErrorLevel(level)))
            TRVLogs::log(level, tags, QStringLiteral("H5") + LogRedaction::describeText(jsonText(o.value(QStringLiteral("Message")))));
        return;
    }
    if (TRVLogs::wouldLog(TRVLogs::TagH5))
        TRVLogs::logLevelInfo(QStringLiteral("H5:日志信息错误---->%1").arg(LogRedaction::describeText(json, LogRedaction::Context::Request, kMaxConsoleLine)), TRVLogs::TagH5);
}

void TRVJSOCHelper::log_(const QVariant &a) { console("log", a); }
void TRVJSOCHelper::warn_(const QVariant &a) { console("warn", a); }
void TRVJSOCHelper::error_(const QVariant &a) { console("error", a); }
void TRVJSOCHelper::info_(const QVariant &a) { console("info", a); }

void TRVJSOCHelper::storeData(const QVariant &a)
{
    logName("storeData");
    // The text is read back by getData. A value of "1" also makes a meeting helper's next frame
    // load call gotoJoinMeeting.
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
    // Only a non-empty string is copied, so a number is refused with 0. The clipboard is cleared
    // first.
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
    // A toast's text may be anything a page shows (a bare token has no name to hide it by): only
    // its length is logged.
    logName("appToast", QStringLiteral("%1 characters").arg(text.size()));
    // The text is captured by value and shown after kAppToastDelayMs.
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
    // The trimmed text is parsed strictly and checked before anything opens. The address itself is
    // not logged, and it opens in its fully encoded form.
    const QUrl url(text, QUrl::StrictMode);
    if (!httpOrHttps(url))
        return;
    TRVTask::taskOpen(url.toString(QUrl::FullyEncoded));
}

void TRVJSOCHelper::OpenLocalBrowser(const QVariant &a)
{
    const QString json = TRVBridgeArguments::textOf(a);
    logName("OpenLocalBrowser", json);
    // Reads the "url" key. A missing key gives empty text, which fails the http/https check.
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
    // Falls back to the system temp folder when no downloads folder exists.
    QString dir = Paths::downloadsDir();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    QNetworkRequest req(url);
    TlsTrust::apply(req);
    // Aborts when no bytes move for 10000 ms.
    req.setTransferTimeout(10000);
    const auto u = user();
    // The session token goes only to the service's own API and page hosts.
    if (u && TRVPageAddress::isServiceOrigin(url))
        req.setRawHeader("v-token", u->Token().toUtf8());
    QNetworkReply *reply = CustomHTTPProtocol::sharedDemux()->get(req);
    // Like every download, through a bounded read buffer (a host faster than the disk waits).
    reply->setReadBufferSize(TRVSessionManager::kDownloadReadBuffer);
    // The body streams into a new file of its own in the folder, counted on every read: past
    // the bound (or on any failure) the reply is aborted and the file removed. Only a 2xx reply
    // is an export (a redirect's or an error page's body is not).
    auto file = std::make_shared<ExportFile>();
    // Marks the reply refused before aborting it. Later readyRead and finished calls see the mark
    // and stop, so the discarded file is not reopened.
    auto refuse = [reply, file](const QString &why) {
        file->discard();
        TRVLogs::logLevelError(QStringLiteral("downloadPars: not saved (%1)").arg(why), TRVLogs::TagPage);
        reply->setProperty("trvRefused", true);
        reply->abort();
    };
    // Runs on each readyRead and once more at finish. The status and length checks repeat each
    // time, the file opens on the first pass, and data is written in 64 KiB reads.
    auto take = [reply, file, dir, name = r.fileName, refuse]() -> bool {
        if (reply->property("trvRefused").toBool())
            return false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) {
            refuse(QStringLiteral("status %1").arg(status));
            return false;
        }
        // A missing Content-Length header reads as 0 and passes; the size bound then rests on the
        // write check.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxExportBytes) {
            refuse(QStringLiteral("longer than %1 bytes").arg(kMaxExportBytes));
            return false;
        }
        QString error;
        if (file->path().isEmpty() && !file->open(dir, name, kMaxExportBytes, &error)) {
            refuse(error);
            return false;
        }
        while (reply->bytesAvailable() > 0) {
            if (!file->write(reply->read(64 * 1024))) {
                refuse(QStringLiteral("longer than %1 bytes or not writable").arg(kMaxExportBytes));
                return false;
            }
        }
        return true;
    };
    connect(reply, &QNetworkReply::readyRead, reply, [take] { take(); });
    connect(reply, &QNetworkReply::finished, this, [reply, file, take] {
        // The reply is freed on every path out of this handler, refused or not.
        reply->deleteLater();
        if (reply->property("trvRefused").toBool())
            return;
        if (reply->error() != QNetworkReply::NoError) {
            file->discard();
            return;
        }
        // The last take drains the remaining bytes. A 2xx reply with an empty body still opens and
        // finishes an empty file, and the containing folder is then opened.
        if (!take() || !file->finish())
            return;
        TRVTask::taskOpen(QFileInfo(file->path()).absolutePath());
    });
}

// Calls back into the page through ocCallJs; the sign-out watcher uses it.
QVariant TRVJSOCHelper::clearStorage() { return ocCallJs(QStringLiteral("clearStorage")); }
QVariant TRVJSOCHelper::clearRemainTimer() { return ocCallJs(QStringLiteral("clearRemainTimer")); }
// Goes through StartBroadcast, so the page's call is delayed like a native one.
void TRVJSOCHelper::StartBroadcast_(const QVariant &a) { StartBroadcast(TRVBridgeArguments::textOf(a)); }
QVariant TRVJSOCHelper::AttendeeAudioStatusChange_(const QVariant &a) { return ocCallJs(QStringLiteral("AttendeeAudioStatusChange"), a); }
QVariant TRVJSOCHelper::RefreshSignInList_(const QVariant &a) { return ocCallJs(QStringLiteral("RefreshSignInList"), a); }
QVariant TRVJSOCHelper::RefreshSignInStatus_(const QVariant &a) { return ocCallJs(QStringLiteral("RefreshSignInStatus"), a); }
