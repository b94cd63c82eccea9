#include "uikit/ConstraintLayout.h"

#include "platform/TRVLogs.h"

#include <QEvent>
#include <QHash>

#include <cmath>

namespace {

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

// A linear form sum(coef * var) + constant.
struct Linear
{
    std::vector<std::pair<int, double>> terms;
    double constant = 0.0;
    bool valid = true;
};

Linear rectForm(double x, double y, double w, double h, LayoutAttribute a)
{
    Linear f;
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

Linear varForm(int index, LayoutAttribute a)
{
    const int x = 4 * index, y = x + 1, w = x + 2, h = x + 3;
    Linear f;
    switch (a) {
    case LayoutAttribute::Left: f.terms = {{x, 1.0}}; break;
    case LayoutAttribute::Right: f.terms = {{x, 1.0}, {w, 1.0}}; break;
    case LayoutAttribute::Top: f.terms = {{y, 1.0}}; break;
    case LayoutAttribute::Bottom: f.terms = {{y, 1.0}, {h, 1.0}}; break;
    case LayoutAttribute::Width: f.terms = {{w, 1.0}}; break;
    case LayoutAttribute::Height: f.terms = {{h, 1.0}}; break;
    case LayoutAttribute::CenterX: f.terms = {{x, 1.0}, {w, 0.5}}; break;
    case LayoutAttribute::CenterY: f.terms = {{y, 1.0}, {h, 0.5}}; break;
    case LayoutAttribute::NotAnAttribute: f.valid = false; break;
    }
    return f;
}

// Incremental Gauss-Jordan elimination: keeps the accepted equations fully reduced, so each
// accepted equation owns one pivot variable and redundant or contradictory ones are recognised.
class Solver
{
public:
    explicit Solver(int n) : m_n(n) {}

    enum Result { Accepted, Redundant, Conflicting };

    Result add(std::vector<double> coef, double rhs)
    {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const double f = coef[size_t(m_pivots[r])];
            if (f != 0.0) {
                for (int j = 0; j < m_n; ++j)
                    coef[size_t(j)] -= f * m_rows[r][size_t(j)];
                rhs -= f * m_rhs[r];
            }
        }
        int pivot = -1;
        double best = 1e-9;
        for (int j = 0; j < m_n; ++j) {
            if (std::fabs(coef[size_t(j)]) > best) {
                best = std::fabs(coef[size_t(j)]);
                pivot = j;
            }
        }
        if (pivot < 0)
            return std::fabs(rhs) > 1e-6 ? Conflicting : Redundant;
        const double p = coef[size_t(pivot)];
        for (double &v : coef)
            v /= p;
        rhs /= p;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const double f = m_rows[r][size_t(pivot)];
            if (f != 0.0) {
                for (int j = 0; j < m_n; ++j)
                    m_rows[r][size_t(j)] -= f * coef[size_t(j)];
                m_rhs[r] -= f * rhs;
            }
        }
        m_rows.push_back(std::move(coef));
        m_rhs.push_back(rhs);
        m_pivots.push_back(pivot);
        return Accepted;
    }

