#pragma once
// The block-syntax constraint builder that screens and dialog views are written with, on top of
// ConstraintLayout:
//
//     snp(label).makeConstraints([&](ConstraintMaker &make) {
//         make.left().equalToSuperview().offset(20);
//         make.top().equalTo(icon, LayoutAttribute::Bottom).offset(8);
//         make.width().height().equalTo(icon);
//     });
//
// The block describes the constraints; they are made and installed when it returns.

#include "uikit/ConstraintLayout.h"
#include "uikit/EdgeInsets.h"

#include <functional>
#include <memory>
#include <vector>

class ConstraintDescription
{
public:
    explicit ConstraintDescription(QWidget *item) : m_item(item) {}

    // Attributes (chainable: make.width().height()).
    ConstraintDescription &left() { return add(LayoutAttribute::Left); }
    ConstraintDescription &right() { return add(LayoutAttribute::Right); }
    ConstraintDescription &top() { return add(LayoutAttribute::Top); }
    ConstraintDescription &bottom() { return add(LayoutAttribute::Bottom); }
    ConstraintDescription &width() { return add(LayoutAttribute::Width); }
    ConstraintDescription &height() { return add(LayoutAttribute::Height); }
    ConstraintDescription &centerX() { return add(LayoutAttribute::CenterX); }
    ConstraintDescription &centerY() { return add(LayoutAttribute::CenterY); }
    ConstraintDescription &edges();
    ConstraintDescription &size();
    ConstraintDescription &center();

    // Relations.
    /// The same attribute(s) of `view`.
    ConstraintDescription &equalTo(QWidget *view);
    /// One attribute of `view` for every attribute described.
    ConstraintDescription &equalTo(QWidget *view, LayoutAttribute attribute);
    /// A constant: absolute for width and height, relative to the superview's same edge or
    /// centre for the others.
    ConstraintDescription &equalTo(double constant);
    ConstraintDescription &equalToSuperview();

    // Modifiers.
    ConstraintDescription &multipliedBy(double m);
    ConstraintDescription &offset(double c);
    /// Moves edges inwards: + for left and top, - for right and bottom, -2c for width and height.
    ConstraintDescription &inset(double c);
    ConstraintDescription &inset(const EdgeInsets &insets);

    std::vector<LayoutConstraintPtr> makeConstraints() const;

private:
    ConstraintDescription &add(LayoutAttribute a)
    {
        m_attributes.push_back(a);
        return *this;
    }

    QWidget *m_item;
    std::vector<LayoutAttribute> m_attributes;
    enum class Target { None, Same, Attribute, Constant, Superview } m_target = Target::None;
    QWidget *m_toItem = nullptr;
    LayoutAttribute m_toAttribute = LayoutAttribute::NotAnAttribute;
    double m_multiplier = 1.0;
    double m_constant = 0.0;
    bool m_insetSet = false;
    EdgeInsets m_insets;
    double m_offset = 0.0;
};

class ConstraintMaker
{
public:
    explicit ConstraintMaker(QWidget *item) : m_item(item) {}
    ConstraintMaker(const ConstraintMaker &) = delete;
    ConstraintMaker &operator=(const ConstraintMaker &) = delete;

    ConstraintDescription &left() { return make().left(); }
    ConstraintDescription &right() { return make().right(); }
    ConstraintDescription &top() { return make().top(); }
    ConstraintDescription &bottom() { return make().bottom(); }
    ConstraintDescription &width() { return make().width(); }
    ConstraintDescription &height() { return make().height(); }
    ConstraintDescription &centerX() { return make().centerX(); }
    ConstraintDescription &centerY() { return make().centerY(); }
    ConstraintDescription &edges() { return make().edges(); }
    ConstraintDescription &size() { return make().size(); }
    ConstraintDescription &center() { return make().center(); }

    QWidget *item() const { return m_item; }
    std::vector<LayoutConstraintPtr> constraints() const;

private:
    ConstraintDescription &make();

    QWidget *m_item;
    std::vector<std::unique_ptr<ConstraintDescription>> m_descriptions;
};

using ConstraintBlock = std::function<void(ConstraintMaker &)>;

/// The builder's operations on one view.
class ConstraintViewDSL
{
public:
    explicit ConstraintViewDSL(QWidget *view) : m_view(view) {}

    /// Makes and installs the block's constraints.
    void makeConstraints(const ConstraintBlock &block) const;
    /// Removes the view's constraints, then makes the block's.
    void remakeConstraints(const ConstraintBlock &block) const;
    /// For each of the block's constraints: changes the constant of an installed constraint with
    /// the same relation, or installs it.
    void updateConstraints(const ConstraintBlock &block) const;
    /// Removes every constraint installed on the view.
    void removeConstraints() const;
    /// The block's constraints, not installed.
    std::vector<LayoutConstraintPtr> prepareConstraints(const ConstraintBlock &block) const;

    QWidget *view() const { return m_view; }

private:
    QWidget *m_view;
};

inline ConstraintViewDSL snp(QWidget *view) { return ConstraintViewDSL(view); }
