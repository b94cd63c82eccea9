/*
 * Applies the constraint builder to a list of views. The plain operations forward to each view in
 * list order. The distribution operations first find the nearest view containing all of them, then
 * tie each view's edges and lengths to it or to a neighbouring view through tie. Rows and grids
 * pin the first and last items to the container's insets. The middle items are either placed by
 * interpolating between those two or chained at fixed gaps.
 */
#include "uikit/ConstraintArrayDSL.h"

std::optional<ConstraintAxis> constraintAxisFromRawValue(int raw)
{
    if (raw == 0)
        return ConstraintAxis::horizontal;
    if (raw == 1)
        return ConstraintAxis::vertical;
    return std::nullopt;
}

void ConstraintArrayDSL::makeConstraints(const ConstraintBlock &block) const
{
    for (QWidget *v : m_array)
        snp(v).makeConstraints(block);
}

void ConstraintArrayDSL::remakeConstraints(const ConstraintBlock &block) const
{
    for (QWidget *v : m_array)
        snp(v).remakeConstraints(block);
}

void ConstraintArrayDSL::updateConstraints(const ConstraintBlock &block) const
{
    for (QWidget *v : m_array)
        snp(v).updateConstraints(block);
}

void ConstraintArrayDSL::removeConstraints() const
{
    for (QWidget *v : m_array)
        snp(v).removeConstraints();
}

std::vector<LayoutConstraintPtr> ConstraintArrayDSL::prepareConstraints(const ConstraintBlock &block) const
{
    std::vector<LayoutConstraintPtr> out;
    // Each view's prepared constraints follow those of the views before it, so the result keeps
    // list order.
    for (QWidget *v : m_array) {
        auto cs = snp(v).prepareConstraints(block);
        out.insert(out.end(), cs.begin(), cs.end());
    }
    return out;
}

QWidget *ConstraintArrayDSL::commonSuperviewOfViews() const
{
    if (m_array.empty())
        return nullptr;
    // The candidate climbs from the first view until it is each later view or an ancestor of it.
    // Since it only climbs, it stays an ancestor (or the view itself) of every view already
    // passed. It ends null when the views share no ancestor.
    QWidget *candidate = m_array.front();
    for (size_t i = 1; i < m_array.size() && candidate; ++i) {
        QWidget *v = m_array[i];
        while (candidate && candidate != v && !candidate->isAncestorOf(v))
            candidate = candidate->parentWidget();
    }
    return candidate;
}

namespace {
// The attributes of one axis: leading edge, trailing edge, length.
struct AxisAttrs
{
    LayoutAttribute lead, tail, length;
};

AxisAttrs attrsOf(ConstraintAxis axis)
{
    if (axis == ConstraintAxis::horizontal)
        return {LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Width};
    return {LayoutAttribute::Top, LayoutAttribute::Bottom, LayoutAttribute::Height};
}

// Adds `attr = to.toAttr * m + c` to the maker.
void tie(ConstraintMaker &make, LayoutAttribute attr, QWidget *to, LayoutAttribute toAttr, double m, double c)
{
    ConstraintDescription *d = nullptr;
    switch (attr) {
    case LayoutAttribute::Left: d = &make.left(); break;
    case LayoutAttribute::Right: d = &make.right(); break;
    case LayoutAttribute::Top: d = &make.top(); break;
    case LayoutAttribute::Bottom: d = &make.bottom(); break;
    case LayoutAttribute::Width: d = &make.width(); break;
    case LayoutAttribute::Height: d = &make.height(); break;
    case LayoutAttribute::CenterX: d = &make.centerX(); break;
    case LayoutAttribute::CenterY: d = &make.centerY(); break;
    // NotAnAttribute yields no description, so nothing is added to the maker.
    case LayoutAttribute::NotAnAttribute: return;
    }
    // Without another view the tie is a plain constant and the multiplier is not used.
    if (to)
        d->equalTo(to, toAttr).multipliedBy(m).offset(c);
    else
        d->equalTo(c);
}
}  // namespace

