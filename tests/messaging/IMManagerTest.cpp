// The messaging session: the page's callbacks and statuses, the IPv6 rule, reloads and their
// back-off, the sign-in call, sign-out, and the intake (routing, receipts, de-duplication, the
// subtitle switches).

#include "messaging/TRVIMManager.h"

#include "core/HostStorage.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVGetConfig.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "messaging/TRVRingTone.h"
#include "messaging/TRVRingWindowController.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "platform/VirtualTime.h"

#include "../main/BridgeFixture.h"
#include "FakeIMPages.h"
#include "FakePoster.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

using TestSupport::FakeIMPages;
using TestSupport::FakePoster;

namespace {

// One status the manager reported, as the pair it passed; operator== lets EXPECT_EQ compare whole
// vectors of them against a table row.
struct Status
{
    int status;
    QString reason;
    bool operator==(const Status &o) const { return status == o.status && reason == o.reason; }
};

// Keeps every status call in arrival order; tests clear `seen` just before the step whose statuses
// they check.
class StatusRecorder : public QObject, public TRVIMStatusDelegate
{
public:
    std::vector<Status> seen;
    void onIMStatusReturn(int status, const QString &reason) override { seen.push_back({status, reason}); }
};

// Keeps invitations handed to the meeting callback apart from messages handed to the message
// callback, so a test can tell which route a message took; the fixture uses one as the message
// delegate and one as an observer.
class Recorder : public QObject, public TRVIMMessageProtocol
{
public:
    std::vector<TRVMessageMeeting> meetings;
    std::vector<TRVMessageMeeting> messages;
    void onIMReceiveMeeting(const TRVMessageMeeting &m) override { meetings.push_back(m); }
    void onIMMessageReceive(const TRVMessageMeeting &m) override { messages.push_back(m); }
};
// A second class with the same behaviour, needed because the manager delivers to only one observer
// per class.
class OtherRecorder : public Recorder
{
};

/// A check-in window as SingleInstance sees it.
class CheckInObserver : public QObject
{
    Q_OBJECT
public:
    // Points at the test's own list; each call appends to it so the test can compare delivery
    // order across receivers.
    QStringList *order = nullptr;
    // Called by name through Qt's meta-object system; records the action and whether the text
    // still carries its "Action" key as 1 or 0, e.g. "single:34:1".
    Q_INVOKABLE void onIMMessages(const QString &message, qulonglong action)
    {
        *order << QStringLiteral("single:%1:%2").arg(action).arg(message.contains(QLatin1String("Action")));
    }
};

// The manager is a shared singleton, so SetUp rewires all of its collaborators to this fixture's
// fakes before every test, replacing the previous test's wiring.
class IMManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A signed-in user whose token, ticket and IM id later appear in posted bodies and in the
        // sign-in call's arguments.
        auto user = std::make_shared<TRVUserInfo>();
        user->setToken(QStringLiteral("tok-1"));
        user->ApiTicket = QStringLiteral("ticket-1");
        user->IMId = QStringLiteral("13800000001");
        user->setImToken(QStringLiteral("im-secret"));
        TRVLoginManager::sharedManager().setUserInfo(user);
        // The configuration (its IM_URL) needs a public key in the Info settings.
        QFile f(QStringLiteral(":/Info.json"));
        f.open(QIODevice::ReadOnly);
        QJsonObject info = QJsonDocument::fromJson(f.readAll()).object();
        // The key is inserted before readConfig below; reading the configuration first would
        // happen without it.
        info.insert(QStringLiteral("RSA_PUBLICKEY"), BridgeTestKeys::publicKeyCodes());
        Bundle::mainBundle().setInfoForTesting(info);
        TRVGetConfig::readConfig();
        im().setPageProvider(pages);
        // Every request goes to FakePoster, where it waits in `pending` until answer() or fail()
        // settles it; tests count what was posted through `sent`.
        im().setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                              TRVLoginManager::PostFailure fail) { net.post(path, body, std::move(ok), std::move(fail)); });
        // The lambdas read the fixture's fields on each call, so a test changes the network simply
        // by assigning ipv6, reachable or ipv6Address between steps.
        im().setNetworkFacts({[this] { return ipv6; }, [this] { return reachable; }, [this] { return ipv6Address; }});
        // Read on each call too; the tables treat status 3 as being in a meeting and 0 as outside
        // one, and `meeting` stays null until a test makes one.
        im().setMeetingSource([this] { return meetingStatus; }, [this] { return meeting; });
        // The same recorder fills both parameters of each setter.
        im().setDelegate(&status, &status);
        im().setMsgDelegate(&delegate, &delegate);
        im().addMessageObserver(&observer, &observer);
        // The clock runs in milliseconds, so kNow seconds become kNow * 1000; the connect test
        // expects the `v` cache breaker to equal kNow, the value in seconds.
        TestSupport::clock().setNowMs(kNow * 1000);
    }

    TRVIMManager &im() { return TRVIMManager::sharedManager(); }

    /// Connects and lets the page's main frame load.
    void connected()
    {
        im().connectServer();
        // Sign-in starts only once the main frame has loaded, so tests needing a live session call
        // both.
        pages->mainFrameLoaded(true);
    }
    /// Answers the oldest pending request.
    void answer(const QVariant &reply)
    {
        // An ASSERT here ends only this helper, not the calling test, which carries on with what
        // it has.
        ASSERT_FALSE(net.pending.empty());
        // Copied and popped before the callback runs, so a request the callback posts (such as a
        // resent receipt) joins the queue behind the others instead of being removed.
        auto r = net.pending.front();
        net.pending.pop_front();
        r.ok(reply);
    }
    void fail()
    {
        ASSERT_FALSE(net.pending.empty());
        auto r = net.pending.front();
        net.pending.pop_front();
        // A transport failure, as opposed to a reply whose content is rejected.
        r.fail(TRVHttpError::make(TRVHttpError::TimedOut, QStringLiteral("timed out")));
    }
    // Compact JSON, the text form the page hands to the intake.
    static QString message(QJsonObject o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
    // A reply with Code 0, the only one the intake takes as an accepted receipt.
    static QVariantMap ok() { return {{QStringLiteral("Code"), 0}}; }

    // A fixed time in seconds keeps the age rule's cut-off and the cache breaker reproducible.
    static constexpr qint64 kNow = 1760000000;
    std::shared_ptr<FakeIMPages> pages = std::make_shared<FakeIMPages>();
    FakePoster net;
    // By default the network is IPv4 and reachable, so no callback takes an IPv6 branch unless a
    // test asks for one.
    bool ipv6 = false, reachable = true;
    QString ipv6Address = QStringLiteral("2001:db8::5");
    unsigned int meetingStatus = 0;
    std::shared_ptr<TRVMessageMeeting> meeting;
    StatusRecorder status;
    Recorder delegate;
    Recorder observer;
};

