/*
 * Tests `KQWindow`, the frameless translucent window that wraps a dialog view, in its normal,
 * child, child-with-mask and modal runs. It covers size and painting, centring, and how a child
 * window moves vertically to keep clear of the parent's visible controls. It also covers how the
 * mask blocks the parent until removed, how a modal session ends, and dragging. The last test
 * builds a constraint-laid-out dialog and renders it in every mode. Most windows set
 * `WA_DontShowOnScreen` before running, and modal checks are queued so they run inside the modal
 * loop.
 */
#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "uikit/KQWindow.h"
#include "uikit/TRVViewHelpers.h"
#include "uikit/TRVMainWindow.h"
#include "uikit/TRVSuperView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The label gives the view visible content; the window takes the view's size, 360 by 220 by
// default.
QWidget *makeDialogView(const QString &text = QStringLiteral("Dialog"), QSize size = {360, 220})
{
    auto *v = new QWidget;
    v->resize(size);
    auto *label = new QLabel(text, v);
    label->setGeometry(20, 20, 320, 30);
    return v;
}

// The position that centres a window in the primary screen's available area. For a 1920 by 1040
// area at the origin and 360 by 220, that is (780, 410).
QPoint screenCentreFor(const QSize &s)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return {area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2};
}

// A parent window whose whole content is one button.
struct ParentWindow : TestSupport::ButtonMainWindow
{
    ParentWindow() : ButtonMainWindow({400, 300}, QStringLiteral("Parent action")) {}
};

}  // namespace

// A new window already has the view's size and the frameless and translucent settings, but is not
// shown and has no mask.
TEST(KQWindowTest, FrameIsTheDialogSizeOnAFramelessTranslucentWindow)
{
    QWidget *view = makeDialogView();
    KQWindow w(view);
    EXPECT_EQ(w.size(), QSize(360, 220));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.alertContentView(), view);
    EXPECT_EQ(w.maskView(), nullptr);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runNormal();
    // The dialog view is pinned to all four edges of the panel, which fills the window.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 360, 220));
    EXPECT_EQ(w.panel()->geometry(), QRect(0, 0, 360, 220));
    // The corners are transparent, the middle white.
    const QImage img = w.grab().toImage();
    // (0, 0) lies outside the rounded corner, so it is fully transparent.
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(img.pixelColor(180, 150), QColor(Qt::white));
}