void ConstraintArrayDSL::distributeViewsAlong(ConstraintAxis axisType, double fixedSpacing, double leadSpacing,
                                              double tailSpacing) const
{
    // A single view has nothing to space, and without a shared ancestor there is no edge to pin
    // the ends to.
    if (m_array.size() < 2)
        return;
    QWidget *S = commonSuperviewOfViews();
    if (!S)
        return;
    const AxisAttrs a = attrsOf(axisType);
    const size_t n = m_array.size();
    QWidget *prev = nullptr;
    for (size_t i = 0; i < n; ++i) {
        QWidget *v = m_array[i];
        snp(v).makeConstraints([&](ConstraintMaker &make) {
            // Each view after the first copies its predecessor's length and starts fixedSpacing
            // past its trailing edge. Only the last view is pinned to S's trailing edge, so the
            // lengths come out equal. With S 320 wide, three views and 10 for each spacing, 10 +
            // 3L + 20 + 10 = 320 gives L = 280/3.
            if (prev) {
                tie(make, a.length, prev, a.length, 1, 0);
                tie(make, a.lead, prev, a.tail, 1, fixedSpacing);
                if (i == n - 1)
                    tie(make, a.tail, S, a.tail, 1, -tailSpacing);
            } else {
                tie(make, a.lead, S, a.lead, 1, leadSpacing);
            }
        });
        prev = v;
    }
}

void ConstraintArrayDSL::distributeViewsAlongFixedItemLength(ConstraintAxis axisType, double fixedItemLength,
                                                             double leadSpacing, double tailSpacing) const
{
    if (m_array.size() < 2)
        return;
    QWidget *S = commonSuperviewOfViews();
    if (!S)
        return;
    const AxisAttrs a = attrsOf(axisType);
    const size_t n = m_array.size();
    for (size_t i = 0; i < n; ++i) {
        snp(m_array[i]).makeConstraints([&](ConstraintMaker &make) {
            tie(make, a.length, nullptr, LayoutAttribute::NotAnAttribute, 1, fixedItemLength);
            if (i == 0) {
                tie(make, a.lead, S, a.lead, 1, leadSpacing);
            } else if (i == n - 1) {
                tie(make, a.tail, S, a.tail, 1, -tailSpacing);
            } else {
                // t runs from 0 at the first view to 1 at the last, so the trailing edge moves
                // evenly from the first view's trailing edge to the last's when S's leading edge
                // is at 0. With S.tail 300, three views, length 50 and both spacings 10, the
                // middle view (t 0.5) ends at 150 + 30 − 5 = 175, halfway between 60 and 290.
                const double t = double(i) / double(n - 1);
                tie(make, a.tail, S, a.tail, t, (fixedItemLength + leadSpacing) * (1 - t) - tailSpacing * t);
            }
        });
    }
}

void ConstraintArrayDSL::distributeSudokuViews(double fixedItemWidth, double fixedItemHeight, int warpCount,
                                               const EdgeInsets &inset) const
{
    if (m_array.size() < 2 || warpCount < 1)
        return;
    QWidget *S = commonSuperviewOfViews();
    if (!S)
        return;
    const int n = int(m_array.size());
    // The row count rounds up: 7 views, 3 to a row, make 3 rows, the last holding one view.
    const int rows = n / warpCount + (n % warpCount ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        const int r = i / warpCount;
        const int c = i % warpCount;
        snp(m_array[size_t(i)]).makeConstraints([&](ConstraintMaker &make) {
            make.width().equalTo(fixedItemWidth);
            make.height().equalTo(fixedItemHeight);
            if (r == 0)
                tie(make, LayoutAttribute::Top, S, LayoutAttribute::Top, 1, inset.top);
            // The last row's bottom sits on the bottom inset, and the middle rows' bottoms are
            // interpolated as in the fixed-length row. With a single row, r is both 0 and rows −
            // 1, so the branch dividing by rows − 1 never runs with a zero divisor.
            if (r == rows - 1) {
                tie(make, LayoutAttribute::Bottom, S, LayoutAttribute::Bottom, 1, -inset.bottom);
            } else if (r != 0) {
                const double u = double(r) / double(rows - 1);
                tie(make, LayoutAttribute::Bottom, S, LayoutAttribute::Bottom, u,
                    (fixedItemHeight + inset.top) * (1 - u) - inset.bottom * u);
            }
            if (c == 0)
                tie(make, LayoutAttribute::Left, S, LayoutAttribute::Left, 1, inset.left);
            // Columns follow the same pattern. The middle branch, dividing by warpCount − 1, is
            // only reached with at least three columns.
            if (c == warpCount - 1) {
                tie(make, LayoutAttribute::Right, S, LayoutAttribute::Right, 1, -inset.right);
            } else if (c != 0) {
                const double u = double(c) / double(warpCount - 1);
                tie(make, LayoutAttribute::Right, S, LayoutAttribute::Right, u,
                    (fixedItemWidth + inset.left) * (1 - u) - inset.right * u);
            }
        });
    }
}

