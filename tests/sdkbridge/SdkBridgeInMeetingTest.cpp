// The bridge in a meeting: own audio and video, sharing and the fraud warning, recordings,
// the live stream and the webinar wrappers, on the SDK stand-in in virtual time.

#include "BridgeTestSupport.h"
#include "ReplyCodes.h"

#include "core/ToastSink.h"
#include "sdkbridge/TRVLiveUrls.h"
#include "core/TRVConfigInfoModel.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "uikit/TRVAlertWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace BridgeTest;

namespace {

// Fixture for the in-meeting tests: it records the own-share notifications and every path the
// helper asks to open, and its TearDown undoes what SetUp registered before the base fixture is
// torn down.
class InMeetingTest : public BridgeFixture
{
public:
    // Names of the own-share begin and end notifications in the order they were posted; rows clear
    // it before each call so it holds only that call's notices.
    QStringList posted;
    // Observer tokens kept so TearDown can remove them; the observers capture this, so they must
    // not outlive the fixture.
    std::vector<NotificationCenter::Token> tokens;
    // Every path passed to the opener; the opener returns true without opening anything, so tests
    // read here which files would have been opened.
    QStringList opened;

    void SetUp() override
    {
        BridgeFixture::SetUp();
        for (const char *name : {TRVSDKHelper::kShareSelfBegin, TRVSDKHelper::kShareSelfEnd}) {
            const QString n = QString::fromLatin1(name);
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(n, [this, n](const Notification &) { posted << n; }));
        }
        // Replaces the helper's opener so recording tests can see the open decision without
        // launching a player.
        helper.setOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        // Closes leftover top-level windows such as the fraud warning so they cannot show up in
        // the next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        BridgeFixture::TearDown();
    }
    // Sets both inputs of the fraud-check decision at once: the manager's detect mode and whether
    // the user counts as personal.
    void setFraud(qint64 mode, bool personal)
    {
        manager.setFraudDetect(mode);
        user->IsPersonal = personal;
    }
};

}  // namespace

TEST_F(InMeetingTest, OwnAudioAndVideoSendTheirCommandsForTheOwnId)
{
    startAsHost();
    // Clears the call log after the meeting start so only the calls made by this test remain.
    driver.clearCallLog();
    EXPECT_EQ(helper.MuteAudio(), 0);
    // Advances virtual time so the SDK's status callback reaches the action's user list before it
    // is read.
    run(100);
    EXPECT_TRUE(action()->getUserByUserID(TRVSDKHelper::fetchMyselfID())->isAudioMuted());
    EXPECT_EQ(helper.UnMuteAudio(), 0);
    run(100);
    EXPECT_FALSE(action()->getUserByUserID(TRVSDKHelper::fetchMyselfID())->isAudioMuted());
    EXPECT_EQ(helper.UnMuteVideo(), 0);
    run(100);
    EXPECT_TRUE(action()->getUserByUserID(TRVSDKHelper::fetchMyselfID())->isVideoOn());
    EXPECT_EQ(helper.MuteVideo(), 0);
    run(100);
    EXPECT_FALSE(action()->getUserByUserID(TRVSDKHelper::fetchMyselfID())->isVideoOn());
    // Outside a meeting the SDK's refusal comes back.
    helper.leaveMeetingWithCmd(0);
    // Lets the leave finish, so the next mute is refused by the SDK and its nonzero code is passed
    // back unchanged.
    run();
    EXPECT_NE(helper.MuteAudio(), 0);
}

