#pragma once
// What devservice knows while it runs: the fixed context of this run and the mutable service
// data, guarded by one mutex. Each area keeps its data in its own struct inside ServiceData,
// with the start values made by ServiceData::initial(); /__control/reset goes back to them.

#include "RsaFields.h"
#include "UpdateSigner.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

/// Fixed for the whole run.
struct ServiceContext
{
    QString dataDir;
    quint16 port = 0;
    bool demo = false;
    /// Keep the sessions and the accounts in dataDir/state.json across runs (devservice itself;
    /// the in-process tests leave it off).
    bool persist = false;
    std::shared_ptr<const RsaFieldCipher> rsa;
    /// The update offers' signing key (UpdateRoutes.cpp makes one in memory when this is null).
    std::shared_ptr<const UpdateSigner> updateSigner;

    /// "127.0.0.1:<port>".
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    /// "https://127.0.0.1:<port>".
    QString origin() const { return QStringLiteral("https://") + hostPort(); }
};

/// The server switches answered by "config/getConfig".
struct ConfigData
{
    QJsonObject switches;
};

/// The meeting services (MeetingRoutes.cpp).
struct MeetingData
{
    QSet<QString> ended;
    QJsonObject options;
    QSet<QString> refusedOptions;  ///< "user/setOption" answers 1002 for these keys (/__control/options)
    QJsonObject subtitles;
    static constexpr int kMaxTranscriptLines = 5000;
    QMap<QString, QStringList> transcripts;  ///< by MeetingId: "Name: text" of each final line pushed
    QString subtitleMeeting;  ///< the MeetingId of the last "meeting/subtitleGroup" (the control page's switches act on it)
    QJsonArray attendeeReports;
    QJsonArray feedbackBatches;
    bool ignoreFraud = false;
    int uploads = 0;
    qint64 lastUploadBytes = 0;
    int ipReports = 0;
    int ipReportCode = 0;  ///< reply Code of the IP report (/__control/ipReport), 0 success
    int inviteAnswers = 0;
    QJsonArray inviteAnswerList;  ///< each "message/inviteAnswer": Action, MeetingNo, MeetingId, ReplyTo
    int statusChanges = 0;
    QJsonArray imReceipts;        ///< the MessageId of each "message/imReceipt"
    QJsonArray ipv6Reports;       ///< the IP of each "user/reportIPV6Addr"
};

/// The web-IM channel (MessagingRoutes.cpp): one queue per messaging id, signed-in sessions, and
/// the acknowledgement-awaiting messages that are delivered again.
struct MessagingData
{
    static constexpr int kMaxQueued = 200;  ///< messages, commands and page events waiting in one queue
    /// A queue's whole bound, subtitle lines included (/__control/im/push lines=): lines beyond it
    /// are not queued, and a message that finds it full takes the place of the oldest line.
    static constexpr int kMaxQueuedLines = 20000;
    static constexpr qint64 kRedeliverAfterMs = 10000;
    struct Item
    {
        QString kind;      ///< "message" or "event"
        QString text;      ///< message: its JSON text; event: the callback name
        QString reason;    ///< event: the callback's text
        QString id;        ///< message: its "Id" (delivered again until acknowledged)
        qint64 deliveredMs = 0;
        int deliveries = 0;
        qint64 dueMs = 0;  ///< not delivered before this service time (a line stream's pace)
        bool streamLine = false;  ///< a line of a subtitle line stream (LineStream.h) ...
        QString streamOf;         ///< ... of this MeetingId (stopped by it)
        QString transcriptLine;   ///< a final line: "Name: text", added to the transcript when delivered
    };
    QMap<QString, QList<Item>> queues;   ///< by IMId
    QMap<QString, QString> sessions;     ///< session -> IMId
    int polls = 0;

    /// Queues `count` copies of a message, command or event (never a stream line; the first copy
    /// keeps `item.id`, the others have none) for `imId`, all or none. A queue at kMaxQueuedLines
    /// drops its oldest subtitle lines to make room; one holding kMaxQueued messages, commands and
    /// events refuses (false) and nothing is queued.
    bool enqueue(const QString &imId, const Item &item, int count = 1);
    /// The messages, commands and events (not stream lines) waiting for `imId`.
    int waitingMessages(const QString &imId) const;
    /// Whom a command for "the signed-in user" goes to: the IMId of every signed-in messaging
    /// session (sorted, each once), or the demo account when none is signed in.
    QStringList signedInOrDemo() const;
};

