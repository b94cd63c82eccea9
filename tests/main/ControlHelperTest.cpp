// The control pages' bridge (TRVControlHelper) on a real page over the SDK bridge and the SDK
// stand-in: the participant operations bare and with arguments (their effect on the stand-in and
// its call log), the lists, the participant events the page receives through refreshUserStatus
// (payloads, delays, the room-device address rule), the status and check-in notices.

#include "BridgeFixture.h"
#include "SdkStandIn.h"

#include "core/TRVProxy.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/VexoSDKEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kPage[] =
    "window.calls = [];"
    "['refreshUserStatus','updateSchedule','MeetingStatusChange','RefreshSignInStatus','RefreshSignInList',"
    " 'H323Handler','copyMeetingNumber','refreshLiveListHandler','RefushVoiceMeeting'].forEach(function (n) {"
    "  window[n] = function (a) { window.calls.push(n + '|' + a); };"
    "});";

QJsonObject object(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

}  // namespace

class ControlHelperTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        m_control = make<TRVControlHelper>();
        show(QString::fromLatin1(kPage), TRVPageAddress::pageUrl(QStringLiteral("control")));
        // Fails early unless the bridge has put its operations on app before any test calls them.
        ASSERT_EQ(type(QStringLiteral("app.MuteAllAudio")), QStringLiteral("function"));
    }
    // Clears the meeting record, the lock and the injected SDK failures on the helper before the
    // base teardown.
    void TearDown() override
    {
        sdk.helper.setMeetingInfo(nullptr);
        sdk.helper.setMeetingLocked(false);
        sdk.driver.clearFailures();
        BridgeFixture::TearDown();
    }
    /// The page calls so far ("name|argument"), then forgets them.
    QStringList takeCalls()
    {
        QStringList out;
        for (const QVariant &v : js(QStringLiteral("window.calls")).toList())
            out << v.toString();
        js(QStringLiteral("window.calls = []"));
        return out;
    }
    /// The refreshUserStatus payloads so far (other calls are dropped).
    QList<QJsonObject> takeEvents()
    {
        QList<QJsonObject> out;
        for (const QString &c : takeCalls())
            if (c.startsWith(QLatin1String("refreshUserStatus|")))
                out << object(c.mid(int(qstrlen("refreshUserStatus|"))));
        return out;
    }
    QJsonObject userOf(const QJsonObject &event, int i = 0)
    {
        // Reads the nested form of an event, Data.Users[i]; flat events have no such path and
        // yield an empty object.
        return event.value(QStringLiteral("Data")).toObject().value(QStringLiteral("Users")).toArray().at(i).toObject();
    }
    // A missing Data.Type gives -1, which no event type uses, so flat events can be told apart.
    qint64 typeOf(const QJsonObject &event) { return event.value(QStringLiteral("Data")).toObject().value(QStringLiteral("Type")).toInt(-1); }
    // Bridge operations answer 1 when the SDK accepted the request and 0 otherwise; toInt maps
    // anything else to 0.
    int call(const QString &expr) { return js(QStringLiteral("app.") + expr).toInt(); }
    // Null once the SDK no longer knows the id, as the removal check relies on.
    VexoSDKUserInfoPtr user(unsigned int id) { return sdk.sdk.getMeetingService()->getMeetingActionController()->getUserByUserID(id); }
    void run(qint64 ms = 100) { TestSupport::scheduler().advance(ms); }

    SdkStandIn sdk;
    TRVControlHelper *m_control = nullptr;
};

