// The meeting dialogs: the end-meeting question (host and participant, both languages, the
// service call), the join password, the ended-by-host and group-only notices, the meeting
// information panel, the risk warning and the binding prompt. Virtual time; the service calls go
// to a loopback server; the meeting runs on the SDK stand-in.

#include "DialogTestSupport.h"
#include "../uikit/UiTestHelpers.h"
#include "LogCapture.h"

#include "dialogs/BindingRecordView.h"
#include "dialogs/EndByHostView.h"
#include "dialogs/EndMeetingView.h"
#include "dialogs/GroupJoinView.h"
#include "dialogs/JoinPasswordView.h"
#include "dialogs/MeetingInfoView.h"
#include "dialogs/RiskWarningView.h"

#include "core/TRVMessageMeeting.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVDialog.h"

#include <QLineEdit>
#include <QPointer>

using namespace DialogTest;
using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {
// kTheme is the fill expected on filled buttons; kErrorRed is the colour searched for in drawn
// error text.
const QColor kTheme(0x03, 0x5B, 0xED);
const QColor kErrorRed(0xFA, 0x46, 0x37);
}  // namespace

// ---- End meeting -------------------------------------------------------------------------------

class EndMeeting : public Fixture
{
};

// Four host or participant and language cases run on one meeting: it starts on the first case, and
// host rights move between this user and Bob for each case.
TEST_F(EndMeeting, ButtonsByHostAndLanguage)
{
    // An empty title means the text is not checked, as in the Chinese cases.
    struct Case
    {
        bool host;
        const char *language;
        bool endShown;
        QRect leave;
        QRect cancel;
        bool leaveFilled;
        QString title;
    };
    const QString hostTitle = QStringLiteral(
        "If you want to keep this meeting open, please assign another Host before you click Leave Meeting.");
    // The rects are written from the right: for the English host, End sits at x 366, Leave (112
    // wide) 10 px to its left at 366-10-112 = 244, and Cancel 10 px left of that at 244-10-92 =
    // 142. For participants, End is hidden and Leave ends at x 458, End's right edge (366+92).
    const QList<Case> cases = {
        {true, "en-US", true, QRect(366 - 10 - 112, 126, 112, 30), QRect(244 - 10 - 92, 126, 92, 30), false, hostTitle},
        {true, "zh-CN", true, QRect(366 - 10 - 92, 126, 92, 30), QRect(264 - 10 - 92, 126, 92, 30), false, {}},
        {false, "en-US", false, QRect(458 - 112, 126, 112, 30), QRect(346 - 10 - 92, 126, 92, 30), true,
         QStringLiteral("Do you want to leave this meeting?")},
        {false, "zh-TW", false, QRect(458 - 92, 126, 92, 30), QRect(366 - 10 - 92, 126, 92, 30), true, {}},
    };
    bool started = false;
    unsigned int bob = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host ? "host " : "participant ") + c.language);
        setLanguage(QString::fromLatin1(c.language));
        // The meeting and Bob are created on the first pass only; later passes change only the
        // host and the language.
        if (!started) {
            startAsHost();
            bob = driver.addParticipant(QStringLiteral("Bob"));
            started = true;
        }
        // run(1000) lets the change of host reach the helper before the view is built, so the
        // view's layout sees the host state of this case.
        driver.takeHost(c.host ? TRVSDKHelper::fetchMyselfID() : bob);
        run(1000);
        ASSERT_EQ(TRVSDKHelper::myselfIsHost(), c.host);
        EndMeetingView view;
        EXPECT_EQ(view.size(), QSize(478, 174));
        EXPECT_EQ(view.isHostLayout(), c.host);
        EXPECT_EQ(view.endMeetingBtn()->isVisibleTo(&view), c.endShown);
        // End keeps its geometry even where it is hidden.
        EXPECT_EQ(view.endMeetingBtn()->geometry(), QRect(366, 126, 92, 30));
        EXPECT_EQ(view.leaveMeetingBtn()->geometry(), c.leave);
        EXPECT_EQ(view.cancelBtn()->geometry(), c.cancel);
        EXPECT_EQ(view.leaveMeetingBtn()->buttonColor(), c.leaveFilled ? kTheme : QColor(Qt::white));
        EXPECT_EQ(view.waringImg()->geometry().topLeft(), QPoint(30, 27));
        // The title starts 5 px past the warning image, since right()+1 is the first column after
        // it.
        EXPECT_EQ(view.titleLbl()->geometry().left(), view.waringImg()->geometry().right() + 1 + 5);
        EXPECT_EQ(view.titleLbl()->width(), 388);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(view.titleLbl()->text(), c.title);
        }
        const QImage img = renderAndLoad(&view, QStringLiteral("end-meeting-%1-%2")
                                                    .arg(c.host ? QStringLiteral("host") : QStringLiteral("participant"),
                                                         QString::fromLatin1(c.language)));
        // The filled button's fill: End for the host, Leave for others.
        const QRect filled = c.host ? view.endMeetingBtn()->geometry() : view.leaveMeetingBtn()->geometry();
        // A pixel 6 px right and 4 px down from a button's corner lies inside its fill: theme blue
        // for the filled button, white for Cancel.
        EXPECT_TRUE(pixelIs(img, filled.topLeft() + QPoint(6, 4), kTheme));
        EXPECT_TRUE(pixelIs(img, view.cancelBtn()->geometry().topLeft() + QPoint(6, 4), Qt::white));
    }
}

