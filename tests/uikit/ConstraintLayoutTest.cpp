/*
 * Tests the constraint layout and its array DSL. Each test builds a parent widget with child
 * views, attaches constraints through `snp(...)` blocks, and reads the result back, either as the
 * fractional frame from `ConstraintLayout::solvedFrame` or as the widget's integer geometry. Most
 * expected numbers come from the 300×200 default root of `Container`. The child widgets are
 * parented to the root, so the root deletes them and the pointer vectors never own anything.
 * Solving happens on install, on resize of a shown root, after a posted layout request, or through
 * an explicit `ConstraintLayout::layout` call.
 */
#include "TestSupport.h"

#include "uikit/ConstraintArrayDSL.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A root widget of a chosen size with `count` child views. The children are created with the root
// as parent, so `views` holds non-owning pointers that live exactly as long as `root`.
struct Container
{
    QWidget root;
    std::vector<QWidget *> views;
    explicit Container(int count, QSize size = {300, 200})
    {
        root.resize(size);
        for (int i = 0; i < count; ++i)
            views.push_back(new QWidget(&root));
    }
};

/// A view whose intrinsic size is whatever the test sets.
class HintView : public QWidget
{
public:
    using QWidget::QWidget;
    // The default of -1 in both components means "no intrinsic size", as the zero-hint test below
    // relies on.
    QSize hint{-1, -1};
    QSize sizeHint() const override { return hint; }
};

// Compares against the solved fractional frame, not the rounded widget geometry. The tolerance of
// 0.01 admits results such as 230/3 = 76.67 from the distribution tests.
void expectFrame(QWidget *v, double x, double y, double w, double h)
{
    const QRectF f = ConstraintLayout::solvedFrame(v);
    EXPECT_NEAR(f.x(), x, 0.01);
    EXPECT_NEAR(f.y(), y, 0.01);
    EXPECT_NEAR(f.width(), w, 0.01);
    EXPECT_NEAR(f.height(), h, 0.01);
}

}  // namespace

TEST(ConstraintLayoutTest, EdgesWithInsetFollowSuperviewResize)
{
    Container c(1);
    // `EdgeInsets` here reads as top, left, bottom, right: left 20 and right 40 take 60 from the
    // width, and top 10 and bottom 30 take 40 from the height. The frame is applied at once,
    // before the root is ever shown.
    snp(c.views[0]).makeConstraints([](ConstraintMaker &make) { make.edges().inset(EdgeInsets{10, 20, 30, 40}); });
    EXPECT_EQ(c.views[0]->geometry(), QRect(20, 10, 300 - 60, 200 - 40));
    // The root must be shown for the later resize to deliver the event that re-solves; this
    // attribute keeps it off screen.
    c.root.setAttribute(Qt::WA_DontShowOnScreen);
    c.root.show();
    c.root.resize(500, 400);  // resolved on resize
    EXPECT_EQ(c.views[0]->geometry(), QRect(20, 10, 500 - 60, 400 - 40));
}

// Only the centre is constrained, so width and height are left open and are filled from the
// label's `sizeHint`.
TEST(ConstraintLayoutTest, IntrinsicSizeFillsWhatConstraintsLeaveOpen)
{
    QWidget root;
    root.resize(300, 200);
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.show();
    auto *label = new QLabel(QStringLiteral("Hello there"), &root);
    label->show();
    snp(label).makeConstraints([&](ConstraintMaker &make) { make.center().equalToSuperview(); });
    const QSize hint = label->sizeHint();
    EXPECT_EQ(label->size(), hint);
    EXPECT_NEAR(label->geometry().center().x(), 150, 1);
    // A new text changes the intrinsic size: the layout request re-solves.
    label->setText(QStringLiteral("A much longer text than before"));
    // `setText` only posts a layout request, so events must be processed before the size reflects
    // the new hint.
    TestSupport::processEvents();
    EXPECT_EQ(label->size(), label->sizeHint());
    EXPECT_NEAR(label->geometry().center().x(), 150, 1);
}