TEST_F(InMeetingTest, FraudDetectModeTimesPersonalDecidesTheCheck)
{
    struct Row
    {
        qint64 mode;
        bool personal;
        bool checked;
    };
    // Mode 1 checks personal users only, mode 2 non-personal users only, mode 3 both; 0, 4 and -1
    // never check. For example {2, true, false}: mode 2 with a personal user sends no request.
    const Row rows[] = {{1, true, true},  {1, false, false}, {2, true, false}, {2, false, true},
                        {3, true, true},  {3, false, true},  {0, true, false}, {0, false, false},
                        {4, true, false}, {-1, false, false}};
    startAsHost();
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("mode %1 personal %2").arg(r.mode).arg(r.personal).toStdString());
        // The pure decision and the request sent on a share start must agree row by row.
        EXPECT_EQ(TRVSDKHelper::fraudDetectSelects(r.mode, r.personal), r.checked);
        setFraud(r.mode, r.personal);
        http.clear();
        // Status 1 with id 0 is the own share start, which is where the check is sent.
        helper.onSharingStatus(1, 0);
        EXPECT_EQ(http.count(QStringLiteral("user/fraudDetect")), r.checked ? 1 : 0);
        if (r.checked) {
            const QVariantMap body = http.of(QStringLiteral("user/fraudDetect")).front().body;
            // The body names the current meeting by id and number as set up by startAsHost.
            EXPECT_EQ(body.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-1"));
            EXPECT_EQ(body.value(QStringLiteral("MeetingNo")).toString(), QStringLiteral("123456789"));
        }
        // Ends the share so the next row starts from a share that is not running.
        helper.onSharingStatus(2, 0);
    }
}

TEST_F(InMeetingTest, ShareStatusesSetTheShareStateForTheReports)
{
    startAsHost();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    const unsigned int other = driver.addParticipant(QStringLiteral("Bo"));
    run(100);
    struct Row
    {
        int status;
        unsigned int id;
        bool isShare;
        qint64 vexoId;
        const char *notice;  // null: none
        int selfSharing;     // -1: untouched
    };
    // Rows run in order and depend on each other: statuses 5 and 0 keep the state left by the row
    // before them, so isShare stays true and VexoId stays the own id from the preceding status 3
    // row.
    const Row rows[] = {
        {1, 0, true, me, TRVSDKHelper::kShareSelfBegin, 1},
        {2, 0, false, 0, TRVSDKHelper::kShareSelfEnd, 0},
        {3, other, true, other, TRVSDKHelper::kShareSelfBegin, -1},
        {4, other, false, 0, TRVSDKHelper::kShareSelfEnd, 0},
        {3, 0, true, me, TRVSDKHelper::kShareSelfBegin, -1},
        {5, other, true, me, nullptr, -1},  // another status changes nothing
        {0, 0, true, me, nullptr, -1},
    };
    // Mode 0 turns the fraud check off, so share starts here must send no fraudDetect request,
    // which the loop checks.
    setFraud(0, false);
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("status %1 id %2").arg(r.status).arg(r.id).toStdString());
        posted.clear();
        // Presets the flag to the opposite of what the row expects (false for 1, true for 0 and
        // -1) so that a change made by the handler can be seen, and an untouched flag shows as
        // equal to before.
        helper.meetingInfo()->isSelfSharing = r.selfSharing == 1 ? false : true;
        const bool before = helper.meetingInfo()->isSelfSharing;
        helper.onSharingStatus(r.status, r.id);
        EXPECT_EQ(manager.isShare(), r.isShare);
        // Id 0 means the own share, so VexoId becomes the own id; a nonzero id is taken as it
        // stands.
        EXPECT_EQ(manager.VexoId(), r.vexoId);
        EXPECT_EQ(posted, r.notice ? QStringList{QString::fromLatin1(r.notice)} : QStringList());
        if (r.selfSharing == -1)
            EXPECT_EQ(helper.meetingInfo()->isSelfSharing, before);
        else
            EXPECT_EQ(helper.meetingInfo()->isSelfSharing, r.selfSharing == 1);
        EXPECT_EQ(http.count(QStringLiteral("user/fraudDetect")), 0);
    }
    // Each change is recorded for the report with event type 5 (the own id for id 0).
    run(1000);
    const QString all = reports().join(QLatin1Char(' '));
    // The report line carries the sharer's id, so both the own id and the other participant's id
    // must appear.
    EXPECT_TRUE(all.contains(QStringLiteral("5,%1,,").arg(me))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("5,%1,,").arg(other))) << all.toStdString();
}

