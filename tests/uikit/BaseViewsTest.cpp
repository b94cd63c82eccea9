/*
 * Tests for window controllers, the input-swallowing mask, pop-up sheets, a draggable window, text
 * fields with underline highlights, text-cell inset arithmetic and the chained label builder. A
 * window controller holds itself while its window is open and lets go through a task on the
 * scheduler once the window closes. For that reason the lifetime tests run
 * TestSupport::scheduler().runPending() before checking their weak pointers. The focus tests pair
 * each field with an Underline from the test helpers and use a delegate that records begin-edit
 * calls. The label test renders its panel and samples pixels.
 */
#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "platform/NotificationCenter.h"
#include "platform/VirtualTime.h"
#include "uikit/CLLable.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVSuperView.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(TRVBaseWindowControllerTest, KeepsItselfAliveWhileOpenAndFreesAfterClose)
{
    // Both runs must free the controller: letting go must not depend on a close handler being set.
    for (bool withHandler : {true, false}) {
        std::weak_ptr<TRVBaseWindowController> weak;
        int handled = 0;
        {
            // create<> returns a shared_ptr, so a weak_ptr can watch the controller's lifetime
            // after the local owner goes.
            auto c = TRVBaseWindowController::create<TRVBaseWindowController>();
            c->setWindow(new QWidget);
            if (withHandler)
                c->onPressClose([&](QEvent *e) {
                    EXPECT_EQ(e->type(), QEvent::Close);
                    ++handled;
                });
            c->window()->setAttribute(Qt::WA_DontShowOnScreen);
            c->showWindow();
            weak = c;
        }  // the creator drops it
        // The local shared_ptr is gone, so anything still holding the controller is the controller
        // itself while its window is open.
        ASSERT_FALSE(weak.expired());
        // The close handler runs during close() with a Close event, but the controller is only
        // freed once the queued task runs.
        weak.lock()->window()->close();
        EXPECT_EQ(handled, withHandler ? 1 : 0);
        TestSupport::scheduler().runPending();
        EXPECT_TRUE(weak.expired());
    }
}

// The application's way out: a closed controller's pending let-go owns nothing (dropping the
// queue, as QApplication's tear-down does, destroys no window inside the queue's lock), and
// releaseAll() then frees it and every controller whose window is still open, with their windows.
TEST(TRVBaseWindowControllerTest, PendingTasksOwnNoControllerAndReleaseAllFreesEveryWindow)
{
    // A private virtual scheduler lets the test count the task a close queues and then throw it
    // away unrun.
    auto queue = std::make_shared<VirtualScheduler>();
    Scheduler::setInstance(queue);
    std::weak_ptr<TRVBaseWindowController> closed, open;
    QPointer<QWidget> closedWindow, openWindow;
    for (auto *weak : {&closed, &open}) {
        auto c = TRVBaseWindowController::create<TRVBaseWindowController>();
        c->setWindow(new QWidget);
        c->window()->setAttribute(Qt::WA_DontShowOnScreen);
        c->showWindow();
        (weak == &closed ? closedWindow : openWindow) = c->window();
        *weak = c;
    }
    EXPECT_EQ(TRVBaseWindowController::retainedCount(), 2);
    closed.lock()->window()->close();
    // Closing one window queues exactly one task; the open window queues none.
    ASSERT_EQ(queue->pendingCount(), 1u);
    // The queue goes with its task: the controller is still held, by the list, not by the task.
    Scheduler::setInstance(TestSupport::schedulerPtr());
    queue.reset();
    EXPECT_FALSE(closed.expired());
    // The task never ran, so the controller is still holding itself.
    EXPECT_TRUE(closed.lock()->isRetainingSelf());

    // releaseAll frees the closed controller and the still-open one alike; the null QPointers show
    // their windows were deleted with them.
    TRVBaseWindowController::releaseAll();
    EXPECT_TRUE(closed.expired());
    EXPECT_TRUE(open.expired());
    EXPECT_TRUE(closedWindow.isNull());
    EXPECT_TRUE(openWindow.isNull());
    EXPECT_EQ(TRVBaseWindowController::retainedCount(), 0);
}