TEST_F(EndMeeting, EndEndsTheMeetingAndSendsOnlyItsId)
{
    startAsHost();
    const unsigned int other = driver.addParticipant(QStringLiteral("Alice"));
    auto *view = new EndMeetingView;
    // The window deletes itself on close, so a QPointer watches it and each check accepts either a
    // deleted or a hidden window.
    QPointer<KQWindow> window = inWindow(view);
    click(view->endMeetingBtn());
    EXPECT_TRUE(!window || !window->isVisible());  // closed at once, before the SDK acts
    // waitForRequests spins in real time until the loopback service has received one request.
    ASSERT_TRUE(waitForRequests(1));
    const auto sent = requestsTo(QStringLiteral("meeting/end"));
    ASSERT_EQ(sent.size(), 1);
    // Token and RID are removed before the comparison, so MeetingId must be the only other field
    // sent.
    QStringList keys = sent[0].keys();
    keys.removeAll(QStringLiteral("Token"));
    keys.removeAll(QStringLiteral("RID"));
    EXPECT_EQ(keys, QStringList{QStringLiteral("MeetingId")});
    EXPECT_EQ(sent[0].value(QStringLiteral("MeetingId")), QStringLiteral("m-1"));
    // run() lets the SDK act on the end; afterwards the status is no longer 3, the value
    // joinMeeting requires while in a meeting.
    run();
    EXPECT_NE(status(), 3u);
    // Ended for all, not left: the other participant's meeting ended with it.
    EXPECT_EQ(driver.lastOwnLeave().command, 1);
    EXPECT_EQ(driver.lastOwnLeave().endedFor, QList<unsigned int>{other});
}

TEST_F(EndMeeting, LeaveAndCancelSendNothing)
{
    startAsHost();
    driver.addParticipant(QStringLiteral("Alice"));
    auto *cancelView = new EndMeetingView;
    QPointer<KQWindow> w1 = inWindow(cancelView);
    // Cancel is tried first: the window closes and the status is still 3, so the meeting goes on.
    click(cancelView->cancelBtn());
    EXPECT_TRUE(!w1 || !w1->isVisible());
    run();
    EXPECT_EQ(status(), 3u);

    auto *view = new EndMeetingView;
    QPointer<KQWindow> w2 = inWindow(view);
    click(view->leaveMeetingBtn());
    EXPECT_TRUE(!w2 || !w2->isVisible());
    run();
    EXPECT_NE(status(), 3u);
    // Left, not ended: the other participant stays in the meeting.
    EXPECT_EQ(driver.lastOwnLeave().command, 0);
    EXPECT_TRUE(driver.lastOwnLeave().endedFor.isEmpty());
    // settle waits 300 ms of real time so that any late request would have arrived before the
    // service's list is checked empty.
    settle();
    EXPECT_TRUE(api.requests().isEmpty());
}

