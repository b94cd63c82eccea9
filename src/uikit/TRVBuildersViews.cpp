// The view setters every chain shares (TRVViewCategory). Buttons: TRVBuildersButtons.cpp; text
// fields and text views: TRVBuildersText.cpp.
#include "uikit/TRVBuilders.h"

#include "uikit/TRVLayer.h"

namespace {
/// `v`, made layer-backed first when `turnLayerOn`; null when there is no view.
QWidget *layerOf(QWidget *v, bool turnLayerOn)
{
    // Returns v itself; a null v gives null, so callers skip their layer call.
    if (v && turnLayerOn)
        TRVLayer::setWantsLayer(v, true);
    return v;
}
}  // namespace

void TRVViewCategory::addToSubview(QWidget *v, QWidget *superview)
{
    if (!v || !superview)
        return;
    // setParent hides a shown widget. It is shown again unless it was hidden on purpose before; a
    // widget never shown also gets shown.
    const bool keptHidden = v->isHidden() && v->testAttribute(Qt::WA_WState_ExplicitShowHide);
    v->setParent(superview);
    if (!keptHidden)
        v->show();
}

void TRVViewCategory::setLayerBackground(QWidget *v, const QColor &c)
{
    if (QWidget *layered = layerOf(v, true))
        TRVLayer::setBackgroundColor(layered, c);
}

void TRVViewCategory::setBorderColor(QWidget *v, const QColor &c, bool turnLayerOn)
{
    if (QWidget *layered = layerOf(v, turnLayerOn))
        TRVLayer::setBorderColor(layered, c);
}

void TRVViewCategory::setBorderWidth(QWidget *v, double width, bool turnLayerOn)
{
    if (QWidget *layered = layerOf(v, turnLayerOn))
        TRVLayer::setBorderWidth(layered, width);
}

void TRVViewCategory::setCornerRadius(QWidget *v, double radius)
{
    if (QWidget *layered = layerOf(v, true)) {
        TRVLayer::setCornerRadius(layered, radius);
        TRVLayer::setMasksToBounds(layered, true);
    }
}

void TRVViewCategory::setOpacity(QWidget *v, double opacity, bool turnLayerOn)
{
    QWidget *layered = layerOf(v, turnLayerOn);
    // Nothing happens on a view that is not layer-backed, which is always the case when
    // turnLayerOn is false and the view had no layer.
    if (layered && TRVLayer::wantsLayer(layered))
        TRVLayer::setOpacity(layered, opacity);
}

void TRVViewCategory::setPaletteColor(QWidget *v, QPalette::ColorRole role, const QColor &c)
{
    if (!v)
        return;
    // Copies the palette, changes one role and sets it back, so the other roles are kept.
    QPalette pal = v->palette();
    pal.setColor(role, c);
    v->setPalette(pal);
}
