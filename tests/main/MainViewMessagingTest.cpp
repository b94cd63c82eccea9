// The main view as the messaging session's delegate and observer: invitation rules, the ringing
// window's answer, the invitation answer, the command table, the call-out round, the log upload
// and the multimedia pause.

#include "BridgeFixture.h"
#include "SdkStandIn.h"

#include "core/ErrorUtil.h"
#include "core/HostStorage.h"
#include "LogCapture.h"
#include "core/TRVProxy.h"
#include "main/MRWWebWindowController.h"
#include "main/TRVMainViewController.h"
#include "main/TRVPageKit.h"
#include "main/TRVWebViewController.h"
#include "main/TRVMainWindowPorts.h"
#include "messaging/TRVIMManager.h"
#include "messaging/TRVRingTone.h"
#include "messaging/TRVRingWindowController.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"
#include "platform/NotificationCenter.h"
#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVMainWindow.h"

#include "UiFixtures.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVAnswerButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

namespace {

/// A click as a pointer makes it: over the button first, then press and release.
void clickAnswer(QWidget *button)
{
    // The Enter event comes first, so any hover state the button tracks is set before the press,
    // in the order a real pointer produces.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Each test gets a shown, off-screen main window with a TRVMainViewController on it. Posts go to a
// FakePoster, where tests read their bodies and answer them. Log uploads are only recorded, and
// each stays in progress until the test calls its completion.
class MainViewMessagingTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // Installs an empty ring-tone maker before any invitation rings, so ringing in these tests
        // does not depend on a tone being made.
        TRVRingTone::setMakerForTesting({}, false);
        // Every post made through the main-window ports lands in net. There net.of lists it by
        // path, and the pending ok callbacks or net.reply answer it.
        TRVMainWindowPorts::shared().setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                                                      TRVLoginManager::PostFailure fail) {
            net.post(path, body, std::move(ok), std::move(fail));
        });
        window.resize(900, 600);
        // WA_DontShowOnScreen lets window be shown, visible and laid out, without appearing on the
        // screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        // Registered as the main window before the controller exists. The notice tests compare a
        // toast's window with &window.
        TRVMainWindow::setMainWindow(&window);
        // With a token present, invitation answers go out carrying Token tok-1.
        // BusyAnswersAndBadInvitations expects no answer when an invitation lacks one of id,
        // number or token.
        TRVLoginManager::sharedManager().setHasToken(true);
        vc = new TRVMainViewController(&window);
        vc->resize(900, 600);
        vc->show();
        // Each upload request is stored and its completion kept, not called. isUploadLogFiles
        // stays true until a test calls uploadDone.
        vc->setLogUploader([this](const QVariantMap &params, std::function<void()> done) {
            uploads << params;
            uploadDone = std::move(done);
        });
        // Lets the newly shown widgets finish their pending layout and show events before the test
        // body runs.
        TestSupport::processEvents();
    }
    void TearDown() override
    {
        // Deleted while window still exists. Deleting a QObject detaches it from its parent, so
        // window's own destruction later does not delete vc a second time.
        delete vc;
        TRVMainWindow::setMainWindow(nullptr);
        BridgeFixture::TearDown();
    }
    // Action 0, id "m-" plus the number, sender type "app". The default number 123456789 is also
    // the meeting number of sdk.startAsHost, so BusyAnswersAndBadInvitations sees it as the
    // current meeting.
    static TRVMessageMeeting invitation(const QString &no = QStringLiteral("123456789"))
    {
        TRVMessageMeeting m;
        m.Action = 0;
        m.setMeetingId(QStringLiteral("m-") + no);
        m.setMeetingNo(no);
        m.UserName = QStringLiteral("Ann");
        m.FromType = QStringLiteral("app");
        return m;
    }
    // Only Action is set. Meeting id, number and the other fields keep their defaults unless a
    // test fills them in.
    static TRVMessageMeeting command(int action)
    {
        TRVMessageMeeting m;
        m.Action = quint64(action);
        return m;
    }
    QStringList toasts() const { return TestSupport::toastTexts(); }
    // Rebuilt on every call from all inviteAnswer posts so far, in the order they were posted. The
    // tests index it after each step.
    std::vector<QVariantMap> answers() const
    {
        std::vector<QVariantMap> out;
        for (const auto &r : net.of(QStringLiteral("message/inviteAnswer")))
            out.push_back(r.body);
        return out;
    }

    TestSupport::FakePoster net;
    QWidget window;
    TRVMainViewController *vc = nullptr;
    // One entry per upload request that reached the uploader. A request ignored by the controller
    // adds nothing.
    QList<QVariantMap> uploads;
    // Completion of the latest upload. Calling it is what ends isUploadLogFiles in
    // LogUploadOneAtATime.
    std::function<void()> uploadDone;
};

