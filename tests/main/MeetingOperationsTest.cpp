// The meeting operations of the script bridge as a page calls them, on the real SDK bridge over
// the SDK stand-in: JoinMeeting (refusals, the record's own fields, the join-setting alignment,
// recent meetings), the in-meeting operations bare and with arguments against the stand-in's call
// log, and local recordings.

#include "BridgeFixture.h"
#include "LogCapture.h"
#include "SdkStandIn.h"

#include "main/TRVMainViewController.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "uikit/CTToast.h"
#include "web/ScriptText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString meetingJson(const QJsonObject &extra = {})
{
    QJsonObject o{{QStringLiteral("MeetingId"), QStringLiteral("m-9")},
                  {QStringLiteral("MeetingNo"), QStringLiteral("987654321")},
                  {QStringLiteral("OwnerId"), QStringLiteral("other")},
                  {QStringLiteral("meetingTopicKey"), QStringLiteral("Weekly sync")}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TRVMessageMeeting record(const QString &topic, const QString &no, qint64 type = 0, const QString &hd = QString())
{
    TRVMessageMeeting m;
    m.meetingTopicKey = topic;
    m.setMeetingNo(no);
    m.MeetingType = type;
    m.originalHDNo = hd;
    return m;
}

QStringList numbers(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &v : list)
        out << v.toMap().value(QStringLiteral("MeetingNo")).toString();
    return out;
}

}  // namespace

class MeetingOperationsTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        make();
        show(QString());
    }
    void join(const QString &json) { js(QStringLiteral("app.JoinMeeting(%1)").arg(ScriptText::literal(json))); }
    int calls(const char *name) const { return sdk.driver.callLog().count(QLatin1String(name)); }

    SdkStandIn sdk;
};

TEST_F(MeetingOperationsTest, JoinMeetingIsRefusedBeforeTheSdkSignInAndForTextThatIsNoRecord)
{
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(false);
    join(meetingJson());
    EXPECT_EQ(sdk.helper.meetingInfo(), nullptr);
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
    auto before = std::make_shared<TRVMessageMeeting>();
    sdk.helper.setMeetingInfo(before);
    for (const QString &bad : {QString(), QStringLiteral("not json"), QStringLiteral("[1,2]"), QStringLiteral("\"text\"")})
        join(bad);
    js(QStringLiteral("app.JoinMeeting()"));
    EXPECT_EQ(sdk.helper.meetingInfo(), before);  // nothing started, the current meeting kept
    EXPECT_EQ(calls("startMeeting") + calls("joinMeeting"), 0);
}

TEST_F(MeetingOperationsTest, JoinMeetingSetsTheRecordUpAndStartsIt)
{
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    sdk.helper.setVoiceMeetingId(QStringLiteral("voice-1"));
    join(meetingJson({{QStringLiteral("OwnerId"), QStringLiteral("100001")},
                      {QStringLiteral("IsLive"), true},
                      {QStringLiteral("createLiveFailed"), true}}));
    const auto m = sdk.helper.meetingInfo();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Action, 1u);  // the owner starts it
    EXPECT_FALSE(m->IsLive);   // the live start failed
    EXPECT_FALSE(m->WithLive);
    EXPECT_TRUE(sdk.sdk.getMeetingService()->getMeetingConfiguration()->isDisableCustomLiveStreamAction());
    EXPECT_TRUE(sdk.helper.voiceMeetingId().isEmpty());
    // The toast comes 1 s later (without a main window the kit only logs its attempt).
    auto toastAttempts = [&] { return log->lines().filter(QStringLiteral("parentWidth:")).size(); };
    EXPECT_EQ(toastAttempts(), 0);
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(toastAttempts(), 1);

    join(meetingJson({{QStringLiteral("IsLive"), true}}));
    EXPECT_EQ(sdk.helper.meetingInfo()->Action, 0u);  // somebody else's: joins
    EXPECT_TRUE(sdk.helper.meetingInfo()->WithLive);
}

