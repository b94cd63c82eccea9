/*
 * Sets up the shared harness for the SDK bridge tests. BridgeFixture binds the SDK, helper and
 * login-manager singletons and pairs them with three test doubles: a FakeTransport that queues
 * every posted request, a Recorder that turns each observer callback into a text line, and a
 * MemoryLogger registered with LogHub. SetUp must run before any helper call, because it installs
 * the poster, fills the user record with token tok-1 and adds the recorder to the auth, status,
 * action and live-stream lists. Time moves only when run advances the shared virtual scheduler, so
 * SDK results land during a later run, not inside the call that caused them. The start helpers
 * return in status 3 with events and requests cleared, so later checks see only what the test
 * itself triggers.
 */
#pragma once
// Shared fixture of the SDK bridge tests: the bridge on the SDK stand-in in virtual time, its HTTP
// requests kept pending until a test answers them, observer doubles that write each callback as
// a short line, and a memory logger.

#include "FakePoster.h"
#include "TestSupport.h"

#include "sdkbridge/TRVSDKHelper.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>

namespace BridgeTest {

using Request = TestSupport::FakePoster::Request;

/// Keeps every request pending until the test answers it.
struct FakeTransport : TestSupport::FakePoster
{
    // Sends the helper's posts into the inherited FakePoster queue, handing over the success and
    // failure callbacks, so a test answers each request later through reply or fail. It must run
    // before any helper call that posts.
    void install(TRVSDKHelper &h)
    {
        h.setPoster([this](const QString &path, const QVariantMap &body, TRVSDKHelper::PostSuccess ok,
                           TRVSDKHelper::PostFailure fail) { post(path, body, std::move(ok), std::move(fail)); });
    }
};

/// Takes every observer role and writes each callback as a line.
class Recorder : public QObject,
                 public TRVSDKAuthReturnObserver,
                 public TRVSDKLoginObserver,
                 public TRVSDKLogoutObserver,
                 public TRVSDKMeetingStatusObserver,
                 public TRVSDKMeetingActionObserver,
                 public TRVSDKLiveStreamObserver
{
public:
    // With a shared list, each event is also appended there as name, colon and event. Several
    // recorders can then be checked for their relative order in one list. A null list records only
    // into events.
    explicit Recorder(QString name = {}, QStringList *shared = nullptr) : m_name(std::move(name)), m_shared(shared) {}
    QStringList events;
    void add(const QString &e)
    {
        events << e;
        if (m_shared)
            *m_shared << m_name + QLatin1Char(':') + e;
    }
    // Joins ids with commas and no spaces, e.g. {3,12} gives "3,12". An empty list gives an empty
    // string, so a join callback with nobody writes "join:".
    static QString ids(const QList<unsigned int> &l)
    {
        QStringList s;
        for (unsigned int i : l)
            s << QString::number(i);
        return s.join(QLatin1Char(','));
    }
    // Keeps only status lines and drops the seven-character "status:" prefix, e.g. "status:7:0:0"
    // yields "7:0:0".
    QStringList statuses() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("status:")))
                out << e.mid(7);
        return out;
    }
    void onVexoSDKAuthReturn(int code) override { add(QStringLiteral("auth:%1").arg(code)); }
    // An empty reason leaves a trailing colon, so status 1 with no reason is "login:1:", which the
    // tests match exactly.
    void onVexoSDKLogin(int s, const QString &r) override { add(QStringLiteral("login:%1:%2").arg(s).arg(r)); }
    void onVexoSDKLogout() override { add(QStringLiteral("logout")); }
    void onMeetingStatusChange(unsigned int s, unsigned int e, unsigned int r) override
    {
        add(QStringLiteral("status:%1:%2:%3").arg(s).arg(e).arg(r));
    }
    void onUserJoin(const QList<unsigned int> &l) override { add(QStringLiteral("join:") + ids(l)); }
    void onUserLeft(const QList<unsigned int> &l) override { add(QStringLiteral("left:") + ids(l)); }
    void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &l) override
    {
        QStringList s;
        for (const auto &a : l)
            s << QString::number(a.getUserID());
        add(QStringLiteral("audio:") + s.join(QLatin1Char(',')));
    }
    void onVideoStatusChange(int s, unsigned int id) override { add(QStringLiteral("video:%1:%2").arg(s).arg(id)); }
    void onHostChange(unsigned int id) override { add(QStringLiteral("host:%1").arg(id)); }
    void onLiveStreamStatusChange(int s) override { add(QStringLiteral("live:%1").arg(s)); }

private:
    QString m_name;
    QStringList *m_shared;
};

/// Answers only the SDK's sign-out.
class LogoutOnly : public QObject, public TRVSDKLogoutObserver
{
public:
    // Counts sign-outs and nothing else, to check that an auth-list member with only the logout
    // role gets just that callback.
    int logouts = 0;
    void onVexoSDKLogout() override { ++logouts; }
};