// A white dialog over a white window: the window draws its border and shadow just inside its
// edge, above the dialog view (which here paints a white ground of its own over the panel).
TEST(KQWindowTest, AWhiteDialogHasAVisibleBorderAndShadowAboveItsOwnGround)
{
    QWidget *view = makeDialogView();
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view->setPalette(pal);
    KQWindow w(view);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runNormal();
    ASSERT_TRUE(w.edgeView());
    const QImage img = w.grab().toImage();
    // The grab may be scaled by the device pixel ratio. Image width over window width recovers it,
    // for example 720 / 360 = 2, and `at` scales coordinates by it.
    const int dpr = qRound(img.width() / double(w.width()));
    auto at = [&](int x, int y) { return img.pixelColor(x * dpr, y * dpr); };
    // The midpoint of each of the four edges must be darker than the white ground.
    for (const QPoint edge : {QPoint(0, 110), QPoint(359, 110), QPoint(180, 0), QPoint(180, 219)}) {
        EXPECT_LT(at(edge.x(), edge.y()).lightness(), 215) << edge.x() << "," << edge.y();  // the border
    }
    EXPECT_LT(at(1, 110).lightness(), 250);  // the shadow next to it
    EXPECT_EQ(at(180, 150), QColor(Qt::white));
    // Clicks go through the edge to the dialog.
    EXPECT_TRUE(w.edgeView()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A child window over its parent covers each of the parent's controls wholly or not at all: one
// that the centred window would cut in half (as the entrance check's "Next") is left clear.
TEST(KQWindowTest, AChildWindowNeverCutsOneOfItsParentsControlsInHalf)
{
    // The 400 by 500 parent is centred on the same screen as the dialog, so both share a vertical
    // centre.
    QWidget parent;
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.resize(400, 500);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    parent.move(area.x() + (area.width() - 400) / 2, area.y() + (area.height() - 500) / 2);
    // "Next" straddles the lower edge of a centred 360 x 220 dialog.
    auto *next = new QPushButton(QStringLiteral("Next"), &parent);
    // The centred dialog spans 250 - 110 = 140 to 359 in the parent. "Next" spans 339 to 378,
    // straddling that bottom edge.
    const int dialogBottomInParent = 250 + 110 - 1;
    next->setGeometry(50, dialogBottomInParent - 20, 300, 40);
    // A label is not a control, so it may be covered.
    auto *title = new QLabel(QStringLiteral("Title"), &parent);  // not a control: may be covered
    title->setGeometry(100, 150, 200, 20);
    parent.show();
    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runChild(&parent);
    const QRect mine(w.pos(), w.size());
    const QRect control(next->mapToGlobal(QPoint(0, 0)), next->size());
    // The overlap must be nothing or the whole control.
    const QRect cut = mine & control;
    EXPECT_TRUE(cut.isEmpty() || cut == control) << "dialog " << mine.y() << ".." << mine.bottom() << ", Next " << control.y()
                                                 << ".." << control.bottom();
    EXPECT_EQ(w.x(), screenCentreFor(w.size()).x());  // only moved up or down
    w.close();
}

// What the keep-clear rule dodges: the controls the user sees (not those under an opaque page
// stacked above them), and a control kept in view not even when covered wholly.
TEST(KQWindowTest, AChildWindowDodgesOnlyTheControlsInSightAndNeverMeetsOneKeptInView)
{
    // Row positions are relative to the top of the centred dialog, in screen coordinates.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int dialogTop = screenCentreFor(QSize(360, 220)).y();
    struct Row
    {
        const char *name;
        int controlTop;     // in screen coordinates
        bool underOpaque;   // on a page with an opaque page above it
        bool keptInView;
        int expectedTop;    // the dialog's
    };
    // "cut in half": the control spans top+200 to +239, so the dialog moves up 20 to put its
    // bottom at +199. For "kept in view" at +50 to +89, moving down to +90 is nearer than moving
    // up 171. For "cut in half and kept in view" at -20 to +19, the dialog moves down 20 to +20.
    const Row rows[] = {
        {"cut in half: moved up clear of it", dialogTop + 200, false, false, dialogTop + 200 - 220},
        {"under an opaque page: not dodged", dialogTop + 200, true, false, dialogTop},
        {"covered wholly: stays", dialogTop + 50, false, false, dialogTop},
        {"covered wholly but kept in view: moved the nearer way", dialogTop + 50, false, true, dialogTop + 50 + 40},
        {"cut in half and kept in view", dialogTop - 20, false, true, dialogTop + 20},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QWidget parent;
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        // The parent is a full-height column, so its own edges never limit the dialog's move.
        parent.setGeometry(area.x() + (area.width() - 400) / 2, area.y(), 400, area.height());
        auto *under = new QWidget(&parent);
        under->setGeometry(parent.rect());
        auto *control = new QPushButton(QStringLiteral("Next"), under);
        control->setGeometry(50, r.controlTop - area.y(), 300, 40);
        if (r.underOpaque) {
            // The white page covers the control, so the keep-clear rule must ignore it.
            auto *page = new QWidget(&parent);  // presented over the page holding the control
            page->setGeometry(parent.rect());
            TRVView::setBackgroundColor(page, Qt::white);
        }
        parent.show();
        KQWindow w(makeDialogView());
        w.setAttribute(Qt::WA_DontShowOnScreen);
        if (r.keptInView)
            w.setKeepsInView({control});
        w.runChild(&parent);
        EXPECT_EQ(w.y(), r.expectedTop);
        EXPECT_EQ(w.x(), screenCentreFor(w.size()).x());
        w.close();
    }
}

// A second `runNormal` on a visible window only raises it: no re-centring, no flag change. Child
// runs on it attach nothing and add no mask.
TEST(KQWindowTest, RunNormalCentresAboveFloatingAndSecondRunOnlyRaises)
{
    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runNormal();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mode(), KQWindow::Mode::Normal);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.pos(), screenCentreFor(w.size()));
    w.move(5, 7);
    const Qt::WindowFlags flags = w.windowFlags();
    w.runNormal();
    EXPECT_EQ(w.pos(), QPoint(5, 7));  // not re-centred
    EXPECT_EQ(w.windowFlags(), flags);
    // Other modes on a visible window only raise it too.
    ParentWindow parent;
    w.runChild(&parent.window);
    w.runChildMask(&parent.window);
    EXPECT_EQ(w.parentWindow(), nullptr);
    EXPECT_EQ(w.maskView(), nullptr);
    EXPECT_EQ(w.mode(), KQWindow::Mode::Normal);
    w.stopNormal();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.mode(), KQWindow::Mode::None);
}

