/*
 * Runs the messaging session inside a web page. It loads the page, signs in, reacts to the page's
 * status callbacks with retries, and routes each received text through TRVIMIntake to subtitle
 * lines, receipts, the message delegate and the observers. A generation counter, raised by
 * logoutIM, makes pending loads and receipt replies from an ended session do nothing. Reconnects
 * go through one scheduled task whose delay doubles, and the delay resets when the page reports
 * online. Meeting status, the current meeting, network checks and HTTP posting can each be
 * replaced by injected functions; otherwise the SDK and the shared helpers are used.
 */
#include "messaging/TRVIMManager.h"

#include "messaging/TRVIMIntake.h"
#include "messaging/TRVRingWindowController.h"

#include "core/LogRedaction.h"
#include "core/RequestModel.h"
#include "core/SubtitlesMessageModel.h"
#include "core/TRVCkeckNetWork.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVDevice.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitleLines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <typeinfo>

namespace {

void info(const QString &line, quint64 tag = TRVLogs::TagMessaging) { TRVLogs::logLevelInfo(line, tag); }

/// How much of one text of the messaging page a log or console line shows.
constexpr int kMaxShownText = 4096;
/// A text of the messaging page as a line shows it: through the redaction rule.
QString pageText(const QString &text)
{
    return LogRedaction::describeText(text, LogRedaction::Context::Reply, kMaxShownText);
}
void console(const QString &prefix, const QString &text) { TRVLogs::console(prefix, text, kMaxShownText); }

}  // namespace

TRVIMManager &TRVIMManager::sharedManager()
{
    static SingletonHolder<TRVIMManager> holder;
    return holder.get();
}

TRVIMManager::TRVIMManager() = default;

TRVIMManager::~TRVIMManager()
{
    if (m_page)
        m_page->dispose();
}

// ---- the session --------------------------------------------------------------------------------

void TRVIMManager::connectServer()
{
    TRV_ASSERT_MAIN_THREAD();
    info(QStringLiteral("IMconnectServer:connectServer"));
    TRVLoginManager &lm = TRVLoginManager::sharedManager();
    // The signed-in address wins; the configuration's IM_URL is used only when that address is
    // empty.
    QString address = lm.webIM();
    if (address.isEmpty() && lm.configInfoModel())
        address = lm.configInfoModel()->IM_URL;
    info(QStringLiteral("web_IM:%1").arg(address), TRVLogs::TagMeetingControl);
    QUrl url(address);
    // The cache breaker is one more query item: an address with a query of its own stays valid.
    QUrlQuery query(url);
    // Removing first keeps exactly one v. An address ending "?x=1&v=5" becomes "?x=1&v=<current
    // time>", and the fresh value on each call gets past cached copies.
    query.removeAllQueryItems(QStringLiteral("v"));
    query.addQueryItem(QStringLiteral("v"), QString::number(TRVUtil::getTimeInterval()));
    url.setQuery(query);
    m_pageAddress = url;
    // This call is itself the reconnect, so a pending reload task is cancelled rather than left to
    // run a second one.
    if (m_reloadTask) {
        Scheduler::instance().cancel(m_reloadTask);
        m_reloadTask = 0;
    }
    if (!m_provider) {
        info(QStringLiteral("connectServer: no messaging page can be made"));
        return;
    }
    // The generation is captured so that a readiness callback arriving after logoutIM does not
    // load a page for the ended session.
    const quint64 generation = m_generation;
    m_provider->whenReady(
        this,
        [this, generation] {
            if (generation == m_generation)
                loadPage();
        },
        [](const QString &error) { TRVLogs::logLevelError(QStringLiteral("connectServer: %1").arg(error), TRVLogs::TagError); });
}

void TRVIMManager::loadPage()
{
    if (!m_page) {
        // The page is made once and kept across reconnects; later calls only load the new address
        // into the existing page.
        m_page = m_provider->makePage(this);
        if (!m_page) {
            TRVLogs::logLevelError(QStringLiteral("connectServer: the messaging page could not be made"), TRVLogs::TagError);
            return;
        }
        // A new page starts without the messaging page's old cookies (the other pages keep theirs).
        m_page->clearCookies(m_pageAddress);
    }
    m_page->load(m_pageAddress, UserDefaults::standard().stringForKey(QStringLiteral("UserAgent")));
}

