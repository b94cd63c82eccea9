#include "uikit/ConstraintLayout.h"

#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QEvent>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace {

struct SolveCache;

const char kSetName[] = "trv_constraintSet";
const char kWatcherName[] = "trv_constraintContainer";

// The constraints installed on one view; a child object of that view, so it goes with it.
class ConstraintSet : public QObject
{
public:
    explicit ConstraintSet(QWidget *view) : QObject(view), m_view(view)
    {
        setObjectName(QLatin1String(kSetName));
        view->installEventFilter(this);
    }

    std::vector<LayoutConstraintPtr> constraints;
    QRectF solved;
    bool hasSolved = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::ParentChange && m_view->parentWidget())
            ConstraintLayout::layout(m_view->parentWidget());
        return false;
    }

private:
    QWidget *m_view;
};

// Watches a superview whose children carry constraints: resizes and layout requests re-solve.
class ContainerWatcher : public QObject
{
public:
    explicit ContainerWatcher(QWidget *container) : QObject(container), m_container(container)
    {
        setObjectName(QLatin1String(kWatcherName));
        container->installEventFilter(this);
    }

    bool solving = false;
    int dropped = 0;
    std::shared_ptr<SolveCache> cache;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_container && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            ConstraintLayout::layout(m_container);
        return false;
    }

private:
    QWidget *m_container;
};

ConstraintSet *setOf(const QWidget *view, bool create)
{
    if (!view)
        return nullptr;
    auto *s = view->findChild<ConstraintSet *>(QLatin1String(kSetName), Qt::FindDirectChildrenOnly);
    if (!s && create)
        s = new ConstraintSet(const_cast<QWidget *>(view));
    return s;
}

ContainerWatcher *watcherOf(QWidget *container, bool create)
{
    if (!container)
        return nullptr;
    auto *w = container->findChild<ContainerWatcher *>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
    if (!w && create)
        w = new ContainerWatcher(container);
    return w;
}

// The next installation sequence number (process-wide, so constraints of different views and of
// views moved between containers keep one order).
struct InstallCounter
{
    quint64 next = 1;
};

quint64 nextSequence()
{
    static SingletonHolder<InstallCounter> holder;
    return holder.get().next++;
}

// One side of an equality: up to two unknowns plus a constant.
struct Form
{
    int count = 0;
    int var[2] = {0, 0};
    double coef[2] = {0.0, 0.0};
    double constant = 0.0;
    bool valid = true;
};

Form rectForm(double x, double y, double w, double h, LayoutAttribute a)
{
    Form f;
    switch (a) {
    case LayoutAttribute::Left: f.constant = x; break;
    case LayoutAttribute::Right: f.constant = x + w; break;
    case LayoutAttribute::Top: f.constant = y; break;
    case LayoutAttribute::Bottom: f.constant = y + h; break;
    case LayoutAttribute::Width: f.constant = w; break;
    case LayoutAttribute::Height: f.constant = h; break;
    case LayoutAttribute::CenterX: f.constant = x + w / 2.0; break;
    case LayoutAttribute::CenterY: f.constant = y + h / 2.0; break;
    case LayoutAttribute::NotAnAttribute: f.valid = false; break;
    }
    return f;
}

// The unknowns of view `index` among `count`: the horizontal ones (x, width) first, then the
// vertical ones (y, height), so the two axes occupy separate ranges.
int varX(int index) { return 2 * index; }
int varW(int index) { return 2 * index + 1; }
int varY(int index, int count) { return 2 * count + 2 * index; }
int varH(int index, int count) { return 2 * count + 2 * index + 1; }

