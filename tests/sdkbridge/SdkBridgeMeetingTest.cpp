// Starting and joining: booking check, free-plan time, the SDK call, and the bridge's handling of
// the meeting statuses.

#include "BridgeTestSupport.h"
#include "ReplyCodes.h"

#include "core/ToastSink.h"
#include "core/TRVMeetingService.h"

using namespace BridgeTest;

namespace {

class SdkBridgeMeeting : public BridgeFixture
{
};

}  // namespace

// Each row starts a booked meeting (OrderMode 1) and answers its canJoinMeeting check; code 6017
// lets the start through only in the row whose OwnerId is 100001, not for 900 or an empty owner. A
// transport failure starts the meeting as code 0 does, and any other code refuses.
TEST_F(SdkBridgeMeeting, BookingCheckTable)
{
    struct Row
    {
        const char *what;
        // A code of -1 makes the row answer through http.fail instead of a reply, so the row's
        // Message is never sent.
        int code;  // -1: transport failure
        QString owner;
        bool started;
    };
    const Row rows[] = {
        {"code 0", 0, QStringLiteral("900"), true},
        {"6017, the owner", 6017, QStringLiteral("100001"), true},
        {"6017, not the owner", 6017, QStringLiteral("900"), false},
        {"6017, no owner", 6017, QString(), false},
        {"other code", 2001, QStringLiteral("100001"), false},
        {"transport failure", -1, QStringLiteral("900"), true},
    };
    signIn();
    int i = 0;
    for (const Row &r : rows) {
        // Cleared per row so that sent[0] is this row's check and the size assertion counts only
        // its requests.
        http.clear();
        // Each row gets its own id and number built from i, e.g. the third row (i = 2) uses "b-2"
        // and "777002".
        TRVMessageMeeting m = record(1, QStringLiteral("b-%1").arg(i), QStringLiteral("77700%1").arg(i));
        m.OrderMode = 1;
        m.OwnerId = r.owner;
        // The start sends only the check; the SDK call waits for its answer, which is why exactly
        // one request exists before the reply.
        helper.startMeetingWithInfo(m);
        ASSERT_EQ(http.sent.size(), 1u) << r.what;
        const Request &q = http.sent[0];
        EXPECT_EQ(q.path, QStringLiteral("meeting/canJoinMeeting"));
        EXPECT_EQ(q.body, (QVariantMap{{QStringLiteral("Id"), m.MeetingId()},
                                       {QStringLiteral("MeetingNo"), m.MeetingNo()},
                                       {QStringLiteral("NeedMeetingInfo"), QStringLiteral("true")}}));
        const QString message = QStringLiteral("refused %1").arg(i);
        if (r.code < 0)
            http.fail(QStringLiteral("meeting/canJoinMeeting"));
        else
            http.reply(QStringLiteral("meeting/canJoinMeeting"), {{QStringLiteral("Code"), r.code}, {QStringLiteral("Message"), message}});
        // Status 1 is the SDK's connecting status, reached only when the check lets the start
        // through.
        EXPECT_EQ(status() == 1u, r.started) << r.what;
        // Only a refusal that came as a reply toasts the service's Message; a transport failure
        // starts and toasts nothing of it.
        EXPECT_EQ(ToastSink::shownMessages().contains(message), !r.started && r.code >= 0) << r.what;
        if (r.started) {
            EXPECT_EQ(helper.meetingInfo()->MeetingId(), m.MeetingId()) << r.what;
            // The started meeting is connected and then left, and status 7 is required before the
            // next row so it begins outside a meeting.
            run();
            helper.leaveMeetingWithCmd(1);
            run();
            ASSERT_EQ(status(), 7u) << r.what;
        }
        ++i;
    }
}

