// Conformance of the meeting SDK stand-in: results, status sequences, action commands and
// delegate delivery, as the client relies on them.

#include "SdkTestSupport.h"

#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QThread>

#include <functional>
#include <mutex>

// ---- authorisation ----
struct AuthCase
{
    const char *name;
    QString key, secret;
    // When set, setAuthResult makes the delegate report this code whatever the key pair; when
    // empty, clearAuthResult lets the pair alone decide the result.
    std::optional<int> forced;
    int expected;
};

TEST_F(SdkTest, AuthorisationResultsFollowTheKeyPairOfTheSettings)
{
    // Each row pairs a key and secret with the delegate code it must produce; the "wrong secret"
    // row changes the first character of the settings secret to 'x', and the last row forces code
    // 5 onto a correct pair.
    const AuthCase cases[] = {
        {"settings pair", appKey(), appSecret(), std::nullopt, VexoSDKAuthError_Success},
        {"wrong secret", appKey(), QStringLiteral("x") + appSecret().mid(1), std::nullopt, VexoSDKAuthError_KeyOrSecretWrong},
        {"wrong key", QStringLiteral("nope"), appSecret(), std::nullopt, VexoSDKAuthError_KeyOrSecretWrong},
        {"empty key", QString(), appSecret(), std::nullopt, VexoSDKAuthError_KeyOrSecretEmpty},
        {"service says 5", appKey(), appSecret(), 5, 5},
    };
    // All rows share one fixture, so each row sets or clears the forced result itself rather than
    // inherit the previous row's.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.forced)
            driver.setAuthResult(*c.forced);
        else
            driver.clearAuthResult();
        // sdkAuth answers Success for every row, even a wrong or empty key; the real outcome
        // arrives only later, through the delegate, as "auth:<code>".
        EXPECT_EQ(call([&] { return auth()->sdkAuth(c.key, c.secret); }), VexoSDKError_Success);
        // The result must be queued, not handed to the delegate before sdkAuth returns.
        EXPECT_TRUE(rec.events.isEmpty()) << "delivered inside the call";
        // Only after run(1000) has the queued result reached the recorder; take() then returns the
        // events and clears them for the next row.
        run(1000);
        EXPECT_EQ(take(), QStringList{QStringLiteral("auth:%1").arg(c.expected)});
        // isAuthorized follows the delivered code: only code 0 counts, so the forced code 5 leaves
        // the SDK unauthorised.
        EXPECT_EQ(auth()->isAuthorized(), c.expected == 0);
    }
    // Checked once after the loop, outside every SCOPED_TRACE, so a failure here names no row.
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkTest, AuthorisationNeedsInitialisationAndAKeyPairThatTheSettingsHave)
{
    // A fresh SDK object that was never initialised refuses at once.
    VexoSDK fresh;
    // The fixture's own SDK is not used here; an SDK object that never had initSDK called refuses
    // synchronously, and no delegate is involved.
    EXPECT_EQ(fresh.getAuthService()->sdkAuth(appKey(), appSecret()), VexoSDKError_Uninit);

    // Settings without a pair: nothing authorises.
    Bundle::mainBundle().setInfoForTesting(QJsonObject{{QStringLiteral("SDK_APP_KEY"), QString()}});
    // The call itself is still accepted; the refusal comes only as code 2 through the delegate.
    EXPECT_EQ(auth()->sdkAuth(appKey(), appSecret()), VexoSDKError_Success);
    run(1000);
    EXPECT_EQ(take(), QStringList{QStringLiteral("auth:2")});
    // A pair registered with the driver authorises code 0 even though the settings still carry no
    // key.
    driver.setValidAppKeyAndSecret(QStringLiteral("k"), QStringLiteral("s"));
    // The return value is not checked here; only the delivered "auth:0" matters.
    auth()->sdkAuth(QStringLiteral("k"), QStringLiteral("s"));
    run(1000);
    EXPECT_EQ(take(), QStringList{QStringLiteral("auth:0")});
}

// ---- sign-in and sign-out ----
TEST_F(SdkTest, SignInResults)
{
    struct Case
    {
        const char *name;
        // Runs before the login of its row; driver state it adds, such as accounts, is never
        // removed, so later rows see it too.
        std::function<void(VexoSDKDriver &)> setup;
        QString email, password;
        // The delegate string, "login:<code>:<message>", with an empty message on success.
        QString expected;
    };
    // With no registered account, any address with a non-empty password signs in; once addAccount
    // has run, the password is compared.
    const Case cases[] = {
        {"any account", [](VexoSDKDriver &) {}, QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("login:1:")},
        {"empty password", [](VexoSDKDriver &) {}, QStringLiteral("a@b.c"), QString(),
         QStringLiteral("login:2:Incorrect account or password")},
        {"known account", [](VexoSDKDriver &d) { d.addAccount(QStringLiteral("a@b.c"), QStringLiteral("pw")); },
         QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("login:1:")},
        {"wrong password", [](VexoSDKDriver &d) { d.addAccount(QStringLiteral("a@b.c"), QStringLiteral("pw")); },
         QStringLiteral("a@b.c"), QStringLiteral("other"), QStringLiteral("login:2:Incorrect account or password")},
        {"service refuses", [](VexoSDKDriver &d) { d.setLoginResult(2, QStringLiteral("Account disabled")); },
         QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("login:2:Account disabled")},
    };
    // take() drops the "auth:0" event so that each row's take() holds only its own login result.
    authorize();
    take();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(driver);
        // As with authorisation, login accepts the request at once and the outcome arrives later.
        EXPECT_EQ(call([&] { return auth()->login(c.email, c.password, false); }), VexoSDKError_Success);
        run(1000);
        EXPECT_EQ(take(), QStringList{c.expected});
        // Signed in exactly for rows whose code is 1.
        EXPECT_EQ(auth()->isLoggedIn(), c.expected.startsWith(QLatin1String("login:1")));
        // Signing out after each success lets the next row start signed out; the sign-out reports
        // a plain "logout" event.
        if (auth()->isLoggedIn()) {
            EXPECT_EQ(call([&] { return auth()->logout(); }), VexoSDKError_Success);
            run(1000);
            EXPECT_EQ(take(), QStringList{QStringLiteral("logout")});
        }
        // Without this, the forced refusal of the "service refuses" row would also decide later
        // logins.
        driver.clearLoginResult();
    }
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkTest, SignInAndOutRefusals)
{
    // Before authorize() the fixture refuses login synchronously with Uninit.
    EXPECT_EQ(auth()->login(QStringLiteral("a@b.c"), QStringLiteral("pw"), false), VexoSDKError_Uninit);
    // Signing out when never signed in is refused at once, not reported through the delegate.
    EXPECT_EQ(auth()->logout(), VexoSDKError_NotLoggedIn);
    startAsHost();
    // While in a meeting the sign-out is refused; the meeting has to be left first.
    EXPECT_EQ(auth()->logout(), VexoSDKError_WrongUsage);  // leave the meeting first
    run();
    // Refused calls leave no delegate events behind.
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(SdkTest, SignOutIsRefusedWhileTheOwnWebinarRoleChanges)
{
    // Statuses 12 and 13 are part of a meeting, like 3: signing out waits until it is left.
    VexoSDKSimMeeting web;
    web.webinar = true;
    driver.registerMeeting(779, web);
    signIn();
    join(779);
    run();
    // promoteSelf returns whether the driver could carry out the promotion; without it the status
    // below would not be reached.
    ASSERT_TRUE(driver.promoteSelf(true));
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_WebinarPromote);
    // The status reads WebinarPromote, and sign-out is still refused.
    EXPECT_EQ(auth()->logout(), VexoSDKError_WrongUsage);
    run();
    // Checked after run() so that a delayed sign-out would also be caught.
    EXPECT_TRUE(auth()->isLoggedIn());
}