void ConstraintArrayDSL::distributeSudokuViewsFixedSpacing(double fixedLineSpacing, double fixedInteritemSpacing,
                                                           int warpCount, const EdgeInsets &inset) const
{
    if (m_array.size() < 2 || warpCount < 1)
        return;
    QWidget *S = commonSuperviewOfViews();
    if (!S)
        return;
    const int n = int(m_array.size());
    const int rows = n / warpCount + (n % warpCount ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        const int r = i / warpCount;
        const int c = i % warpCount;
        QWidget *v = m_array[size_t(i)];
        // The first view has no predecessor. It is pinned only to the top and left insets, and its
        // size comes from the equalities the later views tie to it.
        if (i == 0) {
            snp(v).makeConstraints([&](ConstraintMaker &make) {
                tie(make, LayoutAttribute::Top, S, LayoutAttribute::Top, 1, inset.top);
                tie(make, LayoutAttribute::Left, S, LayoutAttribute::Left, 1, inset.left);
            });
            continue;
        }
        QWidget *prev = m_array[size_t(i - 1)];
        // above is the view in the same column one row up; every view past the first row has one.
        QWidget *above = i - warpCount >= 0 ? m_array[size_t(i - warpCount)] : nullptr;
        snp(v).makeConstraints([&](ConstraintMaker &make) {
            // Each view takes its predecessor's width and height, so the chain gives every view
            // one size, which the fixed gaps and the insets then determine.
            make.width().height().equalTo(prev);
            // Every view of the first row sits on the top inset and every first view of a row on
            // the left inset, so each position is fixed (not only the first view's).
            if (r == 0)
                tie(make, LayoutAttribute::Top, S, LayoutAttribute::Top, 1, inset.top);
            if (r == rows - 1) {
                if (r != 0 && above)
                    tie(make, LayoutAttribute::Top, above, LayoutAttribute::Bottom, 1, fixedLineSpacing);
                tie(make, LayoutAttribute::Bottom, S, LayoutAttribute::Bottom, 1, -inset.bottom);
            } else if (r != 0 && above) {
                tie(make, LayoutAttribute::Top, above, LayoutAttribute::Bottom, 1, fixedLineSpacing);
            }
            if (c == 0)
                tie(make, LayoutAttribute::Left, S, LayoutAttribute::Left, 1, inset.left);
            // The last column's left edge follows its neighbour at the fixed gap, and its right
            // edge sits on the right inset. With one column, c is 0 there, so only the two insets
            // bind it.
            if (c == warpCount - 1) {
                if (c != 0)
                    tie(make, LayoutAttribute::Left, prev, LayoutAttribute::Right, 1, fixedInteritemSpacing);
                tie(make, LayoutAttribute::Right, S, LayoutAttribute::Right, 1, -inset.right);
            } else if (c != 0) {
                tie(make, LayoutAttribute::Left, prev, LayoutAttribute::Right, 1, fixedInteritemSpacing);
            }
        });
    }
}