// The booking check's reply: only a Code that reads as 0 starts; a real error code, and a reply
// whose Code does not read, start nothing and say the service's text (or the transport's).
TEST_F(SdkBridgeMeeting, TheBookingCheckReadsItsCodeStrictly)
{
    signIn();
    int i = 0;
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        http.clear();
        TRVMessageMeeting m = record(1, QStringLiteral("c-%1").arg(i), QStringLiteral("88800%1").arg(i));
        // i is increased before the message is built, so the first row uses "refused 1" and is one
        // that carries a Message.
        ++i;
        m.OrderMode = 1;
        m.OwnerId = QStringLiteral("900");
        helper.startMeetingWithInfo(m);
        const QString message = QStringLiteral("refused %1").arg(i);
        // With i already increased, rows 0, 2, 4 and so on carry a Message and rows 1, 3 and so on
        // carry none.
        const bool said = i % 2;  // every other row without a Message
        // The check must already be waiting at the fake for the reply to be accepted, which also
        // proves the start sent it.
        ASSERT_TRUE(http.reply(QStringLiteral("meeting/canJoinMeeting"), row.reply(said ? QJsonObject{{"Message", message}} : QJsonObject{})));
        const bool starts = row.kind == TestSupport::CodeRow::Success;
        EXPECT_EQ(status() == 1u, starts);
        const QStringList toasts = ToastSink::shownMessages();
        if (starts) {
            EXPECT_FALSE(toasts.contains(message));
        } else if (said) {
            EXPECT_EQ(toasts.value(toasts.size() - 1), message);
        } else if (row.kind == TestSupport::CodeRow::Unreadable) {
            EXPECT_EQ(toasts.value(toasts.size() - 1), TRVMeetingService::networkErrorText());
        }
        // Only a started meeting is connected and left, so the next row starts outside a meeting.
        if (starts) {
            run();
            helper.leaveMeetingWithCmd(1);
            run();
            ASSERT_EQ(status(), 7u);
        }
    }
}

// Each row answers the free-plan time request: Code 1 reports status 300, a transport failure 301,
// 59 seconds 302 and no start, and 60 seconds 303 and a start, so 60 is the least time that
// starts.
TEST_F(SdkBridgeMeeting, FreePlanTable)
{
    struct Row
    {
        const char *what;
        int code;  // -1: transport failure
        qint64 data;
        unsigned int status;
        bool started;
        // The user's CanUseTime afterwards; it takes Data only from the 59 and 60 second rows, the
        // others keep the 77 set before each row.
        qint64 canUseTime;
    };
    const Row rows[] = {
        {"refused", 1, 500, 300, false, 77},
        {"transport failure", -1, 0, 301, false, 77},
        {"59 s", 0, 59, 302, false, 59},
        {"60 s", 0, 60, 303, true, 60},
    };
    user->IsTrial = true;
    signIn();
    for (const Row &r : rows) {
        http.clear();
        rec.events.clear();
        // Reset each row so an unchanged 77 shows the reply's Data was not taken.
        user->CanUseTime = 77;
        helper.startMeetingWithInfo(record(1));
        ASSERT_EQ(http.count(QStringLiteral("meeting/getCanUseTime")), 1) << r.what;
        // The time request is the only request after the clear, so sent[0] is its body.
        const QVariantMap body = http.sent[0].body;
        EXPECT_EQ(body.value(QStringLiteral("Token")).toString(), QStringLiteral("tok-1"));
        EXPECT_TRUE(body.contains(QStringLiteral("Timestamp")));
        EXPECT_TRUE(body.contains(QStringLiteral("UTCTime")));
        if (r.code < 0)
            http.fail(QStringLiteral("meeting/getCanUseTime"));
        else
            http.reply(QStringLiteral("meeting/getCanUseTime"), {{QStringLiteral("Code"), r.code}, {QStringLiteral("Data"), r.data}});
        EXPECT_TRUE(rec.statuses().isEmpty()) << "the outcome is handled on the main queue";
        run(10);
        ASSERT_FALSE(rec.statuses().isEmpty()) << r.what;
        // Statuses are recorded as "status:a:b" text, and the first one is the bridge's own
        // outcome for the request.
        EXPECT_EQ(rec.statuses().first(), QStringLiteral("%1:0:0").arg(r.status)) << r.what;
        EXPECT_EQ(status() == 1u, r.started) << r.what;
        EXPECT_EQ(user->CanUseTime, r.canUseTime) << r.what;
        if (r.started) {
            // 303 reached the observers before the SDK's own connecting status.
            EXPECT_EQ(rec.statuses().mid(0, 2), (QStringList{QStringLiteral("303:0:0"), QStringLiteral("1:0:0")}));
            run();
            helper.leaveMeetingWithCmd(1);
            run();
        }
    }
    // Not on the free plan: no time request.
    user->IsTrial = false;
    http.clear();
    helper.startMeetingWithInfo(record(1));
    // A non-trial user skips the request and goes straight to the SDK's connecting status.
    EXPECT_EQ(http.count(QStringLiteral("meeting/getCanUseTime")), 0);
    EXPECT_EQ(status(), 1u);
}