// ---- the session --------------------------------------------------------------------------------

TEST_F(IMManagerTest, CallbacksBecomeStatusesWithTheirReasonUnchanged)
{
    // The statuses are compared with each callback's reason byte for byte, including an empty
    // reason.
    connected();
    int disconnects = 0;
    std::vector<size_t> statusesAtDisconnect;
    // Records how many statuses existed at the moment the notification is posted, to prove it
    // comes before the disconnect status.
    NotificationCenter::defaultCenter().addObserver("ImDisconnect", [&](const Notification &) {
        ++disconnects;
        statusesAtDisconnect.push_back(status.seen.size());
    });
    struct Row
    {
        const char *callback;
        const char *reason;
        int status;  // -1: none
    } rows[] = {
        {"onIMConnect", "c", 0},        {"onIMOnline", "", 1},          {"onIMOffline", "net down", 2},
        {"onIMLoginFail", "bad", 3},    {"onIMLoginTimeout", "slow", 4}, {"onIMDisconnect", "kicked", 5},
        {"onIMUserNotFound", "who", 6}, {"onIMError", "16", 7},         {"onIMReceiveCmdMessages", "x", -1},
    };
    for (const Row &r : rows) {
        // Cleared per row so each row sees only the statuses its own callback produced.
        status.seen.clear();
        pages->callback(QString::fromLatin1(r.callback), QString::fromUtf8(r.reason));
        if (r.status < 0)
            EXPECT_TRUE(status.seen.empty()) << r.callback;
        else
            EXPECT_EQ(status.seen, (std::vector<Status>{{r.status, QString::fromUtf8(r.reason)}})) << r.callback;
    }
    // Only onIMDisconnect posts the notification, once.
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(statusesAtDisconnect, std::vector<size_t>{0});  // posted before status 5
    // On the default IPv4 network none of these callbacks posts a request.
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(IMManagerTest, ConnectLoadsTheAddressWithACacheBreakerAndSignsInAfterTheMainFrame)
{
    // The encoded %26 must survive loading: the test checks that the decoded tenant value is
    // "a&b", not two query items.
    TRVLoginManager::sharedManager().setWebIM(QStringLiteral("https://webim.example.test/p/?tenant=a%26b"));
    im().connectServer();
    ASSERT_EQ(pages->log->loads.size(), 1u);
    const QUrl url = pages->log->loads[0];
    EXPECT_EQ(url.host(), QStringLiteral("webim.example.test"));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("tenant"), QUrl::FullyDecoded), QStringLiteral("a&b"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("v")), QString::number(kNow));
    EXPECT_EQ(pages->log->cookieClears.size(), 1u);  // a new page starts without its cookies
    EXPECT_TRUE(pages->log->calls.empty());          // no sign-in before the main frame loads

    auto user = TRVLoginManager::sharedManager().userInfo();
    // Quotes and a backslash in the id must reach the page's Login function unchanged, as its
    // first argument.
    user->IMId = QStringLiteral("it's \"me\"\\");
    pages->mainFrameLoaded(true);
    ASSERT_EQ(pages->log->calls.size(), 1u);
    EXPECT_EQ(pages->log->calls[0].function, QStringLiteral("Login"));
    EXPECT_EQ(pages->log->calls[0].arguments, (QStringList{user->IMId, user->imToken()}));

    // Without webIM, the configuration's address; the same page again, cookies kept.
    TRVLoginManager::sharedManager().setWebIM(QString());
    // A second connect reuses the existing page: no new page is made and its cookies are not
    // cleared again.
    im().connectServer();
    ASSERT_EQ(pages->log->loads.size(), 2u);
    ASSERT_TRUE(TRVLoginManager::sharedManager().configInfoModel());
    EXPECT_EQ(pages->log->loads[1].host(), QUrl(TRVLoginManager::sharedManager().configInfoModel()->IM_URL).host());
    EXPECT_EQ(QUrlQuery(pages->log->loads[1]).queryItemValue(QStringLiteral("v")), QString::number(kNow));
    EXPECT_EQ(pages->log->pagesMade, 1);
    EXPECT_EQ(pages->log->cookieClears.size(), 1u);
}