Form varForm(int index, int count, LayoutAttribute a)
{
    Form f;
    auto set = [&f](int pos, double pc, int size, double sc) {
        f.count = 0;
        if (pc != 0.0) {
            f.var[f.count] = pos;
            f.coef[f.count++] = pc;
        }
        if (sc != 0.0) {
            f.var[f.count] = size;
            f.coef[f.count++] = sc;
        }
    };
    const int x = varX(index), w = varW(index), y = varY(index, count), h = varH(index, count);
    switch (a) {
    case LayoutAttribute::Left: set(x, 1.0, w, 0.0); break;
    case LayoutAttribute::Right: set(x, 1.0, w, 1.0); break;
    case LayoutAttribute::Top: set(y, 1.0, h, 0.0); break;
    case LayoutAttribute::Bottom: set(y, 1.0, h, 1.0); break;
    case LayoutAttribute::Width: set(x, 0.0, w, 1.0); break;
    case LayoutAttribute::Height: set(y, 0.0, h, 1.0); break;
    case LayoutAttribute::CenterX: set(x, 1.0, w, 0.5); break;
    case LayoutAttribute::CenterY: set(y, 1.0, h, 0.5); break;
    case LayoutAttribute::NotAnAttribute: f.valid = false; break;
    }
    return f;
}

struct Term
{
    int var;
    double coef;
    bool operator==(const Term &o) const { return var == o.var && coef == o.coef; }
};

// The linear system of one solve: rows sum(coef * var) = rhs, in priority order. Its structure
// (everything but the right-hand sides) decides which rows are kept and how they are eliminated.
struct System
{
    int vars = 0;
    std::vector<int> start{0};       // row r's terms are terms[start[r] .. start[r + 1])
    std::vector<Term> terms;
    std::vector<char> isConstraint;  // 1: an installed constraint; 0: a fallback
    std::vector<double> rhs;

    int rows() const { return int(isConstraint.size()); }
    void addRow(bool constraint, double value)
    {
        start.push_back(int(terms.size()));
        isConstraint.push_back(constraint ? 1 : 0);
        rhs.push_back(value);
    }
    bool sameStructure(const System &o) const
    {
        return vars == o.vars && isConstraint == o.isConstraint && start == o.start && terms == o.terms;
    }
};

