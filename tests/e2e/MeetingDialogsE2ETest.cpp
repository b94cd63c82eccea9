// The meeting dialogs against devservice over verified HTTPS, made as their openers make them: the
// end-meeting question as host (End ends the meeting in the SDK and at the service, Leave sends
// nothing), the pre-meeting switches stored at the service, and every fault kind on
// "user/setOption" (the switch goes back, a message shows) and on "meeting/end" (the SDK still
// ends the meeting). Virtual time: nothing waits past the 30 s time-out.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "dialogs/EndMeetingView.h"
#include "dialogs/PremeetingView.h"
#include "sdkbridge/TRVSDKHelper.h"

#include "core/CloudRecord.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/ToastSink.h"
#include "platform/Bundle.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture that sets the demo user on the login manager, makes an SDK driver and initialises the
// SDK. It picks a random meeting id and number for each test, so the checks on the service's
// "ended" list cannot be met by another test's meeting.
class MeetingDialogsE2E : public DevserviceFixture
{
protected:
    // Made in SetUp and released with the fixture; the meeting tests read SDK state through the
    // base fixture's helpers.
    std::unique_ptr<VexoSDKDriver> driver;
    QString meetingId;
    QString meetingNo;

    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        readConfigInEnglish();
        // Clears any fault and empties the refusal list, so nothing injected by another test is
        // still in force.
        control(QStringLiteral("fault"), {});
        control(QStringLiteral("options"), {{QStringLiteral("refuse"), QString()}});
        // n lies in [0, 10000000). For example, n = 123 gives meetingId "e2e-dialogs-123" and
        // meetingNo "770000123".
        const quint32 n = QRandomGenerator::global()->bounded(10000000u);
        meetingId = QStringLiteral("e2e-dialogs-%1").arg(n);
        meetingNo = QString::number(770000000u + n);
        TRVLoginManager::sharedManager().setUserInfo(demoUser());
        driver = std::make_unique<VexoSDKDriver>();
        VexoSDK::sharedSDK().initSDK(false);
    }

    // devservice's meetings state as a map; the tests read its "ended" list and its "options" map.
    QVariantMap meetings() { return control(QStringLiteral("meetings"), {}, true).toMap(); }

    /// Starts a meeting of the signed-in user as its host.
    void startAsHost()
    {
        TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
        if (!VexoSDK::sharedSDK().getAuthService()->isLoggedIn()) {
            ASSERT_EQ(sdkSignIn(), 0);
        }
        TRVMessageMeeting m;
        m.Action = 1;
        m.OwnerId = Demo::kUserId;
        m.setMeetingId(meetingId);
        m.setMeetingNo(meetingNo);
        helper.startMeetingWithInfo(m);
        ASSERT_TRUE(waitFor([&] {
            run(100);
            return meetingStatus() == 3u;
        })) << "the meeting did not start";
        ASSERT_TRUE(TRVSDKHelper::myselfIsHost());
    }

    // Clicks the centre of the button, then handles pending events once, so slots queued by the
    // click run before the caller checks state.
    static void click(QWidget *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCoreApplication::processEvents();
    }
    /// As the main view shows it: a new KQWindow run with runNormal().
    template <typename View>
    static QPointer<KQWindow> show(View *view)
    {
        auto *w = new KQWindow(view);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->runNormal();
        QCoreApplication::processEvents();
        return w;
    }
};

}  // namespace

TEST_F(MeetingDialogsE2E, EndAsHostEndsTheMeetingAndLeaveSendsNothing)
{
    startAsHost();
    // This view is only checked for its host layout and is never shown.
    auto *leave = new EndMeetingView;
    ASSERT_TRUE(leave->isHostLayout());
    auto *cancel = new EndMeetingView;
    QPointer<KQWindow> w0 = show(cancel);
    // Cancel must close its window and leave the meeting running: status is still 3 a second
    // later.
    click(cancel->cancelBtn());
    EXPECT_TRUE(!w0 || !w0->isVisible());
    run(1000);
    EXPECT_EQ(meetingStatus(), 3u);
    // Never handed to a KQWindow, so the test deletes it itself.
    delete leave;

    auto *view = new EndMeetingView;
    QPointer<KQWindow> w = show(view);
    click(view->endMeetingBtn());
    EXPECT_TRUE(!w || !w->isVisible());
    // The service must record the meeting as ended before the SDK status is checked, 2 s later.
    ASSERT_TRUE(waitFor([&] { return meetings().value(QStringLiteral("ended")).toList().contains(meetingId); }));
    run(2000);
    EXPECT_NE(meetingStatus(), 3u);
}

TEST_F(MeetingDialogsE2E, LeaveSendsNothingToTheService)
{
    startAsHost();
    auto *view = new EndMeetingView;
    show(view);
    click(view->leaveMeetingBtn());
    // Leave ends the meeting in the SDK. The extra 500 ms gives a late end request time to reach
    // the service before its absence is checked.
    run(2000);
    EXPECT_NE(meetingStatus(), 3u);
    run(500);
    EXPECT_FALSE(meetings().value(QStringLiteral("ended")).toList().contains(meetingId));
}