TEST_F(IMManagerTest, ConnectWaitsForThePagesModule)
{
    // While the pages module is not ready, connecting must not make a page; release() lets the
    // deferred load proceed.
    pages->ready = false;
    im().connectServer();
    EXPECT_EQ(pages->log->pagesMade, 0);
    pages->release();
    EXPECT_EQ(pages->log->loads.size(), 1u);
}

TEST_F(IMManagerTest, ReloadsBackOffAndOnlineResetsThem)
{
    connected();
    std::vector<qint64> delays;
    // Each offline callback doubles the wait from 1000 ms up to a 60000 ms cap: 1000, 2000 …
    // 32000, then 64000 is held at 60000.
    for (int i = 0; i < 8; ++i) {
        const size_t before = pages->log->loads.size();
        pages->callback(QStringLiteral("onIMOffline"));
        const qint64 delay = im().retryDelayMs();
        EXPECT_TRUE(im().reloadPending());
        // Nothing reloads early; a second offline while waiting does not add a reload.
        pages->callback(QStringLiteral("onIMOffline"));
        qint64 waited = 0;
        // Time advances in 500 ms steps until the reload appears; every expected delay is a
        // multiple of 1000, so `waited` matches it exactly, and the 120000 bound stops a reload
        // that never comes.
        while (pages->log->loads.size() == before && waited < 120000) {
            TestSupport::scheduler().advance(500);
            waited += 500;
        }
        delays.push_back(waited);
        // Exactly one new load proves that the second offline callback scheduled nothing extra.
        EXPECT_EQ(pages->log->loads.size(), before + 1);
        Q_UNUSED(delay);
    }
    EXPECT_EQ(delays, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    // Going online resets the back-off, so the failed main frame below reloads after the first
    // delay, 1000 ms.
    pages->callback(QStringLiteral("onIMOnline"));
    EXPECT_EQ(im().retryDelayMs(), TRVIMManager::kFirstRetryMs);

    // A main frame that fails to load reports offline and retries the same way.
    status.seen.clear();
    const size_t before = pages->log->loads.size();
    pages->mainFrameLoaded(false);
    EXPECT_EQ(status.seen.size(), 1u);
    EXPECT_EQ(status.seen[0].status, 2);
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(pages->log->loads.size(), before + 1);
}

// A main frame that loads without the page's sign-in (an error page, a broken page) is a failed
// load: offline, no sign-in call, a reload after the back-off.
TEST_F(IMManagerTest, APageWithoutItsSignInIsAFailedLoad)
{
    im().connectServer();
    // The page is made to lack its Login function, which the manager must treat like a failed
    // load.
    pages->log->missingFunctions << QStringLiteral("Login");
    pages->mainFrameLoaded(true);
    EXPECT_TRUE(pages->log->calls.empty());
    ASSERT_EQ(status.seen.size(), 1u);
    EXPECT_EQ(status.seen[0].status, 2);
    TestSupport::scheduler().advance(TRVIMManager::kFirstRetryMs);
    EXPECT_EQ(pages->log->loads.size(), 2u);
    pages->log->missingFunctions.clear();
    // Once the function is present again, the reloaded frame signs in normally.
    pages->mainFrameLoaded(true);
    ASSERT_EQ(pages->log->calls.size(), 1u);
    EXPECT_EQ(pages->log->calls[0].function, QStringLiteral("Login"));
}

TEST_F(IMManagerTest, Ipv6RuleByNetworkAndFlag)
{
    enum Net { V6Reachable, V6Unreachable, V4 };
    // The rule the table encodes: on a reachable IPv6 network a failed sign-in reports the
    // address, sets the flag and reloads without a status; a timeout there also reports and
    // reloads but leaves the flag as it was; onIMError always reports status 7 and, on a reachable
    // IPv6 network, posts the address; with the flag already set, an IPv4 timeout reloads silently
    // while an unreachable IPv6 timeout gives status 4.
    struct Row
    {
        const char *callback;
        Net net;
        bool flag;
        int status;       // -1: none
        bool reported;    // "user/reportIPV6Addr" posted
        bool flagAfter;
        bool retry;       // a reload waits
    } rows[] = {
        {"onIMLoginFail", V6Reachable, false, -1, true, true, true},
        {"onIMLoginFail", V6Unreachable, false, 2, false, false, true},
        {"onIMLoginFail", V4, false, 3, false, false, false},
        {"onIMLoginFail", V4, true, 3, false, true, false},
        {"onIMError", V6Reachable, false, 7, true, false, false},
        {"onIMError", V6Unreachable, false, 7, false, false, false},
        {"onIMError", V4, true, 7, false, true, false},
        {"onIMLoginTimeout", V6Reachable, false, -1, true, false, true},
        {"onIMLoginTimeout", V6Unreachable, true, 4, false, true, false},
        {"onIMLoginTimeout", V4, false, 4, false, false, false},
        {"onIMLoginTimeout", V4, true, -1, false, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.callback) + " net " + std::to_string(r.net) + " flag " + std::to_string(r.flag));
        // Sign-out clears the flag and any pending reload; advancing by 0 runs the deferred page
        // disposal before the next connect.
        im().logoutIM();
        TestSupport::scheduler().advance(0);
        connected();
        if (r.flag) {  // the flag comes from an earlier sign-in failure on a reachable IPv6 network
            ipv6 = true;
            reachable = true;
            pages->callback(QStringLiteral("onIMLoginFail"));
            // Advancing by the longest back-off lets the reload scheduled by that failure run, so
            // reloadPending starts false for the row.
            TestSupport::scheduler().advance(TRVIMManager::kLastRetryMs);
        }
        ipv6 = r.net != V4;
        reachable = r.net == V6Reachable;
        // Cleared so only the row's own callback is counted, including the address report the flag
        // set-up posted.
        net.sent.clear();
        net.pending.clear();
        status.seen.clear();
        pages->callback(QString::fromLatin1(r.callback), QStringLiteral("why"));
        if (r.status < 0)
            EXPECT_TRUE(status.seen.empty());
        else
            EXPECT_EQ(status.seen, (std::vector<Status>{{r.status, QStringLiteral("why")}}));
        EXPECT_EQ(net.count(TRVIMManager::kReportIPV6Path), r.reported ? 1 : 0);
        if (r.reported) {
            // The report carries the session token and the fixture's IPv6 address.
            EXPECT_EQ(net.sent[0].body, (QVariantMap{{"Token", "tok-1"}, {"IP", "2001:db8::5"}}));
        }
        EXPECT_EQ(im().IPV6Start(), r.flagAfter);
        EXPECT_EQ(im().reloadPending(), r.retry);
    }
    // No known address: nothing is posted.
    ipv6 = true;
    reachable = true;
    // With no known IPv6 address the report is skipped even on a reachable IPv6 network.
    ipv6Address.clear();
    net.sent.clear();
    pages->callback(QStringLiteral("onIMError"));
    EXPECT_EQ(net.count(TRVIMManager::kReportIPV6Path), 0);
}

