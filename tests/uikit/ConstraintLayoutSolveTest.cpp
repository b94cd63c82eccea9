// The solver's rules: contradictions dropped in installation order whatever the z-order, no size
// creep through rounding, the documented fallback order, and the fast (sparse, reused) elimination
// agreeing with a plain dense one on random layouts, across resizes and changes.

#include "TestSupport.h"

#include "uikit/ConstraintMaker.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

LayoutConstraintPtr make(QWidget *item, LayoutAttribute a, QWidget *to, LayoutAttribute toA, double m, double c)
{
    auto k = std::make_shared<LayoutConstraint>();
    k->item = item;
    k->attribute = a;
    k->toItem = to;
    k->hasToItem = to != nullptr;
    k->toAttribute = toA;
    k->multiplier = m;
    k->constant = c;
    return k;
}

struct Scene
{
    QWidget root;
    std::vector<QWidget *> kids;
    Scene(QSize size, std::vector<QRect> frames)
    {
        root.resize(size);
        for (const QRect &f : frames) {
            kids.push_back(new QWidget(&root));
            kids.back()->setGeometry(f);
        }
    }
    void show()
    {
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
    }
};

// The cases of the rules, one fixture each; every case checks its frames itself.
struct RuleCase
{
    const char *name;
    std::function<void()> run;
};

// Two children; child1.width = 80, then child0.width = child1.width, then child0.width = 120: the
// last contradicts the first two and is dropped, whichever child is on top.
void dropOrder(bool raiseFirst, bool raiseAfter)
{
    Scene s({300, 200}, {{0, 0, 10, 10}, {0, 20, 10, 10}});
    QWidget *c0 = s.kids[0], *c1 = s.kids[1];
    if (raiseFirst)
        c0->raise();
    ConstraintLayout::install(make(c1, LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute, 1, 80));
    ConstraintLayout::install(make(c0, LayoutAttribute::Width, c1, LayoutAttribute::Width, 1, 0));
    ConstraintLayout::install(make(c0, LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute, 1, 120));
    if (raiseAfter) {
        c0->raise();
        ConstraintLayout::layout(&s.root);
    }
    EXPECT_EQ(c0->width(), 80);
    EXPECT_EQ(c1->width(), 80);
    EXPECT_EQ(ConstraintLayout::droppedInLastSolve(&s.root), 1);
    // Changing a constant keeps the constraint's place: still dropped.
    ConstraintLayout::setConstant(ConstraintLayout::constraintsOf(c0).back(), 130);
    EXPECT_EQ(c0->width(), 80);
    // Reinstalled, the first constraint comes last: now it is the one dropped.
    const LayoutConstraintPtr first = ConstraintLayout::constraintsOf(c1).front();
    ConstraintLayout::uninstall(first);
    ConstraintLayout::install(first);
    EXPECT_EQ(c0->width(), 130);
    EXPECT_EQ(c1->width(), 130);
    EXPECT_EQ(ConstraintLayout::droppedInLastSolve(&s.root), 1);
}

// A view without a sizeHint whose frame crosses 0 on a half pixel keeps its size across resizes.
void noCreep()
{
    Scene s({101, 100}, {{0, 0, 60, 30}});
    s.show();
    QWidget *child = s.kids[0];
    snp(child).makeConstraints([&](ConstraintMaker &m) { m.right().equalTo(&s.root, LayoutAttribute::CenterX); });
    for (int i = 0; i < 10; ++i) {
        s.root.resize(102, 100);
        EXPECT_EQ(child->geometry(), QRect(-9, 0, 60, 30));
        s.root.resize(101, 100);
        EXPECT_EQ(child->geometry(), QRect(-9, 0, 60, 30));  // -9.5 .. 50.5 rounds to -9 .. 51
        EXPECT_DOUBLE_EQ(ConstraintLayout::solvedFrame(child).width(), 60.0);
    }
    // Edges round the same way on both sides of 0: the rounded width never depends on position.
    for (double x : {-20.5, -0.5, 0.5, 20.5}) {
        SCOPED_TRACE(x);
        ConstraintLayout::uninstallAll(child);
        child->setGeometry(0, 0, 61, 30);
        snp(child).makeConstraints([&](ConstraintMaker &m) {
            m.left().equalTo(x);
            m.width().equalTo(40);
        });
        EXPECT_EQ(child->width(), 40);
        EXPECT_EQ(child->x(), int(std::floor(x + 0.5)));
    }
}

