/*
 * Tests the small UI helpers: label defaults, the `configure` and `localizedString` utilities, hex
 * colour parsing and formatting, grapheme-based string ranges, the palette constants,
 * single-coordinate geometry setters, the text-field focus mark and its underline, row height
 * storage, and the layer look of panels. Each test constructs plain widgets or values and checks
 * the helper's result directly, without any shared fixture.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/DialogHelpers.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QLineEdit>
#include <QMoveEvent>

#include <gtest/gtest.h>

TEST(KQLabelTest, CentredBorderlessNotEditableWithText)
{
    KQLabel label;
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(label.isBordered());
    EXPECT_FALSE(label.isEditable());
    label.setText(QStringLiteral("I got it"));
    EXPECT_EQ(label.text(), QStringLiteral("I got it"));
}

TEST(DialogHelpersTest, ConfigureAndLocalizedString)
{
    KQLabel *made = nullptr;
    // `configure` runs the block on the object it was given and returns that same pointer, so
    // construction and setup fit in one expression.
    KQLabel *label = configure(new KQLabel, [&](KQLabel *l) {
        made = l;
        l->setText(QStringLiteral("x"));
    });
    EXPECT_EQ(label, made);
    EXPECT_EQ(label->text(), QStringLiteral("x"));
    delete label;
    // An unknown key comes back unchanged as its own text.
    EXPECT_EQ(localizedString(QStringLiteral("No such key 12345")), QStringLiteral("No such key 12345"));
}

TEST(DialogHelpersTest, ColourFromHexText)
{
    const QColor theme = TRVColor::colorWithHex(0x035BED);
    struct Case
    {
        const char *text;
        QColor expected;
    };
    // The parser accepts a `#` or `0x` prefix (also both, and lowercase), bare digits, and
    // surrounding whitespace. An 8-digit form with a leading FF alpha gives the opaque theme
    // colour. Empty or non-hex text gives black.
    const Case cases[] = {
        {"#035BED", theme},       {"0x035BED", theme}, {"035BED", theme}, {"  035BED\n", theme},
        {"#FF035BED", theme},     {"#0x035bed", theme}, {"FFFFFFFFF0", QColor(Qt::white)},
        {"", QColor(Qt::black)},  {"zz", QColor(Qt::black)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(colorWithHexString(QString::fromUtf8(c.text)), c.expected) << c.text;
    const QColor c = colorWithHexString(QStringLiteral("0x035BED"));
    EXPECT_DOUBLE_EQ(c.redF(), 3 / 255.0);
    EXPECT_DOUBLE_EQ(c.greenF(), 91 / 255.0);
    EXPECT_DOUBLE_EQ(c.blueF(), 237 / 255.0);
    EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
    // The second argument sets the alpha and overrides any alpha in the text.
    const QColor w = colorWithHexString(QStringLiteral("#FFFFFF"), 0.6);
    EXPECT_EQ(w.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(w.alphaF(), 0.6, 0.001);
}

TEST(DialogHelpersTest, HexStringOfColour)
{
    EXPECT_EQ(hexString(Qt::white), QStringLiteral("#FFFFFF"));
    // Alpha 0.5 becomes 7F, that is 127 rather than 128. An alpha of 1 adds no digits, as the next
    // line shows.
    EXPECT_EQ(hexString(0, 0, 0, 0.5), QStringLiteral("#0000007F"));
    EXPECT_EQ(hexString(1, 0.5, 0, 1), QStringLiteral("#FF7F00"));
    EXPECT_EQ(hexString(TRVColor::mainThemeColor()), QStringLiteral("#035BED"));
    const QColor r = randomColor();
    EXPECT_EQ(r.alpha(), 255);
}

TEST(DialogHelpersTest, CharacterOffsets)
{
    const QString s = QStringLiteral("abcdef");
    EXPECT_EQ(TRVStringRange::closed(s, 1, 3), QStringLiteral("bcd"));
    EXPECT_EQ(TRVStringRange::halfOpen(s, 1, 3), QStringLiteral("bc"));
    // `through` includes its index counted from the start, `from` runs to the end, and `upTo`
    // excludes its index.
    EXPECT_EQ(TRVStringRange::through(s, 1), QStringLiteral("ab"));
    EXPECT_EQ(TRVStringRange::from(s, 4), QStringLiteral("ef"));
    EXPECT_EQ(TRVStringRange::upTo(s, 2), QStringLiteral("ab"));
    // "e" + combining acute, then a flag made of two regional indicators (4 UTF-16 units).
    const QString multi = QStringLiteral("xe\u0301") + QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3") + QStringLiteral("z");
    // Offsets count user-perceived characters: x, e with its acute, the flag, and z make 4,
    // although the string holds 8 UTF-16 units.
    EXPECT_EQ(TRVStringRange::characterCount(multi), 4);
    EXPECT_EQ(TRVStringRange::closed(multi, 1, 1), QStringLiteral("e\u0301"));
    EXPECT_EQ(TRVStringRange::from(multi, 3), QStringLiteral("z"));
    // The flag, the third character, begins at UTF-16 index 3, after x, e and the combining mark,
    // and spans 4 units.
    EXPECT_EQ(TRVStringRange::nsRange(multi, 2, 3), std::make_pair(3, 4));
    // Offsets outside the text never crash.
    EXPECT_EQ(TRVStringRange::closed(s, 4, 99), QStringLiteral("ef"));
    EXPECT_EQ(TRVStringRange::halfOpen(s, 3, 1), QString());
    EXPECT_EQ(TRVStringRange::from(s, -3), s);
}

TEST(PaletteTest, ColorWithHexAndPalette)
{
    // Bits above the low 24 are ignored, so 0x1035BED and 0x035BED give the same colour.
    EXPECT_EQ(TRVColor::colorWithHex(0x1035BED), TRVColor::colorWithHex(0x035BED));
    EXPECT_EQ(TRVColor::colorWithHex(0), QColor(Qt::black));
    EXPECT_EQ(TRVColor::colorWithHex(0xFFFFFF), QColor(Qt::white));
    EXPECT_EQ(TRVColor::mainThemeColor(), QColor(0x03, 0x5B, 0xED));
    EXPECT_EQ(TRVColor::mainFontColor(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(TRVColor::mainFontGrayColor(), QColor(0x5A, 0x5A, 0x5A));
    EXPECT_EQ(TRVColor::mainBorderColor(), QColor(0xE7, 0xE7, 0xE7));
}

namespace {
// Counts resizes and only those moves that actually change the position. It returns false so every
// event still reaches the widget.
class GeometryCounter : public QObject
{
public:
    int changes = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || (e->type() == QEvent::Move && static_cast<QMoveEvent *>(e)->pos() != static_cast<QMoveEvent *>(e)->oldPos()))
            ++changes;
        return false;
    }
};

using UiTest::Underline;
}  // namespace

TEST(ViewHelpersTest, FrameCoordinatesOneAtATime)
{
    QWidget root;
    auto *v = new QWidget(&root);
    v->setGeometry(10, 20, 30, 40);
    UiTest::showOffscreen(&root);
    EXPECT_EQ(TRVLayout::right(v), 40);
    EXPECT_EQ(TRVLayout::bottom(v), 60);
    GeometryCounter counter;
    v->installEventFilter(&counter);
    TRVLayout::setWidth(v, 55);
    EXPECT_EQ(v->geometry(), QRect(10, 20, 55, 40));
    // Setting only the width produces a single geometry change, a resize with no move.
    EXPECT_EQ(counter.changes, 1);
    TRVLayout::setY(v, 5);
    EXPECT_EQ(v->geometry(), QRect(10, 5, 55, 40));
}

TEST(ViewHelpersTest, FocusMarkAndUnderline)
{
    QWidget root;
    auto *field = new QLineEdit(&root);
    {
        auto *line = new Underline(&root);
        line->hide();
        TRVTextFieldHelper::setBreakLine(field, line);
        EXPECT_EQ(TRVTextFieldHelper::breakLine(field), line);
        // The focus mark is the helper's own flag, read through `isFirstResponder_`, and starts
        // cleared.
        EXPECT_FALSE(TRVTextFieldHelper::isFirstResponder_(field));
        TRVTextFieldHelper::setFirstResponder_(field, true);
        // Setting the mark highlights the underline and shows it. Clearing it removes the
        // highlight but leaves the underline visible.
        EXPECT_TRUE(line->highlighted);
        EXPECT_FALSE(line->isHidden());
        TRVTextFieldHelper::setFirstResponder_(field, false);
        EXPECT_FALSE(line->highlighted);
        EXPECT_FALSE(line->isHidden());
        TRVTextFieldHelper::setFirstResponder_(field, true);
        TRVTextFieldHelper::toResignFirstResponder_(field);
        EXPECT_FALSE(TRVTextFieldHelper::isFirstResponder_(field));
        delete line;
    }
    // The field does not own its underline. Once the underline is deleted, the helper reports
    // none, and setting the mark still works without one.
    EXPECT_EQ(TRVTextFieldHelper::breakLine(field), nullptr);  // not owned, not dangling
    TRVTextFieldHelper::setFirstResponder_(field, true);        // no underline: only the mark
    EXPECT_TRUE(TRVTextFieldHelper::isFirstResponder_(field));
    field->setPlaceholderText(QStringLiteral("placeholder"));
    // A null string is stored as empty text.
    TRVTextFieldHelper::_textField(field, QString());
    EXPECT_EQ(field->text(), QString(""));
    TRVTextFieldHelper::_textField(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST(ViewHelpersTest, RowHeightAtSinglePrecision)
{
    QWidget cell;
    // A cell whose row height was never set reads 0.
    EXPECT_EQ(TRVTableCell::trvHeight(&cell), 0.0);
    TRVTableCell::setTrvHeight(&cell, 44.3);
    // The height is stored at float precision, so 44.3 comes back as its float-rounded value.
    EXPECT_EQ(TRVTableCell::trvHeight(&cell), double(44.3f));
}

TEST(ViewHelpersTest, PanelLookAndShadow)
{
    QWidget v;
    // `setTRVCorner` gives a clipped, layer-backed panel with radius 3, shadow blur 10 and a
    // shadow colour whose red component is 172.
    TRVView::setTRVCorner(&v);
    EXPECT_TRUE(TRVLayer::wantsLayer(&v));
    EXPECT_TRUE(TRVLayer::masksToBounds(&v));
    EXPECT_EQ(TRVLayer::cornerRadius(&v), 3.0);
    EXPECT_EQ(TRVLayer::shadowBlurRadius(&v), 10.0);
    EXPECT_EQ(TRVLayer::shadowColor(&v).red(), 172);
    QWidget s;
    TRVView::setTRVShadow(&s);
    // `setTRVShadow` sets a shadow offset without turning the layer on.
    EXPECT_FALSE(TRVLayer::wantsLayer(&s));
    EXPECT_EQ(TRVLayer::shadowOffset(&s), QPointF(2, 1));  // 1 point down on screen
}