// A sparse, incremental elimination of a System's rows in order. Each accepted row is reduced by
// every earlier accepted row whose pivot it contains, then gets a pivot of its own; a row reduced
// to nothing is redundant or, when its right-hand side is left non-zero, contradictory. Only the
// right-hand side steps are recorded, so the same structure can be solved again for other
// right-hand sides by replaying them (no search, no fill-in).
class Elimination
{
public:
    /// Eliminates `sys` from scratch; returns the number of contradictory constraint rows.
    int factor(const System &sys)
    {
        const int n = sys.vars;
        const int m = sys.rows();
        m_vars = n;
        m_rows = m;
        m_steps.clear();
        m_stepStart.assign(size_t(m) + 1, 0);
        m_acceptedAs.assign(size_t(m), -1);
        m_pivotScale.clear();
        m_pivot.clear();
        m_accStart.assign(1, 0);
        m_accTerms.clear();
        m_rowRhs.clear();
        m_isConstraint = sys.isConstraint;

        std::vector<int> pivotRowOf(size_t(n), -1);
        std::vector<double> acc(size_t(n), 0.0);
        std::vector<char> touched(size_t(n), 0);
        std::vector<char> queued(size_t(n), 0);
        std::vector<int> touchedList;
        // How many rows mention each unknown: the rows still to come and the accepted rows (where
        // it is not the pivot). A pivot that few rows mention causes little fill-in: later rows
        // that hold it are reduced by its row, and accepted rows that hold it chain to it.
        std::vector<int> later(size_t(n), 0);
        for (const Term &t : sys.terms)
            ++later[size_t(t.var)];
        std::priority_queue<int, std::vector<int>, std::greater<int>> queue;

        int dropped = 0;
        for (int r = 0; r < m; ++r) {
            touchedList.clear();
            double value = sys.rhs[size_t(r)];
            for (int i = sys.start[size_t(r)]; i < sys.start[size_t(r) + 1]; ++i) {
                const Term &t = sys.terms[size_t(i)];
                --later[size_t(t.var)];
                if (!touched[size_t(t.var)]) {
                    touched[size_t(t.var)] = 1;
                    touchedList.push_back(t.var);
                    acc[size_t(t.var)] = 0.0;
                }
                acc[size_t(t.var)] += t.coef;
                if (pivotRowOf[size_t(t.var)] >= 0 && !queued[size_t(t.var)]) {
                    queued[size_t(t.var)] = 1;
                    queue.push(pivotRowOf[size_t(t.var)]);
                }
            }
            // Reduce by earlier accepted rows, oldest first: an accepted row holds no pivot of a
            // row accepted before it, so each is used at most once.
            while (!queue.empty()) {
                const int k = queue.top();
                queue.pop();
                const int p = m_pivot[size_t(k)];
                queued[size_t(p)] = 0;
                const double f = acc[size_t(p)];
                acc[size_t(p)] = 0.0;
                if (f == 0.0)
                    continue;
                m_steps.push_back({k, f});
                value -= f * m_rowRhs[size_t(k)];
                for (int i = m_accStart[size_t(k)]; i < m_accStart[size_t(k) + 1]; ++i) {
                    const Term &t = m_accTerms[size_t(i)];
                    if (!touched[size_t(t.var)]) {
                        touched[size_t(t.var)] = 1;
                        touchedList.push_back(t.var);
                        acc[size_t(t.var)] = 0.0;
                    }
                    acc[size_t(t.var)] -= f * t.coef;
                    if (pivotRowOf[size_t(t.var)] >= 0 && !queued[size_t(t.var)]) {
                        queued[size_t(t.var)] = 1;
                        queue.push(pivotRowOf[size_t(t.var)]);
                    }
                }
                acc[size_t(p)] = 0.0;
            }
            m_stepStart[size_t(r) + 1] = int(m_steps.size());

            // The pivot: among the entries not much smaller than the largest, the unknown that the
            // fewest rows mention (then the lowest index, so the choice is deterministic).
            double largest = 0.0;
            for (int v : touchedList)
                if (pivotRowOf[size_t(v)] < 0)
                    largest = std::max(largest, std::fabs(acc[size_t(v)]));
            int pivot = -1;
            if (largest > kZero) {
                for (int v : touchedList) {
                    if (pivotRowOf[size_t(v)] >= 0 || std::fabs(acc[size_t(v)]) < 0.1 * largest)
                        continue;
                    if (pivot < 0 || later[size_t(v)] < later[size_t(pivot)]
                        || (later[size_t(v)] == later[size_t(pivot)] && v < pivot))
                        pivot = v;
                }
            }
            if (pivot < 0) {
                if (sys.isConstraint[size_t(r)] && std::fabs(value) > kConflict)
                    ++dropped;
            } else {
                const double scale = acc[size_t(pivot)];
                const int k = int(m_pivot.size());
                m_acceptedAs[size_t(r)] = k;
                m_pivot.push_back(pivot);
                m_pivotScale.push_back(scale);
                m_rowRhs.push_back(value / scale);
                for (int v : touchedList) {
                    if (v == pivot || pivotRowOf[size_t(v)] >= 0 || std::fabs(acc[size_t(v)]) <= kNoise * largest)
                        continue;
                    m_accTerms.push_back({v, acc[size_t(v)] / scale});
                    ++later[size_t(v)];
                }
                m_accStart.push_back(int(m_accTerms.size()));
                pivotRowOf[size_t(pivot)] = k;
            }
            for (int v : touchedList) {
                touched[size_t(v)] = 0;
                acc[size_t(v)] = 0.0;
            }
        }
        return dropped;
    }

    /// Solves again for the right-hand sides of `sys`, whose structure is the factored one;
    /// returns the number of contradictory constraint rows.
    int replay(const System &sys)
    {
        int dropped = 0;
        for (int r = 0; r < m_rows; ++r) {
            double value = sys.rhs[size_t(r)];
            for (int i = m_stepStart[size_t(r)]; i < m_stepStart[size_t(r) + 1]; ++i)
                value -= m_steps[size_t(i)].factor * m_rowRhs[size_t(m_steps[size_t(i)].row)];
            const int k = m_acceptedAs[size_t(r)];
            if (k >= 0)
                m_rowRhs[size_t(k)] = value / m_pivotScale[size_t(k)];
            else if (m_isConstraint[size_t(r)] && std::fabs(value) > kConflict)
                ++dropped;
        }
        return dropped;
    }

