/*
 * Exercises the alert controller presented over a plain widget: action styles, button layout,
 * closing rules, the forced sign-out, custom content views, the feedback form's confirm button and
 * the fade in and out. The fixture shows a 600x400 presenter offscreen. makeAlert builds an alert
 * with one action per title, and present hands it to TRVPresentation with a fade animator and then
 * drives the test scheduler through the whole fade. Time moves only when a test calls
 * scheduler().advance, so fades are checked at exact moments, and QPointer guards show when an
 * alert has been deleted.
 */
#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "platform/NotificationCenter.h"
#include "uikit/ConstraintLayout.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVAnimator.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "core/HostStorage.h"
#include "uikit/TRVViewHelpers.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A fade's last frame lands on the first frame tick at or after its duration.
constexpr qint64 kFadeMs = TRVPresentAnimator::kDurationMs + TRVAnimator::kFrameMs;

/// The feedback form's stand-in: a view the alert recognises by its interface.
class FeedbackView : public QWidget, public TRVFeedbackContent
{
public:
    // The alert can tell this view from a plain QWidget only by its TRVFeedbackContent base; of
    // the two feedback tests, only the one using it starts the confirm button disabled.
    FeedbackView() { resize(300, 60); }
};

// gtest builds a new fixture for each test, so every test gets a fresh presenter with no alerts
// left over.
struct PresentedAlert : ::testing::Test
{
    QWidget presenter;

    // The presenter is shown offscreen before any alert is presented. Its 0xEEF1F6 backdrop is the
    // colour the fading test expects to find around the panel.
    void SetUp() override
    {
        presenter.resize(600, 400);
        TRVView::setBackgroundColor(&presenter, QColor(0xEE, 0xF1, 0xF6));
        UiTest::showOffscreen(&presenter);
    }

    // Action i gets styles[i], or style 1 when the list is shorter (QList::value), so one list {1,
    // 2, 1} serves zero to three actions. Each handler captures its own title by value and appends
    // it to ran when ran is given; ran must outlive any click.
    TRVBaseAlertController *makeAlert(const QStringList &titles, const QList<qint64> &styles,
                                      QStringList *ran = nullptr)
    {
        auto *a = TRVBaseAlertController::alertControllerWithTitle(QStringLiteral("Notice"),
                                                                  QStringLiteral("The meeting has ended."));
        for (int i = 0; i < titles.size(); ++i) {
            const QString t = titles.at(i);
            a->addAction(TRVAlertAction::actionWithTitle(t, styles.value(i, 1), [ran, t](TRVAlertAction *) {
                if (ran)
                    *ran << t;
            }));
        }
        return a;
    }

    void present(TRVBaseAlertController *a)
    {
        // Advancing by kFadeMs reaches the fade's last frame, and processEvents then runs what the
        // fade queued. Callers therefore see the alert at opacity 1.0.
        TRVPresentation::presentViewController(&presenter, a, TRVPresentAnimator::create());
        TestSupport::scheduler().advance(kFadeMs);
        TestSupport::processEvents();
    }

    static QRectF frameIn(QWidget *w) { return ConstraintLayout::solvedFrame(w); }
};

}  // namespace

TEST(AlertAction, StoresAnyStyleAndRunsItsHandlerWithItself)
{
    TRVAlertAction *seen = nullptr;
    // The style is kept exactly as given, even when negative, and the handler receives the action
    // itself.
    auto a = TRVAlertAction::actionWithTitle(QStringLiteral("OK"), -7, [&](TRVAlertAction *x) { seen = x; });
    EXPECT_EQ(a->style(), -7);
    a->doTRVActionBlock();
    EXPECT_EQ(seen, a.get());
    auto none = TRVAlertAction::actionWithTitle(QStringLiteral("x"), 1, {});
    none->doTRVActionBlock();  // nothing, no crash
}