TEST_F(InMeetingTest, RiskOpensTheWarningAndTheShareEndClosesIt)
{
    startAsHost();
    // Mode 3 checks every user, so the non-personal host is checked too.
    setFraud(3, false);
    helper.onSharingStatus(1, 0);
    // Code 1 is a real error code, which the helper reads as a risk and answers with the warning.
    ASSERT_TRUE(http.reply(QStringLiteral("user/fraudDetect"),
                           {{QStringLiteral("Code"), 1}, {QStringLiteral("Message"), QStringLiteral("Possible fraud")}}));
    auto warning = helper.fraudWarning();
    ASSERT_TRUE(warning);
    // Opening the warning writes this name to the log.
    EXPECT_TRUE(log->has(QStringLiteral("SharingAlertWindowController")));
    EXPECT_EQ(warning->informativeText(), QStringLiteral("Possible fraud"));
    ASSERT_EQ(warning->buttonArr().size(), 2);
    EXPECT_EQ(warning->buttonArr().at(0)->defaultTitle(), TRVLocalized(QStringLiteral("I got it")));
    EXPECT_EQ(warning->buttonArr().at(1)->defaultTitle(), TRVLocalized(QStringLiteral("Do not remind")));
    QPointer<QWidget> window = warning->window();
    EXPECT_TRUE(window->isVisible());
    // Drops the test's own reference so that closing the warning on share end is not kept alive by
    // the test.
    warning.reset();
    helper.onSharingStatus(2, 0);
    TestSupport::processEvents();
    // The window counts as closed if it was deleted or is merely hidden.
    EXPECT_TRUE(!window || !window->isVisible());
    // Closing because the share ended is not a "do not remind" choice, so no ignore request is
    // sent.
    EXPECT_EQ(http.count(QStringLiteral("user/ignoreFraudDetect")), 0);
}

TEST_F(InMeetingTest, DoNotRemindSendsTheIgnoreOnceAndCloses)
{
    startAsHost();
    setFraud(1, true);
    helper.onSharingStatus(1, 0);
    // Code 7 is also a real error code, so any such code opens the warning, not just 1.
    http.reply(QStringLiteral("user/fraudDetect"), {{QStringLiteral("Code"), 7}, {QStringLiteral("Message"), QStringLiteral("m")}});
    auto warning = helper.fraudWarning();
    ASSERT_TRUE(warning);
    QPointer<QWidget> window = warning->window();
    // The second button is "Do not remind"; clicking it must send the ignore request once and
    // close the window.
    QTest::mouseClick(warning->buttonArr().at(1), Qt::LeftButton);
    warning.reset();
    TestSupport::processEvents();
    EXPECT_EQ(http.count(QStringLiteral("user/ignoreFraudDetect")), 1);
    // The ignore request carries no fields.
    EXPECT_TRUE(http.of(QStringLiteral("user/ignoreFraudDetect")).front().body.isEmpty());
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(InMeetingTest, NoRiskOrAFailedCheckShowsNothing)
{
    startAsHost();
    setFraud(3, true);
    helper.onSharingStatus(1, 0);
    // Code 0 means no risk.
    http.reply(QStringLiteral("user/fraudDetect"), {{QStringLiteral("Code"), 0}, {QStringLiteral("Message"), QStringLiteral("ok")}});
    EXPECT_FALSE(helper.fraudWarning());
    helper.onSharingStatus(1, 0);
    // A transport failure counts as a failed check, which is logged and shows nothing.
    http.fail(QStringLiteral("user/fraudDetect"));
    EXPECT_FALSE(helper.fraudWarning());
    EXPECT_TRUE(log->has(QStringLiteral("fraudDetect failed")));
    helper.onSharingStatus(1, 0);
    // A reply with no Code cannot be read, so it also counts as a failed check.
    http.reply(QStringLiteral("user/fraudDetect"), {{QStringLiteral("Message"), QStringLiteral("no code")}});
    EXPECT_FALSE(helper.fraudWarning());
    // None of the check outcomes ends the running share.
    EXPECT_TRUE(manager.isShare());  // the share goes on
}

// The fraud check warns on a real error code only: a reply whose Code does not read (null, "x",
// false, 0.4, " 1", none) is a failed check, and a failed check is no risk.
TEST_F(InMeetingTest, OnlyARealErrorCodeOfTheFraudCheckWarns)
{
    startAsHost();
    setFraud(3, true);
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        const auto before = helper.fraudWarning();  // a closed one may linger until deleted
        helper.onSharingStatus(1, 0);
        ASSERT_TRUE(http.reply(QStringLiteral("user/fraudDetect"), row.reply({{"Message", "Possible fraud"}})));
        const auto after = helper.fraudWarning();
        // A new warning counts only when the pointer differs from the one that may still linger
        // from the previous row; only rows of the Refusal kind, a readable nonzero code, may open
        // one.
        EXPECT_EQ(after && after != before, row.kind == TestSupport::CodeRow::Refusal);
        // Ends the share and runs events so the warning of this row closes before the next row
        // starts.
        helper.onSharingStatus(2, 0);
        TestSupport::processEvents();
    }
}