TEST_F(ControlHelperTest, SingleUserOperationsActOnTheNamedUserAndAnswerWhetherTheSdkAccepted)
{
    sdk.startAsHost();
    const unsigned int bob = sdk.driver.addParticipant(QStringLiteral("Bob"), false, true);
    run();
    sdk.driver.clearCallLog();

    EXPECT_EQ(call(QStringLiteral("MuteAudio(%1)").arg(bob)), 1);
    EXPECT_TRUE(user(bob)->isAudioMuted());
    EXPECT_EQ(call(QStringLiteral("UnMuteAudio('%1')").arg(bob)), 1);  // numeric text reads as the id
    EXPECT_FALSE(user(bob)->isAudioMuted());
    EXPECT_EQ(call(QStringLiteral("StopAttendeeVideo(%1)").arg(bob)), 1);
    EXPECT_FALSE(user(bob)->isVideoOn());
    EXPECT_EQ(call(QStringLiteral("AskAttendeeToStartVideo(%1)").arg(bob)), 1);
    EXPECT_TRUE(user(bob)->isVideoOn());
    EXPECT_EQ(call(QStringLiteral("SpotlightVideo(true, %1)").arg(bob)), 1);
    EXPECT_TRUE(user(bob)->isSpotlighted());
    EXPECT_EQ(call(QStringLiteral("SpotlightVideo(false, %1)").arg(bob)), 1);
    EXPECT_FALSE(user(bob)->isSpotlighted());
    // Each of the six accepted operations above made exactly one actionMeetingWithCmd call.
    EXPECT_EQ(sdk.driver.callLog().count(QStringLiteral("actionMeetingWithCmd")), 6);

    // Bare, with ids that are no user (0, negative, beyond 32 bits, words): refused without a
    // call (the SDK reads 0 as everyone), nobody touched.
    sdk.driver.clearCallLog();
    // 4294967297 is 2^32 + 1, which would become id 1 if cut to 32 bits, so it must be refused
    // rather than wrapped.
    for (const QString &bad : {QString(), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("4294967297"), QStringLiteral("'x'")})
        EXPECT_EQ(call(QStringLiteral("MuteAudio(%1)").arg(bad)), 0) << bad.toStdString();
    EXPECT_FALSE(user(bob)->isAudioMuted());
    EXPECT_EQ(sdk.driver.callLog().count(QStringLiteral("actionMeetingWithCmd")), 0);

    // An SDK refusal is a 0.
    sdk.driver.failCall(QStringLiteral("actionMeetingWithCmd"), VexoSDKError_ServiceFailed);
    // failCall keeps failing until clearFailures, so the mute is refused and Bob stays unmuted.
    EXPECT_EQ(call(QStringLiteral("MuteAudio(%1)").arg(bob)), 0);
    sdk.driver.clearFailures();

    const unsigned int carl = sdk.driver.addParticipant(QStringLiteral("Carl"));
    run();
    // The bare call removes nobody; the id form removes Carl once the scheduler runs, and Bob
    // stays.
    js(QStringLiteral("app.RemoveUser()"));
    js(QStringLiteral("app.RemoveUser(%1)").arg(carl));
    run();
    EXPECT_EQ(user(carl), nullptr);
    EXPECT_NE(user(bob), nullptr);
    EXPECT_EQ(call(QStringLiteral("SetAsHost()")), 0);
    EXPECT_EQ(call(QStringLiteral("SetAsHost(%1)").arg(bob)), 1);
    EXPECT_TRUE(user(bob)->isHost());
}

TEST_F(ControlHelperTest, LockAndMuteOnEntryChangeTheSharedStateOnlyWhenTheSdkAccepts)
{
    sdk.startAsHost();
    auto m = std::make_shared<TRVMessageMeeting>();
    sdk.helper.setMeetingInfo(m);

    // failNextCall fails only the next command, so the retry on the following line succeeds.
    sdk.driver.failNextCall(QStringLiteral("actionMeetingWithCmd"), VexoSDKError_ServiceFailed);
    EXPECT_EQ(call(QStringLiteral("LockMeeting()")), 0);
    EXPECT_FALSE(sdk.helper.isMeetingLocked());
    EXPECT_EQ(call(QStringLiteral("LockMeeting()")), 1);
    EXPECT_TRUE(sdk.helper.isMeetingLocked());
    sdk.driver.failNextCall(QStringLiteral("actionMeetingWithCmd"), VexoSDKError_ServiceFailed);
    EXPECT_EQ(call(QStringLiteral("UnlockMeeting()")), 0);
    EXPECT_TRUE(sdk.helper.isMeetingLocked());
    // The extra argument does not stop the unlock.
    EXPECT_EQ(call(QStringLiteral("UnlockMeeting(1)")), 1);
    EXPECT_FALSE(sdk.helper.isMeetingLocked());

    EXPECT_EQ(call(QStringLiteral("EnableMuteOnEntry(true)")), 1);
    EXPECT_TRUE(m->MuteOnEntry);
    EXPECT_TRUE(sdk.sdk.getSettingService()->getGeneralSetting()->isMeetingSettingOn(VexoSDKSettingCmd_MuteOnEntry));
    sdk.driver.failNextCall(QStringLiteral("actionMeetingWithCmd"), VexoSDKError_ServiceFailed);
    EXPECT_EQ(call(QStringLiteral("EnableMuteOnEntry(false)")), 0);
    EXPECT_TRUE(m->MuteOnEntry);  // a refused change leaves the record as the SDK has it
    // 0 reads as false, and the accepted change updates both the record and the SDK setting.
    EXPECT_EQ(call(QStringLiteral("EnableMuteOnEntry(0)")), 1);
    EXPECT_FALSE(m->MuteOnEntry);
}

