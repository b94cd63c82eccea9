/*
 * Tests for the chained builders of buttons, plain views, text fields, text views, image views and
 * arrays, and for the category helpers that keep handlers and images as properties on the widgets.
 * A chain converts to the widget it built, so each test either owns the result with a unique_ptr
 * or gives it a parent. A chain whose widget was deleted makes every setter do nothing. solid
 * makes flat pixmaps and same compares pixmaps by identity. FocusWindow gives a shown, active
 * window with a second field to take the focus away, and PhaseLog records change-handler calls.
 * The last two tests build a whole form and a palette with builders only and check rendered
 * pixels.
 */
#include "TestSupport.h"
#include "UiFixtures.h"
#include "UiTestHelpers.h"

#include "uikit/CLLable.h"
#include "uikit/TRVArray.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImage.h"
#include "uikit/TRVLayer.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

QPixmap solid(QColor c, QSize size = {40, 20})
{
    QPixmap p(size);
    p.fill(c);
    return p;
}

// Cache keys match only for the same pixmap or copies sharing its data, not for pixmaps that
// merely look alike; a null pixmap never matches.
bool same(const QPixmap &a, const QPixmap &b) { return !a.isNull() && a.cacheKey() == b.cacheKey(); }

/// A shown, active window with a few children to move the focus between.
struct FocusWindow
{
    QWidget window;
    QLineEdit *other = nullptr;

    // The spare field sits low in the window, away from the fields the tests place at the top, and
    // serves only to take the focus away and end an edit.
    FocusWindow()
    {
        window.resize(320, 200);
        other = new QLineEdit(&window);
        other->setGeometry(10, 150, 100, 24);
    }
    void show()
    {
        UiTest::showOffscreen(&window);
        // Activation plus processEvents is needed before focus changes take effect in an offscreen
        // window.
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        QCoreApplication::processEvents();
    }
};

/// Records the change handler's calls as "phase:text".
struct PhaseLog
{
    QStringList calls;
    TRVTextChangeHandler handler()
    {
        // Captures this, so the log must outlive any widget holding the handler. The tests show
        // phase 0 when editing begins, 1 for each change and 2 when it ends.
        return [this](const QString &text, int phase) { calls << QStringLiteral("%1:%2").arg(phase).arg(text); };
    }
};

}  // namespace

TEST(ButtonBuilderTest, ClickHandlerIsKeptOnTheButtonAndReplaceable)
{
    QWidget window;
    window.resize(200, 100);
    QList<QAbstractButton *> first, second;
    // The chain ends with cl_addToSubview, so the window owns the button.
    TRVButton *b = TRVButtonChain<>::newButton()
                       .cl_rect(QRect(10, 10, 120, 32))
                       .cl_Title(QStringLiteral("Join"))
                       .onClick([&](QAbstractButton *sender) { first << sender; })
                       .cl_addToSubview(&window);
    EXPECT_TRUE(b->isFlat());  // border off
    // The click handler is kept on the button as the backBlock property.
    EXPECT_TRUE(b->property("backBlock").isValid());
    UiTest::showOffscreen(&window);

    UiTest::clickAt(&window, {50, 25});
    EXPECT_EQ(first, QList<QAbstractButton *>{b});

    // A fresh chain on the same button replaces the stored handler, and the click signal is not
    // connected a second time.
    TRVButtonChain(b).onClick([&](QAbstractButton *sender) { second << sender; });
    UiTest::clickAt(&window, {50, 25});
    EXPECT_EQ(first.size(), 1);  // replaced, and connected only once
    EXPECT_EQ(second.size(), 1);

    // Passing nullptr removes the property rather than storing an empty handler.
    TRVButtonCategory::setBackBlock(b, nullptr);
    EXPECT_FALSE(b->property("backBlock").isValid());
    UiTest::clickAt(&window, {50, 25});  // no handler: nothing happens
    EXPECT_EQ(second.size(), 1);

    // A handler that replaces itself while it runs.
    int runs = 0;
    // The handler clears itself while running, so the second click finds nothing to run and runs
    // stays 1.
    TRVButtonCategory::onClick(b, [&](QAbstractButton *sender) {
        ++runs;
        TRVButtonCategory::setBackBlock(static_cast<QAbstractButton *>(sender), nullptr);
    });
    UiTest::clickAt(&window, {50, 25});
    UiTest::clickAt(&window, {50, 25});
    EXPECT_EQ(runs, 1);
}