TEST_F(MeetingOperationsTest, JoinSettingsFollowTheRecord)
{
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
    // The SDK signed in: a start it refused would put the settings back at once (nothing starts).
    // The first case's start is still connecting for the later ones (virtual time stands), so they
    // start nothing and keep their switch for that meeting's statuses.
    sdk.helper.authorizeSDK();
    TestSupport::scheduler().advance(1000);
    ASSERT_EQ(sdk.helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
    TestSupport::scheduler().advance(1000);
    struct Case { const char *from; bool disableAudio, muteBefore, muteAfter, audioFlag; bool disableVideo, offBefore, offAfter, videoFlag; };
    const Case cases[] = {
        {"2", false, false, false, false, true, false, false, false},  // not from a room: video untouched
        {"2", true, false, true, true, false, true, true, false},
        {"2", true, true, true, true, false, false, false, false},
        {"1", true, false, false, false, true, false, true, true},
        {"1", false, true, false, true, false, true, false, true},
        {"1", false, false, false, true, false, false, false, false},
    };
    auto *settings = sdk.sdk.getSettingService();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.disableAudio ? " audio-off" : " audio-on") + (c.disableVideo ? " video-off" : " video-on"));
        settings->getAudioSetting()->enableMuteMicJoinVoip(c.muteBefore);
        settings->getVideoSetting()->disableVideoJoinMeeting(c.offBefore);
        sdk.helper.setIsChangeMuteMicJoinVoip(false);
        sdk.helper.setIsChangeVideoJoinVoip(false);
        // As the owner: the start path (a join applies DisableAudio itself, in the SDK bridge).
        join(meetingJson({{QStringLiteral("OwnerId"), QStringLiteral("100001")},
                          {QStringLiteral("FromType"), QLatin1String(c.from)},
                          {QStringLiteral("DisableAudio"), c.disableAudio},
                          {QStringLiteral("DisableVideo"), c.disableVideo}}));
        EXPECT_EQ(settings->getAudioSetting()->isMuteMicWhenJoinMeetingOn(), c.muteAfter);
        EXPECT_EQ(sdk.helper.isChangeMuteMicJoinVoip(), c.audioFlag);
        EXPECT_EQ(settings->getVideoSetting()->isMuteMyVideoWhenJoinMeetingOn(), c.offAfter);
        EXPECT_EQ(sdk.helper.isChangeVideoJoinVoip(), c.videoFlag);
    }
    sdk.helper.leaveMeetingWithCmd(0);
    TestSupport::scheduler().advance(5000);
}

