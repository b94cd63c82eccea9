#pragma once
// The constraint builder applied to a list of views: the same block for every view, and even
// rows, columns and grids inside the nearest view that contains them all.

#include "uikit/ConstraintMaker.h"

#include <QList>

#include <optional>
#include <vector>

enum class ConstraintAxis : int {
    horizontal = 0,
    vertical = 1,
};

/// The axis of a raw value; empty for anything but 0 and 1.
std::optional<ConstraintAxis> constraintAxisFromRawValue(int raw);

class ConstraintArrayDSL
{
public:
    explicit ConstraintArrayDSL(std::vector<QWidget *> array) : m_array(std::move(array)) {}

    const std::vector<QWidget *> &array() const { return m_array; }

    // The builder's operation of the same name on every view, in list order.
    void makeConstraints(const ConstraintBlock &block) const;
    void remakeConstraints(const ConstraintBlock &block) const;
    void updateConstraints(const ConstraintBlock &block) const;
    void removeConstraints() const;
    std::vector<LayoutConstraintPtr> prepareConstraints(const ConstraintBlock &block) const;

    /// Views of equal length separated by a fixed gap.
    void distributeViewsAlong(ConstraintAxis axisType, double fixedSpacing = 0, double leadSpacing = 0,
                              double tailSpacing = 0) const;
    /// Views of a fixed length separated by equal gaps.
    void distributeViewsAlongFixedItemLength(ConstraintAxis axisType, double fixedItemLength = 0,
                                             double leadSpacing = 0, double tailSpacing = 0) const;
    /// A grid of fixed-size views with equal gaps, filled row by row.
    void distributeSudokuViews(double fixedItemWidth, double fixedItemHeight, int warpCount,
                               const EdgeInsets &edgeInset = EdgeInsets::zero()) const;
    /// A grid of equal-sized views with fixed gaps, filled row by row.
    void distributeSudokuViewsFixedSpacing(double fixedLineSpacing, double fixedInteritemSpacing, int warpCount,
                                           const EdgeInsets &edgeInset = EdgeInsets::zero()) const;

    /// The nearest view containing all views of the list (see commonSuperviewOfViews in the
    /// distribution operations); null when there is none.
    QWidget *commonSuperviewOfViews() const;

private:
    std::vector<QWidget *> m_array;
};

/// The array builder of a list of views.
inline ConstraintArrayDSL snp(const std::vector<QWidget *> &views) { return ConstraintArrayDSL(views); }
template <typename T>
ConstraintArrayDSL snp(const QList<T *> &views)
{
    return ConstraintArrayDSL(std::vector<QWidget *>(views.begin(), views.end()));
}
