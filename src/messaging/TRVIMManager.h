#pragma once
// The messaging session: the process-wide owner of the hidden messaging page, its sign-in, the
// connection statuses it reports, and the intake of every message the page delivers.
//
// Split by layer: this class (application layer) keeps the state (received ids, the IPv6 flag,
// observers and delegates), turns the page's ten callbacks into status codes, signs the page in
// and sorts the messages; the page itself (a hidden QWebPage with a bridge object that carries
// only the ten callbacks and getLang, installed only into the messaging page's https origin) is a
// page file of the pages module, reached through TRVIMPageProvider (messaging/TRVIMPageSink.h).
//
// Statuses to the delegate: 0 connected, 1 online, 2 offline, 3 sign-in failed, 4 sign-in timed
// out, 5 disconnected by the service, 6 no such messaging user, 7 error.
//
// What this session does beyond the bare contract (sound forms):
// - the sign-in call goes after the main frame's load only, its arguments quoted as literals;
//   the password is never logged;
// - a failed main-frame load reports 2; every reload (offline, failed load, an IPv6 row that
//   reports no status) waits: 1 s, doubling to 60 s, back to 1 s when the page reports online;
// - an unreachable IPv6 network reports 2 and retries, it does not sign the user out;
// - logoutIM never deletes the page inside one of its callbacks (the page goes on a later turn);
// - creating the page clears the messaging page's own cookies, never the other pages';
// - the cache breaker is a query item, so an address that already has a query stays valid;
// - message texts over 64 KiB are dropped before parsing (logged);
// - receipts: see onIMReceiveMessages.
//
// Main thread only.

#include "core/TRVLoginManager.h"
#include "core/TRVMessageMeeting.h"
#include "messaging/TRVIMPageSink.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

/// Receives the session's status codes (the main window).
class TRVIMStatusDelegate
{
public:
    virtual ~TRVIMStatusDelegate() = default;
    virtual void onIMStatusReturn(int status, const QString &reason) = 0;
};

/// Receives invitations (the message delegate) and commands (the message observers).
class TRVIMMessageProtocol
{
public:
    virtual ~TRVIMMessageProtocol() = default;
    virtual void onIMReceiveMeeting(const TRVMessageMeeting &meeting) { Q_UNUSED(meeting); }
    virtual void onIMMessageReceive(const TRVMessageMeeting &message) { Q_UNUSED(message); }
};

class TRVIMManager : public QObject, public TRVIMPageSink
{
    Q_OBJECT
public:
    static constexpr const char *kAuthenticationLogin = TRVLoginManager::kAuthenticationLogin;
    static constexpr const char *kImDisconnect = "ImDisconnect";
    static constexpr const char *kSubtitlesSwitchHandler = "subtitlesSwitchHandler";
    static constexpr const char *kSummarySwitchHandler = "summarySwitchHandler";
    static constexpr const char *kSubtitlesReceiveHandler = "subtitlesReceiveHandler";
    static constexpr const char *kTranscriptionReceiveHandler = "transcriptionReceiveHandler";
    static constexpr const char *kReceiptPath = "message/imReceipt";
    static constexpr const char *kReportIPV6Path = "user/reportIPV6Addr";
    static constexpr int kMaxMessageBytes = 64 * 1024;  // as TRVIMIntake
    static constexpr int kRememberedIds = 3;
    static constexpr qint64 kFirstRetryMs = 1000;
    static constexpr qint64 kLastRetryMs = 60000;
    static constexpr qint64 kStaleReceiptSeconds = 600;
    /// A receipt that fails in transport is sent this many times in all before the age rule.
    static constexpr int kReceiptAttempts = 2;

    static TRVIMManager &sharedManager();
    TRVIMManager();
    ~TRVIMManager() override;

    // ---- the session ----
    /// Loads the messaging page (webIM, else the configuration's IM_URL, with a cache breaker)
    /// once the pages module is ready. A second call reloads the same page.
    void connectServer();
    /// Ends the session: a load still waiting for the pages module and a pending reload are
    /// cancelled, a ringing window is closed without an answer ("DissMissRing"); with a page, the
    /// page goes (on a later turn) and the received ids and the IPv6 flag are forgotten.
    void logoutIM();
    /// Clears the messaging page's own cookies (nothing without a page).
    void cleanCacheAndCookie();
    /// Posts "AuthenticationLogin" (the identity check passed).
    void postAuthenticationLogin();
    /// Evaluates a script in the page and logs its result.
    QString exeJs(const QString &script);
    /// Calls the page's Login with the two texts as literals (the password is not logged).
    void login(const QString &imId, const QString &password);
    /// Posts "user/reportIPV6Addr" {Token, IP} when an IPv6 address is known.
    void reportIPV6();

