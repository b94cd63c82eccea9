// The pre-meeting settings (switches by plan and language, one option per click, refusals and
// failures), the check-in window (timed and untimed, the countdown, every close path), the meeting
// timer and the assistant consent. Virtual time; the service calls go to a loopback server.

#include "DialogTestSupport.h"
#include "LogCapture.h"

#include "dialogs/AIAssistantAlertView.h"
#include "dialogs/MeetingTimerView.h"
#include "dialogs/PremeetingView.h"
#include "dialogs/TRVSignWindowController.h"

#include "core/CloudRecord.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVMessageMeeting.h"
#include "platform/NotificationCenter.h"
#include "uikit/CLLable.h"
#include "uikit/CTBaseButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVLinkLabel.h"

#include <QLabel>
#include <QPointer>

using namespace DialogTest;
using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {
// Tests drive the pre-meeting settings view, the check-in window controller, the meeting timer
// panel and the assistant consent alert with clicks, key presses and virtual time. They then check
// sizes, positions, label text, rendered pixels, the login session and the form fields each
// request carried to /user/setOption. The Fixture suites share the loopback api routes, the
// request log, the language switch and the toast sink, and those logs keep growing across cases.
// The plain TEST suites use only the shared scheduler and clock. setPlan writes the session before
// a view is built, because the view's rows and switches follow it.
const QColor kSettingsTheme(0x03, 0x5B, 0xED);
// Rendered pixels are compared with these colors within a tolerance: the theme for a selected
// switch and the main buttons, and the off color for an unselected switch.
const QColor kSwitchOff(0xD0, 0xD3, 0xDA);

// When hasModel is false, a null cloud record model is installed and enableCMR and autoStart are
// ignored, but the watermark flag is still set. Example: setPlan(true, true, false, false) gives
// recording enabled, auto-start off and watermark off, the start state of the click tests.
void setPlan(bool hasModel, bool enableCMR, bool autoStart, bool watermark)
{
    auto &login = TRVLoginManager::sharedManager();
    if (hasModel) {
        auto cloud = std::make_shared<CloudRecord>();
        cloud->EnableCMR = enableCMR;
        cloud->EnableAutoStartCMR = autoStart;
        login.setCloudRecordModel(cloud);
    } else {
        login.setCloudRecordModel(nullptr);
    }
    login.setOpenVideoWatermark(watermark);
}
}  // namespace

// ---- Pre-meeting settings ----------------------------------------------------------------------

class Premeeting : public Fixture
{
};

