// The main view's meeting flows: joining by link (reply table, statuses, the password window, the
// meeting fetch and start), the in-meeting windows and their renewal, check-in, user options,
// renaming and the name rule, the meeting-status reactions (3 -> 7 without 4 included), the
// reports and the subtitle/timer/binding handlers. Virtual time, the SDK stand-in, a FakePoster.

#include "UiFixtures.h"
#include "../main/BridgeFixture.h"
#include "FakePoster.h"
#include "LogCapture.h"
#include "../main/SdkStandIn.h"

#include "core/CloudRecord.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"
#include "subtitles/ZhuanXieView.h"
#include "main/TRVMainWindowPorts.h"
#include "dialogs/EndByHostView.h"
#include "core/ToastSink.h"
#include "core/Tracking.h"
#include "core/HostStorage.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVMeetingService.h"
#include "dialogs/TRVSignWindowController.h"
#include "login/TRVCustomHub.h"
#include "dialogs/MeetingInfoView.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainViewController.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "platform/VirtualTime.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKWindowHooks.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <QLabel>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using TestSupport::FakePoster;

// Builds a service envelope with Code and Message. Data is added only when the map is non-empty,
// so a reply built without data has no Data key at all, and a code-only answer such as reply(0)
// carries nothing for the view to read into the meeting model.
QVariantMap reply(qint64 code, const QString &message = QString(), const QVariantMap &data = {})
{
    QVariantMap r{{QStringLiteral("Code"), code}, {QStringLiteral("Message"), message}};
    if (!data.isEmpty())
        r.insert(QStringLiteral("Data"), data);
    return r;
}

// Each test gets a new TRVMainViewController, shown off screen and registered as the main window.
// Its posts go to http, error-label notifications go to errors, and the login manager reports a
// token. http is emptied after construction, so counts in a test cover only that test's own
// requests.
class MainFlows : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // The poster is static and captures this, so every request the view makes lands in the
        // fixture's http, where a test answers it by path with reply() or fail(). TearDown resets
        // it to an empty function before the fixture's members go away.
        TRVMainViewController::setPoster([this](const QString &path, const QVariantMap &body,
                                                TRVMainViewController::PostSuccess ok, TRVMainViewController::PostFailure fail) {
            http.post(path, body, std::move(ok), std::move(fail));
        });
        // Each "errorLblNotification" is kept whole. Tests read its "errorStr" (the text shown in
        // a window's error label) and its "dialog" (which window it was meant for, e.g.
        // "JoinPasswordView").
        errorObserver = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("errorLblNotification"), [this](const Notification &n) { errors << n.userInfo; });
        // Set before the view is built, so the view's construction already sees a signed-in state.
        TRVLoginManager::sharedManager().setHasToken(true);
        vc = new TRVMainViewController;
        // With WA_DontShowOnScreen, show() still runs layout and sets isVisible(), so geometry and
        // visibility checks work, but nothing appears on the screen.
        vc->setAttribute(Qt::WA_DontShowOnScreen);
        vc->resize(900, 600);
        vc->show();
        TRVMainWindow::setMainWindow(vc);
        // Lets work queued during construction run and post its requests now. The clear on the
        // next line then removes them; otherwise they would stay in http and shift every count()
        // and front() in the tests.
        TestSupport::processEvents();
        http.clear();  // the set-up's own requests
    }
    void TearDown() override
    {
        // The observer and the poster are removed first, while the errors and http members they
        // capture still exist. BridgeFixture::TearDown runs last, which reverses SetUp's order.
        NotificationCenter::defaultCenter().removeObserver(errorObserver);
        TRVMainViewController::setPoster({});
        delete vc;
        BridgeFixture::TearDown();
    }
    /// The toasts on show, over whichever window they went to (the window in front).
    static QList<CTToast *> toastWidgets() { return TestSupport::toastWidgets(); }
    QStringList toasts() const { return TestSupport::toastTexts(); }
    // Deleting the toast widgets, rather than waiting for them to time out, lets the next table
    // row start with toasts() empty.
    static void clearToasts() { qDeleteAll(toastWidgets()); }
    // Only alerts parented under vc are found, through findChildren. Alerts placed over other
    // windows are not counted.
    QStringList alertsShown() const
    {
        QStringList out;
        for (TRVBaseAlertController *a : vc->findChildren<TRVBaseAlertController *>())
            out << a->trvmessage();
        return out;
    }
    // Returns the first alert under vc whose message matches exactly, or nullptr if there is none.
    // Tests use the result directly in ASSERT_TRUE or compare it with nullptr.
    TRVBaseAlertController *alert(const QString &message) const
    {
        for (TRVBaseAlertController *a : vc->findChildren<TRVBaseAlertController *>())
            if (a->trvmessage() == message)
                return a;
        return nullptr;
    }
    // Runs the block of every action whose title matches, as a click would. With no match nothing
    // runs and no failure is reported, so callers assert the follow-up effect instead.
    static void press(TRVBaseAlertController *a, const QString &title)
    {
        for (const auto &action : a->actions())
            if (action->title() == title)
                action->doTRVActionBlock();
    }
    /// A join of `number` as a link would start it: the link's check is under way.
    void join(const QString &number)
    {
        // The password is cleared on every join, so a row never inherits the previous row's
        // password. handleJoinMeeting then posts "meeting/joinMeeting" with the number set here.
        vc->setLinking(true);
        vc->setMeettingNum(number);
        vc->setJoinPasswordStr(QString());
        vc->handleJoinMeeting();
    }

    FakePoster http;
    TRVMainViewController *vc = nullptr;
    QList<QVariantMap> errors;
    // 0 until SetUp registers the observer; TearDown removes whatever token SetUp stored.
    NotificationCenter::Token errorObserver = 0;
};

// ---------------------------------------------------------------- joining

TEST_F(MainFlows, LinkCheckConsumesTheLinkAndJoinsOnlyWithANumber)
{
    // Open info without a "num" key is still consumed (emptied), but nothing is posted and the
    // link state ends.
    HostStorage::saveOpenInfo({{QStringLiteral("vak"), QStringLiteral("x")}});
    vc->checkLinkMeeting();
    EXPECT_TRUE(HostStorage::getOpenInfo().isEmpty());
    EXPECT_EQ(http.count(QStringLiteral("meeting/joinMeeting")), 0);
    EXPECT_FALSE(vc->isLinking());

    HostStorage::saveOpenInfo({{QStringLiteral("num"), QStringLiteral("8880001")}});
    vc->checkLinkMeeting();
    EXPECT_TRUE(HostStorage::getOpenInfo().isEmpty());
    ASSERT_EQ(http.count(QStringLiteral("meeting/joinMeeting")), 1);
    const QVariantMap body = http.of(QStringLiteral("meeting/joinMeeting")).front().body;
    // QVariantMap::keys() returns its keys in sorted order, so the expected list is alphabetical.
    // Any extra or missing key in the join body fails this check.
    EXPECT_EQ(body.keys(), (QStringList{"MeetingNo", "NeedMeetingInfo", "Password", "Token"}));
    EXPECT_EQ(body.value("MeetingNo").toString(), "8880001");
    EXPECT_EQ(body.value("Password").toString(), "");
    EXPECT_EQ(body.value("Token").toString(), "tok-1");
    // NeedMeetingInfo travels as the text "true", read back here through toString().
    EXPECT_EQ(body.value("NeedMeetingInfo").toString(), "true");
}

TEST_F(MainFlows, PasswordMeetingWrongThenRightPasswordJoins)
{
    join(QStringLiteral("8880001"));
    // Code 6023 opens the password window rather than showing a toast.
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6023, "need")));
    ASSERT_TRUE(vc->hasJoinPasswordWin());
    EXPECT_TRUE(vc->joinPasswordWin()->isVisible());

    vc->setJoinPasswordStr(QStringLiteral("bad"));
    vc->handleJoinMeeting();
    // back() is the second join request, the one carrying the typed password "bad".
    EXPECT_EQ(http.of("meeting/joinMeeting").back().body.value("Password").toString(), "bad");
    // Code 6024 is reported inside the open password window through the error-label notification.
    // It is not a toast, and the window stays open for another try.
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6024, "wrong")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].value("errorStr").toString(), qtTrId("Password error!"));
    EXPECT_EQ(errors[0].value("dialog").toString(), "JoinPasswordView");
    EXPECT_TRUE(vc->joinPasswordWin()->isVisible());

    vc->setJoinPasswordStr(QStringLiteral("1234"));
    vc->handleJoinMeeting();
    const QVariantMap data{{"Id", "mid-1"}, {"MeetingNo", "8880001"}, {"Topic", "T"}, {"Password", "1234"},
                           {"MuteAudioJoin", true}, {"MeetingType", 0}, {"OrderMode", 0}, {"Status", 1}};
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", data)));
    TestSupport::processEvents();
    // A successful join closes the password window before the meeting fetch is answered.
    EXPECT_FALSE(vc->hasJoinPasswordWin());
    ASSERT_EQ(http.count("meeting/get"), 1);
    EXPECT_EQ(http.of("meeting/get").front().body.value("Id").toString(), "mid-1");
    // Any reply starts the meeting.
    ASSERT_TRUE(http.reply("meeting/get", reply(1004, "no such booking")));
    // These fields come from the join reply's Data, because the fetch answered with code 1004 and
    // no data. meetingFromType is 3 for this link join.
    const TRVMessageMeeting &m = vc->meetModel();
    EXPECT_EQ(m.MeetingId(), "mid-1");
    EXPECT_EQ(m.MeetingNo(), "8880001");
    EXPECT_TRUE(m.DisableAudio);
    EXPECT_EQ(m.meetingFromType, 3u);
    EXPECT_EQ(m.Password, "1234");
    EXPECT_FALSE(vc->isLinking());
}

// Each row gives a join code, whether the password window was open when the reply came, and what
// the user sees. For example, 501 with the window open shows "Password error!" in the window's
// error label and keeps the window; without the window, the same text comes as a toast and no
// window is left.
TEST_F(MainFlows, JoinReplyTable)
{
    struct Row
    {
        qint64 code;
        bool passwordWindowOpen;
        QString toast;      // expected toast ("" none)
        QString error;      // expected errorLbl text ("" none)
        QString alertText;  // expected alert ("" none)
        bool windowAfter;   // the password window is still kept
    };
    const QString msg = QStringLiteral("service says");
    const std::vector<Row> rows = {
        {501, true, "", qtTrId("Password error!"), "", true},
        {501, false, qtTrId("Password error!"), "", "", false},
        {6004, false, msg, "", "", false},
        {6013, true, "", "", qtTrId("linkMeetingEnded"), false},
        {6052, true, "", msg, "", true},
        {6052, false, msg, "", "", false},
        {6053, false, msg, "", "", false},
        {4321, true, msg, "", "", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        SCOPED_TRACE(r.passwordWindowOpen);
        // runNormal opens the password window before the join, so the reply lands while it shows.
        if (r.passwordWindowOpen)
            vc->joinPasswordWin()->runNormal();
        join(QStringLiteral("1"));
        ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(r.code, msg)));
        TestSupport::processEvents();
        // With a non-empty expected toast, that text must be among the shown toasts. On failure
        // every shown toast is printed, joined by "|".
        EXPECT_EQ(toasts().contains(r.toast), !r.toast.isEmpty()) << toasts().join("|").toStdString();
        // Only the latest error-label text is compared; an empty string stands for no notification
        // at all.
        EXPECT_EQ(errors.isEmpty() ? QString() : errors.back().value("errorStr").toString(), r.error);
        EXPECT_EQ(alert(r.alertText) != nullptr, !r.alertText.isEmpty());
        EXPECT_EQ(vc->hasJoinPasswordWin(), r.windowAfter);
        // None of these codes leads to a meeting fetch, and every row ends the link state.
        EXPECT_EQ(http.count("meeting/get"), 0);
        EXPECT_FALSE(vc->isLinking());
        // next row from a clean view
        clearToasts();
        vc->_removeLimitAlert();
        TestSupport::processEvents();
        errors.clear();
    }
}

