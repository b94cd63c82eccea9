// In a meeting, against devservice and the SDK stand-in: sharing in a risky meeting opens the
// fraud warning, the live stream starts with the service's addresses, and a stopped recording
// opens its MP4 (the opener is captured).

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "sdkbridge/TRVSDKHelper.h"
#include "sdkbridge/TRVSDKWindowHooks.h"

#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"
#include "uikit/TRVAlertWindows.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Fixture for the in-meeting tests: each test signs the demo user in, starts a meeting through the
// SDK helper and then drives the meeting window through the driver.
class InMeetingE2E : public DevserviceFixture
{
protected:
    std::unique_ptr<VexoSDKDriver> driverPtr;
    VexoSDKDriver &driver() { return *driverPtr; }
    VexoSDK &sdk() { return VexoSDK::sharedSDK(); }
    std::shared_ptr<TRVUserInfo> user = std::make_shared<TRVUserInfo>();
    QString meetingNo;

    // The order matters: if the base setup stops, the method returns before the config, the
    // service or the SDK is touched, and TearDown still runs.
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        control(QStringLiteral("fault"), {});
        // Draws a nine-digit number in the range 770000000 to 779999999, so each run gets a fresh
        // meeting; for example, a draw of 1234567 gives 771234567.
        meetingNo = QString::number(770000000u + QRandomGenerator::global()->bounded(10000000u));
        user = demoUser();
        // The manager holds the same object as user, so later changes to user, such as
        // AllowCustomLive, reach the signed-in account.
        TRVLoginManager::sharedManager().setUserInfo(user);
        driverPtr = std::make_unique<VexoSDKDriver>();
        sdk().initSDK(false);
        TRVSDKWindowHooks::install();
    }
    void TearDown() override
    {
        // Closes every top-level window left open, such as a fraud warning or the meeting window,
        // so that none carries over into the next test.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        DevserviceFixture::TearDown();
    }
    // Blocks by spinning the event loop for up to 10000 ms until either callback runs. On a failed
    // request, the error is recorded as a non-fatal failure and an invalid QVariant is returned.
    QVariant control(const QString &path, const QVariantMap &fields)
    {
        const QUrl url(TRVGetConfig::returnModel().domain + QStringLiteral("/__control/") + path);
        auto m = TRVSessionManager::create();
        bool done = false;
        QVariant out;
        m->POST(url, fields, [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) { done = true; out = r; },
                [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
                    done = true;
                    ADD_FAILURE() << "control " << path.toStdString() << ": " << e.description.toStdString();
                });
        EXPECT_TRUE(spinUntil([&] { return done; }, 10000));
        return out;
    }
    // Uses ASSERT, which returns only from this helper, so each caller checks HasFatalFailure
    // before using the meeting.
    void startMeeting(const TRVMessageMeeting &m)
    {
        ASSERT_EQ(sdkSignIn(user->Email), 0);
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        helper.startMeetingWithInfo(m);
        run(1500);
        ASSERT_EQ(meetingStatus(), 3u);
    }
    TRVMessageMeeting record(const QString &id) const
    {
        TRVMessageMeeting m;
        m.Action = 1;
        m.setMeetingId(id);
        m.setMeetingNo(meetingNo);
        return m;
    }
};

}  // namespace

TEST_F(InMeetingE2E, SharingInARiskyMeetingOpensTheWarning)
{
    TRVLoginManager::sharedManager().setFraudDetect(3);
    // The meeting id carries the drawn number, for example risk-e2e-771234567, so runs do not
    // share a meeting record on the service.
    startMeeting(record(QStringLiteral("risk-e2e-%1").arg(meetingNo)));
    if (HasFatalFailure())
        return;
    VexoSDKUI::JQConfMainWindow *w = driver().meetingWindow();
    ASSERT_TRUE(w);
    w->toolbarButton(VexoSDKButtonType_Share)->click();
    run(200);
    // Polls because the warning appears only after the service has answered the check that the
    // share triggered.
    ASSERT_TRUE(waitFor([] { return bool(TRVSDKHelper::sharedHelper().fraudWarning()); }))
        << "no warning after the service flagged the meeting";
    auto warning = TRVSDKHelper::sharedHelper().fraudWarning();
    EXPECT_EQ(warning->informativeText(), QStringLiteral("fraud risk found"));
    EXPECT_TRUE(warning->window()->isVisible());
    // The share ends: the warning closes.
    QPointer<QWidget> window = warning->window();
    // Drops the test's own reference before the share stops, so only the helper decides what
    // happens to the warning.
    warning.reset();
    sdk().getMeetingService()->getASController()->stopShare();
    run(300);
    TestSupport::processEvents();
    EXPECT_TRUE(!window || !window->isVisible());
}