TEST_F(EndMeeting, WithoutAMeetingRecordEndStillEndsButSendsNothing)
{
    // Debug logging and the catcher are set up before the meeting starts so the "no meeting
    // record" line is captured.
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    startAsHost();
    // Clearing the record leaves the SDK meeting running; End must still end it but has no meeting
    // id to send.
    helper.setMeetingInfo(nullptr);
    auto *view = new EndMeetingView;
    inWindow(view);
    click(view->endMeetingBtn());
    run();
    EXPECT_NE(status(), 3u);
    settle();
    EXPECT_TRUE(requestsTo(QStringLiteral("meeting/end")).isEmpty());
    EXPECT_TRUE(log->contains(QStringLiteral("no meeting record")));
}

// ---- Join password -----------------------------------------------------------------------------

TEST(JoinPassword, FiltersEnablesOkAndHandsThePasswordWithoutClosing)
{
    // The test has no fixture, so the language is set through the static helper.
    Fixture::setLanguage(QStringLiteral("en-US"));
    auto *view = new JoinPasswordView;
    EXPECT_EQ(view->size(), QSize(370, 200));
    QStringList confirmed;
    // The block collects every password confirmed, to show it runs once and with the filtered
    // text.
    view->setConfirmBlock([&](const QString &p) { confirmed << p; });
    QPointer<KQWindow> window = inWindow(view);
    QLineEdit *field = view->textField();
    EXPECT_FALSE(view->confirmBtn()->isEnabled());

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab-12 c"));
    // The dash and the space are dropped as typed, so "ab-12 c" becomes "ab12c".
    EXPECT_EQ(field->text(), QStringLiteral("ab12c"));
    EXPECT_TRUE(view->confirmBtn()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);  // Return presses nothing
    EXPECT_TRUE(confirmed.isEmpty());
    // Five backspaces remove all five characters, which turns OK off again.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(view->confirmBtn()->isEnabled());
    QTest::keyClicks(field, QStringLiteral("abcdefghij123"));
    // The field keeps at most 10 characters: of the 13 typed, "123" is dropped.
    EXPECT_EQ(field->text(), QStringLiteral("abcdefghij"));

    click(view->confirmBtn());
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("abcdefghij")});
    // Confirming hands the password over but leaves the window open.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // Layout.
    EXPECT_EQ(view->title()->pos(), QPoint(30, 30));
    // The field background begins 30 px below the title's last row (bottom() + 31) and is 300 px
    // wide.
    EXPECT_EQ(view->textFieldBg()->geometry(), QRect(35, view->title()->geometry().bottom() + 31, 300, 30));
    // Both buttons are centred around x 185, half of 370: OK's centre is 60 px left of it,
    // Cancel's 60 px right, and each is 92 wide, so OK's left edge is 185-60-46 = 79.
    EXPECT_EQ(view->confirmBtn()->geometry(), QRect(185 - 60 - 46, 160, 92, 30));
    EXPECT_EQ(view->cancelBtn()->geometry(), QRect(185 + 60 - 46, 160, 92, 30));
    // The close box is 13 px square, 16 px from the top and right edges.
    EXPECT_EQ(view->closeBtn()->geometry(), QRect(370 - 16 - 13, 16, 13, 13));

    // Error texts: only those naming this dialog.
    TRVDialog::postErrorText(QStringLiteral("ChangeNameView"), QStringLiteral("Name refused"));
    EXPECT_TRUE(view->errorLbl()->text().isEmpty());
    TRVDialog::postErrorText(QStringLiteral("JoinPasswordView"), QStringLiteral("Password error!"));
    EXPECT_EQ(view->errorLbl()->text(), QStringLiteral("Password error!"));
    EXPECT_EQ(field->text(), QStringLiteral("abcdefghij"));  // the typed password stays
    const QImage img = renderAndLoad(view, QStringLiteral("join-password-error"));
    const QRect err = view->errorLbl()->geometry();
    bool red = false;
    // Scans the first 120 columns of the error label for any pixel pixelIs matches to kErrorRed
    // with 40 as its last argument; both loops stop at the first match.
    for (int x = err.left(); x < err.left() + 120 && !red; ++x)
        for (int y = err.top(); y <= err.bottom() && !red; ++y)
            red = pixelIs(img, {x, y}, kErrorRed, 40);
    EXPECT_TRUE(red) << "no error text drawn in 0xFA4637";
    EXPECT_TRUE(pixelIs(img, view->confirmBtn()->geometry().topLeft() + QPoint(6, 4), kTheme));

    click(view->cancelBtn());
    EXPECT_TRUE(!window || !window->isVisible());
}