// The free-plan time: only a Code that reads as 0 gives a time; a real error code and a reply whose
// Code does not read (false and 0.4 among them) are refusals (300).
TEST_F(SdkBridgeMeeting, TheFreePlanTimeReadsItsCodeStrictly)
{
    user->IsTrial = true;
    signIn();
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        http.clear();
        rec.events.clear();
        user->CanUseTime = 77;
        helper.startMeetingWithInfo(record(1));
        // Every row offers 600 seconds, so CanUseTime shows whether the reply was taken.
        ASSERT_TRUE(http.reply(QStringLiteral("meeting/getCanUseTime"), row.reply({{"Data", 600}})));
        run(10);
        ASSERT_FALSE(rec.statuses().isEmpty());
        // Replies always arrive here, so no row gives 301; every kind other than Success is a
        // refusal.
        const unsigned int expected = row.kind == TestSupport::CodeRow::Success ? 303 : 300;
        EXPECT_EQ(rec.statuses().first(), QStringLiteral("%1:0:0").arg(expected));
        EXPECT_EQ(user->CanUseTime, row.kind == TestSupport::CodeRow::Success ? 600 : 77);
        if (row.kind == TestSupport::CodeRow::Success) {
            run();
            helper.leaveMeetingWithCmd(1);
            run();
        }
    }
}

// The first argument of record selects the action: 1 starts, 0 joins and 2 is neither, as the
// other tests use them.
TEST_F(SdkBridgeMeeting, StartUsesTheStartParameters)
{
    signIn();
    TRVMessageMeeting m = record(1);
    m.DisableVideo = true;
    helper.startMeetingWithInfo(m);
    EXPECT_EQ(status(), 1u);
    run();
    ASSERT_EQ(status(), 3u);
    // Property 5 carries the meeting number the start was made with.
    EXPECT_EQ(meeting()->getMeetingProperty(5), QStringLiteral("123456789"));
    const auto me = action()->getUserByUserID(TRVSDKHelper::fetchMyselfID());
    ASSERT_TRUE(me);
    EXPECT_EQ(me->getEmail(), QStringLiteral("ann@example.com"));
    // DisableVideo on the record leaves the own video off after starting.
    EXPECT_FALSE(me->isVideoOn());
    EXPECT_TRUE(me->isHost());
    EXPECT_TRUE(TRVSDKHelper::myselfIsHost());
}

// A join waits 200 ms before the SDK call, shown by status 1 being absent after 199 ms and present
// after one more.
TEST_F(SdkBridgeMeeting, JoinWaitsATwoHundredthAndKeepsTheUsersMuteSetting)
{
    authorize();
    VexoSDKSimMeeting sim;
    sim.password = QStringLiteral("pw");
    driver.registerMeeting(555000111, sim);
    VexoSDKAudioSetting *audio = sdk.getSettingService()->getAudioSetting();

    struct Row { const char *what; bool muteBefore; bool changeValue; };
    const Row rows[] = {{"mute-on-join off", false, true}, {"mute-on-join already on", true, false}};
    for (const Row &r : rows) {
        // The mute-on-join setting is set per row, and the helper's flags are set stale to prove
        // the join overwrites them.
        audio->enableMuteMicJoinVoip(r.muteBefore);
        helper.setIsChangeMuteMicJoinVoip(false);
        helper.setChangeMuteMicValue(!r.changeValue);  // left from an earlier join
        TRVMessageMeeting m = record(0, QStringLiteral("m-j"), QStringLiteral("555000111"));
        m.DisableAudio = true;
        m.Password = QStringLiteral("pw");
        helper.startMeetingWithInfo(m);
        // DisableAudio forces the SDK's mute-on-join on and records that it changed it, with
        // ChangeMuteMicValue true only when the setting was off before.
        EXPECT_TRUE(helper.isChangeMuteMicJoinVoip()) << r.what;
        EXPECT_EQ(helper.ChangeMuteMicValue(), r.changeValue) << r.what;
        // After the join the setting is on in both rows, whatever it was before.
        EXPECT_TRUE(audio->isMuteMicWhenJoinMeetingOn()) << r.what;
        run(199);
        EXPECT_NE(status(), 1u) << r.what;
        run(1);
        EXPECT_EQ(status(), 1u) << r.what;
        run();
        ASSERT_EQ(status(), 3u) << r.what;
        const auto me = action()->getUserByUserID(TRVSDKHelper::fetchMyselfID());
        ASSERT_TRUE(me);
        EXPECT_EQ(me->getUserName(), QStringLiteral("Ann"));
        EXPECT_TRUE(me->isAudioMuted());
        EXPECT_FALSE(TRVSDKHelper::myselfIsHost());
        // What the restore does afterwards: the opposite of the recorded value.
        EXPECT_EQ(!helper.ChangeMuteMicValue(), r.muteBefore ? true : false) << r.what;
        helper.leaveMeetingWithCmd(0);
        run();
    }
}

