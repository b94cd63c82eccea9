// The meeting dialogs as the running client opens them, against devservice and the SDK stand-in:
// the meeting window's End asks End/Leave (End ends the meeting at the service), the host's end
// shows its notice, and the messaging commands pushed through the real messaging page: the
// check-in (34 opens it, Check-in completes or says it failed under each fault kind, 35 closes
// it) and the risk warnings (43 warns again after "I got it"; "Do not remind" silences 44 for this
// meeting only).

#include "MessagingSession.h"

#include "dialogs/EndByHostView.h"
#include "dialogs/EndMeetingView.h"
#include "dialogs/RiskWarningView.h"
#include "dialogs/TRVSignWindowController.h"
#include "platform/Clock.h"
#include "uikit/CTBaseButton.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"

#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QApplication>

namespace {

class MeetingWindowDialogsE2E : public MessagingSession
{
protected:
    QString meetingId(int n) const { return QStringLiteral("m-") + number(n); }
    QVariantList ended() { return control(QStringLiteral("meetings"), {}, true).toMap().value(QStringLiteral("ended")).toList(); }
    QVariantList signIns(int n)
    {
        return control(QStringLiteral("join"), {}, true).toMap().value(QStringLiteral("signIns")).toMap().value(meetingId(n)).toList();
    }
    /// A shown KQWindow holding a `View`.
    template <typename View>
    static View *shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *k = qobject_cast<KQWindow *>(w); k && k->isVisible())
                if (View *v = k->findChild<View *>())
                    return v;
        return nullptr;
    }
    QJsonObject checkIn(int n, int order) const
    {
        const qint64 end = Clock::instance().nowMs() + 125000;
        return {{"Action", 34}, {"MeetingId", meetingId(n)}, {"MeetingNo", number(n)}, {"Mode", 1},
                {"EndSignInTime", end}, {"OrderNum", order}};
    }
    bool checkInShown() const { return vc->signVC() && vc->signVC()->window() && vc->signVC()->window()->isVisible(); }
    /// Waits for a toast (toasts go after a while of virtual time: each is looked for as it shows).
    bool toastShown(const QString &text, const std::function<void()> &step = {})
    {
        return waitFor([&] {
            if (step)
                step();
            return toasts().contains(text);
        });
    }
};

}  // namespace

TEST_F(MeetingWindowDialogsE2E, TheMeetingWindowsEndAsksAndEndEndsTheMeetingAtTheService)
{
    startAsHost(1);
    ASSERT_TRUE(driver->meetingWindow());
    driver->meetingWindow()->endMeetingMenuButton()->click();
    run(200);
    EndMeetingView *view = shown<EndMeetingView>();
    ASSERT_TRUE(view) << "End did not ask";
    EXPECT_TRUE(view->isHostLayout());
    EXPECT_EQ(meetingStatus(), 3u);  // the press never reached the SDK
    click(view->endMeetingBtn());
    ASSERT_TRUE(waitFor([&] { return ended().contains(meetingId(1)); })) << "the meeting was not ended at the service";
    ASSERT_TRUE(waitFor([&] {
        run(100);
        return meetingStatus() != 3u;
    }));
    EXPECT_FALSE(shown<EndMeetingView>());
}

TEST_F(MeetingWindowDialogsE2E, TheHostsEndShowsTheNotice)
{
    startAsHost(2);
    ASSERT_TRUE(driver->endMeetingByHost());
    ASSERT_TRUE(waitFor([&] {
        run(50);
        return shown<EndByHostView>() != nullptr;
    })) << "no notice";
    EndByHostView *notice = shown<EndByHostView>();
    // The notice offers its close box (KQWindow hides it unless asked).
    auto *noticeWindow = qobject_cast<KQWindow *>(notice->window());
    ASSERT_TRUE(noticeWindow);
    EXPECT_TRUE(noticeWindow->showsCloseButton());
    click(notice->confirmBtn());
    EXPECT_FALSE(shown<EndByHostView>());
}