// "x1" is typed so OK is enabled and the click reaches it; without a confirm block that click does
// nothing.
TEST(JoinPassword, CloseBoxClosesAndNoBlockDoesNothing)
{
    auto *view = new JoinPasswordView;
    QPointer<KQWindow> window = inWindow(view);
    QTest::keyClicks(view->textField(), QStringLiteral("x1"));
    click(view->confirmBtn());  // no block: nothing, still open
    ASSERT_TRUE(window && window->isVisible());
    click(view->closeBtn());
    EXPECT_TRUE(!window || !window->isVisible());
}

// ---- Ended by host, group only -----------------------------------------------------------------

TEST(EndByHost, CountsFiveToOneInFullWidthBracketsAndClosesAtFiveSeconds)
{
    for (const char *language : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(language);
        Fixture::setLanguage(QString::fromLatin1(language));
        const QString base = localizedString(QStringLiteral("I got it"));
        auto *view = new EndByHostView;
        EXPECT_EQ(view->size(), QSize(350, 150));
        auto *window = new KQWindow(view);
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->setShowsCloseButton(true);
        window->runNormal();
        QPointer<KQWindow> alive = window;
        for (int tick = 1; tick <= 5; ++tick) {
            // The title is the base text plus the count in full-width parentheses U+FF08 and
            // U+FF09: tick 1 shows 5 and tick 5 shows 1.
            EXPECT_EQ(view->confirmBtn()->title(), base + QChar(0xFF08) + QString::number(6 - tick) + QChar(0xFF09))
                << tick;
            if (tick == 1 && QLatin1String(language) == QLatin1String("en-US")) {
                const QImage img = renderAndLoad(view, QStringLiteral("end-by-host-5"));
                EXPECT_TRUE(pixelIs(img, view->confirmBtn()->geometry().topLeft() + QPoint(6, 4), kTheme));
            }
            if (tick == 5 && QLatin1String(language) == QLatin1String("en-US"))
                renderAndLoad(view, QStringLiteral("end-by-host-1"));
            ASSERT_TRUE(alive && alive->isVisible()) << tick;
            // Each tick advances virtual time by 1 s; after the fifth advance, 5 s in all, the
            // window has closed.
            TestSupport::scheduler().advance(1000);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(!alive || !alive->isVisible());  // closed at 5 s: "(0)" never shows
        // Delivers the window's pending deletion from WA_DeleteOnClose before the next language's
        // view is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(EndByHost, AnyEarlyCloseStopsTheCount)
{
    enum How { Button, CloseBox };
    for (How how : {Button, CloseBox}) {
        auto *view = new EndByHostView;
        auto *window = new KQWindow(view);
        window->setShowsCloseButton(true);
        window->runNormal();
        QCoreApplication::processEvents();
        // The count runs for 2 s of virtual time before the early close.
        TestSupport::scheduler().advance(2000);
        if (how == Button)
            click(view->confirmBtn());
        else
            UiTest::clickAt(window, window->closeButton()->geometry().center());
        EXPECT_FALSE(window->isVisible()) << how;
        EXPECT_FALSE(view->isCounting()) << how;
        // After the close, 5 more seconds of virtual time leave the count where it stopped.
        const int count = view->count();
        TestSupport::scheduler().advance(5000);
        EXPECT_EQ(view->count(), count) << how;
        // This window has no WA_DeleteOnClose, so the test deletes it.
        delete window;
    }
}

TEST(GroupJoin, BothButtonsOnlyClose)
{
    TestSupport::ButtonMainWindow parent({600, 400}, QStringLiteral("main"));
    // Pass 0 clicks OK and pass 1 the close box; each must only close the child window.
    for (int which = 0; which < 2; ++which) {
        auto *view = new GroupJoinView;
        auto *window = new KQWindow(view);
        window->runChild(&parent.window);
        QCoreApplication::processEvents();
        // The title is 320 wide from x 15 and wraps, so long texts stay inside the panel.
        EXPECT_EQ(view->titleLbl()->geometry().left(), 15);
        EXPECT_EQ(view->titleLbl()->width(), 320);
        EXPECT_TRUE(view->titleLbl()->wordWrap());
        EXPECT_EQ(view->confirmBtn()->geometry(), QRect(115, 102, 120, 30));
        click(which == 0 ? view->confirmBtn() : view->closeBtn());
        EXPECT_FALSE(window->isVisible()) << which;
        delete window;
    }
}

// ---- Meeting information -----------------------------------------------------------------------

TEST_F(EndMeeting, MeetingInfoShowsTheTopicLiterallyAndThePasswordOnlyWhenSet)
{
    {
        // No meeting: every value empty, nothing breaks.
        MeetingInfoView empty;
        // A view built without a meeting shows an empty title and no password row.
        EXPECT_TRUE(empty.titleLbl()->text().isEmpty());
        EXPECT_FALSE(empty.hasPassword());
    }
    long long number = 555000111;
    // Joins twice, with and without a password; the pre-increment gives each join a new number,
    // 555000112 and then 555000113.
    for (const QString &password : {QStringLiteral("pw42"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        // The topic holds markup, and the label must show it literally as plain text.
        joinMeeting(QStringLiteral("<i>x</i>"), password, ++number);
        MeetingInfoView view;
        EXPECT_EQ(view.titleLbl()->text(), QStringLiteral("<i>x</i>"));
        EXPECT_EQ(view.titleLbl()->textFormat(), Qt::PlainText);
        EXPECT_EQ(view.meetingNumValue()->text(), QString::number(number));
        EXPECT_EQ(view.width(), 300);
        EXPECT_EQ(view.meetingNumValue()->x(), 110);
        EXPECT_EQ(view.hasPassword(), !password.isEmpty());
        const QWidget *last = password.isEmpty() ? static_cast<QWidget *>(view.meetingNumValue())
                                                 : static_cast<QWidget *>(view.meetingPasswordValue());
        // The height ends 20 px below the last row: the number row without a password, the
        // password row with one.
        EXPECT_EQ(view.height(), last->geometry().bottom() + 1 + 20);
        if (!password.isEmpty()) {
            EXPECT_EQ(view.meetingPasswordValue()->text(), password);
            // The password row starts 15 px below the number row's last line.
            EXPECT_EQ(view.meetingPassword()->y(), view.meetingNum()->geometry().bottom() + 1 + 15);
        }
        const QImage img = renderAndLoad(&view, password.isEmpty() ? QStringLiteral("meeting-info-no-password")
                                                                   : QStringLiteral("meeting-info-password"));
        // Samples the panel 6 px above its bottom centre; all three channels below 40 means a dark
        // panel.
        const QColor panel = img.pixelColor(view.width() / 2, view.height() - 6);
        EXPECT_LT(std::max({panel.red(), panel.green(), panel.blue()}), 40) << panel.name().toStdString();
        // Leaving with command 0 lets the next pass join a new meeting.
        helper.leaveMeetingWithCmd(0);
        run();
    }
}

// ---- Risk warning, binding prompt --------------------------------------------------------------

TEST_F(EndMeeting, RiskWarningDoNotRemindMarksTheCurrentMeetingOnly)
{
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    startAsHost();
    // "I got it" and the close box only close.
    for (int which = 0; which < 2; ++which) {
        auto *view = new RiskWarningView;
        EXPECT_EQ(view->size(), QSize(455, 190));
        EXPECT_EQ(view->cancelBtn()->geometry(), QRect(95, 129, 119, 36));
        // Both buttons are 119 wide and 95 px in from their side of the 455 px view, so Confirm
        // sits at 455-95-119 = 241.
        EXPECT_EQ(view->confirmBtn()->geometry(), QRect(455 - 95 - 119, 129, 119, 36));
        QPointer<KQWindow> w = inWindow(view);
        click(which == 0 ? view->confirmBtn() : view->closeBtn());
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_FALSE(helper.meetingInfo()->noRiskWarning);
    }
    auto *view = new RiskWarningView;
    renderAndLoad(view, QStringLiteral("risk-warning"));
    QPointer<KQWindow> w = inWindow(view);
    // Cancel, the do-not-remind button, closes the window and sets noRiskWarning on the current
    // meeting record.
    click(view->cancelBtn());
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(helper.meetingInfo()->noRiskWarning);

    // Without a record: it closes and says so.
    helper.setMeetingInfo(nullptr);
    // With the record cleared, Cancel still closes and logs a line naming the view.
    auto *orphan = new RiskWarningView;
    QPointer<KQWindow> w2 = inWindow(orphan);
    click(orphan->cancelBtn());
    EXPECT_TRUE(!w2 || !w2->isVisible());
    EXPECT_TRUE(log->contains(QStringLiteral("RiskWarningView: no meeting record")));
}

TEST(BindingRecord, BindNowRunsTheBlockThenClosesWithoutOneStaysOpen)
{
    TestSupport::ButtonMainWindow parent({600, 400}, QStringLiteral("main"));
    // Without a block, Bind Now keeps the window open and only Cancel closes it.
    auto *bare = new BindingRecordView;
    auto *w1 = new KQWindow(bare);
    w1->runChild(&parent.window);
    click(bare->confirmBtn());
    EXPECT_TRUE(w1->isVisible());
    click(bare->cancelBtn());
    EXPECT_FALSE(w1->isVisible());

    auto *view = new BindingRecordView;
    int bound = 0;
    bool openWhenRun = false;
    auto *w2 = new KQWindow(view);
    // The block records how often it ran and whether the window was still visible then, showing it
    // runs before the close.
    view->setConfirmBlock([&] {
        ++bound;
        openWhenRun = w2->isVisible();
    });
    w2->runChild(&parent.window);
    // Cancel's left edge is 455/2-75-59 = 227-75-59 = 93, using integer halving of the view width.
    EXPECT_EQ(view->cancelBtn()->geometry(), QRect(455 / 2 - 75 - 59, 139, 119, 36));
    EXPECT_EQ(view->contentLbl()->width(), 330);
    const QImage img = renderAndLoad(view, QStringLiteral("binding-record"));
    // A pixel 8 px right and 6 px down from Confirm's corner must be theme blue.
    EXPECT_TRUE(pixelIs(img, view->confirmBtn()->geometry().topLeft() + QPoint(8, 6), kTheme));
    click(view->confirmBtn());
    EXPECT_EQ(bound, 1);
    EXPECT_TRUE(openWhenRun);
    EXPECT_FALSE(w2->isVisible());
    // Neither window deletes itself on close, so both are deleted here.
    delete w1;
    delete w2;
}