// In these cases the height follows the language only (372 for en-US, 322 for either Chinese one).
// Recording rows appear only when a model exists with EnableCMR set.
TEST_F(Premeeting, RowsByPlanAndHeightByLanguage)
{
    struct Case
    {
        bool model;
        bool enableCMR;
        const char *language;
        bool recordingRows;
        int height;
    };
    const QList<Case> cases = {
        {true, true, "en-US", true, 372},
        {true, false, "en-US", false, 372},
        {false, false, "zh-CN", false, 322},
        {true, true, "zh-TW", true, 322},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.model ? " model" : " no model") + (c.enableCMR ? " CMR" : ""));
        setLanguage(QString::fromLatin1(c.language));
        // autoStart is true here so that, when recording rows exist, the auto-record switch is
        // expected selected.
        setPlan(c.model, c.enableCMR, true, false);
        PremeetingView view;
        EXPECT_EQ(view.size(), QSize(420, c.height));
        EXPECT_EQ(view.hasRecordingRows(), c.recordingRows);
        EXPECT_EQ(view.watermarkLbl()->pos(), QPoint(40, 60));
        // The switch's right edge sits 48 pixels inside the 420 width, so right() + 1 must be 372.
        EXPECT_EQ(view.watermarkBtn()->geometry().right() + 1, 420 - 48);
        // This compares the switch's vertical centre with the label's bottom edge.
        EXPECT_EQ(view.watermarkBtn()->geometry().center().y() + 1, view.watermarkLbl()->geometry().bottom() + 1);
        // The close button is 260 wide, centred in 420 (x 80) and 40 tall, and ends 22 above the
        // bottom. For height 372 its top is 372 - 22 - 40 = 310.
        EXPECT_EQ(view.closeBtn()->geometry(), QRect(80, c.height - 22 - 40, 260, 40));
        EXPECT_EQ(view.policyLbl()->geometry().bottom() + 1, view.closeBtn()->y() - 16);
        EXPECT_FALSE(view.watermarkBtn()->selected());
        if (c.recordingRows) {
            EXPECT_TRUE(view.autoRecordBtn()->selected());
            // The auto-record row begins 30 pixels below the bottom of the watermark description.
            EXPECT_EQ(view.autoRecordLbl()->y(), view.watermarkDescriptionLbl()->geometry().bottom() + 1 + 30);
            const QImage img = renderAndLoad(&view, QStringLiteral("premeeting-recording-%1").arg(QLatin1String(c.language)));
            // A point 4 right and 12 down from the selected switch's corner must be near the theme
            // color. A point 34 right and 12 down on the unselected watermark switch must be near
            // the off color. Both use a tolerance of 10.
            EXPECT_TRUE(pixelIs(img, view.autoRecordBtn()->geometry().topLeft() + QPoint(4, 12), kSettingsTheme, 10));
            EXPECT_TRUE(pixelIs(img, view.watermarkBtn()->geometry().topLeft() + QPoint(34, 12), kSwitchOff, 10));
            EXPECT_TRUE(pixelIs(img, view.closeBtn()->geometry().topLeft() + QPoint(10, 10), kSettingsTheme));
        } else if (!c.model) {
            // The no-model layout is only rendered and saved, with no pixel probes.
            renderAndLoad(&view, QStringLiteral("premeeting-no-recording-%1").arg(QLatin1String(c.language)));
        }
        // The privacy link is placed on "'Privacy'" when the sentence has it.
        for (const auto &link : view.policyLbl()->placedLinks())
            EXPECT_TRUE(link.second.contains(QStringLiteral("/app/privacy?"))) << link.second.toStdString();
    }
}

TEST_F(Premeeting, EachClickSendsItsOneOptionAndSuccessUpdatesTheSession)
{
    setPlan(true, true, false, false);
    // Every setOption request gets Code 0 here, so each click is accepted.
    api.route(QStringLiteral("/user/setOption"), FakeReply::json(R"({"Code":0})"));
    auto *view = new PremeetingView;
    inWindow(view);
    click(view->watermarkBtn());
    click(view->watermarkBtn());  // two quick clicks: "true" then "false", in click order
    click(view->autoRecordBtn());
    // settle runs after the three requests arrive so their replies are handled before the state
    // checks.
    ASSERT_TRUE(waitForRequests(3));
    settle();
    const auto sent = requestsTo(QStringLiteral("user/setOption"));
    ASSERT_EQ(sent.size(), 3) << describe(QStringLiteral("user/setOption"));
    // Token and RID are stripped so that only the toggled option remains in the map.
    const auto option = [](const QMap<QString, QString> &form) {
        QMap<QString, QString> f = form;
        f.remove(QStringLiteral("Token"));
        f.remove(QStringLiteral("RID"));
        return f;
    };
    // The second watermark value waits for the first one's answer, so the service takes each
    // switch's values in click order (the two switches' requests may interleave).
    QStringList watermark, autoRecord;
    for (const auto &form : sent) {
        const auto f = option(form);
        // Exactly one field left enforces one option per request.
        ASSERT_EQ(f.size(), 1) << describe(QStringLiteral("user/setOption"));
        // Any form without the watermark key is counted as an auto-record request.
        if (f.contains(QStringLiteral("OpenVideoWatermark")))
            watermark << f.value(QStringLiteral("OpenVideoWatermark"));
        else
            autoRecord << f.value(QStringLiteral("AutoCloudRecord"));
    }
    // The watermark started off, so the first click sends true and the second sends false.
    EXPECT_EQ(watermark, (QStringList{QStringLiteral("true"), QStringLiteral("false")}));
    EXPECT_EQ(autoRecord, QStringList{QStringLiteral("true")});
    settle();
    EXPECT_FALSE(view->watermarkBtn()->selected());
    EXPECT_TRUE(view->autoRecordBtn()->selected());
    // The session ends at the last accepted value of each switch: watermark false, auto-start
    // true.
    EXPECT_FALSE(TRVLoginManager::sharedManager().OpenVideoWatermark());
    EXPECT_TRUE(TRVLoginManager::sharedManager().cloudRecordModel()->EnableAutoStartCMR);
    // Each showing follows the session.
    TRVLoginManager::sharedManager().setOpenVideoWatermark(true);
    // Hiding and showing the window with no click is what must pick up the value set directly in
    // the session.
    view->window()->hide();
    view->window()->show();
    EXPECT_TRUE(view->watermarkBtn()->selected());
}