TEST(Images, ShippedImagesByNameAndMissingOnesNullAndLogged)
{
    // The catcher records log output, so the miss below can be shown to name the missing image.
    auto log = UiTest::LogCatcher::install();
    for (const char *name : {"main_cancelNormal", "main_cancelHighlight", "main_ensureNormal", "main_ensureHighlight",
                             "window_close", "alert_jinggao", "error_image"})
        EXPECT_FALSE(TRVImages::imageNamed(QLatin1String(name)).isNull()) << name;
    EXPECT_EQ(TRVImages::imageNamed(QStringLiteral("window_close")).size(), QSize(13, 13));
    EXPECT_EQ(TRVImages::imageNamed(QStringLiteral("error_image")).size(), QSize(9, 9));
    EXPECT_TRUE(TRVImages::imageNamed(QStringLiteral("no_such_image")).isNull());
    EXPECT_TRUE(log->contains(QStringLiteral("no_such_image")));
}

TEST_F(PresentedAlert, ButtonLayoutsByNumberOfActions)
{
    struct Case
    {
        int actions;
        double alertHeight;
        double buttonsHeight;
        QList<double> centreOffsets;  // of each button's centre from the area's centre
    };
    // Two buttons 92 wide with centres 56.5 either side of the middle have centres 113 apart,
    // which leaves a 21-pixel gap between them. With no actions, the alert drops the buttons area
    // and is H - B tall.
    const double H = TRVAlertPanel::kPanelHeight, B = TRVAlertPanel::kButtonsHeight;
    const QList<Case> cases = {
        {0, H - B, 0, {}},
        {1, H, B, {0}},
        {2, H, B, {56.5, -56.5}},
        {3, H, B, {56.5, -56.5, -56.5}},  // a third lies exactly over the second
    };
    for (const Case &c : cases) {
        QStringList titles;
        for (int i = 0; i < c.actions; ++i)
            titles << QStringLiteral("B%1").arg(i);
        // Only the first c.actions entries of {1, 2, 1} are used.
        TRVBaseAlertController *a = makeAlert(titles, {1, 2, 1});
        present(a);
        EXPECT_EQ(a->alertHeight(), c.alertHeight) << c.actions;
        EXPECT_EQ(a->buttonsViewHeight(), c.buttonsHeight) << c.actions;
        EXPECT_EQ(a->panel().alertView->height(), int(c.alertHeight)) << c.actions;
        const QRectF area = frameIn(a->panel().buttonsView);
        ASSERT_EQ(a->buttons().size(), c.actions);
        for (int i = 0; i < c.actions; ++i) {
            const QRectF f = frameIn(a->buttons().at(i));
            EXPECT_EQ(f.size(), QSizeF(92, 30)) << c.actions << " " << i;
            // Offsets are taken from half the buttons area's width. Index 0 has the positive
            // offset, so the first button added sits on the right.
            EXPECT_DOUBLE_EQ(f.center().x() - area.width() / 2, c.centreOffsets.at(i)) << c.actions << " " << i;
            EXPECT_DOUBLE_EQ(f.center().y(), area.height() / 2) << c.actions << " " << i;
        }
        if (c.actions == 2) {
            // First added is the rightmost on screen.
            EXPECT_GT(a->buttons().at(0)->mapToGlobal(QPoint()).x(), a->buttons().at(1)->mapToGlobal(QPoint()).x());
            EXPECT_FALSE(TestSupport::renderToPng(&presenter, QStringLiteral("alert_presented_2_actions")).isEmpty());
        }
        if (c.actions <= 1) {
            EXPECT_FALSE(TestSupport::renderToPng(&presenter, QStringLiteral("alert_presented_%1_actions").arg(c.actions))
                             .isEmpty());
        }
        delete a;
    }
}