// A window shown again before its let-go ran stays held.
TEST(TRVBaseWindowControllerTest, AWindowShownAgainBeforeTheLetGoStaysHeld)
{
    std::weak_ptr<TRVBaseWindowController> weak;
    {
        auto c = TRVBaseWindowController::create<TRVBaseWindowController>();
        c->setWindow(new QWidget);
        c->window()->setAttribute(Qt::WA_DontShowOnScreen);
        c->showWindow();
        weak = c;
    }
    // Closed and shown again before the queued task runs: when it runs it must find the window
    // shown and keep the hold.
    weak.lock()->window()->close();
    weak.lock()->showWindow();
    TestSupport::scheduler().runPending();
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->isRetainingSelf());
    // A second close with no reshow lets the next task release it.
    weak.lock()->window()->close();
    TestSupport::scheduler().runPending();
    EXPECT_TRUE(weak.expired());
}

TEST(TRVSuperViewTest, SwallowsInputButChildrenStillWork)
{
    QWidget window;
    window.resize(300, 200);
    auto *behind = new QPushButton(QStringLiteral("behind"), &window);
    behind->setGeometry(0, 0, 300, 200);
    // The mask covers the whole window, above the button added before it.
    auto *mask = new TRVSuperView(QRect(0, 0, 300, 200), &window);
    auto *onMask = new QPushButton(QStringLiteral("on mask"), mask);
    onMask->setGeometry(10, 10, 80, 30);
    UiTest::showOffscreen(&window);
    QSignalSpy behindClicks(behind, &QPushButton::clicked);
    QSignalSpy maskClicks(onMask, &QPushButton::clicked);
    // Left and right clicks on a bare part of the mask both stop there.
    UiTest::clickAt(&window, {200, 150});
    UiTest::clickAt(&window, {200, 150}, Qt::RightButton);
    EXPECT_EQ(behindClicks.count(), 0);
    // (50, 25) falls inside the child button's rectangle (10..90, 10..40), so children of the mask
    // still receive clicks.
    UiTest::clickAt(&window, {50, 25});
    EXPECT_EQ(maskClicks.count(), 1);
    // swallows is decided per event type: keyboard, wheel, touch and tablet input are eaten, while
    // paint passes so the mask can still draw.
    for (int type : {int(QEvent::KeyPress), int(QEvent::Wheel), int(QEvent::TouchBegin), int(QEvent::TabletPress)})
        EXPECT_TRUE(TRVSuperView::swallows(type));
    EXPECT_FALSE(TRVSuperView::swallows(QEvent::Paint));
}

TEST(TRVBasePopControllerTest, ActionViewSitsThirtyPointsAboveTheMiddle)
{
    auto *loaded = new QWidget;
    loaded->setGeometry(0, 0, 400, 300);
    TRVBasePopController pop(loaded);
    // The root of a pop controller is a mask view with 3-point corners.
    ASSERT_TRUE(qobject_cast<TRVSuperView *>(pop.view()));
    EXPECT_EQ(TRVLayer::cornerRadius(pop.view()), 3.0);
    auto *v = new QWidget;
    v->resize(200, 100);
    pop.addActionView(v);
    // (100, 130) counted upwards from the bottom is (100, 70) from the top.
    EXPECT_EQ(v->pos(), QPoint(100, 70));
    EXPECT_EQ(v->size(), QSize(200, 100));
}

TEST(TRVBasePopControllerTest, TheShadowIsDrawnAroundTheActionViewNotTheWholeClearRoot)
{
    // Without a loaded view the root is as large as what it covers: a shadow there blurs a
    // window-sized picture on every repaint of the sheet.
    struct Case
    {
        bool loaded;
        bool shadowOnRoot;
    };
    // Without a loaded view the shadow moves from the root onto the action view; with a loaded
    // view it stays on the root.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        QWidget *loaded = nullptr;
        if (c.loaded) {
            loaded = new QWidget;
            loaded->setGeometry(0, 0, 400, 300);
        }
        TRVBasePopController pop(loaded);
        if (!c.loaded)
            pop.view()->setGeometry(0, 0, 800, 560);
        // Read before addActionView so the moved shadow can be checked to keep the root's colour.
        const QColor colour = TRVLayer::shadowColor(pop.view());
        auto *v = new QWidget;
        v->resize(200, 100);
        pop.addActionView(v);
        EXPECT_EQ(TRVLayer::hasShadow(pop.view()), c.shadowOnRoot) << c.loaded;
        EXPECT_EQ(TRVLayer::hasShadow(v), !c.shadowOnRoot) << c.loaded;
        if (!c.shadowOnRoot) {
            EXPECT_EQ(TRVLayer::shadowColor(v), colour);
            EXPECT_EQ(TRVLayer::shadowBlurRadius(v), 10.0);
            EXPECT_EQ(TRVLayer::shadowOffset(v), QPointF(0, 0));
        }
    }
}