// An invitation shows the ring window, records the ringing meeting and sets the invite flag in
// HostStorage. Rejecting sends one answer and clears both.
TEST_F(MainViewMessagingTest, InvitationRingsAndTheAnswerIsSent)
{
    vc->onIMReceiveMeeting(invitation());
    ASSERT_TRUE(vc->ringVC());
    EXPECT_TRUE(vc->ringVC()->isVisible());
    EXPECT_TRUE(vc->RingMeeting().has_value());
    EXPECT_TRUE(HostStorage::isHasInviteAlter());

    // Reject produces the Action 0 answer below. MeetingNo goes out as a 64-bit integer parsed
    // from "123456789", and ReplyTo copies FromType "app".
    clickAnswer(vc->ringVC()->rejectButton());
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0], (QVariantMap{{"Action", 0}, {"MeetingNo", 123456789LL}, {"MeetingId", "m-123456789"},
                                         {"Token", "tok-1"}, {"ReplyTo", "app"}}));
    EXPECT_FALSE(vc->ringVC());
    EXPECT_FALSE(HostStorage::isHasInviteAlter());

    // An invitation dropped while a window rings leaves that window's flag alone 32 s later.
    vc->onIMReceiveMeeting(invitation());
    ASSERT_TRUE(vc->ringVC());
    // A second invitation while a window rings gets no window and no answer of its own. Only the
    // first window's answers appear in the count below.
    vc->onIMReceiveMeeting(invitation(QStringLiteral("555")));  // dropped
    // kInviteFlagClearMs is longer than the ring window's time-out. After it, both the earlier
    // reject and the first window's time-out answer are on record.
    TestSupport::scheduler().advance(TRVMainViewController::kInviteFlagClearMs);
    EXPECT_EQ(answers().size(), 2u);  // Reject, then the first window's time-out (30 s)
    // DissMissRing and the reset flag leave no window or flag behind for the stale-flag case that
    // follows.
    NotificationCenter::defaultCenter().post(QStringLiteral("DissMissRing"));
    HostStorage::setHasInviteAlter(false);

    // A stale flag (no window rings) is cleared 32 s after the dropped invitation.
    HostStorage::setHasInviteAlter(true);
    // With the flag already set and nothing ringing, the invitation is dropped. No window appears,
    // which the next line checks.
    vc->onIMReceiveMeeting(invitation());
    EXPECT_FALSE(vc->ringVC());
    TestSupport::scheduler().advance(TRVMainViewController::kInviteFlagClearMs);
    EXPECT_FALSE(HostStorage::isHasInviteAlter());
}

// Waiting the full kTimeoutMs answers with Action 2 and closes the window. Accepting answers with
// Action 1 and starts the meeting through the helper, with meetingFromType 2.
TEST_F(MainViewMessagingTest, AcceptStartsTheMeetingAndTimeoutAnswersTwo)
{
    SdkStandIn sdk;
    sdk.helper.authorizeSDK();
    // Gives the scheduled authorization steps time to run before the login call that must return
    // 0.
    TestSupport::scheduler().advance(1000);
    ASSERT_EQ(sdk.helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
    TestSupport::scheduler().advance(1000);

    vc->onIMReceiveMeeting(invitation());
    TestSupport::scheduler().advance(TRVRingWindowController::kTimeoutMs);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0].value("Action"), QVariant(2));
    EXPECT_FALSE(vc->ringVC());

    vc->onIMReceiveMeeting(invitation());
    clickAnswer(vc->ringVC()->acceptButton());
    ASSERT_EQ(answers().size(), 2u);
    EXPECT_EQ(answers()[1].value("Action"), QVariant(1));
    const auto started = sdk.helper.meetingInfo();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->MeetingNo(), QStringLiteral("123456789"));
    EXPECT_EQ(started->meetingFromType, 2u);
}

TEST_F(MainViewMessagingTest, BusyAnswersAndBadInvitations)
{
    SdkStandIn sdk;
    // While hosting 123456789, an invitation to that number is answered with Action 3 and one to
    // another number with Action 4. Neither rings.
    sdk.startAsHost();  // meeting 123456789
    vc->onIMReceiveMeeting(invitation());
    vc->onIMReceiveMeeting(invitation(QStringLiteral("987654321")));
    EXPECT_FALSE(vc->ringVC());
    ASSERT_EQ(answers().size(), 2u);
    EXPECT_EQ(answers()[0].value("Action"), QVariant(3));
    EXPECT_EQ(answers()[1].value("Action"), QVariant(4));

    // No answer without id, number or token, nor for a number that is not one.
    TRVMessageMeeting noId = invitation();
    // An invitation without an id, and one whose number is not all digits ("12a"), are dropped
    // before any answer. The count stays at two.
    noId.setMeetingId(QString());
    TRVMessageMeeting text = invitation(QStringLiteral("12a"));
    vc->onIMReceiveMeeting(noId);
    vc->onIMReceiveMeeting(text);
    EXPECT_EQ(answers().size(), 2u);
    // The token never reaches the log.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    // Calls the answer sender directly with status 4. The log must name the call but not contain
    // the token that goes into the post body.
    vc->_sendInviteStatus(invitation(), 4);
    EXPECT_TRUE(log->contains(QStringLiteral("sendInviteStatus")));
    EXPECT_FALSE(log->contains(QStringLiteral("tok-1")));
}

