// The keys of dialogs and overlays (TRVDialogKeys): Return clicks the default button, Esc runs the
// cancel, only while the view shows and nothing covers it, the overlay installed last first; and
// the presented alert (the About box's frame) answers both.

#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/TRVAlertAction.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVDialogKeys.h"
#include "uikit/TRVPresentAnimator.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A shown window whose keys are handled by `TRVDialogKeys`, with OK as the default button and a
// counter as the cancel. Focus is on the field, so key clicks reach a child of the view and not
// the view itself. `window` is declared first because the initializers of `field` and `ok` need it
// to exist already.
struct KeyedWindow
{
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &window);
    int oks = 0, cancels = 0;

    KeyedWindow()
    {
        window.resize(300, 200);
        field->setGeometry(10, 10, 200, 24);
        ok->setGeometry(10, 50, 80, 30);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++oks; });
        TRVDialogKeys::install(&window, ok, [this] { ++cancels; });
        UiTest::showOffscreen(&window);
        window.activateWindow();
        field->setFocus();
    }
};
}  // namespace

// Return and keypad Enter both press an enabled, visible default. Escape runs the cancel. The keys
// do nothing while the view is hidden or a page is presented over it.
TEST(TRVDialogKeysTest, ReturnClicksTheDefaultAndEscCancelsWhileNothingCoversTheView)
{
    struct Case
    {
        const char *name;
        std::function<void(KeyedWindow &)> setUp;
        Qt::Key key;
        int oks, cancels;
    } cases[] = {
        {"return", {}, Qt::Key_Return, 1, 0},
        {"keypad enter", {}, Qt::Key_Enter, 1, 0},
        {"escape", {}, Qt::Key_Escape, 0, 1},
        {"other key", {}, Qt::Key_A, 0, 0},
        {"default disabled", [](KeyedWindow &k) { k.ok->setEnabled(false); }, Qt::Key_Return, 0, 0},
        {"default hidden", [](KeyedWindow &k) { k.ok->hide(); }, Qt::Key_Return, 0, 0},
        {"view hidden", [](KeyedWindow &k) { k.window.hide(); }, Qt::Key_Escape, 0, 0},
        {"page presented over it",
         [](KeyedWindow &k) {
             auto *page = new QWidget;
             TRVPresentation::presentViewController(&k.window, page, TRVPresentAnimator::create());
             // Advancing the test scheduler past the animation lets the presentation finish before
             // the key is sent.
             TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
         },
         Qt::Key_Escape, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyedWindow k;
        if (c.setUp)
            c.setUp(k);
        QTest::keyClick(k.field, c.key);
        EXPECT_EQ(k.oks, c.oks);
        EXPECT_EQ(k.cancels, c.cancels);
    }
}

TEST(TRVDialogKeysTest, TheOverlayInstalledLastAnswersFirstAndAChildWindowTakesTheKeys)
{
    KeyedWindow k;
    auto *overlay = new QWidget(&k.window);
    overlay->setGeometry(k.window.rect());
    int overlayCancels = 0;
    // The overlay has no default button, so it handles only Escape. Because it was installed after
    // the window's handlers, it answers first while it is shown.
    TRVDialogKeys::install(overlay, nullptr, [&] { ++overlayCancels; });
    overlay->show();
    QTest::keyClick(k.field, Qt::Key_Escape);
    EXPECT_EQ(overlayCancels, 1);
    EXPECT_EQ(k.cancels, 0);
    // Return is not the overlay's: the window's default answers.
    QTest::keyClick(k.field, Qt::Key_Return);
    EXPECT_EQ(k.oks, 1);
    overlay->hide();
    QTest::keyClick(k.field, Qt::Key_Escape);
    EXPECT_EQ(k.cancels, 1);

    // A child window of the view's window open: the view answers nothing.
    QWidget child(&k.window, Qt::Tool);
    child.resize(50, 50);
    child.show();
    QTest::keyClick(k.field, Qt::Key_Escape);
    EXPECT_EQ(k.cancels, 1);
}

TEST(TRVDialogKeysTest, APresentedAlertConfirmsOnReturnAndClosesOnEscape)
{
    // Each key gets a fresh presenter and alert, so the counts of one pass cannot leak into the
    // other.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "return" : "escape");
        QWidget presenter;
        presenter.resize(600, 400);
        auto *field = new QLineEdit(&presenter);
        UiTest::showOffscreen(&presenter);
        int confirmed = 0, closed = 0;
        auto *alert = TRVBaseAlertController::alertControllerWithTitle(QStringLiteral("About"), QStringLiteral("text"));
        alert->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("OK"), TRVAlertActionStyleDestructive,
                                                         [&](TRVAlertAction *) { ++confirmed; }));
        alert->onPressClose([&](QObject *sender) { closed += sender ? 1 : 0; });  // the close button passes itself
        QPointer<TRVBaseAlertController> weak(alert);
        TRVPresentation::presentViewController(&presenter, alert, TRVPresentAnimator::create());
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        presenter.activateWindow();
        field->setFocus();
        QTest::keyClick(field, key);
        // A second advance lets the dismissal triggered by the key run to its end before the
        // counts are checked.
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        TestSupport::processEvents();
        // Return runs the alert's action and Escape runs the close handler; neither runs both.
        EXPECT_EQ(confirmed, key == Qt::Key_Return ? 1 : 0);
        EXPECT_EQ(closed, key == Qt::Key_Escape ? 1 : 0);
    }
}