TEST_F(ControlHelperTest, MuteAllLeavesTheLocalUserAndAnswersYesOnlyWhenEveryCommandWasAccepted)
{
    sdk.startAsHost();
    const unsigned int a = sdk.driver.addParticipant(QStringLiteral("A"));
    const unsigned int b = sdk.driver.addParticipant(QStringLiteral("B"));
    run();
    // The local user's state is saved first, so the check can show mute-all left it as it was.
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    const bool meMuted = user(me)->isAudioMuted();
    EXPECT_EQ(call(QStringLiteral("MuteAllAudio()")), 1);
    EXPECT_TRUE(user(a)->isAudioMuted());
    EXPECT_TRUE(user(b)->isAudioMuted());
    EXPECT_EQ(user(me)->isAudioMuted(), meMuted);  // never muted by its own mute-all
    EXPECT_EQ(call(QStringLiteral("UnMuteAllAudio('ignored')")), 1);
    EXPECT_FALSE(user(a)->isAudioMuted());

    sdk.driver.failCall(QStringLiteral("actionMeetingWithCmd"), VexoSDKError_ServiceFailed);
    EXPECT_EQ(call(QStringLiteral("MuteAllAudio()")), 0);  // the design's "always yes" would hide this
    // With every command failing, both the mute-all and the unmute-all answer 0.
    EXPECT_EQ(call(QStringLiteral("UnMuteAllAudio()")), 0);
}

TEST_F(ControlHelperTest, ListsCarryTheMeetingAndTheRoomDeviceAddressRule)
{
    // Outside a meeting: an empty waiting room is "", an empty participant list an empty array.
    EXPECT_EQ(js(QStringLiteral("app.GetWatiRoomUserList()")).toString(), QString());
    EXPECT_TRUE(object(js(QStringLiteral("app.GetMeetingParticipants()")).toString())
                    .value(QStringLiteral("Data")).toObject().value(QStringLiteral("Participants")).toArray().isEmpty());

    sdk.startAsHost();
    auto m = std::make_shared<TRVMessageMeeting>();
    m->setMeetingNo(QStringLiteral("123456789"));
    sdk.helper.setMeetingInfo(m);
    // A room device named with the "HD_" prefix, added with the extra flag that the list later
    // reports as IsH323 and audio muted.
    sdk.driver.addParticipant(QStringLiteral("HD_Room_HD_A"), true);
    sdk.driver.addParticipant(QStringLiteral("Cloud KORD_Hall"));
    sdk.driver.addParticipant(QStringLiteral("Ann"));
    run();

    const QJsonObject data = object(js(QStringLiteral("app.GetMeetingParticipants(1)")).toString()).value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("Meeting")).toObject().value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("123456789"));
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue &v : data.value(QStringLiteral("Participants")).toArray())
        byName.insert(v.toObject().value(QStringLiteral("Name")).toString(), v.toObject());
    // Four entries: the local host and the three added participants.
    ASSERT_EQ(byName.size(), 4);
    const QJsonObject room = byName.value(QStringLiteral("HD_Room_HD_A"));  // the name is sent unchanged
    // In the list form, the address is built from the name with both "HD_" parts dropped,
    // "HD_Room_HD_A" giving "Room_A".
    EXPECT_EQ(room.value(QStringLiteral("Email")).toString(), QStringLiteral("Room_A@im.talvorine.example"));
    EXPECT_EQ(room.value(QStringLiteral("IsH323")).toBool(), true);
    EXPECT_EQ(room.value(QStringLiteral("IsAudioMuted")).toBool(), true);
    // The "Cloud KORD_" prefix is dropped the same way, leaving "Hall" as the address's local
    // part.
    EXPECT_EQ(byName.value(QStringLiteral("Cloud KORD_Hall")).value(QStringLiteral("Email")).toString(), QStringLiteral("Hall@im.talvorine.example"));
    const QJsonObject ann = byName.value(QStringLiteral("Ann"));
    EXPECT_FALSE(ann.contains(QStringLiteral("Email")));  // an ordinary participant has no address
    EXPECT_EQ(ann.value(QStringLiteral("IsH323")).toBool(), false);
    EXPECT_EQ(ann.value(QStringLiteral("IsInMeeting")).toBool(), true);
    // For a participant in the meeting, ID and UserID carry the same value.
    EXPECT_EQ(ann.value(QStringLiteral("ID")).toInt(), ann.value(QStringLiteral("UserID")).toInt());

    const unsigned int w = sdk.driver.addWaitingRoomUser(QStringLiteral("Wendy"));
    run();
    const QJsonArray waiting = object(js(QStringLiteral("app.GetWatiRoomUserList()")).toString())
                                   .value(QStringLiteral("Data")).toObject().value(QStringLiteral("Participants")).toArray();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.at(0).toObject().value(QStringLiteral("UserID")).toInt(), int(w));
    EXPECT_EQ(waiting.at(0).toObject().value(QStringLiteral("IsInMeeting")).toBool(), false);
}

