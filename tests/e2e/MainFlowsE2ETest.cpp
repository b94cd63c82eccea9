// The main view's meeting flows against devservice: a link number to the demo password meeting
// (wrong, then right password) reaches the meeting fetch and start; each fault kind on the join
// request ends the link with no window left half open. In virtual time: each fault kind (error
// status, error reply, malformed reply, dropped connection, a delay past the 30 s time-out) on
// each endpoint of these flows gives its outcome without a hang; the status reports are stored in
// the order sent; a rename with a real session of the demo account reaches that account.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVMainViewController.h"
#include "platform/NotificationCenter.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQWindow.h"

#include <QLabel>

namespace {

class MainFlowsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        TRVGetConfig::readConfig();
        controlJson(QStringLiteral("reset"));
        restoreDemoSession();
        vc = new TRVMainViewController;
        vc->resize(900, 600);
        vc->show();
        errors = NotificationCenter::defaultCenter().addObserver(QStringLiteral("errorLblNotification"),
                                                                [this](const Notification &n) { errorTexts << n.userInfo.value("errorStr").toString(); });
    }
    void TearDown() override
    {
        if (!setUpStopped()) {
            NotificationCenter::defaultCenter().removeObserver(errors);
            controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QString()}, {QStringLiteral("kind"), QString()}});
            controlJson(QStringLiteral("reset"));
        }
        delete vc;
        DevserviceFixture::TearDown();
    }
    QJsonObject join() { return controlJson(QStringLiteral("join"), {}, true); }

    TRVMainViewController *vc = nullptr;
    NotificationCenter::Token errors = 0;
    QStringList errorTexts;
};

}  // namespace

TEST_F(MainFlowsE2E, PasswordMeetingByLinkWrongThenRightPassword)
{
    if (setUpStopped())
        return;
    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("8880001")}});
    vc->checkLinkMeeting();
    ASSERT_TRUE(spinUntil([&] { return vc->hasJoinPasswordWin() && vc->joinPasswordWin()->isVisible(); }, 10000));
    vc->setJoinPasswordStr(QStringLiteral("0000"));
    vc->handleJoinMeeting();
    ASSERT_TRUE(spinUntil([&] { return !errorTexts.isEmpty(); }, 10000));
    EXPECT_EQ(errorTexts.first(), qtTrId("Password error!"));
    const int gets = join().value(QStringLiteral("meetingGets")).toInt();
    vc->setJoinPasswordStr(QStringLiteral("1234"));
    vc->handleJoinMeeting();
    ASSERT_TRUE(spinUntil([&] { return vc->meetModel().MeetingId() == QLatin1String("demo-pw-meeting"); }, 10000));
    EXPECT_EQ(vc->meetModel().Password, "1234");
    EXPECT_EQ(vc->meetModel().meetingFromType, 3u);
    EXPECT_FALSE(vc->hasJoinPasswordWin() && vc->joinPasswordWin()->isVisible());
    EXPECT_EQ(join().value(QStringLiteral("meetingGets")).toInt(), gets + 1);
    EXPECT_FALSE(vc->isLinking());
}

TEST_F(MainFlowsE2E, JoinFaultKindsEndTheLinkWithNoHalfOpenWindow)
{
    if (setUpStopped())
        return;
    for (const char *kind : {"error", "malformed", "drop"}) {
        SCOPED_TRACE(kind);
        controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("meeting/joinMeeting")},
                                               {QStringLiteral("kind"), QString::fromLatin1(kind)}});
        vc->setMeettingNum(QStringLiteral("8880002"));
        vc->setJoinPasswordStr(QString());
        vc->handleJoinMeeting();
        spinUntil([] { return false; }, 2000);  // the reply, the failure or the unreadable body
        EXPECT_FALSE(vc->isLinking());
        EXPECT_FALSE(vc->hasJoinPasswordWin());
        EXPECT_NE(vc->meetModel().MeetingId(), "demo-open-meeting");
    }
}