// A join that fails or cannot be read ends the link, is logged and says so with the service
// client's error text (a transport failure's own text; a reply that is not the service's envelope
// reads as the network error), and fetches nothing.
TEST_F(MainFlows, UnreadableOrFailedJoinEndsTheLinkLogsAndSaysSo)
{
    // The log catcher is installed before the joins, so each row's failure line can be looked up
    // in it.
    auto log = LogCatcher::install();
    struct Row
    {
        const char *name;
        std::function<bool()> answer;
        QString toast;
        QString logged;
    };
    // Two replies that are not the service's envelope (no Code, or Code as non-numeric text) and
    // two transport failures. The first three rows show the network error text; the proxy refusal
    // shows failureText of its own error. fail() without an error logs -1001;
    // UserCancelledAuthentication logs -1012.
    const std::vector<Row> rows = {
        {"no code", [&] { return http.reply("meeting/joinMeeting", {{"Message", "no code"}}); }, TRVMeetingService::networkErrorText(),
         "meeting/joinMeeting: unreadable reply"},
        {"code not a number", [&] { return http.reply("meeting/joinMeeting", {{"Code", "zero"}}); },
         TRVMeetingService::networkErrorText(), "meeting/joinMeeting: unreadable reply"},
        {"time-out", [&] { return http.fail("meeting/joinMeeting"); }, TRVMeetingService::networkErrorText(),
         "meeting/joinMeeting failed: -1001"},
        {"proxy refused", [&] { return http.fail("meeting/joinMeeting", TRVHttpError::UserCancelledAuthentication); },
         TRVMeetingService::failureText(TRVHttpError::make(TRVHttpError::UserCancelledAuthentication, QString())),
         "meeting/joinMeeting failed: -1012"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        join(QStringLiteral("1"));
        ASSERT_TRUE(vc->isLinking());
        ASSERT_TRUE(r.answer());
        TestSupport::processEvents();
        EXPECT_FALSE(vc->isLinking());
        // Exactly one toast is expected, so the failure is said once and not twice by separate
        // layers.
        EXPECT_EQ(toasts(), QStringList{r.toast});
        EXPECT_TRUE(log->contains(r.logged)) << log->all().toStdString();
        EXPECT_EQ(http.count("meeting/get"), 0);
        clearToasts();
    }
    // The proxy row can only prove it shows its own text if that text differs from the network
    // error; this checks that it does.
    EXPECT_NE(TRVMeetingService::failureText(TRVHttpError::make(TRVHttpError::UserCancelledAuthentication, QString())),
              TRVMeetingService::networkErrorText());
}

// The meeting fetch that fails is logged and said; nothing waits for a start.
TEST_F(MainFlows, FailedMeetingFetchIsLoggedAndSaidAndStartsNothing)
{
    auto log = LogCatcher::install();
    join(QStringLiteral("8880001"));
    // Code 0 with a Data Id leads straight to one meeting fetch, which this test then fails.
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", {{"Id", "mid-1"}, {"MeetingNo", "8880001"}, {"Status", 1}})));
    ASSERT_EQ(http.count("meeting/get"), 1);
    ASSERT_TRUE(http.fail("meeting/get"));
    TestSupport::processEvents();
    EXPECT_EQ(toasts(), QStringList{TRVMeetingService::networkErrorText()});
    EXPECT_TRUE(log->contains(QStringLiteral("meeting/get failed: -1001"))) << log->all().toStdString();
    // With the fetch failed, nothing waits to be started and the model's MeetingId stays empty.
    EXPECT_FALSE(vc->isWaitMeeting());
    EXPECT_TRUE(vc->meetModel().MeetingId().isEmpty());
    EXPECT_FALSE(vc->isLinking());
}

// A join the user waits on covers the main window with the progress overlay (a slow service or
// meeting, seconds of nothing otherwise) until it ends, whichever way it ends: the meeting
// answers (in, failed, waiting for its host), the service refuses or fails, the user is asked
// something, the SDK refuses the call, the free plan's time is up.
TEST_F(MainFlows, TheProgressOverlayCoversAWaitedJoinUntilItEnds)
{
    SdkStandIn sdk;
    // Without this the view would never hear the statuses that should end its overlay; the
    // application registers it the same way.
    sdk.helper.addSDKMeetingStatusObserver(vc);  // the SDK's statuses reach the main view, as in the application
    sdk.helper.authorizeSDK();
    // Virtual time is advanced after authorising and after signing in, so those asynchronous steps
    // finish before the first row.
    TestSupport::scheduler().advance(1000);
    ASSERT_EQ(sdk.helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
    TestSupport::scheduler().advance(1000);
    VexoSDKSimMeeting missing;
    // This meeting's join fails with error 8 (the error table maps it to "MeetingNotExist"). The
    // next meeting has no host present, which gives status 2.
    missing.joinError = 8;
    sdk.driver.registerMeeting(555000111, missing);
    VexoSDKSimMeeting hostAway;
    hostAway.hostPresent = false;
    sdk.driver.registerMeeting(555000222, hostAway);
    // Builds a row start that starts a meeting as a page does (Action 0, optional OrderMode). Time
    // is advanced only 100 ms, so the SDK's join is still pending and the overlay must already
    // cover the window.
    const auto pageStart = [&](const char *number, int orderMode = 0) {
        // number and orderMode are copied into the inner closure, so they remain valid after
        // pageStart returns; sdk is kept by reference.
        return [&sdk, number, orderMode] {
            TRVMessageMeeting m;
            m.Action = 0;
            m.OrderMode = orderMode;
            m.setMeetingId(QStringLiteral("m-") + QString::fromLatin1(number));
            m.setMeetingNo(QString::fromLatin1(number));
            sdk.helper.startMeetingWithInfo(m);
            TestSupport::scheduler().advance(100);  // the SDK's join is 200 ms away
        };
    };
    // Data for a successful join, so the row continues to a meeting fetch.
    const QVariantMap found{{"Id", "mid-1"}, {"MeetingNo", "8880002"}, {"Status", 1}};
    struct Row
    {
        const char *name;
        std::function<void()> start;  // up to where the user waits
        std::function<void()> end;
    };
    const std::vector<Row> rows = {
        {"link: the join request fails", [&] { join(QStringLiteral("1")); }, [&] { ASSERT_TRUE(http.fail("meeting/joinMeeting")); }},
        {"link: the password is asked", [&] { join(QStringLiteral("8880001")); },
         [&] { ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6023, "need"))); }},
        {"link: the service refuses", [&] { join(QStringLiteral("1")); },
         [&] { ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6004, "no such meeting"))); }},
        {"link: the meeting fetch fails",
         [&] {
             join(QStringLiteral("8880002"));
             ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", found)));
         },
         [&] { ASSERT_TRUE(http.fail("meeting/get")); }},
        {"link: the meeting is entered",
         [&] {
             join(QStringLiteral("8880002"));
             ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", found)));
             ASSERT_TRUE(http.reply("meeting/get", reply(0)));
             // 300 ms after the fetch the meeting is connecting, and the overlay must still be up.
             TestSupport::scheduler().advance(300);  // connecting
         },
         [&] { TestSupport::scheduler().advance(1000); }},
        {"start: the meeting fails (status 6)", pageStart("555000111"), [&] { TestSupport::scheduler().advance(1000); }},
        {"start: the host is not there (status 2)", pageStart("555000222"), [&] { TestSupport::scheduler().advance(1000); }},
        {"start: the SDK refuses the join", [&] {
             // The SDK's next "joinMeeting" call returns 3, so the start is refused synchronously;
             // the row's end only needs 200 ms.
             sdk.driver.failNextCall(QStringLiteral("joinMeeting"), 3);
             pageStart("8880002")();
         },
         [&] { TestSupport::scheduler().advance(200); }},
        {"start: the booking check refuses", pageStart("8880002", 1),
         [&] { ASSERT_TRUE(sdk.http.reply("meeting/canJoinMeeting", reply(6001, "not yet"))); }},
        {"start: the free plan's time is up",
         [&] {
             // With IsTrial set, the start first asks "meeting/getCanUseTime", and its reply ends
             // the wait. The flag is reset in the row's end, so later rows skip that request.
             TRVLoginManager::sharedManager().userInfo()->IsTrial = true;
             pageStart("8880002")();
         },
         [&] {
             ASSERT_TRUE(sdk.http.reply("meeting/getCanUseTime", {{"Code", 0}, {"Data", 10}}));
             TestSupport::scheduler().advance(0);
             TRVLoginManager::sharedManager().userInfo()->IsTrial = false;
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row must begin without an overlay; otherwise it could pass on an overlay left by
        // the previous row.
        ASSERT_FALSE(vc->isHubShown());
        r.start();
        TestSupport::processEvents();
        EXPECT_TRUE(vc->isHubShown()) << "nothing shows the wait";
        // Any hub shown for a waited join keeps its cancel button hidden.
        if (vc->hasHub())
            EXPECT_FALSE(static_cast<TRVCustomHub *>(vc->hub())->cancelButton()->isVisible());
        r.end();
        TestSupport::processEvents();
        EXPECT_FALSE(vc->isHubShown()) << "the overlay outlived the wait";
        // next row from a clean view and no meeting
        if (sdk.sdk.getMeetingService()->getMeetingStatus() != 0 && sdk.sdk.getMeetingService()->getMeetingStatus() != 7) {
            sdk.sdk.getMeetingService()->leaveMeetingWithCmd(0);
            TestSupport::scheduler().advance(1000);
        }
        clearToasts();
        vc->_removeLimitAlert();
        // Every alert is deleted, not only the limit alert, because a row may leave a question
        // alert behind.
        for (TRVBaseAlertController *a : vc->findChildren<TRVBaseAlertController *>())
            delete a;
        sdk.driver.clearFailures();
        http.clear();
        sdk.http.clear();
        TestSupport::processEvents();
        // The hub is hidden last, after the clean-up's own events, so the next row's ASSERT_FALSE
        // sees none.
        vc->_hideHub();
    }
}