TEST(KQWindowTest, ChildFollowsParentAndCanBeShownAgainInAnyMode)
{
    ParentWindow parent;
    QWidget *view = makeDialogView();
    KQWindow w(view);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    // A child run sets the transient parent without adding stay-on-top.
    w.runChild(&parent.window);
    EXPECT_EQ(w.parentWindow(), &parent.window);
    ASSERT_TRUE(w.windowHandle());
    EXPECT_EQ(w.windowHandle()->transientParent(), parent.window.windowHandle());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);  // the level is not changed
    EXPECT_EQ(w.pos(), screenCentreFor(w.size()));
    const QPoint before = w.pos();
    // Moving the parent moves the child by the same offset once events have run.
    parent.window.move(parent.window.pos() + QPoint(30, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.pos(), before + QPoint(30, 40));
    w.stopNormal();
    EXPECT_EQ(w.parentWindow(), nullptr);  // closing leaves the parent
    w.runNormal();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.alertContentView(), view);
    w.stopNormal();
}

TEST(KQWindowTest, WithoutMainWindowChildModesShowUnattachedAndCentred)
{
    // With no registered main window, a masked child run shows unattached and centred, with
    // nothing to mask.
    TRVMainWindow::setMainWindow(nullptr);
    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runChildMask();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.parentWindow(), nullptr);
    EXPECT_EQ(w.maskView(), nullptr);  // nothing to mask
    EXPECT_EQ(w.pos(), screenCentreFor(w.size()));
    w.stopChildMask();
    // With a registered main window, runChild attaches to it by default.
    ParentWindow parent;
    TRVMainWindow::setMainWindow(&parent.window);
    // Without an argument, `runChild` uses the registered main window.
    w.runChild();
    EXPECT_EQ(w.parentWindow(), &parent.window);
    w.stopNormal();
}

TEST(KQWindowTest, MaskBlocksClicksOnTheParentUntilStopped)
{
    ParentWindow parent;
    QSignalSpy clicks(parent.button, &QPushButton::clicked);
    // The parent's button fills it, so (200, 150) clicks that button.
    UiTest::clickAt(&parent.window, {200, 150});
    ASSERT_EQ(clicks.count(), 1);  // the parent works before

    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runChildMask(&parent.window);
    ASSERT_NE(w.maskView(), nullptr);
    // The mask is a child of the parent's central widget and covers all of it.
    EXPECT_EQ(w.maskView()->parentWidget(), parent.window.centralWidget());
    EXPECT_EQ(w.maskView()->geometry(), parent.window.centralWidget()->rect());
    // The corners and centre of the parent must all be blocked.
    for (QPoint p : {QPoint(1, 1), QPoint(200, 150), QPoint(399, 299)})
        UiTest::clickAt(&parent.window, p);
    EXPECT_EQ(clicks.count(), 1);
    // Wheel and keys die on the mask too.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The wheel event is sent straight to the mask, which must accept it so it goes no further.
    EXPECT_TRUE(QCoreApplication::sendEvent(w.maskView(), &wheel));
    EXPECT_TRUE(wheel.isAccepted());

    w.stopChildMask();
    // Events are processed so the mask's removal completes before the parent is clicked again.
    TestSupport::processEvents();
    EXPECT_EQ(w.maskView(), nullptr);
    UiTest::clickAt(&parent.window, {200, 150});
    EXPECT_EQ(clicks.count(), 2);
}

TEST(KQWindowTest, ClosingAMaskedWindowByAnotherPathAlsoRemovesTheMask)
{
    ParentWindow parent;
    QSignalSpy clicks(parent.button, &QPushButton::clicked);
    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runChildMask(&parent.window);
    // A close that bypasses `stopChildMask` must still remove the mask; the click count staying 1
    // proves the click was blocked and the count does not rise.
    w.close();  // e.g. the window manager's close command
    TestSupport::processEvents();
    UiTest::clickAt(&parent.window, {200, 150});
    EXPECT_EQ(clicks.count(), 1);
}

TEST(KQWindowTest, ModalSessionEndsWithStopModalOrAnyClose)
{
    for (bool viaStop : {true, false}) {
        SCOPED_TRACE(viaStop ? "stopModal" : "close");
        KQWindow w(makeDialogView());
        w.setAttribute(Qt::WA_DontShowOnScreen);
        bool sawModal = false;
        // Queued on the application, this runs once the modal loop spins. It checks the session,
        // the visibility and the application's modal window at that moment.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                sawModal = w.isInModalSession() && w.isVisible() && QGuiApplication::modalWindow() != nullptr;
                if (viaStop)
                    w.stopModal();
                else
                    w.close();
            },
            Qt::QueuedConnection);
        w.runModal();  // returns once the queued stop ran inside the modal loop
        EXPECT_TRUE(sawModal);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.isInModalSession());
    }
}

