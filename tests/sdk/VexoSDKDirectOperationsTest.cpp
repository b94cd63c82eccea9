// The SDK operations that the main window and the web pages call directly, each checked for the
// meaning those callers rely on, plus the driver's call log that their tests read.

#include "SdkTestSupport.h"

#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

// The fixture adds nothing to SdkTest. It only groups these tests under one name, so each one uses
// the shared sdk, driver, startAsHost, run and take as they are.
class SdkDirectOpsTest : public SdkTest
{
};

// Each row sends one command through actionMeetingWithCmd and then checks the state it should
// leave. The rows run in order against one meeting, so each row starts from the state the earlier
// rows left: the unmute row finds the user muted by the mute row, unlock follows lock, and
// spotlight off follows spotlight on.
TEST_F(SdkDirectOpsTest, ActionCommandsHaveTheirMeaning)
{
    startAsHost();
    const unsigned int me = selfID();
    const unsigned int bo = driver.addParticipant(QStringLiteral("Bo"), false, true);
    // Each change made through the driver is followed by run before the SDK is read back. The
    // checks below depend on that pause to see the new participant.
    run(100);
    struct Row
    {
        int cmd;
        unsigned int user;  // 0 = everyone
        // This is called only after the command and its run(100), so it checks the resulting
        // meeting state and not the value the call returned.
        std::function<bool()> holds;
        const char *meaning;
    };
    // The user is looked up again on every call, so each check reads the current user object and
    // not one fetched before the command.
    const auto user = [&](unsigned int id) { return action()->getUserByUserID(id); };
    const Row rows[] = {
        {2, me, [&] { return user(me)->isAudioMuted(); }, "2 mutes"},
        {3, me, [&] { return !user(me)->isAudioMuted() && user(me)->getAudioStatus() == 2; }, "3 unmutes (audio status 2 = on)"},
        {1, me, [&] { return user(me)->isVideoOn(); }, "1 starts the video"},
        {0, me, [&] { return !user(me)->isVideoOn(); }, "0 stops the video"},
        {0, bo, [&] { return !user(bo)->isVideoOn(); }, "0 stops another's video"},
        {2, bo, [&] { return user(bo)->isAudioMuted(); }, "2 mutes another"},
        {8, 0, [&] { return sdk.engine().isMeetingLocked(); }, "8 locks"},
        {9, 0, [&] { return !sdk.engine().isMeetingLocked(); }, "9 unlocks"},
        {22, bo, [&] { return user(bo)->isSpotlighted(); }, "22 spotlight on"},
        {23, bo, [&] { return !user(bo)->isSpotlighted(); }, "23 spotlight off"},
        {17, 0, [&] { return !user(bo)->isRaisingHand(); }, "17 lowers every hand"},
    };
    // The hand is raised before the loop so that the last row (17) has a hand to lower. The ASSERT
    // stops the test if the raise never arrived, because that row would otherwise pass with
    // nothing to lower.
    driver.raiseHand(bo, true);
    run(100);
    ASSERT_TRUE(user(bo)->isRaisingHand());
    for (const Row &r : rows) {
        // SCOPED_TRACE labels any failure inside this iteration with the row's meaning, so a
        // failing row can be told apart from the others.
        SCOPED_TRACE(r.meaning);
        // The third argument is false on every row. A call that fails still goes on to its state
        // check, so both failures are reported for that row.
        EXPECT_EQ(action()->actionMeetingWithCmd(r.cmd, r.user, false), VexoSDKError_Success);
        run(100);
        EXPECT_TRUE(r.holds());
    }
}