/// Joining by number, check-ins, renames, the AI assistant's address, feedback texts and the
/// meeting-status reports in order (JoinRoutes.cpp).
struct JoinData
{
    static constexpr int kMaxRecords = 1000;  ///< bound of each list below
    static constexpr int kMaxWrongPasswords = 5;  ///< then 6052 until the password is set again
    struct Meeting
    {
        QString id;
        QString number;
        QString topic;
        QString ownerId;
        QString password;  ///< empty: none asked
        bool groupOnly = false;
        bool ended = false;
        bool booked = false;  ///< booked and not started: 6017
        bool locked = false;  ///< 6053
        int wrongPasswords = 0;
    };
    QHash<QString, Meeting> meetings;  ///< by meeting number
    QHash<QString, QJsonArray> signIns;  ///< MeetingId -> check-ins {OrderNum, UserId}
    QHash<QString, QString> names;       ///< UserId -> name given by "user/changeName"
    QHash<QString, QString> refusedNames;  ///< name -> the Message "user/changeName" refuses it with
    QJsonArray feedback;                 ///< "feedback/opinion" texts {UserId, Content}
    QJsonArray statusBodies;             ///< "message/meetingStatusChange" bodies, oldest first
    QString aiAssistantUrl;              ///< empty: the service's own "/ai/" page
    int joins = 0;
};

/// Booked meetings and the meeting SDK bridge's reports (BridgeRoutes.cpp).
struct BridgeData
{
    static constexpr int kMaxBatchesPerMeeting = 500;
    static constexpr int kMaxMeetings = 200;
    struct Booking
    {
        QString meetingId;
        QString meetingNo;
        QString ownerId;
        QString topic;
        bool started = false;
        bool withLive = false;
    };
    QHash<QString, Booking> bookings;     ///< by MeetingId
    QHash<QString, QJsonArray> reports;   ///< MeetingId -> participant-status batches, oldest first
    QStringList reportOrder;              ///< meetings with reports, oldest first (bounds the table)
    QHash<QString, int> hostChanges;      ///< MeetingId -> "message/hostChange" requests
    int meetingGets = 0;
    /// A meeting's live stream as "live/getUrls" reports it.
    struct Live
    {
        qint64 liveStatus = 1;
        QString pushUrl;  ///< empty: the reply has no "PushUrl"
        QString streamKey;
        QString viewUrl;
        QString startTime;  ///< "yyyy-MM-dd HH:mm:ss" UTC, as given
    };
    QHash<QString, Live> lives;             ///< MeetingId -> live stream
    QHash<QString, bool> canUnMuteAudio;    ///< MeetingId -> may participants stay unmuted (default yes)
    int liveRequests = 0;                   ///< "live/getUrls" requests
};

/// Sign-in sessions (SignInReply.cpp): the tokens issued so far and their user ids.
struct AuthData
{
    static constexpr int kMaxSessions = 1000;
    QHash<QString, QString> sessions;  ///< token -> UserId
    QStringList order;                 ///< tokens, oldest first (bounds the table)
};

