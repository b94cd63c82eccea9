// Participant events, the batched status reports, the host change and the participant queries.

#include "BridgeTestSupport.h"
#include "ReplyCodes.h"

#include "platform/NotificationCenter.h"

using namespace BridgeTest;

namespace {

class SdkBridgeParticipants : public BridgeFixture
{
};

// Builds one report entry "eventType,id,,bits" with an empty third field; entry(2, 7, 0) is
// "2,7,,0".
QString entry(int eventType, unsigned int id, int bits) { return QStringLiteral("%1,%2,,%3").arg(eventType).arg(id).arg(bits); }

}  // namespace

TEST_F(SdkBridgeParticipants, JoinMuteVideoAndLeaveGiveOneBatchPerWindow)
{
    startAsHost();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    const unsigned int bob = driver.addParticipant(QStringLiteral("Bob"), true, false);
    // The join reaches the observers within 100 ms and sets the helper's isStaring flag.
    run(100);
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("join:%1").arg(bob)});
    EXPECT_TRUE(helper.isStaring());
    // The window runs 0.5 s from the first change: after 100 + 399 ms nothing is sent, at 500 ms
    // one report goes out.
    run(399);  // the window runs 0.5 s from the first change
    EXPECT_TRUE(reports().isEmpty());
    run(1);
    ASSERT_EQ(reports(), QStringList{entry(1, bob, 0)});
    // The report is the only request so far, so sent[0] carries its body with the meeting's id,
    // number, uuid, own id and token.
    const QVariantMap body = http.sent[0].body;
    EXPECT_EQ(body.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-1"));
    EXPECT_EQ(body.value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("123456789"));
    EXPECT_EQ(body.value(QStringLiteral("MeetingUUId")).toString(), meeting()->getMeetingProperty(7));
    EXPECT_EQ(body.value(QStringLiteral("KQUserId")).toLongLong(), qint64(me));
    EXPECT_EQ(body.value(QStringLiteral("Token")).toString(), QStringLiteral("tok-1"));
    EXPECT_EQ(body.value(QStringLiteral("MeetingType")).toLongLong(), 0);

    // Two audio changes within the window: one entry, bits read when sent.
    http.clear();
    // Mute, unmute and video changes inside one window collapse to one entry for Bob, holding the
    // last event type and the bits read when the window closes.
    driver.setAudioMuted(bob, false);
    run(100);
    driver.setAudioMuted(bob, true);
    run(100);
    driver.setVideoOn(bob, true);  // a later event of the same participant replaces the earlier
    run(1000);
    EXPECT_EQ(reports(), QStringList{entry(4, bob, 4)});

    // Leaving: the SDK no longer knows the participant, bits 0.
    http.clear();
    driver.removeParticipant(bob);
    run(1000);
    EXPECT_EQ(reports(), QStringList{entry(2, bob, 0)});
    // A leaving participant is added to leftUsers, removed from the record's participantSet and
    // announced to the observers.
    EXPECT_TRUE(helper.leftUsers().contains(bob));
    EXPECT_FALSE(helper.meetingInfo()->participantSet.contains(bob));
    EXPECT_TRUE(rec.events.contains(QStringLiteral("left:%1").arg(bob)));
}

