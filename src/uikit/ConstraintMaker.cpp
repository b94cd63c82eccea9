/*
 * Turns the chained calls a screen makes inside a constraint block into LayoutConstraint objects
 * and hands them to ConstraintLayout. ConstraintMaker opens a fresh ConstraintDescription for each
 * chain. A description gathers attributes, one relation and modifiers, and makeConstraints expands
 * it into one equality per attribute. ConstraintViewDSL runs the block on a temporary maker and
 * collects every description's constraints in the order the chains were written. It then installs
 * them all at once, replaces the view's whole set, or changes the constants of matching installed
 * ones.
 */
#include "uikit/ConstraintMaker.h"

ConstraintDescription &ConstraintDescription::edges()
{
    add(LayoutAttribute::Left);
    add(LayoutAttribute::Top);
    add(LayoutAttribute::Right);
    return add(LayoutAttribute::Bottom);
}

ConstraintDescription &ConstraintDescription::size()
{
    add(LayoutAttribute::Width);
    return add(LayoutAttribute::Height);
}

ConstraintDescription &ConstraintDescription::center()
{
    add(LayoutAttribute::CenterX);
    return add(LayoutAttribute::CenterY);
}

// Each relation call overwrites the previous one, so only the last relation in a chain counts;
// multiplier, offset and insets are kept apart from it.
ConstraintDescription &ConstraintDescription::equalTo(QWidget *view)
{
    m_target = Target::Same;
    m_toItem = view;
    return *this;
}

ConstraintDescription &ConstraintDescription::equalTo(QWidget *view, LayoutAttribute attribute)
{
    m_target = Target::Attribute;
    m_toItem = view;
    m_toAttribute = attribute;
    return *this;
}

ConstraintDescription &ConstraintDescription::equalTo(double constant)
{
    m_target = Target::Constant;
    m_constant = constant;
    return *this;
}

ConstraintDescription &ConstraintDescription::equalToSuperview()
{
    m_target = Target::Superview;
    return *this;
}

ConstraintDescription &ConstraintDescription::multipliedBy(double m)
{
    m_multiplier = m;
    return *this;
}

ConstraintDescription &ConstraintDescription::offset(double c)
{
    m_offset = c;
    return *this;
}

ConstraintDescription &ConstraintDescription::inset(double c)
{
    return inset(EdgeInsets{c, c, c, c});
}

ConstraintDescription &ConstraintDescription::inset(const EdgeInsets &insets)
{
    m_insetSet = true;
    m_insets = insets;
    return *this;
}

std::vector<LayoutConstraintPtr> ConstraintDescription::makeConstraints() const
{
    std::vector<LayoutConstraintPtr> out;
    if (!m_item)
        return out;
    // Modifiers without a relation (make.edges().inset(8)) relate to the superview.
    const Target target = m_target == Target::None ? Target::Superview : m_target;
    for (LayoutAttribute a : m_attributes) {
        auto c = std::make_shared<LayoutConstraint>();
        c->item = m_item;
        c->attribute = a;
        c->multiplier = m_multiplier;
        const bool sizeAttr = a == LayoutAttribute::Width || a == LayoutAttribute::Height;
        switch (target) {
        case Target::Same:
            c->toItem = m_toItem;
            c->hasToItem = true;
            c->toAttribute = a;
            break;
        case Target::Attribute:
            c->toItem = m_toItem;
            c->hasToItem = true;
            c->toAttribute = m_toAttribute;
            break;
        case Target::Superview:
            c->toItem = m_item->parentWidget();
            c->hasToItem = true;
            c->toAttribute = a;
            break;
        // A constant on width or height becomes an equality with no second item (width =
        // constant). On a position or centre it is measured from the superview's same attribute:
        // make.left().equalTo(20) gives left = superview.left * multiplier + 20.
        case Target::Constant:
            if (sizeAttr) {
                c->multiplier = 1.0;
            } else {
                c->toItem = m_item->parentWidget();
                c->hasToItem = true;
                c->toAttribute = a;
            }
            break;
        case Target::None: break;
        }
        // The offset is added to every attribute unchanged, while insets move edges inwards. For
        // example, make.edges().inset(8) gives constants 8, 8, -8 and -8 for left, top, right and
        // bottom against the superview; centres ignore insets.
        double constant = (target == Target::Constant ? m_constant : 0.0) + m_offset;
        if (m_insetSet) {
            switch (a) {
            case LayoutAttribute::Left: constant += m_insets.left; break;
            case LayoutAttribute::Top: constant += m_insets.top; break;
            case LayoutAttribute::Right: constant -= m_insets.right; break;
            case LayoutAttribute::Bottom: constant -= m_insets.bottom; break;
            case LayoutAttribute::Width: constant -= m_insets.left + m_insets.right; break;
            case LayoutAttribute::Height: constant -= m_insets.top + m_insets.bottom; break;
            default: break;
            }
        }
        c->constant = constant;
        out.push_back(c);
    }
    return out;
}

ConstraintDescription &ConstraintMaker::make()
{
    // Each description is held by unique_ptr, so the reference returned to the block stays valid
    // when a later chain grows the vector.
    m_descriptions.push_back(std::make_unique<ConstraintDescription>(m_item));
    return *m_descriptions.back();
}

std::vector<LayoutConstraintPtr> ConstraintMaker::constraints() const
{
    std::vector<LayoutConstraintPtr> out;
    for (const auto &d : m_descriptions) {
        auto cs = d->makeConstraints();
        out.insert(out.end(), cs.begin(), cs.end());
    }
    return out;
}

std::vector<LayoutConstraintPtr> ConstraintViewDSL::prepareConstraints(const ConstraintBlock &block) const
{
    // A null view or an empty block yields no constraints, so make and update install nothing;
    // remake still removes the old ones.
    if (!m_view || !block)
        return {};
    ConstraintMaker maker(m_view);
    block(maker);
    return maker.constraints();
}

void ConstraintViewDSL::makeConstraints(const ConstraintBlock &block) const
{
    ConstraintLayout::installAll(prepareConstraints(block));
}

void ConstraintViewDSL::remakeConstraints(const ConstraintBlock &block) const
{
    // Removal comes first so that none of the old constraints survive next to the new ones.
    removeConstraints();
    makeConstraints(block);
}

void ConstraintViewDSL::updateConstraints(const ConstraintBlock &block) const
{
    // The installed set is read once before the loop, so a block constraint only matches
    // constraints that existed before this call. When several match, the last one in installation
    // order gets the new constant.
    const auto existing = ConstraintLayout::constraintsOf(m_view);
    for (const auto &c : prepareConstraints(block)) {
        LayoutConstraintPtr match;
        for (const auto &e : existing)
            if (e->sameRelation(*c))
                match = e;
        if (match)
            ConstraintLayout::setConstant(match, c->constant);
        else
            ConstraintLayout::install(c);
    }
}

void ConstraintViewDSL::removeConstraints() const
{
    if (m_view)
        ConstraintLayout::uninstallAll(m_view);
}