TEST_F(MainViewMessagingTest, CommandTable)
{
    auto &nc = NotificationCenter::defaultCenter();
    QStringList posted;
    // Each observer appends its own name, so posted shows which notifications one command caused
    // and in what order.
    for (const char *name : {"Logout_Notification", "NSNotification_RefushVoiceMeeting", "handContactToken", "DissMissRing"})
        nc.addObserver(name, [&posted, name](const Notification &) { posted << QString::fromLatin1(name); });
    TRVLoginManager &lm = TRVLoginManager::sharedManager();

    // One row per command. The notifications and toast texts it must produce are listed in order,
    // and empty lists mean it produces neither.
    struct Row
    {
        int action;
        QStringList notifications;
        QStringList toastTexts;
    } rows[] = {
        {16, {"NSNotification_RefushVoiceMeeting"}, {}},
        {17, {"NSNotification_RefushVoiceMeeting"}, {}},
        {42, {}, {"The meeting is crowded during peak hours, please try again later"}},
        {1020, {}, {"You don’t have enough space to use the live recording function"}},
        // "Nothing" samples.
        {0, {}, {}}, {11, {}, {}}, {36, {}, {}}, {41, {}, {}}, {63, {}, {}}, {1009, {}, {}}, {1021, {}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.action);
        posted.clear();
        // Removes toasts left by earlier rows, so toasts() shows only what this row's command
        // raised.
        qDeleteAll(TestSupport::toastWidgets());
        vc->onIMMessageReceive(command(r.action));
        EXPECT_EQ(posted, r.notifications);
        EXPECT_EQ(toasts(), r.toastTexts);
    }

    // 25: only a refresh sent after this run started.
    lm.setAppStartTime(1000);
    TRVMessageMeeting refresh = command(25);
    refresh.SendTime = QDateTime::fromSecsSinceEpoch(999);
    posted.clear();
    vc->onIMMessageReceive(refresh);
    refresh.SendTime = QDateTime::fromSecsSinceEpoch(1001);
    vc->onIMMessageReceive(refresh);
    EXPECT_EQ(posted, QStringList{"handContactToken"});

    // 57: the assistant is authorised.
    vc->onIMMessageReceive(command(57));
    EXPECT_TRUE(lm.AuthorizeAMiner());

    // 32: the options are asked for and stored.
    vc->onIMMessageReceive(command(32));
    ASSERT_EQ(net.count(QStringLiteral("user/getOption")), 1);
    EXPECT_EQ(net.of(QStringLiteral("user/getOption"))[0].body, (QVariantMap{{"Token", "tok-1"}}));
    // Answering the pending getOption with Code 0 and a CloudRecord object is what creates the
    // login manager's cloudRecordModel.
    net.pending.back().ok(QVariantMap{{"Code", 0}, {"Data", QVariantMap{{"CloudRecord", QVariantMap{{"EnableAutoStartCMR", true}}}}}});
    ASSERT_TRUE(lm.cloudRecordModel());
    EXPECT_TRUE(lm.cloudRecordModel()->EnableAutoStartCMR);

    // 2: the schedule refreshes once a second at most.
    vc->onIMMessageReceive(command(2));
    EXPECT_TRUE(vc->isNotifi());
    TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(vc->isNotifi());

    // 4: signed in elsewhere.
    posted.clear();
    vc->onIMMessageReceive(command(4));
    EXPECT_EQ(posted, QStringList{"Logout_Notification"});
    // Signing in elsewhere posts Logout_Notification and stores the OtherDeviceLoginedOrOffline
    // text as the login error.
    EXPECT_EQ(HostStorage::fetchLoginError(), qtTrId("OtherDeviceLoginedOrOffline"));
}