// ---- status sequences ----
TEST_F(SdkTest, StartAndJoinStatusSequences)
{
    struct Case
    {
        const char *name;
        VexoSDKSimMeeting meeting;
        QString password;
        // An optional driver action run after the first delivery, for rows whose meeting waits on
        // something outside the own client.
        std::function<void(VexoSDKDriver &)> then;
        // The expected strings as takeStatuses formats them: a status followed by two further
        // codes.
        QStringList statuses;
    };
    // Each simulated meeting differs from the default in exactly one field.
    VexoSDKSimMeeting plain, locked, secret, noHost, waiting, broken;
    locked.locked = true;
    secret.password = QStringLiteral("s3cret");
    noHost.hostPresent = false;
    waiting.waitingRoom = true;
    broken.joinError = VexoSDKMeetingError_MeetingNotExist;
    const Case cases[] = {
        {"join", plain, QString(), {}, {"1:0:0", "3:0:0"}},
        {"join with password", secret, QStringLiteral("s3cret"), {}, {"1:0:0", "3:0:0"}},
        {"wrong password", secret, QStringLiteral("nope"), {}, {"1:0:0", "6:4:0", "7:4:0"}},
        {"locked", locked, QString(), {}, {"1:0:0", "6:12:0", "7:12:0"}},
        {"no such meeting", broken, QString(), {}, {"1:0:0", "6:8:0", "7:8:0"}},
        {"host arrives", noHost, QString(), [](VexoSDKDriver &d) { d.hostStartsMeeting(); }, {"1:0:0", "2:0:0", "3:0:0"}},
        {"waiting room", waiting, QString(), [](VexoSDKDriver &d) { d.admitSelf(); }, {"1:0:0", "10:0:0", "3:0:0"}},
        {"removed by host", plain, QString(), [](VexoSDKDriver &d) { d.removeSelf(); }, {"1:0:0", "3:0:0", "7:0:1"}},
        {"ended by host", plain, QString(), [](VexoSDKDriver &d) { d.endMeetingByHost(); }, {"1:0:0", "3:0:0", "7:0:2"}},
    };
    authorize();
    take();
    // Pre-incremented in the loop, so the rows register meetings 1001 to 1009 and no row reuses
    // another's meeting.
    long long number = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        driver.registerMeeting(++number, c.meeting);
        // join is accepted even for a wrong password, a locked meeting or an unknown number; the
        // failure shows only in the delivered statuses.
        EXPECT_EQ(join(number, c.password), VexoSDKError_Success);
        EXPECT_TRUE(rec.events.isEmpty());
        run();
        // Runs after the first run(), so the driver's event comes once the meeting already waits
        // in its intermediate status, for example 2 before the host arrives.
        if (c.then) {
            c.then(driver);
            run();
        }
        EXPECT_EQ(takeStatuses(), c.statuses);
        // Rows that failed or were ended by the host already stand at status 7; only a row still
        // in the meeting needs leaving, which adds 4 then 7.
        if (meeting()->getMeetingStatus() == VexoSDKMeetingStatus_InMeeting) {
            EXPECT_EQ(call([&] { return meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_Leave); }), VexoSDKError_Success);
            run();
            EXPECT_EQ(takeStatuses(), (QStringList{"4:0:0", "7:0:0"}));
        }
        // Every row has to leave the SDK Ended, because the next row joins from that state.
        EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_Ended);
    }
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkTest, HostStartsLeavesOrEndsAndOnlyTheHostMayEnd)
{
    startAsHost();
    // The host's own id must be non-zero; 0 stands for everyone in action commands.
    const unsigned int me = selfID();
    ASSERT_NE(me, 0u);
    auto u = action()->getUserByUserID(me);
    EXPECT_TRUE(u->isHost());
    EXPECT_EQ(u->getUserRole(), unsigned(VexoSDKUserRole_Host));
    // Starting again while in a meeting is a usage error, not a new meeting.
    EXPECT_EQ(meeting()->startMeeting(VexoSDKStartMeetingElements{}), VexoSDKError_WrongUsage);
    // A leave command outside the accepted values is refused before anything changes.
    EXPECT_EQ(meeting()->leaveMeetingWithCmd(7), VexoSDKError_InvalidParameter);
    // The host ends the meeting with the End command; statuses 4 and 7 follow, as for a plain
    // leave.
    EXPECT_EQ(call([&] { return meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_End); }), VexoSDKError_Success);
    run();
    EXPECT_EQ(takeStatuses(), (QStringList{"4:0:0", "7:0:0"}));
    // The user object fetched before the end can still be read and reports id 0; callers must not
    // take a held object as proof that the user is present.
    EXPECT_EQ(u->getUserID(), 0u) << "a participant object reads 0 once gone";
    EXPECT_TRUE(action()->getParticipantsList().isEmpty());

    // A joined participant is not the host and cannot end the meeting.
    join(55);
    run();
    take();
    // The same End command that worked for the host is refused for a joined participant.
    EXPECT_EQ(meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_End), VexoSDKError_NoPermission);
    EXPECT_EQ(meeting()->getMeetingType(), int(VexoSDKMeetingType_Normal));
}

TEST_F(SdkTest, StartNeedsSignInAndAMeetingNumber)
{
    authorize();
    VexoSDKStartMeetingElements el;
    // A valid number, yet the start is refused because nobody is signed in.
    el.meetingNumber = 5;
    EXPECT_EQ(meeting()->startMeeting(el), VexoSDKError_NotLoggedIn);
    signIn();
    // Once signed in, number 0 is refused as a parameter error.
    el.meetingNumber = 0;
    EXPECT_EQ(meeting()->startMeeting(el), VexoSDKError_InvalidParameter);
    // Leaving with no meeting is a usage error.
    EXPECT_EQ(meeting()->leaveMeetingWithCmd(0), VexoSDKError_WrongUsage);
}

TEST_F(SdkTest, LeavingWhileConnectingEndsWithoutEnteringTheMeeting)
{
    authorize();
    take();
    join(77);
    // The status reads Connecting as soon as join returns, although the matching callback is still
    // queued.
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_Connecting);
    // Leaving at this point is accepted, and status 3 never appears in the sequence that follows.
    EXPECT_EQ(meeting()->leaveMeetingWithCmd(0), VexoSDKError_Success);
    run();
    EXPECT_EQ(takeStatuses(), (QStringList{"1:0:0", "4:0:0", "7:0:0"}));
}