TEST(ButtonBuilderTest, EnabledFlagSwapsTheStateImages)
{
    const QPixmap normal = solid(TRVColor::mainThemeColor());
    const QPixmap disabled = solid(Qt::lightGray);
    for (bool withDisabledImage : {true, false}) {
        SCOPED_TRACE(withDisabledImage);
        TRVButton *b = TRVButtonChain<>::newButton();
        // newButton returns an unparented button, so this scope must own it.
        std::unique_ptr<TRVButton> owner(b);
        TRVButtonCategory::setNormalImage(b, normal);
        if (withDisabledImage)
            TRVButtonCategory::setDisableImage(b, disabled);
        EXPECT_TRUE(TRVButtonCategory::image(b).isNull());  // nothing applied at creation

        static_cast<QWidget *>(b)->setEnabled(false);  // also through the platform's setter
        // Without a disabled image, disabling leaves the image null, as it was.
        if (withDisabledImage)
            EXPECT_TRUE(same(TRVButtonCategory::image(b), disabled));
        else
            EXPECT_TRUE(TRVButtonCategory::image(b).isNull());  // the image stays as it is
        b->setEnabled(true);
        // Enabling applies the normal image and sets the scaling to fill each axis.
        EXPECT_TRUE(same(TRVButtonCategory::image(b), normal));
        EXPECT_EQ(TRVButtonCategory::imageScaling(b), int(TRVImageScaling::AxesIndependently));
        b->setEnabled(false);
        // Disabling with no disabled image keeps the normal image that is already shown.
        EXPECT_TRUE(same(TRVButtonCategory::image(b), withDisabledImage ? disabled : normal));
    }

    // Setting the flag to the value it already has applies the image again.
    TRVButton *b = TRVButtonChain<>::newButton();
    std::unique_ptr<TRVButton> owner(b);
    const QPixmap other = solid(Qt::red);
    TRVButtonCategory::setNormalImage(b, other);
    b->setEnabled(true);
    EXPECT_TRUE(same(TRVButtonCategory::image(b), other));

    // A button not made by newButton does not follow its flag.
    TRVButton plain;
    TRVButtonCategory::setNormalImage(&plain, normal);
    TRVButtonCategory::setDisableImage(&plain, disabled);
    plain.setEnabled(false);
    EXPECT_TRUE(TRVButtonCategory::image(&plain).isNull());
}

TEST(ButtonBuilderTest, TitleAttributesFollowTheTitle)
{
    TRVButton b;
    TRVButtonChain<> chain(&b);
    chain.cl_TitleColor(Qt::red);  // empty title: nothing to colour, no failure
    EXPECT_TRUE(TRVButtonCategory::attributedTitle(&b).formats.isEmpty());

    QFont bold;
    bold.setBold(true);
    // "Sign in" has 7 characters, so {6, 50} is clipped to index 6 alone. Green, set last,
    // overrides the theme colour at 6, while index 5 keeps the theme colour. Bold {0, 4} covers
    // indexes 0 to 3, so fontAt(4) finds no font.
    chain.cl_Title(QStringLiteral("Sign in"))
        .cl_TitleColor(TRVColor::mainFontColor())
        .cl_TitleColorWithRange(TRVColor::mainThemeColor(), {5, 2})
        .cl_TitleFontWithRange(bold, {0, 4})
        .cl_TitleColorWithRange(Qt::green, {6, 50});  // clipped to the title
    const TRVAttributedTitle t = TRVButtonCategory::attributedTitle(&b);
    EXPECT_EQ(t.colorAt(0), TRVColor::mainFontColor());
    EXPECT_EQ(t.colorAt(5), TRVColor::mainThemeColor());
    EXPECT_EQ(t.colorAt(6), QColor(Qt::green));
    QFont f;
    // fontAt reports whether a font is set at the index and writes it only when given a pointer;
    // nullptr is accepted.
    EXPECT_TRUE(t.fontAt(3, &f));
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(t.fontAt(4, nullptr));

    // A new title drops the colours and fonts: a chain sets the title first.
    chain.cl_Title(QStringLiteral("Sign out"));
    EXPECT_TRUE(TRVButtonCategory::attributedTitle(&b).formats.isEmpty());
    EXPECT_FALSE(TRVButtonCategory::attributedTitle(&b).colorAt(0).isValid());
}