    /// The unknowns, by back-substitution (an accepted row holds, besides its pivot, only pivots of
    /// later rows and unknowns nothing fixed, which are 0).
    std::vector<double> solution() const
    {
        std::vector<double> x(size_t(m_vars), 0.0);
        for (int k = int(m_pivot.size()) - 1; k >= 0; --k) {
            double v = m_rowRhs[size_t(k)];
            for (int i = m_accStart[size_t(k)]; i < m_accStart[size_t(k) + 1]; ++i)
                v -= m_accTerms[size_t(i)].coef * x[size_t(m_accTerms[size_t(i)].var)];
            x[size_t(m_pivot[size_t(k)])] = v;
        }
        return x;
    }

private:
    static constexpr double kZero = 1e-9;      // a coefficient this small is no coefficient
    static constexpr double kNoise = 1e-12;    // relative size of rounding noise left by a reduction
    static constexpr double kConflict = 1e-6;  // a right-hand side this far from 0 is a contradiction

    struct Step
    {
        int row;  // accepted row subtracted
        double factor;
    };
    int m_vars = 0;
    int m_rows = 0;
    std::vector<Step> m_steps;
    std::vector<int> m_stepStart;   // per system row: its steps
    std::vector<int> m_acceptedAs;  // per system row: its accepted row, or -1
    std::vector<char> m_isConstraint;
    std::vector<int> m_pivot;       // per accepted row
    std::vector<double> m_pivotScale;
    std::vector<double> m_rowRhs;
    std::vector<int> m_accStart{0};
    std::vector<Term> m_accTerms;   // per accepted row, normalised so its pivot's coefficient is 1
};

// The last system a container solved and its elimination, reused while the structure holds.
struct SolveCache
{
    System system;
    Elimination elimination;
    bool valid = false;
};

// Rounds an edge to whole pixels, half-way values upwards on both sides of 0, so a frame's rounded
// size never depends on where it sits. The value is first snapped to a grid of 2^-20 px: a
// reduction leaves noise of about 1e-14 (308.5 + 49.999999999999964 is 358.49999999999996), which
// must not decide a half-way rounding (the frame would be 49 high at y 308.5 and 50 elsewhere).
// Absurd values (a runaway multiplier) are held in range.
int edge(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double kGrid = 1 << 20;
    const double snapped = std::round(qBound(-1e7, v, 1e7) * kGrid) / kGrid;
    return int(std::floor(snapped + 0.5));
}

QRect roundedFrame(const QRectF &f)
{
    const int left = edge(f.x()), top = edge(f.y());
    return QRect(left, top, qMax(0, edge(f.x() + f.width()) - left), qMax(0, edge(f.y() + f.height()) - top));
}

}  // namespace

bool LayoutConstraint::sameRelation(const LayoutConstraint &o) const
{
    return item == o.item && attribute == o.attribute && toItem == o.toItem && toAttribute == o.toAttribute
        && hasToItem == o.hasToItem && multiplier == o.multiplier;
}

bool ConstraintLayout::relatable(const QWidget *item, const QWidget *toItem)
{
    if (!item)
        return false;
    if (!toItem || toItem == item)
        return true;
    if (toItem->isAncestorOf(item))
        return true;
    return item->parentWidget() && toItem->parentWidget() == item->parentWidget();
}

namespace {
bool installOne(const LayoutConstraintPtr &c)
{
    if (!c || !c->item || c->attribute == LayoutAttribute::NotAnAttribute || c->installed)
        return false;
    if (c->hasToItem && (!c->toItem || c->toAttribute == LayoutAttribute::NotAnAttribute))
        return false;
    if (!ConstraintLayout::relatable(c->item, c->toItem))
        return false;
    ConstraintSet *s = setOf(c->item, true);
    s->constraints.push_back(c);
    c->installed = true;
    c->sequence = nextSequence();
    return true;
}
}  // namespace

bool ConstraintLayout::install(const LayoutConstraintPtr &c)
{
    if (!installOne(c))
        return false;
    if (QWidget *p = c->item->parentWidget())
        layout(p);
    return true;
}

