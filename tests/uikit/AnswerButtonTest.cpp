/*
 * Tests TRVAnswerButton and TRVTabbarButton, which share one state enum: 0 is normal, 1 hover, 2
 * pressed, 3 selected, and 4 the last styled state. Each state sets the title colour, the border,
 * the background and the image. Hover comes only from synthetic Enter and Leave events, and
 * presses are QTest mouse events sent straight to the widget. The AnswerButton fixture's target
 * callback records how many clicks arrived, the sender and its state at click time. Other tests
 * cover clicks from the keyboard and click(), checkable mirroring, the keyboard-focus ground and
 * the selected tab's bold title with its bottom mark.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {
// Title colours are grey when normal and blue when hovered or pressed. Borders are 1 px kBorder
// except in the selected state, which draws 2 px kSelectedBorder.
const QColor kGrey(0x858585), kBlue(0x418AF3), kBorder(0xC4C5CC), kSelectedBorder(0x6482FA);

// The button's hover flag follows these synthetic events. That flag, not where the release lands,
// decides whether a release counts as a click.
void enterAnswer(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}
void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
// Presses and releases go to the widget's centre, so no shown window is needed.
void press(QWidget *w) { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
void release(QWidget *w) { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// host owns b after setParent. stateAtClick starts at 99, a value no state uses, so an unset value
// shows up if no click arrived.
struct AnswerButton : ::testing::Test
{
    QWidget host;
    TRVAnswerButton *b = nullptr;
    int clicks = 0;
    TRVAnswerButton *clickedWith = nullptr;
    quint64 stateAtClick = 99;
    void SetUp() override
    {
        // The button is parented only after it is set up; ConfiguredLookShowsWhenAddedToAView
        // shows the look is applied on parenting.
        b = new TRVAnswerButton(QRect(10, 10, 100, 30));
        b->setTitle(QStringLiteral("Answer"));
        b->setParent(&host);
        // This one-argument target is replaced by any later _addTarget, which is why
        // ClickWithoutArgumentAndWithoutTarget sees clicks stay 0.
        b->_addTarget(&host, [this](TRVAnswerButton *sender) {
            ++clicks;
            clickedWith = sender;
            stateAtClick = sender->buttonState();
        });
    }
    void click()
    {
        press(b);
        release(b);
    }
};
}  // namespace

TEST_F(AnswerButton, DefaultLooksPerState)
{
    EXPECT_EQ(b->titleColor(), kGrey);
    EXPECT_TRUE(b->canSelected());
    EXPECT_FALSE(b->hasBorder());
    EXPECT_EQ(TRVLayer::borderWidth(b), 0.0);
    enterAnswer(b);
    EXPECT_EQ(b->buttonState(), TRVAnswerButtonStateHover);
    EXPECT_EQ(b->titleColor(), kBlue);
    press(b);
    EXPECT_EQ(b->buttonState(), TRVAnswerButtonStateHighlight);
    EXPECT_EQ(b->titleColor(), kBlue);
    release(b);
    b->setHasBorder(true);
    struct Case
    {
        quint64 state;
        double width;
        QColor border;
        QColor title;
    };
    // Cases as (state, border width, border colour, title colour) with the border on.
    for (const Case &c : {Case{0, 1, kBorder, kGrey}, Case{1, 1, kBorder, kBlue}, Case{2, 1, kBorder, kBlue},
                          Case{3, 2, kSelectedBorder, kGrey}, Case{4, 1, kBorder, kGrey}}) {
        b->updateButtonApperaceWithState(c.state);
        EXPECT_EQ(TRVLayer::borderWidth(b), c.width) << c.state;
        EXPECT_EQ(TRVLayer::borderColor(b), c.border) << c.state;
        EXPECT_EQ(b->titleColor(), c.title) << c.state;
    }
    // A state above 4 restyles with nothing but a border width of 0.
    b->updateButtonApperaceWithState(9);
    EXPECT_EQ(TRVLayer::borderWidth(b), 0.0);
}

TEST_F(AnswerButton, ClickCasesByHoverAndSelectability)
{
    struct Case
    {
        bool canSelected;
        bool leaveBeforeRelease;
        QList<quint64> statesAfterClicks;
        int clicks;
    };
    const QList<Case> cases = {
        {true, false, {3, 0, 3}, 3},  // toggles, selected look even while hovered
        {false, false, {0, 0}, 2},    // normal look while still over the button
        {true, true, {0}, 0},         // the hover flag decides, not the release position
    };
    for (const Case &c : cases) {
        // Calling SetUp again builds a fresh button on the same host, and the end of the iteration
        // deletes it. Only clicks is reset; clickedWith and stateAtClick are read only when clicks
        // arrived, so they are always overwritten first.
        SetUp();
        b->setCanSelected(c.canSelected);
        enterAnswer(b);
        for (quint64 expected : c.statesAfterClicks) {
            press(b);
            if (c.leaveBeforeRelease)
                leave(b);
            release(b);
            EXPECT_EQ(b->buttonState(), expected) << c.canSelected << c.leaveBeforeRelease;
            EXPECT_EQ(b->selected(), expected == 3);
        }
        EXPECT_EQ(clicks, c.clicks);
        if (c.clicks) {
            EXPECT_EQ(clickedWith, b);
            // The callback sees the new state: 3 after the third toggle in the first case, 0 in
            // the second.
            EXPECT_EQ(stateAtClick, c.statesAfterClicks.last()) << "the click runs after the state change";
        }
        clicks = 0;
        delete b;
    }
}

// A zero-argument target replaces the fixture's one. A null target turns clicks off, and so does a
// target object that has been destroyed.
TEST_F(AnswerButton, ClickWithoutArgumentAndWithoutTarget)
{
    int plain = 0;
    b->_addTarget(&host, [&] { ++plain; });
    enterAnswer(b);
    click();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(clicks, 0);
    b->_addTarget(nullptr, [&] { ++plain; });
    click();
    EXPECT_EQ(plain, 1) << "no target: the click has no effect";
    {
        QObject gone;
        b->_addTarget(&gone, [&] { ++plain; });
    }
    click();
    EXPECT_EQ(plain, 1) << "a target that went away gets nothing";
}

// The disable state also disables the widget, which ignores hover and clicks until a normal state
// enables it again.
TEST_F(AnswerButton, DisabledButtonIgnoresTheMouseUntilReset)
{
    b->setButtonState(TRVAnswerButtonStateDisable);
    EXPECT_FALSE(b->isEnabled());
    enterAnswer(b);
    click();
    leave(b);
    EXPECT_EQ(b->buttonState(), TRVAnswerButtonStateDisable);
    EXPECT_EQ(clicks, 0);
    b->setButtonState(TRVAnswerButtonStateNormal);
    EXPECT_TRUE(b->isEnabled());
    enterAnswer(b);
    click();
    EXPECT_EQ(clicks, 1);
}

// Setting the current state again does not restyle, so the new normal colour is not shown yet.
// setCanSelected always restyles. The later hover-colour and border setters keep the normal colour
// because the state is still normal.
TEST_F(AnswerButton, SameStateDoesNotRestyleButSettersDo)
{
    b->setNormalColor(QColor(0x112233));
    b->setButtonState(TRVAnswerButtonStateNormal);
    EXPECT_EQ(b->titleColor(), kGrey) << "same state: nothing";
    b->setCanSelected(b->canSelected());
    EXPECT_EQ(b->titleColor(), QColor(0x112233)) << "setCanSelected restyles even with the same value";
    b->setHoverColor(QColor(0x445566));
    b->setHasBorder(false);
    EXPECT_EQ(b->titleColor(), QColor(0x112233));
}

// A state with no image of its own keeps showing the image set by the previous state.
TEST_F(AnswerButton, StateWithoutImageKeepsTheLastImage)
{
    const QPixmap normal = TRVImages::imageNamed(QStringLiteral("main_cancelNormal"));
    const QPixmap hover = TRVImages::imageNamed(QStringLiteral("main_cancelHighlight"));
    b->setNormalImage(normal);
    b->setHoverImage(hover);
    b->updateButtonApperaceWithState(0);
    EXPECT_EQ(b->defaultImage().cacheKey(), normal.cacheKey());
    b->updateButtonApperaceWithState(1);
    EXPECT_EQ(TRVButtonCategory::image(b).cacheKey(), hover.cacheKey());
    b->updateButtonApperaceWithState(2);  // no pressed image: keeps hover's
    EXPECT_EQ(TRVButtonCategory::image(b).cacheKey(), hover.cacheKey());
}

// A selected tab ignores the press and stays selected with no click. Once it is normal again, a
// press and release click it.
TEST_F(AnswerButton, SelectedTabIgnoresPresses)
{
    auto *tab = new TRVTabbarButton(QRect(0, 0, 80, 40), &host);
    tab->setTitle(QStringLiteral("Tab"));
    int tabClicks = 0;
    tab->_addTarget(&host, [&] { ++tabClicks; });
    tab->setButtonState(TRVAnswerButtonStateSelected);
    enterAnswer(tab);
    press(tab);
    EXPECT_EQ(tab->buttonState(), TRVAnswerButtonStateSelected);
    release(tab);
    EXPECT_EQ(tabClicks, 0);
    EXPECT_TRUE(tab->selected());
    tab->setButtonState(TRVAnswerButtonStateNormal);
    enterAnswer(tab);
    press(tab);
    release(tab);
    EXPECT_EQ(tabClicks, 1);
}

// The common radius survives every restyle by state.
TEST_F(AnswerButton, CommonRadiusSticksForEveryState)
{
    b->setCommonRadius(6);
    EXPECT_EQ(TRVLayer::cornerRadius(b), 6.0);
    for (quint64 s : {1, 2, 3, 0}) {
        b->updateButtonApperaceWithState(s);
        EXPECT_EQ(TRVLayer::cornerRadius(b), 6.0) << s;
    }
}

// Renaming while hovered resets the title to the normal colour and the background to the normal
// background.
TEST_F(AnswerButton, TitleWhileHoveredTakesTheNormalColourAndBackground)
{
    b->setBackgroundNormalColor(QColor(0xFAFAFA));
    enterAnswer(b);
    EXPECT_EQ(b->titleColor(), kBlue);
    b->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(b->titleColor(), kGrey);
    EXPECT_EQ(TRVLayer::backgroundColor(b), QColor(0xFAFAFA));
}

TEST_F(AnswerButton, ConfiguredLookShowsWhenAddedToAView)
{
    auto *fresh = new TRVAnswerButton(QRect(0, 0, 60, 30));
    fresh->setTitle(QStringLiteral("x"));
    fresh->setBackgroundNormalColor(QColor(0x00AA00));
    fresh->setNormalColor(QColor(0x0000AA));
    // Before the button has a parent, the configured background is not yet shown.
    EXPECT_NE(TRVLayer::backgroundColor(fresh), QColor(0x00AA00));
    fresh->setParent(&host);
    EXPECT_EQ(TRVLayer::backgroundColor(fresh), QColor(0x00AA00));
    EXPECT_EQ(fresh->titleColor(), QColor(0x0000AA));
}

TEST_F(AnswerButton, RealClickThroughTheWindowSystem)
{
    host.resize(200, 60);
    UiTest::showOffscreen(&host);
    enterAnswer(b);  // the offscreen platform sends no crossing events
    UiTest::clickAt(&host, b->geometry().center());
    EXPECT_EQ(clicks, 1);
    // canSelected is on by default, so one real click selects the button.
    EXPECT_EQ(b->buttonState(), TRVAnswerButtonStateSelected);
}

// Five states across and two rows down: a 110 px step, 100 × 34 buttons, rows 44 apart, on a 560 ×
// 98 sheet. The lower row has borders.
TEST(AnswerButtonStates, RenderedStatesWithAndWithoutBorder)
{
    QWidget sheet;
    sheet.resize(5 * 110 + 10, 2 * 44 + 10);
    TRVView::setBackgroundColor(&sheet, Qt::white);
    QList<TRVAnswerButton *> row[2];
    for (int border = 0; border < 2; ++border) {
        for (quint64 s = 0; s <= 4; ++s) {
            auto *b = new TRVAnswerButton(QRect(10 + int(s) * 110, 10 + border * 44, 100, 34), &sheet);
            b->setTitle(QStringLiteral("State %1").arg(s));
            b->setBackgroundHoverColor(QColor(0xF0F5FF));
            b->setBackgroundHighlightColor(QColor(0xDCE8FD));
            b->setBackgroundSelectedColor(QColor(0xE8EEFF));
            b->setCommonRadius(4);
            b->setHasBorder(border == 1);
            b->setButtonState(s);
            row[border] << b;
        }
    }
    const QString path = TestSupport::renderToPng(&sheet, QStringLiteral("answerbutton_states"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    // Row with border: the selected button's 2-point border is 0x6482FA, the normal one's 0xC4C5CC.
    const QRect sel = row[1][3]->geometry(), normal = row[1][0]->geometry();
    // The selected border is 2 px wide, so left + 1 is still border colour. The normal border is 1
    // px, so only its left column is checked.
    EXPECT_EQ(img.pixelColor(sel.left() + 1, sel.center().y()).rgb(), kSelectedBorder.rgb());
    EXPECT_EQ(img.pixelColor(normal.left(), normal.center().y()).rgb(), kBorder.rgb());
    // Row without border: the edge shows the state's background only.
    EXPECT_EQ(img.pixelColor(row[0][3]->geometry().left() + 1, row[0][3]->geometry().center().y()).rgb(),
              QColor(0xE8EEFF).rgb());
}

// The keyboard and click() act as a pointer's click over the button: Space, Return once the
// keyboard moved the focus there, and click(), each toggling the selection the same way and
// delivering one click. Return with a focus given in code goes on to the window.
TEST(AnswerButtonKeys, KeyboardAndClickActAsAClick)
{
    // Each case is activated twice. clicks is how many targets fired, and only keyboard focus (Tab
    // or Backtab) makes Return or Enter act.
    struct Case
    {
        const char *name;
        bool canSelected;
        std::function<void(TRVAnswerButton *)> activate;
        int clicks;  // after two activations
    };
    const Case cases[] = {
        {"Space", true, [](TRVAnswerButton *b) { QTest::keyClick(b, Qt::Key_Space); }, 2},
        {"Space, not selectable", false, [](TRVAnswerButton *b) { QTest::keyClick(b, Qt::Key_Space); }, 2},
        {"Return after Tab", true, [](TRVAnswerButton *b) {
             // Clearing the focus first makes setFocus a real focus-in with this case's reason.
             b->clearFocus();
             b->setFocus(Qt::TabFocusReason);
             QTest::keyClick(b, Qt::Key_Return);
         }, 2},
        {"Enter after Backtab", true, [](TRVAnswerButton *b) {
             b->clearFocus();
             b->setFocus(Qt::BacktabFocusReason);
             QTest::keyClick(b, Qt::Key_Enter);
         }, 2},
        {"Return with a focus from code", true, [](TRVAnswerButton *b) {
             b->clearFocus();
             b->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(b, Qt::Key_Return);
         }, 0},
        {"click()", true, [](TRVAnswerButton *b) { b->click(); }, 2},
        {"click(), not selectable", false, [](TRVAnswerButton *b) { b->click(); }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(200, 60);
        auto *b = new TRVAnswerButton(QRect(10, 10, 100, 30), &host);
        b->setTitle(QStringLiteral("Answer"));
        b->setCanSelected(c.canSelected);
        b->setFocusPolicy(Qt::StrongFocus);
        QList<quint64> statesAtClick;
        b->_addTarget(&host, [&](TRVAnswerButton *sender) { statesAtClick << sender->buttonState(); });
        UiTest::showOffscreen(&host);
        // Without an active window, the focus and key events would not reach the button.
        QApplication::setActiveWindow(&host);
        c.activate(b);
        const quint64 afterFirst = b->buttonState();
        c.activate(b);
        ASSERT_EQ(statesAtClick.size(), c.clicks);
        // The zero-click case skips the state and disable checks.
        if (c.clicks == 0)
            continue;
        if (c.canSelected) {
            // A selectable button toggles, so the callbacks see selected and then normal.
            EXPECT_EQ(statesAtClick, (QList<quint64>{3, 0})) << "selected, then not";
            EXPECT_EQ(afterFirst, TRVAnswerButtonStateSelected);
        } else {
            EXPECT_EQ(statesAtClick, (QList<quint64>{0, 0}));
        }
        // A disabled button takes neither.
        b->setButtonState(TRVAnswerButtonStateDisable);
        c.activate(b);
        EXPECT_EQ(statesAtClick.size(), c.clicks);
    }
}

// A pointer's click is one click (the platform's own click signal of the release is not a second).
TEST_F(AnswerButton, PointerClickIsDeliveredOnce)
{
    host.resize(200, 60);
    UiTest::showOffscreen(&host);
    enterAnswer(b);
    click();
    EXPECT_EQ(clicks, 1);
    // Released after the pointer left: no click from either path.
    press(b);
    leave(b);
    // The leave clears the hover flag, so this release delivers nothing.
    release(b);
    EXPECT_EQ(clicks, 1);
}

TEST_F(AnswerButton, SelectedTabIgnoresKeyboardAndClick)
{
    auto *tab = new TRVTabbarButton(QRect(0, 0, 80, 40), &host);
    tab->setTitle(QStringLiteral("Tab"));
    int tabClicks = 0;
    tab->_addTarget(&host, [&] { ++tabClicks; });
    tab->setButtonState(TRVAnswerButtonStateSelected);
    // Neither click() nor Space reaches a selected tab; once it is normal, click() both fires and
    // selects it.
    tab->click();
    QTest::keyClick(tab, Qt::Key_Space);
    EXPECT_EQ(tabClicks, 0);
    EXPECT_EQ(tab->buttonState(), TRVAnswerButtonStateSelected);
    tab->setButtonState(TRVAnswerButtonStateNormal);
    tab->click();
    EXPECT_EQ(tabClicks, 1);
    EXPECT_EQ(tab->buttonState(), TRVAnswerButtonStateSelected);
}

// A checkable button's checked flag follows its selection; the platform's own toggling is off.
TEST_F(AnswerButton, CheckableButtonMirrorsTheSelection)
{
    // With checkable on, the checked flag follows selection both ways. After
    // setCanSelected(false), click() still fires but leaves the button unchecked, which gives 2
    // clicks in all.
    b->setCheckable(true);
    enterAnswer(b);
    click();
    EXPECT_TRUE(b->isChecked());
    b->setButtonState(TRVAnswerButtonStateNormal);
    EXPECT_FALSE(b->isChecked());
    b->setCanSelected(false);
    b->click();
    EXPECT_FALSE(b->isChecked()) << "not toggled by the platform";
    EXPECT_EQ(clicks, 2);
}

// The focus ground shows for a focus from the keyboard only.
TEST_F(AnswerButton, KeyboardFocusShowsTheGround)
{
    host.resize(200, 60);
    b->setFocusPolicy(Qt::StrongFocus);
    UiTest::showOffscreen(&host);
    QApplication::setActiveWindow(&host);
    const QColor ground(TRVAnswerButton::kKeyboardFocusColor);
    // Counts the pixels of the button's own grab that exactly match the focus ground colour.
    auto groundPixels = [&] {
        const QImage img = b->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == ground;
        return n;
    };
    struct Case { Qt::FocusReason reason; bool shows; };
    for (const Case c : {Case{Qt::TabFocusReason, true}, Case{Qt::MouseFocusReason, false},
                         Case{Qt::BacktabFocusReason, true}, Case{Qt::OtherFocusReason, false}}) {
        // Taking the focus back to host before each case makes every setFocus on b a new focus-in
        // carrying the case's reason.
        host.setFocus();
        b->setFocus(c.reason);
        TestSupport::processEvents();
        ASSERT_TRUE(b->hasFocus());
        EXPECT_EQ(b->hasKeyboardFocus(), c.shows) << c.reason;
        if (c.shows)
            EXPECT_GT(groundPixels(), b->width() * b->height() / 2) << c.reason;
        else
            EXPECT_EQ(groundPixels(), 0) << c.reason;
    }
    host.setFocus();
    TestSupport::processEvents();
    EXPECT_EQ(groundPixels(), 0) << "gone with the focus";
}

// The selected tab: its title bold over a mark along its bottom edge; as wide as its bold title.
TEST(TabbarButtonLook, SelectedTitleIsBoldOverItsMark)
{
    QWidget host;
    TRVView::setBackgroundColor(&host, Qt::white);
    host.resize(220, 60);
    // Built with only a parent; its geometry comes from sizeHint below.
    auto *tab = new TRVTabbarButton(&host);
    tab->setFont(TRVFont::systemFontOfSize(14));
    tab->setTitle(QStringLiteral("Schedule meeting"));
    tab->setSelectedColor(TRVColor::mainThemeColor());
    tab->setSelectedLook(true, TRVColor::mainThemeColor(), 2);
    QFont bold = TRVFont::systemFontOfSize(14);
    bold.setBold(true);
    const int boldWidth = QFontMetrics(bold).horizontalAdvance(tab->text());
    // The hint must leave room for the bold title plus padding on both sides, so switching to bold
    // when selected does not clip the title.
    EXPECT_GE(tab->sizeHint().width(), boldWidth + 2 * TRVTabbarButton::kTitlePadding);
    tab->setGeometry(QRect(QPoint(10, 10), tab->sizeHint()));
    UiTest::showOffscreen(&host);
    // Counts the bottom row's pixels that are exactly the theme colour, which is where the
    // selected mark is drawn.
    auto markPixels = [&](const QImage &img) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, img.height() - 1) == TRVColor::mainThemeColor();
        return n;
    };
    EXPECT_FALSE(tab->font().bold());
    // A normal tab draws no mark.
    EXPECT_EQ(markPixels(tab->grab().toImage()), 0);
    tab->setButtonState(TRVAnswerButtonStateSelected);
    EXPECT_TRUE(tab->font().bold());
    EXPECT_EQ(tab->titleColor(), TRVColor::mainThemeColor());
    const QString path = TestSupport::renderToPng(&host, QStringLiteral("tabbar_button_selected"));
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    // Cuts the tab's area out of the host render.
    const QImage selected = shot.copy(tab->geometry());
    EXPECT_EQ(markPixels(selected), selected.width()) << "the mark spans the tab";
    // The bold title is drawn whole: ink reaches neither side edge.
    int leftInk = 0, rightInk = 0;
    // The last two rows are skipped so the 2 px mark does not count as ink. A grey level below 200
    // counts as ink.
    for (int y = 0; y < selected.height() - 2; ++y) {
        leftInk += qGray(selected.pixel(0, y)) < 200;
        rightInk += qGray(selected.pixel(selected.width() - 1, y)) < 200;
    }
    EXPECT_EQ(leftInk + rightInk, 0);
    tab->setButtonState(TRVAnswerButtonStateNormal);
    EXPECT_FALSE(tab->font().bold());
}