// Sizes and positions left open are filled in the order of the views' first constraint, not their
// z-order: a.width = b.width (installed first, on a), then b.left = a.right + 10 (on b).
void underdetermined(bool bBelow)
{
    Scene s({300, 200}, {});
    auto *a = new QWidget;
    auto *b = new QWidget;
    for (QWidget *w : bBelow ? std::vector<QWidget *>{b, a} : std::vector<QWidget *>{a, b})
        w->setParent(&s.root);
    a->setGeometry(10, 10, 50, 20);
    b->setGeometry(100, 50, 70, 30);
    ConstraintLayout::installAll({make(a, LayoutAttribute::Width, b, LayoutAttribute::Width, 1, 0),
                                  make(b, LayoutAttribute::Left, a, LayoutAttribute::Right, 1, 10)});
    EXPECT_EQ(a->geometry(), QRect(10, 10, 50, 20));  // a's width, then a's left, fill what is open
    EXPECT_EQ(b->geometry(), QRect(70, 50, 50, 30));
}

// An edge that carries the solve's floating-point noise rounds as its exact value does: the rounded
// size does not depend on where the frame sits.
void noisyEdges()
{
    Scene s({400, 500}, {QRect(0, 0, 10, 10)});
    QWidget *child = s.kids[0];
    struct Edge
    {
        double position, size;
        int left, width;
    };
    const Edge edges[] = {
        {308.5, 49.999999999999964, 309, 50},  // 358.49999999999996 is 358.5: 50, not 49
        {0.5, 49.999999999999964, 1, 50},
        {0, 231.49999999999997, 0, 232},       // not 231
        {100.25, 20.5, 100, 21},               // away from half-way nothing changes
    };
    for (const Edge &e : edges) {
        SCOPED_TRACE(e.position);
        for (bool vertical : {false, true}) {
            ConstraintLayout::uninstallAll(child);
            snp(child).makeConstraints([&](ConstraintMaker &m) {
                (vertical ? m.top() : m.left()).equalTo(e.position);
                (vertical ? m.height() : m.width()).equalTo(e.size);
                (vertical ? m.left() : m.top()).equalTo(0.0);
                (vertical ? m.width() : m.height()).equalTo(10.0);
            });
            EXPECT_EQ(vertical ? child->y() : child->x(), e.left);
            EXPECT_EQ(vertical ? child->height() : child->width(), e.width);
        }
    }
}

TEST(ConstraintLayoutSolveTest, RuleCases)
{
    const RuleCase cases[] = {
        {"drop order", [] { dropOrder(false, false); }},
        {"drop order, child 0 raised before", [] { dropOrder(true, false); }},
        {"drop order, child 0 raised after", [] { dropOrder(false, true); }},
        {"ten resize round trips without creep", noCreep},
        {"underdetermined, a below b", [] { underdetermined(false); }},
        {"underdetermined, b below a", [] { underdetermined(true); }},
        {"edges with floating-point noise", noisyEdges},
    };
    for (const RuleCase &k : cases) {
        SCOPED_TRACE(k.name);
        k.run();
    }
}

// ---- the sparse elimination against a plain dense one, on random layouts ----

// The header's rule: snapped to 2^-20 px, then half-way values up.
int edge(double v) { return int(std::floor(std::round(v * 1048576.0) / 1048576.0 + 0.5)); }

QRectF currentFrame(const QWidget *v)
{
    const QRectF f = ConstraintLayout::solvedFrame(v);
    const QRect r(edge(f.x()), edge(f.y()), std::max(0, edge(f.x() + f.width()) - edge(f.x())),
                  std::max(0, edge(f.y() + f.height()) - edge(f.y())));
    return r == v->geometry() ? f : QRectF(v->geometry());
}

// Gauss-Jordan elimination on dense rows, in the header's order; what the solver did before it
// was made sparse, minus the z-order.
struct Reference
{
    std::vector<QRectF> frames;  // per view of the scene (unconstrained views: their current frame)
    int dropped = 0;
};