TEST_F(MainFlows, BookedMeetingAsksItsOwnerAndToldOthers)
{
    const QVariantMap data{{"Id", "b-1"}, {"MeetingNo", "77"}, {"OwnerId", "100001"}};
    join(QStringLiteral("77"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6017, "", data)));
    TRVBaseAlertController *a = alert(qtTrId("Appointment_title"));
    ASSERT_TRUE(a);
    // Starting early from the question goes on to the meeting fetch, as a normal join does.
    press(a, qtTrId("EarlyStart"));
    EXPECT_EQ(http.count("meeting/get"), 1);

    QVariantMap other = data;
    other.insert("OwnerId", "someone-else");
    join(QStringLiteral("77"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6017, "", other)));
    EXPECT_TRUE(toasts().contains(qtTrId("meetingNoStart")));
}

// Each test here starts inside a meeting hosted by the signed-in user, with the view told status
// 3. The view is not yet an SDK status observer; a test adds it when SDK statuses must reach it.
class MainFlowsInMeeting : public MainFlows
{
protected:
    void SetUp() override
    {
        MainFlows::SetUp();
        // Installed before the start, so the meeting view and toolbar that the start creates are
        // captured.
        TRVSDKWindowHooks::install();  // the meeting view and toolbar are captured as in the application
        sdk.startAsHost();
        // Delivered directly, because the view hears no SDK statuses until a test registers it.
        vc->onMeetingStatusChange(3, 0, 0);
        http.clear();
    }
    void TearDown() override
    {
        // The bridge's meeting info is cleared so the next test starts without a meeting.
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
        MainFlows::TearDown();
    }
    SdkStandIn sdk;
};

TEST_F(MainFlowsInMeeting, SameMeetingIsNotFetchedAndAnotherIsStartedAfterTheEnd)
{
    // Same meeting number as the running meeting: only an alert is shown, and there is no fetch.
    const QVariantMap same{{"Id", "m-1"}, {"MeetingNo", "123456789"}, {"Status", 1}};
    join(QStringLiteral("123456789"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", same)));
    EXPECT_TRUE(alert(qtTrId("You are already in this meeting")));
    EXPECT_EQ(http.count("meeting/get"), 0);

    const QVariantMap another{{"Id", "m-2"}, {"MeetingNo", "555"}, {"Status", 1}};
    join(QStringLiteral("555"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", another)));
    TRVBaseAlertController *a = alert(qtTrId("You are in another meeting"));
    ASSERT_TRUE(a);
    press(a, qtTrId("yes"));
    ASSERT_TRUE(http.reply("meeting/get", reply(0)));
    EXPECT_TRUE(vc->isWaitMeeting());
    // The stand-in leaves: 4 then 7 reach the view through the bridge's observer list.
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(vc);
    // The view now hears the SDK. In 3 s the running meeting ends, and the waited meeting is
    // started from its end.
    TestSupport::scheduler().advance(3000);
    EXPECT_FALSE(vc->isWaitMeeting());
    EXPECT_EQ(vc->meetModel().MeetingId(), "m-2");
}

// The fetch answered after the running meeting ended: the link's meeting starts then, and the
// next meeting's end starts nothing (the running meeting when the reply comes decides).
TEST_F(MainFlowsInMeeting, AFetchAnsweredAfterTheMeetingEndedStartsAtOnce)
{
    // Debug logging is on so the "OrderMode:" line is written; this test reads that line as the
    // sign that a meeting was started.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(vc);
    join(QStringLiteral("555"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(0, "", {{"Id", "m-2"}, {"MeetingNo", "555"}, {"Status", 1}})));
    TRVBaseAlertController *a = alert(qtTrId("You are in another meeting"));
    ASSERT_TRUE(a);
    press(a, qtTrId("yes"));
    ASSERT_EQ(http.count("meeting/get"), 1);
    // The meeting is left while the fetch is still unanswered, so status 7 arrives before any
    // reply exists.
    ASSERT_EQ(sdk.sdk.getMeetingService()->leaveMeetingWithCmd(0), 0);
    TestSupport::scheduler().advance(3000);
    ASSERT_EQ(sdk.sdk.getMeetingService()->getMeetingStatus(), 7u);
    // Nothing starts at the end, because there is no fetched meeting to start yet.
    ASSERT_FALSE(log->contains(QStringLiteral("OrderMode:")));
    ASSERT_TRUE(http.reply("meeting/get", reply(0)));
    // The reply finds no meeting running, so the link's meeting starts at once; 100 ms is enough.
    TestSupport::scheduler().advance(100);
    EXPECT_FALSE(vc->isWaitMeeting());
    EXPECT_EQ(vc->meetModel().MeetingId(), "m-2");
    EXPECT_TRUE(log->contains(QStringLiteral("OrderMode:"))) << "the link's meeting was not started";
}

// ---------------------------------------------------------------- status reactions

TEST_F(MainFlowsInMeeting, EndWithoutDisconnectingLeavesNoWindowOrTimer)
{
    // Pass 0 has the host end the meeting. Pass 1 first rejoins m-1 (Action 1, 5 s to reach status
    // 3) and then removes the user. Both ends must drop every in-meeting window, button and timer.
    for (int removal = 0; removal < 2; ++removal) {
        SCOPED_TRACE(removal);
        if (removal) {
            TRVMessageMeeting m;
            m.Action = 1;
            m.setMeetingId(QStringLiteral("m-1"));
            m.setMeetingNo(QStringLiteral("123456789"));
            TRVSDKHelper::sharedHelper().startMeetingWithInfo(m);
            TestSupport::scheduler().advance(5000);
            ASSERT_EQ(VexoSDK::sharedSDK().getMeetingService()->getMeetingStatus(), 3u);
            vc->onMeetingStatusChange(3, 0, 0);
        }
        ASSERT_TRUE(vc->isQualityTimerRunning());
        // The transcribing button, its panel and the end-meeting window are opened, so the end has
        // something to close.
        vc->zxBtn()->show();
        vc->zhuanxieWin()->runNormal();
        vc->endMeetingWin()->runNormal();
        // Added for the pass and removed at its end, so the view is registered once at a time.
        TRVSDKHelper::sharedHelper().addSDKMeetingStatusObserver(vc);
        ASSERT_TRUE(removal ? sdk.driver.removeSelf() : sdk.driver.endMeetingByHost());
        TestSupport::scheduler().advance(1000);
        TestSupport::processEvents();
        EXPECT_FALSE(vc->isQualityTimerRunning());
        EXPECT_FALSE(vc->hasZxBtn());
        EXPECT_FALSE(vc->hasZhuanxieWin());
        EXPECT_FALSE(vc->hasEndMeetingWin());
        EXPECT_FALSE(vc->hasSubtitlesView());
        if (removal) {
            // Only the removal says why the user left; the host's end shows its notice instead.
            EXPECT_TRUE(toasts().contains(qtTrId("RemoveByHost")));
        }
        TRVSDKHelper::sharedHelper().removeSDKMeetingStatusObserver(vc);
    }
}

TEST_F(MainFlowsInMeeting, StatusReactionsTable)
{
    // One row per status (and error, end reason): what the view shows, sends and restores.
    struct Finish { qint64 name; QString result, code, msg; };
    // Keeps only closing events (FinishActionTrackingEvent), and only while on is set. on is
    // cleared at the end, so events tracked after this test leave the recorder untouched.
    struct Recorder : TrackingProvider
    {
        bool on = true;
        QList<Finish> events;
        void trackEvent(const TrackingEventType &e) override
        {
            if (const auto *f = on ? dynamic_cast<const FinishActionTrackingEvent *>(&e) : nullptr)
                events << Finish{f->name(), f->result(), f->errorCode(), f->errorMsg()};
        }
    };
    auto recorder = std::make_shared<Recorder>();
    TrackingRepo::shared().registerWithTrackingProvider(recorder);
    QList<QPair<QWidget *, QString>> hubs;
    // Overlays are recorded as view and detail pairs instead of being shown, so a row can check
    // their number, their target view and their text.
    ToastSink::setHubHandler([&hubs](QWidget *view, const QString &detail) { hubs << qMakePair(view, detail); });
    int hubHides = 0;
    const auto hideToken = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(TRVUtil::kHideHubNotification), [&hubHides](const Notification &) { ++hubHides; });
    QList<QVariantMap> answers;
    // Only invitation answers are kept. Other posts are dropped, and their callbacks are never
    // called.
    TRVMainWindowPorts::shared().setPoster([&answers](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess,
                                                      TRVLoginManager::PostFailure) {
        if (path == QLatin1String("message/inviteAnswer"))
            answers << body;
    });
    auto &bridge = TRVSDKHelper::sharedHelper();
    VexoSDK &vexo = VexoSDK::sharedSDK();
    VexoSDKAudioSetting *audio = vexo.getSettingService()->getAudioSetting();
    VexoSDKVideoSetting *video = vexo.getSettingService()->getVideoSetting();

    // Worked rows: status 3 with from 2 tracks closing name 5, because successTrackingName(2) is 5
    // in the table test. Status 6 with from 4 tracks nothing, because failureTrackingName(4) is
    // -1. Error 3 gives code "3" and message "MeetingError_MMRError", as meetingErrorCode(3) does.
    // Error 11 gives an empty message.
    struct Row
    {
        unsigned int status, error, reason;
        qint64 meetingType;
        quint64 from;
        const char *codeBefore;  // trackExceptionCode when the status comes
        QStringList toasts;      // keys
        const char *hub;         // the overlay's detail key, or null
        const char *alert;       // the alert's message key, or null
        int finishName;          // -1: no closing tracking event
        const char *result, *code, *msg;
        bool answer;             // the invitation answered (type 1)
        bool restores;
        bool hidesHub;           // a start's progress overlay ends: every status but connecting
        bool endByHost;
        const char *codeAfter;   // trackExceptionCode after the status
    };
    const Row rows[] = {
        {1, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, false, false, false, nullptr},
        {2, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, false, true, false, "reservedconference_not_avg_5"},
        {3, 0, 0, 1, 2, "waitingroom_not_avg_5", {}, nullptr, nullptr, 5, "1", "waitingroom_not_avg_5", "", true, true, true, false, nullptr},
        {3, 0, 0, 0, 0, "", {}, nullptr, nullptr, 1, "1", "", "", false, true, true, false, nullptr},
        {3, 0, 0, 2, 3, "", {}, nullptr, nullptr, 4, "1", "", "", false, true, true, false, nullptr},
        {4, 2, 0, 0, 0, "", {"ReConnFail"}, nullptr, nullptr, -1, "", "", "", false, false, true, false, nullptr},
        {6, 3, 0, 0, 1, "", {}, "MMRError", nullptr, 3, "2", "3", "MeetingError_MMRError", false, true, true, false, nullptr},
        {6, 9, 0, 0, 4, "", {}, nullptr, "MeetingUserMoreThanLimit1", -1, "", "", "", false, true, true, false, nullptr},
        {6, 11, 0, 0, 3, "", {}, nullptr, nullptr, 4, "2", "11", "", false, true, true, false, nullptr},
        {6, 8, 0, 0, 2, "", {"MeetingNotExist"}, nullptr, nullptr, 5, "2", "8", "MeetingError_MeetingNotExist", false, true, true, false, nullptr},
        {7, 12, 1, 0, 0, "", {"RemoveByHost", "MeetingLocked"}, nullptr, nullptr, -1, "", "", "", false, true, true, false, nullptr},
        {7, 0, 2, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, true, true, true, nullptr},
        {10, 61, 0, 0, 0, "", {"RemoveByHost"}, nullptr, nullptr, -1, "", "", "", false, false, true, false, "waitingroom_not_avg_5"},
        {300, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, true, true, false, nullptr},
        {301, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, true, true, false, nullptr},
        {302, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, true, true, false, nullptr},
        {303, 0, 0, 0, 0, "", {}, nullptr, nullptr, -1, "", "", "", false, false, true, false, nullptr},
    };
    int index = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("status %1 error %2 reason %3 type %4 from %5")
                         .arg(r.status).arg(r.error).arg(r.reason).arg(r.meetingType).arg(r.from).toStdString());
        // Rows alternate virtual background support: odd indexes support it. This checks the
        // settings page is hidden exactly when it is not supported.
        const bool virtualBG = index++ % 2;
        sdk.driver.setSupportVirtualBG(virtualBG);
        auto m = std::make_shared<TRVMessageMeeting>();
        m->setMeetingId(QStringLiteral("m-1"));
        m->setMeetingNo(QStringLiteral("123456789"));
        m->MeetingType = r.meetingType;
        m->meetingFromType = r.from;
        m->trackExceptionCode = QLatin1String(r.codeBefore);
        bridge.setMeetingInfo(m);
        // A join that switched both settings: mute-on-join on (the user's: off), video off on
        // (the user's: off).
        audio->enableMuteMicJoinVoip(true);
        video->disableVideoJoinMeeting(true);
        bridge.setIsChangeMuteMicJoinVoip(true);
        bridge.setChangeMuteMicValue(true);
        bridge.setIsChangeVideoJoinVoip(true);
        bridge.setChangeVideoJoinVoip(true);
        // Both values are set opposite to what the deferred step must leave, so the checks after
        // advance(0) prove the step ran.
        vexo.getMeetingService()->getMeetingConfiguration()->setHideShowKeypadButton(false);
        vexo.getMeetingService()->getMeetingConfiguration()->setHideMeetingInfoButtonOnVideo(r.meetingType != 1);
        // Toasts, alerts, records and requests from the previous row are emptied, so each row sees
        // only its own status's effects.
        qDeleteAll(TestSupport::toastWidgets());
        qDeleteAll(vc->findChildren<TRVBaseAlertController *>());
        recorder->events.clear();
        hubs.clear();
        hubHides = 0;
        answers.clear();
        http.clear();

        vc->onMeetingStatusChange(r.status, r.error, r.reason);
        TestSupport::processEvents();

        QStringList toasts;
        for (const QString &k : r.toasts)
            toasts << qtTrId(k.toLatin1().constData());
        // The order of toasts counts too: the removal row expects "RemoveByHost" before
        // "MeetingLocked".
        EXPECT_EQ(this->toasts(), toasts);
        EXPECT_EQ(hubs.size(), r.hub ? 1 : 0);
        if (r.hub && !hubs.isEmpty()) {
            EXPECT_EQ(hubs[0].first, vc);
            EXPECT_EQ(hubs[0].second, qtTrId(r.hub));
        }
        EXPECT_EQ(alertsShown(), r.alert ? QStringList{qtTrId(r.alert)} : QStringList());
        ASSERT_EQ(recorder->events.size(), r.finishName < 0 ? 0 : 1);
        if (r.finishName >= 0) {
            const Finish &e = recorder->events[0];
            EXPECT_EQ(e.name, r.finishName);
            EXPECT_EQ(e.result, QLatin1String(r.result));
            EXPECT_EQ(e.code, QLatin1String(r.code));
            EXPECT_EQ(e.msg, QLatin1String(r.msg));
        }
        EXPECT_EQ(answers.size(), r.answer ? 1 : 0);
        if (r.answer && !answers.isEmpty()) {
            EXPECT_EQ(answers[0].value("Action").toInt(), 1);
            EXPECT_EQ(answers[0].value("MeetingNo").toLongLong(), 123456789);
        }
        if (r.status == 3) {
            // Entering a meeting asks for its subtitle group, except when MeetingType is 1.
            EXPECT_EQ(http.count("meeting/subtitleGroup"), r.meetingType == 1 ? 0 : 1);
        }
        EXPECT_EQ(hubHides > 0, r.hidesHub);
        if (r.codeAfter) {
            EXPECT_EQ(m->trackExceptionCode, QLatin1String(r.codeAfter));
        }
        // Step 4, queued: the keypad button hidden, the information button on the video hidden
        // exactly for MeetingType 1, the virtual background page hidden when not supported.
        TestSupport::scheduler().advance(0);
        VexoSDKMeetingConfiguration *config = vexo.getMeetingService()->getMeetingConfiguration();
        EXPECT_TRUE(config->isHideShowKeypadButton());
        EXPECT_EQ(config->isHideMeetingInfoButtonOnVideo(), r.meetingType == 1);
        EXPECT_EQ(vexo.getSettingService()->getGeneralSetting()->isSettingComponentHidden(5), !virtualBG);
        // The notice of a meeting ended by the host, whatever the status.
        int endNotices = 0;
        // End-by-host notices are counted over every visible top-level window and closed, so none
        // is left for the next row.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<EndByHostView *>()) {
                ++endNotices;
                w->close();
            }
        EXPECT_EQ(endNotices, r.endByHost ? 1 : 0);
        // The restore: the video at once, the microphone 2 s later.
        EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), !r.restores);
        EXPECT_EQ(bridge.isChangeMuteMicJoinVoip(), !r.restores);
        EXPECT_EQ(bridge.isChangeVideoJoinVoip(), !r.restores);
        // Still muted at 1999 ms and restored at 2000 ms, which pins the microphone restore to
        // exactly 2 s after the status.
        TestSupport::scheduler().advance(1999);
        EXPECT_TRUE(audio->isMuteMicWhenJoinMeetingOn());
        TestSupport::scheduler().advance(1);
        EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), !r.restores);
        // The remaining deferred steps run here, so none of them fires during the next row.
        TestSupport::scheduler().advance(6000);  // the deferred steps of the status run out
        TestSupport::processEvents();
    }
    recorder->on = false;
    NotificationCenter::defaultCenter().removeObserver(hideToken);
    ToastSink::setHubHandler({});
    TRVMainWindowPorts::shared().setPoster({});
}

