/*
 * Tests `KQButton` at three levels. First, the static `placeTitleAndImage` layout and a real
 * button's centred title. Next, a button shown over a full-window `QPushButton`, to check which
 * clicks, keys and disabled clicks reach its target or pass through to the widget below. Last,
 * colour state over the shared virtual scheduler: colours unset until assigned, animated
 * transitions, glow, alternate-image backgrounds and a rendered image of three states. Tests that
 * animate advance virtual time about 200 ms before reading colours, so the first look has settled.
 */
#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "uikit/KQButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialogKeys.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// The fixture places the button at (100, 80, 100, 30) over a button covering the whole window. A
// click at (150, 95) lands inside the button; anything it lets through reaches `under`.
struct ButtonOnWindow
{
    QWidget window;
    QPushButton *under;
    KQButton *button;
    QObject target;
    int actions = 0;
    KQButton *lastSender = nullptr;
    ButtonOnWindow()
    {
        window.resize(300, 200);
        under = new QPushButton(QStringLiteral("under"), &window);
        under->setGeometry(0, 0, 300, 200);
        button = new KQButton(QRect(100, 80, 100, 30), &window);
        button->setTitle(QStringLiteral("OK"));
        // The callback counts actions and records the button passed as sender, so tests can check
        // it is the button itself.
        button->setTarget(&target, [this](KQButton *b) {
            ++actions;
            lastSender = b;
        });
        UiTest::showOffscreen(&window);
    }
};
}  // namespace