TEST_F(SdkTest, MeetingProperties)
{
    VexoSDKSimMeeting m;
    m.topic = QStringLiteral("Weekly sync");
    m.password = QStringLiteral("pw1");
    driver.registerMeeting(42, m);
    authorize();
    // Before any meeting the number property is a null string, not "0".
    EXPECT_TRUE(meeting()->getMeetingProperty(VexoSDKMeetingProperty_MeetingNumber).isNull());
    join(42, QStringLiteral("pw1"));
    run();
    // The properties come from the simulated meeting registered under 42.
    EXPECT_EQ(meeting()->getMeetingProperty(VexoSDKMeetingProperty_Topic), QStringLiteral("Weekly sync"));
    EXPECT_EQ(meeting()->getMeetingProperty(VexoSDKMeetingProperty_MeetingNumber), QStringLiteral("42"));
    EXPECT_EQ(meeting()->getMeetingProperty(VexoSDKMeetingProperty_Password), QStringLiteral("pw1"));
    // The UUID is a separate 36-character value, not the meeting number.
    const QString uuid = meeting()->getMeetingProperty(VexoSDKMeetingProperty_MeetingUUID);
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_NE(uuid, QStringLiteral("42"));
    // The return value is not checked; the join that follows needs the leave to have been
    // delivered by run().
    meeting()->leaveMeetingWithCmd(0);
    run();
    // Meeting 43 was never registered, so it has no password.
    join(43);
    run();
    EXPECT_TRUE(meeting()->getMeetingProperty(VexoSDKMeetingProperty_Password).isNull());
    // A new meeting gets a new UUID, so the value of the previous meeting must not be reused.
    EXPECT_NE(meeting()->getMeetingProperty(VexoSDKMeetingProperty_MeetingUUID), uuid);
}

TEST_F(SdkTest, JoinSettingsDecideTheOwnAudioAndVideo)
{
    authorize();
    auto *settings = sdk.getSettingService();
    // Both settings are set before the join and decide the own participant's initial audio and
    // video.
    settings->getAudioSetting()->enableMuteMicJoinVoip(true);
    // disableVideoJoinMeeting(false) leaves video enabled, so the own participant enters with
    // video on.
    settings->getVideoSetting()->disableVideoJoinMeeting(false);
    join(9);
    run();
    auto me = action()->getUserByUserID(selfID());
    // getUserByUserID returns an empty pointer for an unknown id, so the test stops here rather
    // than dereference it.
    ASSERT_TRUE(me);
    EXPECT_TRUE(me->isAudioMuted());
    EXPECT_EQ(me->getAudioStatus(), int(VexoSDKAudioStatus_Muted));
    EXPECT_TRUE(me->isVideoOn());
    EXPECT_EQ(me->getUserName(), QStringLiteral("Bob"));
    // A default meeting holds a host besides the own participant, hence 2.
    EXPECT_EQ(action()->getParticipantsList().size(), 2) << "the host and the own participant";
}

// ---- action commands ----
using U = VexoSDKUserInfoPtr;
using Controller = VexoSDKMeetingActionController;

/// Whom a row's command names: the own participant, the other one, or everyone (user 0).
enum class Whom { Me, Other, Everyone };

// One row of the action table: an optional setup on the driver, the command under test, a check on
// the two user objects and the delegate event expected afterwards.
struct ActionCase
{
    const char *name;
    std::function<void(VexoSDKDriver &, unsigned int other)> prepare;  // empty: nothing to prepare
    std::function<VexoSDKError(Controller &, unsigned int me, unsigned int other)> act;
    // Gets the user objects fetched before the command; it passes only if the command changed them
    // before returning.
    std::function<bool(const U &me, const U &other)> check;
    // Both placeholders are replaced textually by the ids later, since an id can be needed more
    // than once.
    QString event;  // with %1 = me, %2 = other
};

/// The act of a row that sends `actionMeetingWithCmd` with `cmd` to `whom`.
std::function<VexoSDKError(Controller &, unsigned int, unsigned int)> command(int cmd, Whom whom)
{
    // Picks the target id from whom: for me=10 and other=11, Whom::Other sends the command to 11
    // and Whom::Everyone sends it to 0.
    return [cmd, whom](Controller &c, unsigned int me, unsigned int other) {
        const unsigned int user = whom == Whom::Me ? me : whom == Whom::Other ? other : 0u;
        // The third argument is false for every row built this way.
        return c.actionMeetingWithCmd(cmd, user, false);
    };
}

// Same fixture as SdkTest, under a suite name of its own for the action tests.
class SdkActionTest : public SdkTest
{
};

