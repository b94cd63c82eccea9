// The SDK bridge against devservice: a booked meeting started by its owner, remote participants
// played by VexoSDKDriver, the batched participant reports stored by the service, a room system,
// taking host, and every injected fault on the report.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "sdkbridge/TRVSDKHelper.h"

#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

class LineLogger : public AbstractLogger
{
public:
    QStringList lines;
    void write(qint64, const QString &line) override { lines << line; }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &l : lines)
            n += l.contains(part);
        return n;
    }
};

class SdkBridgeE2E : public DevserviceFixture
{
protected:
    // Made after the fixture pointed the Info settings at devservice (the SDK reads them).
    std::unique_ptr<VexoSDKDriver> driverPtr;
    VexoSDKDriver &driver() { return *driverPtr; }
    VexoSDK &sdk() { return VexoSDK::sharedSDK(); }
    std::shared_ptr<LineLogger> log = std::make_shared<LineLogger>();
    QString meetingId;
    QString meetingNo;

    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        TRVLogs::setLogDebug(true);
        LogHub::addLogger(log);
        control(QStringLiteral("fault"), {});
        const quint32 n = QRandomGenerator::global()->bounded(10000000u);
        meetingId = QStringLiteral("e2e-bridge-%1").arg(n);
        meetingNo = QString::number(880000000u + n);

        TRVLoginManager::sharedManager().setUserInfo(demoUser());
        driverPtr = std::make_unique<VexoSDKDriver>();
        sdk().initSDK(false);
    }
    void TearDown() override
    {
        LogHub::removeAllLoggers();
        DevserviceFixture::TearDown();
    }

    /// Every entry the service stored for the meeting, batch after batch.
    QStringList storedEntries()
    {
        QStringList out;
        const QVariantList batches = control(QStringLiteral("bridge"), {}, true).toMap().value(QStringLiteral("reports")).toMap().value(meetingId).toList();
        for (const QVariant &b : batches)
            for (const QVariant &u : b.toMap().value(QStringLiteral("Users")).toList())
                out << u.toString();
        return out;
    }
    int storedBatches()
    {
        return control(QStringLiteral("bridge"), {}, true).toMap().value(QStringLiteral("reports")).toMap().value(meetingId).toList().size();
    }
    void startBookedMeeting(bool openSubtitle = false)
    {
        control(QStringLiteral("bookMeeting"), {{QStringLiteral("MeetingId"), meetingId}, {QStringLiteral("MeetingNo"), meetingNo},
                                                {QStringLiteral("OwnerId"), Demo::kUserId},
                                                {QStringLiteral("WithLive"), QStringLiteral("true")}});
        ASSERT_EQ(sdkSignIn(), 0);
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        ASSERT_TRUE(sdk().getAuthService()->isLoggedIn());

        TRVMessageMeeting m;
        m.Action = 1;
        m.OrderMode = 1;
        m.OwnerId = Demo::kUserId;
        m.setMeetingId(meetingId);
        m.setMeetingNo(meetingNo);
        m.SubtitleAndSummary.OpenSubtitle = openSubtitle;
        helper.startMeetingWithInfo(m);
        // The service answers 6017 (booked, not started); the owner starts it anyway.
        ASSERT_TRUE(waitFor([&] { return meetingStatus() == 1u; })) << "the booked meeting was not started";
        run(700);
        ASSERT_EQ(meetingStatus(), 3u);
        run(600);  // the first batch (the own join) goes out
        ASSERT_TRUE(waitFor([&] { return storedBatches() >= 1; }));
    }
};

QString entry(int eventType, unsigned int id, int bits) { return QStringLiteral("%1,%2,,%3").arg(eventType).arg(id).arg(bits); }

}  // namespace

TEST_F(SdkBridgeE2E, ParticipantsOfABookedMeetingAreReportedInBatches)
{
    startBookedMeeting();
    if (HasFatalFailure())
        return;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    EXPECT_TRUE(storedEntries().contains(entry(1, me, 3))) << storedEntries().join(QLatin1Char(' ')).toStdString();

    const unsigned int alice = driver().addParticipant(QStringLiteral("Alice"), false, true);
    const unsigned int bob = driver().addParticipant(QStringLiteral("Bob"), true, false);
    run(600);
    ASSERT_TRUE(waitFor([&] { return storedEntries().contains(entry(1, bob, 0)); }));
    EXPECT_TRUE(storedEntries().contains(entry(1, alice, 6)));
    const int afterJoin = storedBatches();

    // Muting and video within one window: one batch.
    driver().setAudioMuted(alice, true);
    driver().setVideoOn(bob, true);
    run(600);
    ASSERT_TRUE(waitFor([&] { return storedBatches() == afterJoin + 1; }));
    EXPECT_TRUE(storedEntries().contains(entry(3, alice, 4)));
    EXPECT_TRUE(storedEntries().contains(entry(4, bob, 4)));

    // Sharing: the share handling records event type 5 with the recorded sharer's bit.
    driver().startShare(bob);
    run(100);
    TRVLoginManager::sharedManager().setIsShare(true);
    TRVLoginManager::sharedManager().setVexoId(bob);
    helper.userStatusChangeHandler1(bob, 5);
    run(600);
    ASSERT_TRUE(waitFor([&] { return storedEntries().contains(entry(5, bob, 12)); }));

    driver().removeParticipant(alice);
    run(600);
    ASSERT_TRUE(waitFor([&] { return storedEntries().contains(entry(2, alice, 0)); }));

    const QVariantMap last = control(QStringLiteral("bridge"), {}, true).toMap().value(QStringLiteral("reports")).toMap().value(meetingId).toList().last().toMap();
    EXPECT_EQ(last.value(QStringLiteral("MeetingNo")).toString(), meetingNo);
    EXPECT_EQ(last.value(QStringLiteral("MeetingUUId")).toString(), sdk().getMeetingService()->getMeetingProperty(7));
    EXPECT_EQ(last.value(QStringLiteral("KQUserId")).toLongLong(), qint64(me));
}