// The can-unmute reply mutes only when a readable Code 0 says the audio may not stay on.
TEST_F(InMeetingTest, OnlyTheCodeZeroOfTheCanUnmuteReplyMutes)
{
    startAsHost();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        // Each row unmutes first, so a mute after the reply is caused by that row alone.
        helper.UnMuteAudio();
        run(100);
        ASSERT_FALSE(action()->getUserByUserID(me)->isAudioMuted());
        // An unmuted own audio status makes the helper ask the service whether the audio may stay
        // on.
        helper.handleAudio(VexoSDKUserAudioStatus(me, VexoSDKAudioStatus_UnMuted));
        // Data false means it may not stay on; the mute then depends only on whether Code reads as
        // 0.
        ASSERT_TRUE(http.reply(QStringLiteral("message/canUnMuteAudio"), row.reply({{"Data", false}})));
        run(100);
        EXPECT_EQ(action()->getUserByUserID(me)->isAudioMuted(), row.kind == TestSupport::CodeRow::Success);
    }
}

TEST_F(InMeetingTest, OnlyASuccessfulMp4InsideTheRecordingFolderIsOpened)
{
    // Authorizing is enough here: the recording folder comes from the settings and no meeting is
    // needed.
    authorize();
    const QString folder = sdk.getSettingService()->getRecordSetting()->getRecordingPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mp4");
    };
    const QString good = QDir(folder).filePath(QStringLiteral("Team 20260101-100000.mp4"));
    write(good);
    const QString notMp4 = QDir(folder).filePath(QStringLiteral("notes.sh"));
    write(notMp4);
    QTemporaryDir outside;
    const QString elsewhere = QDir(outside.path()).filePath(QStringLiteral("x.mp4"));
    write(elsewhere);
    // A sibling folder whose name starts with the recording folder's name, reached through "..": a
    // plain string-prefix test would take it as inside, so the row expects it not to be opened.
    const QString sneaky = folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + QStringLiteral("x/y.mp4");
    QDir().mkpath(QFileInfo(sneaky).path());
    write(sneaky);
    struct Row
    {
        bool success;
        QString path;
        bool opens;
    };
    // Only the first row opens: a failed conversion, a missing file, a non-mp4 name, a path
    // outside the folder, the sibling folder, the folder itself and an empty path are all refused.
    const Row rows[] = {{true, good, true},
                        {false, good, false},
                        {true, QDir(folder).filePath(QStringLiteral("missing.mp4")), false},
                        {true, notMp4, false},
                        {true, elsewhere, false},
                        {true, sneaky, false},
                        {true, folder, false},
                        {true, QString(), false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        opened.clear();
        helper.onRecord2MP4Done(r.success, r.path);
        EXPECT_EQ(opened, r.opens ? QStringList{r.path} : QStringList());
    }
    // Refused paths write this line to the log.
    EXPECT_TRUE(log->has(QStringLiteral("onRecord2MP4Done: not opened")));
}