// A meeting attempt's closing statuses tell each notice once: the failure (6) and the end that
// follows it (7) carry the same error; the next attempt is told again.
TEST_F(MainFlowsInMeeting, AFailureAndItsEndTellTheNoticeOnce)
{
    QList<QString> hubs;
    ToastSink::setHubHandler([&hubs](QWidget *, const QString &detail) { hubs << detail; });
    struct Step
    {
        unsigned int status, error, reason;
    };
    struct Row
    {
        const char *name;
        QList<Step> steps;
        QStringList toasts;  // keys, in order
        int hubs;            // "MMRError" overlays
        int alerts;          // "MeetingUserMoreThanLimit1" alerts
    };
    // Worked rows: in "a failed start", 6 with error 8 shows "MeetingNotExist" and the 7 with
    // error 8 that follows says nothing more. In "an end, then a failure of the same error", 1
    // begins a new attempt, so the same error is shown again.
    const Row rows[] = {
        {"a failed start", {{1, 0, 0}, {6, 8, 0}, {7, 8, 0}}, {"MeetingNotExist"}, 0, 0},
        {"a failed start, the error only at 6", {{1, 0, 0}, {6, 7, 0}, {7, 0, 0}}, {"MeetingUnStart"}, 0, 0},
        {"an end alone", {{7, 12, 0}}, {"MeetingLocked"}, 0, 0},
        {"two failed starts", {{1, 0, 0}, {6, 8, 0}, {7, 8, 0}, {1, 0, 0}, {6, 8, 0}, {7, 8, 0}},
         {"MeetingNotExist", "MeetingNotExist"}, 0, 0},
        {"a failure and an end of another error", {{6, 8, 0}, {7, 12, 0}}, {"MeetingNotExist", "MeetingLocked"}, 0, 0},
        {"a removal that names its error", {{7, 61, 1}}, {"RemoveByHost"}, 0, 0},
        {"the overlay of a failure", {{6, 3, 0}, {7, 3, 0}}, {}, 1, 0},
        {"the alert of a full meeting", {{6, 9, 0}, {7, 9, 0}}, {}, 0, 1},
        {"an end, then a failure of the same error", {{7, 8, 0}, {1, 0, 0}, {6, 8, 0}, {7, 8, 0}},
         {"MeetingNotExist", "MeetingNotExist"}, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        clearToasts();
        qDeleteAll(vc->findChildren<TRVBaseAlertController *>());
        hubs.clear();
        for (const Step &s : r.steps) {
            vc->onMeetingStatusChange(s.status, s.error, s.reason);
            TestSupport::processEvents();
        }
        QStringList expected;
        for (const QString &k : r.toasts)
            expected << qtTrId(k.toLatin1().constData());
        EXPECT_EQ(toasts(), expected);
        EXPECT_EQ(hubs.size(), r.hubs);
        EXPECT_EQ(alertsShown().size(), r.alerts);
        // Deferred steps finish before the next row begins.
        TestSupport::scheduler().advance(6000);
        TestSupport::processEvents();
    }
    ToastSink::setHubHandler({});
}

TEST_F(MainFlowsInMeeting, TheTopBarsInformationButtonWhileAMeetingRuns)
{
    QPushButton *button = vc->meetingInfoButton();
    ASSERT_TRUE(button);
    // The button belongs to the main view's top bar, under "navigationView".
    EXPECT_TRUE(vc->findChild<QWidget *>(QStringLiteral("navigationView"))->isAncestorOf(button));
    EXPECT_TRUE(button->isVisibleTo(vc));  // in the meeting (status 3 in the set-up)
    // A click opens the popover 0.1 s later, its top-left 20 left of the button and 10 above
    // the button's bottom edge; it shows the meeting's topic and number.
    QTest::mouseClick(button, Qt::LeftButton);
    // The popover exists at once after the click but is only visible after kPopoverDelayMs.
    ASSERT_TRUE(vc->myPopover());
    TestSupport::scheduler().advance(TRVMainViewController::kPopoverDelayMs);
    QWidget *popover = vc->myPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    // Inside its window: 20 left of the button where there is room, else moved left until it
    // ends at the window's right edge.
    QWidget *content = button->window();
    const QRect window(content->mapToGlobal(QPoint(0, 0)), content->size());
    const QPoint asked = button->mapToGlobal(QPoint(-20, button->height() - 10));
    EXPECT_EQ(popover->y(), asked.y());
    // x is the asked position unless the popover would pass the window's right edge. In that case
    // it becomes right + 1 - width, so it ends exactly at the edge.
    EXPECT_EQ(popover->x(), std::min(asked.x(), window.right() + 1 - popover->width()));
    EXPECT_TRUE(window.contains(QRect(popover->pos(), popover->size())))
        << popover->x() << "+" << popover->width() << " in " << window.left() << ".." << window.right();
    auto *info = popover->findChild<MeetingInfoView *>();
    ASSERT_TRUE(info);
    bool number = false;
    // The number label is searched by text among all labels of the info view.
    for (QLabel *l : info->findChildren<QLabel *>())
        number = number || l->text() == QStringLiteral("123456789");
    EXPECT_TRUE(number);
    // A second click closes it.
    QTest::mouseClick(button, Qt::LeftButton);
    TestSupport::processEvents();
    EXPECT_FALSE(vc->myPopover() && vc->myPopover()->isVisible());
    // Gone when the meeting goes (with an open popover), back in the next one.
    QTest::mouseClick(button, Qt::LeftButton);
    TestSupport::scheduler().advance(TRVMainViewController::kPopoverDelayMs);
    ASSERT_TRUE(vc->myPopover() && vc->myPopover()->isVisible());
    // Each status that ends or leaves the meeting (4, 7, 10, 6) hides the button and closes an
    // open popover. Status 3 shows the button again before each try.
    for (unsigned int status : {4u, 7u, 10u, 6u}) {
        vc->onMeetingStatusChange(3, 0, 0);
        EXPECT_TRUE(button->isVisibleTo(vc));
        vc->onMeetingStatusChange(status, 0, 0);
        TestSupport::processEvents();
        EXPECT_FALSE(button->isVisibleTo(vc)) << status;
        EXPECT_FALSE(vc->myPopover() && vc->myPopover()->isVisible()) << status;
    }
    // New meeting info followed by status 3 brings the button back for the next meeting.
    TRVSDKHelper::sharedHelper().setMeetingInfo(std::make_shared<TRVMessageMeeting>());
    vc->onMeetingStatusChange(3, 0, 0);
    EXPECT_TRUE(button->isVisibleTo(vc));
}

TEST_F(MainFlows, TheInformationButtonIsHiddenOutsideAMeeting)
{
    ASSERT_TRUE(vc->meetingInfoButton());
    // The button is created with the view but hidden while no meeting runs.
    EXPECT_FALSE(vc->meetingInfoButton()->isVisibleTo(vc));
}

TEST_F(MainFlowsInMeeting, TheTranscribingButtonComesBackOverTheMeetingViewOnly)
{
    auto &bridge = TRVSDKHelper::sharedHelper();
    QWidget *meetingView = bridge.confMainView();
    ASSERT_TRUE(meetingView);
    auto m = bridge.meetingInfo();
    ASSERT_TRUE(m);
    // The transcription summary is on, which is the condition for the button to come back when the
    // panel closes.
    m->SubtitleAndSummary.OpenSummary = true;
    // The panel opened before the button was ever made: closing it brings the button.
    ASSERT_FALSE(vc->hasZxBtn());
    vc->zhuanxieWin()->runNormal();
    auto *panel = vc->zhuanxieWin()->findChild<ZhuanXieView *>();
    ASSERT_TRUE(panel);
    // The button is made on this close, over the captured meeting view.
    panel->closeHandler();
    ASSERT_TRUE(vc->hasZxBtn());
    EXPECT_EQ(vc->zxBtn()->parentWidget(), meetingView);
    EXPECT_TRUE(vc->zxBtn()->isVisible());
    // Transcription off: closing leaves it hidden.
    vc->zxBtnAction();
    m->SubtitleAndSummary.OpenSummary = false;
    panel->closeHandler();
    EXPECT_FALSE(vc->zxBtn()->isVisible());

    // Without a captured meeting view the button is never a window of its own.
    vc->onMeetingStatusChange(4, 0, 0);
    TestSupport::processEvents();
    bridge.setConfMainView(nullptr);
    m->SubtitleAndSummary.OpenSummary = true;
    vc->onSummarySwitchHandler({{"object", true}});
    vc->showZxBtn();
    vc->zhuanxieWin()->runNormal();
    vc->zhuanxieWin()->findChild<ZhuanXieView *>()->closeHandler();
    TestSupport::processEvents();
    // No visible top-level widget named "zxBtn" may exist: without a meeting view, the button is
    // not shown on its own.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == QLatin1String("zxBtn"));
    // Once there is a meeting view again, the button is made over it.
    bridge.setConfMainView(meetingView);
    // The meeting view is restored, and the next show makes the button over it again.
    vc->showZxBtn();
    EXPECT_EQ(vc->zxBtn()->parentWidget(), meetingView);
    EXPECT_TRUE(vc->zxBtn()->isVisible());
}

TEST_F(MainFlowsInMeeting, TheStripCoversTheVideoAreaOnlyAndSettingsViewsDoNotPileUp)
{
    auto *window = sdk.driver.meetingWindow();
    ASSERT_TRUE(window);
    window->resize(1000, 640);
    // The participants panel is opened first, so the strip must fit beside it rather than across
    // the whole window.
    window->showParticipantsPanel(true);
    TestSupport::processEvents();
    // The captured meeting view is the video area: beside the participants panel, under the
    // window's top bar.
    QWidget *meetingView = TRVSDKHelper::sharedHelper().confMainView();
    ASSERT_EQ(meetingView, window->mainView());
    // The widget two levels above the meeting control button is taken as the participants panel;
    // the strip must not overlap it.
    QWidget *plist = window->meetingControlButton()->parentWidget()->parentWidget();
    const QRect panel(plist->mapTo(window, QPoint(0, 0)), plist->size());
    NotificationCenter::defaultCenter().post(QStringLiteral("ShowRealTimeSubtitles"));
    QWidget *strip = vc->subtitlesView();
    ASSERT_EQ(strip->parentWidget(), meetingView);
    EXPECT_EQ(strip->width(), meetingView->width());
    const QRect stripInWindow(strip->mapTo(window, QPoint(0, 0)), strip->size());
    EXPECT_FALSE(stripInWindow.intersects(panel));
    EXPECT_FALSE(stripInWindow.contains(window->meetingControlButton()->mapTo(window, QPoint(5, 5))));
    // It follows the video area when the panel closes.
    window->showParticipantsPanel(false);
    TestSupport::processEvents();
    // With the panel closed, the video area spans the window, and the strip grows to the window's
    // width.
    EXPECT_EQ(strip->width(), window->width());

    // Opening the strip again and again keeps one settings view besides the one a settings
    // window shows.
    auto count = [] {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += w->inherits("SubtitleSettingView");
        return n;
    };
    for (int i = 0; i < 4; ++i)
        NotificationCenter::defaultCenter().post(QStringLiteral("ShowRealTimeSubtitles"));
    EXPECT_EQ(count(), 1);
    auto *settingButton = strip->findChild<QAbstractButton *>(QStringLiteral("settingButton"));
    ASSERT_TRUE(settingButton);
    QTest::mouseClick(settingButton, Qt::LeftButton);
    for (int i = 0; i < 4; ++i)
        NotificationCenter::defaultCenter().post(QStringLiteral("ShowRealTimeSubtitles"));
    // After the settings window opens there are two: the one it shows and the one the strip keeps
    // for next time.
    EXPECT_EQ(count(), 2);  // the shown one and the strip's next
}

TEST_F(MainFlowsInMeeting, ClosedRiskWarningsGo)
{
    TRVMessageMeeting risk;
    // An IM message with Action 43 opens the risk warning window.
    risk.Action = 43;
    for (int i = 0; i < 3; ++i) {
        vc->onIMMessageReceive(risk);
        QPointer<QWidget> window = vc->riskWindow();
        ASSERT_TRUE(window && window->isVisible());
        // Closed through its own close button when it has one, else through close(); either way
        // the QPointer must turn null, so the window is deleted, not only hidden.
        auto *close = window->findChild<QAbstractButton *>(QStringLiteral("closeBtn"));
        if (close)
            QTest::mouseClick(close, Qt::LeftButton);
        else
            window->close();
        TestSupport::processEvents();
        EXPECT_TRUE(window.isNull()) << i;
    }
    // One open at the meeting's end goes with it.
    vc->onIMMessageReceive(risk);
    QPointer<QWidget> open = vc->riskWindow();
    ASSERT_TRUE(open);
    // Status 4 ends the meeting and deletes an open warning with it.
    vc->onMeetingStatusChange(4, 0, 0);
    TestSupport::processEvents();
    EXPECT_TRUE(open.isNull());
}

TEST(MainFlowsTables, ErrorAndTrackingTables)
{
    struct E
    {
        unsigned int error;
        const char *toast;
        const char *code;
    };
    // Errors 3, 9, 10 and 11 have no toast: 3 shows an overlay and 9 an alert in the status table.
    // Error 11 also has no tracking message, and 0 maps to nothing.
    const E rows[] = {{2, "ReConnFail", "MeetingError_ReconnectFailed"}, {3, "", "MeetingError_MMRError"},
                      {4, "", "MeetingError_PasswordError"},            {5, "MeetingSessionError", "MeetingError_SessionError"},
                      {6, "MeetingEnded", "MeetingError_MeetingOver"},   {7, "MeetingUnStart", "MeetingError_MeetingNotStart"},
                      {8, "MeetingNotExist", "MeetingError_MeetingNotExist"}, {9, "", "MeetingError_UserFull"},
                      {10, "", "MeetingError_ClientIncompatible"},       {11, "", ""},
                      {12, "MeetingLocked", "MeetingError_MeetingLocked"}, {61, "RemoveByHost", "MeetingError_RemovedByHost"},
                      {0, "", ""}};
    for (const E &r : rows) {
        EXPECT_EQ(TRVMainViewController::meetingErrorToast(r.error), QString::fromLatin1(r.toast)) << r.error;
        EXPECT_EQ(TRVMainViewController::meetingErrorCode(r.error), QString::fromLatin1(r.code)) << r.error;
    }
    // Pairs of meetingFromType and tracking name. from 4 differs: success tracks 3, while failure
    // tracks nothing (-1).
    const int success[][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 4}, {4, 3}};
    for (const auto &s : success)
        EXPECT_EQ(TRVMainViewController::successTrackingName(quint64(s[0])), s[1]) << s[0];
    const int failure[][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 4}, {4, -1}};
    for (const auto &f : failure)
        EXPECT_EQ(TRVMainViewController::failureTrackingName(quint64(f[0])), f[1]) << f[0];
}