TEST(ButtonBuilderTest, AlternateTitleMakesAToggleButton)
{
    TRVButton *b = TRVButtonChain<>::newButton()
                       .cl_Title(QStringLiteral("Mute"))
                       .cl_AlternateTitle(QStringLiteral("Unmute"))
                       .cl_ToolTip(QStringLiteral("Microphone"));
    std::unique_ptr<TRVButton> owner(b);
    // An alternate title makes the button a checkable toggle, and a click swaps the shown title.
    EXPECT_EQ(TRVButtonCategory::buttonType(b), int(TRVButtonType::Toggle));
    EXPECT_TRUE(b->isCheckable());
    EXPECT_EQ(b->shownTitle(), QStringLiteral("Mute"));
    b->click();
    EXPECT_EQ(b->shownTitle(), QStringLiteral("Unmute"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Microphone"));
}

TEST(ViewBuilderTest, LayerSettersTurnTheLayerOnOrNot)
{
    // Corner radius on a fresh view: layer-backed, clipped, with the radius.
    QWidget *v = TRVViewChain<>::newView().cl_cornerRadius(6);
    std::unique_ptr<QWidget> ownV(v);
    EXPECT_TRUE(TRVLayer::wantsLayer(v));
    EXPECT_EQ(TRVLayer::cornerRadius(v), 6.0);
    EXPECT_TRUE(TRVLayer::masksToBounds(v));

    // Opacity on a plain view without a layer changes nothing; on a button it turns it on.
    QWidget *plain = TRVViewChain<>::newView().cl_opacity(0.3f);
    std::unique_ptr<QWidget> ownPlain(plain);
    EXPECT_FALSE(TRVLayer::wantsLayer(plain));
    EXPECT_EQ(TRVLayer::opacity(plain), 1.0);
    // Unlike the plain view, a button turns its layer on for opacity and keeps the value.
    TRVButton *b = TRVButtonChain<>::newButton().cl_opacity(0.3f);
    std::unique_ptr<TRVButton> ownB(b);
    EXPECT_TRUE(TRVLayer::wantsLayer(b));
    EXPECT_NEAR(TRVLayer::opacity(b), 0.3, 1e-6);

    // A text view takes border colour and width without its layer; corner radius turns it on.
    QTextEdit *t = TRVTextChain::newText().cl_borderWidth(2).cl_borderColor(Qt::red).cl_bgColor(Qt::yellow);
    std::unique_ptr<QTextEdit> ownT(t);
    EXPECT_FALSE(TRVLayer::wantsLayer(t));
    EXPECT_EQ(TRVLayer::borderWidth(t), 2.0);
    // A text view's background goes into its palette's Base role.
    EXPECT_EQ(t->palette().color(QPalette::Base), QColor(Qt::yellow));
    TRVTextChain(t).cl_cornerRadius(3);
    EXPECT_TRUE(TRVLayer::wantsLayer(t));

    // A text field's background is its own; the layer is on, without a layer background.
    QLineEdit *f = TRVTextFieldChain::newTextField().cl_bgColor(Qt::cyan).cl_borderWidth(1);
    std::unique_ptr<QLineEdit> ownF(f);
    EXPECT_TRUE(TRVLayer::wantsLayer(f));
    EXPECT_EQ(f->palette().color(QPalette::Base), QColor(Qt::cyan));
    EXPECT_FALSE(TRVLayer::backgroundColor(f).isValid());

    // A view hidden on purpose stays hidden when added; others show.
    QWidget parent;
    QWidget *hidden = TRVViewChain<>::newView();
    hidden->hide();
    // Adding keeps the deliberate hide, and the rectangle set after adding still applies.
    TRVViewChain<>(hidden).cl_addToSubview(&parent).cl_rect(QRect(1, 2, 3, 4));
    QWidget *shown = TRVViewChain<>::newView().cl_addToSubview(&parent);
    EXPECT_EQ(hidden->parentWidget(), &parent);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(hidden->geometry(), QRect(1, 2, 3, 4));

    // A chain outliving its view does nothing.
    TRVViewChain<> stale(TRVViewChain<>::newView());
    // The chain notices its widget is gone and reports null from then on, so no later setter
    // touches the freed widget.
    delete stale.get();
    // Even cl_addToSubview is skipped, leaving the parent without the deleted child.
    stale.cl_rect(QRect(0, 0, 5, 5)).cl_bgColor(Qt::red).cl_addToSubview(&parent);
    EXPECT_EQ(stale.get(), nullptr);
}

// Every setter of every chain goes through the base's widget check: a chain whose widget is gone
// changes nothing and does not touch the freed widget (an ASan build would report it).
TEST(ViewBuilderTest, EverySetterOfAStaleChainDoesNothing)
{
    QWidget parent;
    QFont font;
    auto accept = [](QWidget *) { return true; };
    auto changed = [](const QString &, int) {};

    TRVTextFieldChain field = TRVTextFieldChain::newTextField();
    delete field.get();
    // Each setter returns the chain, so the whole list runs against the deleted field, including
    // makeFirstResponder and both begin-editing forms.
    field.cl_addToSubview(&parent).cl_bgColor(Qt::red).cl_StringValue(QStringLiteral("x"))
        .cl_AttributedStringValue(QStringLiteral("<b>x</b>")).cl_PlaceholderString(QStringLiteral("p"))
        .cl_PlaceholderAttributedString(QStringLiteral("<i>p</i>")).cl_TextColor(Qt::red).cl_ToolTip(QStringLiteral("t"))
        .cl_Bordered(true).cl_Bezeled(false).cl_Editable(false).cl_Alignment(2).cl_Font(font)
        .cl_MaximumNumberOfLines(1).cl_FocusRingType(1).textFieldOnChange(changed).textFieldEditStatus(changed)
        .textFieldOnBeginEditing(accept).textFieldOnBeginEditing(accept, accept).makeFirstResponder()
        .cl_rect(QRect(0, 0, 5, 5)).cl_borderColor(Qt::red).cl_borderWidth(1).cl_cornerRadius(2).cl_opacity(0.5f);
    EXPECT_EQ(field.get(), nullptr);

    TRVTextChain text = TRVTextChain::newText();
    delete text.get();
    text.cl_addToSubview(&parent).cl_bgColor(Qt::red).cl_borderColor(Qt::red).cl_borderWidth(1).cl_editable(false)
        .cl_textColor(Qt::red).cl_alignment(2).cl_font(font).cl_text(QStringLiteral("x"))
        .cl_setTextColorByRange(Qt::red, {0, 1}).cl_setFontByRange(font, {0, 1}).cl_sizeToFit()
        .textOnChange(changed).textEditStatus(changed).textOnBeginEditing(accept).textOnBeginEditing(accept, accept);
    EXPECT_EQ(text.get(), nullptr);

    TRVButtonChain<> button = TRVButtonChain<>::newButton();
    delete button.get();
    button.cl_Title(QStringLiteral("t")).cl_AlternateTitle(QStringLiteral("a")).cl_ToolTip(QStringLiteral("t"))
        .cl_ButtonType(1).cl_Image(QPixmap()).cl_AlternateImage(QPixmap()).cl_TitleColor(Qt::red)
        .cl_TitleColorWithRange(Qt::red, {0, 1}).cl_TitleFont(font).cl_TitleFontWithRange(font, {0, 1})
        .cl_opacity(0.5f).onClick([](QAbstractButton *) {}).cl_addToSubview(&parent);
    EXPECT_EQ(button.get(), nullptr);

    TRVImageViewChain<> image = TRVImageViewChain<>::newImageView();
    delete image.get();
    image.cl_image(QPixmap()).cl_addToSubview(&parent);
    EXPECT_EQ(image.get(), nullptr);
    // No chain added anything to the parent, the proof that the add calls did nothing.
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(TextFieldBuilderTest, ChainSetsTheFieldUp)
{
    QFont font;
    font.setPointSize(14);
    QLineEdit *f = TRVTextFieldChain::newTextField()
                       .cl_PlaceholderString(QStringLiteral("Verification code"))
                       .cl_Font(font)
                       .cl_TextColor(TRVColor::mainFontColor())
                       .cl_Bezeled(false)
                       .cl_FocusRingType(1)
                       .cl_Alignment(2)
                       .cl_AttributedStringValue(QStringLiteral("<b>12</b>34"))
                       .cl_Editable(false);
    std::unique_ptr<QLineEdit> owner(f);
    EXPECT_EQ(f->placeholderText(), QStringLiteral("Verification code"));
    EXPECT_EQ(f->font().pointSize(), 14);
    EXPECT_EQ(f->palette().color(QPalette::Text), TRVColor::mainFontColor());
    EXPECT_FALSE(f->hasFrame());
    // The focus-ring type has no direct widget setter here; it is kept as a property.
    EXPECT_EQ(f->property("focusRingType").toUInt(), 1u);
    EXPECT_TRUE(f->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(f->text(), QStringLiteral("1234"));
    EXPECT_TRUE(f->isReadOnly());
    // Bordered(true) brings back the frame that Bezeled(false) removed.
    TRVTextFieldChain(f).cl_Bordered(true);
    EXPECT_TRUE(f->hasFrame());
    EXPECT_FALSE(TRVTextCategory::isOwnDelegate(f));  // only cl_addToSubview makes it so
}

TEST(TextFieldBuilderTest, EditingPhasesReachTheChangeHandler)
{
    FocusWindow w;
    PhaseLog log;
    QLineEdit *f = TRVTextFieldChain::newTextField()
                       .cl_rect(QRect(10, 10, 200, 24))
                       .cl_addToSubview(&w.window)
                       .textFieldOnChange(log.handler());
    // Adding to a subview makes the field its own delegate, the route by which edits reach the
    // change handler.
    EXPECT_TRUE(TRVTextCategory::isOwnDelegate(f));
    EXPECT_TRUE(f->property("changeBlock").isValid());
    w.show();
    f->setFocus();
    f->setText(QStringLiteral("x"));  // set by code: not an edit
    f->clear();
    EXPECT_TRUE(log.calls.isEmpty());

    // Typing "ab" reports phase 0 with the text before the first key, then phase 1 once per key.
    QTest::keyClicks(f, QStringLiteral("ab"));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("0:"), QStringLiteral("1:a"), QStringLiteral("1:ab")}));
    w.other->setFocus();
    // Losing the focus ends the edit with phase 2 and the final text.
    EXPECT_EQ(log.calls.last(), QStringLiteral("2:ab"));

    // Return ends the editing too; the next key begins a new one.
    f->setFocus();
    log.calls.clear();
    QTest::keyClick(f, Qt::Key_C);
    QTest::keyClick(f, Qt::Key_Return);
    // Editing begins with the existing "ab" before the C key lands, then the change, then Return
    // ends it.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("0:ab"), QStringLiteral("1:abc"), QStringLiteral("2:abc")}));

    // Another delegate: no more reports.
    TRVTextCategory::setOwnDelegate(f, false);
    log.calls.clear();
    QTest::keyClicks(f, QStringLiteral("zz"));
    w.other->setFocus();
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(TextFieldBuilderTest, BeginAndEndHandlersDecide)
{
    FocusWindow w;
    QLineEdit *f = TRVTextFieldChain::newTextField().cl_rect(QRect(10, 10, 200, 24)).cl_addToSubview(&w.window);
    w.show();

    // The begin handler refuses: typing changes nothing and no phase is reported.
    PhaseLog log;
    QList<QWidget *> askedBegin;
    TRVTextFieldChain(f).textFieldOnChange(log.handler()).textFieldOnBeginEditing([&](QWidget *t) {
        askedBegin << t;
        return false;
    });
    f->setFocus();
    QTest::keyClicks(f, QStringLiteral("hi"));
    EXPECT_EQ(f->text(), QString());
    EXPECT_TRUE(log.calls.isEmpty());
    // One refusal per key: two keys, two asks, each passing the field itself.
    EXPECT_EQ(askedBegin.size(), 2);
    EXPECT_EQ(askedBegin.first(), f);

    // Only a begin handler (allowing): ending is allowed without asking anything.
    TRVTextFieldChain(f).textFieldOnBeginEditing([&](QWidget *) { return true; });
    QTest::keyClicks(f, QStringLiteral("ok"));
    w.other->setFocus();
    // The refused keys left the field empty, so the text is "ok" alone.
    EXPECT_EQ(log.calls.last(), QStringLiteral("2:ok"));

    // Only an end handler, refusing: it is asked, the field keeps editing and gets the focus back.
    TRVTextCategory::setTextBlock(f, nullptr);
    int askedEnd = 0;
    bool allowEnd = false;
    TRVTextCategory::setTextBlockEnd(f, [&](QWidget *t) {
        EXPECT_EQ(t, f);
        ++askedEnd;
        return allowEnd;
    });
    f->setFocus();
    QTest::keyClick(f, Qt::Key_X);
    log.calls.clear();
    // The end handler is asked once and refuses, so no phase 2 is reported.
    w.other->setFocus();
    EXPECT_EQ(askedEnd, 1);
    EXPECT_TRUE(log.calls.isEmpty());
    // The focus is returned through a scheduler task, so it is run before checking.
    TestSupport::scheduler().runPending();
    EXPECT_TRUE(f->hasFocus());
    EXPECT_TRUE(TRVTextCategory::isEditing(f));
    EXPECT_FALSE(TRVTextCategory::makeFirstResponder(f));  // still refused
    // Flushes any task the refusal queued, so it cannot land after the next step.
    TestSupport::scheduler().runPending();

    // Allowed now: makeFirstResponder ends the editing; the window takes the focus.
    allowEnd = true;
    f->setFocus();
    EXPECT_TRUE(TRVTextFieldChain(f).makeFirstResponder().get() == f);
    EXPECT_FALSE(f->hasFocus());
    EXPECT_FALSE(TRVTextCategory::isEditing(f));
    // "ok" from before plus the typed x gives "okx".
    EXPECT_EQ(log.calls.last(), QStringLiteral("2:okx"));
}

TEST(TextViewBuilderTest, RangesSizeToFitAndPhases)
{
    FocusWindow w;
    QFont big;
    big.setPointSize(28);
    PhaseLog log;
    QTextEdit *t = TRVTextChain::newText()
                       .cl_rect(QRect(10, 10, 240, 30))
                       .cl_text(QStringLiteral("Hello meeting"))
                       .cl_textColor(TRVColor::mainFontColor())
                       .cl_setTextColorByRange(TRVColor::mainThemeColor(), {6, 7})
                       .cl_alignment(2)
                       .cl_addToSubview(&w.window)
                       .textOnChange(log.handler());
    auto colorAt = [&](int pos) {
        QTextCursor c(t->document());
        c.setPosition(pos + 1);  // the format of the character before the cursor
        return c.charFormat().foreground().color();
    };
    EXPECT_EQ(colorAt(0), TRVColor::mainFontColor());
    // The range {6, 7} covers "meeting", indexes 6 to 12 of the 13-character text.
    EXPECT_EQ(colorAt(6), TRVColor::mainThemeColor());
    EXPECT_TRUE(t->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);

    TRVTextChain(t).cl_sizeToFit();
    const int fitted = t->height();
    TRVTextChain(t).cl_setFontByRange(big, {0, 5}).cl_setTextColorByRange(Qt::red, {100, 3});  // out of range: clipped
    // A range setter after cl_sizeToFit leaves a taller view when the first five characters get a
    // 28-point font.
    EXPECT_GT(t->height(), fitted);

    w.show();
    t->setFocus();
    t->moveCursor(QTextCursor::End);
    QTest::keyClicks(t, QStringLiteral("!"));
    w.other->setFocus();
    // Phase 0 carries the text set by code, so only the "!" shows as a change.
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("0:Hello meeting"), QStringLiteral("1:Hello meeting!"),
                                      QStringLiteral("2:Hello meeting!")}));
    // Text set by code while not editing is no edit.
    log.calls.clear();
    TRVTextChain(t).cl_text(QStringLiteral("reset"));
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(ImageBuilderTest, ConstructorsAndImageViews)
{
    QByteArray png;
    {
        // The buffer is scoped so it is closed before the PNG bytes are read back.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        solid(Qt::blue, {8, 6}).save(&buf, "PNG");
    }
    EXPECT_EQ(TRVImage::initWithData(png).size(), QSize(8, 6));
    EXPECT_TRUE(TRVImage::initWithData(QByteArray("not an image")).isNull());
    EXPECT_TRUE(TRVImage::initWithData(png.left(20)).isNull());  // truncated
    EXPECT_EQ(TRVImage::initWithSize({5, 7}).size(), QSize(5, 7));
    // A zero width gives a null pixmap rather than an empty one with a size.
    EXPECT_TRUE(TRVImage::initWithSize({0, 7}).isNull());
    EXPECT_TRUE(TRVImage::newImage().isNull());

    const QString path = TestSupport::homeDir() + QStringLiteral("/icon.png");
    ASSERT_TRUE(solid(Qt::blue, {8, 6}).save(path, "PNG"));
    EXPECT_EQ(TRVImage::initWithContentsOfURL(QUrl::fromLocalFile(path)).size(), QSize(8, 6));
    EXPECT_TRUE(TRVImage::initWithContentsOfURL(QUrl::fromLocalFile(path + QStringLiteral(".missing"))).isNull());
    // A network URL gives a null image; only the local file loads.
    EXPECT_TRUE(TRVImage::initWithContentsOfURL(QUrl(QStringLiteral("https://example.invalid/a.png"))).isNull());

    TRVImageView *iv = TRVImageViewChain<>::newImageView().cl_rect(QRect(0, 0, 40, 40)).cl_image(solid(Qt::red, {80, 20}));
    std::unique_ptr<TRVImageView> owner(iv);
    EXPECT_EQ(iv->image().size(), QSize(80, 20));
    // The image-view chain also works on a QLabel, putting the image in its pixmap.
    QLabel *label = TRVImageViewChain<QLabel>::newImageView().cl_image(solid(Qt::red, {4, 4}));
    std::unique_ptr<QLabel> ownLabel(label);
    EXPECT_EQ(label->pixmap()->size(), QSize(4, 4));

    // Placement by scaling, in a 40 x 40 frame, of an 80 x 20 image.
    const QRectF bounds(0, 0, 40, 40);
    // The 80 x 20 image is scaled by 0.5 to 40 x 10 and centred: y = (40 - 10) / 2 = 15. With mode
    // 3 the 20 x 10 image is scaled by 2 to 40 x 20 at y 10.
    EXPECT_EQ(trvImageRect(bounds, {80, 20}, 0), QRectF(0, 15, 40, 10));  // proportionally down
    EXPECT_EQ(trvImageRect(bounds, {20, 10}, 0), QRectF(10, 15, 20, 10));  // small: natural size
    EXPECT_EQ(trvImageRect(bounds, {80, 20}, 1), bounds);                  // each axis to fill
    EXPECT_EQ(trvImageRect(bounds, {20, 10}, 3), QRectF(0, 10, 40, 20));   // up or down
}