// ---- live stream -----------------------------------------------------------------------------

namespace {

// Live stream fixture: the meeting has WithLive set, and replies are built from the virtual clock
// so start times can be placed relative to now.
class LiveTest : public InMeetingTest
{
public:
    TRVMessageMeeting live = [] {
        TRVMessageMeeting m = record(1);
        m.WithLive = true;
        return m;
    }();
    // Start times are UTC text in whole seconds, so a 120 second offset compares exactly against
    // the clock.
    static QString at(qint64 secsFromNow)
    {
        // Whole seconds, as the service writes them.
        const qint64 now = Clock::instance().now().toSecsSinceEpoch();
        return QDateTime::fromSecsSinceEpoch(now + secsFromNow, Qt::UTC).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Builds a Code 0 reply; leaving out PushUrl gives a reply that cannot start a stream.
    static QVariantMap urls(qint64 status, const QString &start, bool withPush = true)
    {
        QVariantMap data{{QStringLiteral("LiveStatus"), status},
                         {QStringLiteral("StreamKey"), QStringLiteral("key-1")},
                         {QStringLiteral("ViewUrl"), QStringLiteral("https://view.example/1")},
                         {QStringLiteral("LiveStartTime"), start}};
        if (withPush)
            data.insert(QStringLiteral("PushUrl"), QStringLiteral("rtmp://push.example/live"));
        return {{QStringLiteral("Code"), 0}, {QStringLiteral("Data"), data}};
    }
    void hostWithPermission()
    {
        user->AllowCustomLive = true;
        startAsHost(live);
        driver.clearCallLog();
    }
    // A stream counts as started only if the SDK was asked to start it by URL.
    bool started() const { return driver.callLog().contains(QStringLiteral("startLiveStreamByURL")); }
};

}  // namespace

TEST_F(LiveTest, GuardsStopTheRequestInTheirOrder)
{
    // Not a live meeting: nothing.
    user->AllowCustomLive = true;
    startAsHost(live);
    // A meeting record without WithLive is not a live meeting, so the first guard stops it
    // silently.
    TRVMessageMeeting plain = record(1);
    helper.requestLive(plain, false);
    EXPECT_EQ(http.count(QStringLiteral("live/getUrls")), 0);
    // Not this meeting: a log line.
    TRVMessageMeeting other = live;
    // Same live flag but a different id fails the second guard, which only writes a log line.
    other.setMeetingId(QStringLiteral("m-9"));
    helper.requestLive(other, false);
    EXPECT_EQ(http.count(QStringLiteral("live/getUrls")), 0);
    EXPECT_TRUE(log->has(QStringLiteral("不在会中，暂时无法直播")));
    // Without the permission: the toast and no request.
    user->AllowCustomLive = false;
    helper.requestLive(live, false);
    EXPECT_EQ(http.count(QStringLiteral("live/getUrls")), 0);
    EXPECT_TRUE(ToastSink::shownMessages().contains(TRVLocalized(QStringLiteral("LN_Live_Permissions"))));
    // Allowed: the request with the current meeting's id and type "1".
    user->AllowCustomLive = true;
    helper.requestLive(live, false);
    ASSERT_EQ(http.count(QStringLiteral("live/getUrls")), 1);
    // The request names the current meeting's id, with Type as the string "1".
    EXPECT_EQ(http.of(QStringLiteral("live/getUrls")).front().body,
              (QVariantMap{{QStringLiteral("Id"), QStringLiteral("m-1")}, {QStringLiteral("Type"), QStringLiteral("1")}}));
}

TEST_F(LiveTest, AParticipantWhoIsNotHostNeverAsks)
{
    user->AllowCustomLive = true;
    TRVMessageMeeting m = record(0, QStringLiteral("m-2"), QStringLiteral("555000111"));
    m.IsLive = true;
    // Joined as a participant, the live request is stopped before any toast or request.
    joinAsParticipant(m);
    helper.requestLive(m, false);
    EXPECT_EQ(http.count(QStringLiteral("live/getUrls")), 0);
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
}

TEST_F(LiveTest, RepliesDecideTheStart)
{
    struct Row
    {
        const char *name;
        // Built lazily so at() reads the virtual clock of the moment the reply is sent, not when
        // the table was made.
        std::function<QVariantMap()> reply;  // built when asked, against the clock of that moment
        bool isStart;
        bool starts;
        const char *toast;
    };
    // Status 2 starts only from the button, not automatically; a start time up to 120 s ahead
    // starts, 121 s ahead shows "not arrived"; a past or unreadable start time does not hold the
    // start back; a missing push address stops it without a toast.
    const Row rows[] = {
        {"failure code", [] { return QVariantMap{{QStringLiteral("Code"), 5}}; }, false, false, "Failed to start live broadcast"},
        {"status 2, automatic", [] { return urls(2, at(0)); }, true, false, nullptr},
        {"status 2, button", [] { return urls(2, at(0)); }, false, true, nullptr},
        {"no push address", [] { return urls(1, at(0), false); }, false, false, nullptr},
        {"120 s ahead", [] { return urls(1, at(120)); }, true, true, nullptr},
        {"121 s ahead", [] { return urls(1, at(121)); }, true, false, "Live time not arrived"},
        {"in the past", [] { return urls(1, at(-3600)); }, true, true, nullptr},
        {"unreadable start time", [] { return urls(1, QStringLiteral("soon")); }, true, true, nullptr},
    };
    hostWithPermission();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        driver.clearCallLog();
        rec.events.clear();
        const int toasts = ToastSink::shownMessages().size();
        // The second argument is true for the automatic request and false for the button.
        helper.requestLive(live, r.isStart);
        ASSERT_TRUE(http.reply(QStringLiteral("live/getUrls"), r.reply()));
        EXPECT_EQ(started(), r.starts);
        EXPECT_EQ(ToastSink::shownMessages().mid(toasts),
                  r.toast ? QStringList{TRVLocalized(QString::fromUtf8(r.toast))} : QStringList());
        if (r.starts) {
            // The SDK receives push URL, stream key and view URL in this order, taken from the
            // reply.
            EXPECT_EQ(driver.lastLiveStream(), (QStringList{QStringLiteral("rtmp://push.example/live"), QStringLiteral("key-1"),
                                                            QStringLiteral("https://view.example/1")}));
            // Gives the live status time to reach the recorded events as "live:1".
            run(2000);
            EXPECT_TRUE(rec.events.contains(QStringLiteral("live:1"))) << rec.events.join(' ').toStdString();
            // Stops the stream and waits so the next row starts with no stream running.
            meeting()->getLiveStreamHelper()->stopLiveStream();
            run(2000);
        }
    }
}