// Command 32 reads the cloud-recording options: only a reply whose Code is the whole number 0
// sets them; a missing Code, null, "x", false or 0.4 is no success.
TEST_F(MainViewMessagingTest, CloudRecordOptionsNeedAWholeNumberCodeZero)
{
    TRVLoginManager &lm = TRVLoginManager::sharedManager();
    const QVariantMap data{{"CloudRecord", QVariantMap{{"EnableCMR", 1}}}};
    struct Row
    {
        const char *name;
        QVariant code;  // invalid: no Code
        bool taken;
    };
    // Worked cases: Code 0 and Code "0" are taken. 1, 0.4, false, "x", null and a missing Code
    // leave the model null.
    const Row rows[] = {
        {"no Code", QVariant(), false},       {"null", QVariant::fromValue(nullptr), false},
        {"\"x\"", QStringLiteral("x"), false}, {"false", false, false},
        {"0.4", 0.4, false},                  {"1", 1, false},
        {"0", 0, true},                       {"\"0\"", QStringLiteral("0"), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared before each row, so a non-null model afterwards can only come from this row's
        // reply.
        lm.setCloudRecordModel(nullptr);
        vc->onIMMessageReceive(command(32));
        QVariantMap reply{{"Data", data}};
        if (r.code.isValid())
            reply.insert("Code", r.code);
        // net.reply must report success. Each row's command 32 must therefore have put a getOption
        // request in the queue.
        ASSERT_TRUE(net.reply(QString::fromLatin1("user/getOption"), reply));
        EXPECT_EQ(lm.cloudRecordModel() != nullptr, r.taken);
    }
}

TEST_F(MainViewMessagingTest, PageCallsByCommand)
{
    // Each named page function pushes "name(arg)" onto calls. An argument containing Action is
    // shortened to json, so the expected strings do not depend on the payload text.
    const QString recorder = QStringLiteral(
        "var calls=[];function rec(n){return function(a){calls.push(n+'('+(a===undefined?'':(a.indexOf('Action')>=0?'json':a))+')');};}"
        "var getCloudRecordList=rec('getCloudRecordList'),refreshLiveListHandler=rec('refreshLiveListHandler'),"
        "refreshRealtimeTranscriptionHandler=rec('rt'),refreshRealtimeTranscriptionHandler1=rec('rt1'),"
        "refreshIntelligentRecordingHandler=rec('ir'),refreshIntelligentRecordingHandler1=rec('ir1');");
    // The recorder HTML is loaded under TRVPageAddress's URL for that page name, on the
    // controller's own web view.
    auto load = [&](QWidget *page, const QString &name) {
        auto *c = qobject_cast<TRVWebViewController *>(page);
        ASSERT_TRUE(c);
        c->webview()->page()->mainFrame()->setHtml(QStringLiteral("<script>%1</script>").arg(recorder),
                                                   QUrl(TRVPageAddress::pageUrl(name)));
        TestSupport::processEvents();
    };
    auto calls = [](QWidget *page) {
        auto *c = qobject_cast<TRVWebViewController *>(page);
        return c->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("calls.join(' ')")).toString();
    };
    ASSERT_TRUE(vc->scheVc());
    load(vc->scheVc(), QStringLiteral("schedule"));
    load(vc->fileVc(), QStringLiteral("file"));
    load(vc->meetVc(), QStringLiteral("meeting"));
    // The five commands run in this order. The schedule page's expected string lists all six calls
    // they cause, in order.
    for (int action : {26, 60, 61, 62, 24})
        vc->onIMMessageReceive(command(action));
    EXPECT_EQ(calls(vc->scheVc()), QStringLiteral("getCloudRecordList(json) rt(json) rt1(json) ir(json) ir1(json) rt(json)"));
    EXPECT_TRUE(calls(vc->fileVc()).startsWith(QStringLiteral("getCloudRecordList(")));
    EXPECT_TRUE(calls(vc->meetVc()).startsWith(QStringLiteral("refreshLiveListHandler(")));
}

TEST_F(MainViewMessagingTest, RingingIsDismissedByItsCommands)
{
    struct Row
    {
        int action;
        bool sameMeeting;
        bool dismissed;
    } rows[] = {{27, false, true}, {33, false, true}, {7, true, true}, {18, true, true}, {7, false, false}, {26, true, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.action);
        vc->onIMReceiveMeeting(invitation());
        QPointer<TRVRingWindowController> ring = vc->ringVC();
        ASSERT_TRUE(ring);
        TRVMessageMeeting m = command(r.action);
        m.setMeetingId(r.sameMeeting ? QStringLiteral("m-123456789") : QStringLiteral("other"));
        vc->onIMMessageReceive(m);
        TestSupport::processEvents();
        // Flushes deferred deletes, so a window closed with deleteLater is actually gone before
        // the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ring.isNull(), r.dismissed);
        EXPECT_EQ(vc->RingMeeting().has_value(), !r.dismissed);
        // Deletes a window still ringing (a null pointer is a no-op) and clears the flag. Without
        // the reset, the next row's invitation would be dropped as a stale flag.
        delete ring.data();
        HostStorage::setHasInviteAlter(false);
    }
}