    std::vector<double> solution() const
    {
        std::vector<double> x(size_t(m_n), 0.0);
        for (size_t r = 0; r < m_rows.size(); ++r)
            x[size_t(m_pivots[r])] = m_rhs[r];
        return x;
    }

private:
    int m_n;
    std::vector<std::vector<double>> m_rows;
    std::vector<double> m_rhs;
    std::vector<int> m_pivots;
};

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
    const QRect rounded(int(std::lround(solved.x())), int(std::lround(solved.y())),
                        int(std::lround(solved.right())) - int(std::lround(solved.x())),
                        int(std::lround(solved.bottom())) - int(std::lround(solved.y())));
    return rounded == v->geometry() ? solved : QRectF(v->geometry());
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
    // The constrained children.
    std::vector<QWidget *> views;
    QHash<const QWidget *, int> index;
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        ConstraintSet *s = setOf(w, false);
        if (s && !s->constraints.empty()) {
            index.insert(w, int(views.size()));
            views.push_back(w);
        }
    }
    if (views.empty())
        return;
    ContainerWatcher *watcher = watcherOf(container, true);
    if (watcher->solving)
        return;
    watcher->solving = true;

    const double W = container->width();
    const double H = container->height();
    const int n = int(views.size()) * 4;

    auto formOf = [&](const QWidget *v, LayoutAttribute a) -> Linear {
        if (v == container)
            return rectForm(0, 0, W, H, a);
        auto it = index.constFind(v);
        if (it != index.constEnd())
            return varForm(it.value(), a);
        if (v && v->isAncestorOf(container)) {
            const QPoint tl = container->mapFrom(const_cast<QWidget *>(v), QPoint(0, 0));
            return rectForm(tl.x(), tl.y(), v->width(), v->height(), a);
        }
        if (v && v->parentWidget() == container) {
            const QRectF g = currentFrame(v);
            return rectForm(g.x(), g.y(), g.width(), g.height(), a);
        }
        Linear bad;
        bad.valid = false;
        return bad;
    };

    Solver solver(n);
    int dropped = 0;
    for (QWidget *v : views) {
        for (const LayoutConstraintPtr &c : setOf(v, false)->constraints) {
            const Linear lhs = formOf(v, c->attribute);
            Linear rhs;
            if (c->hasToItem) {
                if (!c->toItem)
                    continue;  // the other view is gone: the constraint no longer applies
                rhs = formOf(c->toItem, c->toAttribute);
            }
            if (!lhs.valid || !rhs.valid)
                continue;
            std::vector<double> coef(size_t(n), 0.0);
            for (auto &t : lhs.terms)
                coef[size_t(t.first)] += t.second;
            for (auto &t : rhs.terms)
                coef[size_t(t.first)] -= c->multiplier * t.second;
            const double value = c->constant + c->multiplier * rhs.constant - lhs.constant;
            if (solver.add(std::move(coef), value) == Solver::Conflicting)
                ++dropped;
        }
    }
    // What the equalities leave open: intrinsic sizes first, then the current positions.
    auto addDefault = [&](int var, double value) {
        std::vector<double> coef(size_t(n), 0.0);
        coef[size_t(var)] = 1.0;
        solver.add(std::move(coef), value);
    };
    for (size_t i = 0; i < views.size(); ++i) {
        const QSize hint = views[i]->sizeHint();
        addDefault(int(4 * i + 2), hint.width() >= 0 ? hint.width() : views[i]->width());
        addDefault(int(4 * i + 3), hint.height() >= 0 ? hint.height() : views[i]->height());
    }
    for (size_t i = 0; i < views.size(); ++i) {
        const QRectF g = currentFrame(views[i]);
        addDefault(int(4 * i), g.x());
        addDefault(int(4 * i + 1), g.y());
    }
    const std::vector<double> x = solver.solution();
    watcher->dropped = dropped;
    if (dropped > 0)
        TRVLogs::logLevelError(QStringLiteral("constraint layout of %1 dropped %2 contradictory constraint(s)")
                                   .arg(container->metaObject()->className())
                                   .arg(dropped),
                               TRVLogs::TagError);
    for (size_t i = 0; i < views.size(); ++i) {
        const double vx = x[4 * i], vy = x[4 * i + 1], vw = x[4 * i + 2], vh = x[4 * i + 3];
        ConstraintSet *s = setOf(views[i], false);
        s->solved = QRectF(vx, vy, vw, vh);
        s->hasSolved = true;
        const int left = int(std::lround(vx));
        const int top = int(std::lround(vy));
        const int right = int(std::lround(vx + vw));
        const int bottom = int(std::lround(vy + vh));
        const QRect r(left, top, qMax(0, right - left), qMax(0, bottom - top));
        if (views[i]->geometry() != r)
            views[i]->setGeometry(r);
    }
    watcher->solving = false;
}