TEST_F(MeetingOperationsTest, AfterEveryJoinTheUsersOwnJoinSettingsAreBack)
{
    // The whole way: the page's JoinMeeting (or a join from outside the pages), the bridge's
    // start and join steps on the stand-in, and the main view's restore on the statuses the
    // bridge hands it. Whoever switched a setting for the meeting, the user's own is back after.
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
    TRVLoginManager::sharedManager().setHasToken(true);
    TestSupport::FakePoster viewHttp;
    TRVMainViewController::setPoster([&viewHttp](const QString &path, const QVariantMap &body, TRVMainViewController::PostSuccess ok,
                                                 TRVMainViewController::PostFailure fail) {
        viewHttp.post(path, body, std::move(ok), std::move(fail));
    });
    auto *vc = new TRVMainViewController;
    vc->setAttribute(Qt::WA_DontShowOnScreen);
    sdk.helper.addSDKMeetingStatusObserver(vc);
    sdk.helper.authorizeSDK();
    TestSupport::scheduler().advance(1000);
    ASSERT_EQ(sdk.helper.sdkLoginWithEmail(QStringLiteral("demo.user@example.com"), QStringLiteral("im"), false), 0);
    TestSupport::scheduler().advance(1000);

    struct Kind { const char *what; bool page; bool owner; const char *from; bool disableAudio, disableVideo; };
    const Kind kinds[] = {
        {"page join as a participant, audio off", true, false, "2", true, false},
        {"page join as a participant, audio off, video off", true, false, "2", true, true},
        {"page join from a room, audio on, video off", true, false, "1", false, true},
        {"page join from a room, audio off, video on", true, false, "1", true, false},
        {"page start as the owner, audio off", true, true, "2", true, false},
        {"page start from a room as the owner, audio on, video off", true, true, "1", false, true},
        {"join from outside the pages (link, invitation), audio off", false, false, "2", true, false},
    };
    VexoSDKAudioSetting *audio = sdk.sdk.getSettingService()->getAudioSetting();
    VexoSDKVideoSetting *video = sdk.sdk.getSettingService()->getVideoSetting();
    auto status = [&] { return sdk.sdk.getMeetingService()->getMeetingStatus(); };
    // The user's own settings of a round (bit 0: mute-on-join, bit 1: video-off-on-join) set, and
    // the round's name.
    auto ownSettings = [&](const char *what, int before) {
        const bool muteBefore = before & 1, videoOffBefore = before & 2;
        audio->enableMuteMicJoinVoip(muteBefore);
        video->disableVideoJoinMeeting(videoOffBefore);
        return std::string(what) + (muteBefore ? ", mute-on-join on" : ", mute-on-join off") +
               (videoOffBefore ? ", video-off-on-join on" : ", video-off-on-join off");
    };
    for (const Kind &k : kinds) {
        for (int before = 0; before < 4; ++before) {
            const bool muteBefore = before & 1, videoOffBefore = before & 2;
            SCOPED_TRACE(ownSettings(k.what, before));
            if (k.page) {
                join(meetingJson({{QStringLiteral("OwnerId"), k.owner ? QStringLiteral("100001") : QStringLiteral("other")},
                                  {QStringLiteral("FromType"), QLatin1String(k.from)},
                                  {QStringLiteral("DisableAudio"), k.disableAudio},
                                  {QStringLiteral("DisableVideo"), k.disableVideo}}));
            } else {
                TRVMessageMeeting m;
                m.Action = 0;
                m.setMeetingId(QStringLiteral("m-9"));
                m.setMeetingNo(QStringLiteral("987654321"));
                m.FromType = QLatin1String(k.from);
                m.DisableAudio = k.disableAudio;
                m.DisableVideo = k.disableVideo;
                sdk.helper.startMeetingWithInfo(m);
            }
            TestSupport::scheduler().advance(5000);
            ASSERT_EQ(status(), 3u);
            EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
            EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), videoOffBefore);
            sdk.helper.leaveMeetingWithCmd(0);
            TestSupport::scheduler().advance(5000);
            ASSERT_NE(status(), 3u);
            EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
            EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), videoOffBefore);
        }
    }
    // Joins that end before any meeting starts, or that the booking check lets through: no status
    // of the meeting restores these, the join's own end does.
    struct End { const char *what; bool owner; const char *from; const char *number; bool booked; const char *answer; bool starts; };
    const End ends[] = {
        {"booked, refused", false, "2", "987654321", true, R"({"Code":2001,"Message":"Not yet"})", false},
        {"booked, refused from a room", false, "1", "987654321", true, R"({"Code":2001,"Message":"Not yet"})", false},
        {"booked, only its owner may start it", false, "2", "987654321", true, R"({"Code":6017,"Message":"Owner only"})", false},
        {"booked, check unreadable", false, "2", "987654321", true, R"({"Code":null})", false},
        {"booked, check failed in transport: starts anyway", false, "2", "987654321", true, nullptr, true},
        {"join the SDK refuses at once", false, "2", "0", false, nullptr, false},
        {"start the SDK refuses at once", true, "1", "0", false, nullptr, false},
    };
    auto &canJoin = sdk.http;
    const QString canJoinPath = QStringLiteral("meeting/canJoinMeeting");
    for (const End &e : ends) {
        for (int before = 0; before < 4; ++before) {
            const bool muteBefore = before & 1, videoOffBefore = before & 2;
            SCOPED_TRACE(ownSettings(e.what, before));
            join(meetingJson({{QStringLiteral("OwnerId"), e.owner ? QStringLiteral("100001") : QStringLiteral("other")},
                              {QStringLiteral("MeetingNo"), QLatin1String(e.number)},
                              {QStringLiteral("OrderMode"), e.booked ? 1 : 0},
                              {QStringLiteral("FromType"), QLatin1String(e.from)},
                              {QStringLiteral("DisableAudio"), true},
                              {QStringLiteral("DisableVideo"), !videoOffBefore}}));
            ASSERT_EQ(sdk.helper.meetingInfo()->MeetingNo(), QLatin1String(e.number));  // the record was taken
            if (e.booked && e.answer) {
                ASSERT_TRUE(canJoin.reply(canJoinPath, QJsonDocument::fromJson(e.answer).toVariant().toMap()));
            } else if (e.booked) {
                ASSERT_TRUE(canJoin.fail(canJoinPath));
            }
            TestSupport::scheduler().advance(5000);
            ASSERT_EQ(status() == 3u, e.starts);
            EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
            EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), videoOffBefore);
            EXPECT_FALSE(sdk.helper.isChangeMuteMicJoinVoip());
            EXPECT_FALSE(sdk.helper.isChangeVideoJoinVoip());
            if (e.starts) {
                sdk.helper.leaveMeetingWithCmd(0);
                TestSupport::scheduler().advance(5000);
                ASSERT_NE(status(), 3u);
                EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
                EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), videoOffBefore);
            }
        }
    }
    // A booked join refused, then tried again while the first one's mute-on-join put-back
    // (TRVSDKHelper::kRestoreMicMs) is still pending, or after it ran: the second join takes the
    // user's own value, not the first one's switch. A second refusal leaves the user's own; a
    // second join that goes ahead keeps the switch until its meeting has read it (the stand-in
    // connects in 1.5 s here, so the first put-back would fall inside the join) and restores
    // the user's own after it.
    struct Retry { const char *what; qint64 afterMs; bool secondStarts; };
    const Retry retries[] = {
        {"refused, again after 500 ms, refused", 500, false},
        {"refused, again after 1000 ms, refused", 1000, false},
        {"refused, again after 5000 ms, refused", 5000, false},
        {"refused, again after 500 ms, goes ahead", 500, true},
        {"refused, again after 1000 ms, goes ahead", 1000, true},
        {"refused, again after 5000 ms, goes ahead", 5000, true},
    };
    const qint64 connectDelayMs = sdk.driver.script().connectDelayMs;
    sdk.driver.script().connectDelayMs = 1500;
    audio->enableAutoJoinVoip(true);
    const QString bookedJoin = meetingJson({{QStringLiteral("OrderMode"), 1},
                                            {QStringLiteral("FromType"), QStringLiteral("2")},
                                            {QStringLiteral("DisableAudio"), true}});
    const QVariantMap refused = QJsonDocument::fromJson(R"({"Code":2001,"Message":"Not yet"})").toVariant().toMap();
    const QVariantMap goAhead = QJsonDocument::fromJson(R"({"Code":0})").toVariant().toMap();
    for (const Retry &r : retries) {
        for (const bool muteBefore : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (muteBefore ? ", mute-on-join on" : ", mute-on-join off"));
            audio->enableMuteMicJoinVoip(muteBefore);
            join(bookedJoin);
            ASSERT_TRUE(canJoin.reply(canJoinPath, refused));
            TestSupport::scheduler().advance(r.afterMs);
            join(bookedJoin);
            ASSERT_TRUE(canJoin.reply(canJoinPath, r.secondStarts ? goAhead : refused));
            TestSupport::scheduler().advance(5000);
            ASSERT_EQ(status() == 3u, r.secondStarts);
            if (r.secondStarts) {
                // The meeting read the join's switch: the microphone came in muted.
                const VexoSDKUserInfoPtr me =
                    sdk.sdk.getMeetingService()->getMeetingActionController()->getUserByUserID(TRVSDKHelper::fetchMyselfID());
                ASSERT_TRUE(me);
                EXPECT_EQ(me->getAudioStatus(), int(VexoSDKAudioStatus_Muted));
                sdk.helper.leaveMeetingWithCmd(0);
                TestSupport::scheduler().advance(5000);
                ASSERT_NE(status(), 3u);
            }
            TestSupport::scheduler().advance(10000);
            EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
            EXPECT_EQ(sdk.helper.ownMuteMicJoin(), muteBefore);
            EXPECT_FALSE(sdk.helper.isChangeMuteMicJoinVoip());
        }
    }
    // A join with DisableAudio that is refused (or whose meeting ends), then, inside the first
    // one's put-back time or after it, a join of each way that does not ask for mute-on-join
    // itself: it joins with the user's own setting (the stand-in reads it 100 ms after the SDK
    // call, before the put-back would run), and the user's own is back after it. A join from a
    // room asks for the microphone on, whatever the user's switch.
    struct Again { const char *what; bool firstStarts; const char *second; qint64 afterMs; };
    const Again agains[] = {
        {"refused, booked join after 200 ms", false, "booked", 200},
        {"refused, booked join after 1000 ms", false, "booked", 1000},
        {"refused, booked join after 1600 ms", false, "booked", 1600},
        {"refused, booked join after 2500 ms", false, "booked", 2500},
        {"refused, booked join after 5000 ms", false, "booked", 5000},
        {"refused, join by number after 200 ms", false, "number", 200},
        {"refused, join by number after 5000 ms", false, "number", 5000},
        {"refused, join by link after 200 ms", false, "link", 200},
        {"refused, start as the owner after 200 ms", false, "start", 200},
        {"refused, start as the owner after 5000 ms", false, "start", 5000},
        {"refused, join from a room after 200 ms", false, "room", 200},
        {"ended, join by number 200 ms after the end", true, "number", 200},
        {"ended, join by link 1000 ms after the end (a start that waited for it)", true, "link", 1000},
        {"ended, join by link 5000 ms after the end", true, "link", 5000},
    };
    sdk.driver.script().connectDelayMs = 100;
    auto me = [&]() -> VexoSDKUserInfoPtr {
        return sdk.sdk.getMeetingService()->getMeetingActionController()->getUserByUserID(TRVSDKHelper::fetchMyselfID());
    };
    auto leave = [&] {
        sdk.helper.leaveMeetingWithCmd(0);
        TestSupport::scheduler().advance(300);  // the stand-in's leave takes 300 ms
        ASSERT_EQ(status(), 7u);
    };
    for (const Again &a : agains) {
        for (int before = 0; before < 4; ++before) {
            const bool muteBefore = before & 1, videoOffBefore = before & 2;
            SCOPED_TRACE(ownSettings(a.what, before));
            if (a.firstStarts) {
                // In the meeting 300 ms later (the bridge's 200 ms, the stand-in's 100 ms): its
                // put-back time began there and is still running when it has ended.
                join(meetingJson({{QStringLiteral("FromType"), QStringLiteral("2")}, {QStringLiteral("DisableAudio"), true}}));
                TestSupport::scheduler().advance(300);
                ASSERT_EQ(status(), 3u);
                ASSERT_TRUE(me());
                EXPECT_EQ(me()->getAudioStatus(), int(VexoSDKAudioStatus_Muted));
                leave();
            } else {
                join(bookedJoin);
                ASSERT_TRUE(canJoin.reply(canJoinPath, refused));
            }
            TestSupport::scheduler().advance(a.afterMs);
            const QString kind = QLatin1String(a.second);
            const bool fromRoom = kind == QLatin1String("room");
            if (kind == QLatin1String("link")) {
                // As the link's meeting/get step makes it.
                TRVMessageMeeting m;
                m.Action = 0;
                m.setMeetingId(QStringLiteral("m-9"));
                m.setMeetingNo(QStringLiteral("987654321"));
                m.meetingFromType = 3;
                sdk.helper.startMeetingWithInfo(m);
            } else {
                const bool booked = kind == QLatin1String("booked");
                join(meetingJson({{QStringLiteral("OwnerId"), kind == QLatin1String("start") ? QStringLiteral("100001") : QStringLiteral("other")},
                                  {QStringLiteral("OrderMode"), booked ? 1 : 0},
                                  {QStringLiteral("FromType"), fromRoom ? QStringLiteral("1") : QStringLiteral("2")},
                                  {QStringLiteral("DisableVideo"), videoOffBefore}}));
                if (booked) {
                    ASSERT_TRUE(canJoin.reply(canJoinPath, goAhead));
                }
            }
            TestSupport::scheduler().advance(400);
            ASSERT_EQ(status(), 3u);
            ASSERT_TRUE(me());
            const bool mutedExpected = fromRoom ? false : muteBefore;
            EXPECT_EQ(me()->getAudioStatus(), int(mutedExpected ? VexoSDKAudioStatus_Muted : VexoSDKAudioStatus_UnMuted));
            EXPECT_EQ(me()->isVideoOn(), !videoOffBefore);
            leave();
            TestSupport::scheduler().advance(10000);
            EXPECT_EQ(audio->isMuteMicWhenJoinMeetingOn(), muteBefore);
            EXPECT_EQ(sdk.helper.ownMuteMicJoin(), muteBefore);
            EXPECT_EQ(video->isMuteMyVideoWhenJoinMeetingOn(), videoOffBefore);
            EXPECT_FALSE(sdk.helper.isChangeMuteMicJoinVoip());
            EXPECT_FALSE(sdk.helper.isChangeVideoJoinVoip());
        }
    }
    sdk.driver.script().connectDelayMs = connectDelayMs;

    // A page's join while a meeting runs starts nothing: its switch goes back at once, and the
    // running meeting keeps going.
    sdk.helper.startMeetingWithInfo([] {
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(QStringLiteral("m-1"));
        m.setMeetingNo(QStringLiteral("123456789"));
        return m;
    }());
    TestSupport::scheduler().advance(5000);
    ASSERT_EQ(status(), 3u);
    audio->enableMuteMicJoinVoip(false);
    video->disableVideoJoinMeeting(false);
    join(meetingJson({{QStringLiteral("FromType"), QStringLiteral("2")}, {QStringLiteral("DisableAudio"), true}}));
    TestSupport::scheduler().advance(5000);
    EXPECT_EQ(status(), 3u);
    EXPECT_FALSE(audio->isMuteMicWhenJoinMeetingOn());
    EXPECT_FALSE(sdk.helper.isChangeMuteMicJoinVoip());
    EXPECT_FALSE(video->isMuteMyVideoWhenJoinMeetingOn());
    sdk.helper.leaveMeetingWithCmd(0);
    TestSupport::scheduler().advance(5000);
    ASSERT_NE(status(), 3u);

    // A start that the free-plan check refuses (302) puts back what the page had switched.
    audio->enableMuteMicJoinVoip(false);
    vc->onMeetingStatusChange(302, 0, 0);  // nothing pending: nothing changes
    sdk.helper.noteOwnMuteMicJoin(false);
    audio->enableMuteMicJoinVoip(true);
    vc->onMeetingStatusChange(302, 0, 0);
    TestSupport::scheduler().advance(2000);
    EXPECT_FALSE(audio->isMuteMicWhenJoinMeetingOn());
    EXPECT_FALSE(sdk.helper.isChangeMuteMicJoinVoip());
    sdk.helper.removeSDKMeetingStatusObserver(vc);
    sdk.helper.setMeetingInfo(nullptr);
    delete vc;
    TRVMainViewController::setPoster({});
}