// ---- the new endpoints under every fault kind, in virtual time ----

#include "core/CloudRecord.h"
#include "core/TRVLoginInfo.h"
#include "core/TRVUtil.h"
#include "dialogs/TRVSignWindowController.h"

#include <QHash>
#include <QTest>

namespace {

/// The main view in virtual time, its requests through the client's own HTTP path
/// (TRVUtil::postInfo) and counted as they end, so a test waits for each outcome.
class MainFlowsFaultsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TRVGetConfig::readConfig();
        controlJson(QStringLiteral("reset"));
        restoreDemoSession();
        TRVMainViewController::setPoster([this](const QString &path, const QVariantMap &body,
                                                TRVMainViewController::PostSuccess ok, TRVMainViewController::PostFailure fail) {
            TRVUtil::postInfo(
                body, path,
                [this, path, ok](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
                    ++ended[path];
                    ok(reply);
                },
                [this, path, fail](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &error) {
                    ++ended[path];
                    fail(error);
                });
        });
        vc = new TRVMainViewController;
        // The view reads the options and the assistant's address as it loads: those requests end
        // before a test injects its faults.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            TestSupport::scheduler().runPending();
            return ended.value(QStringLiteral("user/getOption")) && ended.value(QStringLiteral("user/getAiAssistantUrl"));
        }, 10000));
        errors = NotificationCenter::defaultCenter().addObserver(QStringLiteral("errorLblNotification"), [this](const Notification &n) {
            errorDialogs << n.userInfo.value(QStringLiteral("dialog")).toString();
        });
    }
    void TearDown() override
    {
        if (!setUpStopped()) {
            NotificationCenter::defaultCenter().removeObserver(errors);
            controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QString()}, {QStringLiteral("kind"), QString()}});
            controlJson(QStringLiteral("reset"));
        }
        TRVMainViewController::setPoster({});
        delete vc;
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
        TRVLoginManager::sharedManager().setCloudRecordModel(nullptr);
        DevserviceFixture::TearDown();
    }
    /// Runs `send` and waits until `requests` requests to `path` ended (other requests of the
    /// view, such as its start-up ones, are not counted); with `pastTimeOut` the virtual clock
    /// passes the client's 30 s time-out once the request is out.
    bool sendAndWait(const QString &path, const std::function<void()> &send, bool pastTimeOut, int requests = 1)
    {
        const int target = ended.value(path) + requests;
        const QString key = path.toLower();
        const int servedBefore = pastTimeOut ? faultsServed(key) : 0;
        send();
        if (pastTimeOut) {
            // The request is out once devservice has served its fault (virtual time stands still
            // meanwhile): only then does the client's time-out run out.
            if (!waitFor([&] { return faultsServed(key) > servedBefore; }))
                return false;
            TestSupport::scheduler().advance(29999);
            TestSupport::processEvents();
            if (ended.value(path) >= target)
                return false;  // ended before the time-out: not the outcome asked for
            TestSupport::scheduler().advance(1);
        }
        return QTest::qWaitFor([&] {
            TestSupport::scheduler().runPending();
            return ended.value(path) >= target;
        }, 10000);
    }
    QJsonObject join() { return controlJson(QStringLiteral("join"), {}, true); }

    TRVMainViewController *vc = nullptr;
    NotificationCenter::Token errors = 0;
    QStringList errorDialogs;
    QHash<QString, int> ended;  // requests ended, by path
};

struct Fault
{
    const char *name;
    QList<QPair<QString, QString>> fields;
    bool pastTimeOut;
    bool errorReply;  // the service answered, with a Code other than 0
};

const QList<Fault> &faults()
{
    static const QList<Fault> list = {
        {"error status", {{"kind", "error"}, {"status", "503"}}, false, false},
        {"error reply", {{"kind", "error"}, {"status", "200"}}, false, true},
        {"malformed reply", {{"kind", "malformed"}}, false, false},
        {"dropped connection", {{"kind", "drop"}}, false, false},
        {"delay past the 30 s time-out", {{"kind", "delay"}, {"ms", "3000"}}, true, false},
    };
    return list;
}

}  // namespace

