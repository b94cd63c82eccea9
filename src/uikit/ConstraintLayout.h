#pragma once
// A small constraint layout of our own: equalities
//     item.attribute = toItem.toAttribute * multiplier + constant
// over left, right, top, bottom, width, height and the two centres, between a view and its
// superview (or another ancestor) or between sibling views. Each superview solves the constraints
// of its children whenever it is resized, asks for a layout, or a constraint of a child changes.
//
// Geometry is Qt's: y grows downwards, so "top" is the visual top edge and "bottom" the visual
// bottom edge, as in the block-syntax builders the screens are written with.
//
// Solving: every constrained child has four unknowns (x, y, width, height). The equalities of all
// the children are taken in installation order (every constraint gets a sequence number when it is
// installed; z-order, raise() and lower() play no part); an equality that contradicts earlier ones
// is dropped (and logged once per solve). Changing a constant keeps the constraint's place; an
// uninstalled constraint installed again goes to the end.
//
// Whatever the equalities leave open is filled by fallbacks, in this order:
//   1. every child's size, width then height: its sizeHint, or, where the hint has none, its
//      current size (kept unrounded from the last solve, so a view never grows through rounding);
//   2. every child's position, left then top: its current position (unrounded, likewise).
// Within each step the children come in the order of their earliest installed constraint. A
// fallback that contradicts what is already fixed is skipped silently.
//
// Frames are solved in floating point; widgets get them rounded edge by edge with the same rule for
// every edge (half-way values round up, towards +infinity; a value is first snapped to a grid of
// 2^-20 px, so the floating-point noise of the solve never tips a half-way value), so neighbours
// never overlap or leave gaps through rounding and a frame's rounded size does not depend on where
// it sits.
//
// Cost: the system is eliminated sparsely (horizontal and vertical unknowns never share a row unless
// a constraint ties a width to a height, so the two axes are in effect solved apart), and the
// elimination is kept: when only the container's size or the fallback values changed, a re-solve
// replays it on the new right-hand sides, in time linear in the size of the elimination.

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

enum class LayoutAttribute {
    NotAnAttribute = 0,
    Left,
    Right,
    Top,
    Bottom,
    Width,
    Height,
    CenterX,
    CenterY,
};

/// One installed (or prepared) equality.
struct LayoutConstraint
{
    QPointer<QWidget> item;
    LayoutAttribute attribute = LayoutAttribute::NotAnAttribute;
    QPointer<QWidget> toItem;  // empty: the right-hand side is the constant alone
    LayoutAttribute toAttribute = LayoutAttribute::NotAnAttribute;
    double multiplier = 1.0;
    double constant = 0.0;
    bool hasToItem = false;    // set when toItem was given (so a destroyed toItem can be noticed)
    bool installed = false;
    quint64 sequence = 0;      // installation order, given by install (0: never installed)

    /// True when both constraints tie the same attributes of the same items with the same
    /// multiplier (the constant may differ): what an update replaces.
    bool sameRelation(const LayoutConstraint &other) const;
};

using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

class ConstraintLayout
{
public:
    /// Installs `c` on its item and lays out the item's superview. Returns false (and installs
    /// nothing) when the constraint has no item, no attribute, or relates the item to a view that
    /// is neither an ancestor nor a sibling of it.
    static bool install(const LayoutConstraintPtr &c);
    /// Installs several constraints, then lays out each affected superview once. Returns how many
    /// were installed.
    static int installAll(const std::vector<LayoutConstraintPtr> &cs);
    /// Removes `c` from its item and lays out the superview again.
    static void uninstall(const LayoutConstraintPtr &c);
    /// Removes every constraint installed on `view`.
    static void uninstallAll(QWidget *view);
    /// The constraints installed on `view`, in installation order.
    static std::vector<LayoutConstraintPtr> constraintsOf(const QWidget *view);
    /// Changes the constant of an installed constraint and lays out again.
    static void setConstant(const LayoutConstraintPtr &c, double constant);

    /// Solves and applies the constraints of `container`'s children now.
    static void layout(QWidget *container);
    /// The frame the last solve gave `view` (in its superview's coordinates, unrounded); the
    /// widget's own geometry when it was never solved.
    static QRectF solvedFrame(const QWidget *view);
    /// How many constraints the last solve of `container` dropped as contradictory.
    static int droppedInLastSolve(const QWidget *container);

    /// Whether `toItem` may be used with `item`: it is an ancestor of `item` or a sibling.
    static bool relatable(const QWidget *item, const QWidget *toItem);
};