TEST_F(ControlHelperTest, ParticipantEventsReachThePageWithTheirTypesAndDelays)
{
    sdk.startAsHost();
    // Lets the meeting start settle, and takeCalls drops the page calls it caused, so only the
    // join below is counted.
    run(5000);
    takeCalls();

    // Join: a second later, with the payload as it was when the callback came.
    const unsigned int bob = sdk.driver.addParticipant(QStringLiteral("Bob"));
    // Ten milliseconds in, the join has not been sent; by a little over a second it has.
    run(10);
    EXPECT_TRUE(takeEvents().isEmpty());
    run(1000);
    QList<QJsonObject> ev = takeEvents();
    QList<qint64> types;
    for (const QJsonObject &e : ev)
        types << (e.contains(QStringLiteral("Type")) ? e.value(QStringLiteral("Type")).toInt() : typeOf(e));
    ASSERT_TRUE(types.contains(1)) << QJsonDocument(ev.value(0)).toJson().toStdString();
    const QJsonObject join = ev.at(types.indexOf(1));
    EXPECT_EQ(userOf(join).value(QStringLiteral("UserID")).toInt(), int(bob));
    EXPECT_EQ(userOf(join).value(QStringLiteral("InWaitingroom")).toBool(), false);

    // Video: the flat form, Status set when the camera is not on.
    m_control->onVideoStatusChange(0, bob);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev.at(0).value(QStringLiteral("Type")).toInt(), 4);
    EXPECT_EQ(ev.at(0).value(QStringLiteral("UserID")).toInt(), int(bob));
    EXPECT_EQ(ev.at(0).value(QStringLiteral("Status")).toBool(), true);
    EXPECT_EQ(ev.at(0).value(QStringLiteral("IsVideoOn")).toBool(), false);

    // Leave: a bare record with the id, at once; an empty report sends nothing.
    m_control->onUserLeft({});
    // The zero id is skipped, so the two-id report yields a single record, while the empty report
    // sends nothing.
    m_control->onUserLeft({0, bob});
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(typeOf(ev.at(0)), 2);
    const QJsonArray left = ev.at(0).value(QStringLiteral("Data")).toObject().value(QStringLiteral("Users")).toArray();
    ASSERT_EQ(left.size(), 1);
    const QJsonObject gone = left.at(0).toObject();
    EXPECT_EQ(gone.value(QStringLiteral("UserID")).toInt(), int(bob));
    // The leave record has ID 0 beside the real UserID and no Name or Email, since the user is
    // already gone.
    EXPECT_EQ(gone.value(QStringLiteral("ID")).toInt(), 0);
    EXPECT_FALSE(gone.contains(QStringLiteral("Name")));
    EXPECT_FALSE(gone.contains(QStringLiteral("Email")));
    EXPECT_EQ(gone.value(QStringLiteral("IsInMeeting")).toBool(), false);

    // A join report for a waiting user, or for one the SDK no longer knows, sends no record.
    const unsigned int w = sdk.driver.addWaitingRoomUser(QStringLiteral("Wendy"));
    run(1100);
    takeCalls();
    // Neither the waiting user nor the unknown id gives a record, yet one event with an empty
    // Users array still arrives after the delay.
    m_control->onUserJoin({w, 999999});
    run(1000);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_TRUE(ev.at(0).value(QStringLiteral("Data")).toObject().value(QStringLiteral("Users")).toArray().isEmpty());

    // Waiting room: arrival (type 8, 1 s), leaving as admitted (10) or gone (9).
    m_control->onUserJoinWaitingRoom(0);
    m_control->onUserJoinWaitingRoom(w);
    run(1000);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(typeOf(ev.at(0)), 8);
    EXPECT_EQ(userOf(ev.at(0)).value(QStringLiteral("Name")).toString(), QStringLiteral("Wendy"));
    // An id the SDK never knew is still reported at once as type 9 with that id.
    m_control->onUserLeftWaitingRoom(424242);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(typeOf(ev.at(0)), 9);
    EXPECT_EQ(userOf(ev.at(0)).value(QStringLiteral("UserID")).toInt(), 424242);
    // Admitting Wendy first makes her departure from the waiting room read as admitted, type 10.
    ASSERT_EQ(sdk.sdk.getMeetingService()->getWaitingRoomController()->admitToMeeting(w), VexoSDKError_Success);
    m_control->onUserLeftWaitingRoom(w);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(typeOf(ev.at(0)), 10);
    EXPECT_EQ(userOf(ev.at(0)).value(QStringLiteral("IsInMeeting")).toBool(), false);

    // Host, spotlight (flat), co-host (3), info (11).
    m_control->onHostChange(w);
    m_control->onSpotlightVideoUserChange(true, w);
    m_control->onCoHostChange(w);
    m_control->onUserInfoUpdate(w);
    ev = takeEvents();
    ASSERT_EQ(ev.size(), 4);
    EXPECT_EQ(ev.at(0).value(QStringLiteral("Type")).toInt(), 6);
    EXPECT_EQ(ev.at(1).value(QStringLiteral("Type")).toInt(), 7);
    EXPECT_EQ(ev.at(1).value(QStringLiteral("Status")).toBool(), true);
    EXPECT_EQ(typeOf(ev.at(2)), 3);
    EXPECT_EQ(typeOf(ev.at(3)), 11);
}