TEST_F(SdkDirectOpsTest, MeetingServiceSettingsAndHelpers)
{
    startAsHost();
    // Properties 5 (number) and 7 (the meeting's UUID).
    EXPECT_EQ(meeting()->getMeetingProperty(5), QStringLiteral("123456789"));
    // Only the format is checked here: QUuid::fromString returns a null QUuid for text it cannot
    // parse, so any well-formed UUID passes.
    EXPECT_FALSE(QUuid::fromString(meeting()->getMeetingProperty(7)).isNull());
    // Connection quality: components 1-3, 1 = poor.
    driver.setConnectionQuality(2, true, 1);
    // The driver set component 2 with the flag true to quality 1, and the getter must return
    // exactly that value for the same component and flag.
    EXPECT_EQ(meeting()->getConnectionQuality(2, true), 1);
    // Components 1 and 3 were never set, so only a reported level of at least 1 is required of
    // them.
    for (int component : {1, 3})
        EXPECT_GE(meeting()->getConnectionQuality(component, false), 1);
    // Component 7 shows the settings window.
    QWidget *shown = nullptr;
    // shown receives the window that the call opened; the empty QRect passes no placement of its
    // own.
    EXPECT_EQ(meeting()->getMeetingUIController()->showMeetingComponent(7, &shown, true, false, QRect()), VexoSDKError_Success);
    // qobject_cast yields null both for a null pointer and for a widget of another type, so this
    // fails if nothing opened or if a different window opened.
    EXPECT_TRUE(qobject_cast<VexoSDKUI::KQSettingWindow *>(shown));
    // Setting command 3 = mute on entry.
    VexoSDKSettingService *settings = sdk.getSettingService();
    // Each setting is written and then read back through its getter; the pair passes only if the
    // write reached the state the getter reports.
    EXPECT_EQ(settings->getGeneralSetting()->enableMeetingSetting(true, 3), VexoSDKError_Success);
    EXPECT_TRUE(settings->getGeneralSetting()->isMeetingSettingOn(3));
    EXPECT_EQ(settings->getGeneralSetting()->hideSettingComponent(7, true), VexoSDKError_Success);
    EXPECT_TRUE(settings->getGeneralSetting()->isSettingComponentHidden(7));
    // Only the return code is checked here; nothing reads the URL back.
    EXPECT_EQ(settings->getGeneralSetting()->setCustomFeedbackURL(QStringLiteral("https://feedback.example/")), VexoSDKError_Success);
    settings->getAudioSetting()->enableMuteMicJoinVoip(true);
    EXPECT_TRUE(settings->getAudioSetting()->isMuteMicWhenJoinMeetingOn());
    settings->getVideoSetting()->disableVideoJoinMeeting(true);
    EXPECT_TRUE(settings->getVideoSetting()->isMuteMyVideoWhenJoinMeetingOn());
    // The recording path is required only to be non-empty, because its actual value is not fixed
    // by the test.
    EXPECT_FALSE(settings->getRecordSetting()->getRecordingPath().isEmpty());
    // Configuration switches the main window sets.
    VexoSDKMeetingConfiguration *cfg = meeting()->getMeetingConfiguration();
    // These three setters' results are not read here. The calls only have to go through, in the
    // same form the main window uses.
    cfg->setHideShowKeypadButton(true);
    cfg->setHideMeetingInfoButtonOnVideo(true);
    cfg->setDisableCustomLiveStreamAction(true);
    // Q&A and waiting-room lists.
    driver.addQuestion(QStringLiteral("Ann"), QStringLiteral("Why?"));
    run(100);
    // Exactly one question and one waiting user are added after the start, so each list must hold
    // exactly one entry. Only the counts are checked, not the contents.
    EXPECT_EQ(meeting()->getQAController()->getAllQuestionList().size(), 1);
    driver.addWaitingRoomUser(QStringLiteral("Waiting"));
    run(100);
    EXPECT_EQ(meeting()->getWaitingRoomController()->getWaitRoomUserList().size(), 1);
}