// 450 changed ids are split into requests of 200, 200 and 50 entries.
TEST_F(SdkBridgeParticipants, LargeBatchesAreSentInChunksOfTwoHundred)
{
    startAsHost();
    QList<unsigned int> ids;
    for (unsigned int i = 1; i <= 450; ++i)
        ids << i;
    helper.userStatusChangeHandler(ids, 0, 1);
    EXPECT_EQ(helper.userChangeDictionary().size(), 450);
    run(1000);
    const auto sent = http.of(QStringLiteral("message/reportMeetingUserStatus"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body.value(QStringLiteral("Users")).toList().size(), 200);
    EXPECT_EQ(sent[1].body.value(QStringLiteral("Users")).toList().size(), 200);
    EXPECT_EQ(sent[2].body.value(QStringLiteral("Users")).toList().size(), 50);
    // The dictionary is emptied once the batch is sent.
    EXPECT_TRUE(helper.userChangeDictionary().isEmpty());
}

TEST_F(SdkBridgeParticipants, ABigBatchGoesOutOneChunkPerEventLoopTurnWithSummarisedLogLines)
{
    startAsHost();
    // Each report and a task queued at the first one, in the order they happen: the task runs
    // between the first and second chunk only if each chunk has its own turn.
    QStringList order;
    // Wraps the poster to note how many entries are still queued at each report and, at the first,
    // queue a task; then it forwards to the fake http unchanged.
    helper.setPoster([&](const QString &path, const QVariantMap &body, TRVSDKHelper::PostSuccess ok,
                         TRVSDKHelper::PostFailure fail) {
        if (path == QLatin1String("message/reportMeetingUserStatus")) {
            // After the first chunk of 200 is taken from 450, the count is 250.
            order << QStringLiteral("report %1 left").arg(helper.queuedReportEntries());
            if (order.size() == 1)
                Scheduler::instance().async([&order] { order << QStringLiteral("other task"); });
        }
        http.post(path, body, std::move(ok), std::move(fail));
    });
    // A crowd of 450 the SDK no longer knows leaves in one callback.
    QList<unsigned int> ids;
    for (unsigned int i = 1; i <= 450; ++i)
        ids << i;
    helper.onUserLeft(ids);
    run(1000);
    // The queued task runs between the first and second chunk, so each chunk is sent in its own
    // event loop turn; the last report finds the queue empty.
    EXPECT_EQ(order, (QStringList{QStringLiteral("report 250 left"), QStringLiteral("other task"),
                                  QStringLiteral("report 50 left"), QStringLiteral("report 0 left")}));
    QStringList all;
    // Each request's text holds its entries separated by spaces, so splitting recovers all 450
    // entries.
    for (const QString &r : reports())
        all << r.split(QLatin1Char(' '));
    EXPECT_EQ(all.size(), 450);
    // A participant unknown to the SDK still gets a leave entry with bits 0, the last id included.
    EXPECT_TRUE(all.contains(QStringLiteral("2,450,,0")));

    // One line per chunk for the unknown users, and the callback's id list summarised.
    QStringList unknownLines, leftLines;
    // Log lines are collected by their fixed text, one kind per chunk and one kind for the
    // callback.
    for (const QString &l : log->lines) {
        if (l.contains(QStringLiteral("获取用户信息失败")))
            unknownLines << l;
        if (l.contains(QStringLiteral("onUserLeft:")))
            leftLines << l;
    }
    ASSERT_EQ(unknownLines.size(), 3);
    // The last chunk's line lists the 50 ids after "userId=".
    EXPECT_EQ(unknownLines.last().section(QStringLiteral("userId="), 1).split(QLatin1Char(',')).size(), 50);
    ASSERT_EQ(leftLines.size(), 1);
    // The callback's 450 ids are cut to the first 20 followed by the count.
    EXPECT_TRUE(leftLines[0].endsWith(QStringLiteral("onUserLeft:(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, "
                                                     "17, 18, 19, 20, ... 450 ids in all)")))
        << leftLines[0].toStdString();
}

TEST_F(SdkBridgeParticipants, TheReportRuleIsTakenOnceWhenTheWindowCloses)
{
    // The host's id is below the own id, so once Bob joins with a larger id the own id is in the
    // middle.
    joinAsParticipant();  // the host's id is below the own one
    const unsigned int bob = driver.addParticipant(QStringLiteral("Bob"));
    run(1000);
    // The own id sat between the others when the window closed: nothing is sent.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(helper.userChangeDictionary().isEmpty());
    // The dropped change is logged with its count, and the dictionary is cleared though nothing
    // was sent.
    EXPECT_TRUE(log->has(QStringLiteral("onUserStatusChange: 1 changes not reported")));

    // Changes seen while the own id was in the middle are sent when, at the window's end, it is
    // the largest again.
    const unsigned int carol = driver.addParticipant(QStringLiteral("Carol"));
    run(100);
    driver.setAudioMuted(carol, true);
    driver.removeParticipant(bob);
    run(100);
    driver.removeParticipant(carol);
    run(1000);
    EXPECT_EQ(reports(), QStringList{entry(2, bob, 0) + QLatin1Char(' ') + entry(2, carol, 0)});
}

TEST_F(SdkBridgeParticipants, AClientBetweenTheSmallestAndLargestIdSendsNoReport)
{
    joinAsParticipant();
    const unsigned int bob = driver.addParticipant(QStringLiteral("Bob"));
    run(100);
    // getUserIDAndMM gives the own, smallest and largest ids; here the own id lies strictly
    // between the other two.
    const QVariantMap mm = helper.getUserIDAndMM();
    EXPECT_LT(mm.value(QStringLiteral("MinID")).toUInt(), mm.value(QStringLiteral("MyselfID")).toUInt());
    EXPECT_GT(mm.value(QStringLiteral("MaxID")).toUInt(), mm.value(QStringLiteral("MyselfID")).toUInt());
    EXPECT_FALSE(helper.isReportUserStatus());
    driver.setAudioMuted(bob, true);
    driver.setVideoOn(bob, true);
    run(2000);
    EXPECT_TRUE(reports().isEmpty());
    // Observers still receive each event though no report is sent.
    EXPECT_EQ(rec.events, (QStringList{QStringLiteral("join:%1").arg(bob), QStringLiteral("audio:%1").arg(bob),
                                       QStringLiteral("video:1:%1").arg(bob)}));
    // The largest id reports again once the middle ends.
    driver.removeParticipant(bob);
    run(100);
    // Once Bob leaves the own id is largest again and reporting resumes.
    EXPECT_TRUE(helper.isReportUserStatus());
}

TEST_F(SdkBridgeParticipants, KnownIdsForwardAnEmptyJoinButRoomSystemsAreReportedEachTime)
{
    startAsHost();
    const unsigned int room = driver.addH323Participant(QStringLiteral("HD_Room 7"));
    const unsigned int cloud = driver.addParticipant(QStringLiteral("Cloud KORD_Hall"));
    run(1000);
    // Both the H.323 participant and the cloud participant each get one hdAttendeeJoin request.
    ASSERT_EQ(http.count(QStringLiteral("message/hdAttendeeJoin")), 2);
    EXPECT_EQ(http.of(QStringLiteral("message/hdAttendeeJoin"))[0].body,
              (QVariantMap{{QStringLiteral("Name"), QStringLiteral("HD_Room 7")}, {QStringLiteral("KqId"), room},
                           {QStringLiteral("MeetingId"), QStringLiteral("m-1")}}));
    rec.events.clear();
    http.clear();
    // Joining ids already known forwards one join event without ids and records no change.
    helper.onUserJoin({room, cloud});
    EXPECT_EQ(rec.events, QStringList{QStringLiteral("join:")});
    EXPECT_TRUE(helper.userChangeDictionary().isEmpty());
    // The count is taken after the clear, so both room systems are reported again on the repeated
    // join.
    EXPECT_EQ(http.count(QStringLiteral("message/hdAttendeeJoin")), 2);
}

TEST_F(SdkBridgeParticipants, EntryBitsAndTexts)
{
    startAsHost();
    const unsigned int p = driver.addParticipant(QStringLiteral("Pia"));
    run(100);
    driver.takeHost(p);
    driver.setAudioMuted(p, true);
    driver.setVideoOn(p, true);
    run(100);
    manager.setIsShare(true);
    manager.setVexoId(p);
    struct Row { const char *what; unsigned int id; int eventType; QString text; };
    const Row rows[] = {
        {"host, muted, video, sharer", p, 4, entry(4, p, 13)},
        {"own: unmuted, video off", TRVSDKHelper::fetchMyselfID(), 3, entry(3, TRVSDKHelper::fetchMyselfID(), 2)},
        {"unknown id", 7, 2, QStringLiteral("2,7,,0")},
        {"id 0 without bits", 0, 1, QString()},
        {"large id stays unsigned", 3000000000u, 1, QStringLiteral("1,3000000000,,0")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(helper.reportUserEventValue(r.id, r.eventType), r.text) << r.what;
    manager.setIsShare(false);
    // Without sharing the same participant's bits drop from 13 to 5.
    EXPECT_EQ(helper.reportUserEventValue(p, 4), entry(4, p, 5));
}

TEST_F(SdkBridgeParticipants, ReporterQueriesAndJsonHelper)
{
    // Before any meeting the ids are 0 and fetchMinID keeps its start value of 100000000.
    EXPECT_EQ(helper.getUserIDAndMM(), (QVariantMap{{QStringLiteral("MyselfID"), 0}, {QStringLiteral("MinID"), 0},
                                                    {QStringLiteral("MaxID"), 0}}));
    EXPECT_EQ(TRVSDKHelper::fetchMinID(), 100000000u);
    EXPECT_EQ(TRVSDKHelper::fetchMaxID(), 0u);
    EXPECT_EQ(TRVSDKHelper::fetchMyselfID(), 0u);
    EXPECT_FALSE(TRVSDKHelper::myselfIsHost());
    EXPECT_TRUE(TRVSDKHelper::isReportMeetingStatus());

    struct Row { unsigned int maxId, minId, own; bool report; };
    // An own id equal to the smallest or largest reports, one strictly between does not; a largest
    // of 0, an own id of 0 or a smallest still at 100000000 also reports, e.g. 9, 5, 6 is false.
    const Row rows[] = {{9, 5, 5, true}, {9, 5, 6, false}, {9, 5, 9, true}, {0, 5, 6, true}, {9, 5, 0, true}, {9, 100000000, 6, true}};
    for (const Row &r : rows)
        EXPECT_EQ(TRVSDKHelper::isReportMeetingStatus(r.maxId, r.minId, r.own), r.report) << r.own;

    // Both an empty text and malformed JSON give no map, and the malformed one is logged.
    EXPECT_FALSE(TRVSDKHelper::dictionaryWithJsonString(QString()));
    EXPECT_FALSE(TRVSDKHelper::dictionaryWithJsonString(QStringLiteral("{bad")));
    EXPECT_TRUE(log->has(QStringLiteral("json解析失败：")));
    const auto map = TRVSDKHelper::dictionaryWithJsonString(QStringLiteral("{\"a\":1}"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value(QStringLiteral("a")).toInt(), 1);
}

TEST_F(SdkBridgeParticipants, TakingHostSendsTheThreeRequestsAndAlwaysPostsTheNotice)
{
    int notices = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("hostChangeHandle"), [&](const Notification &) { ++notices; }, &context);
    TRVMessageMeeting m = record(0, QStringLiteral("m-2"), QStringLiteral("555000111"));
    m.SubtitleAndSummary.OpenSubtitle = true;
    joinAsParticipant(m);
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    VexoSDKMeetingConfiguration *config = meeting()->getMeetingConfiguration();
    // Taking host as a participant disables the custom live stream action and sends meeting/get,
    // message/hostChange and the subtitle close, in that order.
    ASSERT_TRUE(driver.takeHost(me));
    run(100);
    EXPECT_TRUE(rec.events.contains(QStringLiteral("host:%1").arg(me)));
    EXPECT_TRUE(config->isDisableCustomLiveStreamAction());
    EXPECT_EQ(http.paths(), (QStringList{QStringLiteral("meeting/get"), QStringLiteral("message/hostChange"),
                                         QStringLiteral("meeting/closeSubtitleAndSummary")}));
    // meeting/get carries the id and token, while hostChange carries only the id.
    EXPECT_EQ(http.sent[0].body, (QVariantMap{{QStringLiteral("Id"), QStringLiteral("m-2")}, {QStringLiteral("Token"), QStringLiteral("tok-1")}}));
    EXPECT_EQ(http.sent[1].body, (QVariantMap{{QStringLiteral("Id"), QStringLiteral("m-2")}}));
    EXPECT_EQ(notices, 1);

    // The meeting record takes WithLive from the service's answer; a refusal changes nothing.
    EXPECT_FALSE(helper.meetingInfo()->WithLive);
    // A Code 0 reply with WithLive true sets it on the record and leaves its id unchanged.
    http.reply(QStringLiteral("meeting/get"), {{QStringLiteral("Code"), 0},
                                               {QStringLiteral("Data"), QVariantMap{{QStringLiteral("WithLive"), true}}}});
    EXPECT_TRUE(helper.meetingInfo()->WithLive);
    EXPECT_EQ(helper.meetingInfo()->MeetingId(), QStringLiteral("m-2"));

    // Another participant takes host: the notice only.
    http.clear();
    const unsigned int bob = driver.addParticipant(QStringLiteral("Bob"));
    // The join's report is sent and cleared first, so the later check sees only what the host
    // change sends.
    run(1000);
    http.clear();
    driver.takeHost(bob);
    run(100);
    // Another participant taking host sends no request but still posts the notice.
    EXPECT_TRUE(http.sent.empty());
    EXPECT_EQ(notices, 2);
}

// The meeting's record takes the fetched "WithLive" only from a reply whose Code reads as 0.
TEST_F(SdkBridgeParticipants, OnlyTheCodeZeroOfTheMeetingReplyIsTaken)
{
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        // Each row gets a fresh record with WithLive false, and getMeetingInfo sends the
        // meeting/get that the row answers.
        auto current = std::make_shared<TRVMessageMeeting>();
        current->setMeetingId(QStringLiteral("m-1"));
        current->WithLive = false;
        helper.setMeetingInfo(current);
        helper.getMeetingInfo();
        ASSERT_TRUE(http.reply(QStringLiteral("meeting/get"), row.reply({{"Data", QJsonObject{{"Id", "m-1"}, {"WithLive", true}}}})));
        EXPECT_EQ(current->WithLive, row.kind == TestSupport::CodeRow::Success);
    }
    // Clears the record set by the loop so it does not stay on the helper.
    helper.setMeetingInfo(nullptr);
}

TEST_F(SdkBridgeParticipants, EachFailedReportIsLoggedAndTheNextBatchIsSent)
{
    startAsHost();
    const unsigned int bob = driver.addParticipant(QStringLiteral("Bob"));
    run(1000);
    // The failure's code, -1005, appears in the logged line.
    ASSERT_TRUE(http.fail(QStringLiteral("message/reportMeetingUserStatus"), -1005));
    EXPECT_TRUE(log->has(QStringLiteral("reportMeetingUserStatus请求错误:-1005")));
    http.clear();
    driver.setAudioMuted(bob, true);
    run(1000);
    // The dictionary was emptied when the failed batch was sent, so the next batch holds only the
    // later mute.
    EXPECT_EQ(reports(), QStringList{entry(3, bob, 0)});  // only the change after the failure
    ASSERT_TRUE(http.reply(QStringLiteral("message/reportMeetingUserStatus"), {{QStringLiteral("Code"), 0}}));
    EXPECT_TRUE(log->has(QStringLiteral("reportMeetingUserStatus请求成功:")));
}

TEST_F(SdkBridgeParticipants, SubtitleRequestsAndOtherCallbacks)
{
    startAsHost();
    helper.closeSubtitles();
    helper.closeSummary();
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[0].path, QStringLiteral("meeting/subtitleSettings"));
    // Both settings requests send their flag as the text "false", not a boolean.
    EXPECT_EQ(http.sent[0].body.value(QStringLiteral("OpenSubtitle")).toString(), QStringLiteral("false"));
    EXPECT_EQ(http.sent[1].path, QStringLiteral("meeting/summarySettings"));
    EXPECT_EQ(http.sent[1].body.value(QStringLiteral("OpenSummary")).toString(), QStringLiteral("false"));

    // Share changes are recorded with event type 5 under the given id.
    helper.userStatusChangeHandler1(42, 5);
    EXPECT_EQ(helper.userChangeDictionary().value(QStringLiteral("42")).value(QStringLiteral("EventType")).toInt(), 5);
    EXPECT_EQ(helper.userChangeDictionary().value(QStringLiteral("42")).value(QStringLiteral("type")).toInt(), 2);
    // Nothing is recorded for an empty list.
    helper.userStatusChangeHandler({}, 2, 3);
    EXPECT_EQ(helper.userChangeDictionary().size(), 1);
}