void TRVIMManager::logoutIM()
{
    TRV_ASSERT_MAIN_THREAD();
    // Whatever the page's state, the session's waiting work ends here: a load still waiting for
    // the pages module (no page yet) belongs to the session that ended, and so does the ringing
    // window of one of its invitations (closed without an answer, as "DissMissRing" does).
    ++m_generation;
    if (m_reloadTask) {
        Scheduler::instance().cancel(m_reloadTask);
        m_reloadTask = 0;
    }
    // The next session starts its reconnect delays from the first step again.
    m_retryMs = kFirstRetryMs;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVRingWindowController::kDissMissRing));
    if (!m_page)
        return;
    info(QStringLiteral("logoutIM"));
    TRVIMWebPage *page = m_page;
    // m_page is cleared before dispose, so anything reported meanwhile finds no page, and
    // scheduleReload, exeJs and login do nothing.
    m_page = nullptr;
    // Never deleted inside its own callback: the page stops reporting now and goes later.
    page->dispose();
    // The remembered ids and the IPv6 flag are reset only when a page existed; without a page the
    // function has already returned.
    m_imIds.clear();
    m_ipv6Start = false;
}

void TRVIMManager::cleanCacheAndCookie()
{
    if (m_page)
        m_page->clearCookies(m_pageAddress);
}

void TRVIMManager::postAuthenticationLogin()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kAuthenticationLogin));
}

QString TRVIMManager::exeJs(const QString &script)
{
    if (!m_page)
        return {};
    const QString result = m_page->evaluate(script);
    info(QStringLiteral("js resut：%1").arg(pageText(result)));
    return result;
}

void TRVIMManager::login(const QString &imId, const QString &password)
{
    if (!m_page)
        return;
    const QString result = m_page->callFunction(QStringLiteral("Login"), {imId, password});
    // The password stays out of the log.
    info(QStringLiteral("im_login_ id:%1").arg(imId));
    info(QStringLiteral("js resut：%1").arg(pageText(result)));
}

void TRVIMManager::reportIPV6()
{
    // An injected network check wins over TRVCkeckNetWork. Without an IPv6 address nothing is
    // posted.
    const QString ip = m_net.ipv6Address ? m_net.ipv6Address() : TRVCkeckNetWork::getIPV6();
    if (ip.isEmpty())
        return;
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Both outcomes are ignored; nothing waits for this post.
    post({{QStringLiteral("Token"), user ? user->Token() : QString()}, {QStringLiteral("IP"), ip}},
         QString::fromLatin1(kReportIPV6Path), [](const QVariant &) {}, [](const TRVHttpError &) {});
}

// ---- delegates and observers --------------------------------------------------------------------

void TRVIMManager::setDelegate(TRVIMStatusDelegate *delegate, QObject *guard)
{
    // A delegate passed without a guard is stored as null, so callDelegate never reaches it.
    m_delegate = guard ? delegate : nullptr;
    m_delegateGuard = guard;
}

void TRVIMManager::setMsgDelegate(TRVIMMessageProtocol *delegate, QObject *guard)
{
    m_msgDelegate = {guard, guard ? delegate : nullptr};
}

void TRVIMManager::addMessageObserver(TRVIMMessageProtocol *observer, QObject *guard)
{
    // A null observer or guard is ignored. A repeat of the same guard and observer pair is
    // ignored, but the same observer under another guard is added again.
    if (!observer || !guard)
        return;
    // Observers whose guard went (a closed window's pages) leave here too, not only when a
    // message arrives: each sign-in adds its main window's observers.
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const Held &h) { return h.guard.isNull(); }),
                      m_observers.end());
    for (const Held &h : m_observers)
        if (h.guard == guard && h.target == observer)
            return;
    m_observers.push_back({guard, observer});
}

int TRVIMManager::heldObserverCount() const
{
    // Also counts entries whose guard is gone but which have not been pruned yet; observerCount
    // counts only live ones.
    return int(m_observers.size());
}

int TRVIMManager::observerCount() const
{
    int n = 0;
    for (const Held &h : m_observers)
        n += !h.guard.isNull();
    return n;
}

void TRVIMManager::callDelegate(int status, const QString &reason)
{
    // Status codes by cause: 0 connect, 1 online, 2 offline or failed load, 3 sign-in failure off
    // IPv6, 4 sign-in time-out, 5 disconnect, 6 unknown user, 7 error.
    if (m_delegateGuard && m_delegate)
        m_delegate->onIMStatusReturn(status, reason);
}

// ---- the page's callbacks -----------------------------------------------------------------------