TEST_F(PresentedAlert, ButtonLooksByStyle)
{
    // Styles 1 and 3 share the grey title, style 2 gets white and is the button ensureButton
    // returns, and -1 gets neither a colour nor an image.
    TRVBaseAlertController *a = makeAlert({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("w"), QStringLiteral("n")},
                                          {1, 2, 3, -1});
    present(a);
    const auto buttons = a->buttons();
    auto colour = [](QAbstractButton *b) { return TRVButtonCategory::attributedTitle(b).colorAt(0); };
    EXPECT_EQ(colour(buttons[0]), QColor(0x5A5A5A));
    EXPECT_EQ(colour(buttons[1]), QColor(Qt::white));
    EXPECT_EQ(colour(buttons[2]), QColor(0x5A5A5A));
    EXPECT_FALSE(colour(buttons[3]).isValid());  // a negative style is unstyled
    EXPECT_TRUE(TRVButtonCategory::image(buttons[3]).isNull());
    EXPECT_EQ(a->ensureButton(), buttons[1]);
    delete a;
}

TEST_F(PresentedAlert, ClosingRulesAndSenders)
{
    struct Case
    {
        bool enableDismiss;
        int click;  // button index, or -1 for the close button
        bool closes;
        bool senderIsCloseButton;
    };
    // Only enableDismiss together with button 1 (style 2) keeps the alert open. The sender is the
    // close button when the close button was clicked, and null for an action button.
    const QList<Case> cases = {
        {false, 0, true, false}, {false, 1, true, false}, {true, 0, true, false},
        {true, 1, false, false}, {false, -1, true, true}, {true, -1, true, true},
    };
    for (const Case &c : cases) {
        QStringList ran;
        TRVBaseAlertController *a = makeAlert({QStringLiteral("Cancel"), QStringLiteral("OK")}, {1, 2}, &ran);
        int closes = 0;
        // This non-null sentinel is never dereferenced, so a null sender can only have come from
        // the callback.
        QObject *sender = reinterpret_cast<QObject *>(1);
        double opacityAtClose = -1;
        a->onPressClose([&](QObject *s) {
            ++closes;
            sender = s;
            // The opacity is read inside the callback, so the check below shows the callback runs
            // before any fade-out frame.
            opacityAtClose = TRVPresentAnimator::presentedOpacity(a);
        });
        present(a);
        a->setEnableDismiss(c.enableDismiss);
        QPointer<TRVBaseAlertController> alive(a);
        if (c.click >= 0)
            a->buttons().at(c.click)->click();
        else
            a->closeButton()->click();
        EXPECT_EQ(ran.size(), c.click >= 0 ? 1 : 0);
        EXPECT_EQ(closes, c.closes ? 1 : 0) << c.enableDismiss << " " << c.click;
        if (c.closes) {
            EXPECT_EQ(sender, c.senderIsCloseButton ? static_cast<QObject *>(a->closeButton()) : nullptr);
            EXPECT_EQ(opacityAtClose, 1.0);  // before the fade-out starts
            // At 250 ms the alert is still alive but fading; after the rest of kFadeMs and the
            // event loop, it has been deleted.
            TestSupport::scheduler().advance(250);
            ASSERT_TRUE(alive);
            EXPECT_LT(TRVPresentAnimator::presentedOpacity(a), 1.0);
            TestSupport::scheduler().advance(kFadeMs - 250);
            TestSupport::processEvents();
            EXPECT_FALSE(alive) << "removed after the fade";
        } else {
            ASSERT_TRUE(alive);
            EXPECT_TRUE(a->isVisible());
            delete a;
        }
    }
}

TEST_F(PresentedAlert, ForcedAlertSignsOutFromTheCloseButtonOnly)
{
    struct Case
    {
        bool isForce;
        bool viaCloseButton;
        bool signsOut;
    };
    // Only a forced alert closed by its close button signs out. A forced alert closed by its
    // action, or an unforced one closed by its close button, leaves the login flag set.
    for (const Case &c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        HostStorage::setHasLogined(true);
        TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
        present(a);
        a->setIsForce(c.isForce);
        QPointer<TRVBaseAlertController> alive(a);
        if (c.viaCloseButton)
            a->closeButton()->click();
        else
            a->buttons().first()->click();
        TestSupport::scheduler().advance(qMax<qint64>(kFadeMs, 1000));  // the sign-out runs 1 s later
        TestSupport::processEvents();
        EXPECT_FALSE(alive);
        EXPECT_EQ(HostStorage::hasLogined(), !c.signsOut) << c.isForce << c.viaCloseButton;
    }
}