TEST_F(SdkActionTest, EachCommandChangesTheReportedUserAndFiresItsCallback)
{
    // Used only by "unmute other", whose target has to be muted first for the unmute to show.
    const auto mutedOther = [](VexoSDKDriver &d, unsigned int other) { d.setAudioMuted(other, true); };
    // Rows cover single users, everyone (user 0) and the own participant; "mute all" also checks
    // that the host itself stays unmuted, and "make host" that the old host drops to role None.
    const ActionCase cases[] = {
        {"mute other", {}, command(VexoSDKActionCmd_MuteAudio, Whom::Other),
         [](const U &, const U &o) { return o->isAudioMuted(); }, "audio:%2:3"},
        {"unmute other", mutedOther, command(VexoSDKActionCmd_UnMuteAudio, Whom::Other),
         [](const U &, const U &o) { return !o->isAudioMuted() && o->getAudioStatus() == VexoSDKAudioStatus_UnMuted; },
         "audio:%2:4"},
        {"mute all", {}, command(VexoSDKActionCmd_MuteAudio, Whom::Everyone),
         [](const U &m, const U &o) { return o->isAudioMuted() && !m->isAudioMuted(); }, "audio:%2:5"},
        {"mute self", {}, command(VexoSDKActionCmd_MuteAudio, Whom::Me),
         [](const U &m, const U &) { return m->isAudioMuted(); }, "audio:%1:1"},
        {"own video off", {}, command(VexoSDKActionCmd_VideoOff, Whom::Me),
         [](const U &m, const U &) { return !m->isVideoOn(); }, "video:0:%1"},
        {"ask other to start video", {}, command(VexoSDKActionCmd_VideoOn, Whom::Other),
         [](const U &, const U &o) { return o->isVideoOn(); }, "video:1:%2"},
        {"spotlight", {}, command(VexoSDKActionCmd_SpotlightOn, Whom::Other),
         [](const U &, const U &o) { return o->isSpotlighted(); }, "spotlight:1:%2"},
        {"raise own hand", {}, [](Controller &c, unsigned m, unsigned) { return c.raiseHand(true, m); },
         [](const U &m, const U &) { return m->isRaisingHand(); }, "hand:1:%1"},
        {"make host", {}, [](Controller &c, unsigned, unsigned o) { return c.makeHost(o); },
         [](const U &m, const U &o) { return o->isHost() && !m->isHost() && m->getUserRole() == VexoSDKUserRole_None; },
         "host:%2"},
        {"co-host", {}, [](Controller &c, unsigned, unsigned o) { return c.assignCoHost(o); },
         [](const U &, const U &o) { return o->getUserRole() == VexoSDKUserRole_CoHost; }, "cohost:%2"},
        {"allow recording", {}, [](Controller &c, unsigned, unsigned o) { return c.allowLocalRecord(true, o); },
         [](const U &, const U &o) { return o->canLocalRecord(); }, "info:%2"},
        {"rename", {}, [](Controller &c, unsigned, unsigned o) { return c.changeUserName(o, QStringLiteral("Zed")); },
         [](const U &, const U &o) { return o->getUserName() == QLatin1String("Zed"); }, "info:%2"},
        {"expel", {}, [](Controller &c, unsigned, unsigned o) { return c.expelUser(o); },
         [](const U &, const U &o) { return o->getUserID() == 0; }, "left:%2"},
    };
    // Each row starts its own meeting as host and leaves and signs out at the end, so no row sees
    // another's participants or roles.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startAsHost();
        const unsigned int me = selfID();
        // The added participant starts unmuted with video off, so every check below sees a change
        // the command itself made.
        const unsigned int other = driver.addParticipant(QStringLiteral("Eve"), /*muted*/ false, /*video*/ false);
        // addParticipant returns 0 when it adds nobody, as happens later in a full meeting.
        ASSERT_NE(other, 0u);
        if (c.prepare)
            c.prepare(driver, other);
        // Drains the join event and any prepare events so that only the command's own events stay
        // in the recorder.
        run(100);
        take();
        // Fetched before the command so that the check shows whether an existing object is updated
        // in place.
        const U meUser = action()->getUserByUserID(me);
        const U otherUser = action()->getUserByUserID(other);
        EXPECT_EQ(call([&] { return c.act(*action(), me, other); }), VexoSDKError_Success);
        // The command changes state at once but its callback is still queued.
        EXPECT_TRUE(rec.events.isEmpty()) << "delivered inside the call";
        EXPECT_TRUE(c.check(meUser, otherUser));
        run(100);
        // For me=10 and other=11, "audio:%2:4" becomes "audio:11:4".
        const QString want = QString(c.event).replace(QLatin1String("%1"), QString::number(me)).replace(QLatin1String("%2"), QString::number(other));
        // Uses contains, not equality, because a command may cause more events than the one the
        // row expects.
        EXPECT_TRUE(rec.events.contains(want)) << rec.events.join(QLatin1Char(' ')).toStdString() << " lacks "
                                               << want.toStdString();
        // Leaving and signing out puts the SDK back in the state the next row's startAsHost begins
        // from.
        EXPECT_EQ(meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_Leave), VexoSDKError_Success);
        run();
        auth()->logout();
        run();
        take();
    }
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkActionTest, ParticipantsWithoutTheRightAreRefused)
{
    authorize();
    join(31);
    run();
    const unsigned int me = selfID();
    unsigned int host = 0;
    // The host id is not known to the joining client, so it is found by scanning the participants
    // for isHost.
    for (unsigned int id : action()->getParticipantsList())
        if (action()->getUserByUserID(id)->isHost())
            host = id;
    ASSERT_NE(host, 0u);
    const unsigned int other = driver.addParticipant(QStringLiteral("Eve"));
    run(100);
    take();
    // A non-host may not mute another participant.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, other, false), VexoSDKError_NoPermission);
    // Meeting-wide commands sent to user 0 are refused for a non-host as well.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_LockMeeting, 0, false), VexoSDKError_NoPermission);
    EXPECT_EQ(action()->makeHost(other), VexoSDKError_NoPermission);
    EXPECT_EQ(action()->expelUser(other), VexoSDKError_NoPermission);
    EXPECT_EQ(action()->raiseHand(true, other), VexoSDKError_NoPermission);
    // An unknown id gives UserNotFound rather than NoPermission, so the user lookup comes before
    // the permission check.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, 999, false), VexoSDKError_UserNotFound);
    // An unknown command number is refused even on the own id.
    EXPECT_EQ(action()->actionMeetingWithCmd(99, me, false), VexoSDKError_InvalidParameter) << "no such command";
    // None of the refused calls changed anything.
    EXPECT_FALSE(action()->getUserByUserID(other)->isAudioMuted());
    run();
    EXPECT_TRUE(take().isEmpty());

    // Muted by the host while self-unmute is not allowed: the own unmute is refused.
    driver.muteSelfByHost();
    driver.takeHost(host);
    // The AllowSelfUnmute command sent to everyone is refused for the non-host.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_AllowSelfUnmute, 0, false), VexoSDKError_NoPermission);
    run();
    take();
}

TEST_F(SdkActionTest, MeetingWideSwitchesMayBeSetBeforeAMeeting)
{
    authorize();
    // Before any meeting, the meeting-wide unmute switch is stored and accepted.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_AllowSelfUnmute, 0, false), VexoSDKError_Success);
    // Locking needs a running meeting, so before one it is a usage error rather than a permission
    // error.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_LockMeeting, 0, false), VexoSDKError_WrongUsage);
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, 0, false), VexoSDKError_WrongUsage);
}

// ---- the remote side, through the driver ----
TEST_F(SdkTest, RemoteParticipantsReachTheDelegates)
{
    startAsHost();
    const unsigned int me = selfID();
    // Alice starts unmuted with video on, so the driver calls below each change her state.
    const unsigned int a = driver.addParticipant(QStringLiteral("Alice"), false, true);
    // Driver changes are queued like SDK calls and stay undelivered until run().
    EXPECT_TRUE(rec.events.isEmpty());
    driver.setAudioMuted(a, true);
    driver.setVideoOn(a, false);
    driver.raiseHand(a, true);
    driver.startShare(a);
    driver.sendChat(a, QStringLiteral("hello"));
    driver.takeHost(a);
    run(100);
    // Six driver calls give eight events in call order: the join comes first, raising the hand
    // adds an "info" event after "hand", and the host change comes last.
    const QStringList expected = {
        QStringLiteral("join:%1").arg(a), QStringLiteral("audio:%1:1").arg(a), QStringLiteral("video:0:%1").arg(a),
        QStringLiteral("hand:1:%1").arg(a), QStringLiteral("info:%1").arg(a), QStringLiteral("share:3:%1").arg(a),
        QStringLiteral("chat:%1:hello").arg(a), QStringLiteral("host:%1").arg(a),
    };
    EXPECT_EQ(take(), expected);
    // After takeHost(a), the own participant is no longer host.
    EXPECT_FALSE(action()->getUserByUserID(me)->isHost());
    EXPECT_EQ(meeting()->getASController()->getSharingUserID(), a);
    EXPECT_TRUE(meeting()->getASController()->getShareSourcebyUserId(a).isSharing);

    // Removing the sharer ends the share before the leave is reported.
    driver.removeParticipant(a);
    run(100);
    // The sharer left: the share ends; the host role falls to the first remaining participant.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("share:4:%1").arg(a), QStringLiteral("left:%1").arg(a),
                                   QStringLiteral("host:%1").arg(me)}));
    EXPECT_TRUE(action()->getUserByUserID(me)->isHost());
}