// ---------------------------------------------------------------- reports

TEST_F(MainFlowsInMeeting, InMeetingReportAfterBothCompletionsInEitherOrderAndAfterFailures)
{
    // Order 0 answers the status report first, order 1 answers the attendee report first, and
    // order 2 fails both. The user-status report must follow only after both have completed, in
    // each order and on failures too.
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        http.clear();
        vc->sendInMeetingStatus();
        ASSERT_EQ(http.count("message/meetingStatusChange"), 1);
        ASSERT_EQ(http.count("message/mediaAttendeeJoin"), 1);
        const QVariantMap body = http.of("message/meetingStatusChange").front().body;
        EXPECT_EQ(body.value("Status").toInt(), 3);
        EXPECT_EQ(body.value("MeetingNo").type(), QVariant::LongLong);
        EXPECT_EQ(body.value("MeetingNo").toLongLong(), 123456789);
        EXPECT_EQ(body.value("MeetingId").toString(), "m-1");
        if (order == 0) {
            http.reply("message/meetingStatusChange", reply(0));
            // Whatever the first completion queued has run: still no report.
            TestSupport::scheduler().advance(0);
            TestSupport::processEvents();
            EXPECT_EQ(http.count("message/reportMeetingUserStatus"), 0);
            http.reply("message/mediaAttendeeJoin", reply(0));
        } else if (order == 1) {
            http.reply("message/mediaAttendeeJoin", reply(0));
            // Whatever the first completion queued has run: still no report.
            TestSupport::scheduler().advance(0);
            TestSupport::processEvents();
            EXPECT_EQ(http.count("message/reportMeetingUserStatus"), 0);
            http.reply("message/meetingStatusChange", reply(0));
        } else {
            http.fail("message/meetingStatusChange");
            http.fail("message/mediaAttendeeJoin");
        }
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        ASSERT_EQ(http.count("message/reportMeetingUserStatus"), 1);
        const QVariantMap report = http.of("message/reportMeetingUserStatus").front().body;
        EXPECT_EQ(report.value("MeetingNo").type(), QVariant::String);
        EXPECT_EQ(report.value("Users").toList().size(), 1);
    }
}