TEST_F(SdkBridgeMeeting, OtherActionsAndRunningMeetingsStartNothing)
{
    signIn();
    TRVMessageMeeting other = record(2, QStringLiteral("other"));
    helper.startMeetingWithInfo(other);
    run();
    // Action 2 starts nothing, yet the record still becomes the helper's meetingInfo.
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("other"));

    // Starting clears the manager's share flag, as the check after connecting shows.
    manager.setIsShare(true);
    helper.startMeetingWithInfo(record(1));
    run();
    ASSERT_EQ(status(), 3u);
    EXPECT_FALSE(manager.isShare());
    // A second start while connected only logs and keeps the first meeting's record.
    helper.startMeetingWithInfo(record(1, QStringLiteral("second"), QStringLiteral("999")));
    run();
    EXPECT_TRUE(log->has(QStringLiteral("you are already in a meeting")));
    EXPECT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("m-1"));
    EXPECT_TRUE(TRVSDKHelper::isInThisMeeting(record(1)));
    EXPECT_FALSE(TRVSDKHelper::isInThisMeeting(record(1, QStringLiteral("second"))));
}

TEST_F(SdkBridgeMeeting, LeaveIsQueued)
{
    // Leaving is queued: status stays 3 until one scheduler tick runs.
    startAsHost();
    helper.leaveMeetingWithCmd(0);
    EXPECT_EQ(status(), 3u);
    run(1);
    EXPECT_EQ(status(), 4u);
}

TEST_F(SdkBridgeMeeting, StatusThreeFillsOnlyEmptyIdsAndAlwaysTakesTheUuid)
{
    struct Row { const char *what; QString id; };
    // One row has no id and one keeps its own, to show status 3 fills only an empty id.
    const Row rows[] = {{"id empty", QString()}, {"id set", QStringLiteral("keep-id")}};
    signIn();
    for (const Row &r : rows) {
        TRVMessageMeeting m = record(1, r.id, QStringLiteral("123456789"));
        helper.startMeetingWithInfo(m);
        run(700);  // connected: status 3 handled
        ASSERT_EQ(status(), 3u) << r.what;
        const QString uuid = meeting()->getMeetingProperty(7);
        // Property 7 is the meeting's uuid, 36 characters long.
        ASSERT_EQ(uuid.size(), 36);
        const auto info = helper.meetingInfo();
        EXPECT_EQ(info->meetingUUID, uuid) << r.what;
        // An empty id is filled with the uuid; a set id is kept, while meetingUUID is always
        // overwritten.
        EXPECT_EQ(info->MeetingId(), r.id.isEmpty() ? uuid : r.id) << r.what;
        EXPECT_EQ(info->MeetingNo(), QStringLiteral("123456789")) << r.what;
        helper.leaveMeetingWithCmd(1);
        run();
    }
    // A record without a number gets the SDK's (property 5), its id stays.
    TRVMessageMeeting m = record(1, QStringLiteral("keep-id"), QStringLiteral("123456789"));
    // The record is seeded, its number blanked after connecting, and status 3 replayed by hand so
    // the number fill runs on an empty value.
    helper.setMeetingInfo(std::make_shared<TRVMessageMeeting>(m));
    helper.startMeetingWithInfo(m);
    run(700);
    helper.meetingInfo()->setMeetingNo(QString());
    helper.onMeetingStatusChange(3, 0, 0);
    EXPECT_EQ(helper.meetingInfo()->MeetingNo(), QStringLiteral("123456789"));
    EXPECT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("keep-id"));
}