// The live API's reply starts a stream only with a Code that reads as 0.
TEST(LiveUrlsTest, OnlyTheCodeZeroStarts)
{
    const QJsonObject data{{"LiveStatus", 1}, {"PushUrl", "rtmp://push.example/live"}, {"StreamKey", "k"}};
    for (const TestSupport::CodeRow &row : TestSupport::codeRows()) {
        SCOPED_TRACE(row.trace());
        // Now is 1000 and the time reader returns 0 for any text, so the start time always lies in
        // the past and only the Code decides.
        const TRVLiveUrls r = TRVLiveUrls::decide(row.reply({{"Data", data}}), false, 1000, [](const QString &) { return 0; });
        EXPECT_EQ(r.outcome, row.kind == TestSupport::CodeRow::Success ? TRVLiveUrls::Start : TRVLiveUrls::Failed);
        // A failed decision carries no push URL.
        EXPECT_EQ(r.pushUrl.isEmpty(), row.kind != TestSupport::CodeRow::Success);
    }
}

TEST_F(LiveTest, ATransportFailureEndsTheAttemptSilently)
{
    hostWithPermission();
    helper.requestLive(live, false);
    ASSERT_TRUE(http.fail(QStringLiteral("live/getUrls")));
    EXPECT_FALSE(started());
    // Unlike a failure Code, which toasts, a transport failure shows no toast.
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());
}

