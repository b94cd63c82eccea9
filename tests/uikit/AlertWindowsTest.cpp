/*
 * Tests the alert windows: warning windows built by the local warning() helper, TRVWindowAlert
 * panels with actions and a close handler, self-closing hub windows, the TRVAlertChain message-box
 * builder, and two small hosts. Windows are shown offscreen and clicked through the UiTest
 * helpers, and their geometry is read by mapping child widgets into window coordinates. Lifetimes
 * are checked through weak_ptr after both TestSupport::scheduler().runPending() and
 * processEvents(), because freeing a closed controller is expected to happen only after both have
 * run. Tests close their windows with alertClose or windowAlertHide, since the TRVProxy singleton
 * that counts open warnings is shared across tests.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "platform/Scheduler.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAlertChain.h"
#include "uikit/TRVAlertWindows.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "core/TRVProxy.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Sends a synthetic Enter event straight to the widget, so it sees the pointer arrive without any
// real pointer movement.
void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

// Builds a warning with one button per title. Each button's block appends its own title to *ran,
// so a test can read back which blocks ran and in what order. With a null ran the blocks do
// nothing, and a given ran must outlive every click.
std::shared_ptr<TRVAlertWindowController> warning(const QString &text, const QStringList &buttons,
                                                  QStringList *ran = nullptr)
{
    auto c = TRVBaseWindowController::create<TRVAlertWindowController>();
    c->setInformativeText(text);
    for (const QString &b : buttons)
        c->addButtonWithTitle(b, [ran, b] {
            if (ran)
                *ran << b;
        });
    return c;
}

// Only visible hubs count, so a hub that has closed but not yet been deleted already drops out of
// the result.
QList<QWidget *> hubWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TRVWindowHub") && w->isVisible())
            out << w;
    return out;
}

}  // namespace

// A one-line message at the text width of 388 (480 − 66 − 26, the message field width checked in
// the next test) gives the base height line. The window is then 136 + line high: exactly that for
// one line, and more for the wrapped long text. The width never changes.
TEST(WarningWindow, HeightFollowsTheMessageNeverTheWidth)
{
    const QFont f = TRVFont::systemFontOfSize(14);
    const double line = TRVAlertWindowController::getStringHeightWithText(QStringLiteral("One line."), f, 388);
    EXPECT_GT(line, 10);
    EXPECT_EQ(TRVAlertWindowController::getStringHeightWithText(QString(), f, 388), 0);
    const QString longText = QStringLiteral("You are sharing your screen while a possible fraud was detected. ").repeated(6);
    struct Case
    {
        QString text;
        bool taller;
    };
    for (const Case &c : {Case{QStringLiteral("One line."), false}, Case{longText, true}}) {
        auto w = warning(c.text, {QStringLiteral("OK")});
        QWidget *win = w->window();
        EXPECT_EQ(win->width(), 480);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(win->minimumSize(), win->maximumSize());
        if (c.taller)
            EXPECT_GT(win->height(), 136 + line);
        else
            EXPECT_EQ(win->height(), 136 + line);
        EXPECT_EQ(w->topSpace(), 48);
        EXPECT_EQ(w->leftSpace(), 66);
        EXPECT_EQ(TRVWindowLevel::level(win), 3);
        EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
        // Closing in each iteration keeps the window from staying open into the next case.
        w->alertClose();
    }
    // With line spacing the height grows by the spacing between lines.
    const double two = TRVAlertWindowController::getString(longText, 0, f, 388);
    const double spaced = TRVAlertWindowController::getString(longText, 4, f, 388);
    EXPECT_GT(spaced, two);
}

TEST(WarningWindow, ButtonEdgesAndSecondaryLook)
{
    struct Case
    {
        QStringList buttons;
        QList<int> rightEdgesFromRight;
    };
    // Buttons are 92 wide with a 16 gap and are laid out from the right edge in list order: 26,
    // then 26 + 92 + 16 = 134, then 134 + 92 + 16 = 242.
    for (const Case &c : {Case{{QStringLiteral("I got it")}, {26}},
                          Case{{QStringLiteral("Stop"), QStringLiteral("Continue"), QStringLiteral("Later")}, {26, 134, 242}}}) {
        auto w = warning(QStringLiteral("The host disables screen sharing"), c.buttons);
        QWidget *win = w->window();
        UiTest::showOffscreen(win);
        ASSERT_EQ(w->buttonArr().size(), c.buttons.size());
        for (int i = 0; i < c.buttons.size(); ++i) {
            CTBaseButton *b = w->buttonArr().at(i);
            const QRect f(b->mapTo(win, QPoint(0, 0)), b->size());
            EXPECT_EQ(f.size(), QSize(92, 30));
            // QRect::right() is left + width − 1, hence the + 1 when measuring the distance from
            // the window's right edge.
            EXPECT_EQ(480 - (f.right() + 1), c.rightEdgesFromRight.at(i)) << i;
            EXPECT_EQ(win->height() - (f.bottom() + 1), 18);
            // Only the last button has the secondary look: grey title and a background image. The
            // others have a white title and no image. All of them share the blue background
            // colour, corners of −1 and a radius of 4.
            const bool secondary = i == c.buttons.size() - 1;
            EXPECT_EQ(b->defaultTitleColor(), secondary ? QColor(0x5A5A5A) : QColor(Qt::white)) << i;
            EXPECT_EQ(b->defaultBackgroundImage().isNull(), !secondary) << i;
            EXPECT_EQ(b->defaultBackgroundColor(), QColor(0x035BED));
            EXPECT_EQ(b->rectCorners(), -1);
            EXPECT_EQ(b->radius(), 4);
        }
        // Close button 13 x 13, 30 from the top, 16 from the right; the icon 44 / 26; the message 48 / 66.
        const QRect close(w->closeButton()->mapTo(win, QPoint()), w->closeButton()->size());
        // Close button at x = 480 − 16 − 13 = 451.
        EXPECT_EQ(close, QRect(480 - 16 - 13, 30, 13, 13));
        const QRect msg(w->messageField()->mapTo(win, QPoint()), w->messageField()->size());
        EXPECT_EQ(msg.topLeft(), QPoint(66, 48));
        EXPECT_EQ(msg.width(), 480 - 66 - 26);
        // renderToPng returns the written file's path; an empty path means the render failed.
        EXPECT_FALSE(TestSupport::renderToPng(win, QStringLiteral("warning_%1_buttons").arg(c.buttons.size())).isEmpty());
        w->alertClose();
    }
}

// The controller's only local owner goes away at the end of the inner scope, yet it must stay
// alive while its window is shown. After the click, the B block has run and the window is hidden.
// Only after the pending scheduler tasks and events have run must the controller be gone.
TEST(WarningWindow, ButtonRunsItsBlockThenClosesAndTheControllerLivesWhileOpen)
{
    QStringList ran;
    std::weak_ptr<TRVAlertWindowController> weak;
    QPointer<QWidget> win;
    {
        auto w = warning(QStringLiteral("m"), {QStringLiteral("A"), QStringLiteral("B")}, &ran);
        weak = w;
        win = w->window();
        UiTest::showOffscreen(win);
    }
    TestSupport::processEvents();
    ASSERT_FALSE(weak.expired()) << "alive while its window is open";
    CTBaseButton *b = weak.lock()->buttonArr().at(1);
    // Index 1 is "B", so ran must end up holding just that title.
    UiTest::clickAt(win, b->mapTo(win, b->rect().center()));
    EXPECT_EQ(ran, QStringList{QStringLiteral("B")});
    EXPECT_FALSE(win->isVisible());
    TestSupport::scheduler().runPending();
    TestSupport::processEvents();
    EXPECT_TRUE(weak.expired());
}

TEST(WarningWindow, OneBroadcastClosesEveryOpenWarning)
{
    auto a = warning(QStringLiteral("first"), {QStringLiteral("OK")});
    auto b = warning(QStringLiteral("second"), {QStringLiteral("OK")});
    UiTest::showOffscreen(a->window());
    UiTest::showOffscreen(b->window());
    // The proxy is a shared singleton, so this count of 2 also includes any warning an earlier
    // test left registered.
    ASSERT_EQ(TRVProxy::sharedInstance().targetArr().size(), 2u);
    // runSelector returns how many targets it called; each call hides its own window.
    EXPECT_EQ(TRVProxy::runSelector("alertClose"), 2);
    EXPECT_FALSE(a->window()->isVisible());
    EXPECT_FALSE(b->window()->isVisible());
}

TEST(WarningWindow, CloseButtonCloses)
{
    auto w = warning(QStringLiteral("x"), {QStringLiteral("OK")});
    QWidget *win = w->window();
    UiTest::showOffscreen(win);
    UiTest::clickAt(win, w->closeButton()->mapTo(win, w->closeButton()->rect().center()));
    EXPECT_FALSE(win->isVisible());
}

namespace {
// events records, in order, what the action handlers and the close handler saw, so tests can check
// their order and the window's visibility at the time.
struct WindowAlert : ::testing::Test
{
    QStringList events;
    std::shared_ptr<TRVWindowAlert> make(const QList<std::pair<QString, qint64>> &actions)
    {
        auto alert = TRVWindowAlert::alertControllerWithTitle(QStringLiteral("Meeting locked"),
                                                              QStringLiteral("The host has locked the meeting."));
        for (const auto &a : actions) {
            const QString t = a.first;
            // The handler holds the alert only through a weak_ptr, so it does not keep the alert
            // alive. It logs whether the window was still visible when the handler ran.
            alert->addAction(TRVAlertAction::actionWithTitle(t, a.second, [this, alert = std::weak_ptr<TRVWindowAlert>(alert), t](TRVAlertAction *) {
                auto locked = alert.lock();
                events << QStringLiteral("handler %1, window %2").arg(t, locked && locked->window()->isVisible() ? "open" : "closed");
            }));
        }
        // Logs the numeric event type, which the first test compares with QEvent::Close.
        alert->onPressClose([this](QEvent *e) { events << QStringLiteral("close handler %1").arg(int(e->type())); });
        return alert;
    }
};
}  // namespace

// Cancel (code 1) sits rightmost with a 20 px margin. OK (code 2) sits 9 px to its left. Both are
// 110 × 30 and centred vertically in the buttons area. Clicking OK must run the close handler
// first, and OK's handler must then find the window already closed.
TEST_F(WindowAlert, CancelOkPlacesClosesFirstThenRunsTheHandler)
{
    auto alert = make({{QStringLiteral("Cancel"), 1}, {QStringLiteral("OK"), 2}});
    alert->windowAlertShow();
    QWidget *win = alert->window();
    TestSupport::processEvents();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(TRVWindowLevel::level(win), 3);
    const auto buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2);
    const QWidget *area = alert->panel().buttonsView;
    EXPECT_EQ(area->width() - (buttons[0]->geometry().right() + 1), 20) << "Cancel is the rightmost";
    EXPECT_EQ(buttons[0]->geometry().left() - (buttons[1]->geometry().right() + 1), 9);
    EXPECT_EQ(buttons[0]->size(), QSize(110, 30));
    EXPECT_EQ(buttons[0]->geometry().top(), (area->height() - 30) / 2);
    EXPECT_EQ(buttons[0]->titleColor(), QColor(0x3B3535));
    EXPECT_EQ(buttons[1]->titleColor(), QColor(Qt::white));
    EXPECT_FALSE(buttons[0]->canSelected());
    EXPECT_EQ(TRVButtonCategory::image(buttons[0]).cacheKey(),
              buttons[0]->normalImage().cacheKey()) << "the cancel look shows its normal-state image at once";
    EXPECT_FALSE(TestSupport::renderToPng(win, QStringLiteral("window_alert_cancel_ok")).isEmpty());

    // Hover comes first, as with a real pointer, before the click is sent through the window.
    enter(buttons[1]);
    UiTest::clickAt(win, buttons[1]->mapTo(win, buttons[1]->rect().center()));
    EXPECT_EQ(events, (QStringList{QStringLiteral("close handler %1").arg(int(QEvent::Close)),
                                   QStringLiteral("handler OK, window closed")}));
}

// The label is 11 px grey text, 40 high, at x = 10, and its solved centre sits 5 below the content
// view's middle. setTrvmessage replaces the text, an empty string included.
TEST_F(WindowAlert, MessageLabelIsElevenPointGreyAndFollowsLaterTexts)
{
    auto alert = make({{QStringLiteral("OK"), 2}});
    alert->windowAlertShow();
    TRVLabel *label = alert->contentLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->textColor(), QColor(Qt::gray));
    EXPECT_EQ(label->text(), QStringLiteral("The host has locked the meeting."));
    EXPECT_EQ(label->height(), 40);
    EXPECT_EQ(label->geometry().left(), 10);
    const QWidget *content = alert->panel().contenView;
    EXPECT_DOUBLE_EQ(ConstraintLayout::solvedFrame(label).center().y(), content->height() / 2.0 + 5);
    alert->setTrvmessage(QStringLiteral("Changed"));
    EXPECT_EQ(label->text(), QStringLiteral("Changed"));
    alert->setTrvmessage(QString());
    EXPECT_EQ(label->text(), QString());
    alert->windowAlertHide();
    EXPECT_FALSE(alert->window()->isVisible());
}

TEST_F(WindowAlert, WithoutActionsTheButtonsAreaCollapses)
{
    auto alert = make({});
    alert->windowAlertShow();
    EXPECT_EQ(alert->buttonsViewHeight(), 0);
    // With no actions, the panel loses exactly the buttons area's height.
    EXPECT_EQ(alert->alertHeight(), TRVAlertPanel::kPanelHeight - TRVAlertPanel::kButtonsHeight);
    alert->windowAlertHide();
}

// Cases as (before load?, hide, enable → hidden, enabled). Before loading, hide sticks but loading
// re-enables the button. After loading, both settings apply as given.
TEST_F(WindowAlert, HideAndEnableCloseAroundLoading)
{
    struct Case
    {
        bool setBeforeLoad;
        bool hide;
        bool enable;
        bool expectHidden;
        bool expectEnabled;
    };
    for (const Case &c : {Case{true, true, false, true, true}, Case{false, true, false, true, false},
                          Case{false, false, true, false, true}}) {
        auto alert = make({{QStringLiteral("OK"), 2}});
        if (c.setBeforeLoad) {
            alert->setHideClose(c.hide);
            alert->setEnableClose(c.enable);  // loading sets it back to YES
        }
        alert->windowAlertShow();
        if (!c.setBeforeLoad) {
            alert->setHideClose(c.hide);
            alert->setEnableClose(c.enable);
        }
        EXPECT_EQ(alert->closeButton()->isHidden(), c.expectHidden);
        EXPECT_EQ(alert->closeButton()->isEnabled(), c.expectEnabled);
        alert->windowAlertHide();
    }
}

TEST_F(WindowAlert, CloseButtonRunsTheCloseHandlerOnceAndFreesTheAlert)
{
    std::weak_ptr<TRVWindowAlert> weak;
    {
        auto alert = make({{QStringLiteral("OK"), 2}});
        auto *custom = new QWidget;
        custom->resize(300, 200);
        alert->addActionView(custom);
        alert->windowAlertShow();
        // The custom view is 200 high, 110 more than 90, and the alert grows by that difference.
        EXPECT_EQ(alert->alertHeight(), TRVAlertPanel::kPanelHeight + (200 - 90));
        weak = alert;
        alert->closeButton()->click();
    }
    // Only the close handler ran; the OK action's handler did not.
    EXPECT_EQ(events.size(), 1);
    TestSupport::scheduler().runPending();
    TestSupport::processEvents();
    EXPECT_TRUE(weak.expired());
}

// Each hub closes 2500 ms after its own opening. The first opens at 0 and the second at 1000. At
// 2499 both are shown, at 2500 the first goes, at 3499 one remains, and at 3500 (1000 + 2500) none
// are left.
TEST(WindowHub, TwoHubsEachCloseTwoAndAHalfSecondsAfterOpening)
{
    auto &s = TestSupport::scheduler();
    TRVWindowHubController::showWindowHub(QStringLiteral("Copied"));
    ASSERT_EQ(hubWindows().size(), 1);
    QWidget *first = hubWindows().first();
    EXPECT_TRUE(first->findChild<QLabel *>(QStringLiteral("TRVTextHub")));
    EXPECT_EQ(TRVWindowLevel::level(first), 3);
    EXPECT_FALSE(TestSupport::renderToPng(first, QStringLiteral("window_hub")).isEmpty());
    s.advance(1000);
    TRVWindowHubController::showWindowHub(QStringLiteral("Copied again"));
    EXPECT_EQ(hubWindows().size(), 2);
    s.advance(1499);
    EXPECT_EQ(hubWindows().size(), 2);
    s.advance(1);
    EXPECT_EQ(hubWindows().size(), 1);
    EXPECT_FALSE(hubWindows().contains(first));
    s.advance(999);
    EXPECT_EQ(hubWindows().size(), 1);
    s.advance(1);
    EXPECT_EQ(hubWindows().size(), 0);
}

TEST(AlertChain, RunModalKeepsTheResponseForOnClick)
{
    // got is checked right after cl_RunModal returns, so the 20 ms callback must fire while
    // cl_RunModal is still waiting; hence real time, not the stepped test scheduler.
    TestSupport::useRealTime();
    for (int pick : {0, 1}) {
        TRVAlertChain alert = TRVAlertChain::newAlter()
                                  .cl_MessageText(QStringLiteral("Title"))
                                  .cl_InformativeText(QStringLiteral("Text"))
                                  .cl_AlertStyle(1)
                                  .cl_AddButtonWithTitle(QStringLiteral("First"))
                                  .cl_AddButtonWithTitle(QStringLiteral("Second"));
        EXPECT_EQ(alert.get()->text(), QStringLiteral("Title"));
        EXPECT_EQ(alert.alertCode(), QString());
        // The QPointer lets the delayed callback do nothing if the box has already been deleted.
        QPointer<QMessageBox> box(alert.get());
        const QString wanted = pick == 0 ? QStringLiteral("First") : QStringLiteral("Second");
        Scheduler::instance().after(20, [box, wanted] {
            if (!box)
                return;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == wanted)
                    b->click();
        });
        qint64 got = 0;
        alert.cl_RunModal().onClick([&](qint64 code) { got = code; });
        // Codes are 1000 plus the button's index: First gives 1000, Second gives 1001. alertCode
        // keeps that code as a string.
        EXPECT_EQ(got, 1000 + pick);
        EXPECT_EQ(alert.alertCode(), QString::number(1000 + pick));
        alert.onClick({});  // ignored
        // The test deletes the box itself at the end of each iteration.
        delete alert.get();
    }
}

// TRVAlertWindow takes its content's size, rounds its content view by 4 with a shadow, and fills
// it with the content. TRVAlertController centres an action view: (400 − 200) / 2 = 100 and (300 −
// 100) / 2 = 100. A null action view is accepted and leaves v in place.
TEST(SmallAlertHosts, AlertWindowControllerAndEmptyWindowController)
{
    auto *content = new QLabel(QStringLiteral("hosted"));
    content->resize(200, 120);
    TRVAlertWindow window(content);
    EXPECT_EQ(window.size(), QSize(200, 120));
    EXPECT_EQ(window.alertContentView(), content);
    EXPECT_EQ(TRVLayer::cornerRadius(window.contentView()), 4.0);
    EXPECT_TRUE(TRVLayer::hasShadow(window.contentView()));
    UiTest::showOffscreen(&window);
    EXPECT_EQ(content->geometry(), window.contentView()->rect());
    window.close();
    EXPECT_TRUE(content) << "kept when closed";

    TRVAlertController vc;
    vc.resize(400, 300);
    auto *v = new QWidget;
    v->resize(200, 100);
    vc.addActionView(v);
    vc.addActionView(nullptr);
    UiTest::showOffscreen(&vc);
    EXPECT_EQ(v->geometry(), QRect(100, 100, 200, 100));
    EXPECT_TRUE(TRVLayer::hasShadow(v));

    auto empty = TRVBaseWindowController::create<TRVAlterWindowController>();
    EXPECT_TRUE(empty->window());
}