// Esc closes the window whether the view or a switch has focus. Return and Shift+Esc leave it
// open. No case toggles a switch or sends a request.
TEST_F(Premeeting, CloseAndEscCloseItsWindowAndReturnTogglesNothing)
{
    setPlan(true, true, false, false);
    struct Case
    {
        const char *name;
        std::function<void(PremeetingView *)> act;
        bool closes;
    };
    const Case cases[] = {
        {"close button", [](PremeetingView *v) { click(v->closeBtn()); }, true},
        {"esc on the view", [](PremeetingView *v) { QTest::keyClick(v, Qt::Key_Escape); }, true},
        {"esc on a switch", [](PremeetingView *v) { QTest::keyClick(v->watermarkBtn(), Qt::Key_Escape); }, true},
        {"return", [](PremeetingView *v) { QTest::keyClick(v, Qt::Key_Return); }, false},
        {"shift+esc", [](PremeetingView *v) { QTest::keyClick(v, Qt::Key_Escape, Qt::ShiftModifier); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *view = new PremeetingView;
        // QPointer is used because closing may delete the window, so a closed window counts as
        // either deleted or hidden.
        QPointer<KQWindow> window = inWindow(view);
        ASSERT_TRUE(window->isVisible());
        c.act(view);
        QCoreApplication::processEvents();
        EXPECT_EQ(!window || !window->isVisible(), c.closes);
        if (window) {
            EXPECT_FALSE(view->watermarkBtn()->selected());
            EXPECT_FALSE(view->autoRecordBtn()->selected());
            // A surviving window is deleted so the next case starts with none open.
            delete window;
        }
    }
    // Across all five cases, no setOption request was sent.
    EXPECT_TRUE(requestsTo(QStringLiteral("user/setOption")).isEmpty());
}

// The three failing replies are a Code 1002 refusal with a Message, an HTTP 500 with a non-JSON
// body, and a dropped connection. In each, the switch flips at once and then returns to off after
// the reply, with a toast. The toast text is checked only for the refusal.
TEST_F(Premeeting, ARefusalOrAFailurePutsTheSwitchBackAndSaysWhy)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        QString toast;  // empty: the reply's Message
    };
    const QList<Case> cases = {
        {"refused", FakeReply::json(R"({"Code":1002,"Message":"Option refused"})"), QStringLiteral("Option refused")},
        {"error status", FakeReply::json("oops", 500), {}},
        {"dropped", FakeReply::drop(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlan(true, true, false, false);
        api.route(QStringLiteral("/user/setOption"), c.reply);
        PremeetingView view;
        view.show();
        // The request log counts every earlier case, so the wait is relative to its size now.
        const int before = api.requests().size();
        click(view.watermarkBtn());
        EXPECT_TRUE(view.watermarkBtn()->selected());  // at once
        ASSERT_TRUE(waitForRequests(before + 1));
        // settle(600) lets the reply be handled before the switch is checked.
        settle(600);
        EXPECT_FALSE(view.watermarkBtn()->selected()) << describe(QStringLiteral("user/setOption"));
        // A failed change must not reach the session either.
        EXPECT_FALSE(TRVLoginManager::sharedManager().OpenVideoWatermark());
        ASSERT_FALSE(ToastSink::shownMessages().isEmpty());
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(ToastSink::shownMessages().last(), c.toast);
        }
    }
    // Two clicks both refused: the switch ends at what the service still holds.
    {
        // The session still holds false from the loop above, so whatever the two refused requests
        // carried, the switch must end off.
        api.route(QStringLiteral("/user/setOption"), FakeReply::json(R"({"Code":1002,"Message":"no"})"));
        PremeetingView both;
        both.show();
        const int before = api.requests().size();
        click(both.watermarkBtn());
        click(both.watermarkBtn());
        // Both clicks reach the service, even though the first was refused.
        ASSERT_TRUE(waitForRequests(before + 2));
        settle(600);
        EXPECT_FALSE(both.watermarkBtn()->selected()) << describe(QStringLiteral("user/setOption"));
    }
    // A refusal of a click that a later click overtook leaves the later state alone.
    api.route(QStringLiteral("/user/setOption"), [](const FakeRequest &r) {
        return r.form().value(QStringLiteral("OpenVideoWatermark")) == QLatin1String("true")
                   ? FakeReply::json(R"({"Code":1002,"Message":"no"})")
                   : FakeReply::json(R"({"Code":0})");
    });
    PremeetingView view;
    view.show();
    const int before = api.requests().size();
    click(view.watermarkBtn());
    click(view.watermarkBtn());
    ASSERT_TRUE(waitForRequests(before + 2));
    settle(600);
    EXPECT_FALSE(view.watermarkBtn()->selected());
}

// ---- Check-in window ---------------------------------------------------------------------------

namespace {
// Builds a meeting message with the id m-1. The tests below use Mode 1 for the timed window and
// Mode 0 for the untimed one, and OrderNum defaults to 3.
std::shared_ptr<TRVMessageMeeting> checkIn(qint64 mode, qint64 orderNum = 3)
{
    auto m = std::make_shared<TRVMessageMeeting>();
    m->setMeetingId(QStringLiteral("m-1"));
    m->Mode = mode;
    m->OrderNum = orderNum;
    return m;
}
}  // namespace

// Each case gives the seconds left and checks the minute and second labels at once and one second
// later. Minutes are not capped at two digits (6100 s is 101 and 40), and 60 s rolls from 01:00 to
// 00:59.
TEST(CheckIn, TimedCountdownShowsMinutesAndSecondsThenClosesSilently)
{
    struct Case
    {
        qint64 left;
        QString minutes, seconds;          // at once
        QString minutesNext, secondsNext;  // one second later
    };
    const QList<Case> cases = {
        {125, "02", "05", "02", "04"},
        {6100, "101", "40", "101", "39"},
        {60, "01", "00", "00", "59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left);
        auto sign = TRVBaseWindowController::create<TRVSignWindowController>();
        int closes = 0;
        sign->onPressClose([&](QEvent *) { ++closes; });
        sign->setSignModel(checkIn(1));
        sign->setSignTime(c.left);
        sign->showWindow();
        EXPECT_EQ(sign->window()->size(), QSize(TRVSignWindowController::kWidth, 171));
        EXPECT_EQ(sign->minutes()->text(), c.minutes);
        EXPECT_EQ(sign->seconds()->text(), c.seconds);
        // The seconds label starts at the window's horizontal middle.
        EXPECT_EQ(sign->seconds()->x(), TRVSignWindowController::kWidth / 2);
        // At 999 ms nothing has ticked yet. The 1000th millisecond ticks, so the display changes
        // on whole seconds.
        TestSupport::scheduler().advance(999);
        EXPECT_EQ(sign->seconds()->text(), c.seconds);
        TestSupport::scheduler().advance(1);
        EXPECT_EQ(sign->minutes()->text(), c.minutesNext);
        EXPECT_EQ(sign->seconds()->text(), c.secondsNext);
        if (c.left == 125) {
            const QImage img = renderAndLoad(sign->window(), QStringLiteral("check-in-timed"));
            EXPECT_TRUE(pixelIs(img, sign->signBtn()->geometry().topLeft() + QPoint(8, 6), kSettingsTheme));
        }
        // Closing the window must run the close handler once and stop the countdown.
        sign->window()->close();
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(sign->isCounting());
    }

    // Expiry: "00" "00" for one second, then closed; nothing sent (no service here).
    auto sign = TRVBaseWindowController::create<TRVSignWindowController>();
    int closes = 0;
    sign->onPressClose([&](QEvent *) { ++closes; });
    sign->setSignModel(checkIn(1));
    sign->setSignTime(2);
    sign->showWindow();
    // Two ticks bring 2 seconds down to zero.
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(sign->minutes()->text(), QStringLiteral("00"));
    EXPECT_EQ(sign->seconds()->text(), QStringLiteral("00"));
    EXPECT_TRUE(sign->window()->isVisible());
    // The tick after zero closes the window, runs the handler once and stops counting.
    TestSupport::scheduler().advance(1000);
    EXPECT_FALSE(sign->window()->isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sign->isCounting());
}

// Only the scheduler fires ticks, while the clock is moved on its own to model wall time jumping.
// Starting from 125 s, the 10 s jump and the 1 s tick leave 114 s, shown as 01:54.
TEST(CheckIn, LateTicksFollowTheClock)
{
    auto sign = TRVBaseWindowController::create<TRVSignWindowController>();
    sign->setSignModel(checkIn(1));
    sign->setSignTime(125);
    sign->showWindow();
    // The clock jumps 10 s ahead of the ticks (a suspended machine): the next tick shows the truth.
    TestSupport::clock().advance(10000);
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(sign->seconds()->text(), QStringLiteral("54"));
    sign->close();
}

// Each path (close button, logout notification, controller close) acts on a window whose
// controller the opener has already dropped. The Close path uses a timed message, so it closes a
// window that is counting.
TEST(CheckIn, UntimedAndEveryClosePath)
{
    enum How { CloseButton, Logout, Close };
    for (How how : {CloseButton, Logout, Close}) {
        SCOPED_TRACE(how);
        auto sign = TRVBaseWindowController::create<TRVSignWindowController>();
        std::weak_ptr<TRVSignWindowController> weak = sign;
        int closes = 0;
        sign->onPressClose([&](QEvent *) { ++closes; });
        // Mode 0 gives the untimed layout. setSignTime(30) is still called to show the untimed
        // window ignores it.
        sign->setSignModel(checkIn(how == Close ? 1 : 0));
        sign->setSignTime(30);
        int clicks = 0;
        sign->signBtn()->onClick([&](CTBaseButton *) { ++clicks; });
        sign->showWindow();
        if (how != Close) {
            // The untimed layout has kUntimedHeight, no minutes label and no countdown.
            EXPECT_EQ(sign->window()->height(), TRVSignWindowController::kUntimedHeight);
            EXPECT_EQ(sign->minutes(), nullptr);
            EXPECT_FALSE(sign->isCounting());
            if (how == CloseButton)
                renderAndLoad(sign->window(), QStringLiteral("check-in-untimed"));
        }
        // In both layouts the check-in button is 92 by 30, centred, with its top 48 above the
        // window's bottom.
        EXPECT_EQ(sign->signBtn()->geometry(),
                  QRect((TRVSignWindowController::kWidth - 92) / 2, sign->window()->height() - 48, 92, 30));
        click(sign->signBtn());
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(sign->window()->isVisible());  // the opener's click decides
        // A raw pointer to the window is kept so its visibility can be checked after the
        // controller reference is dropped.
        QWidget *window = sign->window();
        sign.reset();  // the opener forgets it: the window keeps its controller alive
        // The weak pointer is still alive, which shows the window holds a reference to its
        // controller.
        ASSERT_FALSE(weak.expired());
        if (how == CloseButton)
            click(weak.lock()->closeButton());
        else if (how == Logout)
            NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVSignWindowController::kLogoutNotification));
        else
            weak.lock()->close();
        // Every path hides the window and runs the close handler exactly once.
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(closes, 1);
        // Five more seconds must not fire the handler again, for example from a countdown left
        // running.
        TestSupport::scheduler().advance(5000);
        EXPECT_EQ(closes, 1);
    }
}