TEST_F(IMManagerTest, LogoutDropsThePageLaterAndForgetsTheSession)
{
    // With no session there is no page to dispose.
    im().logoutIM();  // nothing to end
    EXPECT_EQ(pages->log->disposed, 0);
    connected();
    ipv6 = true;
    pages->callback(QStringLiteral("onIMLoginFail"));
    ASSERT_TRUE(im().IPV6Start());
    ASSERT_TRUE(im().reloadPending());
    // Removes the IPv6 address report, left pending by the failed sign-in, so answer() below
    // settles the receipt.
    net.pending.clear();  // the address report
    // Action 5 with an Id asks for a receipt; once that is answered with Code 0 the Id is
    // remembered.
    pages->callback(QStringLiteral("onIMReceiveMessages"), message({{"Action", 5}, {"Id", "m1"}}));
    answer(ok());
    ASSERT_EQ(im().imIds(), QStringList{"m1"});

    // Sign-out disposes the page and forgets the remembered Ids, the IPv6 flag and the pending
    // reload.
    im().logoutIM();
    EXPECT_EQ(pages->log->disposed, 1);
    EXPECT_FALSE(im().hasPage());
    EXPECT_TRUE(im().imIds().isEmpty());
    EXPECT_FALSE(im().IPV6Start());
    EXPECT_FALSE(im().reloadPending());
    // Long enough for any back-off to expire; the load count shows the cancelled reload never ran.
    TestSupport::scheduler().advance(120000);
    EXPECT_EQ(pages->log->loads.size(), 1u);  // the cancelled reload never ran
    // A second sign-out finds nothing left to dispose.
    im().logoutIM();
    EXPECT_EQ(pages->log->disposed, 1);

    // A new session: a new page, its cookies cleared again.
    im().connectServer();
    EXPECT_EQ(pages->log->pagesMade, 2);
    EXPECT_EQ(pages->log->cookieClears.size(), 2u);
}

TEST_F(IMManagerTest, SignOutEndsALoadWaitingForThePagesAndTheRinging)
{
    // A load still waiting for the pages module at sign-out never makes its page.
    pages->ready = false;
    im().connectServer();
    im().logoutIM();
    // The deferred load released after sign-out must not make a page.
    pages->release();
    EXPECT_EQ(pages->log->pagesMade, 0);
    EXPECT_FALSE(im().hasPage());
    // The next session's load goes through.
    im().connectServer();
    EXPECT_EQ(pages->log->pagesMade, 1);

    // Sign-out closes the ringing window of an invitation: no answer, not now and not at its
    // 30 s; the ringing flag goes with it. With a page or without one.
    TRVRingTone::setMakerForTesting({}, false);
    // Run once with a live page and once with the page already gone, so sign-out closes the
    // ringing window in both states.
    for (bool withPage : {true, false}) {
        SCOPED_TRACE(withPage);
        if (withPage)
            connected();
        else
            im().logoutIM();
        struct Answers : QObject, TRVRingDelegate
        {
            int seen = 0;
            void onRingWindowRespond(const TRVMessageMeeting &, int) override { ++seen; }
        } answers;
        TRVMessageMeeting invitation;
        invitation.UserName = QStringLiteral("Ann");
        QPointer<TRVRingWindowController> ring = TRVRingWindowController::ringMeetingWithInfo(invitation);
        // Keeps the ringing window off screen while still letting it show and close.
        ring->setAttribute(Qt::WA_DontShowOnScreen);
        ring->setDelegate(&answers, &answers);
        ring->ringShow();
        // Showing the ringing window sets the stored invitation flag that sign-out must clear.
        ASSERT_TRUE(HostStorage::isHasInviteAlter());
        im().logoutIM();
        // The window may already be gone, which QPointer reports as null, or merely closed.
        EXPECT_TRUE(!ring || ring->isClosed());
        EXPECT_FALSE(HostStorage::isHasInviteAlter());
        // Passing the ring timeout shows that no timeout answer fires after sign-out.
        TestSupport::scheduler().advance(TRVRingWindowController::kTimeoutMs);
        // Flushes deferred deletions so a window scheduled for deleteLater is destroyed and the
        // QPointer goes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(ring);
        EXPECT_EQ(answers.seen, 0);
    }
}