TEST_F(ControlHelperTest, AudioEventsListEveryoneWithRoomDeviceNamesShortened)
{
    // Before any meeting starts, an audio report sends nothing.
    m_control->onUserAudioStatusChange({});  // no meeting: nothing
    EXPECT_TRUE(takeEvents().isEmpty());
    sdk.startAsHost();
    const unsigned int room = sdk.driver.addParticipant(QStringLiteral("HD_Room_HD_A"));
    run();
    takeCalls();
    sdk.driver.setAudioMuted(room, true);
    run();
    QList<QJsonObject> ev = takeEvents();
    QJsonObject audio;
    for (const QJsonObject &e : ev)
        if (typeOf(e) == 3)
            audio = e;
    ASSERT_FALSE(audio.isEmpty());
    const QJsonArray users = audio.value(QStringLiteral("Data")).toObject().value(QStringLiteral("Users")).toArray();
    EXPECT_EQ(users.size(), 2);  // the local user and the room
    QJsonObject r;
    for (const QJsonValue &v : users)
        if (v.toObject().value(QStringLiteral("UserID")).toInt() == int(room))
            r = v.toObject();
    // In audio events the name loses only its leading "HD_", unlike the list form.
    EXPECT_EQ(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Room_HD_A"));  // only the leading prefix
    EXPECT_EQ(r.value(QStringLiteral("Email")).toString(), QStringLiteral("Room_HD_A@im.talvorine.example"));
    // Added without the extra flag, the room is not reported as IsH323, though its name still
    // gives it an address.
    EXPECT_EQ(r.value(QStringLiteral("IsH323")).toBool(), false);
    EXPECT_EQ(r.value(QStringLiteral("Status")).toBool(), true);
}

TEST_F(ControlHelperTest, LeavingWhileWaitingClosesTheControlWindowInsteadOfAnEvent)
{
    sdk.helper.authorizeSDK();
    run(1000);
    ASSERT_EQ(sdk.helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
    run(1000);
    VexoSDKSimMeeting sim;
    sim.waitingRoom = true;
    sdk.driver.registerMeeting(555000222, sim);
    TRVMessageMeeting m;
    m.setMeetingId(QStringLiteral("m-w"));
    m.setMeetingNo(QStringLiteral("555000222"));
    sdk.helper.startMeetingWithInfo(m);
    run(5000);
    // The meeting must have reached status 10 before the leave report is sent.
    ASSERT_EQ(sdk.sdk.getMeetingService()->getMeetingStatus(), 10u);
    takeCalls();
    int closes = 0;
    // Counts the close notices; the observer is registered with m_control as its owner.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("Close_TRVControlWindowController"),
                                                    [&](const Notification &) { ++closes; }, m_control);
    // While in this state, a leave report closes the control window and sends the page no
    // participant event.
    m_control->onUserLeft({77});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(ControlHelperTest, StatusAndCheckInNoticesReachTheirPageFunctions)
{
    struct Case { unsigned int status; bool schedule; };
    // A status change calls updateSchedule for statuses 0, 3 and 7 but not for 2 or 4.
    for (const Case c : {Case{0, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{7, true}}) {
        m_control->onMeetingStatusChange(c.status, 0, 0);
        EXPECT_EQ(takeCalls().contains(QStringLiteral("updateSchedule|(null)")), c.schedule) << c.status;
    }
    // The page's own MeetingStatusChange call comes back to the page's function with the same
    // argument.
    js(QStringLiteral("app.MeetingStatusChange(3)"));
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("MeetingStatusChange|3")});

    // The escaped quote inside Text checks that the message reaches the page function unchanged.
    const QString text = QStringLiteral("{\"Action\":34,\"Text\":\"a\\\"b\"}");
    struct Msg { qulonglong action; const char *fn; };
    // Actions 34 and 35 refresh the check-in status, 36 the check-in list, and 16 reaches no page
    // function.
    for (const Msg c : {Msg{34, "RefreshSignInStatus"}, Msg{35, "RefreshSignInStatus"}, Msg{36, "RefreshSignInList"}, Msg{16, nullptr}}) {
        ASSERT_TRUE(TRVProxy::invoke(m_control, TRVProxyMessage::onIMMessages, {text, QVariant::fromValue(c.action)}));
        const QStringList calls = takeCalls();
        if (c.fn)
            EXPECT_EQ(calls, QStringList{QLatin1String(c.fn) + QLatin1Char('|') + text}) << c.action;
        else
            EXPECT_TRUE(calls.isEmpty()) << c.action;
    }
    m_control->H323Handler();
    EXPECT_EQ(takeCalls(), QStringList{QStringLiteral("H323Handler|(null)")});
}

TEST_F(ControlHelperTest, TheBridgeDropsOutOfTheSdkBridgeListsWithItsWindow)
{
    const auto has = [&](const std::vector<QObject *> &list) { return std::find(list.begin(), list.end(), m_control) != list.end(); };
    EXPECT_TRUE(has(sdk.helper.actionObservers()));
    EXPECT_TRUE(has(sdk.helper.metStuObservers()));
    // Saving the size first shows that resetting the fixture's m_helper takes exactly one entry
    // off the action observer list.
    const size_t before = sdk.helper.actionObservers().size();
    m_helper.reset();
    EXPECT_EQ(sdk.helper.actionObservers().size(), before - 1);
}