Reference referenceSolve(QWidget *root, const std::vector<QWidget *> &kids)
{
    std::vector<QWidget *> views;
    for (QWidget *k : kids)
        if (!ConstraintLayout::constraintsOf(k).empty())
            views.push_back(k);
    std::sort(views.begin(), views.end(), [](QWidget *a, QWidget *b) {
        return ConstraintLayout::constraintsOf(a).front()->sequence < ConstraintLayout::constraintsOf(b).front()->sequence;
    });
    const int n = int(views.size()) * 4;
    auto indexOf = [&](const QWidget *v) {
        return int(std::find(views.begin(), views.end(), v) - views.begin());
    };
    // coefficients over (x, y, w, h) per view, plus a constant
    auto form = [&](const QWidget *v, LayoutAttribute a, std::vector<double> &coef, double m, double &constant) {
        double px = 0, pw = 0, py = 0, ph = 0;
        switch (a) {
        case LayoutAttribute::Left: px = 1; break;
        case LayoutAttribute::Right: px = 1, pw = 1; break;
        case LayoutAttribute::Top: py = 1; break;
        case LayoutAttribute::Bottom: py = 1, ph = 1; break;
        case LayoutAttribute::Width: pw = 1; break;
        case LayoutAttribute::Height: ph = 1; break;
        case LayoutAttribute::CenterX: px = 1, pw = 0.5; break;
        case LayoutAttribute::CenterY: py = 1, ph = 0.5; break;
        default: break;
        }
        const int i = indexOf(v);
        if (i < int(views.size())) {
            coef[size_t(4 * i)] += m * px;
            coef[size_t(4 * i + 1)] += m * py;
            coef[size_t(4 * i + 2)] += m * pw;
            coef[size_t(4 * i + 3)] += m * ph;
            return;
        }
        const QRectF g = v == root ? QRectF(0, 0, root->width(), root->height()) : currentFrame(v);
        constant += m * (px * g.x() + py * g.y() + pw * g.width() + ph * g.height());
    };
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<int> pivots;
    auto add = [&](std::vector<double> coef, double b) -> int {  // 0 accepted, 1 redundant, 2 conflict
        for (size_t r = 0; r < rows.size(); ++r) {
            const double f = coef[size_t(pivots[r])];
            if (f != 0.0) {
                for (int j = 0; j < n; ++j)
                    coef[size_t(j)] -= f * rows[r][size_t(j)];
                b -= f * rhs[r];
            }
        }
        int pivot = -1;
        double best = 1e-9;
        for (int j = 0; j < n; ++j)
            if (std::fabs(coef[size_t(j)]) > best)
                best = std::fabs(coef[size_t(j)]), pivot = j;
        if (pivot < 0)
            return std::fabs(b) > 1e-6 ? 2 : 1;
        const double p = coef[size_t(pivot)];
        for (double &v : coef)
            v /= p;
        b /= p;
        for (size_t r = 0; r < rows.size(); ++r) {
            const double f = rows[r][size_t(pivot)];
            if (f != 0.0) {
                for (int j = 0; j < n; ++j)
                    rows[r][size_t(j)] -= f * coef[size_t(j)];
                rhs[r] -= f * b;
            }
        }
        rows.push_back(coef);
        rhs.push_back(b);
        pivots.push_back(pivot);
        return 0;
    };
    std::vector<LayoutConstraintPtr> all;
    for (QWidget *v : views)
        for (const auto &c : ConstraintLayout::constraintsOf(v))
            all.push_back(c);
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->sequence < b->sequence; });
    Reference out;
    for (const auto &c : all) {
        std::vector<double> coef(size_t(n), 0.0);
        double constant = 0;  // sum of constant parts, lhs minus rhs
        form(c->item, c->attribute, coef, 1.0, constant);
        if (c->hasToItem)
            form(c->toItem, c->toAttribute, coef, -c->multiplier, constant);
        if (add(coef, c->constant - constant) == 2)
            ++out.dropped;
    }
    for (size_t i = 0; i < views.size(); ++i) {
        const QRectF g = currentFrame(views[i]);
        for (int k : {2, 3}) {
            std::vector<double> coef(size_t(n), 0.0);
            coef[4 * i + size_t(k)] = 1;
            add(coef, k == 2 ? g.width() : g.height());
        }
    }
    for (size_t i = 0; i < views.size(); ++i) {
        const QRectF g = currentFrame(views[i]);
        for (int k : {0, 1}) {
            std::vector<double> coef(size_t(n), 0.0);
            coef[4 * i + size_t(k)] = 1;
            add(coef, k == 0 ? g.x() : g.y());
        }
    }
    std::vector<double> x(size_t(n), 0.0);
    for (size_t r = 0; r < rows.size(); ++r)
        x[size_t(pivots[r])] = rhs[r];
    for (QWidget *k : kids) {
        const int i = indexOf(k);
        out.frames.push_back(i < int(views.size())
                                 ? QRectF(x[size_t(4 * i)], x[size_t(4 * i + 1)], x[size_t(4 * i + 2)], x[size_t(4 * i + 3)])
                                 : currentFrame(k));
    }
    return out;
}