TEST_F(SdkTest, ACrowdJoinsAndLeavesInOneCallbackUpToTheParticipantCap)
{
    startAsHost();
    const unsigned int me = selfID();
    QStringList names;
    // Five more names than the meeting has room for.
    for (int i = 0; i < 10005; ++i)
        names << QStringLiteral("P%1").arg(i);
    const QList<unsigned int> joined = driver.addParticipants(names);
    // The cap of 10,000 counts the own participant, so only the first 9999 names are admitted and
    // the other six are dropped without an error.
    ASSERT_EQ(joined.size(), 9999) << "10,000 with the own participant";
    // Once full, a single add returns 0.
    EXPECT_EQ(driver.addParticipant(QStringLiteral("Late")), 0u) << "the meeting is full";
    run(100);
    // The whole crowd arrives in one join callback, its ids joined by SdkRecorder::ids.
    EXPECT_EQ(take(), QStringList{QStringLiteral("join:") + SdkRecorder::ids(joined)});
    EXPECT_EQ(action()->getParticipantsList().size(), 10000);
    const VexoSDKUserInfoPtr last = action()->getUserByUserID(joined.last());
    ASSERT_TRUE(last);
    // The last admitted name is P9998, the 9999th of P0 to P10004.
    EXPECT_EQ(last->getUserName(), QStringLiteral("P9998"));
    // addParticipants takes no audio argument; its participants enter muted.
    EXPECT_TRUE(last->isAudioMuted());

    // The own participant and an unknown id in the list are skipped.
    QList<unsigned int> leaving = joined;
    // The own id and the unknown id 7 are appended, and the return value must leave both out.
    leaving << me << 7u;
    EXPECT_EQ(driver.removeParticipants(leaving), joined);
    run(100);
    EXPECT_EQ(take(), QStringList{QStringLiteral("left:") + SdkRecorder::ids(joined)});
    // Removed ids read as empty pointers, not as objects with id 0.
    EXPECT_FALSE(action()->getUserByUserID(joined.first()));
    EXPECT_EQ(action()->getParticipantsList(), QList<unsigned int>{me});
    // After the crowd has left there is room again.
    EXPECT_NE(driver.addParticipant(QStringLiteral("Again")), 0u);
}

TEST_F(SdkTest, APartialCrowdLeaveKeepsTheOthersInJoinOrder)
{
    startAsHost();
    const unsigned int me = selfID();
    QStringList names;
    for (int i = 0; i < 9; ++i)
        names << QStringLiteral("P%1").arg(i);
    const QList<unsigned int> joined = driver.addParticipants(names);
    ASSERT_EQ(joined.size(), 9);
    QList<unsigned int> leaving, staying{me};
    for (int i = 0; i < joined.size(); ++i)
        (i % 2 ? staying : leaving) << joined[i];
    run(100);
    take();
    EXPECT_EQ(driver.removeParticipants(leaving), leaving);
    run(100);
    EXPECT_EQ(take(), QStringList{QStringLiteral("left:") + SdkRecorder::ids(leaving)});
    // Survivors keep their join order, with no gaps or reshuffling after a partial leave.
    EXPECT_EQ(action()->getParticipantsList(), staying);
    for (unsigned int id : leaving)
        EXPECT_FALSE(action()->getUserByUserID(id)) << id;
    // A later single leave and join still see a consistent list.
    EXPECT_TRUE(driver.removeParticipant(staying.last()));
    staying.removeLast();
    const unsigned int again = driver.addParticipant(QStringLiteral("Again"));
    ASSERT_NE(again, 0u);
    // A new participant is appended at the end of the list.
    staying << again;
    EXPECT_EQ(action()->getParticipantsList(), staying);
}

TEST_F(SdkTest, WaitingRoomOnTheHostSide)
{
    startAsHost();
    auto *wr = meeting()->getWaitingRoomController();
    const unsigned int w = driver.addWaitingRoomUser(QStringLiteral("Walt"));
    run(100);
    // A waiting-room user raises its own event and is not counted among the participants.
    EXPECT_EQ(take(), QStringList{QStringLiteral("wrjoin:%1").arg(w)});
    EXPECT_EQ(wr->getWaitRoomUserList(), QList<unsigned int>{w});
    EXPECT_FALSE(action()->getParticipantsList().contains(w));
    EXPECT_EQ(call([&] { return wr->admitToMeeting(w); }), VexoSDKError_Success);
    run(100);
    // Admitting reports leaving the waiting room before joining the meeting.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("wrleft:%1").arg(w), QStringLiteral("join:%1").arg(w)}));
    EXPECT_TRUE(action()->getParticipantsList().contains(w));
    EXPECT_EQ(wr->putInWaitingRoom(w), VexoSDKError_Success);
    run(100);
    // Moving back reverses the order: the meeting leave is reported before the waiting-room join.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("left:%1").arg(w), QStringLiteral("wrjoin:%1").arg(w)}));
    // An id in neither list is reported as not found.
    EXPECT_EQ(wr->admitToMeeting(12345), VexoSDKError_UserNotFound);
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkTest, SharingOwnScreenAndTakeOver)
{
    startAsHost();
    const unsigned int me = selfID();
    auto *as = meeting()->getASController();
    // Stopping when nothing is shared is a usage error.
    EXPECT_EQ(as->stopShare(), VexoSDKError_WrongUsage);
    EXPECT_EQ(call([&] { return as->startMonitorShare(0); }), VexoSDKError_Success);
    const unsigned int a = driver.addParticipant(QStringLiteral("Alice"));
    driver.startShare(a);
    run(100);
    // The own share starts, Alice joins, then her share takes over: the own share gets a second
    // event before hers is reported.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("share:1:%1").arg(me), QStringLiteral("join:%1").arg(a),
                                   QStringLiteral("share:2:%1").arg(me), QStringLiteral("share:3:%1").arg(a)}));
}