int ConstraintLayout::installAll(const std::vector<LayoutConstraintPtr> &cs)
{
    int count = 0;
    std::vector<QPointer<QWidget>> parents;
    for (const auto &c : cs) {
        if (!installOne(c))
            continue;
        ++count;
        QWidget *p = c->item->parentWidget();
        if (p && std::find(parents.begin(), parents.end(), p) == parents.end())
            parents.push_back(p);
    }
    for (const auto &p : parents)
        if (p)
            layout(p);
    return count;
}

void ConstraintLayout::uninstall(const LayoutConstraintPtr &c)
{
    if (!c || !c->installed)
        return;
    c->installed = false;
    if (ConstraintSet *s = setOf(c->item, false)) {
        auto &v = s->constraints;
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
    }
    if (c->item && c->item->parentWidget())
        layout(c->item->parentWidget());
}

void ConstraintLayout::uninstallAll(QWidget *view)
{
    ConstraintSet *s = setOf(view, false);
    if (!s || s->constraints.empty())
        return;
    for (auto &c : s->constraints)
        c->installed = false;
    s->constraints.clear();
    if (view->parentWidget())
        layout(view->parentWidget());
}

std::vector<LayoutConstraintPtr> ConstraintLayout::constraintsOf(const QWidget *view)
{
    ConstraintSet *s = setOf(view, false);
    return s ? s->constraints : std::vector<LayoutConstraintPtr>{};
}

void ConstraintLayout::setConstant(const LayoutConstraintPtr &c, double constant)
{
    if (!c)
        return;
    c->constant = constant;
    if (c->installed && c->item && c->item->parentWidget())
        layout(c->item->parentWidget());
}

namespace {
// The solved frame while the widget still sits where the solve put it; otherwise (moved by hand)
// its actual geometry.
QRectF currentFrame(const QWidget *v)
{
    const QRectF solved = ConstraintLayout::solvedFrame(v);
    return roundedFrame(solved) == v->geometry() ? solved : QRectF(v->geometry());
}
}  // namespace

QRectF ConstraintLayout::solvedFrame(const QWidget *view)
{
    ConstraintSet *s = setOf(view, false);
    if (s && s->hasSolved)
        return s->solved;
    return view ? QRectF(view->geometry()) : QRectF();
}

int ConstraintLayout::droppedInLastSolve(const QWidget *container)
{
    ContainerWatcher *w = watcherOf(const_cast<QWidget *>(container), false);
    return w ? w->dropped : 0;
}