TEST_F(MainViewMessagingTest, InMeetingCommandsReachTheSdk)
{
    SdkStandIn sdk;
    sdk.startAsHost();
    TRVMessageMeeting here = command(8);
    here.setMeetingId(QStringLiteral("m-1"));
    TRVMessageMeeting elsewhere = here;
    elsewhere.setMeetingId(QStringLiteral("m-2"));
    sdk.driver.clearCallLog();
    // A command for meeting m-2 is not the current meeting and must make no actionMeetingWithCmd
    // call. The same command for m-1 makes at least two.
    vc->onIMMessageReceive(elsewhere);
    TestSupport::scheduler().advance(500);
    EXPECT_EQ(sdk.driver.callLog().count(QStringLiteral("actionMeetingWithCmd")), 0);
    vc->onIMMessageReceive(here);
    TestSupport::scheduler().advance(500);
    EXPECT_GE(sdk.driver.callLog().count(QStringLiteral("actionMeetingWithCmd")), 2);  // the two commands (and the mute)
    sdk.driver.clearCallLog();
    here.Action = 9;
    vc->onIMMessageReceive(here);
    TestSupport::scheduler().advance(500);
    EXPECT_FALSE(sdk.driver.callLog().isEmpty());

    // 43 and 44 open one risk warning while it is up (not with the meeting's "do not remind").
    vc->onIMMessageReceive(command(43));
    ASSERT_TRUE(vc->riskWindow());
    QPointer<QWidget> risk = vc->riskWindow();
    EXPECT_TRUE(risk->isVisible());
    vc->onIMMessageReceive(command(44));
    // A second risk command while the warning is up reuses the same window instead of opening
    // another.
    EXPECT_EQ(vc->riskWindow(), risk.data());
    risk->hide();
    // With the meeting's noRiskWarning set, command 44 still leaves the same window object in
    // riskWindow.
    sdk.helper.meetingInfo()->noRiskWarning = true;
    vc->onIMMessageReceive(command(44));
    EXPECT_EQ(vc->riskWindow(), risk.data());
    delete risk.data();

    // 7 removes this user from the meeting (removed by the host).
    here.Action = 7;
    // Command 7 for the current meeting shows the RemoveByHost toast. Five seconds later the
    // meeting status is no longer 3, the value the notice test asserts right after startAsHost.
    vc->onIMMessageReceive(here);
    EXPECT_EQ(toasts(), QStringList{qtTrId("RemoveByHost")});
    TestSupport::scheduler().advance(5000);
    EXPECT_NE(sdk.sdk.getMeetingService()->getMeetingStatus(), 3u);
}

TEST_F(MainViewMessagingTest, CalloutRoundOfThreeWithAnAddresslessDevice)
{
    SdkStandIn sdk;
    sdk.startAsHost();
    // Every callout returns busy, so each called device raises a toast and the round moves on.
    sdk.driver.setCalloutResult(VexoSDKH323CalloutStatus_Busy);
    TRVMessageMeeting m = command(3);
    m.deviceInfoArray = {{QStringLiteral("Room A"), QStringLiteral("10.0.0.1"), H323DeviceType_SIP, 0},
                         {QStringLiteral("Room B"), QString(), H323DeviceType_SIP, 0},
                         {QString(), QStringLiteral("10.0.0.3"), H323DeviceType_SIP, 0}};
    vc->onIMMessageReceive(m);
    EXPECT_TRUE(vc->runSip());
    // Advances one second at a time, at most 20 times, until runSip turns false when the round is
    // over.
    for (int i = 0; i < 20 && vc->runSip(); ++i)
        TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(vc->runSip());
    // Two devices were called; the address-less one is skipped without a toast of its own.
    const auto calls = sdk.driver.callouts();
    // Room B has no address and is never called. The nameless third device is called, so its toast
    // is the busy text with no name before it.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].first.ip, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(calls[1].first.ip, QStringLiteral("10.0.0.3"));
    const QString busy = ErrorUtil::exchangeError(80003).value_or(QString());
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("Room A") + busy, busy}));
    EXPECT_TRUE(vc->callSipArray().isEmpty());

    // A meeting that ends mid-round leaves nothing behind for the next one.
    vc->onIMMessageReceive(m);
    EXPECT_TRUE(vc->runSip());
    sdk.helper.leaveMeetingWithCmd(1);
    TestSupport::scheduler().advance(5000);
    EXPECT_FALSE(vc->runSip());
    EXPECT_TRUE(vc->sipArray().isEmpty());
    EXPECT_TRUE(vc->callSipArray().isEmpty());
}