void TRVIMManager::pageCallback(const QString &name, const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    if (name == QLatin1String("onIMConnect")) {
        info(QStringLiteral("reason:%1").arg(pageText(text)));
        callDelegate(0, text);
    } else if (name == QLatin1String("onIMReceiveMessages")) {
        onIMReceiveMessages(text);
    } else if (name == QLatin1String("onIMReceiveCmdMessages")) {
        console(QStringLiteral("onIMReceiveCmdMessages:"), text);
    } else if (name == QLatin1String("onIMOnline")) {
        console(QStringLiteral("onIMOnline:"), text);
        // Reaching online resets the reconnect delay to its first step.
        m_retryMs = kFirstRetryMs;
        callDelegate(1, text);
    } else if (name == QLatin1String("onIMOffline")) {
        console(QStringLiteral("onIMOffline:"), text);
        callDelegate(2, text);
        // After reporting offline, the page is reloaded with the current backoff delay.
        scheduleReload();
    } else if (name == QLatin1String("onIMLoginFail")) {
        TRVLogs::logLevelInfo(QStringLiteral("onIMLoginFail%1").arg(pageText(text)), TRVLogs::TagError);
        ipv6Rule(name, text);
    } else if (name == QLatin1String("onIMDisconnect")) {
        console(QStringLiteral("onIMDisconnect:"), text);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kImDisconnect));
        callDelegate(5, text);
    } else if (name == QLatin1String("onIMError")) {
        TRVLogs::logLevelInfo(QStringLiteral("onIMError%1").arg(pageText(text)), TRVLogs::TagError);
        ipv6Rule(name, text);
    } else if (name == QLatin1String("onIMLoginTimeout")) {
        TRVLogs::logLevelInfo(QStringLiteral("onIMLoginTimeout%1").arg(pageText(text)), TRVLogs::TagError);
        ipv6Rule(name, text);
    } else if (name == QLatin1String("onIMUserNotFound")) {
        console(QStringLiteral("onIMUserNotFound:"), text);
        callDelegate(6, text);
    }
}

void TRVIMManager::ipv6Rule(const QString &callback, const QString &text)
{
    // Injected checks win over TRVCkeckNetWork, so both answers can be set from outside.
    const bool ipv6 = m_net.isIpv6 ? m_net.isIpv6() : TRVCkeckNetWork::isIpv6();
    const bool reachable = m_net.reachable ? m_net.reachable() : TRVCkeckNetWork::isAvailableNetworkType();
    // Sign-in failure: on reachable IPv6 it reports the address and retries with no status. On
    // unreachable IPv6 it reports offline and retries. Off IPv6 it gives status 3 and no retry.
    if (callback == QLatin1String("onIMLoginFail")) {
        if (ipv6 && reachable) {
            reportIPV6();
            m_ipv6Start = true;
            scheduleReload();  // no status: the next sign-in comes with the reported address
        } else if (ipv6) {
            // A network that is not reachable is a passing state: offline and retry, no sign-out.
            callDelegate(2, text);
            scheduleReload();
        } else {
            callDelegate(3, text);
        }
    } else if (callback == QLatin1String("onIMError")) {
        // An error reports the address on reachable IPv6, always gives status 7, and schedules
        // nothing.
        if (ipv6 && reachable)
            reportIPV6();
        callDelegate(7, text);
    } else {  // onIMLoginTimeout
        if (ipv6 && reachable) {
            reportIPV6();
            scheduleReload();
        } else if (ipv6 || !m_ipv6Start) {
            callDelegate(4, text);
        } else {
            scheduleReload();
        }
    }
}

void TRVIMManager::pageMainFrameLoaded(bool ok)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!ok) {
        TRVLogs::logLevelError(QStringLiteral("WebIMloadFailed:%1").arg(m_pageAddress.toString()), TRVLogs::TagError);
        callDelegate(2, QStringLiteral("load failed"));
        scheduleReload();
        return;
    }
    info(QStringLiteral("WebIMloaded:webView:didFinishLoadForFrame: %1").arg(m_pageAddress.toString()), TRVLogs::TagSDK);
    if (m_page && !m_page->hasFunction(QStringLiteral("Login"))) {
        // An error page, or a page that broke on its way: nothing to sign in with; as a failed load.
        TRVLogs::logLevelError(QStringLiteral("WebIMloaded without its sign-in: %1").arg(m_pageAddress.toString()),
                               TRVLogs::TagError);
        callDelegate(2, QStringLiteral("no sign-in on the page"));
        scheduleReload();
        return;
    }
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Without a signed-in user the page stays loaded, nobody signs in, and no retry is scheduled.
    if (!user) {
        info(QStringLiteral("im_login_: no signed-in user"));
        return;
    }
    login(user->IMId, user->imToken());
}