class CheckInText : public Fixture
{
};

// For each language, the untimed note (object name signNote) must sit 15 pixels inside each side,
// be word-wrapped, be tall enough for its text and end above the check-in button.
TEST_F(CheckInText, TheUntimedSentenceWrapsInsideTheWindowInEveryLanguage)
{
    for (const char *language : {"en-US", "zh-CN", "zh-TW"}) {
        SCOPED_TRACE(language);
        setLanguage(QString::fromLatin1(language));
        auto sign = TRVBaseWindowController::create<TRVSignWindowController>();
        sign->setSignModel(checkIn(0));
        sign->showWindow();
        QWidget *window = sign->window();
        auto *note = window->findChild<QLabel *>(QStringLiteral("signNote"));
        ASSERT_TRUE(note);
        // Whole: inside the window with 15 on either side, tall enough for all its lines.
        EXPECT_GE(note->x(), 15);
        EXPECT_LE(note->geometry().right() + 1, TRVSignWindowController::kWidth - 15);
        EXPECT_TRUE(note->wordWrap());
        // heightForWidth gives the height the wrapped text needs at the label's width, so a
        // shorter label would clip lines.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        // Clear of the title above and the check-in button below.
        EXPECT_GT(sign->signBtn()->y(), note->geometry().bottom());
        EXPECT_GE(window->height(), TRVSignWindowController::kUntimedHeight);
        renderAndLoad(window, QStringLiteral("check-in-untimed-%1").arg(QLatin1String(language)));
        window->close();
    }
}