TEST_F(MainFlowsFaultsE2E, EachFaultOnEachNewEndpointGivesItsOutcomeWithoutAHang)
{
    if (setUpStopped())
        return;
    auto &login = TRVLoginManager::sharedManager();
    auto &sdk = TRVSDKHelper::sharedHelper();
    TRVMessageMeeting checkIn;
    checkIn.setMeetingId(QStringLiteral("m-faults"));
    checkIn.OrderNum = 1;
    for (const Fault &f : faults()) {
        SCOPED_TRACE(f.name);
        auto inject = [&](const char *path) {
            auto fields = f.fields;
            fields.append(qMakePair(QStringLiteral("path"), QString::fromLatin1(path)));
            controlJson(QStringLiteral("fault"), fields);
        };

        // Options: the stored cloud-recording model and the assistant's address stay.
        auto kept = std::make_shared<CloudRecord>();
        login.setCloudRecordModel(kept);
        inject("user/getOption");
        ASSERT_TRUE(sendAndWait(QStringLiteral("user/getOption"), [&] { vc->getOption(); }, f.pastTimeOut));
        EXPECT_EQ(login.cloudRecordModel(), kept);
        sdk.setAIAssistantURL(QStringLiteral("https://kept.example/ai"));
        inject("user/getAiAssistantUrl");
        ASSERT_TRUE(sendAndWait(QStringLiteral("user/getAiAssistantUrl"), [&] { vc->getAiAssistantURL(); }, f.pastTimeOut));
        EXPECT_EQ(sdk.AIAssistantURL(), QStringLiteral("https://kept.example/ai"));

        // Check-in: the client reports a failure, and the one-in-flight guard is free again (the
        // next press, without the fault, is sent and stored). A delayed answer was stored by the
        // service before its pause; the client gave up on it all the same.
        const int stored = f.pastTimeOut ? 1 : 0;
        auto signIns = [&] { return join().value(QStringLiteral("signIns")).toObject().value(QStringLiteral("m-faults")).toArray().size(); };
        inject("signIn/signIn");
        ASSERT_TRUE(sendAndWait(QStringLiteral("signIn/signIn"), [&] { vc->signAction(checkIn); }, f.pastTimeOut));
        EXPECT_EQ(signIns(), stored);
        ASSERT_TRUE(sendAndWait(QStringLiteral("signIn/signIn"), [&] { vc->signAction(checkIn); }, false));
        EXPECT_EQ(signIns(), stored + 1);
        controlJson(QStringLiteral("reset"));

        // Rename: the account keeps its name; only the service's own refusal reaches the rename
        // dialog's error line.
        errorDialogs.clear();
        inject("user/changeName");
        vc->setChangeNameStr(QStringLiteral("Renamed"));
        ASSERT_TRUE(sendAndWait(QStringLiteral("user/changeName"), [&] { vc->changeNamePost(); }, f.pastTimeOut));
        EXPECT_EQ(login.userInfo()->UserName, Demo::kUserName);
        EXPECT_TRUE(join().value(QStringLiteral("names")).toObject().isEmpty());
        EXPECT_EQ(errorDialogs, f.errorReply ? QStringList{QStringLiteral("ChangeNameView")} : QStringList());

        // Feedback: nothing stored (but the delayed one, stored before the pause).
        inject("feedback/opinion");
        ASSERT_TRUE(sendAndWait(QStringLiteral("feedback/opinion"), [&] { vc->_feedBack(QStringLiteral("the audio cut out")); }, f.pastTimeOut));
        EXPECT_EQ(join().value(QStringLiteral("feedback")).toArray().size(), stored);

        // Joining by number: the link ends, no password window, no meeting taken.
        inject("meeting/joinMeeting");
        vc->setMeettingNum(QStringLiteral("8880002"));
        vc->setJoinPasswordStr(QString());
        ASSERT_TRUE(sendAndWait(QStringLiteral("meeting/joinMeeting"), [&] { vc->handleJoinMeeting(); }, f.pastTimeOut));
        TestSupport::processEvents();
        EXPECT_FALSE(vc->isLinking());
        EXPECT_FALSE(vc->hasJoinPasswordWin());
        EXPECT_NE(vc->meetModel().MeetingId(), QStringLiteral("demo-open-meeting"));
        controlJson(QStringLiteral("reset"));
    }
}