TEST_F(MainFlows, ReportsWithoutAMeetingSendNothing)
{
    TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
    vc->sendInMeetingStatus();
    vc->_sendMeetingStatus(7);
    // With no meeting info, neither report is sent, and nothing at all reaches http.
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(MainFlows, StatusBodyKeepsUuidOnlyWhenKnown)
{
    auto m = std::make_shared<TRVMessageMeeting>();
    m->setMeetingNo(QStringLiteral("42"));
    m->KQuserId = 9;
    TRVSDKHelper::sharedHelper().setMeetingInfo(m);
    vc->_sendMeetingStatus(6);
    QVariantMap body = http.of("message/meetingStatusChange").back().body;
    // MeetingUUId is added only once meetingUUID is set, while MeetingId is sent even when it is
    // empty.
    EXPECT_FALSE(body.contains("MeetingUUId"));
    EXPECT_EQ(body.value("MeetingId").toString(), "");
    EXPECT_EQ(body.value("KQUserId").toLongLong(), 9);
    m->meetingUUID = QStringLiteral("u-1");
    vc->_sendMeetingStatus(7);
    body = http.of("message/meetingStatusChange").back().body;
    EXPECT_EQ(body.value("MeetingUUId").toString(), "u-1");
    EXPECT_EQ(body.value("Status").toInt(), 7);
    // A number that is none is refused, as the invitation answer refuses it: never sent as 0.
    const int sent = http.count("message/meetingStatusChange");
    // Empty text, letters, trailing letters, and 2^63 (one past the largest qint64) are each
    // refused. No status or attendee report is sent, rather than a 0.
    for (const char *bad : {"", "abc", "12x", "9223372036854775808"}) {
        m->setMeetingNo(QLatin1String(bad));
        vc->_sendMeetingStatus(7);
        vc->sendInMeetingStatus();
        TestSupport::processEvents();
        EXPECT_EQ(http.count("message/meetingStatusChange"), sent) << bad;
        EXPECT_EQ(http.count("message/mediaAttendeeJoin"), 0) << bad;
    }
    // The participant report (the number as text) still goes after the refused status report.
    TestSupport::scheduler().advance(0);
    EXPECT_GE(http.count("message/reportMeetingUserStatus"), 1);
    // Surrounding spaces are accepted: " 42 " is sent as 42.
    m->setMeetingNo(QStringLiteral(" 42 "));
    vc->_sendMeetingStatus(7);
    EXPECT_EQ(http.of("message/meetingStatusChange").back().body.value("MeetingNo").toLongLong(), 42);
    TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
}

TEST_F(MainFlows, FeedbackOnlyCodeZeroIsASuccess)
{
    // Empty feedback is refused before any request is made, and only a prompt is shown.
    vc->_feedBack(QString());
    EXPECT_EQ(http.count("feedback/opinion"), 0);
    EXPECT_TRUE(toasts().contains(qtTrId("Please input your question")));
    vc->_feedBack(QStringLiteral("hi"));
    http.reply("feedback/opinion", reply(3001, "too often"));
    // A non-zero code shows the service's own message and not the success text.
    EXPECT_TRUE(toasts().contains("too often"));
    EXPECT_FALSE(toasts().contains(qtTrId("FeedbackSuccess")));
    vc->_feedBack(QStringLiteral("hi"));
    http.reply("feedback/opinion", reply(0));
    EXPECT_TRUE(toasts().contains(qtTrId("FeedbackSuccess")));
}

// ---------------------------------------------------------------- windows

TEST_F(MainFlows, EndMeetingWindowIsRenewedWhenNotVisible)
{
    // A QPointer is used because the first window may be deleted once it stops; its data() then
    // reads null.
    QPointer<KQWindow> first = vc->endMeetingWin();
    first->runNormal();
    // While the window is visible, the same window is returned.
    EXPECT_EQ(vc->endMeetingWin(), first.data());
    first->stopNormal();
    KQWindow *second = vc->endMeetingWin();
    EXPECT_NE(second, first.data());
}

TEST(MainFlowsTables, SubtitlesFrameAndPopoverOrigin)
{
    QWidget meeting;
    meeting.resize(800, 600);
    QWidget toolbar(&meeting);
    toolbar.setGeometry(0, 540, 800, 60);
    // Position 101 puts the 100-high strip on the toolbar: the toolbar starts at y 540, so the
    // strip starts at 440. Without a toolbar it sits on the bottom edge, at 600 - 100 = 500.
    // Position 102 puts it at the top.
    EXPECT_EQ(TRVMainViewController::subtitlesFrame(101, &meeting, &toolbar), QRect(0, 440, 800, 100));
    EXPECT_EQ(TRVMainViewController::subtitlesFrame(101, &meeting, nullptr), QRect(0, 500, 800, 100));
    EXPECT_EQ(TRVMainViewController::subtitlesFrame(102, &meeting, &toolbar), QRect(0, 0, 800, 100));
}

TEST(MainFlowsTables, MeetingInformationPopoverStaysInsideTheWindow)
{
    // The top bar's button near each edge of windows from the minimum width up: the popover is
    // 20 left of the button and its top 10 above the button's bottom, unless that would put any
    // of it outside the window.
    const QSize popover(MeetingInfoView::kWidth, 150);
    struct Case {
        QPoint button;
        QSize window;
        QPoint origin;
    } const cases[] = {
        {{300, 20}, {1100, 700}, {280, 40}},     // room on every side: where the design puts it
        {{1060, 20}, {1100, 700}, {800, 40}},    // at the right edge (was 1040: 240 past it)
        {{900, 20}, {960, 640}, {660, 40}},
        {{820, 20}, {1100, 700}, {800, 40}},     // just fits
        {{821, 20}, {1100, 700}, {800, 40}},     // one more and it is moved left
        {{10, 20}, {1100, 700}, {0, 40}},        // at the left edge
        {{100, 20}, {250, 700}, {0, 40}},        // a window narrower than the popover: its left edge
        {{300, 600}, {1100, 700}, {280, 550}},   // near the bottom: moved up
    };
    for (const Case &c : cases) {
        const QPoint at = TRVMainViewController::popoverOrigin(c.button, 30, popover, c.window);
        EXPECT_EQ(at, c.origin) << c.button.x() << "," << c.button.y() << " in " << c.window.width();
        if (popover.width() <= c.window.width())
            EXPECT_TRUE(QRect(QPoint(), c.window).contains(QRect(at, popover))) << c.button.x();
    }
}

// ---------------------------------------------------------------- check-in and account

TEST_F(MainFlows, CheckInRefusalsOpenNothing)
{
    TRVMessageMeeting c;
    c.setMeetingId(QStringLiteral("m-1"));
    // EndSignInTime is in milliseconds, computed from the current time in seconds: here 60 s
    // ahead.
    c.EndSignInTime = (TRVUtil::getTimeInterval() + 60) * 1000;
    c.Mode = 1;
    // Mode 1, with time left, still opens nothing outside a meeting.
    vc->SignIn(c);  // not in a meeting
    EXPECT_FALSE(vc->signVC());
}

TEST_F(MainFlowsInMeeting, CheckInWindowAndItsReplies)
{
    TRVMessageMeeting c;
    c.setMeetingId(QStringLiteral("other"));
    c.Mode = 1;
    c.EndSignInTime = (TRVUtil::getTimeInterval() + 60) * 1000;
    vc->SignIn(c);
    EXPECT_FALSE(vc->signVC());  // another meeting
    c.setMeetingId(QStringLiteral("m-1"));
    c.EndSignInTime = (TRVUtil::getTimeInterval() - 1) * 1000;
    vc->SignIn(c);
    EXPECT_FALSE(vc->signVC());  // timed and over
    c.Mode = 2;
    vc->SignIn(c);
    // Mode 2 opens even though the end time has passed; only Mode 1 is refused when over.
    EXPECT_TRUE(vc->signVC());  // other modes open past the end
    vc->signVC()->close();
    TestSupport::processEvents();

    struct R
    {
        // kind picks the answer: code 0, code 5, an envelope without Code, or a transport failure.
        // Only code 0 counts as completed.
        int kind;  // 0 Code 0, 1 Code 5, 2 no Code, 3 failure
        const char *toast;
    };
    const R rows[] = {{0, "Check-in completed"}, {1, "Check-in failed"}, {2, "Check-in failed"}, {3, "Check-in failed"}};
    c.Mode = 1;
    c.OrderNum = 2;
    c.EndSignInTime = (TRVUtil::getTimeInterval() + 60) * 1000;
    for (const R &r : rows) {
        SCOPED_TRACE(r.kind);
        clearToasts();
        vc->SignIn(c);
        ASSERT_TRUE(vc->signVC());
        vc->signAction(c);
        // The second action while the first is in flight sends nothing, so exactly one request is
        // pending.
        vc->signAction(c);  // one in flight
        ASSERT_EQ(http.pending.size(), 1u);
        EXPECT_EQ(http.pending.front().body.value("OrderNum").toLongLong(), 2);
        if (r.kind == 0)
            http.reply("signIn/signIn", reply(0));
        else if (r.kind == 1)
            http.reply("signIn/signIn", reply(5));
        else if (r.kind == 2)
            http.reply("signIn/signIn", {{"Message", "?"}});
        else
            http.fail("signIn/signIn");
        TestSupport::processEvents();
        EXPECT_TRUE(toasts().contains(qtTrId(r.toast)));
        // Over the meeting window in front, where the user sees it (not under it, on the main view).
        ASSERT_EQ(toastWidgets().size(), 1);
        // The toast goes to the meeting window that is in front, so exactly one toast exists, and
        // it is on that window.
        EXPECT_EQ(toastWidgets().front()->window(), static_cast<QWidget *>(sdk.driver.meetingWindow()));
        // Every answer, success or not, closes the check-in window.
        EXPECT_FALSE(vc->signVC());
    }

    // The service's "check-in ended" command closes an open check-in window.
    vc->SignIn(c);
    ASSERT_TRUE(vc->signVC());
    QPointer<QWidget> window = vc->signVC()->window();
    TRVMessageMeeting ended;
    // Action 35 for the same meeting closes an open check-in window.
    ended.Action = 35;
    ended.setMeetingId(QStringLiteral("m-1"));
    vc->onIMMessageReceive(ended);
    TestSupport::processEvents();
    EXPECT_FALSE(vc->signVC());
    EXPECT_TRUE(!window || !window->isVisible());
    // A second close command with no window open must do nothing.
    vc->onIMMessageReceive(ended);  // nothing open: nothing happens
}

TEST_F(MainFlows, OptionsWithAndWithoutCloudRecord)
{
    VexoSDK::sharedSDK().initSDK(false);
    auto &login = TRVLoginManager::sharedManager();
    vc->getOption();
    // A code-0 reply sets the cloud record model, the watermark, subtitle and AMiner flags, and
    // the SDK's mute-on-join setting.
    http.reply("user/getOption", reply(0, "", {{"CloudRecord", QVariantMap{{"EnableCMR", true}}}, {"OpenVideoWatermark", true},
                                               {"OpenSubtitle", true}, {"AuthorizeAMiner", true}, {"MuteAudio", true}}));
    ASSERT_TRUE(login.cloudRecordModel());
    EXPECT_TRUE(login.cloudRecordModel()->EnableCMR);
    EXPECT_TRUE(login.OpenVideoWatermark());
    EXPECT_TRUE(login.userInfo()->OpenSubtitle);
    EXPECT_TRUE(login.AuthorizeAMiner());
    EXPECT_TRUE(VexoSDK::sharedSDK().getSettingService()->getAudioSetting()->isMuteMicWhenJoinMeetingOn());
    vc->getOption();
    // A non-zero code changes nothing, so the cloud record model set before remains.
    http.reply("user/getOption", reply(7));  // other codes change nothing
    EXPECT_TRUE(login.cloudRecordModel());
    vc->getOption();
    // A code-0 reply without CloudRecord clears the model.
    http.reply("user/getOption", reply(0, "", {{"OpenVideoWatermark", false}}));
    EXPECT_FALSE(login.cloudRecordModel());
    EXPECT_FALSE(login.OpenVideoWatermark());
}

TEST_F(MainFlows, RenameEmptyRejectedAndAccepted)
{
    vc->setChangeNameStr(QString());
    // An empty name is refused before any request.
    vc->changeNamePost();
    EXPECT_EQ(http.count("user/changeName"), 0);
    vc->onChangeNameClick();
    ASSERT_TRUE(vc->changeNameWin()->isVisible());
    vc->setChangeNameStr(QStringLiteral("New Name"));
    const QString before = vc->iconView()->userName();
    vc->changeNamePost();
    // A refused rename is reported in the rename window's error label with the service's message,
    // and the window stays open.
    http.reply("user/changeName", reply(1002, "too long"));
    EXPECT_EQ(vc->iconView()->userName(), before);  // refused: the top bar keeps the name
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].value("dialog").toString(), "ChangeNameView");
    EXPECT_EQ(errors[0].value("errorStr").toString(), "too long");
    EXPECT_TRUE(vc->changeNameWin()->isVisible());
    vc->changeNamePost();
    http.reply("user/changeName", reply(0));
    // Code 0 updates the user info and the top bar's name at once.
    EXPECT_EQ(TRVLoginManager::sharedManager().userInfo()->UserName, "New Name");
    EXPECT_TRUE(toasts().contains(qtTrId("save success")));
    // The top bar shows the new name at once (not only after the next sign-in).
    EXPECT_EQ(vc->iconView()->userName(), "New Name");
    EXPECT_EQ(vc->iconView()->pullButton()->shownTitle(), "New Name");
}