TEST(RecentMeetingsTest, TheListKeepsTenNewestLastWithoutDuplicates)
{
    QVariantList list;
    for (int i = 1; i <= 10; ++i)
        list = TRVBridgeArguments::updatedRecentMeetings(list, record(QStringLiteral("t%1").arg(i), QString::number(i)));
    ASSERT_EQ(list.size(), 10);
    // An eleventh drops the oldest.
    QVariantList eleven = TRVBridgeArguments::updatedRecentMeetings(list, record(QStringLiteral("t11"), QStringLiteral("11")));
    EXPECT_EQ(numbers(eleven).first(), QStringLiteral("2"));
    EXPECT_EQ(numbers(eleven).last(), QStringLiteral("11"));
    // Equal to the oldest of a full list: 9 others plus it at the end.
    QVariantList again = TRVBridgeArguments::updatedRecentMeetings(list, record(QStringLiteral("t1"), QStringLiteral("1")));
    EXPECT_EQ(again.size(), 10);
    EXPECT_EQ(numbers(again).first(), QStringLiteral("2"));
    EXPECT_EQ(numbers(again).last(), QStringLiteral("1"));
    // Rejoining one in the middle of a short list moves it to the end.
    QVariantList shortList = list.mid(0, 5);
    shortList = TRVBridgeArguments::updatedRecentMeetings(shortList, record(QStringLiteral("t3"), QStringLiteral("3")));
    EXPECT_EQ(numbers(shortList), (QStringList{"1", "2", "4", "5", "3"}));
    // A webinar-type record keeps its original number; junk entries are dropped.
    QVariantList junk{QVariant(7), QVariantMap{{QStringLiteral("Topic"), 1}}};
    const QVariantList hd = TRVBridgeArguments::updatedRecentMeetings(junk, record(QStringLiteral("hd"), QStringLiteral("x"), 1, QStringLiteral("555")));
    EXPECT_EQ(numbers(hd), QStringList{QStringLiteral("555")});
}