TEST_F(MainFlowsFaultsE2E, StatusReportsAreStoredInTheOrderSent)
{
    if (setUpStopped())
        return;
    auto meeting = std::make_shared<TRVMessageMeeting>();
    meeting->setMeetingId(QStringLiteral("m-report"));
    meeting->setMeetingNo(QStringLiteral("123456789"));
    meeting->KQuserId = 77;
    TRVSDKHelper::sharedHelper().setMeetingInfo(meeting);
    // The "in meeting" report: its status and attendee-join requests, then the participant report.
    ASSERT_TRUE(sendAndWait(QStringLiteral("message/reportMeetingUserStatus"), [&] { vc->sendInMeetingStatus(); }, false));
    for (int status : {4, 7}) {
        ASSERT_TRUE(sendAndWait(QStringLiteral("message/meetingStatusChange"), [&] { vc->_sendMeetingStatus(status); }, false));
    }
    const QJsonObject j = join();
    const QJsonArray bodies = j.value(QStringLiteral("statusBodies")).toArray();
    ASSERT_EQ(bodies.size(), 3);
    QList<int> statuses;
    for (const QJsonValue &b : bodies) {
        statuses << b.toObject().value(QStringLiteral("Status")).toString().toInt();
        EXPECT_EQ(b.toObject().value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("123456789"));
        EXPECT_EQ(b.toObject().value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-report"));
        EXPECT_FALSE(b.toObject().contains(QStringLiteral("MeetingUUId")));  // only when known
    }
    EXPECT_EQ(statuses, (QList<int>{3, 4, 7}));
    EXPECT_EQ(bodies.at(1).toObject().value(QStringLiteral("KQUserId")).toString(), QStringLiteral("77"));
    EXPECT_EQ(j.value(QStringLiteral("attendeeReports")).toArray().size(), 1);
}

TEST_F(MainFlowsFaultsE2E, ARenameReachesTheAccount)
{
    if (setUpStopped())
        return;
    // A real session of the demo account: its password sign-in, then the token the service issued.
    bool signedIn = false;
    TRVUtilHttp::postInfo({{QStringLiteral("mobile"), TRVLoginInfo::rsaOrEmpty(Demo::kMobile)},
                           {QStringLiteral("Password"), TRVLoginInfo::rsaOrEmpty(Demo::kPassword)}},
                          QStringLiteral("auth/loginByPwd"),
                          [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { signedIn = true; },
                          [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { signedIn = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        TestSupport::scheduler().runPending();
        return signedIn;
    }, 10000));
    const QJsonObject sessions = controlJson(QStringLiteral("sessions"), {}, true).value(QStringLiteral("sessions")).toObject();
    ASSERT_EQ(sessions.size(), 1);
    const QString token = sessions.keys().first();
    const QString userId = sessions.value(token).toString();
    auto user = TRVLoginManager::sharedManager().userInfo();
    user->setToken(token);
    user->UserId = userId;

    vc->setChangeNameStr(QStringLiteral("Ann Renamed"));
    ASSERT_TRUE(sendAndWait(QStringLiteral("user/changeName"), [&] { vc->changeNamePost(); }, false));
    EXPECT_EQ(join().value(QStringLiteral("names")).toObject().value(userId).toString(), QStringLiteral("Ann Renamed"));
    EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->UserName, QStringLiteral("Ann Renamed"));
    EXPECT_TRUE(errorDialogs.isEmpty());
}