QString TRVIMManager::pageLanguage() const { return TRVDevice::jsFommartLanguage(); }

void TRVIMManager::scheduleReload()
{
    // At most one reload is pending, and none is scheduled once the page is gone.
    if (m_reloadTask || !m_page)
        return;
    const qint64 delay = m_retryMs;
    // The delays run kFirstRetryMs, then twice that, then four times, and so on, capped at
    // kLastRetryMs, until online or sign-out resets them.
    m_retryMs = qMin(m_retryMs * 2, kLastRetryMs);
    info(QStringLiteral("IMreconnect in %1 ms").arg(delay));
    m_reloadTask = Scheduler::instance().after(delay, this, [this] {
        // The task is cleared first so the connectServer call below can schedule the next retry. A
        // page removed meanwhile ends the chain.
        m_reloadTask = 0;
        if (m_page)
            connectServer();
    });
}

// ---- the intake ---------------------------------------------------------------------------------

std::optional<TRVMessageMeeting> TRVIMManager::messageFromText(const QString &text)
{
    // Unlike decide, this has no size or Action checks; a text that is not a JSON object gives
    // nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return TRVIMIntake::messageFromObject(doc.object());
}

void TRVIMManager::onIMReceiveMessages(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    info(QStringLiteral("onIMReceiveMessages:"));
    // Status 3 counts as being in a meeting. Outside a meeting no meeting is read, so both
    // switches are false.
    const bool inMeeting = meetingStatus() == 3;
    const auto meeting = inMeeting ? currentMeeting() : nullptr;
    const TRVIMIntake::Decision d = TRVIMIntake::decide(text, inMeeting, meeting && meeting->SubtitleAndSummary.OpenSubtitle,
                                                        meeting && meeting->SubtitleAndSummary.OpenSummary);
    switch (d.route) {
    case TRVIMIntake::Route::Drop:
        // Only oversized texts are logged as errors and parse failures go to the console; every
        // other drop is silent.
        if (text.size() > TRVIMIntake::kMaxMessageBytes || d.why.startsWith(QLatin1String("a message of")))
            TRVLogs::logLevelError(QStringLiteral("onIMReceiveMessages: %1, dropped").arg(d.why), TRVLogs::TagMessaging);
        else if (d.why.startsWith(QStringLiteral("json解析失败")))
            console(QString(), d.why);
        return;
    case TRVIMIntake::Route::Line:
        // Subtitle and transcription lines during a meeting: never commands.
        if (d.toSubtitles)
            messageIsSubtitleInfo(text);
        if (d.toSummary)
            messageIsSummaryInfo(text);
        return;
    case TRVIMIntake::Route::Command:
        break;
    }
    // decide returns Command only with a mapped message, so this dereference holds.
    const TRVMessageMeeting &m = *d.message;
    const quint64 action = m.Action;
    if (d.checkIn) {
        // Check-in observers get the raw text and the Action before the message goes on to its
        // next step.
        SingleInstance::sharedInstance().runBlockMethod(TRVProxyMessage::onIMMessages, [&](QObject *observer) {
            TRVProxy::invoke(observer, TRVProxyMessage::onIMMessages, {text, QVariant::fromValue<qulonglong>(action)});
        });
    }
    info(QStringLiteral("IMReceive Action:%1 UserName:%2").arg(action).arg(m.UserName));
    switch (d.next) {
    case TRVIMIntake::Next::Authentication:
        postAuthenticationLogin();
        return;
    case TRVIMIntake::Next::Acknowledge:
        acknowledge(m);
        return;
    default:
        handleMessage(m);
        return;
    }
}