    // ---- delegates and observers (held weakly: each lives as long as its guard) ----
    void setDelegate(TRVIMStatusDelegate *delegate, QObject *guard);
    void setMsgDelegate(TRVIMMessageProtocol *delegate, QObject *guard);
    /// Adds an observer once (a second add of the same observer changes nothing).
    void addMessageObserver(TRVIMMessageProtocol *observer, QObject *guard);
    int observerCount() const;
    /// The observer entries kept, gone ones included until they are dropped (at the next add or
    /// message).
    int heldObserverCount() const;
    QObject *msgDelegateGuard() const { return m_msgDelegate.guard.data(); }
    QObject *delegateGuard() const { return m_delegateGuard.data(); }

    // ---- the intake ----
    /// One message text from the page (its "onIMReceiveMessages").
    ///
    /// Receipt rules (Actions 0, 1 and 5): a reply with the Code 0 acknowledges (a
    /// repeated id among the last three is dropped); another Code drops the message; a
    /// transport failure sends the receipt once more at once; a second transport failure, a reply
    /// without a readable Code (RequestModel::codeOf), or a message without "Id" (no receipt is sent) take the age rule: dropped while the current meeting is of type 1, dropped when
    /// sent under 600 s ago or in the future, otherwise handled and remembered; without a send
    /// time handled by its Action (an invitation to the delegate). A user record without Token or
    /// ApiTicket sends no receipt and drops the message.
    void onIMReceiveMessages(const QString &text);
    /// Subtitle and transcription lines: merged into the current meeting record's list and
    /// holder (SubtitleLines::merge; the transcription twin also sets `isZhuanxie`), then
    /// "subtitlesReceiveHandler" / "transcriptionReceiveHandler" posts the changed last row (a
    /// SubtitlesMessageModel under "object"; the line itself without a record or rows).
    void messageIsSubtitleInfo(const QString &text);
    void messageIsSummaryInfo(const QString &text);
    /// Reads a message text into a record with its devices (what the intake maps); nothing for a
    /// text that is not a JSON object or does not map.
    static std::optional<TRVMessageMeeting> messageFromText(const QString &text);

    // ---- state ----
    QStringList imIds() const { return m_imIds; }
    bool IPV6Start() const { return m_ipv6Start; }
    bool hasPage() const { return m_page != nullptr; }
    TRVIMWebPage *webview() const { return m_page; }
    QUrl pageAddress() const { return m_pageAddress; }
    /// The delay of the next reload.
    qint64 retryDelayMs() const { return m_retryMs; }
    bool reloadPending() const { return m_reloadTask != 0; }

    // ---- outside pieces (start-up wiring and tests) ----
    void setPageProvider(std::shared_ptr<TRVIMPageProvider> provider) { m_provider = std::move(provider); }
    void setPoster(TRVLoginManager::Poster poster) { m_poster = std::move(poster); }
    struct NetworkFacts
    {
        std::function<bool()> isIpv6;
        std::function<bool()> reachable;
        std::function<QString()> ipv6Address;
    };
    /// Null members use TRVCkeckNetWork.
    void setNetworkFacts(NetworkFacts facts) { m_net = std::move(facts); }
    /// The meeting SDK's meeting status and the current meeting record (default: the SDK bridge).
    void setMeetingSource(std::function<unsigned int()> status,
                          std::function<std::shared_ptr<TRVMessageMeeting>()> meeting);

    // ---- TRVIMPageSink ----
    void pageCallback(const QString &name, const QString &text) override;
    void pageMainFrameLoaded(bool ok) override;
    QString pageLanguage() const override;

private:
    void callDelegate(int status, const QString &reason);
    void scheduleReload();
    void loadPage();
    void ipv6Rule(const QString &callback, const QString &text);
    void acknowledge(const TRVMessageMeeting &m, int attempt = 0);
    void receiptFailed(const TRVMessageMeeting &m, const QString &why);
    bool remember(const QString &id);
    void handleMessage(const TRVMessageMeeting &m);
    void onReceiveMeeting(const TRVMessageMeeting &m);
    void onReceiveMessage(const TRVMessageMeeting &m);
    void post(const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
              TRVLoginManager::PostFailure fail);
    unsigned int meetingStatus() const;
    std::shared_ptr<TRVMessageMeeting> currentMeeting() const;

    struct Held
    {
        QPointer<QObject> guard;
        TRVIMMessageProtocol *target = nullptr;
    };
    TRVIMWebPage *m_page = nullptr;
    QUrl m_pageAddress;
    QStringList m_imIds;
    bool m_ipv6Start = false;
    QPointer<QObject> m_delegateGuard;
    TRVIMStatusDelegate *m_delegate = nullptr;
    Held m_msgDelegate;
    std::vector<Held> m_observers;
    qint64 m_retryMs = kFirstRetryMs;
    quint64 m_reloadTask = 0;
    quint64 m_generation = 0;
    std::shared_ptr<TRVIMPageProvider> m_provider;
    TRVLoginManager::Poster m_poster;
    NetworkFacts m_net;
    std::function<unsigned int()> m_statusSource;
    std::function<std::shared_ptr<TRVMessageMeeting>()> m_meetingSource;
};