TEST_F(SdkBridgeE2E, ARoomSystemIsReported)
{
    startBookedMeeting();
    if (HasFatalFailure())
        return;
    const unsigned int room = driver().addH323Participant(QStringLiteral("HD_Board Room"));
    run(600);
    ASSERT_TRUE(waitFor([&] {
        for (const QVariant &r : control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("attendeeReports")).toList()) {
            const QVariantMap m = r.toMap();
            if (m.value(QStringLiteral("MeetingId")).toString() == meetingId)
                return m.value(QStringLiteral("Name")).toString() == QStringLiteral("HD_Board Room")
                       && m.value(QStringLiteral("KqId")).toString() == QString::number(room);
        }
        return false;
    }));
    // The status batch is a request of its own beside the attendee report: either may land first.
    EXPECT_TRUE(waitFor([&] { return storedEntries().contains(entry(1, room, 6)); }))
        << storedEntries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SdkBridgeE2E, TakingHostSendsTheThreeRequests)
{
    startBookedMeeting(true);
    if (HasFatalFailure())
        return;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    // 1 s after entering, the host closed the open subtitles once: reopen them on the service.
    run(1200);
    auto openSubtitle = [&] {
        return control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("subtitles")).toMap().value(meetingId).toMap().value(QStringLiteral("OpenSubtitle"));
    };
    ASSERT_TRUE(waitFor([&] { return openSubtitle() == QVariant(false); })) << "the close after entering arrived";
    bool reopened = false;
    TRVMeetingService::requestSubtitlesSettingWithParams(
        {{QStringLiteral("MeetingId"), meetingId}, {QStringLiteral("OpenSubtitle"), QStringLiteral("true")}},
        [&](bool, const QString &, const std::optional<RequestModel> &) { reopened = true; });
    ASSERT_TRUE(waitFor([&] { return reopened; }));
    ASSERT_EQ(openSubtitle(), QVariant(true));
    const int getsBefore = control(QStringLiteral("bridge"), {}, true).toMap().value(QStringLiteral("meetingGets")).toInt();
    const unsigned int me = TRVSDKHelper::fetchMyselfID();
    const unsigned int alice = driver().addParticipant(QStringLiteral("Alice"));
    run(100);
    ASSERT_TRUE(driver().takeHost(alice));
    run(100);
    EXPECT_FALSE(TRVSDKHelper::myselfIsHost());
    ASSERT_TRUE(driver().takeHost(me));
    run(100);
    ASSERT_TRUE(waitFor([&] {
        const QVariantMap b = control(QStringLiteral("bridge"), {}, true).toMap();
        return b.value(QStringLiteral("hostChanges")).toMap().value(meetingId).toInt() == 1
               && b.value(QStringLiteral("meetingGets")).toInt() == getsBefore + 1;
    }));
    ASSERT_TRUE(waitFor([&] { return helper.meetingInfo()->WithLive; })) << "WithLive comes from meeting/get";
    EXPECT_TRUE(waitFor([&] { return openSubtitle() == QVariant(false); })) << "taking host closes the subtitles";
}

TEST_F(SdkBridgeE2E, EachFaultOnTheReportIsLoggedAndTheNextBatchIsSent)
{
    startBookedMeeting();
    if (HasFatalFailure())
        return;
    const unsigned int alice = driver().addParticipant(QStringLiteral("Alice"));
    run(600);
    ASSERT_TRUE(waitFor([&] { return storedEntries().contains(entry(1, alice, 2)); }));
    bool muted = false;
    for (const char *kind : {"error", "malformed", "drop"}) {
        SCOPED_TRACE(kind);
        control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("message/reportMeetingUserStatus")},
                                          {QStringLiteral("kind"), QString::fromLatin1(kind)},
                                          {QStringLiteral("status"), 503}});
        const int failures = log->count(QStringLiteral("reportMeetingUserStatus请求错误"));
        const int batches = storedBatches();
        muted = !muted;
        driver().setAudioMuted(alice, muted);
        run(600);
        ASSERT_TRUE(waitFor([&] { return log->count(QStringLiteral("reportMeetingUserStatus请求错误")) == failures + 1; }));
        EXPECT_EQ(storedBatches(), batches);  // lost, not retried
        // The next batch goes out and is stored.
        driver().setVideoOn(alice, muted);
        run(600);
        ASSERT_TRUE(waitFor([&] { return storedBatches() == batches + 1; }));
        EXPECT_EQ(storedEntries().last(), entry(4, alice, (muted ? 0 : 2) | (muted ? 4 : 0)));
    }
    // A slow answer is still a success.
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("message/reportMeetingUserStatus")},
                                      {QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 300}});
    const int successes = log->count(QStringLiteral("reportMeetingUserStatus请求成功"));
    driver().setAudioMuted(alice, !muted);
    run(600);
    ASSERT_TRUE(waitFor([&] { return log->count(QStringLiteral("reportMeetingUserStatus请求成功")) == successes + 1; }));
}