void TRVIMManager::acknowledge(const TRVMessageMeeting &m, int attempt)
{
    // Without an id no receipt can be sent, so the message goes straight to the fallback in
    // receiptFailed.
    if (m.msgID.isEmpty()) {
        receiptFailed(m, QStringLiteral("no Id: no receipt"));
        return;
    }
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Without credentials the message is dropped with no fallback at all.
    if (!user || user->Token().isEmpty() || user->ApiTicket.isEmpty()) {
        TRVLogs::logLevelError(QStringLiteral("imReceipt error: no Token or ApiTicket, message %1 dropped").arg(m.msgID),
                               TRVLogs::TagMessaging);
        return;
    }
    const QVariantMap body{{QStringLiteral("MessageId"), m.msgID},
                           {QStringLiteral("Token"), user->Token()},
                           {QStringLiteral("ApiTicket"), user->ApiTicket}};
    QPointer<TRVIMManager> self(this);
    const quint64 generation = m_generation;
    // m is captured by value because the decision holding it is gone by the time the reply comes.
    // self becomes null if the manager is destroyed first.
    post(
        body, QString::fromLatin1(kReceiptPath),
        [self, m, generation](const QVariant &reply) {
            if (!self || generation != self->m_generation)
                return;
            const std::optional<qint64> code = RequestModel::codeOf(reply);
            if (!code) {
                self->receiptFailed(m, QStringLiteral("a reply without a readable Code"));
                return;
            }
            // A readable non-zero Code is only logged; the message is not handled.
            if (*code != 0) {
                info(QStringLiteral("imReceipt error:%1")
                         .arg(QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact))));
                return;
            }
            // A duplicate id stops here, so a message delivered twice is handled once.
            if (!self->remember(m.msgID))
                return;
            self->handleMessage(m);
        },
        [self, m, generation, attempt](const TRVHttpError &error) {
            if (!self || generation != self->m_generation)
                return;
            // The service may have stored a receipt whose reply was lost (a time-out, a dropped
            // connection): it then never delivers the message again, and the age rule would drop
            // a fresh one for good. The receipt is idempotent, so it goes once more first.
            if (attempt + 1 < kReceiptAttempts) {
                info(QStringLiteral("imReceipt failed (%1): sent again").arg(error.description));
                // Retries until attempt + 1 reaches kReceiptAttempts; after that the fallback
                // decides.
                self->acknowledge(m, attempt + 1);
                return;
            }
            self->receiptFailed(m, error.description);
        });
}

void TRVIMManager::receiptFailed(const TRVMessageMeeting &m, const QString &why)
{
    info(QStringLiteral("imReceipt error%1").arg(why));
    const auto meeting = currentMeeting();
    // During a meeting of type 1, a failed receipt drops the message.
    if (meeting && meeting->MeetingType == 1)
        return;
    if (!m.UTCSendTime.isValid()) {
        // No send time: handled by its Action (an invitation reaches the delegate).
        if (!m.msgID.isEmpty() && !remember(m.msgID))
            return;
        handleMessage(m);
        return;
    }
    // Age in whole seconds since the sender's UTC time. A message sent 5 s ago has age 5 and is
    // dropped while 5 is under kStaleReceiptSeconds. A send time in the future gives a negative
    // age and is dropped too.
    const qint64 age = Clock::instance().nowMs() / 1000 - m.UTCSendTime.toSecsSinceEpoch();
    if (age < kStaleReceiptSeconds) {
        info(QStringLiteral("imReceipt: message %1 of age %2 s dropped (the service delivers it again)").arg(m.msgID).arg(age));
        return;
    }
    if (!m.msgID.isEmpty() && !remember(m.msgID))
        return;
    handleMessage(m);
}

bool TRVIMManager::remember(const QString &id)
{
    // A repeated id is refused. Otherwise, once kRememberedIds ids are held, the oldest one at the
    // back is removed and the new id goes to the front.
    if (m_imIds.contains(id)) {
        info(QStringLiteral("repeat imId :%1").arg(id));
        return false;
    }
    if (m_imIds.size() >= kRememberedIds)
        m_imIds.removeLast();
    // An empty id is accepted every time and never stored.
    if (!id.isEmpty())
        m_imIds.prepend(id);
    return true;
}

void TRVIMManager::handleMessage(const TRVMessageMeeting &m)
{
    info(QStringLiteral("IM ReceiveMeeting:%1").arg(m.Action));
    // Actions 0 and 1 go to the single message delegate; every other Action goes to the observers.
    if (m.Action == 0 || m.Action == 1)
        onReceiveMeeting(m);
    else
        onReceiveMessage(m);
}

void TRVIMManager::onReceiveMeeting(const TRVMessageMeeting &m)
{
    info(QStringLiteral("_onReceiveMeeting:"));
    if (m_msgDelegate.guard && m_msgDelegate.target)
        m_msgDelegate.target->onIMReceiveMeeting(m);
}