TEST_F(SdkTest, LocalRecordingWritesAnMp4IntoTheRecordingFolder)
{
    // The recording folder is set before the meeting starts, and the finished file is checked
    // against it below.
    const QString folder = TestSupport::homeDir() + QStringLiteral("/Documents/NaRel");
    sdk.getSettingService()->getRecordSetting()->setRecordingPath(folder);
    startAsHost();
    auto *rc = meeting()->getRecordController();
    // The host may record locally.
    EXPECT_EQ(rc->isSupportLocalRecording(selfID()), VexoSDKError_Success);
    EXPECT_EQ(rc->stopRecording(), VexoSDKError_WrongUsage);
    EXPECT_EQ(call([&] { return rc->startRecording(); }), VexoSDKError_Success);
    // A second start while recording is refused as already in progress.
    EXPECT_EQ(rc->startRecording(), VexoSDKError_AlreadyInProgress);
    run(100);
    EXPECT_EQ(take(), QStringList{QStringLiteral("record:1")});
    EXPECT_EQ(call([&] { return rc->stopRecording(); }), VexoSDKError_Success);
    run(100);
    // Stopping reports the stop, then that the mp4 file is ready.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("record:2"), QStringLiteral("mp4:1")}));
    // The recorder keeps the path of the last finished file.
    const QFileInfo file(rec.lastRecordingPath);
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.absolutePath(), folder);
    EXPECT_EQ(file.suffix(), QStringLiteral("mp4"));

    // Ending the meeting while recording finishes the file too.
    rc->startRecording();
    // The meeting is left with command 1 while the new recording runs.
    meeting()->leaveMeetingWithCmd(1);
    run();
    // The file is finished and reported even though stopRecording was never called.
    EXPECT_TRUE(rec.events.contains(QStringLiteral("mp4:1")));
    // The second recording gets a new file and does not overwrite the first.
    EXPECT_NE(rec.lastRecordingPath, file.absoluteFilePath());
}

TEST_F(SdkTest, RecordingNeedsTheHostsPermission)
{
    authorize();
    join(3);
    run();
    auto *rc = meeting()->getRecordController();
    // A participant is refused both the capability check and the start itself.
    EXPECT_EQ(rc->isSupportLocalRecording(selfID()), VexoSDKError_NoPermission);
    EXPECT_EQ(rc->startRecording(), VexoSDKError_NoPermission);
}

TEST_F(SdkTest, WebinarRolesAndAttendeeTalk)
{
    VexoSDKSimMeeting web;
    web.webinar = true;
    driver.registerMeeting(777, web);
    authorize();
    take();
    join(777);
    run();
    EXPECT_EQ(meeting()->getMeetingType(), int(VexoSDKMeetingType_Webinar));
    auto me = action()->getUserByUserID(selfID());
    EXPECT_EQ(me->getUserRole(), unsigned(VexoSDKUserRole_Attendee));
    // An attendee has a webinar attendee status object, and it starts without permission to talk.
    ASSERT_TRUE(me->GetWebinarAttendeeStatus());
    EXPECT_FALSE(me->GetWebinarAttendeeStatus()->isAttendeeCanTalk());
    // Without that permission the own unmute is refused.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_UnMuteAudio, selfID(), false), VexoSDKError_NoPermission);
    driver.allowSelfTalk(true);
    // The status object fetched earlier reflects the change at once, before run().
    EXPECT_TRUE(me->GetWebinarAttendeeStatus()->isAttendeeCanTalk());
    driver.promoteSelf(true);
    run();
    EXPECT_EQ(me->getUserRole(), unsigned(VexoSDKUserRole_Panelist));
    // After promotion to panelist the attendee status object is gone.
    EXPECT_FALSE(me->GetWebinarAttendeeStatus());
    QStringList events = take();
    EXPECT_TRUE(events.contains(QStringLiteral("selftalk:1")));
    // mid(2) skips the two join statuses; promotion then passes through 13 before returning to 3.
    EXPECT_EQ(events.filter(QStringLiteral("status:")).mid(2), (QStringList{"status:13:0:0", "status:3:0:0"}));
    meeting()->leaveMeetingWithCmd(0);
    run();

    // The host's side.
    signIn();
    driver.registerMeeting(778, web);
    VexoSDKStartMeetingElements el;
    el.meetingNumber = 778;
    meeting()->startMeeting(el);
    run();
    auto *wc = meeting()->getWebinarController();
    ASSERT_TRUE(wc->getVexoSDKWebinarMeetingStatus());
    EXPECT_TRUE(wc->getVexoSDKWebinarMeetingStatus()->isSupportAttendeeTalk());
    // The second argument starts the attendee muted.
    const unsigned int att = driver.addParticipant(QStringLiteral("Attendee"), true);
    // The attendee list is updated before run(), whereas the join event still waits.
    EXPECT_EQ(wc->getAttendeeList(), QList<unsigned int>{att});
    run(100);
    take();
    EXPECT_EQ(call([&] { return wc->AllowAttendeeTalk(att); }), VexoSDKError_Success);
    EXPECT_EQ(wc->PromoteAttendee2Panelist(att), VexoSDKError_Success);
    // Promoting someone who is already a panelist is a parameter error.
    EXPECT_EQ(wc->PromoteAttendee2Panelist(att), VexoSDKError_InvalidParameter);
    EXPECT_EQ(wc->DepromotePanelist2Attendee(att), VexoSDKError_Success);
    run(100);
    // Allowing talk gives one attendee event, and each promotion or demotion gives its result
    // followed by an info event for the user.
    EXPECT_EQ(take(), (QStringList{QStringLiteral("attendee:%1:1:1").arg(att), QStringLiteral("promote:0"),
                                   QStringLiteral("info:%1").arg(att), QStringLiteral("depromote:0"),
                                   QStringLiteral("info:%1").arg(att)}));
    EXPECT_EQ(rec.reentrant, 0);
}

TEST_F(SdkTest, LiveStream)
{
    startAsHost();
    auto *live = meeting()->getLiveStreamHelper();
    // An empty stream URL is refused outright.
    EXPECT_EQ(live->startLiveStreamByURL(QString(), QStringLiteral("k"), QString()), VexoSDKError_InvalidParameter);
    EXPECT_EQ(call([&] { return live->startLiveStreamByURL(QStringLiteral("rtmp://x/live"), QStringLiteral("k"),
                                                           QStringLiteral("https://x/watch")); }),
              VexoSDKError_Success);
    // While the stream is starting, a second start is reported as already in progress.
    EXPECT_EQ(live->canStartLiveStream(), VexoSDKError_AlreadyInProgress);
    run();
    EXPECT_EQ(live->stopLiveStream(), VexoSDKError_Success);
    run();
    EXPECT_EQ(take(), (QStringList{"live:2", "live:1", "live:4"}));
    // Forces the next start to fail, so only two events follow instead of three.
    driver.setLiveStreamResult(VexoSDKLiveStreamStatus_StartFailed);
    live->startLiveStreamByURL(QStringLiteral("rtmp://x/live"), QStringLiteral("k"), QString());
    run();
    EXPECT_EQ(take(), (QStringList{"live:2", "live:3"}));
}