TEST(ArrayBuilderTest, Helpers)
{
    const QList<int> numbers{2, 3, 1};
    // The flag chooses ascending when true and descending when false.
    EXPECT_EQ(TRVArray::sortedArray(numbers, false), (QList<int>{3, 2, 1}));
    EXPECT_EQ(TRVArray::sortedArray(numbers, true), (QList<int>{1, 2, 3}));
    // {1, 5} starts at index 1 and is clipped to the list's end, giving the last two elements.
    EXPECT_EQ(TRVArray::subarrayWithRange(numbers, {1, 5}), (QList<int>{3, 1}));
    EXPECT_EQ(TRVArray::cl_firstObject(numbers), 2);
    EXPECT_EQ(TRVArray::cl_lastObject(numbers), 1);
    EXPECT_FALSE(TRVArray::cl_firstObject(QList<int>{}).has_value());
    // Index 3 is past the end of a three-element list, so the result is empty rather than an
    // error.
    EXPECT_FALSE(TRVArray::getObjctAtIndex(numbers, 3).has_value());
    EXPECT_EQ(TRVArray::getObjctAtIndex(numbers, 1), 3);
    EXPECT_EQ(TRVArray::getIndexOfObject(numbers, 7), TRVArray::kNotFound);
    EXPECT_EQ(TRVArray::initWithArray(numbers), numbers);
    EXPECT_TRUE(TRVArray::init<int>().isEmpty());

    // map passes getIndexOfObject's index: a repeated element gets its first occurrence's index
    // every time, and every element is still visited, in order.
    const QStringList words{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    QList<int> indexes;
    QStringList visited;
    const QList<QString> &back = TRVArray::map(words, [&](const QString &w, int i) {
        visited << w;
        indexes << i;
    });
    EXPECT_EQ(visited, words);
    EXPECT_EQ(indexes, (QList<int>{0, 1, 0}));
    // map hands back a reference to the list it was given, not a copy.
    EXPECT_EQ(&back, &words);
    EXPECT_EQ(TRVArray::getIndexOfObject(words, QStringLiteral("a")), 0);
    indexes.clear();
    // 7, 8, 9, 8, 7 yields 0, 1, 2, 1, 0: each repeat reports the index of its first occurrence.
    TRVArray::map(QList<int>{7, 8, 9, 8, 7}, [&](int, int i) { indexes << i; });
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 1, 0}));
}