void expectSame(const Reference &ref, const std::vector<QWidget *> &kids, QWidget *root)
{
    EXPECT_EQ(ConstraintLayout::droppedInLastSolve(root), ref.dropped);
    for (size_t i = 0; i < kids.size(); ++i) {
        const QRectF got = ConstraintLayout::solvedFrame(kids[i]);
        const QRectF want = ref.frames[i];
        const double tol = 1e-6 * std::max({1.0, std::fabs(want.x()), std::fabs(want.right()), std::fabs(want.y()),
                                            std::fabs(want.bottom())});
        EXPECT_NEAR(got.x(), want.x(), tol) << "view " << i;
        EXPECT_NEAR(got.y(), want.y(), tol) << "view " << i;
        EXPECT_NEAR(got.width(), want.width(), tol) << "view " << i;
        EXPECT_NEAR(got.height(), want.height(), tol) << "view " << i;
    }
}

TEST(ConstraintLayoutSolveTest, SparseEliminationAgreesWithDenseOnRandomLayouts)
{
    std::mt19937 rng(20);
    auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const LayoutAttribute attrs[] = {LayoutAttribute::Left,  LayoutAttribute::Right,   LayoutAttribute::Top,
                                     LayoutAttribute::Bottom, LayoutAttribute::Width,  LayoutAttribute::Height,
                                     LayoutAttribute::CenterX, LayoutAttribute::CenterY};
    const bool horizontal[] = {true, true, false, false, true, false, true, false};
    const double multipliers[] = {1, 1, 1, 0.5, 2, -1};
    for (int trial = 0; trial < 500; ++trial) {
        SCOPED_TRACE(trial);
        const int count = 2 + pick(12);
        std::vector<QRect> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(QRect(pick(200), pick(200), 1 + pick(100), 1 + pick(100)));
        Scene s({200 + pick(200), 100 + pick(200)}, frames);
        std::vector<LayoutConstraintPtr> cs;
        const int constraints = pick(4 * count + 1);
        for (int j = 0; j < constraints; ++j) {
            QWidget *item = s.kids[size_t(pick(count))];
            const int a = pick(8);
            const int target = pick(10);
            QWidget *to = nullptr;
            int b = a;
            if (target < 3)
                to = &s.root;
            else if (target < 9)
                to = s.kids[size_t(pick(count))];
            if (to) {
                // mostly the same axis; now and then a width tied to a height
                do
                    b = pick(8);
                while (horizontal[b] != horizontal[a] && pick(10) != 0);
            }
            const double m = to ? multipliers[pick(6)] : 1.0;
            cs.push_back(make(item, attrs[a], to, to ? attrs[b] : LayoutAttribute::NotAnAttribute, m, pick(81) - 40));
        }
        // Installed in two batches, z-order shuffled in between.
        const size_t half = cs.size() / 2;
        Reference ref;
        ConstraintLayout::installAll({cs.begin(), cs.begin() + long(half)});
        s.kids[size_t(pick(count))]->raise();
        ConstraintLayout::layout(&s.root);
        ref = referenceSolve(&s.root, s.kids);
        ConstraintLayout::layout(&s.root);
        expectSame(ref, s.kids, &s.root);
        ConstraintLayout::installAll({cs.begin() + long(half), cs.end()});
        for (int step = 0; step < 3; ++step) {
            // Resizes (the elimination is replayed) and constant changes.
            s.root.resize(s.root.width() + pick(21) - 10, s.root.height() + pick(21) - 10);
            if (!cs.empty() && pick(2))
                cs[size_t(pick(int(cs.size())))]->constant = pick(81) - 40;
            ref = referenceSolve(&s.root, s.kids);
            ConstraintLayout::layout(&s.root);
            expectSame(ref, s.kids, &s.root);
        }
        if (!cs.empty()) {
            // One constraint taken out: a new structure.
            ConstraintLayout::uninstall(cs[size_t(pick(int(cs.size())))]);
            ref = referenceSolve(&s.root, s.kids);
            ConstraintLayout::layout(&s.root);
            expectSame(ref, s.kids, &s.root);
        }
        if (HasFailure()) {
            for (const auto &c : cs)
                ADD_FAILURE() << "view " << (std::find(s.kids.begin(), s.kids.end(), c->item) - s.kids.begin()) << " attr "
                              << int(c->attribute) << " = "
                              << (c->toItem == &s.root ? -1 : int(std::find(s.kids.begin(), s.kids.end(), c->toItem.data()) - s.kids.begin()))
                              << " attr " << int(c->toAttribute) << " * " << c->multiplier << " + " << c->constant
                              << " seq " << c->sequence << " installed " << c->installed;
            return;
        }
    }
}

}  // namespace