// Every case starts from a 70×50 view centred in a 300×200 root. For example, `{40, 0}` gives the
// frame (130, 100, 40, 0), while `{-1, 30}` keeps width 70 and gives (115, 85, 70, 30).
TEST(ConstraintLayoutTest, AZeroSizeHintIsASizeAndOnlyANegativeOneIsNone)
{
    // A hint of 0 makes the view 0 wide or high; only a negative component means "no intrinsic
    // size", where the view keeps its current size.
    const struct
    {
        const char *name;
        QSize hint;
        QSize expected;
    } cases[] = {
        {"zero", {0, 0}, {0, 0}},
        {"zero width", {0, 30}, {0, 30}},
        {"zero height", {40, 0}, {40, 0}},
        {"one", {1, 1}, {1, 1}},
        {"none", {-1, -1}, {70, 50}},
        {"no width", {-1, 30}, {70, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        root.resize(300, 200);
        auto *v = new HintView(&root);
        v->hint = c.hint;
        v->resize(70, 50);
        snp(v).makeConstraints([](ConstraintMaker &make) { make.center().equalToSuperview(); });
        // This root is never shown, so the solve is run explicitly.
        ConstraintLayout::layout(&root);
        expectFrame(v, 150 - c.expected.width() / 2.0, 100 - c.expected.height() / 2.0, c.expected.width(),
                    c.expected.height());
        EXPECT_EQ(v->size(), c.expected);
    }
}

// `a` is at offset 5 from the left and top, takes half of the 300 width (150) and is 40 high. `b`
// starts 10 right of `a`'s right edge (155 + 10 = 165) and 8 below its bottom (45 + 8 = 53),
// copying `a`'s size.
TEST(ConstraintLayoutTest, SiblingsMultiplierAndUpdateRemake)
{
    Container c(2);
    QWidget *a = c.views[0];
    QWidget *b = c.views[1];
    snp(a).makeConstraints([&](ConstraintMaker &make) {
        make.left().top().equalToSuperview().offset(5);
        make.width().equalToSuperview().multipliedBy(0.5);
        make.height().equalTo(40);
    });
    snp(b).makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(a, LayoutAttribute::Right).offset(10);
        make.top().equalTo(a, LayoutAttribute::Bottom).offset(8);
        make.width().height().equalTo(a);
    });
    expectFrame(a, 5, 5, 150, 40);
    expectFrame(b, 165, 53, 150, 40);
    // `updateConstraints` matches the existing top-to-`a`.bottom constraint and only changes its
    // offset, so y becomes 45 + 20 = 65 and the count stays at left, top, width and height.
    snp(b).updateConstraints([&](ConstraintMaker &make) { make.top().equalTo(a, LayoutAttribute::Bottom).offset(20); });
    EXPECT_EQ(ConstraintLayout::constraintsOf(b).size(), 4u);  // constant replaced, nothing added
    expectFrame(b, 165, 65, 150, 40);
    // `remakeConstraints` discards all of `b`'s constraints first. Pinning right and bottom to the
    // 300×200 root with `a`'s 150×40 size puts the origin at (150, 160).
    snp(b).remakeConstraints([&](ConstraintMaker &make) {
        make.right().bottom().equalToSuperview();
        make.size().equalTo(a);
    });
    expectFrame(b, 150, 160, 150, 40);
    snp(b).removeConstraints();
    EXPECT_TRUE(ConstraintLayout::constraintsOf(b).empty());
}

// In these cases the later constraint loses. Width 50 conflicts with the earlier width 100, and
// left 0 plus right 300 would need width 300. Both are kept as constraints but left out of the
// solve.
TEST(ConstraintLayoutTest, ContradictionsAreDroppedAndUnrelatedViewsRefused)
{
    Container c(1);
    snp(c.views[0]).makeConstraints([](ConstraintMaker &make) {
        make.width().equalTo(100);
        make.width().equalTo(50);  // contradicts the first: dropped
        make.left().right().equalToSuperview();  // right contradicts width 100 on a 300 container
    });
    EXPECT_EQ(ConstraintLayout::droppedInLastSolve(&c.root), 2);  // width 50 and right
    EXPECT_EQ(c.views[0]->width(), 100);

    QWidget other;
    auto *stranger = new QWidget(&other);
    // `stranger` sits under a different root, so the constraint is refused at install. The four
    // stored constraints are the two widths, left and right, including the two dropped in the
    // solve.
    snp(c.views[0]).makeConstraints([&](ConstraintMaker &make) { make.top().equalTo(stranger); });
    EXPECT_EQ(ConstraintLayout::constraintsOf(c.views[0]).size(), 4u);  // the stranger's was refused
}