void TRVIMManager::onReceiveMessage(const TRVMessageMeeting &m)
{
    info(QStringLiteral("_onReceiveMessage:"));
    // One observer per class, the first added; a snapshot, so observers may come and go.
    std::vector<Held> snapshot;
    QSet<QByteArray> classes;
    // typeid on the dereferenced target gives the dynamic class, so of two observers of one class
    // only the one added earlier is reached.
    for (const Held &h : m_observers) {
        if (!h.guard)
            continue;
        const QByteArray cls = typeid(*h.target).name();  // the observer's own class
        if (classes.contains(cls))
            continue;
        classes.insert(cls);
        snapshot.push_back(h);
    }
    // The guard is checked again because an earlier callback may have destroyed a later observer's
    // guard.
    for (const Held &h : snapshot)
        if (h.guard)
            h.target->onIMMessageReceive(m);
    // Observers whose guard went during the callbacks are pruned here.
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [](const Held &h) { return h.guard.isNull(); }),
                      m_observers.end());

    // Action 41 during a meeting carries the subtitle and transcription switches of the current
    // meeting.
    if (m.Action != 41 || meetingStatus() != 3)
        return;
    info(QStringLiteral("OpenSubtitle: %1, OpenSummary: %2").arg(int(m.OpenSubtitle)).arg(int(m.OpenSummary)));
    const auto meeting = currentMeeting();
    if (!meeting)
        return;
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // Posted before the stored value changes: an observer still reads the old one.
    if (m.OpenSubtitle != meeting->SubtitleAndSummary.OpenSubtitle) {
        nc.post(QString::fromLatin1(kSubtitlesSwitchHandler), nullptr, {{QStringLiteral("object"), m.OpenSubtitle}});
        meeting->SubtitleAndSummary.OpenSubtitle = m.OpenSubtitle;
    }
    if (m.OpenSummary != meeting->SubtitleAndSummary.OpenSummary) {
        nc.post(QString::fromLatin1(kSummarySwitchHandler), nullptr, {{QStringLiteral("object"), m.OpenSummary}});
        meeting->SubtitleAndSummary.OpenSummary = m.OpenSummary;
    }
}

// Each line is merged into the current meeting record's list and holder (SubtitleLines); the
// notification carries the changed last row (a SubtitlesMessageModel under "object"). Without a
// meeting record nothing is stored and the notification carries the line itself.
void TRVIMManager::messageIsSubtitleInfo(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    SubtitlesMessageModel line = SubtitleLines::lineFromText(text);
    const auto meeting = currentMeeting();
    SubtitlesMessageModel row = meeting ? SubtitleLines::merge(meeting->subTitlesArr, meeting->subtitleFinalModel, std::move(line))
                                        : std::move(line);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kSubtitlesReceiveHandler), nullptr,
                                             {{QStringLiteral("object"), QVariant::fromValue(row)}});
}

void TRVIMManager::messageIsSummaryInfo(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    SubtitlesMessageModel line = SubtitleLines::lineFromText(text);
    const auto meeting = currentMeeting();
    SubtitlesMessageModel row = meeting ? SubtitleLines::merge(meeting->summaryArr, meeting->summaryFinalModel, std::move(line))
                                        : std::move(line);
    if (meeting)
        meeting->isZhuanxie = true;  // on every call, also for a line without text
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kTranscriptionReceiveHandler), nullptr,
                                             {{QStringLiteral("object"), QVariant::fromValue(row)}});
}

// ---- outside pieces -----------------------------------------------------------------------------

void TRVIMManager::setMeetingSource(std::function<unsigned int()> status,
                                    std::function<std::shared_ptr<TRVMessageMeeting>()> meeting)
{
    m_statusSource = std::move(status);
    m_meetingSource = std::move(meeting);
}

unsigned int TRVIMManager::meetingStatus() const
{
    // An injected source wins. Otherwise the SDK's meeting service is asked, and 0 is returned
    // when there is no service, which never counts as being in a meeting.
    if (m_statusSource)
        return m_statusSource();
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    return service ? service->getMeetingStatus() : 0;
}

std::shared_ptr<TRVMessageMeeting> TRVIMManager::currentMeeting() const
{
    // An injected source wins over the SDK helper's meeting record.
    if (m_meetingSource)
        return m_meetingSource();
    return TRVSDKHelper::sharedHelper().meetingInfo();
}

void TRVIMManager::post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                        TRVLoginManager::PostFailure fail)
{
    if (m_poster) {
        // An injected poster replaces the HTTP call entirely.
        m_poster(body, path, std::move(ok), std::move(fail));
        return;
    }
    // The task argument of the HTTP callbacks is dropped, so the caller's callbacks see only the
    // reply or the error.
    TRVUtilHttp::postInfo(
        body, path, [ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) { ok(reply); },
        [fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) { fail(error); });
}