TEST(BuilderFormTest, SmallFormBuiltOnlyWithBuilders)
{
    QWidget *form = TRVViewChain<>::newView()
                        .cl_rect(QRect(0, 0, 360, 330))
                        .cl_bgColor(Qt::white)
                        .cl_cornerRadius(4)
                        .cl_borderColor(TRVColor::mainBorderColor())
                        .cl_borderWidth(1);
    std::unique_ptr<QWidget> owner(form);

    QPixmap logo = TRVImage::initWithSize({36, 36});
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(TRVColor::mainThemeColor());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 32, 32));
    }
    // Each piece ends with cl_addToSubview, so the form owns it and the unique_ptr above frees
    // everything.
    TRVImageViewChain<>::newImageView().cl_rect(QRect(24, 20, 36, 36)).cl_image(logo).cl_addToSubview(form);

    QFont titleFont;
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    CLLable::newLable()
        ->cl_addToSubview(form)
        .cl_rect(QRect(72, 20, 260, 36))
        .cl_Text(QStringLiteral("Join a meeting"))
        .cl_Font(titleFont)
        .cl_TextColor(TRVColor::mainFontColor());

    QFont fieldFont;
    fieldFont.setPixelSize(14);
    const QStringList prompts{QStringLiteral("Meeting ID"), QStringLiteral("Your name")};
    // Two fields 48 apart: y 76 and y 124.
    for (int i = 0; i < prompts.size(); ++i) {
        TRVTextFieldChain::newTextField()
            .cl_rect(QRect(24, 76 + i * 48, 312, 36))
            .cl_PlaceholderString(prompts[i])
            .cl_Font(fieldFont)
            .cl_TextColor(TRVColor::mainFontColor())
            .cl_Bezeled(false)
            .cl_FocusRingType(1)
            .cl_bgColor(Qt::white)
            .cl_borderColor(TRVColor::mainBorderColor())
            .cl_borderWidth(1)
            .cl_cornerRadius(4)
            .cl_addToSubview(form);
    }
    TRVTextChain::newText()
        .cl_rect(QRect(24, 172, 312, 56))
        .cl_text(QStringLiteral("Camera and microphone stay off until you turn them on."))
        .cl_font(fieldFont)
        .cl_textColor(TRVColor::mainFontGrayColor())
        .cl_setTextColorByRange(TRVColor::mainThemeColor(), {0, 6})
        .cl_editable(false)
        .cl_addToSubview(form)
        ->setFrameShape(QFrame::NoFrame);

    // Paints a 144 x 40 rounded rectangle with 4-pixel corners, the size of each button.
    auto buttonImage = [](QColor fill) {
        QPixmap p = TRVImage::initWithSize({144, 40});
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(0, 0, 144, 40), 4, 4);
        return p;
    };
    QFont buttonFont;
    buttonFont.setPixelSize(14);
    TRVButton *join = TRVButtonChain<>::newButton()
                          .cl_rect(QRect(192, 256, 144, 40))
                          .cl_Title(QStringLiteral("Join"))
                          .cl_TitleColor(Qt::white)
                          .cl_TitleFont(buttonFont)
                          .cl_addToSubview(form);
    // The images are set after building, and setEnabled(true) then applies the normal one, as the
    // enabled-flag test shows.
    TRVButtonCategory::setNormalImage(join, buttonImage(TRVColor::mainThemeColor()));
    TRVButtonCategory::setDisableImage(join, buttonImage(TRVColor::colorWithHex(0x035BED, 0.4)));
    join->setEnabled(true);
    TRVButton *cancel = TRVButtonChain<>::newButton()
                            .cl_rect(QRect(24, 256, 144, 40))
                            .cl_Title(QStringLiteral("Cancel"))
                            .cl_TitleColor(TRVColor::mainFontGrayColor())
                            .cl_TitleFont(buttonFont)
                            .cl_Image(buttonImage(TRVColor::colorWithHex(0xF2F2F2)))
                            .cl_addToSubview(form);
    EXPECT_TRUE(same(TRVButtonCategory::image(join), TRVButtonCategory::normalImage(join)));
    EXPECT_EQ(cancel->parentWidget(), form);
    // The pictures: white form, the logo in the theme colour, the enabled Join button in the
    // theme colour beside its title, Cancel in its light grey; disabled, Join takes its pale image.
    const QImage enabled = TestSupport::renderAndLoad(form, QStringLiteral("builders_form"));
    EXPECT_TRUE(TestSupport::pixelIs(enabled, {10, 150}, Qt::white));
    EXPECT_TRUE(TestSupport::pixelIs(enabled, {42, 38}, TRVColor::mainThemeColor()));
    // (200, 276) lies inside Join's rectangle (192..336, 256..296), left of its centred title, so
    // it shows the button image.
    EXPECT_TRUE(TestSupport::pixelIs(enabled, {200, 276}, TRVColor::mainThemeColor()));
    EXPECT_TRUE(TestSupport::pixelIs(enabled, {32, 276}, QColor(0xF2, 0xF2, 0xF2)));
    join->setEnabled(false);
    const QImage disabled = TestSupport::renderAndLoad(form, QStringLiteral("builders_form_join_disabled"));
    EXPECT_TRUE(TestSupport::pixelIs(disabled, {200, 276}, QColor(154, 189, 248), 3));  // 0x035BED at 0.4 on white
    EXPECT_TRUE(TestSupport::pixelIs(disabled, {32, 276}, QColor(0xF2, 0xF2, 0xF2)));
}