TEST_F(SdkTest, H323CalloutBringsInTheRoomSystem)
{
    startAsHost();
    auto *h = meeting()->getH323Helper();
    H323DeviceInfo dev;
    dev.name = QStringLiteral("Room 4");
    dev.ip = QStringLiteral("10.0.0.4");
    dev.type = H323DeviceType_SIP;
    // A device with no fields set is refused.
    EXPECT_EQ(h->calloutH323Device(H323DeviceInfo{}), VexoSDKError_InvalidParameter);
    EXPECT_EQ(call([&] { return h->calloutH323Device(dev); }), VexoSDKError_Success);
    // The first callout is still pending, so a second one is refused.
    EXPECT_EQ(h->calloutH323Device(dev), VexoSDKError_AlreadyInProgress);
    run();
    const QStringList events = take();
    // A successful callout gives two callout events and then the room's join.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0], QStringLiteral("callout:1"));
    EXPECT_EQ(events[1], QStringLiteral("callout:4"));
    EXPECT_TRUE(events[2].startsWith(QLatin1String("join:")));
    // "join:" is five characters long, so mid(5) leaves the room's id.
    const unsigned int room = events[2].mid(5).toUInt();
    // The room joins under its device name prefixed with "HD_".
    EXPECT_EQ(action()->getUserByUserID(room)->getUserName(), QStringLiteral("HD_Room 4"));
    EXPECT_TRUE(action()->getUserByUserID(room)->isH323User());

    driver.setCalloutResult(VexoSDKH323CalloutStatus_Busy);
    h->calloutH323Device(dev);
    run();
    // A busy device reports its result and brings no participant in.
    EXPECT_EQ(take(), (QStringList{"callout:1", "callout:2"}));
    // Only the two accepted callouts are recorded, not the two refused ones.
    ASSERT_EQ(driver.callouts().size(), 2);
    EXPECT_EQ(driver.callouts().last().second, int(VexoSDKH323CalloutStatus_Busy));
}

TEST_F(SdkTest, ProxyAsksForCredentialsThroughTheNetworkDelegate)
{
    auto *net = sdk.getNetworkService();
    VexoSDKProxySettings bad;
    bad.proxy = QStringLiteral("proxy.local");
    // A proxy without a port is refused.
    EXPECT_EQ(net->ConfigureProxy(bad), VexoSDKError_InvalidParameter);
    driver.setProxyRequiresAuth(true);
    // Runs inside the network delegate's callback; a proxy that needs credentials lets them be
    // answered only once.
    rec.onProxy = [](VexoSDKProxySettingHelper *h) {
        EXPECT_EQ(h->getProxyHost(), QStringLiteral("proxy.local"));
        EXPECT_EQ(h->getProxyPort(), 3128u);
        EXPECT_EQ(h->proxyAuth(QStringLiteral("u"), QStringLiteral("p")), VexoSDKError_Success);
        EXPECT_EQ(h->proxyAuth(QStringLiteral("u"), QStringLiteral("p")), VexoSDKError_WrongUsage);
    };
    VexoSDKProxySettings ok;
    // The host and port in one string; the helper in the callback sees them split as "proxy.local"
    // and 3128.
    ok.proxy = QStringLiteral("proxy.local:3128");
    EXPECT_EQ(call([&] { return net->ConfigureProxy(ok); }), VexoSDKError_Success);
    run(1000);
    EXPECT_EQ(take(), QStringList{QStringLiteral("proxy:proxy.local:3128")});
    // The credentials given in the callback reach the driver.
    EXPECT_EQ(driver.lastProxyUser(), QStringLiteral("u"));
    EXPECT_EQ(driver.lastProxyPassword(), QStringLiteral("p"));

    // An unanswered certificate question leaves it untrusted.
    driver.requestCertificateTrust(QStringLiteral("evil.example"));
    run(100);
    // No handler answers the certificate request, and it counts as not trusted.
    EXPECT_FALSE(driver.certificateTrusted());
}

TEST_F(SdkTest, ConnectionQuality)
{
    // Before any meeting, quality is unknown.
    EXPECT_EQ(meeting()->getConnectionQuality(1, true), int(VexoSDKConnectionQuality_Unknown));
    startAsHost();
    EXPECT_EQ(meeting()->getConnectionQuality(2, false), int(VexoSDKConnectionQuality_Good));
    // Only user 3 in the direction marked true is set to Bad.
    driver.setConnectionQuality(3, true, VexoSDKConnectionQuality_Bad);
    EXPECT_EQ(meeting()->getConnectionQuality(3, true), int(VexoSDKConnectionQuality_Bad));
    // The same user in the other direction still reads Good, so quality is kept per direction.
    EXPECT_EQ(meeting()->getConnectionQuality(3, false), int(VexoSDKConnectionQuality_Good));
    EXPECT_EQ(meeting()->getConnectionQuality(4, false), int(VexoSDKConnectionQuality_Unknown));
}

// ---- delegates ----
TEST_F(SdkTest, CallbacksGoToTheDelegateSetWhenTheyAreDelivered)
{
    authorize();
    take();
    SdkRecorder other;
    join(5);
    // The join's callbacks are still queued, so the delegate set now receives them all and the old
    // one none.
    meeting()->setDelegate(&other);  // replaced before delivery: the new one gets it
    run();
    EXPECT_TRUE(takeStatuses().isEmpty());
    EXPECT_EQ(other.events.filter(QStringLiteral("status:")), (QStringList{"status:1:0:0", "status:3:0:0"}));

    // With no delegate set, the leave's statuses are dropped rather than kept for a later
    // delegate.
    meeting()->setDelegate(nullptr);
    meeting()->leaveMeetingWithCmd(0);
    run();
    // The two join statuses are still all that the replaced delegate saw.
    EXPECT_EQ(other.events.size(), 2);

    {
        auto *gone = new SdkRecorder;
        meeting()->setDelegate(gone);
        join(6);
        // Deleting the delegate while callbacks are queued must neither crash delivery nor stop
        // the join.
        delete gone;  // a QObject delegate is held weakly
        run();
    }
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
    // The deleted delegate reads back as null.
    EXPECT_EQ(meeting()->delegate(), nullptr);
}

TEST_F(SdkTest, DelegatesMayCallTheSdkFromACallback)
{
    authorize();
    take();
    unsigned int seenStatus = 0;
    int participantsSeen = -1;
    // Called during delivery; it reads state, counts participants and sends a command back into
    // the SDK from inside the callback.
    rec.onStatus = [&](unsigned int s) {
        if (s == VexoSDKMeetingStatus_InMeeting) {
            seenStatus = meeting()->getMeetingStatus();
            participantsSeen = action()->getParticipantsList().size();
            action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, selfID(), false);
        }
    };
    join(8);
    run();
    EXPECT_EQ(seenStatus, unsigned(VexoSDKMeetingStatus_InMeeting));
    // The own participant and the host are already listed when status InMeeting is reported.
    EXPECT_EQ(participantsSeen, 2);
    // The mute sent from the callback is itself delivered in the same run().
    EXPECT_TRUE(rec.events.contains(QStringLiteral("audio:%1:1").arg(selfID())));
}