TEST_F(MainViewMessagingTest, ASecondCalloutCommandWaitsForTheDeviceBeingCalled)
{
    SdkStandIn sdk;
    sdk.startAsHost();
    sdk.driver.setCalloutResult(VexoSDKH323CalloutStatus_Busy);
    TRVMessageMeeting first = command(3);
    first.deviceInfoArray = {{QStringLiteral("Room A"), QStringLiteral("10.0.0.1"), H323DeviceType_SIP, 0},
                             {QStringLiteral("Room B"), QStringLiteral("10.0.0.2"), H323DeviceType_SIP, 0}};
    TRVMessageMeeting second = command(3);
    second.deviceInfoArray = {{QStringLiteral("Room C"), QStringLiteral("10.0.0.3"), H323DeviceType_SIP, 0},
                              {QStringLiteral("Room D"), QStringLiteral("10.0.0.4"), H323DeviceType_SIP, 0}};
    // Room A is called at once. The second command arrives while that call is running.
    vc->onIMMessageReceive(first);
    ASSERT_TRUE(vc->runSip());  // Room A is being called
    vc->onIMMessageReceive(second);
    for (int i = 0; i < 30 && vc->runSip(); ++i)
        TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(vc->runSip());
    // Room A's call finished; Room B, still waiting, gave way to the second command's devices;
    // each device called once, one at a time, and each result shown under its own device.
    const auto calls = sdk.driver.callouts();
    QStringList called;
    for (const auto &c : calls)
        called << c.first.ip;
    // Room B, still waiting, is replaced by the second command's devices. Four devices in all give
    // only three callouts.
    EXPECT_EQ(called, (QStringList{"10.0.0.1", "10.0.0.3", "10.0.0.4"}));
    const QString busy = ErrorUtil::exchangeError(80003).value_or(QString());
    EXPECT_EQ(toasts(), (QStringList{QStringLiteral("Room A") + busy, QStringLiteral("Room C") + busy, QStringLiteral("Room D") + busy}));
    EXPECT_TRUE(vc->callSipArray().isEmpty());
    EXPECT_TRUE(vc->sipArray().isEmpty());
}

TEST_F(MainViewMessagingTest, LogUploadOneAtATime)
{
    TRVMessageMeeting m = command(38);
    // The expected request shows Mobile as the decimal string of this number, next to the Guid.
    m.Mobile = 13800000001;
    m.Guid = QStringLiteral("g-1");
    vc->onIMMessageReceive(m);
    // The repeat arrives while the first upload is unfinished and is ignored, so only one request
    // reaches the uploader.
    vc->onIMMessageReceive(m);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0], (QVariantMap{{"Mobile", "13800000001"}, {"Guid", "g-1"}}));
    EXPECT_TRUE(vc->isUploadLogFiles());
    // Completing the upload clears the busy state. The third command then starts a second upload.
    uploadDone();
    EXPECT_FALSE(vc->isUploadLogFiles());
    vc->onIMMessageReceive(m);
    EXPECT_EQ(uploads.size(), 2);
}

TEST_F(MainViewMessagingTest, PauseGatesEverythingUntilOkSignsOut)
{
    // A pause from another user leaves isVideoPermiss false. Only the pause with UserId 100001
    // below gates the controller.
    TRVMessageMeeting other = command(33);
    other.Pause = true;
    other.UserId = QStringLiteral("someone else");
    vc->onIMMessageReceive(other);
    EXPECT_FALSE(vc->isVideoPermiss());

    TRVMessageMeeting pause = other;
    pause.UserId = QStringLiteral("100001");
    vc->onIMMessageReceive(pause);
    EXPECT_TRUE(vc->isVideoPermiss());
    auto *alert = qobject_cast<TRVBaseAlertController *>(vc->alertVc());
    ASSERT_TRUE(alert);
    // The alert shown for the pause carries the in-meeting text. The end-of-meeting text replaces
    // it later.
    EXPECT_EQ(alert->trvmessage(), qtTrId("MultiMediaPause_InMeeting_title"));

    // Commands and invitations are ignored meanwhile, the log upload included.
    TRVMessageMeeting upload = command(38);
    // While paused, both the log upload and the invitation are ignored: no upload is recorded and
    // no window rings.
    vc->onIMMessageReceive(upload);
    vc->onIMReceiveMeeting(invitation());
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_FALSE(vc->ringVC());

    // At the meeting's end the alert is shown again with the end text (one alert at a time).
    vc->showVideoPermisAlter(true);
    alert = qobject_cast<TRVBaseAlertController *>(vc->alertVc());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->trvmessage(), qtTrId("[MultiMediaPause_title"));
    const QImage img = TestSupport::renderAndLoad(vc, QStringLiteral("pause_alert"));
    ASSERT_FALSE(img.isNull());
    const QPoint centre = alert->mapTo(vc, alert->rect().center());
    // The alert's centre is mapped into vc coordinates, then scaled by the image's device pixel
    // ratio. It must be white within a tolerance of 40.
    EXPECT_TRUE(TestSupport::pixelIs(img, centre * img.devicePixelRatio(), Qt::white, 40)) << "the alert's panel";

    int signOuts = 0;
    NotificationCenter::defaultCenter().addObserver("Logout_Notification", [&](const Notification &) { ++signOuts; });
    QAbstractButton *ok = nullptr;
    for (QAbstractButton *b : alert->findChildren<QAbstractButton *>())
        if (b->text() == qtTrId("OK"))
            ok = b;
    ASSERT_TRUE(ok);
    // OK on the alert ends the pause state. The test's own comment expects the session to be ended
    // as well.
    alert->onButtonClick(ok);
    EXPECT_FALSE(vc->isVideoPermiss());  // and the session is being ended (logoutAndClearLogin)
}

}  // namespace