TEST_F(MeetingOperationsTest, RecentMeetingsAreKeptPerUserAndListedNewestFirst)
{
    TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
    EXPECT_EQ(type(QStringLiteral("app.joinMeetInfoHandler()")), QStringLiteral("object"));  // null: none stored
    EXPECT_TRUE(js(QStringLiteral("app.joinMeetInfoHandler() === null")).toBool());
    join(meetingJson({{QStringLiteral("saveMeetingNoKey"), true}, {QStringLiteral("meetingTopicKey"), QStringLiteral("A")}}));
    join(meetingJson({{QStringLiteral("saveMeetingNoKey"), true}, {QStringLiteral("meetingTopicKey"), QStringLiteral("B")},
                      {QStringLiteral("MeetingNo"), QStringLiteral("111")}}));
    join(meetingJson({{QStringLiteral("saveMeetingNoKey"), false}, {QStringLiteral("meetingTopicKey"), QStringLiteral("C")}}));
    EXPECT_EQ(js(QStringLiteral("app.joinMeetInfoHandler()")).toString(),
              QStringLiteral(R"([{"MeetingNo":"111","Topic":"B"},{"MeetingNo":"987654321","Topic":"A"}])"));
    EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("MeetingNumFor100001")).toList().size(), 2);
}

TEST(BridgeUserIdsTest, OnlyIdsThatFitThirtyTwoBits)
{
    struct Case { QVariant in; unsigned int out; };
    const Case cases[] = {
        {QVariant(16778240), 16778240u}, {QVariant(QStringLiteral("16778240")), 16778240u},
        {QVariant(4294967295.0), 4294967295u}, {QVariant(4294967296.0), 0u}, {QVariant(-1), 0u},
        {QVariant(QStringLiteral("abc")), 0u}, {QVariant(), 0u}, {QVariant(1.5), 1u},
        {QVariant(QStringLiteral("99999999999999999999")), 0u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRVBridgeArguments::userIdOf(c.in), c.out) << c.in.toString().toStdString();
}

TEST_F(MeetingOperationsTest, InMeetingOperationsReachTheSdk)
{
    // Bare, outside a meeting: every operation answers without acting.
    for (const char *bare : {"PromptORDeprompt", "AllowOrDisallowAttendeeTalk", "IsSupportAttendeeTalk",
                             "AllowOrDisallowPanelistStartVideo", "GetChatStatus", "SendChatTo", "SendChat4WebinarMeeting",
                             "RaiseHand", "LowerHand", "LowerAllHands", "RecodingPermission", "CanUnMuteBySelf",
                             "GetWebinarMeetingStatus", "GetQuestionList", "isUserDeprompt", "GetBroadcastStatus",
                             "StartLiveStream", "MuteVideo", "UnMuteVideo", "getMeetingStatusHandler", "MeetingStatusChange"})
        js(QStringLiteral("app.%1()").arg(QLatin1String(bare)));
    EXPECT_EQ(js(QStringLiteral("app.getMeetingStatusHandler()")).toInt(), 0);

    sdk.startAsHost();
    const unsigned int other = sdk.driver.addParticipant(QStringLiteral("Guest"));
    TestSupport::scheduler().advance(1000);
    sdk.driver.clearCallLog();
    EXPECT_EQ(js(QStringLiteral("app.getMeetingStatusHandler()")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.MeetingStatusChange()")).toInt(), 3);
    EXPECT_EQ(js(QStringLiteral("app.SendChatTo('%1', 'hello')").arg(other)).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.RaiseHand()")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.LowerHand(%1)").arg(other)).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.LowerAllHands()")).toInt(), 1);
    EXPECT_EQ(js(QStringLiteral("app.RecodingPermission('%1', true)").arg(other)).toInt(), 1);
    // The two that answer the SDK's code as it is: 0 when it accepted.
    EXPECT_EQ(js(QStringLiteral("app.CanUnMuteBySelf()")).toInt(), 0);
    EXPECT_EQ(js(QStringLiteral("app.SendChat4WebinarMeeting('%1', 'hi', 2)").arg(other)).toInt(), 0);
    EXPECT_EQ(calls("sendChat"), 2);
    EXPECT_EQ(calls("raiseHand"), 2);
    EXPECT_EQ(calls("actionMeetingWithCmd"), 2);
    EXPECT_EQ(calls("allowLocalRecord"), 1);
    // A refused call answers 0 (the inverted ones 1).
    sdk.driver.failCall(QStringLiteral("raiseHand"), 1);
    sdk.driver.failCall(QStringLiteral("actionMeetingWithCmd"), 1);
    EXPECT_EQ(js(QStringLiteral("app.RaiseHand()")).toInt(), 0);
    EXPECT_EQ(js(QStringLiteral("app.CanUnMuteBySelf()")).toInt(), 1);
    sdk.driver.clearFailures();
    // Webinar roles: type 0 promotes, any other demotes.
    sdk.driver.clearCallLog();
    js(QStringLiteral("app.PromptORDeprompt('%1', 0)").arg(other));
    js(QStringLiteral("app.PromptORDeprompt('%1', 2)").arg(other));
    EXPECT_EQ(calls("PromoteAttendee2Panelist"), 1);
    EXPECT_EQ(calls("DepromotePanelist2Attendee"), 1);
    EXPECT_EQ(js(QStringLiteral("app.GetBroadcastStatus()")).toString(), QStringLiteral("0"));
    js(QStringLiteral("app.openNativeSetting()"));
    EXPECT_EQ(calls("showMeetingComponent"), 1);
    EXPECT_EQ(js(QStringLiteral("app.saveChatHistory('abc')")).toInt(), 1);
}

TEST_F(MeetingOperationsTest, TheAttendeeAudioCallbackHoldsTheBridgeWeakly)
{
    js(QStringLiteral("window.heard = []; window.AttendeeAudioStatusChange = function (t) { heard.push(t); };"));
    EXPECT_EQ(js(QStringLiteral("app.AllowOrDisallowAttendeeTalk('7', true)")).toInt(), 1);
    sdk.helper.onAttendeeAudioStatusNoti(7, true, false);
    EXPECT_EQ(js(QStringLiteral("heard[0]")).toString(), QStringLiteral(R"({"canTalk":true,"isMuted":false,"userID":7})"));
    m_helper.reset();  // the page's bridge goes; the callback stays registered and does nothing
    sdk.helper.onAttendeeAudioStatusNoti(7, false, true);
}

TEST_F(MeetingOperationsTest, LocalRecordingsAreFoundByTheFirstMatchingNameAndRevealed)
{
    const QString folder = QDir(TestSupport::homeDir()).filePath(QStringLiteral("recordings"));
    for (const char *sub : {"2026-12-14 Weekly b", "2026-12-14 Weekly a", "Other"})
        QDir().mkpath(QDir(folder).filePath(QLatin1String(sub)));
    for (const char *f : {"2026-12-14 Weekly a/one.mp4", "2026-12-14 Weekly a/two.mp4", "2026-12-14 Weekly a/x.txt",
                          "2026-12-14 Weekly b/three.mp4"}) {
        QFile file(QDir(folder).filePath(QLatin1String(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(sdk.sdk.getSettingService()->getRecordSetting()->setRecordingPath(folder), VexoSDKError_Success);
    EXPECT_EQ(js(QStringLiteral("app.GetLocalRecordingCount('Weekly')")).toString(), QStringLiteral("2"));  // "... a" by name order
    EXPECT_EQ(js(QStringLiteral("app.GetLocalRecordingCount('Weekly b')")).toString(), QStringLiteral("1"));
    EXPECT_EQ(js(QStringLiteral("app.GetLocalRecordingCount('nothing')")).toString(), QStringLiteral("0"));
    EXPECT_EQ(js(QStringLiteral("app.GetLocalRecordingCount('')")).toString(), QStringLiteral("0"));  // "" matches nothing
    EXPECT_EQ(js(QStringLiteral("app.GetLocalRecordingCount()")).toString(), QStringLiteral("0"));
    // No match: the folder itself opens.
    js(QStringLiteral("app.ShowLocalRecording('nothing')"));
    EXPECT_EQ(desktop.paths(), QStringList{QFileInfo(folder).absoluteFilePath()});
}