void ConstraintLayout::layout(QWidget *container)
{
    if (!container)
        return;
    // The constrained children, in the order of their earliest installed constraint.
    struct Child
    {
        QWidget *view;
        ConstraintSet *set;
    };
    std::vector<Child> children;
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        ConstraintSet *s = setOf(w, false);
        if (s && !s->constraints.empty())
            children.push_back({w, s});
    }
    if (children.empty()) {
        if (ContainerWatcher *w = watcherOf(container, false))
            w->dropped = 0;  // nothing left to contradict
        return;
    }
    ContainerWatcher *watcher = watcherOf(container, true);
    if (watcher->solving)
        return;
    watcher->solving = true;
    std::sort(children.begin(), children.end(), [](const Child &a, const Child &b) {
        return a.set->constraints.front()->sequence < b.set->constraints.front()->sequence;
    });
    const int count = int(children.size());
    QHash<const QWidget *, int> index;
    index.reserve(count);
    for (int i = 0; i < count; ++i)
        index.insert(children[size_t(i)].view, i);

    const double W = container->width();
    const double H = container->height();
    auto formOf = [&](const QWidget *v, LayoutAttribute a) -> Form {
        if (v == container)
            return rectForm(0, 0, W, H, a);
        auto it = index.constFind(v);
        if (it != index.constEnd())
            return varForm(it.value(), count, a);
        if (v && v->isAncestorOf(container)) {
            const QPoint tl = container->mapFrom(const_cast<QWidget *>(v), QPoint(0, 0));
            return rectForm(tl.x(), tl.y(), v->width(), v->height(), a);
        }
        if (v && v->parentWidget() == container) {
            const QRectF g = currentFrame(v);
            return rectForm(g.x(), g.y(), g.width(), g.height(), a);
        }
        Form bad;
        bad.valid = false;
        return bad;
    };

    // Every constraint of the children, in installation order.
    std::vector<const LayoutConstraint *> constraints;
    for (const Child &c : children)
        for (const LayoutConstraintPtr &k : c.set->constraints)
            constraints.push_back(k.get());
    std::sort(constraints.begin(), constraints.end(),
              [](const LayoutConstraint *a, const LayoutConstraint *b) { return a->sequence < b->sequence; });

    System sys;
    sys.vars = 4 * count;
    sys.terms.reserve(constraints.size() * 3 + size_t(sys.vars));
    for (const LayoutConstraint *c : constraints) {
        const Form lhs = formOf(c->item, c->attribute);
        Form rhs;
        if (c->hasToItem) {
            if (!c->toItem)
                continue;  // the other view is gone: the constraint no longer applies
            rhs = formOf(c->toItem, c->toAttribute);
        }
        if (!lhs.valid || !rhs.valid)
            continue;
        // lhs - multiplier * rhs = constant + multiplier * rhs.constant - lhs.constant
        const size_t first = sys.terms.size();
        auto put = [&sys, first](int var, double coef) {
            for (size_t i = first; i < sys.terms.size(); ++i)
                if (sys.terms[i].var == var) {
                    sys.terms[i].coef += coef;
                    return;
                }
            sys.terms.push_back({var, coef});
        };
        for (int i = 0; i < lhs.count; ++i)
            put(lhs.var[i], lhs.coef[i]);
        for (int i = 0; i < rhs.count; ++i)
            put(rhs.var[i], -c->multiplier * rhs.coef[i]);
        sys.terms.erase(std::remove_if(sys.terms.begin() + long(first), sys.terms.end(),
                                       [](const Term &t) { return t.coef == 0.0; }),
                        sys.terms.end());
        sys.addRow(true, c->constant + c->multiplier * rhs.constant - lhs.constant);
    }
    // What the equalities leave open: sizes first, then positions (see the header).
    std::vector<QRectF> current(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QWidget *v = children[size_t(i)].view;
        current[size_t(i)] = currentFrame(v);
        const QSize hint = v->sizeHint();
        sys.terms.push_back({varW(i), 1.0});
        sys.addRow(false, hint.width() >= 0 ? double(hint.width()) : current[size_t(i)].width());
        sys.terms.push_back({varH(i, count), 1.0});
        sys.addRow(false, hint.height() >= 0 ? double(hint.height()) : current[size_t(i)].height());
    }
    for (int i = 0; i < count; ++i) {
        sys.terms.push_back({varX(i), 1.0});
        sys.addRow(false, current[size_t(i)].x());
        sys.terms.push_back({varY(i, count), 1.0});
        sys.addRow(false, current[size_t(i)].y());
    }

    // Only the right-hand sides changed (a resize, a new constant, a new fallback value): replay.
    if (!watcher->cache)
        watcher->cache = std::make_shared<SolveCache>();
    SolveCache &cache = *watcher->cache;
    int dropped;
    if (cache.valid && cache.system.sameStructure(sys)) {
        dropped = cache.elimination.replay(sys);
    } else {
        dropped = cache.elimination.factor(sys);
        cache.system = std::move(sys);
        cache.valid = true;
    }
    const std::vector<double> x = cache.elimination.solution();
    watcher->dropped = dropped;
    if (dropped > 0)
        TRVLogs::logLevelError(QStringLiteral("constraint layout of %1 dropped %2 contradictory constraint(s)")
                                   .arg(container->metaObject()->className())
                                   .arg(dropped),
                               TRVLogs::TagError);
    for (int i = 0; i < count; ++i) {
        const QRectF f(x[size_t(varX(i))], x[size_t(varY(i, count))], x[size_t(varW(i))], x[size_t(varH(i, count))]);
        ConstraintSet *s = children[size_t(i)].set;
        s->solved = f;
        s->hasSolved = true;
        const QRect r = roundedFrame(f);
        if (children[size_t(i)].view->geometry() != r)
            children[size_t(i)].view->setGeometry(r);
    }
    watcher->solving = false;
}