/// Accounts, codes, one-time sign-in values and usage reports (SessionRoutes.cpp).
struct SessionData
{
    struct Account
    {
        QString mobile;
        QString password;
        QString userId;
        bool isTrial = false;
        qint64 canUseTime = 3600;
        bool kickingConfirm = false;
        bool idVerifyRequired = false;
        bool updatePwd = false;  ///< "UpdatePwd" of its record: the service asks for a new password
        bool isPersonal = false;  ///< "IsPersonal" of its record (the second demo account)
        bool operator==(const Account &o) const
        {
            return mobile == o.mobile && password == o.password && userId == o.userId && isTrial == o.isTrial
                   && canUseTime == o.canUseTime && kickingConfirm == o.kickingConfirm && idVerifyRequired == o.idVerifyRequired
                   && updatePwd == o.updatePwd && isPersonal == o.isPersonal;
        }
    };
    struct Code
    {
        QString code;
        qint64 expiresMs = 0;
        int misses = 0;  ///< wrong answers so far; the code is void at kMaxCodeMisses
    };
    static constexpr qint64 kCodeLifetimeMs = 5 * 60 * 1000;
    static constexpr qint64 kCodeSpacingMs = 60 * 1000;      ///< between two codes for one number (3010)
    static constexpr int kMaxCodeMisses = 5;
    static constexpr qint64 kUnseenAfterMs = 30LL * 24 * 3600 * 1000;  ///< a device unused this long gets 3041
    static constexpr int kPictureRefreshesPerMinute = 5;      ///< "auth/getLoginVCodeEncode", else 4011
    static constexpr int kMaxReports = 1000;
    QMap<QString, Account> accounts;  ///< by mobile
    QMap<QString, Code> codes;        ///< SMS codes by mobile, single use, 5 minutes
    QMap<QString, QString> vaks;      ///< one-time sign-in values -> mobile
    struct Picture
    {
        QString answer;
        qint64 expiresMs = 0;
    };
    static constexpr int kWrongPasswordsForPicture = 3;
    static constexpr qint64 kPictureLifetimeMs = 300 * 1000;
    QMap<QString, int> wrongPasswords;  ///< wrong passwords in a row, by mobile
    QMap<QString, Picture> pictures;    ///< pending picture codes: by mobile (password sign-in)
    QMap<QString, Picture> graphicKeys; ///< picture codes of the code dialogs, by "Key"
    QSet<QString> barred;               ///< numbers that may not register (3040)
    QMap<QString, qint64> codeSentMs;   ///< when the last code went to a number (60 s spacing)
    /// Password sign-in from a device unseen for long: 3041. Keys "<mobile>" (every device of the
    /// number, set by control) and "<mobile>/<DeviceUUID>"; a successful sign-in clears both.
    QSet<QString> unseen;
    QMap<QString, qint64> lastSeenMs;   ///< "<mobile>/<DeviceUUID>" -> its last successful sign-in
    QMap<QString, QList<qint64>> pictureRefreshes;  ///< by mobile: times of the last minute's refreshes
    QJsonArray probeReports;          ///< usage reports, oldest first (bounded)
    int nextUserId = 200001;
};

/// Faults injected through /__control/fault, by lower-case endpoint path.
struct FaultData
{
    /// The longest delay a fault may inject; a longer one is refused.
    static constexpr qint64 kMaxDelayMs = 30000;
    /// How long a "hang" holds its reply back: past any client's time-out (reset and shutdown end it).
    static constexpr qint64 kHangMs = 10LL * 60 * 1000;
    struct Fault
    {
        QString kind;  // "delay", "error", "malformed", "drop", "portal", "stall", "hang"
        qint64 ms = 0;
        int status = 500;
        int count = 1;
    };
    QMap<QString, Fault> pending;
    /// Faults served per key, counted when the request arrives (before a delay's pause): a
    /// test's sign that the faulted request is out.
    QMap<QString, int> served;
};

/// The web pages (PageRoutes.cpp): what the probe page reported and the exports served.
/// The tools' endpoints (ToolRoutes.cpp): the public address, the latency probes, the
/// real-name codes issued.
struct ToolData
{
    QString internetIp = QStringLiteral("127.0.0.1");  ///< "tools/getInternetIP" Data
    QJsonObject probeHits;                             ///< probe address path -> requests seen
    int verifyCodes = 0;                               ///< "user/GetIdVerifyQrCode" codes issued
};

/// The update check (UpdateRoutes.cpp): what /__control/update set, the checks received.
struct UpdateData
{
    static constexpr int kMaxChecks = 50;
    QString reply = QStringLiteral("none");   ///< offer, forced, none (600) or code
    int code = 500;                           ///< the Code of reply "code"
    QString version = QStringLiteral("newer");  ///< newer, equal, older (than the check's AppVersion) or a version
    QString md5 = QStringLiteral("upper");    ///< upper, lower, wrong, absent
    QString package = QStringLiteral("good"); ///< good, tampered (one byte changed after signing)
    QString signature = QStringLiteral("good");  ///< good, bad, absent
    QString size = QStringLiteral("right");   ///< right, wrong (Size one byte more than the package)
    QString scheme = QStringLiteral("https"); ///< https, http (the offer's Url)
    qint64 bytes = 64 * 1024;                 ///< the package's size
    QJsonArray checks;                        ///< the checks' fields, newest last
    int downloads = 0;                        ///< package requests served
};

struct PageData
{
    static constexpr int kMaxExports = 100;
    QJsonObject probe;     ///< page name -> {operation name: result kind}
    QJsonArray exports;    ///< {"host", "path", "vToken": "session"/"other"/"absent"}, newest last
};