TEST(MainFlowsTables, NameRule)
{
    struct Row
    {
        int tag;
        bool limited;
        QString in;
        QString out;
    };
    // A character outside every kept range, which a name rule removes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside every kept range
    const std::vector<Row> rows = {
        {100, true, " ab 12 ", "ab12"},
        {100, true, "abcdefghijk", "abcdefghij"},
        {101, true, QString::fromUtf8("张三, li!"), QString::fromUtf8("张三li")},
        {101, true, QString::fromUtf8("一二三四五六七"), QString::fromUtf8("一二三四五六")},
        {102, true, QStringLiteral(" Anna ") + emoji, QStringLiteral("Anna ")},  // trimmed before the removal
        {102, true, QString(21, QLatin1Char('x')), QString(20, QLatin1Char('x'))},
        {102, false, QString(25, QLatin1Char('x')), QString(25, QLatin1Char('x'))},
    };
    for (const Row &r : rows)
        EXPECT_EQ(TRVMainViewController::nameRule(r.in, r.tag, r.limited), r.out) << r.in.toStdString();
    // A cut never splits a surrogate pair.
    const QString pair = QString(19, QLatin1Char('a')) + emoji;
    // 19 'a' plus one surrogate pair is 21 code units. A cut at 20 would split the pair, so the
    // whole pair goes, leaving 19.
    EXPECT_EQ(TRVMainViewController::handSting(pair, 20), QString(19, QLatin1Char('a')));
}

TEST(MainFlowsTables, NameRuleWritesTheEditedFieldAndTheConfirmButton)
{
    QLineEdit name, other;
    name.setProperty("tag", 100);
    other.setProperty("tag", 102);
    QPushButton confirm;
    other.setText(QStringLiteral(" x y "));
    // Only the edited field is rewritten by its own tag's rule. " x y " becomes "x y", and the
    // other field stays empty.
    TRVMainViewController::controlTextDidChange(&other, &name, &confirm);
    EXPECT_EQ(other.text(), "x y");
    EXPECT_EQ(name.text(), "");
    // The confirm button follows the edited field: non-empty text enables it, even though name is
    // still empty.
    EXPECT_TRUE(confirm.isEnabled());
    name.setText(QStringLiteral("  "));
    TRVMainViewController::controlTextDidChange(&name, &name, &confirm);
    // Blank text in an edited field disables the button.
    EXPECT_FALSE(confirm.isEnabled());
}

// ---------------------------------------------------------------- handlers

TEST_F(MainFlowsInMeeting, HandlersKeepOneSettingsWindowOneTimerAndOneBindingPrompt)
{
    NotificationCenter::defaultCenter().post(QStringLiteral("ShowRealTimeSubtitles"));
    ASSERT_TRUE(vc->hasSubtitlesView());
    auto *strip = vc->subtitlesView();
    auto *settingButton = strip->findChild<QAbstractButton *>(QStringLiteral("settingButton"));
    ASSERT_TRUE(settingButton);
    QTest::mouseClick(settingButton, Qt::LeftButton);
    // Two clicks still leave one visible settings window.
    QTest::mouseClick(settingButton, Qt::LeftButton);
    int settingWindows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        settingWindows += w->objectName() == "subtitleSettingWin" && w->isVisible();
    EXPECT_EQ(settingWindows, 1);

    int closes = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(QStringLiteral("Close_TRVControlWindowController"),
                                                                 [&closes](const Notification &) { ++closes; });
    vc->onTurnOnTimerHandler();
    QWidget *timer = vc->timerView();
    // A second timer request reuses the same timer view. The control window's close is posted
    // once, on the first request.
    vc->onTurnOnTimerHandler();
    EXPECT_EQ(vc->timerView(), timer);
    EXPECT_EQ(closes, 1);
    NotificationCenter::defaultCenter().removeObserver(token);

    vc->onShowBindingRecordHandler();
    KQWindow *prompt = vc->bindingRecordWin();
    // The binding prompt is reused the same way on a second request.
    vc->onShowBindingRecordHandler();
    EXPECT_EQ(vc->bindingRecordWin(), prompt);

    // A switch-off while the panel is open changes nothing and says nothing.
    vc->zhuanxieWin()->runNormal();
    // A switch-off while the panel is open neither makes the button nor shows a toast.
    vc->onSummarySwitchHandler({{"object", false}});
    EXPECT_FALSE(vc->hasZxBtn());
    EXPECT_TRUE(toasts().isEmpty());
}

}  // namespace

// ---------------------------------------------------------------- pictures

namespace {

/// Dark (text) and light (panel) pixels of a picture, counted on a grid of two.
std::pair<int, int> darkAndLight(const QImage &img)
{
    // Every other pixel in both directions is sampled, and mostly transparent ones are skipped.
    // QColor lightness runs 0 to 255: under 110 counts as text, over 220 as panel.
    int dark = 0, light = 0;
    for (int x = 0; x < img.width(); x += 2)
        for (int y = 0; y < img.height(); y += 2) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            dark += c.lightness() < 110;
            light += c.lightness() > 220;
        }
    return {dark, light};
}

TEST_F(MainFlowsInMeeting, PlacedTranscriptionPanelPicture)
{
    // The panel goes to the meeting window's right edge, centred between its top bar and its
    // toolbar, over it (never over the toolbar).
    vc->zxBtnAction();
    KQWindow *panel = vc->zhuanxieWin();
    ASSERT_TRUE(panel && panel->isVisible());
    QWidget *meeting = TRVSDKHelper::sharedHelper().confMainView()->window();
    // The meeting area is in global coordinates, as the panel's geometry is. Both are compared
    // with the meeting window's global right edge.
    const QRect m = ZhuanXieView::meetingArea();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.right(), meeting->geometry().right());
    const QRect p = panel->geometry();
    EXPECT_EQ(p.right(), m.right());
    EXPECT_NEAR(p.center().y(), m.center().y(), 1);
    QWidget *toolbar = TRVSDKHelper::sharedHelper().confToolbarView();
    // The toolbar is mapped to global coordinates, so the panel must not overlap it on the screen.
    EXPECT_FALSE(p.intersects(QRect(toolbar->mapToGlobal(QPoint(0, 0)), toolbar->size())));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(vc->zxBtn()->isVisible());

    // The picture: the meeting window with the panel drawn where it stands.
    QImage shot = meeting->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // grab() returns device pixels, so positions inside the image are scaled by this ratio when
    // read.
    const qreal dpr = shot.devicePixelRatio();
    const QImage panelShot = panel->grab().toImage();
    {
        QPainter painter(&shot);
        // The panel's own grab is drawn at its offset from the meeting window. The painter's scope
        // ends before save, so the drawing is finished when the file is written.
        painter.drawImage(QPoint(p.x() - meeting->geometry().x(), p.y() - meeting->geometry().y()), panelShot);
    }
    const QString path = TestSupport::outputDir() + QStringLiteral("/meeting_transcription_panel_placed.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    // The panel's own picture has its text and its light ground; the meeting view beside it does not
    // look like it.
    const auto [dark, light] = darkAndLight(panelShot);
    EXPECT_GT(dark, 10);
    // At least a sixteenth of the sampled points must be light, so the panel has its light ground.
    EXPECT_GT(light, panelShot.width() * panelShot.height() / 16);
    // A point 8 px below the top of the panel, at its centre. If it lies inside the shot, it must
    // show the panel's own pixel there.
    const QPoint inPanel(int((p.x() - meeting->geometry().x() + p.width() / 2) * dpr),
                         int((p.y() - meeting->geometry().y() + 8) * dpr));
    if (QRect(QPoint(0, 0), shot.size()).contains(inPanel)) {
        EXPECT_EQ(shot.pixelColor(inPanel), panelShot.pixelColor(int(p.width() / 2 * dpr), int(8 * dpr)));
    }
}