TEST(TRVCustomWindowTest, DragStopsAtTheTopOfTheVisibleArea)
{
    TRVCustomWindow w;
    w.resize(200, 100);
    UiTest::showOffscreen(&w);
    // The available area excludes bars the screen reserves, so its top can be below 0.
    const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
    w.move(100, top + 50);
    // Events are sent straight to the window, with global positions worked out from where the
    // window is now.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, w.mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    // The press point is stored in window coordinates and used as the drag's anchor.
    EXPECT_EQ(w.initialLocation(), QPoint(20, 20));
    send(QEvent::MouseMove, {20, -200}, Qt::LeftButton);  // far up
    // Dragging 220 pixels up would put the window above the visible area, so it stops at its top.
    EXPECT_EQ(w.y(), top);
    send(QEvent::MouseMove, {-30, 60}, Qt::LeftButton);  // sideways and down are free
    // The window is already at the top. Moving to (-30, 60) against the anchor (20, 20) shifts it
    // by (-50, +40), giving (50, top + 40).
    EXPECT_EQ(w.pos(), QPoint(100 - 50, top + 40));
}

namespace {
using UiTest::Underline;

// Records every field passed to the begin-edit callback, in order.
class RecordingDelegate : public QObject, public TRVTextFieldDelegate
{
public:
    QList<QLineEdit *> began;
    void textfieldDidBegainEdit_(QLineEdit *f) override { began << f; }
};
}  // namespace

TEST(TRVTextFieldTest, FocusMovesTheUnderlineHighlight)
{
    QWidget window;
    auto *a = new TRVTextField(&window);
    auto *b = new TRVSecureTextField(&window);
    auto *la = new Underline(&window);
    auto *lb = new Underline(&window);
    // Each field gets its own underline, so a highlight moving between them is visible as two
    // flags.
    TRVTextFieldHelper::setBreakLine(a, la);
    TRVTextFieldHelper::setBreakLine(b, lb);
    RecordingDelegate delegate;
    a->setTrvdelegate(&delegate);
    QStringList order;
    a->onFirstBlock([&](bool on) { order << QStringLiteral("block:%1").arg(on); });
    UiTest::showOffscreen(&window);
    window.activateWindow();
    QCoreApplication::processEvents();
    a->clearFocus();  // activation may have focused the first field already
    delegate.began.clear();
    order.clear();

    // Becoming first responder highlights the underline, tells the delegate once and runs the
    // first block with true.
    a->becomeFirstResponder();
    QCoreApplication::processEvents();
    EXPECT_TRUE(la->highlighted);
    EXPECT_EQ(delegate.began, QList<QLineEdit *>{a});
    EXPECT_EQ(order, QStringList{QStringLiteral("block:1")});
    // b taking over clears a's highlight and first-responder flag; b is the secure field, so its
    // echo mode is Password.
    b->becomeFirstResponder();
    EXPECT_FALSE(la->highlighted);
    EXPECT_FALSE(TRVTextFieldHelper::isFirstResponder_(a));
    EXPECT_TRUE(lb->highlighted);
    EXPECT_EQ(b->echoMode(), QLineEdit::Password);
    a->becomeFirstResponder();
    EXPECT_TRUE(TRVTextFieldHelper::isFirstResponder_(a));  // its own notification is ignored
}

TEST(TRVTextFieldTest, RightClickFocusesAndBareFieldStillPosts)
{
    QWidget window;
    auto *a = new TRVTextField(&window);
    auto *bare = new TRVTextField(&window);
    bool ran = false;
    a->onFirstBlock([&](bool) { ran = true; });
    UiTest::showOffscreen(&window);
    // A right click alone is enough to focus the field and run its first block.
    QTest::mouseClick(a, Qt::RightButton);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(TRVTextFieldHelper::isFirstResponder_(a));
    int posts = 0;
    // Only posts whose object is bare are counted, so a field with no block or delegate is shown
    // still to post.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("trvBecomeFirst"),
                                                    [&](const Notification &n) { posts += n.object == bare; });
    bare->becomeFirstResponder();
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(TRVTextFieldHelper::isFirstResponder_(bare));
    // bare becoming first responder clears a's flag, even though a was focused by a click.
    EXPECT_FALSE(TRVTextFieldHelper::isFirstResponder_(a));
}