TEST_F(IMManagerTest, ObserversOncePerObjectOnePerClassAndWeak)
{
    auto *second = new Recorder;  // same class as `observer`
    OtherRecorder other;
    // Adding the same object again does not add an entry; the count of 3 is observer, second and
    // other.
    im().addMessageObserver(&observer, &observer);
    im().addMessageObserver(second, second);
    im().addMessageObserver(&other, &other);
    EXPECT_EQ(im().observerCount(), 3);
    // Action 10 outside a meeting goes to observers; `second` shares its class with `observer`,
    // which was registered first, so only `observer` receives it.
    im().onIMReceiveMessages(message({{"Action", 10}}));
    EXPECT_EQ(observer.messages.size(), 1u);
    EXPECT_EQ(second->messages.size(), 0u);
    EXPECT_EQ(other.messages.size(), 1u);
    // Observers are held weakly: deleting one drops it from the count without unregistering it.
    delete second;
    EXPECT_EQ(im().observerCount(), 2);
}

TEST_F(IMManagerTest, GoneObserversAreDroppedAsOthersComeWithoutAMessage)
{
    // Each sign-in adds its new main window's observers and the old window's are gone: the list
    // stays the size of the live ones even when no message ever arrives.
    im().addMessageObserver(&observer, &observer);
    // Each pass's two observers are destroyed at the end of the pass; adding new ones prunes the
    // dead, so the live count stays 3 throughout.
    for (int i = 0; i < 50; ++i) {
        auto page = std::make_unique<Recorder>();
        OtherRecorder other;
        im().addMessageObserver(page.get(), page.get());
        im().addMessageObserver(&other, &other);
        EXPECT_EQ(im().observerCount(), 3);
    }
    // The held entries, dead ones included, never grow past the live set even though no message
    // ever triggers delivery.
    EXPECT_LE(im().heldObserverCount(), 3);
    EXPECT_EQ(im().observerCount(), 1);
}

// ---- the intake ---------------------------------------------------------------------------------