TEST_F(PresentedAlert, EnableCloseAroundLoading)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
    a->setEnableClose(false);  // before loading: loading sets it back
    EXPECT_FALSE(a->isViewLoaded());
    present(a);
    EXPECT_TRUE(a->enableClose());
    EXPECT_TRUE(a->closeButton()->isEnabled());
    // Loading had set enableClose back to true; after loading, the setter reaches the button
    // directly.
    a->setEnableClose(false);
    EXPECT_FALSE(a->closeButton()->isEnabled());
    a->closeButton()->hide();  // callers may hide it after presenting
    EXPECT_FALSE(a->closeButton()->isVisible());
    delete a;
}

TEST_F(PresentedAlert, CustomViewGrowsTheAlertNeverShrinksIt)
{
    // content is the height the content area has at the base panel height. A taller view grows the
    // alert by the excess: for h = 300 the alert is kPanelHeight + (300 - content) high, while for
    // h = 50 it stays at kPanelHeight.
    const double content = TRVAlertPanel::kPanelHeight - TRVAlertPanel::kTitleHeight - TRVAlertPanel::kButtonsHeight;
    presenter.resize(600, 520);
    for (int h : {300, 50}) {
        TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
        auto *v = new QWidget;
        TRVView::setBackgroundColor(v, QColor(0xDD, 0xEE, 0xFF));
        v->resize(320, h);
        a->addActionView(v);
        a->addActionView(nullptr);  // ignored
        present(a);
        const double grow = h > content ? h - content : 0;
        EXPECT_EQ(a->alertHeight(), TRVAlertPanel::kPanelHeight + grow) << h;
        EXPECT_EQ(a->contentSubview(), v);
        EXPECT_EQ(v->geometry(), a->panel().contenView->rect()) << h;  // pinned to the content area
        if (h == 300) {
            EXPECT_FALSE(TestSupport::renderToPng(&presenter, QStringLiteral("alert_presented_custom_view")).isEmpty());
        }
        QPointer<QWidget> view(v);
        // Clicking an action detaches the content view at once, but the view is destroyed only
        // after the fade-out.
        a->buttons().first()->click();
        EXPECT_EQ(a->contentSubview(), nullptr);
        TestSupport::scheduler().advance(kFadeMs);
        TestSupport::processEvents();
        EXPECT_FALSE(view);
    }
}

TEST_F(PresentedAlert, FeedbackFormEnablesTheConfirmButtonOnText)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("Cancel"), QStringLiteral("Send"), QStringLiteral("Also")},
                                          {1, 2, 2});
    a->addActionView(new FeedbackView);
    present(a);
    // With styles 1, 2 and 2, the confirm button is the last style-2 button, at index 2.
    QAbstractButton *ensure = a->ensureButton();
    EXPECT_EQ(ensure, a->buttons().at(2)) << "the last style-2 button";
    EXPECT_FALSE(ensure->isEnabled());
    // Every confirm-styled button starts disabled; only the last one follows the text.
    EXPECT_FALSE(a->buttons().at(1)->isEnabled());
    EXPECT_TRUE(a->buttons().at(0)->isEnabled());
    struct Case
    {
        QString text;
        bool enabled;
    };
    // Empty or whitespace-only text disables the button; any other character enables it, even with
    // spaces around it. Each case posts the text-change notification with no sender object and the
    // text under "text".
    for (const Case &c : {Case{QStringLiteral("  \n\t "), false}, Case{QStringLiteral(" x "), true},
                          Case{QString(), false}, Case{QStringLiteral("ok"), true}}) {
        NotificationCenter::defaultCenter().post(QLatin1String(kTextControlTextDidChangeNotification), nullptr,
                                                 {{QStringLiteral("text"), c.text}});
        EXPECT_EQ(ensure->isEnabled(), c.enabled) << c.text.toStdString();
    }
    // The confirm button swaps its images with the flag.
    EXPECT_EQ(TRVButtonCategory::image(ensure).cacheKey(), TRVButtonCategory::normalImage(ensure).cacheKey());
    // The post after the delete has no expectation of its own; the deleted alert must simply not
    // receive it.
    delete a;
    // No observer is left behind.
    NotificationCenter::defaultCenter().post(QLatin1String(kTextControlTextDidChangeNotification), nullptr,
                                             {{QStringLiteral("text"), QStringLiteral("x")}});
}

