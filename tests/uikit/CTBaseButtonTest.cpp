/*
 * Tests for CTBaseButton, the kit's button that draws a title and image for its current state. The
 * tests cover the defaults, and the style and alignment corrections that prepareDrawing makes.
 * They check the geometry of placeTitleAndImage and the precedence among default, hover, pressed,
 * selected and disabled looks. They check mouse handling: the mouseEven state, the order of target
 * action and click block, drags and the hand cursor. Pixel tests lay buttons on a white sheet,
 * render it with TestSupport::renderToPng and read colours back from the saved image.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/CTBaseButton.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Receiver for the button's target/action pair. The method is Q_INVOKABLE so it can be reached by
// its name string; the click test shows that an unknown name is skipped. Each call records the
// sender and, when order is set, appends "action" so the test can check that it runs before the
// click block.
class ActionTarget : public QObject
{
    Q_OBJECT
public:
    // Points at the test's shared log; null leaves calls unrecorded.
    QStringList *order = nullptr;
    Q_INVOKABLE void buttonClicked(QObject *sender)
    {
        lastSender = sender;
        if (order)
            *order << QStringLiteral("action");
    }
    QObject *lastSender = nullptr;
};

// A single-colour pixmap, so rendered pixels can be matched exactly and each variant's image is
// told apart by its cacheKey.
QPixmap solidPixmap(QSize size, QColor c)
{
    QPixmap p(size);
    p.fill(c);
    return p;
}

// Left-button press and release at widget-local points, with no modifiers.
void pressAt(QWidget *w, QPoint at) { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at); }
void releaseAt(QWidget *w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at); }
// A bare Enter event, sent directly, moves the button into its hover state (mouseEven 1) without
// moving the real cursor.
void enterButton(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}
}  // namespace

TEST(CTBaseButton, DefaultsAndStyleAdjustmentAtDrawing)
{
    CTBaseButton fresh;
    EXPECT_EQ(fresh.titleAndImageSpace(), 2.0);
    EXPECT_EQ(fresh.textAlignment(), 1);
    EXPECT_TRUE(fresh.enabled());
    // A new button is in state 0, neither hovered nor pressed.
    EXPECT_EQ(fresh.mouseEven(), 0);
    struct Case
    {
        bool image;
        bool title;
        int style;
        int alignment;
        int expectStyle;
        int expectAlignment;
    };
    // The cases give which content is present, the requested style and alignment, and the values
    // after prepareDrawing. A title alone turns style 4 into 0, and an image alone turns 2 into 1.
    // Both with style 0 become style 3, and their alignment 2 becomes 1; styles 2 and 5 with both
    // stay as set.
    for (const Case &c : {Case{false, true, 4, 0, 0, 0}, Case{true, false, 2, 0, 1, 0}, Case{true, true, 0, 2, 3, 1},
                          Case{true, true, 2, 2, 2, 2}, Case{true, true, 5, 0, 5, 0}}) {
        CTBaseButton b;
        b.resize(100, 30);
        if (c.image)
            b.setDefaultImage(solidPixmap(QSize(16, 16), Qt::red));
        if (c.title)
            b.setDefaultTitle(QStringLiteral("Join"));
        b.setTextImageStyle(c.style);
        b.setTextAlignment(c.alignment);
        // The corrected values are read only after prepareDrawing, where the adjustment is made.
        b.prepareDrawing();
        EXPECT_EQ(b.textImageStyle(), c.expectStyle) << c.image << c.title << c.style;
        EXPECT_EQ(b.textAlignment(), c.expectAlignment) << c.image << c.title << c.style;
    }
}

TEST(CTBaseButton, PlacementTableInScreenCoordinates)
{
    // 100 x 30, title 40 x 16, image 16 x 16, gap 2. The pairs are centred, so the y-up numbers
    // (7) read the same from the top; styles 4 and 5 put the image above the title on screen.
    struct Case
    {
        int style;
        int alignment;
        QRectF title;
        QRectF image;
    };
    const QSizeF t(40, 16), i(16, 16);
    // Worked rows for a 100-wide button: style 0 centred puts the title at (100-40)/2 = 30, and
    // alignment 7 puts it at 100-40 = 60. Style 2 lays title, gap and image side by side, 40+2+16
    // = 58 wide, from (100-58)/2 = 21, so the image sits at 21+40+2 = 63. Style 3 puts the image
    // at 21 and the title at 21+16+2 = 39. Unknown style 9 yields two empty rects.
    const QList<Case> cases = {
        {0, 0, QRectF(0, 7, 40, 16), QRectF()},
        {0, 1, QRectF(30, 7, 40, 16), QRectF()},
        {0, 7, QRectF(60, 7, 40, 16), QRectF()},
        {1, 1, QRectF(), QRectF(42, 7, 16, 16)},
        {2, 1, QRectF(21, 7, 40, 16), QRectF(63, 7, 16, 16)},
        {3, 1, QRectF(39, 7, 40, 16), QRectF(21, 7, 16, 16)},
        {4, 1, QRectF(30, 16, 40, 16), QRectF(42, -2, 16, 16)},  // y0 = (30 - 16 - 16 - 2) / 2 = -2
        {9, 1, QRectF(), QRectF()},
    };
    for (const Case &c : cases) {
        // A static function of sizes only, so no widget or painting is needed.
        const auto p = CTBaseButton::placeTitleAndImage(100, 30, t, i, 2, c.style, c.alignment);
        EXPECT_EQ(p.title, c.title) << c.style << " " << c.alignment;
        EXPECT_EQ(p.image, c.image) << c.style << " " << c.alignment;
    }
    // Style 4 in a tall button: y0 = (60 - 16 - 16 - 2) / 2 = 13; image at 13, title at 31.
    const auto tall = CTBaseButton::placeTitleAndImage(100, 60, t, i, 2, 4, 1);
    EXPECT_EQ(tall.image, QRectF(42, 13, 16, 16));
    EXPECT_EQ(tall.title, QRectF(30, 31, 40, 16));
}

TEST(CTBaseButton, StyleFourShowsTheImageAboveTheTitleOnScreen)
{
    QWidget sheet;
    sheet.resize(120, 80);
    TRVView::setBackgroundColor(&sheet, Qt::white);
    // The button sits at (10,10) on the sheet, so its local rows are offset by 10 in the rendered
    // image.
    auto *b = new CTBaseButton(QRect(10, 10, 100, 60), &sheet);
    b->setDefaultTitle(QStringLiteral("Share"));
    b->setDefaultTitleColor(Qt::black);
    b->setDefaultImage(solidPixmap(QSize(16, 16), Qt::red));
    b->setTextImageStyle(4);
    const QString path = TestSupport::renderToPng(&sheet, QStringLiteral("ctbutton_style4_screen"));
    const QImage img(path);
    int imageTop = -1, imageBottom = -1, textTop = -1;
    // Every pixel is scanned top to bottom. Pure red rows bound the image, and the first pixel
    // dark in all three channels gives the black title's top row. Red's red channel of 255 keeps
    // the image out of the dark test.
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(Qt::red)) {
                if (imageTop < 0)
                    imageTop = y;
                imageBottom = y;
            } else if (c.red() < 100 && c.green() < 100 && c.blue() < 100 && textTop < 0) {
                textTop = y;
            }
        }
    }
    // lastDrawn returns the placement used in the last paint, in button-local coordinates; for a
    // 60-high button style 4 puts the image at 13, so row 23 on the sheet.
    const QRectF placedImage = b->lastDrawn().placement.image;
    EXPECT_EQ(imageTop, 10 + int(placedImage.top()));
    EXPECT_EQ(imageBottom - imageTop + 1, 16);
    EXPECT_GT(textTop, imageBottom) << "the title is under the image";
}

TEST(CTBaseButton, VariantPrecedence)
{
    struct Case
    {
        int mouseEven;
        bool selected;
        bool enabled;
        QString title;
        QColor titleColor;
        QColor background;
        QString image;
    };
    const QColor dC(0x111111), sC(0x222222), hC(0x333333), xC(0x444444);
    const QColor dB(0xAA0000), sB(0x00AA00), hB(0x0000AA), xB(0xAAAA00);
    // The rows give this precedence. State 1 (hover) and 4 (released) take the hover colours and
    // image but keep the default title. States 0 and 2 take the default. State 3 (pressed) and
    // selected take the selected title, colours and image. Disabled replaces the colours and image
    // with the disable ones yet keeps the title chosen by pressed or selected.
    const QList<Case> cases = {
        {0, false, true, "def", dC, dB, "d"},  {1, false, true, "def", hC, hB, "h"},
        {2, false, true, "def", dC, dB, "d"},  {3, false, true, "sel", sC, sB, "s"},
        {4, false, true, "def", hC, hB, "h"},  {0, true, true, "sel", sC, sB, "s"},
        {0, false, false, "def", xC, xB, "x"}, {0, true, false, "sel", xC, xB, "x"},
        {3, false, false, "sel", xC, xB, "x"},  // pressed while disabled: pressed title, disable looks
    };
    const QMap<QString, QPixmap> images = {{"d", solidPixmap({8, 8}, Qt::red)},
                                           {"s", solidPixmap({9, 9}, Qt::green)},
                                           {"h", solidPixmap({10, 10}, Qt::blue)},
                                           {"x", solidPixmap({11, 11}, Qt::gray)}};
    for (const Case &c : cases) {
        CTBaseButton b;
        b.resize(100, 30);
        b.setDefaultTitle(QStringLiteral("def"));
        b.setSelectedTitle(QStringLiteral("sel"));
        b.setDefaultTitleColor(dC), b.setSelectedTitleColor(sC), b.setHoverTitleColor(hC), b.setDisableTitleColor(xC);
        b.setDefaultBackgroundColor(dB), b.setSelectedBackgroundColor(sB), b.setHoverBackgroundColor(hB);
        b.setDisableBackgroundColor(xB);
        b.setDefaultImage(images["d"]), b.setSelectedImage(images["s"]), b.setHoverImage(images["h"]);
        b.setDisableImage(images["x"]);
        b.setMouseEven(c.mouseEven);
        b.setSelected(c.selected);
        b.setEnabled(c.enabled);
        const auto d = b.prepareDrawing();
        EXPECT_EQ(d.title, c.title) << c.mouseEven << c.selected << c.enabled;
        EXPECT_EQ(d.titleColor, c.titleColor) << c.mouseEven << c.selected << c.enabled;
        EXPECT_EQ(d.backgroundColor, c.background) << c.mouseEven << c.selected << c.enabled;
        EXPECT_EQ(d.image.cacheKey(), images[c.image].cacheKey()) << c.mouseEven << c.selected << c.enabled;
    }
    // Missing selected values replace too: no title, black title colour (no default colour).
    CTBaseButton bare;
    bare.setDefaultTitle(QStringLiteral("t"));
    bare.setSelected(true);
    // A selected button with no selected values does not fall back: its title is empty, its title
    // colour black and its background invalid, and the default font is 15 pixels.
    const auto d = bare.prepareDrawing();
    EXPECT_EQ(d.title, QString());
    EXPECT_EQ(d.titleColor, QColor(Qt::black));
    EXPECT_FALSE(d.backgroundColor.isValid());
    EXPECT_EQ(d.font.pixelSize(), 15);
}

TEST(CTBaseButton, CornersReadFromRenderedPixels)
{
    struct Case
    {
        int corners;
        bool tl, tr, bl, br;  // rounded?
    };
    QWidget sheet;
    sheet.resize(4 * 70 + 10, 50);
    TRVView::setBackgroundColor(&sheet, Qt::white);
    // Per the cases, 0 rounds no corner, 3 the two top ones, 12 the two bottom ones and -1 all
    // four.
    const QList<Case> cases = {{0, false, false, false, false}, {3, true, true, false, false},
                               {12, false, false, true, true}, {-1, true, true, true, true}};
    QList<CTBaseButton *> buttons;
    for (int i = 0; i < cases.size(); ++i) {
        auto *b = new CTBaseButton(QRect(10 + i * 70, 10, 60, 30), &sheet);
        b->setDefaultBackgroundColor(QColor(0x035BED));
        b->setRadius(8);
        b->setRectCorners(cases[i].corners);
        b->setDefaultTitle(QString::number(cases[i].corners));
        b->setDefaultTitleColor(Qt::white);
        buttons << b;
    }
    const QImage img(TestSupport::renderToPng(&sheet, QStringLiteral("ctbutton_rectcorners_0_3_12_-1")));
    for (int i = 0; i < cases.size(); ++i) {
        const QRect r = buttons[i]->geometry();
        // Compares rgb only, so alpha differences do not count. With radius 8, a rounded corner
        // leaves its exact corner pixel showing the white sheet.
        auto filled = [&](int x, int y) { return img.pixelColor(x, y).rgb() == QColor(0x035BED).rgb(); };
        EXPECT_EQ(filled(r.left(), r.top()), !cases[i].tl) << cases[i].corners;
        EXPECT_EQ(filled(r.right(), r.top()), !cases[i].tr) << cases[i].corners;
        EXPECT_EQ(filled(r.left(), r.bottom()), !cases[i].bl) << cases[i].corners;
        EXPECT_EQ(filled(r.right(), r.bottom()), !cases[i].br) << cases[i].corners;
        // A point 10 across and 3 down lies inside the fill even under a rounded corner, which
        // proves each button painted its background.
        EXPECT_TRUE(filled(r.left() + 10, r.top() + 3)) << cases[i].corners;
    }
}

TEST(CTBaseButton, BackgroundImageWinsOverColour)
{
    QWidget sheet;
    sheet.resize(80, 40);
    auto *b = new CTBaseButton(QRect(0, 0, 80, 40), &sheet);
    b->setDefaultBackgroundColor(Qt::red);
    b->setDefaultBackgroundImage(solidPixmap(QSize(4, 4), Qt::green));
    const QImage img(TestSupport::renderToPng(&sheet, QStringLiteral("ctbutton_background_image")));
    // The 4x4 green image covers the centre of the 80x40 button even though a red colour is also
    // set.
    EXPECT_EQ(img.pixelColor(40, 20), QColor(Qt::green));
}

TEST(CTBaseButton, ClicksDragsAndTheirOrder)
{
    QWidget host;
    host.resize(200, 100);
    auto *b = new CTBaseButton(QRect(10, 10, 100, 30), &host);
    QStringList order;
    ActionTarget target;
    target.order = &order;
    b->setTarget(&target);
    b->setAction("buttonClicked");
    b->onClick([&](CTBaseButton *) { order << QStringLiteral("block"); });

    // Inside: action, then the block.
    pressAt(b, {5, 5});
    // Press sets state 3. A release inside sets 4 and calls the target's action before the click
    // block, with the button as sender.
    EXPECT_EQ(b->mouseEven(), 3);
    releaseAt(b, {5, 5});
    EXPECT_EQ(b->mouseEven(), 4);
    EXPECT_EQ(order, (QStringList{"action", "block"}));
    EXPECT_EQ(target.lastSender, b);

    // Released outside: state 4, nothing sent.
    order.clear();
    pressAt(b, {5, 5});
    releaseAt(b, {150, 80});
    // Release outside still ends in state 4, but neither the action nor the block runs.
    EXPECT_EQ(b->mouseEven(), 4);
    EXPECT_TRUE(order.isEmpty());

    // Disabled: the press counts, the release sends nothing.
    b->setEnabled(false);
    pressAt(b, {5, 5});
    // A disabled button still tracks the press, yet its release sends nothing.
    EXPECT_EQ(b->mouseEven(), 3);
    releaseAt(b, {5, 5});
    EXPECT_TRUE(order.isEmpty());
    b->setEnabled(true);

    // A release without a press inside does nothing.
    enterButton(b);
    // Enter sets state 1, and a release without a preceding press leaves it unchanged.
    EXPECT_EQ(b->mouseEven(), 1);
    releaseAt(b, {5, 5});
    EXPECT_EQ(b->mouseEven(), 1);

    // A target without the method: only the block.
    b->setAction("noSuchMethod");
    pressAt(b, {5, 5});
    releaseAt(b, {5, 5});
    // The list was empty, so only the block ran; the missing method was skipped without error.
    EXPECT_EQ(order, QStringList{"block"});

    // Drags go to the drag block.
    int drags = 0;
    b->mouseDraggedBlock([&](CTBaseButton *, QMouseEvent *) { ++drags; });
    pressAt(b, {5, 5});
    // The move carries no changed button but holds the left one down, after a press inside; one
    // such move gives one drag callback.
    QMouseEvent move(QEvent::MouseMove, QPointF(8, 8), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &move);
    EXPECT_EQ(drags, 1);
}

TEST(CTBaseButton, HandCursorWhileInside)
{
    CTBaseButton b;
    b.setIsHandCursor(true);
    enterButton(&b);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    // Leave restores the arrow cursor and sets state 2.
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(b.mouseEven(), 2);
}

TEST(CTBaseButton, BorderGoesOnTheLayer)
{
    QWidget sheet;
    sheet.resize(80, 40);
    auto *b = new CTBaseButton(QRect(0, 0, 80, 40), &sheet);
    b->setDefaultBorderColor(QColor(0x00AA00));
    b->setHoverBorderColor(QColor(0xAA0000));
    b->setBorderwidth(2);
    TestSupport::renderToPng(&sheet, QStringLiteral("ctbutton_border"));
    // The layer is read only after a paint: renderToPng first, then grab after entering, which is
    // when the hover border colour appears here.
    EXPECT_EQ(TRVLayer::borderColor(b), QColor(0x00AA00));
    EXPECT_EQ(TRVLayer::borderWidth(b), 2.0);
    enterButton(b);
    b->prepareDrawing();
    sheet.grab();
    EXPECT_EQ(TRVLayer::borderColor(b), QColor(0xAA0000));
}

TEST(CTBaseButton, RenderedSheetOfStylesCornersLinesAndFlags)
{
    QWidget sheet;
    sheet.resize(6 * 110 + 10, 4 * 60 + 10);
    TRVView::setBackgroundColor(&sheet, Qt::white);
    const QPixmap icon = TRVImages::imageNamed(QStringLiteral("alert_jinggao"));
    // Places a 100x50 button in a 110x60 grid cell with shared light background, dark title and
    // 13-point font.
    auto make = [&](int col, int row) {
        auto *b = new CTBaseButton(QRect(10 + col * 110, 10 + row * 60, 100, 50), &sheet);
        b->setDefaultBackgroundColor(QColor(0xEAF1FD));
        b->setDefaultTitleColor(QColor(0x202020));
        b->setDefaultFont(TRVFont::systemFontOfSize(13));
        return b;
    };
    // Row 0: styles 0-5 (style 0 with an image turns into 3, as it does at drawing).
    for (int s = 0; s <= 5; ++s) {
        CTBaseButton *b = make(s, 0);
        // Style 1 gets no title and style 0 no image, matching the content each style draws.
        b->setDefaultTitle(s == 1 ? QString() : QStringLiteral("Style %1").arg(s));
        if (s != 0)
            b->setDefaultImage(icon);
        b->setTextImageStyle(s);
    }
    // Row 1: corners 0, 3, 12, -1, then selected and disabled.
    const int corners[] = {0, 3, 12, -1};
    for (int i = 0; i < 4; ++i) {
        CTBaseButton *b = make(i, 1);
        b->setDefaultBackgroundColor(QColor(0x035BED));
        b->setDefaultTitleColor(Qt::white);
        b->setRadius(10);
        b->setRectCorners(corners[i]);
        b->setDefaultTitle(QStringLiteral("corners %1").arg(corners[i]));
    }
    CTBaseButton *sel = make(4, 1);
    sel->setDefaultTitle(QStringLiteral("Normal"));
    sel->setSelectedTitle(QStringLiteral("Selected"));
    sel->setSelectedTitleColor(Qt::white);
    sel->setSelectedBackgroundColor(QColor(0x035BED));
    sel->setSelected(true);
    CTBaseButton *dis = make(5, 1);
    dis->setDefaultTitle(QStringLiteral("Disabled"));
    dis->setDisableTitleColor(QColor(0xAAAAAA));
    dis->setDisableBackgroundColor(QColor(0xF0F0F0));
    dis->setEnabled(false);
    // Row 2: underline styles 0-4.
    for (int u = 0; u <= 4; ++u) {
        CTBaseButton *b = make(u, 2);
        b->setDefaultTitle(QStringLiteral("Line %1").arg(u));
        b->setTextUnderLineStyle(u);
    }
    const QString path = TestSupport::renderToPng(&sheet, QStringLiteral("ctbutton_sheet"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    // The selected button shows its selected background, the disabled one its disable background.
    EXPECT_EQ(img.pixelColor(sel->geometry().left() + 3, sel->geometry().top() + 3).rgb(), QColor(0x035BED).rgb());
    EXPECT_EQ(img.pixelColor(dis->geometry().left() + 3, dis->geometry().top() + 3).rgb(), QColor(0xF0F0F0).rgb());
}

TEST(CTBaseButton, PutBackIntoAViewKeepsItsHoverLooks)
{
    QWidget a, b;
    auto *button = new CTBaseButton(QRect(0, 0, 50, 20), &a);
    button->setHoverBackgroundColor(Qt::yellow);
    // Detaching and reattaching must not lose hover handling: after a fresh Enter the state is 1
    // and the hover background is used.
    button->setParent(nullptr);
    button->setParent(&b);
    enterButton(button);
    EXPECT_EQ(button->mouseEven(), 1);
    EXPECT_EQ(button->prepareDrawing().backgroundColor, QColor(Qt::yellow));
}

#include "CTBaseButtonTest.moc"