TEST(KQWindowTest, DraggingTheBackgroundMovesTheWindow)
{
    KQWindow w(makeDialogView());
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.runNormal();
    const QPoint start = w.pos();
    QWindow *win = w.windowHandle();
    // (300, 150) is on the background, below the label at (20, 20, 320, 30).
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QTest::mouseMove(win, QPoint(320, 170));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, QPoint(320, 170));
    QCoreApplication::processEvents();
    // The window moves by the drag, 20 px each way.
    EXPECT_EQ(w.pos(), start + QPoint(20, 20));
}

#include "uikit/ConstraintMaker.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"

namespace {
// The rendered dialog: transparent corners, a white panel, the button filled with the theme colour
// beside its title.
void expectDialogPixels(const QImage &img, const QRect &button)
{
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(TestSupport::pixelIs(img, {10, 110}, Qt::white));
    // 6 px inside the button's left edge at its vertical centre, left of the centred title.
    EXPECT_TRUE(TestSupport::pixelIs(img, {button.left() + 6, button.center().y()}, TRVColor::mainThemeColor()));
}
}  // namespace

TEST(KQWindowTest, RenderDialogInEveryMode)
{
    ParentWindow parent;
    const char *modes[] = {"normal", "child", "childmask", "modal"};
    // Each mode gets a new view, its own constraints and its own window.
    for (const char *mode : modes) {
        auto *view = new QWidget;
        view->resize(360, 220);
        // `configure` applies the lambda to the new object and returns it.
        KQLabel *title = configure(new KQLabel(view), [](KQLabel *l) {
            l->setText(localizedString(QStringLiteral("End Meeting")));
            QFont f = l->font();
            f.setPointSize(14);
            f.setBold(true);
            l->setFont(f);
        });
        KQLabel *message = configure(new KQLabel(view), [](KQLabel *l) {
            l->setText(QStringLiteral("Do you want to end this meeting for all participants?"));
            l->setWordWrap(true);
        });
        KQButton *ok = configure(new KQButton(view), [](KQButton *b) {
            b->setTitle(localizedString(QStringLiteral("I got it")));
            b->setButtonColor(TRVColor::mainThemeColor());
            b->setTextColor(Qt::white);
            b->setBorderColor(TRVColor::mainThemeColor());
            b->setCornerRadius(4);
            b->setBorderWidth(1);
        });
        snp(title).makeConstraints([](ConstraintMaker &make) {
            make.top().equalToSuperview().offset(30);
            make.centerX().equalToSuperview();
        });
        snp(message).makeConstraints([&](ConstraintMaker &make) {
            make.top().equalTo(title, LayoutAttribute::Bottom).offset(20);
            make.left().right().equalToSuperview().inset(30);
            make.height().equalTo(50);
        });
        // The button's bottom is 24 px above the view's bottom, centred, 120 by 32.
        snp(ok).makeConstraints([](ConstraintMaker &make) {
            make.bottom().equalToSuperview().offset(-24);
            make.centerX().equalToSuperview();
            make.width().equalTo(120);
            make.height().equalTo(32);
        });
        KQWindow w(view);
        const std::string m = mode;
        if (m == "normal") {
            w.runNormal();
        } else if (m == "child") {
            w.runChild(&parent.window);
        } else if (m == "childmask") {
            w.runChildMask(&parent.window);
        } else {
            // In modal mode, the render, the pixel-check setup and the stop are queued to run
            // inside `runModal`'s loop.
            QString path;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    TestSupport::scheduler().advance(200);
                    path = TestSupport::renderToPng(&w, QStringLiteral("kqwindow_modal"));
                    w.stopModal();
                },
                Qt::QueuedConnection);
            w.runModal();
            EXPECT_FALSE(path.isEmpty());
            expectDialogPixels(QImage(path), ok->geometry());
            // `stopModal` has already hidden the window, so the close below is skipped.
            continue;
        }
        // 200 ms of virtual time lets the buttons' first look settle before the render.
        TestSupport::scheduler().advance(200);
        expectDialogPixels(TestSupport::renderAndLoad(&w, QStringLiteral("kqwindow_") + QLatin1String(mode)),
                           ok->geometry());
        EXPECT_NEAR(ok->geometry().center().x(), 180, 1);
        // `bottom()` is the last row of pixels, so +1 gives the edge: 220 - 24 = 196.
        EXPECT_EQ(ok->geometry().bottom() + 1, 220 - 24);
        w.close();
    }
}