TEST_F(InMeetingE2E, AnOrdinaryMeetingShowsNoWarning)
{
    TRVLoginManager::sharedManager().setFraudDetect(3);
    startMeeting(record(QStringLiteral("plain-e2e-%1").arg(meetingNo)));
    if (HasFatalFailure())
        return;
    driver().meetingWindow()->toolbarButton(VexoSDKButtonType_Share)->click();
    // There is no event that signals "no warning", so the test runs a fixed time and drains events
    // repeatedly before checking that the warning is absent.
    run(1000);
    for (int i = 0; i < 20; ++i)
        TestSupport::processEvents();
    EXPECT_FALSE(TRVSDKHelper::sharedHelper().fraudWarning());
}

TEST_F(InMeetingE2E, LiveStreamStartsWithTheServicesAddresses)
{
    const QString id = QStringLiteral("live-e2e-%1").arg(meetingNo);
    control(QStringLiteral("live"), {{QStringLiteral("MeetingId"), id},
                                     {QStringLiteral("LiveStatus"), QStringLiteral("1")},
                                     {QStringLiteral("PushUrl"), QStringLiteral("rtmp://127.0.0.1/live/") + meetingNo},
                                     {QStringLiteral("StreamKey"), QStringLiteral("key-") + meetingNo},
                                     {QStringLiteral("ViewUrl"), QStringLiteral("https://127.0.0.1/watch/") + meetingNo},
                                     // The client's clock is virtual: the start is given in its time.
                                     {QStringLiteral("LiveStartTime"),
                                      Clock::instance().now().toUTC().addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    user->AllowCustomLive = true;
    TRVMessageMeeting m = record(id);
    m.WithLive = true;
    startMeeting(m);
    if (HasFatalFailure())
        return;
    TRVSDKHelper::sharedHelper().requestLive(m, true);
    // The driver records the push URL, the stream key and the view URL in that order; an empty
    // list means the helper has not yet called the SDK.
    ASSERT_TRUE(waitFor([&] { return !driver().lastLiveStream().isEmpty(); }));
    EXPECT_EQ(driver().lastLiveStream(),
              (QStringList{QStringLiteral("rtmp://127.0.0.1/live/") + meetingNo, QStringLiteral("key-") + meetingNo,
                           QStringLiteral("https://127.0.0.1/watch/") + meetingNo}));
    run(1500);
    EXPECT_EQ(sdk().getMeetingService()->getLiveStreamHelper()->getLiveStreamStatus(), 1);
}

TEST_F(InMeetingE2E, AStoppedRecordingOpensItsMp4)
{
    QStringList opened;
    // Returns true so the helper sees a successful open, while the path is only recorded.
    TRVSDKHelper::sharedHelper().setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    startMeeting(record(QStringLiteral("rec-e2e-%1").arg(meetingNo)));
    if (HasFatalFailure())
        return;
    VexoSDKRecordController *rec = sdk().getMeetingService()->getRecordController();
    ASSERT_EQ(rec->startRecording(), 0);
    run(2000);
    ASSERT_EQ(rec->stopRecording(), 0);
    // Runs 50 ms inside the predicate so that virtual time moves on while the test waits for the
    // recording to finish.
    ASSERT_TRUE(waitFor([&] {
        run(50);
        return !opened.isEmpty();
    })) << "the finished recording was not opened";
    // A single stop must lead to exactly one open.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QLatin1String(".mp4")));
    EXPECT_TRUE(QFileInfo(opened.first()).isFile());
    EXPECT_TRUE(opened.first().contains(QLatin1String("/NaRel/"))) << opened.first().toStdString();
}