TEST(TextCellsTest, InsetArithmetic)
{
    // The two cell types give different insets for the same 40-high frame, 14 and 9. Each adjusted
    // frame starts at its inset and loses twice that in height: 40 - 2 x 14 = 12 and 40 - 2 x 9 =
    // 22.
    EXPECT_EQ(TRVBaseTextFieldCell::inset(40, 16.2), 14);
    EXPECT_EQ(TRVBaseTextFieldCell::adjustedFrameToVerticallyCenterText(QRectF(0, 0, 100, 40), 17), QRectF(0, 14, 100, 12));
    EXPECT_EQ(TRVTextField_Cell::inset(40, 17), 9);
    EXPECT_EQ(TRVTextField_Cell::adjustedFrameToVerticallyCenterText(QRectF(0, 0, 100, 40), 17), QRectF(0, 9, 100, 22));
    // A 25.7-high bound yields a 16-high rect starting at 4.5, while a 16.6-high bound, barely
    // above 16, comes back whole.
    EXPECT_EQ(TRVVerticallyCenterTextFieldCell::drawingRectForBounds(QRectF(0, 0, 50, 25.7), 16), QRectF(0, 4.5, 50, 16));
    EXPECT_EQ(TRVVerticallyCenterTextFieldCell::drawingRectForBounds(QRectF(0, 0, 50, 16.6), 16), QRectF(0, 0, 50, 16.6));
}

TEST(CLLableTest, ChainBuildsACentredLabel)
{
    QWidget panel;
    panel.resize(260, 90);
    TRVLayer::setWantsLayer(&panel);
    TRVLayer::setBackgroundColor(&panel, Qt::white);
    // The chain starts by adding the label to the panel, so every later setter acts on a parented
    // label.
    CLLable &l = CLLable::newLable()
                     ->cl_addToSubview(&panel)
                     .cl_rect(QRect(20, 20, 220, 50))
                     .cl_Text(QStringLiteral("Check-in closes in 05:00"))
                     .cl_Alignment(2)
                     .cl_TextColor(TRVColor::mainThemeColor());
    EXPECT_FALSE(l.isSelectable());
    EXPECT_FALSE(l.isEditable());
    EXPECT_TRUE(l.alignment() & Qt::AlignVCenter);
    EXPECT_TRUE(l.alignment() & Qt::AlignHCenter);
    // Opacity needs a layer first.
    l.cl_opacity(0.5f);
    EXPECT_EQ(TRVLayer::opacity(&l), 1.0);
    // Bezeled is refused for the label, while the background colour or corner radius turns its
    // layer on.
    l.cl_Bezeled(true).cl_bgColor(TRVColor::colorWithHex(0x035BED, 0.1)).cl_cornerRadius(2);
    EXPECT_FALSE(l.isBezeled());
    EXPECT_TRUE(TRVLayer::wantsLayer(&l));
    // With the layer on, opacity now takes effect.
    l.cl_opacity(0.9f);
    EXPECT_NEAR(TRVLayer::opacity(&l), 0.9, 1e-6);
    const QImage img = TestSupport::renderAndLoad(&panel, QStringLiteral("cllable_chain"));
    // The panel is white around the label; the label's layer is the theme colour at 0.1 over it,
    // and its text is drawn in the theme colour.
    EXPECT_TRUE(TestSupport::pixelIs(img, {8, 45}, Qt::white));
    EXPECT_TRUE(TestSupport::pixelIs(img, {24, 45}, QColor(230, 239, 253), 3));
    // Counts pixels close to the theme colour, within a tolerance of 40, inside the label's
    // rectangle; more than 20 shows the text was drawn in it.
    int themed = 0;
    for (int x = 20; x < 240; ++x)
        for (int y = 20; y < 70; ++y)
            themed += TestSupport::pixelIs(img, {x, y}, TRVColor::mainThemeColor(), 40) ? 1 : 0;
    EXPECT_GT(themed, 20);

    // The text-field builders it shares.
    l.cl_StringValue(QStringLiteral("Open")).cl_Bordered(true).cl_FocusRingType(1).cl_PlaceholderString(QStringLiteral("-"));
    EXPECT_EQ(l.text(), QStringLiteral("Open"));
    // Bordered(true) gives the label a frame shape.
    EXPECT_NE(l.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(l.placeholderString(), QStringLiteral("-"));
}