TEST_F(SdkTest, ForcedFailures)
{
    authorize();
    // The failure applies to the next joinMeeting call only.
    driver.failNextCall(QStringLiteral("joinMeeting"), VexoSDKError_ServiceFailed);
    EXPECT_EQ(join(1), VexoSDKError_ServiceFailed);
    // The refused join left the status Idle, so a retry starts clean.
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_Idle);
    // The one-shot failure is used up, and the same join now succeeds.
    EXPECT_EQ(join(1), VexoSDKError_Success);
    run();
    // Unlike failNextCall, this failure lasts, with any code, until cleared.
    driver.failCall(QStringLiteral("actionMeetingWithCmd"), 17);
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, selfID(), false), 17);
    // The second call fails as well, even with a different command.
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_UnMuteAudio, selfID(), false), 17);
    driver.clearFailures();
    EXPECT_EQ(action()->actionMeetingWithCmd(VexoSDKActionCmd_MuteAudio, selfID(), false), VexoSDKError_Success);
}

TEST_F(SdkTest, DemoModeAddsTwoParticipantsShortlyAfterTheStart)
{
    driver.setDemoMode(true);
    signIn();
    VexoSDKStartMeetingElements el;
    el.meetingNumber = 5150;
    meeting()->startMeeting(el);
    run(1000);
    // One second after the start, only the own participant is there.
    EXPECT_EQ(action()->getParticipantsList().size(), 1);
    run(1500);
    // By 2.5 seconds the two demo participants have joined.
    EXPECT_EQ(action()->getParticipantsList().size(), 3);
}

TEST_F(SdkTest, SettingsAndConfigurationSwitches)
{
    auto *cfg = meeting()->getMeetingConfiguration();
    EXPECT_EQ(cfg->hideSDKButtons(true, 13), VexoSDKError_Success);
    // Button ids outside the accepted range are refused.
    EXPECT_EQ(cfg->hideSDKButtons(true, 99), VexoSDKError_InvalidParameter);
    EXPECT_TRUE(cfg->isSDKButtonHidden(13));
    auto *general = sdk.getSettingService()->getGeneralSetting();
    EXPECT_EQ(general->hideSettingComponent(5, true), VexoSDKError_Success);
    // The same holds for setting component ids.
    EXPECT_EQ(general->hideSettingComponent(42, true), VexoSDKError_InvalidParameter);
    EXPECT_EQ(general->enableMeetingSetting(true, VexoSDKSettingCmd_MuteOnEntry), VexoSDKError_Success);
    EXPECT_TRUE(general->isMeetingSettingOn(VexoSDKSettingCmd_MuteOnEntry));
    EXPECT_FALSE(general->isEnableConfirmLeavingMeeting());
    // An empty recording path is refused; the path kept afterwards ends with "/Vexo".
    EXPECT_EQ(sdk.getSettingService()->getRecordSetting()->setRecordingPath(QString()), VexoSDKError_InvalidParameter);
    EXPECT_TRUE(sdk.getSettingService()->getRecordSetting()->getRecordingPath().endsWith(QLatin1String("/Vexo")));
    QWidget *shown = nullptr;
    // The shown widget is returned through the out parameter.
    EXPECT_EQ(meeting()->getMeetingUIController()->showMeetingComponent(VexoSDKMeetingComponent_Setting, &shown, true,
                                                                         true, QRect()),
              VexoSDKError_Success);
    // qobject_cast gives null if the widget is not the settings window, and the test stops there.
    auto *settingsWindow = qobject_cast<VexoSDKUI::KQSettingWindow *>(shown);
    ASSERT_TRUE(settingsWindow);
    EXPECT_FALSE(settingsWindow->visibleTabs().contains(QStringLiteral("Virtual Background")));
    EXPECT_TRUE(settingsWindow->visibleTabs().contains(QStringLiteral("Audio")));
}

TEST_F(SdkTest, CallbacksOfAnSdkThatIsGoneAreDropped)
{
    // A second SDK with its own lifetime, separate from the fixture's sdk, so it can be destroyed
    // while a result is queued.
    auto gone = std::make_unique<VexoSDK>();
    gone->initSDK(false);
    gone->getAuthService()->setDelegate(&rec);
    ASSERT_EQ(gone->getAuthService()->sdkAuth(appKey(), appSecret()), VexoSDKError_Success);
    // Destroying the SDK drops the authorisation result it had queued.
    gone.reset();  // the queued authorisation result must not reach the delegate
    run(1000);
    EXPECT_TRUE(rec.events.isEmpty());
}

// ---- threads ----
namespace {
// Collects log lines under a mutex because the worker thread below writes to it too.
class ThreadLogLines : public AbstractLogger
{
public:
    std::mutex mutex;
    QStringList lines;
    // The first argument is ignored; only the text is kept for counting.
    void write(qint64, const QString &line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
    }
};
}  // namespace

TEST(SdkThreadTest, AnSdkCallFromAWorkerThreadIsRefusedAndLogged)
{
    // Registered before the worker starts so that its refusal messages are caught.
    auto log = std::make_shared<ThreadLogLines>();
    LogHub::addLogger(log);
    VexoSDKDriver driver;
    // The shared SDK is used because this test runs without the SdkTest fixture.
    VexoSDK &sdk = VexoSDK::sharedSDK();
    sdk.initSDK(false);
    VexoSDKMeetingService *service = sdk.getMeetingService();
    service->getMeetingStatus();  // fine on the main thread
    // Clears the main-thread call above so that the empty log checked later counts only the
    // worker's calls.
    driver.clearCallLog();
    int leave = -1, auth = -1;
    bool authorised = true;
    QThread *worker = QThread::create([&] {
        // All three calls run on the worker thread; each is refused and the test records what it
        // got.
        leave = service->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_Leave);
        auth = sdk.getAuthService()->sdkAuth(QStringLiteral("k"), QStringLiteral("s"));
        // Even a plain query is refused there and reads false.
        authorised = sdk.getAuthService()->isAuthorized();
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(leave, VexoSDKError_WrongUsage);
    EXPECT_EQ(auth, VexoSDKError_WrongUsage);
    EXPECT_FALSE(authorised);
    // A refused call never reaches the driver.
    EXPECT_TRUE(driver.callLog().isEmpty()) << "a refused call reaches nothing";
    // Advancing the scheduler shows that no authorisation was queued for later either.
    TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(sdk.getAuthService()->isAuthorized());
    // Flushed first so that every line has reached the logger before it is counted.
    LogHub::flush();
    int refused = 0;
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        for (const QString &l : log->lines)
            refused += l.contains(QLatin1String("called off the main thread: refused"));
    }
    // One logged refusal for each of the three worker calls, including isAuthorized.
    EXPECT_EQ(refused, 3);
    // Removed so later tests do not write into this logger.
    LogHub::removeAllLoggers();
}

TEST(SdkThreadDeathTest, TheDriverFromAWorkerThreadAborts)
{
    // The threadsafe style runs the death test in a fresh process, as spawning a thread requires.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VexoSDKDriver driver;
    // Calling the driver from a worker thread aborts with a message naming the main-thread rule
    // and VexoSDK.
    EXPECT_DEATH(
        {
            QThread *worker = QThread::create([&driver] { driver.addParticipant(QStringLiteral("x")); });
            worker->start();
            worker->wait();
        },
        "main-thread-only function called from another thread: .*VexoSDK");
}