// ---- Meeting timer -----------------------------------------------------------------------------

TEST(MeetingTimer, CountsOnlyWhileRunningInBothForms)
{
    // Each case gives the seconds to run, the expected text and the label's expected x. The x
    // moves from 40 to 24 once the hour field appears at 3600 s.
    struct Case
    {
        int seconds;
        QString shown;
        int left;
    };
    const QList<Case> cases = {
        {59, "00:59", 40},
        {60, "01:00", 40},
        {3599, "59:59", 40},
        {3600, "01:00:00", 24},
        {3661, "01:01:01", 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        MeetingTimerView timer;
        timer.show();
        EXPECT_EQ(timer.size(), QSize(300, 60));
        EXPECT_EQ(timer.timerLbl()->text(), QStringLiteral("00:00"));
        // Before any click the timer is stopped, so three seconds pass with no change.
        TestSupport::scheduler().advance(3000);  // stopped: nothing moves
        EXPECT_EQ(timer.timerLbl()->text(), QStringLiteral("00:00"));
        // The pause button toggles running; this first click starts the timer.
        click(timer.pauseBtn());
        EXPECT_TRUE(timer.isRunning());
        TestSupport::scheduler().advance(qint64(c.seconds) * 1000);
        EXPECT_EQ(timer.timerLbl()->text(), c.shown);
        EXPECT_EQ(timer.timerLbl()->x(), c.left);
        if (c.seconds == 3600)
            renderAndLoad(&timer, QStringLiteral("meeting-timer-hour"));
        if (c.seconds == 59) {
            click(timer.pauseBtn());  // paused: the time stays
            TestSupport::scheduler().advance(5000);
            EXPECT_EQ(timer.timerLbl()->text(), QStringLiteral("00:59"));
            const QImage img = renderAndLoad(&timer, QStringLiteral("meeting-timer-paused"));
            // In the paused render, point (4, 30) must match this color.
            EXPECT_TRUE(pixelIs(img, {4, 30}, QColor(0x30, 0x34, 0x3A)));
            click(timer.pauseBtn());  // goes on from it
            TestSupport::scheduler().advance(1000);
            // 59 plus one second gives 01:00, so the pause neither lost nor added time.
            EXPECT_EQ(timer.timerLbl()->text(), QStringLiteral("01:00"));
        }
    }
}

TEST(MeetingTimer, ResetStopsAndCloseEndsTheTicker)
{
    // The timer sits in a parent window so closing can be seen to detach it.
    QWidget meetingWindow;
    meetingWindow.resize(600, 400);
    auto *timer = new MeetingTimerView;
    timer->setParent(&meetingWindow);
    meetingWindow.show();
    click(timer->pauseBtn());
    // After one hour the hour field is showing, so the label sits at x 24.
    TestSupport::scheduler().advance(3600 * 1000);
    EXPECT_EQ(timer->timerLbl()->x(), 24);
    // Reset returns to 00:00, moves the label back to x 40 and stops the timer.
    click(timer->resetBtn());
    EXPECT_EQ(timer->timerLbl()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(timer->timerLbl()->x(), 40);
    EXPECT_FALSE(timer->isRunning());
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(timer->timerLbl()->text(), QStringLiteral("00:00"));
    // After a reset, a click starts counting from zero: 2 s shows 00:02.
    click(timer->pauseBtn());
    TestSupport::scheduler().advance(2000);
    EXPECT_EQ(timer->timerLbl()->text(), QStringLiteral("00:02"));
    renderAndLoad(timer, QStringLiteral("meeting-timer-ticked"));
    // Close detaches the panel from its parent, stops the ticker and keeps the last text.
    click(timer->closeBtn());
    EXPECT_EQ(timer->parentWidget(), nullptr);
    EXPECT_FALSE(timer->isTicking());
    TestSupport::scheduler().advance(5000);
    EXPECT_EQ(timer->timerLbl()->text(), QStringLiteral("00:02"));
    // The closed panel goes once the click is over: closed panels never pile up.
    QPointer<MeetingTimerView> gone(timer);
    // Delivering deferred deletes destroys the panel, so close must have posted a deferred delete
    // for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// ---- Assistant consent -------------------------------------------------------------------------

class Consent : public Fixture
{
};

// Each case lists the blocks expected to run, in order. With a confirm block set, an accepted
// answer runs confirm then cancel; without one, no block runs. Refusal, failure or no tick leave
// consent off and show a toast.
TEST_F(Consent, AgreeNeedsTheTickAndOnlyAnAcceptedAnswerConsents)
{
    struct Case
    {
        const char *name;
        bool tick;
        bool withConfirm;
        FakeReply reply;
        int requests;
        bool consented;
        QStringList calls;
    };
    const QList<Case> cases = {
        {"unticked", false, true, FakeReply::json(R"({"Code":0})"), 0, false, {}},
        {"accepted", true, true, FakeReply::json(R"({"Code":0})"), 1, true, {"confirm", "cancel"}},
        {"accepted, no confirm block", true, false, FakeReply::json(R"({"Code":0})"), 1, true, {}},
        {"refused", true, true, FakeReply::json(R"({"Code":1002,"Message":"Not allowed"})"), 1, false, {}},
        {"failed", true, true, FakeReply::json("oops", 500), 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The session persists across cases, so consent is reset to false each time.
        TRVLoginManager::sharedManager().setAuthorizeAMiner(false);
        api.route(QStringLiteral("/user/setOption"), c.reply);
        // Three baselines are taken because the setOption log, the toast log and the full request
        // log all accumulate.
        const int before = requestsTo(QStringLiteral("user/setOption")).size();
        const int toastsBefore = ToastSink::shownMessages().size();
        const int totalBefore = api.requests().size();
        AIAssistantAlertView view;
        view.show();
        QStringList calls;
        if (c.withConfirm)
            view.setConfirmBlock([&] { calls << QStringLiteral("confirm"); });
        view.setCancelBlock([&] { calls << QStringLiteral("cancel"); });
        if (c.tick)
            click(view.agreeBtn());
        // Confirm is pressed even when unticked; without the tick, nothing is sent.
        click(view.confirmBtn());
        if (c.requests) {
            // While a request is pending the confirm button is disabled, so the second click must
            // add no request, as the count check below confirms.
            EXPECT_FALSE(view.confirmBtn()->isEnabled());  // one request at a time
            click(view.confirmBtn());
            ASSERT_TRUE(waitForRequests(totalBefore + 1));
        }
        settle(600);
        const auto sent = requestsTo(QStringLiteral("user/setOption"));
        EXPECT_EQ(sent.size() - before, c.requests);
        if (c.requests) {
            // The request carries AuthorizeAMiner set to true.
            EXPECT_EQ(sent.last().value(QStringLiteral("AuthorizeAMiner")), QStringLiteral("true"));
        }
        EXPECT_EQ(TRVLoginManager::sharedManager().AuthorizeAMiner(), c.consented);
        EXPECT_EQ(calls, c.calls);
        // Whatever the outcome, the confirm button is enabled again afterwards.
        EXPECT_TRUE(view.confirmBtn()->isEnabled());
        // Every case without consent, including the unticked one, must add at least one toast.
        if (!c.consented) {
            EXPECT_GT(ToastSink::shownMessages().size(), toastsBefore);
        }
    }
}

// The height is 270 for en-US and 240 for zh-CN, with width 455, and the agree label sits 15 right
// of the content label. Cancel runs only the cancel block, even after ticking.
TEST_F(Consent, CancelRunsOnlyTheCancelBlockAndTheHeightFollowsTheLanguage)
{
    for (const char *language : {"en-US", "zh-CN"}) {
        setLanguage(QString::fromLatin1(language));
        AIAssistantAlertView view;
        view.show();
        EXPECT_EQ(view.height(), QLatin1String(language) == QLatin1String("en-US") ? 270 : 240);
        EXPECT_EQ(view.width(), 455);
        EXPECT_EQ(view.agreeLbl()->x(), view.contentLbl()->x() + 15);
        QStringList calls;
        view.setConfirmBlock([&] { calls << QStringLiteral("confirm"); });
        view.setCancelBlock([&] { calls << QStringLiteral("cancel"); });
        // Only en-US ticks the box and probes the ticked render, and cancel must still skip the
        // confirm block.
        if (QLatin1String(language) == QLatin1String("en-US")) {
            click(view.agreeBtn());
            const QImage img = renderAndLoad(&view, QStringLiteral("assistant-consent-ticked"));
            EXPECT_TRUE(pixelIs(img, view.agreeBtn()->geometry().topLeft() + QPoint(1, 7), kSettingsTheme, 12));
        }
        click(view.cancelBtn());
        EXPECT_EQ(calls, QStringList{QStringLiteral("cancel")});
    }
    // After settling, no setOption request was sent in either language.
    settle(100);
    EXPECT_TRUE(requestsTo(QStringLiteral("user/setOption")).isEmpty());
}