TEST(KQButtonTest, PlacementTable)
{
    // Expected top-left corners in a 100 by 30 button, with a 40 by 16 title and a 20 by 20 icon.
    struct Case
    {
        int position;
        QPointF icon, title;
    };
    const QSizeF title(40, 16);
    const QRectF icon(0, 0, 20, 20);
    // `NoImage` centres the title: x = (100 - 40) / 2 = 30, y = (30 - 16) / 2 = 7. `ImageOnly`
    // centres the icon: (100 - 20) / 2 = 40, (30 - 20) / 2 = 5.
    const Case cases[] = {
        {KQButton::NoImage, {0, 0}, {30, 7}},
        {KQButton::ImageLeft, {13, 5}, {54, 7}},
        {KQButton::ImageRight, {67, 5}, {2, 7}},
        {KQButton::ImageAbove, {40, -2}, {30, 12}},
        {KQButton::ImageBelow, {40, 12}, {30, 2}},
        {KQButton::ImageOnly, {40, 5}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        const auto p = KQButton::placeTitleAndImage(100, 30, title, icon, c.position);
        EXPECT_EQ(p.icon.topLeft(), c.icon);
        EXPECT_EQ(p.title.topLeft(), c.title);
        EXPECT_EQ(p.title.size(), title);
    }
    // A real button measures its title with its font and centres it.
    KQButton b(QRect(0, 0, 100, 30));
    b.setTitle(QStringLiteral("Join"));
    EXPECT_NEAR(b.titleRect().center().x(), 50, 1);
    EXPECT_NEAR(b.titleRect().center().y(), 15, 1);
}

TEST(KQButtonTest, PressAndReleaseInsideSendsOnceToTheTarget)
{
    ButtonOnWindow f;
    UiTest::clickAt(&f.window, {150, 95});
    EXPECT_EQ(f.actions, 1);
    EXPECT_EQ(f.lastSender, f.button);
    // Release clears the armed press, and the click leaves the look at `Off`.
    EXPECT_FALSE(f.button->isPressArmed());
    EXPECT_EQ(f.button->state(), KQButton::Off);  // a click does not change the look
}

TEST(KQButtonTest, ClicksNotFromThePointerReachTheTargetToo)
{
    // Return on a dialog whose default button this is, the space bar, click(): each runs the
    // action once; a disabled button runs nothing.
    ButtonOnWindow f;
    f.button->click();
    EXPECT_EQ(f.actions, 1);
    f.button->setFocus();
    QTest::keyClick(f.button, Qt::Key_Space);
    EXPECT_EQ(f.actions, 2);
    // With this button registered as the dialog's default, Return on it must run the action.
    auto *keys = TRVDialogKeys::install(&f.window, f.button, [] {});
    ASSERT_TRUE(keys);
    QTest::keyClick(f.button, Qt::Key_Return);
    EXPECT_EQ(f.actions, 3);
    f.button->setEnabled(false);
    // A disabled button runs nothing through `click()` either.
    f.button->click();
    EXPECT_EQ(f.actions, 3);
    // The pointer's click is still one action, not two.
    f.button->setEnabled(true);
    // The pointer path still counts once, so it does not also fire through the click path.
    UiTest::clickAt(&f.window, {150, 95});
    EXPECT_EQ(f.actions, 4);
}

TEST(KQButtonTest, DraggingOffCancelsThePress)
{
    ButtonOnWindow f;
    UiTest::pressAt(&f.window, {150, 95});
    EXPECT_TRUE(f.button->isPressArmed());
    // The pointer leaves the button before release, which disarms the press.
    QTest::mouseMove(f.window.windowHandle(), QPoint(150, 170));
    UiTest::releaseAt(&f.window, {150, 170});
    QCoreApplication::processEvents();
    EXPECT_EQ(f.actions, 0);
}

TEST(KQButtonTest, WithoutTargetNothingIsSent)
{
    ButtonOnWindow f;
    {
        QObject gone;
        // The target object is destroyed at the end of this scope, so the later click finds no
        // target.
        f.button->setTarget(&gone, [&](KQButton *) { ++f.actions; });
    }
    UiTest::clickAt(&f.window, {150, 95});
    EXPECT_EQ(f.actions, 0);
}

TEST(KQButtonTest, DisabledButtonIsHalfTransparentAndLetsClicksThrough)
{
    ButtonOnWindow f;
    QSignalSpy under(f.under, &QPushButton::clicked);
    // Disabling halves the opacity and lets the click pass through to the button underneath.
    f.button->setEnabled(false);
    EXPECT_DOUBLE_EQ(f.button->alphaValue(), 0.5);
    UiTest::clickAt(&f.window, {150, 95});
    EXPECT_EQ(f.actions, 0);
    EXPECT_EQ(under.count(), 1);
    f.button->setEnabled(true);
    EXPECT_DOUBLE_EQ(f.button->alphaValue(), 1.0);
    UiTest::clickAt(&f.window, {150, 95});
    EXPECT_EQ(f.actions, 1);
    EXPECT_EQ(under.count(), 1);
}

TEST(KQButtonTest, NewButtonShowsNoColoursAndNoLayerRadiusUntilAssigned)
{
    // Colours stay invalid until assigned. `cornerRadius` defaults to 4 while the layer radius
    // stays 0 until set explicitly.
    KQButton b;
    EXPECT_FALSE(b.currentFillColor().isValid());
    EXPECT_FALSE(b.currentBorderColor().isValid());
    EXPECT_FALSE(b.currentTitleColor().isValid());
    EXPECT_EQ(b.layerCornerRadius(), 0.0);
    EXPECT_EQ(b.layerBorderWidth(), 0.0);
    EXPECT_EQ(b.cornerRadius(), 4.0);
    b.setCornerRadius(6);
    b.setBorderWidth(2);
    EXPECT_EQ(b.layerCornerRadius(), 6.0);
    EXPECT_EQ(b.layerBorderWidth(), 2.0);
}

TEST(KQButtonTest, SelectedAnimatesToActiveColoursOverTheDurations)
{
    KQButton b;
    b.setButtonColor(Qt::white);
    b.setActiveButtonColor(TRVColor::mainThemeColor());
    b.setTextColor(Qt::black);
    b.setActiveTextColor(Qt::white);
    TestSupport::scheduler().advance(200);  // the first look has settled
    EXPECT_EQ(b.currentFillColor(), QColor(Qt::white));

    // On: duration 0 by default, so the active look is there at once.
    b.setSelected(true);
    EXPECT_EQ(b.state(), KQButton::On);
    EXPECT_EQ(b.currentFillColor(), TRVColor::mainThemeColor());
    EXPECT_EQ(b.currentTitleColor(), QColor(Qt::white));
    EXPECT_EQ(b.currentBorderColor(), QColor(Qt::white));

    // Off: 0.1 s, seen half way by virtual time.
    b.setSelected(false);
    EXPECT_EQ(b.currentTitleColor(), QColor(Qt::black));  // set directly
    EXPECT_TRUE(b.isAnimating());
    // 48 ms is three 16 ms frames, mid-way through the 100 ms Off transition.
    TestSupport::scheduler().advance(48);
    const QColor mid = b.currentFillColor();
    EXPECT_GT(mid.red(), TRVColor::mainThemeColor().red());
    EXPECT_LT(mid.red(), 255);
    // 48 + 70 = 118 ms, past the 100 ms duration, so the animation has ended on the plain white.
    TestSupport::scheduler().advance(70);  // past 0.1 s (frames are 16 ms apart)
    EXPECT_FALSE(b.isAnimating());
    EXPECT_EQ(b.currentFillColor(), QColor(Qt::white));

    // The value already shown starts nothing.
    const int started = b.animationsStarted();
    // Selecting the value already shown must not bump the animation counter.
    b.setSelected(false);
    EXPECT_EQ(b.animationsStarted(), started);
}

TEST(KQButtonTest, GlowOnlyWithRadiusAndOpacity)
{
    // The three cases are radius 0, opacity 0, and both set. Only the last shows the active icon
    // colour as glow.
    for (auto [radius, opacity, glows] : {std::tuple<double, float, bool>{0, 1, false}, {3, 0, false}, {3, 0.8f, true}}) {
        KQButton b;
        b.setGlowRadius(radius);
        b.setGlowOpacity(opacity);
        b.setActiveIconColor(Qt::cyan);
        b.setSelected(true);
        TestSupport::scheduler().advance(200);
        EXPECT_EQ(b.currentGlowColor() == QColor(Qt::cyan), glows) << radius << " " << opacity;
    }
}

TEST(KQButtonTest, AlternateImageSwapsIconBackgrounds)
{
    QPixmap img(20, 20);
    img.fill(Qt::black);
    KQButton b(QRect(0, 0, 100, 30));
    b.setImage(img);
    b.setAlternateImage(img);
    b.setImagePosition(KQButton::ImageLeft);
    // hs = round((100 - (20 + title width)) / 3); the image is vertically centred.
    EXPECT_EQ(b.iconRect().size(), QSizeF(20, 20));
    // y = (30 - 20) / 2 = 5.
    EXPECT_EQ(b.iconRect().y(), 5);
    b.setIconColor(Qt::gray);
    b.setActiveIconColor(Qt::blue);
    TestSupport::scheduler().advance(200);
    EXPECT_EQ(b.currentIconBackground(), QColor(Qt::gray));
    // Selecting makes the icon background transparent and gives the alternate icon the active
    // colour.
    b.setSelected(true);
    EXPECT_EQ(b.currentIconBackground(), QColor(Qt::transparent));
    EXPECT_EQ(b.currentAlternateIconBackground(), QColor(Qt::blue));
}

// Three buttons on a white panel, Off, On and Disabled, rendered to an image and checked at chosen
// pixels.
TEST(KQButtonTest, RenderStates)
{
    QWidget panel;
    panel.resize(360, 60);
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    auto make = [&](int x, const QString &title) {
        auto *b = new KQButton(QRect(x, 15, 100, 30), &panel);
        b->setTitle(title);
        b->setCornerRadius(4);
        b->setBorderWidth(1);
        b->setBorderColor(TRVColor::mainBorderColor());
        b->setActiveBorderColor(TRVColor::mainThemeColor());
        b->setButtonColor(Qt::white);
        b->setActiveButtonColor(TRVColor::mainThemeColor());
        b->setTextColor(TRVColor::mainFontColor());
        b->setActiveTextColor(Qt::white);
        return b;
    };
    make(10, QStringLiteral("Off"));
    make(130, QStringLiteral("On"))->setSelected(true);
    make(250, QStringLiteral("Disabled"))->setEnabled(false);
    TestSupport::scheduler().advance(200);
    const QImage img = TestSupport::renderAndLoad(&panel, QStringLiteral("kqbutton_states"));
    // Beside the titles: the selected button is filled with the theme colour, the others white;
    // the unselected border is the plain border colour.
    EXPECT_TRUE(TestSupport::pixelIs(img, {138, 30}, TRVColor::mainThemeColor()));
    EXPECT_TRUE(TestSupport::pixelIs(img, {18, 30}, Qt::white));
    EXPECT_TRUE(TestSupport::pixelIs(img, {60, 15}, TRVColor::mainBorderColor(), 24));
}