/// Cloud-recording downloads (/files/..., /__control/files): how often each file was asked for.
struct FileData
{
    QJsonObject requests;  ///< file name -> number of requests
};

/// The main window's session switches (/__control/mainSession) and what it reported.
struct MainSessionData
{
    int vtokenCode = 0;      ///< "auth/loginByVToken": 0 = answer normally, else this Code
    int refreshCode = 0;     ///< "auth/refreshCToken": 0 = answer normally, else this Code
    QString refreshMessage;  ///< "Message" of a refresh answered with a code
    bool isVip = false;      ///< "IsVip" of the sign-in replies
    qint64 contactExpires = 0;  ///< "ContactExpires" of the replies; 0 = now + the usual lifetime
    bool canUnMute = true;   ///< "message/canUnMuteAudio" Data
    int promotions = 0;      ///< "webinar/guestToAudience" reports received
    QString lastPromotion;   ///< the latest one, "MeetingId/Id/UserRole"
};

/// devservice's own clock: the real time moved on by /__control/clock, so that code spacing,
/// expiry and the pictures' lifetime can be tested without waiting.
struct ClockData
{
    qint64 offsetMs = 0;
};

struct ServiceData
{
    ClockData clock;
    MessagingData messaging;
    /// The service's current time in milliseconds since 1970 (real time plus the clock's offset).
    qint64 nowMs() const;
    ToolData tools;
    UpdateData update;
    PageData pages;
    FileData files;
    ConfigData config;
    MeetingData meeting;
    AuthData auth;
    SessionData session;
    BridgeData bridge;
    JoinData join;
    MainSessionData mainSession;
    FaultData faults;
    quint64 resets = 0;

    static ServiceData initial(const ServiceContext &context);
};

/// What devservice keeps across runs (context().persist): the sessions, the accounts (their
/// passwords as changed), the names given by "user/changeName" and the next new user's id.
struct SavedData
{
    QHash<QString, QString> sessions;
    QStringList order;
    QMap<QString, SessionData::Account> accounts;
    QHash<QString, QString> names;
    int nextUserId = 0;

    static SavedData of(const ServiceData &d);
    void applyTo(ServiceData &d) const;
    bool operator==(const SavedData &o) const
    {
        return nextUserId == o.nextUserId && sessions == o.sessions && order == o.order && accounts == o.accounts && names == o.names;
    }
    QByteArray toJson() const;
    /// Nothing (with the reason in `error`) when `bytes` is not a saved state.
    static std::optional<SavedData> fromJson(const QByteArray &bytes, QString *error);
};

/// The console's lines about the two demo accounts (--demo), as they are now: the demo password
/// while the account still has it, else that it was changed (never the password a user chose);
/// the name a rename gave.
QStringList demoAccountLines(const ServiceData &d);

class ServiceState
{
public:
    explicit ServiceState(ServiceContext context);

    const ServiceContext &context() const { return m_context; }

    /// The file of the saved state in `dataDir`.
    static QString statePath(const QString &dataDir);
    /// What the start made of the saved state, a line for the console (empty without persist).
    QString loadReport() const { return m_loadReport; }

    /// Runs `f(ServiceData &)` under the lock and returns its result. With persist, a change of
    /// the saved part is written to statePath() before the lock is let go.
    template <typename F>
    auto with(F &&f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        struct SaveAfter
        {
            ServiceState *state;
            ~SaveAfter() { state->saveIfChanged(); }
        } saveAfter{this};
        return f(m_data);
    }

    /// Back to the start values of every area; ends every pause() under way.
    void reset();

    /// Waits up to `ms` (an injected delay). Returns early when reset() or shutdown() runs;
    /// after shutdown() it returns at once. False when it returned early.
    bool pause(qint64 ms);
    /// Ends every pause() under way and every later one: the server is stopping.
    void shutdown();

private:
    void load();
    void saveIfChanged();  ///< under m_mutex

    const ServiceContext m_context;
    std::mutex m_mutex;
    ServiceData m_data;
    SavedData m_saved;  ///< what statePath() holds
    QString m_loadReport;
    bool m_saveFailed = false;  ///< a failed write is logged once, until one succeeds

    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
    quint64 m_pauseGeneration = 0;  ///< changed by reset() and shutdown()
    bool m_stopping = false;
};