TEST(BuilderFormTest, PaletteSwatches)
{
    struct Swatch
    {
        const char *name;
        QColor color;
    };
    // Each name carries its hex value, drawn as the swatch's label.
    const Swatch swatches[] = {
        {"mainThemeColor 0x035BED", TRVColor::mainThemeColor()},
        {"mainFontColor 0x202020", TRVColor::mainFontColor()},
        {"mainFontGrayColor 0x5A5A5A", TRVColor::mainFontGrayColor()},
        {"mainBorderColor 0xE7E7E7", TRVColor::mainBorderColor()},
    };
    // Height 24 + 44 x 4 = 200 leaves room for four 32-high chips, 44 apart, starting at y 12.
    QWidget *panel = TRVViewChain<>::newView().cl_rect(QRect(0, 0, 320, 24 + 44 * 4)).cl_bgColor(Qt::white).cl_cornerRadius(4);
    std::unique_ptr<QWidget> owner(panel);
    QFont font;
    font.setPixelSize(13);
    int y = 12;
    for (const Swatch &s : swatches) {
        QWidget *chip = TRVViewChain<>::newView()
                            .cl_rect(QRect(16, y, 32, 32))
                            .cl_bgColor(s.color)
                            .cl_cornerRadius(4)
                            .cl_borderColor(TRVColor::mainBorderColor())
                            .cl_borderWidth(1)
                            .cl_addToSubview(panel);
        // The chip's colour is stored as its layer's background.
        EXPECT_EQ(TRVLayer::backgroundColor(chip), s.color);
        CLLable::newLable()
            ->cl_addToSubview(panel)
            .cl_rect(QRect(60, y, 244, 32))
            .cl_Text(QString::fromLatin1(s.name))
            .cl_Font(font)
            .cl_TextColor(TRVColor::mainFontColor());
        y += 44;
    }
    // Each chip's centre shows its colour.
    const QImage img = TestSupport::renderAndLoad(panel, QStringLiteral("palette"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(TestSupport::pixelIs(img, {32, 12 + 44 * i + 16}, swatches[i].color)) << swatches[i].name;
}