TEST_F(MainFlows, BookingAlertPictures)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    // A booked meeting that has not started: its owner is asked, over the main view.
    const QVariantMap data{{"Id", "b-1"}, {"MeetingNo", "77"}, {"OwnerId", "100001"}};
    join(QStringLiteral("77"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6017, "", data)));
    TRVBaseAlertController *booked = alert(qtTrId("Appointment_title"));
    ASSERT_TRUE(booked);
    // An ended meeting's link.
    join(QStringLiteral("78"));
    ASSERT_TRUE(http.reply("meeting/joinMeeting", reply(6013, "ended")));
    TRVBaseAlertController *ended = alert(qtTrId("linkMeetingEnded"));
    ASSERT_TRUE(ended);
    const std::pair<TRVBaseAlertController *, const char *> shots[] = {{booked, "booking_alert_owner"},
                                                                       {ended, "booking_alert_ended"}};
    for (const auto &[a, name] : shots) {
        SCOPED_TRACE(name);
        // Both alerts are shown over the main view, not in their own windows.
        EXPECT_TRUE(vc->isAncestorOf(a));
        // The user reads words, not the texts' keys.
        EXPECT_FALSE(a->trvmessage().contains(QLatin1Char('_')) || a->trvmessage() == "linkMeetingEnded")
            << a->trvmessage().toStdString();
        for (const auto &action : a->actions())
            EXPECT_NE(action->title(), "EarlyStart");
        const QImage img(TestSupport::renderToPng(a, QString::fromLatin1(name)));
        ASSERT_FALSE(img.isNull());
        const auto [dark, light] = darkAndLight(img);
        EXPECT_GT(dark, 20) << "no text";
        EXPECT_GT(light, 100) << "no panel";
    }
}


}  // namespace

TEST_F(MainFlowsInMeeting, TranscribingButtonByLanguagePicture)
{
    struct Row
    {
        const char *language;
        int width;
        const char *png;
    };
    // Languages as the session keeps them; the service's codes are "en-US", "zh-CN", "zh-TW".
    const Row rows[] = {{"en", 124, "transcribing_en_US"}, {"zh-Hans-CN", 94, "transcribing_zh_CN"}, {"zh-Hant-TW", 94, nullptr}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.language);
        TRVLoginManager::sharedManager().setLanguage(QString::fromLatin1(r.language));
        // Status 4 drops the button, so the next call makes a new one for the language just set.
        vc->onMeetingStatusChange(4, 0, 0);  // drops the button: the next one is made for this language
        KQButton *b = vc->zxBtn();
        ASSERT_TRUE(b->parentWidget());
        EXPECT_EQ(b->size(), QSize(r.width, 40));
        QWidget *meeting = b->parentWidget();
        // The button ends 18 px from the meeting view's right edge, and its centre is 30 px above
        // the view's middle. For example, en is 124 wide and 40 high.
        EXPECT_EQ(b->geometry().right() + 1, meeting->width() - 18);
        EXPECT_EQ(b->y() + b->height() / 2, meeting->height() / 2 - 30);
        if (!r.png)
            continue;
        TestSupport::scheduler().advance(1000);  // the button's colours are animated in
        const QImage img(TestSupport::renderToPng(b, QString::fromLatin1(r.png)));
        ASSERT_FALSE(img.isNull());
        // (Its fill is not asserted: KQButton renders the off look white here; left open.)
    }
}

TEST_F(MainFlowsInMeeting, SubtitleStripAtTheBottomAndAtTheTopPicture)
{
    for (qint64 position : {101, 102}) {
        SCOPED_TRACE(position);
        SubtitlesStateModel prefs = SubtitlesStateModel::get();
        // Saved before the strip is made, so the new strip reads this position.
        prefs.position = position;
        prefs.save();
        vc->onMeetingStatusChange(4, 0, 0);  // drops the strip
        vc->onShowRealTimeSubtitles();
        ASSERT_TRUE(vc->hasSubtitlesView());
        QWidget *strip = vc->subtitlesView();
        QWidget *meeting = strip->parentWidget();
        ASSERT_TRUE(meeting);
        QWidget *toolbar = TRVSDKHelper::sharedHelper().confToolbarView();
        // The strip's frame must equal subtitlesFrame for the captured meeting view and toolbar,
        // which the table test checks with numbers.
        const QRect expected = TRVMainViewController::subtitlesFrame(position, meeting, toolbar);
        EXPECT_EQ(strip->geometry(), expected);
        if (position == 101 && toolbar) {
            // At the bottom, the strip ends where the toolbar begins, in the meeting view's
            // coordinates.
            EXPECT_EQ(strip->geometry().bottom() + 1, toolbar->mapTo(meeting, QPoint(0, 0)).y());
        }
        if (position == 102) {
            EXPECT_EQ(strip->y(), 0);
        }
        const QImage img(TestSupport::renderToPng(meeting->window(), position == 101 ? QStringLiteral("meeting_strip_bottom")
                                                                                     : QStringLiteral("meeting_strip_top")));
        ASSERT_FALSE(img.isNull());
        // The strip darkens what is under it: a point inside it is darker than one just outside.
        const QPoint inside = strip->mapTo(meeting->window(), QPoint(20, 50));
        // The outside point is 30 above the bottom strip, or 130 down from the top strip, which is
        // past its 100 px height.
        const QPoint outside = strip->mapTo(meeting->window(), QPoint(20, position == 101 ? -30 : 130));
        // The point inside the strip may not be lighter than the point outside it.
        EXPECT_LT(img.pixelColor(inside).lightness(), img.pixelColor(outside).lightness() + 1);
    }
}

TEST_F(MainFlowsInMeeting, MeetingTimerAndInformationPopoverPictures)
{
    // The timer: on the meeting view's left edge, vertically centred.
    vc->onTurnOnTimerHandler();
    QWidget *timer = vc->timerView();
    ASSERT_TRUE(timer && timer->parentWidget());
    QWidget *meeting = timer->parentWidget();
    EXPECT_EQ(timer->x(), 0);
    // The timer's centre is within 1 px of the meeting view's middle, and its left edge is at 0.
    EXPECT_NEAR(timer->y() + timer->height() / 2, meeting->height() / 2, 1);
    TestSupport::scheduler().advance(1000);
    const QImage shot(TestSupport::renderToPng(meeting->window(), QStringLiteral("meeting_timer")));
    ASSERT_FALSE(shot.isNull());
    // The timer is drawn over the meeting view: its area differs from the view beside it.
    const QRect area(timer->mapTo(meeting->window(), QPoint(0, 0)), timer->size());
    // The ratio of image width to widget width, used to scale widget coordinates into the shot.
    const qreal dpr = qreal(shot.width()) / meeting->window()->width();
    int differing = 0;
    const QColor beside = shot.pixelColor(int((area.right() + 40) * dpr), int(area.center().y() * dpr));
    for (int x = area.left(); x <= area.right(); x += 2)
        for (int y = area.top(); y <= area.bottom(); y += 2)
            differing += shot.pixelColor(int(x * dpr), int(y * dpr)) != beside;
    // More than a fortieth of the sampled points in the timer's area must differ from the pixel 40
    // px to its right.
    EXPECT_GT(differing, area.width() * area.height() / 40) << "timer area " << differing;

    // The information popover: 0.1 s after the click, its top 10 above the button's bottom edge,
    // 20 left of the button; a second click closes it.
    auto *button = new QPushButton(QStringLiteral("i"), meeting->window());
    button->setGeometry(300, 200, 30, 30);
    button->show();
    vc->onMeetingInfoButtonClicked(button);
    ASSERT_TRUE(vc->myPopover());
    EXPECT_FALSE(vc->myPopover()->isVisible());
    TestSupport::scheduler().advance(TRVMainViewController::kPopoverDelayMs);
    QWidget *popover = vc->myPopover();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(popover->pos(), meeting->window()->mapToGlobal(QPoint(280, 220)));
    EXPECT_EQ(popover->width(), MeetingInfoView::kWidth);
    const QImage pop(TestSupport::renderToPng(popover, QStringLiteral("meeting_information_popover")));
    ASSERT_FALSE(pop.isNull());
    int light = 0, panel = 0;
    for (int x = 0; x < pop.width(); x += 2)
        for (int y = 0; y < pop.height(); y += 2) {
            const QColor c = pop.pixelColor(x, y);
            // Opaque points darker than 60 count as the panel, and points lighter than 180 as its
            // text.
            panel += c.alpha() > 200 && c.lightness() < 60;
            light += c.alpha() > 200 && c.lightness() > 180;
        }
    EXPECT_GT(panel, pop.width() * pop.height() / 8);  // the dark panel
    EXPECT_GT(light, 10);                               // the title and the number on it
    vc->onMeetingInfoButtonClicked(button);
    TestSupport::processEvents();
    EXPECT_FALSE(vc->myPopover() && vc->myPopover()->isVisible());
    // A button at the window's right edge (as the top bar's is): the popover stays inside.
    QWidget *window = meeting->window();
    // The button sits 40 px from the right edge, so the asked x would pass the edge and the
    // popover is moved left.
    button->setGeometry(window->width() - 40, 10, 30, 30);
    vc->onMeetingInfoButtonClicked(button);
    TestSupport::scheduler().advance(TRVMainViewController::kPopoverDelayMs);
    ASSERT_TRUE(vc->myPopover() && vc->myPopover()->isVisible());
    const QRect inWindow(window->mapFromGlobal(vc->myPopover()->pos()), vc->myPopover()->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.x() << "+" << inWindow.width() << " in " << window->width();
    // Moved left until it ends exactly on the window's last column.
    EXPECT_EQ(inWindow.right(), window->width() - 1);
    vc->onMeetingInfoButtonClicked(button);
    TestSupport::processEvents();
    delete button;
}