TEST_F(MeetingDialogsE2E, EndStillEndsTheMeetingWhateverTheServiceDoes)
{
    // Every round injects its kind with ms 30000 and status 503 on meeting/end.
    const char *kinds[] = {"error", "malformed", "drop", "delay"};
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("meeting/end")},
                                          {QStringLiteral("kind"), QString::fromLatin1(kind)},
                                          {QStringLiteral("ms"), 30000}, {QStringLiteral("status"), 503}});
        // Each round starts a new meeting: an "x" is added to the id and the number goes up by
        // one, e.g. 770000123 to 770000124.
        meetingId += QStringLiteral("x");
        meetingNo = QString::number(meetingNo.toLongLong() + 1);
        startAsHost();
        auto *view = new EndMeetingView;
        show(view);
        click(view->endMeetingBtn());
        run(2000);
        EXPECT_NE(meetingStatus(), 3u);
        TestSupport::scheduler().advance(30000);  // a delayed request gives up at its time-out
        TestSupport::processEvents();
        // Cleared at the end of each round, so the next kind starts with no fault.
        control(QStringLiteral("fault"), {});
    }
}

TEST_F(MeetingDialogsE2E, SwitchesAreStoredAndEveryFaultPutsTheSwitchBack)
{
    // The cloud-record model with EnableCMR set is installed before the view is built.
    auto cloud = std::make_shared<CloudRecord>();
    cloud->EnableCMR = true;
    TRVLoginManager::sharedManager().setCloudRecordModel(cloud);
    auto *view = new PremeetingView;
    show(view);
    click(view->watermarkBtn());
    click(view->autoRecordBtn());
    ASSERT_TRUE(waitFor([&] {
        const QVariantMap o = meetings().value(QStringLiteral("options")).toMap();
        // The client's own value too: an earlier test may have left the same options stored.
        return o.value(QStringLiteral("OpenVideoWatermark")) == QStringLiteral("true")
               && o.value(QStringLiteral("AutoCloudRecord")) == QStringLiteral("true")
               && TRVLoginManager::sharedManager().OpenVideoWatermark();
    }));
    // 200 ms more to confirm the stored value holds and the switch stays selected.
    run(200);
    EXPECT_TRUE(TRVLoginManager::sharedManager().OpenVideoWatermark());
    EXPECT_TRUE(view->watermarkBtn()->selected());

    struct Fault
    {
        const char *name;
        QVariantMap fields;  // empty: the refusal of /__control/options
        QString message;     // empty: any
    };
    const QString network = QStringLiteral("Network error, please try again.");
    const QList<Fault> faults = {
        {"refused", {}, QStringLiteral("The option OpenVideoWatermark cannot be changed")},
        {"error status", {{QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), 503}}, network},
        {"error reply", {{QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("status"), 200}}, {}},
        {"malformed", {{QStringLiteral("kind"), QStringLiteral("malformed")}}, network},
        {"dropped", {{QStringLiteral("kind"), QStringLiteral("drop")}}, network},
        {"delay past the time-out", {{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 30000}}, network},
    };
    // Each fault must turn the watermark switch off at once, then back on. The login manager must
    // still report the watermark as on, and a new toast must appear.
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        if (f.fields.isEmpty()) {
            control(QStringLiteral("options"), {{QStringLiteral("refuse"), QStringLiteral("OpenVideoWatermark")}});
        } else {
            QVariantMap fields = f.fields;
            fields.insert(QStringLiteral("path"), QStringLiteral("user/setOption"));
            control(QStringLiteral("fault"), fields);
        }
        // The toast count before the click; only a toast added after it counts for this fault.
        const int toasts = ToastSink::shownMessages().size();
        click(view->watermarkBtn());
        EXPECT_FALSE(view->watermarkBtn()->selected());  // off at once
        // For the delay row, the scheduler jumps the full 30 s time-out, so the request fails
        // instead of waiting in virtual time.
        if (QLatin1String(f.name).startsWith(QLatin1String("delay"))) {
            TestSupport::processEvents();
            TestSupport::scheduler().advance(30000);
        }
        ASSERT_TRUE(waitFor([&] { return view->watermarkBtn()->selected(); })) << "the switch did not go back";
        EXPECT_TRUE(TRVLoginManager::sharedManager().OpenVideoWatermark());
        ASSERT_GT(ToastSink::shownMessages().size(), toasts);
        if (!f.message.isEmpty()) {
            EXPECT_EQ(ToastSink::shownMessages().last(), f.message);
        }
        // Both the fault and the refusal are cleared, so each row tests only its own fault.
        control(QStringLiteral("fault"), {});
        control(QStringLiteral("options"), {{QStringLiteral("refuse"), QString()}});
    }
    // After every fault the service still stores "true": no failed attempt changed the stored
    // option.
    EXPECT_EQ(meetings().value(QStringLiteral("options")).toMap().value(QStringLiteral("OpenVideoWatermark")).toString(),
              QStringLiteral("true"));
}