TEST_F(SdkDirectOpsTest, H323StatusesAndLiveStream)
{
    startAsHost();
    struct Row
    {
        int result;
        QStringList expected;
    };
    // 1 calling, then the result (2 busy and 3 declined are the failures the callers show).
    const Row rows[] = {{2, {QStringLiteral("callout:1"), QStringLiteral("callout:2")}},
                        {3, {QStringLiteral("callout:1"), QStringLiteral("callout:3")}}};
    for (const Row &r : rows) {
        // The result is set before the callout starts, so the driver answers this callout with
        // r.result.
        driver.setCalloutResult(r.result);
        H323DeviceInfo device;
        device.name = QStringLiteral("Room");
        device.ip = QStringLiteral("10.0.0.7");
        // take() drains the events recorded so far. The list read after the wait then holds only
        // this callout's events.
        take();
        EXPECT_EQ(meeting()->getH323Helper()->calloutH323Device(device), VexoSDKError_Success);
        // The 3000 ms of event processing gives the callout time to report both its calling status
        // and its result.
        run(3000);
        // Events of other kinds are dropped. Only the callout: entries are compared, and both
        // their order and their count must match.
        QStringList callouts;
        for (const QString &e : take())
            if (e.startsWith(QLatin1String("callout:")))
                callouts << e;
        EXPECT_EQ(callouts, r.expected);
    }
    VexoSDKLiveStreamHelper *live = meeting()->getLiveStreamHelper();
    EXPECT_EQ(live->startLiveStreamByURL(QStringLiteral("rtmp://a/b"), QStringLiteral("k"), QStringLiteral("https://v")), VexoSDKError_Success);
    run(1500);
    // Status 1 is required after 1500 ms of event processing following a successful start.
    EXPECT_EQ(live->getLiveStreamStatus(), 1);
    EXPECT_EQ(live->stopLiveStream(), VexoSDKError_Success);
    // lastLiveStream holds the three strings passed to startLiveStreamByURL, in the order given.
    // It is read after stopLiveStream, so stopping must leave it in place.
    EXPECT_EQ(driver.lastLiveStream(), (QStringList{QStringLiteral("rtmp://a/b"), QStringLiteral("k"), QStringLiteral("https://v")}));
}

TEST_F(SdkDirectOpsTest, ParticipantsAndUserObjects)
{
    startAsHost();
    const unsigned int bo = driver.addParticipant(QStringLiteral("Bo"));
    run(100);
    EXPECT_TRUE(action()->getParticipantsList().contains(bo));
    // u is fetched while Bo is still present and is kept past the expel, so the same object can be
    // read after he leaves.
    VexoSDKUserInfoPtr u = action()->getUserByUserID(bo);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->getUserName(), QStringLiteral("Bo"));
    EXPECT_FALSE(u->isHost());
    EXPECT_FALSE(u->isMySelf());
    EXPECT_TRUE(action()->getUserByUserID(selfID())->isHost());
    // For these three calls only the return codes are checked.
    EXPECT_EQ(action()->sendChat(QStringLiteral("hi"), bo, 1), VexoSDKError_Success);
    EXPECT_EQ(action()->raiseHand(true, selfID()), VexoSDKError_Success);
    EXPECT_EQ(action()->allowLocalRecord(true, bo), VexoSDKError_Success);
    // stopShare ends the own share (status 2).
    driver.meetingWindow()->toolbarButton(VexoSDKButtonType_Share)->click();
    run(100);
    // Clicking Share starts the own share. take() discards the start's events here, so the list
    // read after stopShare holds only the stop's events, including share:2 for this user.
    take();
    EXPECT_EQ(meeting()->getASController()->stopShare(), VexoSDKError_Success);
    run(100);
    EXPECT_TRUE(take().contains(QStringLiteral("share:2:%1").arg(selfID())));
    EXPECT_EQ(action()->expelUser(bo), VexoSDKError_Success);
    run(100);
    // A participant who left reads id 0 and has no audio.
    EXPECT_EQ(u->getUserID(), 0u);
    EXPECT_EQ(u->getAudioStatus(), 0);
    const unsigned int cy = driver.addParticipant(QStringLiteral("Cy"));
    run(100);
    // Cy joins after Bo was expelled, and makeHost must give Cy the host role.
    EXPECT_EQ(action()->makeHost(cy), VexoSDKError_Success);
    run(100);
    EXPECT_TRUE(action()->getUserByUserID(cy)->isHost());
}