// Keeps each written line in order and drops the timestamp, so tests can search the log with has,
// a substring match over all lines.
class MemoryLogger : public AbstractLogger
{
public:
    QStringList lines;
    void write(qint64, const QString &line) override { lines << line; }
    bool has(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
};

class BridgeFixture : public ::testing::Test
{
public:
    // These three are references to process-wide singletons, so a test changes the very objects
    // the code under test reads.
    VexoSDK &sdk = VexoSDK::sharedSDK();
    VexoSDKDriver driver;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    FakeTransport http;
    Recorder rec;
    // Held by shared_ptr because LogHub takes a shared logger; each test gets a fresh one.
    std::shared_ptr<MemoryLogger> log = std::make_shared<MemoryLogger>();
    std::shared_ptr<TRVUserInfo> user = std::make_shared<TRVUserInfo>();

    void SetUp() override
    {
        TRVLogs::setLogDebug(true);
        LogHub::addLogger(log);
        // The SDK is initialised before the poster and observers are installed on the helper.
        sdk.initSDK(false);
        http.install(helper);
        user->UserId = QStringLiteral("100001");
        user->Email = QStringLiteral("ann@example.com");
        user->UserName = QStringLiteral("Ann");
        // Sign-out requests are checked for this token.
        user->setToken(QStringLiteral("tok-1"));
        manager.setUserInfo(user);
        manager.setAccount(QStringLiteral("ann"));
        helper.addSDKAuthObserver(&rec);
        helper.addSDKMeetingStatusObserver(&rec);
        helper.addSDKMeetingActionObserver(&rec);
        helper.addSDKLiveStreamHelperObserver(&rec);
    }
    // Removing every logger keeps the next test's MemoryLogger from seeing lines from others.
    void TearDown() override { LogHub::removeAllLoggers(); }

    // Advances the shared virtual clock by ms; 5000 by default, enough for a meeting start in
    // these tests.
    void run(qint64 ms = 5000) { TestSupport::scheduler().advance(ms); }
    VexoSDKMeetingService *meeting() { return sdk.getMeetingService(); }
    VexoSDKMeetingActionController *action() { return meeting()->getMeetingActionController(); }
    unsigned int status() { return meeting()->getMeetingStatus(); }

    void authorize()
    {
        helper.authorizeSDK();
        run(1000);
        // An assertion failing here returns only from this helper, so callers keep their own later
        // checks.
        ASSERT_TRUE(sdk.getAuthService()->isAuthorized());
    }
    void signIn()
    {
        authorize();
        ASSERT_EQ(helper.sdkLoginWithEmail(user->Email, QStringLiteral("im"), false), 0);
        run(1000);
        ASSERT_TRUE(sdk.getAuthService()->isLoggedIn());
    }
    static TRVMessageMeeting record(quint64 action, const QString &id = QStringLiteral("m-1"),
                                    const QString &number = QStringLiteral("123456789"))
    {
        // Builds a meeting record with the given Action; startAsHost uses Action 1,
        // joinAsParticipant Action 0.
        TRVMessageMeeting m;
        m.Action = action;
        m.setMeetingId(id);
        m.setMeetingNo(number);
        return m;
    }
    /// Signs in and starts meeting 123456789 as its host (own id the smallest).
    void startAsHost(TRVMessageMeeting m = record(1))
    {
        signIn();
        helper.startMeetingWithInfo(m);
        run();
        // The start must reach status 3. Events and requests are then cleared so a test sees only
        // what it causes.
        ASSERT_EQ(status(), 3u);
        rec.events.clear();
        http.clear();
    }
    /// Joins meeting 555000111, whose host is already there (own id above the host's).
    void joinAsParticipant(TRVMessageMeeting m = record(0, QStringLiteral("m-2"), QStringLiteral("555000111")))
    {
        authorize();
        // Registers meeting 555000111 with a named host before the start, so the join finds that
        // meeting already running.
        VexoSDKSimMeeting sim;
        sim.hostName = QStringLiteral("Host");
        driver.registerMeeting(555000111, sim);
        helper.startMeetingWithInfo(m);
        run();
        ASSERT_EQ(status(), 3u);
        rec.events.clear();
        http.clear();
    }
    // Turns each status report into one string of its Users values joined by spaces, e.g. Users
    // [5, 9] gives "5 9", in the order of http.of.
    QStringList reports() const
    {
        QStringList out;
        for (const auto &r : http.of(QStringLiteral("message/reportMeetingUserStatus"))) {
            QStringList users;
            for (const QVariant &v : r.body.value(QStringLiteral("Users")).toList())
                users << v.toString();
            out << users.join(QLatin1Char(' '));
        }
        return out;
    }
};

}  // namespace BridgeTest