TEST(ConstraintArrayDSLTest, FixedSpacingRow)
{
    Container c(3);
    // The arguments are spacing 10, lead 20 and tail 30. The three widths share 300 − 20 − 30 −
    // 2×10 = 230, so each is 76.67 and the second view starts at 20 + 76.67 + 10 = 106.67.
    snp(c.views).distributeViewsAlong(ConstraintAxis::horizontal, 10, 20, 30);
    const double w = (300.0 - 20 - 30 - 20) / 3;
    expectFrame(c.views[0], 20, 0, w, 30);  // height: the view's own
    EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[1]).x(), 106.67, 0.01);
    EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[2]).x(), 193.33, 0.01);
    EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[2]).right(), 270, 0.01);
    EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[1]).width(), 76.67, 0.01);
}

TEST(ConstraintArrayDSLTest, FixedLengthRowAndColumn)
{
    Container c(3);
    // The arguments are item length 50, lead 10 and tail 10. The gaps share 300 − 20 − 150 = 130,
    // so each is 65 and the lefts are 10, 125 and 240. The 300-high column below yields the same
    // tops.
    snp(c.views).distributeViewsAlongFixedItemLength(ConstraintAxis::horizontal, 50, 10, 10);
    const double lefts[] = {10, 125, 240};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[size_t(i)]).x(), lefts[i], 0.01);
        EXPECT_NEAR(ConstraintLayout::solvedFrame(c.views[size_t(i)]).right(), lefts[i] + 50, 0.01);
    }
    Container col(3, {100, 300});
    snp(col.views).distributeViewsAlongFixedItemLength(ConstraintAxis::vertical, 50, 10, 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ConstraintLayout::solvedFrame(col.views[size_t(i)]).y(), lefts[i], 0.01);
}

TEST(ConstraintArrayDSLTest, FixedSizeGridOfFive)
{
    Container c(5, {300, 400});
    const EdgeInsets in{10, 20, 30, 40};
    // A grid of 60×50 cells, 2 per row, with insets top 10, left 20, bottom 30 and right 40.
    // Column 1 is pinned to the right inset, at 300 − 40 − 60 = 200, and the middle row's bottom
    // of 215 gives y 165.
    snp(c.views).distributeSudokuViews(60, 50, 2, in);
    // 3 rows: tops at 10, mid row bottom = 400*0.5 + (50+10)*0.5 - 30*0.5, last row bottom 370.
    expectFrame(c.views[0], 20, 10, 60, 50);
    expectFrame(c.views[1], 300 - 40 - 60, 10, 60, 50);
    expectFrame(c.views[2], 20, 200 + 30 - 15 - 50, 60, 50);
    expectFrame(c.views[3], 200, 165, 60, 50);
    // View 4: row 2, column 0: bottom = S.bottom - inset bottom, left = S.left + inset left.
    expectFrame(c.views[4], 20, 400 - 30 - 50, 60, 50);
    // One row: every view gets both top and bottom; the height is then contradicted unless it fits.
    Container one(2, {300, 70});
    // With a single row, top 10 and bottom 70 − 10 = 60 leave exactly the height of 50, so nothing
    // is contradicted.
    snp(one.views).distributeSudokuViews(60, 50, 3, EdgeInsets{10, 0, 10, 0});
    expectFrame(one.views[0], 0, 10, 60, 50);
}

TEST(ConstraintArrayDSLTest, FixedSpacingGrid)
{
    Container c(4, {220, 130});
    // The first argument is the vertical spacing (10) and the second the horizontal (20). Cells
    // are therefore placed at x 5 and 5 + 95 + 20 = 120, and at y 5 and 5 + 55 + 10 = 70.
    snp(c.views).distributeSudokuViewsFixedSpacing(10, 20, 2, EdgeInsets{5, 5, 5, 5});
    // Equal sizes: width (220 - 5 - 5 - 20) / 2 = 95, height (130 - 10 - 10) / 2 = 55.
    expectFrame(c.views[0], 5, 5, 95, 55);
    expectFrame(c.views[1], 120, 5, 95, 55);
    expectFrame(c.views[2], 5, 70, 95, 55);
    expectFrame(c.views[3], 120, 70, 95, 55);
}