TEST_F(SdkDirectOpsTest, CallLogListsTheCheckedCallsInOrder)
{
    startAsHost();
    // The log is cleared so that only the calls made from here on are in it.
    driver.clearCallLog();
    action()->actionMeetingWithCmd(2, selfID(), false);
    meeting()->leaveMeetingWithCmd(0);
    const QStringList log = driver.callLog();
    // Other calls may be logged as well, so only the relative order of the two checked names is
    // compared.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.indexOf(QStringLiteral("actionMeetingWithCmd")) < log.indexOf(QStringLiteral("leaveMeetingWithCmd")), true);
    driver.clearCallLog();
    EXPECT_TRUE(driver.callLog().isEmpty());
    // Bounded: the oldest entries go first.
    for (int i = 0; i < VexoSDKEngine::kCallLogLimit + 10; ++i)
        action()->actionMeetingWithCmd(2, 0, false);
    // The loop starts from a cleared log and makes kCallLogLimit + 10 calls, yet exactly
    // kCallLogLimit entries remain: the 10 oldest entries are dropped, not the new ones.
    EXPECT_EQ(driver.callLog().size(), VexoSDKEngine::kCallLogLimit);
}

// The settings window opens centred over the meeting window, or on the screen's available area
// when there is none, and always wholly inside that area (the offscreen screen is 800 x 600).
TEST_F(SdkDirectOpsTest, TheSettingsWindowOpensCentredInsideTheScreen)
{
    // The rows run in order. The first has no meeting, so the window is placed by the screen
    // alone. startAsHost runs only at the first row that needs a meeting window, and the later
    // rows reuse that window with a new geometry.
    struct Row
    {
        const char *name;
        QRect meetingWindow;  // empty: no meeting yet
    };
    const Row rows[] = {
        {"no meeting: the screen's centre", QRect()},
        {"over the meeting window", QRect(300, 100, 480, 400)},
        {"kept inside at the bottom right", QRect(500, 300, 300, 300)},
    };
    // area is read once and is the reference for both the centre and the bounds in every row.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The target starts as the centre of the available area and is replaced by the centre of
        // the meeting window's frame when the row gives a meeting rectangle.
        QPoint centre = area.center();
        if (!r.meetingWindow.isEmpty()) {
            if (!sdk.engine().meetingWindow()) {
                startAsHost();
                run(100);
            }
            QWidget *meetingWindow = sdk.engine().meetingWindow();
            ASSERT_TRUE(meetingWindow);
            // In the third row the meeting window spans x 500..799 and y 300..599, so its centre
            // is (649, 449). Only 150 px are left to the right and bottom edges, so a settings
            // window wider than 300 px or taller than 300 px cannot be centred there and must be
            // pushed inside.
            meetingWindow->setGeometry(r.meetingWindow);
            centre = meetingWindow->frameGeometry().center();
        }
        QWidget *shown = nullptr;
        ASSERT_EQ(meeting()->getMeetingUIController()->showMeetingComponent(7, &shown, true, false, QRect()), VexoSDKError_Success);
        ASSERT_TRUE(shown);
        const QRect frame = shown->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // This builds a rectangle of the shown window's size, centred on the target. If that
        // rectangle fits in the area, the window must be centred to within 4 px (Manhattan
        // distance). Otherwise the window must touch at least one edge of the area.
        if (area.contains(QRect(QPoint(0, 0), frame.size()).translated(centre - QRect(QPoint(0, 0), frame.size()).center()))) {
            // Centred where it fits (within the few pixels of a frame not known before the show).
            EXPECT_LE((frame.center() - centre).manhattanLength(), 4);
        } else {
            // Else pushed inside: against the edge it would have crossed.
            EXPECT_TRUE(frame.right() == area.right() || frame.bottom() == area.bottom() || frame.left() == area.left()
                        || frame.top() == area.top());
        }
        // The call is repeated with the show flag false and no out pointer, so the next row's call
        // with true opens and places the window again.
        meeting()->getMeetingUIController()->showMeetingComponent(7, nullptr, false, false, QRect());
    }
}