TEST_F(MeetingWindowDialogsE2E, APushedCheckInOpensCompletesAndClosesOnItsEnd)
{
    startAsHost(3);
    connectOnline();
    push(checkIn(3, 1));
    ASSERT_TRUE(waitFor([&] { return checkInShown(); })) << "the check-in did not open";
    EXPECT_TRUE(vc->signVC()->isTimed());
    click(vc->signVC()->signBtn());
    ASSERT_TRUE(toastShown(QStringLiteral("Check-in completed")));
    EXPECT_FALSE(checkInShown());
    ASSERT_EQ(signIns(3).size(), 1);
    EXPECT_EQ(signIns(3)[0].toMap().value(QStringLiteral("OrderNum")).toInt(), 1);

    // Each fault kind of the check-in's request: "Check-in failed", the window goes, nothing hangs.
    struct Row
    {
        const char *name;
        const char *kind;
        int status;
    } rows[] = {{"error status", "error", 503},     {"error reply", "error", 200}, {"malformed reply", "malformed", 200},
                {"dropped connection", "drop", 200}, {"delay past the time-out", "delay", 200}};
    int order = 1;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ++order;
        push(checkIn(3, order));
        ASSERT_TRUE(waitFor([&] { return checkInShown(); }));
        fault(QStringLiteral("signIn/signIn"), QString::fromLatin1(r.kind), r.status, 3000);
        // The earlier rows' toasts (on the meeting window, the window in front) go first: each
        // row sees only its own.
        qDeleteAll(TestSupport::toastWidgets());
        click(vc->signVC()->signBtn());
        const bool delayed = QByteArray(r.kind) == "delay";
        bool stepped = false, failed = false;
        EXPECT_TRUE(waitFor([&] {
            if (delayed && !stepped) {
                stepped = true;
                settle(300);  // the request reaches the service, which holds its reply
                // The request's time-out in one step of virtual time, with no event handled on the
                // way: stepped 50 ms at a time with events between, a loaded machine took longer
                // than the service's real hold, and the held reply (a completed check-in) arrived
                // before the time-out.
                TestSupport::scheduler().advance(30000);
            }
            failed = failed || toasts().contains(QStringLiteral("Check-in failed"));
            return !checkInShown();
        })) << "the check-in window stayed";
        EXPECT_TRUE(failed || toasts().contains(QStringLiteral("Check-in failed")));
        control(QStringLiteral("fault"), {});
    }

    // 35 ends the check-in: the open window goes, nothing is sent.
    push(checkIn(3, 99));
    ASSERT_TRUE(waitFor([&] { return checkInShown(); }));
    const int stored = signIns(3).size();
    push({{"Action", 35}, {"MeetingId", meetingId(3)}, {"MeetingNo", number(3)}});
    ASSERT_TRUE(waitFor([&] { return !checkInShown(); })) << "35 did not close the check-in";
    settle(300);
    EXPECT_EQ(signIns(3).size(), stored);
}

TEST_F(MeetingWindowDialogsE2E, RiskWarningsAndDoNotRemindForThisMeetingOnly)
{
    startAsHost(4);
    connectOnline();
    const QJsonObject warn43{{"Action", 43}, {"MeetingId", meetingId(4)}};
    const QJsonObject warn44{{"Action", 44}, {"MeetingId", meetingId(4)}};
    push(warn43);
    ASSERT_TRUE(waitFor([&] { return shown<RiskWarningView>() != nullptr; })) << "43 did not warn";
    click(shown<RiskWarningView>()->confirmBtn());  // "I got it"
    EXPECT_FALSE(shown<RiskWarningView>());
    push(warn43);
    ASSERT_TRUE(waitFor([&] { return shown<RiskWarningView>() != nullptr; })) << "43 did not warn again";
    click(shown<RiskWarningView>()->cancelBtn());  // "Do not remind"
    EXPECT_FALSE(shown<RiskWarningView>());
    EXPECT_TRUE(TRVSDKHelper::sharedHelper().meetingInfo()->noRiskWarning);
    push(warn44);
    push({{"Action", 999}});  // delivered after 44: once it is through, 44 was handled
    settle(1500);
    EXPECT_FALSE(shown<RiskWarningView>()) << "44 warned after \"Do not remind\"";

    // The next meeting warns again.
    TRVSDKHelper::sharedHelper().leaveMeetingWithCmd(0);
    ASSERT_TRUE(waitFor([&] {
        run(100);
        return meetingStatus() != 3u;
    }));
    run(3000);
    startAsHost(5);
    push({{"Action", 44}, {"MeetingId", meetingId(5)}});
    ASSERT_TRUE(waitFor([&] { return shown<RiskWarningView>() != nullptr; })) << "44 did not warn in the next meeting";
    click(shown<RiskWarningView>()->closeBtn());
}