// Each case is refused by the grid operations, and for all but "warp 0" by the row operations too.
// The refused cases are fewer than two views, views under different windows, no views, and zero
// views per row. Every call then leaves the views without constraints.
TEST(ConstraintArrayDSLTest, GuardsLeaveViewsUntouched)
{
    Container c(2);
    QWidget otherWindow;
    auto *stranger = new QWidget(&otherWindow);
    struct Case
    {
        const char *name;
        std::vector<QWidget *> views;
        int warp;
    };
    const Case cases[] = {
        {"one view", {c.views[0]}, 2},
        {"different windows", {c.views[0], stranger}, 2},
        {"empty", {}, 2},
        {"warp 0", {c.views[0], c.views[1]}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ConstraintArrayDSL dsl(k.views);
        dsl.distributeViewsAlong(ConstraintAxis::horizontal, 1, 2, 3);
        dsl.distributeViewsAlongFixedItemLength(ConstraintAxis::vertical, 1, 2, 3);
        dsl.distributeSudokuViews(10, 10, k.warp);
        dsl.distributeSudokuViewsFixedSpacing(1, 1, k.warp);
        if (std::string(k.name) == "warp 0") {
            // The two row operations do apply (lead; length and lead); the grids add nothing.
            EXPECT_EQ(ConstraintLayout::constraintsOf(c.views[0]).size(), 3u);
            // The constraints the row operations did add are removed here.
            snp(k.views).removeConstraints();
            continue;
        }
        for (QWidget *v : k.views)
            EXPECT_TRUE(ConstraintLayout::constraintsOf(v).empty());
    }
    // Preparing constraints on an empty list yields nothing, even though the block itself would
    // make one.
    EXPECT_TRUE(ConstraintArrayDSL({}).prepareConstraints([](ConstraintMaker &m) { m.left().equalTo(1); }).empty());
}

TEST(ConstraintArrayDSLTest, ForwardingRunsTheBlockPerViewAndAxisRawValues)
{
    Container c(3);
    int runs = 0;
    // The block runs once per view. Two attributes across three views give six prepared
    // constraints, grouped by view in list order, so index 2 is the first of view 1's. Preparing
    // does not install them.
    auto prepared = snp(c.views).prepareConstraints([&](ConstraintMaker &make) {
        ++runs;
        make.width().height().equalTo(30);
    });
    EXPECT_EQ(runs, 3);
    ASSERT_EQ(prepared.size(), 6u);
    EXPECT_EQ(prepared[2]->item, c.views[1]);
    EXPECT_FALSE(prepared[0]->installed);
    snp(c.views).makeConstraints([](ConstraintMaker &make) { make.width().equalTo(30); });
    for (QWidget *v : c.views)
        EXPECT_EQ(v->width(), 30);
    // Only raw values 0 and 1 name an axis; any other value yields an empty optional.
    EXPECT_EQ(constraintAxisFromRawValue(0), ConstraintAxis::horizontal);
    EXPECT_EQ(constraintAxisFromRawValue(1), ConstraintAxis::vertical);
    EXPECT_FALSE(constraintAxisFromRawValue(2).has_value());
}

TEST(ConstraintArrayDSLTest, CommonSuperview)
{
    QWidget root;
    auto *a = new QWidget(&root);
    auto *inner = new QWidget(a);
    auto *b = new QWidget(&root);
    EXPECT_EQ(ConstraintArrayDSL({a, b}).commonSuperviewOfViews(), &root);
    // When one view is an ancestor of the other, that ancestor itself is the common superview, not
    // its parent.
    EXPECT_EQ(ConstraintArrayDSL({a, inner}).commonSuperviewOfViews(), a);
    EXPECT_EQ(ConstraintArrayDSL({inner, b}).commonSuperviewOfViews(), &root);
}