TEST_F(SdkBridgeMeeting, StatusHandlingHidesButtonsSetsDelegatesAndCleansUp)
{
    signIn();
    VexoSDKMeetingConfiguration *config = meeting()->getMeetingConfiguration();
    // Buttons 13, 19 and 20 are hidden only when the queued handling runs, so they are still shown
    // right after the call.
    helper.onMeetingStatusChange(300, 0, 0);  // the bridge's own statuses hide too
    for (int type : {13, 19, 20})
        EXPECT_FALSE(config->isSDKButtonHidden(type)) << "queued";
    run(1);
    for (int type : {13, 19, 20})
        EXPECT_TRUE(config->isSDKButtonHidden(type)) << type;
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("300:0:0"));

    helper.startMeetingWithInfo(record(1));
    run();
    // After a start the helper is set as delegate of both the waiting room and the AS controller.
    EXPECT_EQ(meeting()->getWaitingRoomController()->delegate(), static_cast<VexoSDKWaitingRoomDelegate *>(&helper));
    EXPECT_EQ(meeting()->getASController()->delegate(), static_cast<VexoSDKASControllerDelegate *>(&helper));
    EXPECT_TRUE(config->isDisableToolbarInviteButtonClickOriginAction());

    // Status 6 with 12 as its second value marks the meeting locked, and the status still reaches
    // the observers.
    helper.onMeetingStatusChange(6, 12, 0);
    EXPECT_TRUE(helper.isMeetingLocked());
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("6:12:0"));
    helper.setIslive(true);
    helper.setMineUserId(5);
    // Puts an entry into the change dictionary so the cleanup on leaving can be seen emptying it.
    helper.userStatusChangeHandler({77}, 0, 1);
    EXPECT_FALSE(helper.userChangeDictionary().isEmpty());
    // Leaving resets the lock, live flag, own user id and change dictionary but keeps the meeting
    // record.
    helper.leaveMeetingWithCmd(0);
    run();
    EXPECT_EQ(status(), 7u);
    EXPECT_FALSE(helper.isMeetingLocked());
    EXPECT_FALSE(helper.islive());
    EXPECT_EQ(helper.mineUserId(), 0);
    EXPECT_TRUE(helper.userChangeDictionary().isEmpty());
    EXPECT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("m-1")) << "kept after the end";
}

TEST_F(SdkBridgeMeeting, HostWithSubtitlesOpenClosesThemOneSecondAfterEntering)
{
    signIn();
    TRVMessageMeeting m = record(1);
    m.SubtitleAndSummary.OpenSummary = true;
    helper.startMeetingWithInfo(m);
    // At 600 ms the host is connected; the close request follows exactly 1000 ms later, not at
    // 999.
    run(600);
    ASSERT_EQ(status(), 3u);
    run(999);
    EXPECT_EQ(http.count(QStringLiteral("meeting/closeSubtitleAndSummary")), 0);
    run(1);
    ASSERT_EQ(http.count(QStringLiteral("meeting/closeSubtitleAndSummary")), 1);
    // The close request's body holds only the meeting's id.
    EXPECT_EQ(http.of(QStringLiteral("meeting/closeSubtitleAndSummary"))[0].body,
              (QVariantMap{{QStringLiteral("MeetingId"), QStringLiteral("m-1")}}));

    // A participant (role 0) closes nothing.
    helper.leaveMeetingWithCmd(1);
    run();
    http.clear();
    TRVMessageMeeting j = record(0, QStringLiteral("m-2"), QStringLiteral("555000111"));
    j.SubtitleAndSummary.OpenSubtitle = true;
    // A joined participant with subtitles open sends no close request even after 2 seconds.
    joinAsParticipant(j);
    run(2000);
    EXPECT_EQ(http.count(QStringLiteral("meeting/closeSubtitleAndSummary")), 0);
}