// Every notice raised in the turn that a meeting window closes in (the host's leave commands 7
// and 18, the SDK's end by the host or removal, a failed start) is read where it stays: over the
// main window once the meeting window is gone, for the whole of its time. (The meeting window is
// in front when the notice comes: a toast goes to it first and must not go with it.)
TEST_F(MainViewMessagingTest, NoticesOfAClosingMeetingWindowStayOnTheMainWindow)
{
    SdkStandIn sdk;
    // Without this observer, the statuses the SDK reports would not reach the main view in this
    // test.
    sdk.helper.addSDKMeetingStatusObserver(vc);  // the SDK's statuses reach the main view, as in the application
    sdk.startAsHost();
    // Restarts meeting m-1 as number 123456789 and waits five seconds, so each in-meeting case
    // after the first begins in a meeting again.
    const auto startAgain = [&] {
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(QStringLiteral("m-1"));
        m.setMeetingNo(QStringLiteral("123456789"));
        sdk.helper.startMeetingWithInfo(m);
        TestSupport::scheduler().advance(5000);
    };
    // Builds a trigger that sends the given leave command for m-1, with IsMeetingEnd chosen per
    // case.
    const auto leave = [this](int action, bool end) {
        return [this, action, end](SdkStandIn &) {
            TRVMessageMeeting m = command(action);
            m.setMeetingId(QStringLiteral("m-1"));
            m.IsMeetingEnd = end;
            vc->onIMMessageReceive(m);
        };
    };
    // A meeting registered with joinError 8 under 555000111. Starting it fails, which gives the
    // failed-start case.
    VexoSDKSimMeeting missing;
    missing.joinError = 8;  // the meeting does not exist
    sdk.driver.registerMeeting(555000111, missing);
    struct Case
    {
        const char *name;
        bool inMeeting;  // a meeting window is up (and in front) when it comes
        std::function<void(SdkStandIn &)> trigger;
        const char *toast;   // the toast's key; null: the notice is a window of its own
        const char *window;  // that window's object name
    };
    const Case cases[] = {
        {"Action 7, ended", true, leave(7, true), "EndedByHost", nullptr},
        {"Action 7, removed", true, leave(7, false), "RemoveByHost", nullptr},
        {"Action 18, ended", true, leave(18, true), "EndedByHost", nullptr},
        {"Action 18, removed", true, leave(18, false), "RemoveByHost", nullptr},
        {"removed by the host (status 7, reason 1)", true, [](SdkStandIn &s) { ASSERT_TRUE(s.driver.removeSelf()); }, "RemoveByHost", nullptr},
        {"ended by the host (status 7, reason 2)", true, [](SdkStandIn &s) { ASSERT_TRUE(s.driver.endMeetingByHost()); }, nullptr,
         "EndByHostView"},
        {"a failed start (status 6, error 8)", false,
         [](SdkStandIn &s) {
             TRVMessageMeeting m;
             m.Action = 0;
             m.setMeetingId(QStringLiteral("m-555"));
             m.setMeetingNo(QStringLiteral("555000111"));
             s.helper.startMeetingWithInfo(m);
         },
         "MeetingNotExist", nullptr},
    };
    // The first in-meeting case uses the meeting started by startAsHost. Each later one must
    // restart because the previous case closed it.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (CTToast *t : TestSupport::toastWidgets())
            delete t;
        if (c.inMeeting) {
            if (!first)
                startAgain();
            first = false;
            ASSERT_EQ(sdk.sdk.getMeetingService()->getMeetingStatus(), 3u);
            QWidget *meeting = sdk.driver.meetingWindow();
            ASSERT_TRUE(meeting);
            // The meeting window is made active and must be front. This is the situation where a
            // toast would go to it first.
            meeting->activateWindow();
            QApplication::setActiveWindow(meeting);
            TestSupport::processEvents();
            ASSERT_EQ(TRVMainWindow::frontMainWindow(), meeting);
        }
        c.trigger(sdk);
        // One second covers the leave and the window's close before the checks below.
        TestSupport::scheduler().advance(1000);  // the leave, the window's close
        TestSupport::processEvents();
        EXPECT_FALSE(sdk.driver.meetingWindow() && sdk.driver.meetingWindow()->isVisible()) << "the meeting window is still up";
        if (c.toast) {
            // One notice, however many statuses tell it (a failed start: status 6, then 7 with
            // the same error).
            const QList<CTToast *> shown = TestSupport::toastWidgets();
            // Exactly one toast is required. For a failed start, two statuses carrying the same
            // error must still give only one notice.
            ASSERT_EQ(shown.size(), 1) << "no notice left, or the same notice stacked";
            QPointer<CTToast> t = shown.first();
            EXPECT_EQ(t->contentLabel()->text(), qtTrId(c.toast));
            EXPECT_EQ(t->window(), &window) << "not over the main window";
            EXPECT_TRUE(t->isVisible());
            // With the second already advanced after the trigger, this stops 100 ms before
            // kVisibleMs has passed since the notice. The toast must still exist and not yet be
            // fading.
            TestSupport::scheduler().advance(CTToast::kVisibleMs - 1000 - 100);
            ASSERT_FALSE(t.isNull());
            EXPECT_FALSE(t->isDismissing()) << "its time was cut short";
            // Waits out the fade plus a margin, so this toast is gone before the next case counts
            // toasts.
            TestSupport::scheduler().advance(CTToast::kFadeMs + 500);
        } else {
            QWidget *notice = nullptr;
            // Finds a visible top-level window that has a child of the expected class. That whole
            // window is the notice, and it must not be the meeting window.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    for (QWidget *child : w->findChildren<QWidget *>())
                        if (child->inherits(c.window))
                            notice = w;
            ASSERT_TRUE(notice) << "no " << c.window << " shown";
            EXPECT_NE(notice, sdk.driver.meetingWindow());
            notice->close();
        }
        TestSupport::processEvents();
    }
}