// ---- webinar ---------------------------------------------------------------------------------

TEST_F(InMeetingTest, WebinarWrappersAndBlocks)
{
    startAsHost();
    driver.clearCallLog();
    // YES disallows the attendee's talking, NO allows it; both queued.
    helper.IsallowAttendeeTalk(42, true);
    EXPECT_FALSE(driver.callLog().contains(QStringLiteral("DisallowAttendeeTalk")));
    run(10);
    helper.IsallowAttendeeTalk(42, false);
    run(10);
    QStringList talk;
    for (const QString &c : driver.callLog())
        if (c.endsWith(QLatin1String("AttendeeTalk")))
            talk << c;
    // Both calls arrive in the order they were made.
    EXPECT_EQ(talk, (QStringList{QStringLiteral("DisallowAttendeeTalk"), QStringLiteral("AllowAttendeeTalk")}));
    // The stored blocks receive the callbacks.
    QStringList calls;
    // The stored block receives the id, whether the attendee may talk and whether it is muted.
    helper.onAttendeeAudioStatusBlock([&](unsigned int id, bool canTalk, bool muted) {
        calls << QStringLiteral("audio:%1:%2:%3").arg(id).arg(canTalk).arg(muted);
    });
    // One block serves both directions: promoted is true for promotion results and false for
    // demotion, with the result code passed through.
    helper.addPromoteBlock([&](unsigned int result, bool promoted) { calls << QStringLiteral("promote:%1:%2").arg(result).arg(promoted); });
    helper.onAttendeeAudioStatusNoti(7, true, false);
    helper.onPromoteAttendee2PanelistResultNoti(0);
    helper.onDepromotePanelist2AttendeeResultNoti(3);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("audio:7:1:0"), QStringLiteral("promote:0:1"), QStringLiteral("promote:3:0")}));
    // Outside a webinar the SDK refuses promotion; the code comes back.
    EXPECT_NE(helper.PromoteAttendee2Panelist(42), 0);
    EXPECT_NE(helper.DepromotePanelist2Attendee(42), 0);
    EXPECT_TRUE(helper.getAttendeeList().isEmpty());
}

TEST_F(InMeetingTest, WaitingRoomArrivalsReachTheActionObserversAndTheLog)
{
    startAsHost();
    // Overrides only the waiting-room callbacks and records them in arrival order.
    struct Waiter : QObject, TRVSDKMeetingActionObserver
    {
        QStringList seen;
        void onUserJoinWaitingRoom(unsigned int id) override { seen << QStringLiteral("in:%1").arg(id); }
        void onUserLeftWaitingRoom(unsigned int id) override { seen << QStringLiteral("out:%1").arg(id); }
    } waiter;
    helper.addSDKMeetingActionObserver(&waiter);
    helper.onUserJoinWaitingRoom(11);
    helper.onUserLeftWaitingRoom(11);
    EXPECT_EQ(waiter.seen, (QStringList{QStringLiteral("in:11"), QStringLiteral("out:11")}));
    // Each waiting-room arrival is also logged with the user id.
    EXPECT_TRUE(log->has(QStringLiteral("userid:11")));
}