// The intake's log lines quote the sender's name and the page's texts as they are stored: their
// bidirectional controls are written out and cannot reorder the line.
TEST_F(IMManagerTest, TheIntakesLogLinesShowTheirBidiControls)
{
    connected();
    // Debug logging must be on for the intake to write these lines.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    const QString rlo(QChar(0x202E)), pdi(QChar(0x2069));
    im().onIMReceiveMessages(message({{"Action", 2}, {"UserName", rlo + QStringLiteral("eciffo") + pdi}}));
    pages->callback(QStringLiteral("onIMError"), rlo + QStringLiteral("61"));
    const QString all = log->all();
    // Each control character appears in the log as its written-out code point instead of the raw
    // character.
    EXPECT_TRUE(all.contains(QLatin1String("IMReceive Action:2 UserName:<U+202E>eciffo<U+2069>"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("onIMError<U+202E>61"))) << all.toStdString();
    EXPECT_FALSE(all.contains(rlo));
    EXPECT_FALSE(all.contains(pdi));
}

TEST_F(IMManagerTest, RoutingByActionAndMeeting)
{
    meeting = std::make_shared<TRVMessageMeeting>();
    int subtitleLines = 0, summaryLines = 0, authentications = 0;
    auto &nc = NotificationCenter::defaultCenter();
    nc.addObserver("subtitlesReceiveHandler", [&](const Notification &) { ++subtitleLines; });
    nc.addObserver("transcriptionReceiveHandler", [&](const Notification &) { ++summaryLines; });
    nc.addObserver("AuthenticationLogin", [&](const Notification &) { ++authentications; });
    // The routing the table encodes: a subtitle line in a meeting goes only to the subtitle and
    // summary handlers that are switched on; outside a meeting it is an ordinary command if it has
    // an Action; no Action drops a message; Actions 0 and 1 are receipted invitations, 5 a
    // receipted command, 45 an identity check, and other Actions, even given as text, reach
    // observers without a receipt.
    struct Row
    {
        const char *name;
        QJsonObject msg;
        unsigned int status;
        bool openSubtitle, openSummary;
        int subtitles, summaries, receipts, meetings, messages, auth;
    } rows[] = {
        {"line in a meeting, both on", {{"IsSubtitleInfo", 1}, {"Action", 10}, {"Msg", "hi"}}, 3, true, true, 1, 1, 0, 0, 0, 0},
        {"line in a meeting, both off", {{"IsSubtitleInfo", 1}, {"Msg", "hi"}}, 3, false, false, 0, 0, 0, 0, 0, 0},
        {"line outside a meeting is a command", {{"IsSubtitleInfo", 1}, {"Action", 10}}, 0, true, true, 0, 0, 0, 0, 1, 0},
        {"line outside a meeting without Action", {{"IsSubtitleInfo", 1}}, 0, true, true, 0, 0, 0, 0, 0, 0},
        {"no Action", {{"Id", "x"}}, 0, false, false, 0, 0, 0, 0, 0, 0},
        {"invitation is acknowledged", {{"Action", 0}, {"Id", "a"}}, 0, false, false, 0, 0, 1, 1, 0, 0},
        {"invitation 1 is acknowledged", {{"Action", 1}, {"Id", "b"}}, 0, false, false, 0, 0, 1, 1, 0, 0},
        {"command 5 is acknowledged", {{"Action", 5}, {"Id", "c"}}, 0, false, false, 0, 0, 1, 0, 1, 0},
        {"identity check", {{"Action", 45}, {"Id", "d"}}, 0, false, false, 0, 0, 0, 0, 0, 1},
        {"other command", {{"Action", 2}}, 0, false, false, 0, 0, 0, 0, 1, 0},
        {"Action as text", {{"Action", "27"}}, 0, false, false, 0, 0, 0, 0, 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        subtitleLines = summaryLines = authentications = 0;
        delegate.meetings.clear();
        observer.messages.clear();
        net.sent.clear();
        meetingStatus = r.status;
        meeting->SubtitleAndSummary.OpenSubtitle = r.openSubtitle;
        meeting->SubtitleAndSummary.OpenSummary = r.openSummary;
        im().onIMReceiveMessages(message(r.msg));
        // Settles every receipt so that deliveries waiting on one complete before the counts are
        // read.
        while (!net.pending.empty())
            answer(ok());
        EXPECT_EQ(subtitleLines, r.subtitles);
        EXPECT_EQ(summaryLines, r.summaries);
        EXPECT_EQ(net.count(TRVIMManager::kReceiptPath), r.receipts);
        EXPECT_EQ(int(delegate.meetings.size()), r.meetings);
        EXPECT_EQ(int(observer.messages.size()), r.messages);
        EXPECT_EQ(authentications, r.auth);
    }
    // Not JSON, not an object, too long: dropped.
    observer.messages.clear();
    // "{" is not JSON, "[1]" and "null" are not objects, and the padded message exceeds
    // kMaxMessageBytes once its other fields are added.
    for (const QString &bad : {QStringLiteral("{"), QStringLiteral("[1]"), QStringLiteral("null"),
                               message({{"Action", 2}, {"Pad", QString(TRVIMManager::kMaxMessageBytes, QLatin1Char('x'))}})}) {
        im().onIMReceiveMessages(bad);
        EXPECT_TRUE(observer.messages.empty());
    }
}

TEST_F(IMManagerTest, ReceiptCarriesTheThreeFieldsAndCheckInCommandsGoToSingleInstanceFirst)
{
    im().onIMReceiveMessages(message({{"Action", 0}, {"Id", "it's"}, {"MeetingNo", "123"}}));
    ASSERT_EQ(net.sent.size(), 1u);
    // The receipt holds the message Id exactly as sent, plus the user's token and ApiTicket, and
    // nothing from MeetingNo.
    EXPECT_EQ(net.sent[0].body, (QVariantMap{{"MessageId", "it's"}, {"Token", "tok-1"}, {"ApiTicket", "ticket-1"}}));

    // Check-in commands reach SingleInstance's observers first, then the message observers.
    QStringList order;
    CheckInObserver checkIn;
    checkIn.order = &order;
    // The empty function stands in for the observer's second argument, which this test does not
    // exercise.
    SingleInstance::sharedInstance().addObserver(&checkIn, [] {});
    struct Ordered : QObject, TRVIMMessageProtocol
    {
        QStringList *order;
        void onIMMessageReceive(const TRVMessageMeeting &m) override { *order << QStringLiteral("observer:%1").arg(m.Action); }
    } ordered;
    ordered.order = &order;
    im().addMessageObserver(&ordered, &ordered);
    // 34, 35 and 36 go to SingleInstance before the observers; 37 goes to the observers alone.
    for (int action : {34, 35, 36, 37})
        im().onIMReceiveMessages(message({{"Action", action}}));
    EXPECT_EQ(order, (QStringList{"single:34:1", "observer:34", "single:35:1", "observer:35", "single:36:1", "observer:36",
                                  "observer:37"}));

    // A user record without ApiTicket: no receipt, the message is dropped.
    observer.messages.clear();
    // Without ApiTicket no receipt is posted (the sent count stays at the earlier 1) and the
    // message is not handed on.
    TRVLoginManager::sharedManager().userInfo()->ApiTicket.clear();
    im().onIMReceiveMessages(message({{"Action", 5}, {"Id", "z"}}));
    EXPECT_EQ(net.sent.size(), 1u);
    EXPECT_TRUE(observer.messages.empty());
}

TEST_F(IMManagerTest, RepeatedIdsAmongTheLastThreeAreDropped)
{
    auto deliver = [&](const char *id) {
        im().onIMReceiveMessages(message({{"Action", 5}, {"Id", id}}));
        // answer() asserts a pending request, so each delivery, a duplicate included, must send a
        // receipt; duplicates are dropped only after it is accepted.
        answer(ok());
    };
    deliver("a");
    deliver("a");
    EXPECT_EQ(observer.messages.size(), 1u);
    deliver("b");
    deliver("c");
    // The remembered Ids are a, b, c, newest first c, b, a, so this "a" is dropped and the count
    // stays 3.
    deliver("a");  // still among the last three
    EXPECT_EQ(observer.messages.size(), 3u);
    deliver("d");
    // "d" pushes the oldest, "a", out of the three, making the list newest first.
    EXPECT_EQ(im().imIds(), (QStringList{"d", "c", "b"}));
    deliver("a");  // forgotten: handed on again
    EXPECT_EQ(observer.messages.size(), 5u);

    // A non-zero Code drops the message and remembers nothing.
    im().onIMReceiveMessages(message({{"Action", 5}, {"Id", "e"}}));
    // Any non-zero Code counts as rejection: not handed on and not remembered.
    answer(QVariantMap{{"Code", 4006}});
    EXPECT_EQ(observer.messages.size(), 5u);
    EXPECT_FALSE(im().imIds().contains("e"));
}

TEST_F(IMManagerTest, FailedReceiptsFollowTheAgeRule)
{
    enum Age { Stale, Fresh, Future, None };
    // Transport fails the request twice (once resent), NoCode and TextCode return replies without
    // a numeric Code, and NoId sends no receipt at all; all four fall back to the age rule.
    enum Failure { Transport, NoCode, TextCode, NoId };
    struct Row
    {
        int action;
        Age age;
        Failure failure;
        qint64 meetingType;
        // The table's rule: after a failed receipt, a message sent 600 s ago or more, or with no
        // send time, is still handed on, while one 599 s old or from the future is dropped;
        // MeetingType 1 is dropped even when old or undated.
        int meetings, messages;
    } rows[] = {
        {0, Stale, Transport, 0, 1, 0},  {1, Stale, Transport, 0, 1, 0},  {5, Stale, Transport, 0, 0, 1},
        {0, Fresh, Transport, 0, 0, 0},  {1, Fresh, Transport, 0, 0, 0},  {5, Fresh, Transport, 0, 0, 0},
        {0, Future, Transport, 0, 0, 0}, {1, Future, Transport, 0, 0, 0}, {5, Future, Transport, 0, 0, 0},
        {0, None, Transport, 0, 1, 0},   {1, None, Transport, 0, 1, 0},   {5, None, Transport, 0, 0, 1},
        {0, Stale, NoCode, 0, 1, 0},     {0, Fresh, NoCode, 0, 0, 0},     {1, Stale, TextCode, 0, 1, 0},
        {0, Stale, NoId, 0, 1, 0},       {5, Fresh, NoId, 0, 0, 0},       {0, None, NoId, 0, 1, 0},
        {0, Stale, Transport, 1, 0, 0},  {5, None, Transport, 1, 0, 0},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE("row " + std::to_string(n));
        delegate.meetings.clear();
        observer.messages.clear();
        meeting = std::make_shared<TRVMessageMeeting>();
        meeting->MeetingType = r.meetingType;
        QJsonObject o{{"Action", r.action}};
        const QString id = QStringLiteral("id-%1").arg(n++);
        if (r.failure != NoId)
            o.insert("Id", id);
        // Stale is exactly 600 s before now and Fresh 599 s, pinning the cut-off to one second.
        const qint64 sent = r.age == Stale ? kNow - 600 : r.age == Fresh ? kNow - 599 : kNow + 120;
        if (r.age != None)
            o.insert("UTCSendTime", QDateTime::fromSecsSinceEpoch(sent, Qt::UTC).toString(Qt::ISODate));
        im().onIMReceiveMessages(message(o));
        if (r.failure == NoId) {
            EXPECT_TRUE(net.pending.empty());
        } else if (r.failure == Transport) {
            fail();
            fail();  // the receipt sent again fails too
        } else {
            answer(r.failure == NoCode ? QVariant(QVariantMap{{"Message", "?"}}) : QVariant(QVariantMap{{"Code", "zero"}}));
        }
        EXPECT_EQ(int(delegate.meetings.size()), r.meetings);
        EXPECT_EQ(int(observer.messages.size()), r.messages);
        // A message handled on this path is remembered: its re-delivery is not handed on twice.
        if (r.meetings + r.messages && r.failure != NoId) {
            EXPECT_EQ(im().imIds().value(0), id);
            im().onIMReceiveMessages(message(o));
            answer(ok());
            EXPECT_EQ(int(delegate.meetings.size() + observer.messages.size()), 1);
        }
    }
}

// A receipt lost in transport may have reached the service (which then never delivers the message
// again): it is sent once more before the age rule, so a fresh invitation is not dropped for good.
TEST_F(IMManagerTest, AReceiptThatFailsInTransportIsSentOnceMore)
{
    const QString sent = QDateTime::fromSecsSinceEpoch(kNow - 5, Qt::UTC).toString(Qt::ISODate);
    struct Row
    {
        const char *name;
        bool secondAnswers;  // false: the second receipt fails too
        int meetings;
    } rows[] = {{"second receipt answers", true, 1}, {"second receipt fails: fresh, dropped", false, 0}};
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        delegate.meetings.clear();
        const QString id = QStringLiteral("again-%1").arg(n++);
        im().onIMReceiveMessages(message({{"Action", 0}, {"Id", id}, {"UTCSendTime", sent}}));
        ASSERT_EQ(net.pending.size(), 1u);
        fail();
        // One transport failure sends the receipt once more with the same Id.
        ASSERT_EQ(net.pending.size(), 1u) << "no second receipt";
        EXPECT_EQ(net.pending.front().path, QStringLiteral("message/imReceipt"));
        EXPECT_EQ(net.pending.front().body.value("MessageId").toString(), id);
        if (r.secondAnswers)
            answer(ok());
        else
            fail();
        // The resend is the last: even when it fails no third receipt is posted, and the age rule
        // then drops this 5-second-old invitation.
        EXPECT_TRUE(net.pending.empty()) << "a third receipt";
        EXPECT_EQ(int(delegate.meetings.size()), r.meetings);
    }
}

TEST_F(IMManagerTest, SubtitleSwitchesArePostedBeforeTheyAreStored)
{
    meeting = std::make_shared<TRVMessageMeeting>();
    meeting->SubtitleAndSummary.OpenSubtitle = true;
    QStringList posts;
    auto &nc = NotificationCenter::defaultCenter();
    for (const char *name : {"subtitlesSwitchHandler", "summarySwitchHandler"})
        nc.addObserver(name, [&, name](const Notification &n) {
            const bool stored = QLatin1String(name) == QLatin1String("subtitlesSwitchHandler")
                                    ? meeting->SubtitleAndSummary.OpenSubtitle
                                    : meeting->SubtitleAndSummary.OpenSummary;
            posts << QStringLiteral("%1=%2 (stored %3)")
                         .arg(QLatin1String(name))
                         .arg(n.userInfo.value("object").toBool())
                         .arg(stored);
        });
    meetingStatus = 0;
    // Outside a meeting Action 41 posts no switch and goes to observers like any command.
    im().onIMReceiveMessages(message({{"Action", 41}, {"OpenSubtitle", false}, {"OpenSummary", true}}));
    EXPECT_TRUE(posts.isEmpty());  // only in a meeting
    EXPECT_EQ(observer.messages.size(), 1u);
    meetingStatus = 3;
    im().onIMReceiveMessages(message({{"Action", 41}, {"OpenSubtitle", true}, {"OpenSummary", false}}));
    // Both switches equal the stored values, so nothing is posted.
    EXPECT_TRUE(posts.isEmpty());  // nothing changed
    im().onIMReceiveMessages(message({{"Action", 41}, {"OpenSubtitle", true}, {"OpenSummary", true}}));
    // Only the summary switch changed, and its handler still sees the old stored value 0: the post
    // comes before the store.
    EXPECT_EQ(posts, QStringList{"summarySwitchHandler=1 (stored 0)"});
    im().onIMReceiveMessages(message({{"Action", 41}, {"OpenSubtitle", false}, {"OpenSummary", false}}));
    // Both switches changed, adding two posts to the one before, and only afterwards are both
    // stored as off.
    EXPECT_EQ(posts.size(), 3);
    EXPECT_FALSE(meeting->SubtitleAndSummary.OpenSubtitle);
    EXPECT_FALSE(meeting->SubtitleAndSummary.OpenSummary);
}

TEST_F(IMManagerTest, DevicesBecomeSipCalloutEntries)
{
    // Only object entries become devices: the bare 7 is skipped, and a numeric IP 12 becomes the
    // text "12" with an empty name.
    const auto m = TRVIMManager::messageFromText(message(
        {{"Action", 3}, {"Devices", QJsonArray{QJsonObject{{"DeviceName", "Room A"}, {"IP", "10.0.0.8"}}, 7, QJsonObject{{"IP", 12}}}}}));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->deviceInfoArray.size(), 2);
    EXPECT_EQ(m->deviceInfoArray[0].name, QStringLiteral("Room A"));
    EXPECT_EQ(m->deviceInfoArray[0].ip, QStringLiteral("10.0.0.8"));
    // Every entry is marked as a SIP device with no encryption, whatever the message says.
    EXPECT_EQ(m->deviceInfoArray[0].type, H323DeviceType_SIP);
    EXPECT_EQ(m->deviceInfoArray[0].encryptType, H323EncryptType_None);
    EXPECT_EQ(m->deviceInfoArray[1].ip, QStringLiteral("12"));
    EXPECT_TRUE(m->deviceInfoArray[1].name.isEmpty());
    // Copying the meeting keeps the device entries.
    EXPECT_EQ(m->copyMeeting().deviceInfoArray.size(), 2);
}

TEST_F(IMManagerTest, IdentityCheckPassedIsPostedByName)
{
    int seen = 0;
    NotificationCenter::defaultCenter().addObserver("AuthenticationLogin", [&](const Notification &) { ++seen; });
    // The notification is posted under the name the routing test's Action 45 also triggers.
    im().postAuthenticationLogin();
    EXPECT_EQ(seen, 1);
}

}  // namespace

#include "IMManagerTest.moc"