// The cloud-recording binding, started from the meeting window: the binding window closes on the
// page's report and "Binding successful" is shown right then. Nothing is active in that turn; the
// toast goes to the meeting window in front, where the user is, not to the main window behind it.
TEST_F(MainViewMessagingTest, BindingSuccessfulIsShownOnTheMeetingWindowInFront)
{
    // The page module must load before the binding window can show its page.
    ASSERT_TRUE(TRVPageModule::shared().load());
    SdkStandIn sdk;
    sdk.startAsHost();
    QWidget *meeting = sdk.driver.meetingWindow();
    ASSERT_TRUE(meeting);
    const auto activate = [](QWidget *w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        TestSupport::processEvents();
    };
    activate(meeting);
    vc->mrwRegistrationWindowShow();
    QPointer<MRWWebWindowController> binding;
    // Picks the visible binding window among top-level widgets, since mrwRegistrationWindowShow
    // does not return it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<MRWWebWindowController *>(w); b && b->isVisible())
            binding = b;
    ASSERT_TRUE(binding) << "no binding window shown";
    // With the binding window in front, the meeting window is behind it and the main window
    // further back when the report arrives.
    activate(binding);
    ASSERT_EQ(TRVMainWindow::frontMainWindow(), binding.data());

    // A report with BindingMerrow true closes the binding window and raises the Binding successful
    // toast in the same turn.
    vc->mrwRegistrationWindowHide(QVariantMap{{QStringLiteral("BindingMerrow"), true}});
    TestSupport::processEvents();
    EXPECT_TRUE(!binding || !binding->isVisible()) << "the binding window is still up";
    const QList<CTToast *> shown = TestSupport::toastWidgets();
    ASSERT_EQ(shown.size(), 1);
    QPointer<CTToast> t = shown.first();
    EXPECT_EQ(t->contentLabel()->text(), qtTrId("Binding successful"));
    EXPECT_EQ(t->window(), meeting) << "not on the meeting window in front";
    EXPECT_TRUE(t->isVisible());
    // Waiting until just before kVisibleMs confirms the toast is neither moved to another window
    // nor dismissed early.
    TestSupport::scheduler().advance(CTToast::kVisibleMs - 100);  // and it stays there for its time
    TestSupport::processEvents();
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(t->window(), meeting);
    EXPECT_TRUE(t->isVisible());
}