TEST_F(InMeetingTest, UncalledOperations)
{
    EXPECT_TRUE(TRVSDKHelper::canRecordScreen());
    QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
    info.insert(QStringLiteral("SDK_INVITE_URL"), QStringLiteral("https://invite.example/j"));
    Bundle::mainBundle().setInfoForTesting(info);
    // Copies the SDK_INVITE_URL entry of the info dictionary to the clipboard.
    helper._customInvteUrl();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://invite.example/j"));
    // handleAudio: the service says the own audio may not stay on -> muted on the next turn.
    startAsHost();
    helper.handleAudio(VexoSDKUserAudioStatus(TRVSDKHelper::fetchMyselfID(), VexoSDKAudioStatus_UnMuted));
    ASSERT_EQ(http.count(QStringLiteral("message/canUnMuteAudio")), 1);
    // The can-unmute request names the current meeting by its id.
    EXPECT_EQ(http.of(QStringLiteral("message/canUnMuteAudio")).front().body.value(QStringLiteral("Id")).toString(), QStringLiteral("m-1"));
    // Readable Code 0 with Data false: the own audio may not stay on, so it is muted on the next
    // turn.
    http.reply(QStringLiteral("message/canUnMuteAudio"), {{QStringLiteral("Code"), 0}, {QStringLiteral("Data"), false}});
    run(100);
    EXPECT_TRUE(action()->getUserByUserID(TRVSDKHelper::fetchMyselfID())->isAudioMuted());
    const unsigned int other = driver.addParticipant(QStringLiteral("Bo"));
    run(100);
    // Renaming another participant returns the SDK's 0.
    EXPECT_EQ(helper.changeUserName(other, QStringLiteral("Bob")), 0);
}

TEST(LiveUrlsDecision, EdgesOfTheReply)
{
    // Reads the start time as plain seconds, so "1000" equals the now of 1000 used below.
    const auto read = [](const QString &t) { return t.toLongLong(); };  // seconds as text
    const auto reply = [](const QVariant &code, const QVariantMap &data) {
        return QVariant(QVariantMap{{QStringLiteral("Code"), code}, {QStringLiteral("Data"), data}});
    };
    const QVariantMap push{{QStringLiteral("PushUrl"), QStringLiteral("p")}, {QStringLiteral("LiveStartTime"), QStringLiteral("1000")}};
    // A null reply is a failed decision.
    EXPECT_EQ(TRVLiveUrls::decide(QVariant(), false, 1000, read).outcome, TRVLiveUrls::Failed);
    EXPECT_EQ(TRVLiveUrls::decide(reply(QStringLiteral("x"), push), false, 1000, read).outcome, TRVLiveUrls::Failed);
    // A Code written as the string "0" still reads as 0; the start time equals now, so the stream
    // starts.
    EXPECT_EQ(TRVLiveUrls::decide(reply(QStringLiteral("0"), push), false, 1000, read).outcome, TRVLiveUrls::Start);
    // A start time far ahead never wraps around into "now".
    QVariantMap far = push;
    far.insert(QStringLiteral("LiveStartTime"), QString::number(std::numeric_limits<qint64>::max()));
    // Start is the largest qint64 and now lies just above the smallest, so their difference does
    // not fit in qint64; the decision must still be NotYet rather than Start.
    EXPECT_EQ(TRVLiveUrls::decide(reply(0, far), false, std::numeric_limits<qint64>::min() + 5, read).outcome, TRVLiveUrls::NotYet);
    // With an ordinary now, the same far start time is also not yet.
    EXPECT_EQ(TRVLiveUrls::decide(reply(0, far), false, 1000, read).outcome, TRVLiveUrls::NotYet);
}