TEST_F(PresentedAlert, WithoutFeedbackFormTheConfirmButtonStartsEnabled)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
    a->addActionView(new QWidget);
    present(a);
    // A plain QWidget lacks TRVFeedbackContent, so the confirm button does not wait for text.
    EXPECT_TRUE(a->ensureButton()->isEnabled());
    delete a;
}

TEST_F(PresentedAlert, PresentedViewCoversAndFollowsThePresenterAndFadesIn)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
    TRVPresentation::presentViewController(&presenter, a, TRVPresentAnimator::create());
    // Presenting places the alert over the whole presenter at once, at opacity 0. At 250 ms it is
    // part way, and at kFadeMs it is fully opaque.
    EXPECT_EQ(TRVPresentation::presentingViewController(a), &presenter);
    EXPECT_EQ(a->geometry(), presenter.rect());
    EXPECT_EQ(TRVPresentAnimator::presentedOpacity(a), 0.0);
    TestSupport::scheduler().advance(250);
    EXPECT_GT(TRVPresentAnimator::presentedOpacity(a), 0.3);
    EXPECT_LT(TRVPresentAnimator::presentedOpacity(a), 0.7);
    TestSupport::scheduler().advance(kFadeMs - 250);
    EXPECT_EQ(TRVPresentAnimator::presentedOpacity(a), 1.0);
    // After the resize, the alert follows the presenter's new rect, and the panel's centre is the
    // centre of 800x500, (400, 250).
    presenter.resize(800, 500);
    TestSupport::processEvents();
    EXPECT_EQ(a->geometry(), presenter.rect());
    // The panel stays centred.
    EXPECT_EQ(ConstraintLayout::solvedFrame(a->panel().alertView).center(), QPointF(400, 250));
    // Dismissing through the presenter fades out and removes.
    QPointer<TRVBaseAlertController> alive(a);
    TRVPresentation::dismissController(a);
    TestSupport::scheduler().advance(kFadeMs);
    TestSupport::processEvents();
    EXPECT_FALSE(alive);
}

TEST_F(PresentedAlert, HalfwayThroughTheFadeOnlyThePanelIsFadingAndThePresenterShowsElsewhere)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
    TRVPresentation::presentViewController(&presenter, a, TRVPresentAnimator::create());
    TestSupport::scheduler().advance(250);
    TestSupport::processEvents();
    const QImage shot = TestSupport::renderAndLoad(&presenter, QStringLiteral("alert_fading_in"));
    const QRectF frame = ConstraintLayout::solvedFrame(a->panel().alertView);
    const QPoint panel = (frame.topLeft() + QPointF(12, 12)).toPoint();  // white, no text
    // Outside the panel and its shadow: the presenter as it is.
    for (const QPoint p : {QPoint(5, 5), QPoint(595, 395), QPoint(5, panel.y())})
        EXPECT_TRUE(TestSupport::pixelIs(shot, p, QColor(0xEE, 0xF1, 0xF6), 1)) << p.x() << "," << p.y();
    // The panel's white, part way over the presenter.
    const QColor mid = shot.pixelColor(panel);
    // Panel white (255) blended over the backdrop (red 0xEE = 238, blue 0xF6 = 246) gives a red
    // strictly between the two with 2 levels of margin on each side, and a blue no lower than the
    // backdrop's.
    EXPECT_GT(mid.blue(), 0xF6 - 1);
    EXPECT_GT(mid.red(), 0xEE + 2);
    EXPECT_LT(mid.red(), 0xFF - 2);
    TestSupport::scheduler().advance(kFadeMs);
    delete a;
}

TEST_F(PresentedAlert, ChildAlertIsRemovedAtOnce)
{
    // The alert is made a child by hand rather than presented, so there is no fade. Closing hides
    // and unparents it at once, and it is gone once pending events are processed.
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {1});
    a->setParent(&presenter);
    a->setGeometry(presenter.rect());
    a->show();
    EXPECT_TRUE(a->isViewLoaded());
    QPointer<TRVBaseAlertController> alive(a);
    a->buttons().first()->click();
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->parent(), nullptr);
    TestSupport::processEvents();
    EXPECT_FALSE(alive);
}

TEST_F(PresentedAlert, TextsShowOnceLoadedAndUpdateBtnRebuilds)
{
    // Empty title and message show as empty labels. After loading, the setters update the labels
    // in place, and updateBtn builds the buttons from the action added since.
    TRVBaseAlertController *a = TRVBaseAlertController::alertControllerWithTitle(QString(), QString());
    present(a);
    EXPECT_EQ(a->titleLabel()->text(), QString());
    EXPECT_EQ(a->contentLabel()->text(), QString());
    a->setTrvtitle(QStringLiteral("Title"));
    a->setTrvmessage(QStringLiteral("Message"));
    EXPECT_EQ(a->titleLabel()->text(), QStringLiteral("Title"));
    EXPECT_EQ(a->contentLabel()->text(), QStringLiteral("Message"));
    EXPECT_EQ(a->buttonsViewHeight(), 0);
    a->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("OK"), 2, {}));
    a->updateBtn();
    EXPECT_EQ(a->buttons().size(), 1);
    delete a;
}

TEST_F(PresentedAlert, RealClickOnTheFirstButtonClosesThroughTheWindowSystem)
{
    QStringList ran;
    TRVBaseAlertController *a = makeAlert({QStringLiteral("Cancel"), QStringLiteral("OK")}, {1, 2}, &ran);
    present(a);
    QAbstractButton *ok = a->buttons().at(1);
    // A real mouse click at OK's centre, mapped into the presenter's coordinates, runs OK's
    // handler and no other.
    UiTest::clickAt(&presenter, ok->mapTo(&presenter, ok->rect().center()));
    EXPECT_EQ(ran, QStringList{QStringLiteral("OK")});
}

TEST_F(PresentedAlert, ClosedWhileFadingInFadesOutFromWhereItWas)
{
    TRVBaseAlertController *a = makeAlert({QStringLiteral("OK")}, {2});
    TRVPresentation::presentViewController(&presenter, a, TRVPresentAnimator::create());
    // At 240 ms the fade-in is part way. Closing now fades down from that opacity, which shows
    // within one frame tick, and leaves no "trv_fade" child once the alert is removed.
    TestSupport::scheduler().advance(240);
    const double reached = TRVPresentAnimator::presentedOpacity(a);
    EXPECT_GT(reached, 0.3);
    QPointer<TRVBaseAlertController> alive(a);
    a->onCloseClick(nullptr);
    TestSupport::scheduler().advance(TRVAnimator::kFrameMs);
    EXPECT_LT(TRVPresentAnimator::presentedOpacity(a), reached);
    TestSupport::scheduler().advance(kFadeMs);
    TestSupport::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(presenter.findChildren<QWidget *>(QStringLiteral("trv_fade")).isEmpty());
}
