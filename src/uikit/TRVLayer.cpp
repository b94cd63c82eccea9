#include "uikit/TRVLayer.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {
const char kName[] = "trv_layer";

class LayerState : public QObject
{
public:
    explicit LayerState(QWidget *w) : QObject(w), m_widget(w)
    {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
    }
    bool on = false;
    QColor background;
    QColor border{Qt::black};
    double borderWidth = 0.0;
    double cornerRadius = 0.0;
    bool masks = false;
    double opacity = 1.0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint && on) {
            // As a layer composites: background under the view's own drawing, border above it.
            {
                QPainter p(m_widget);
                TRVLayer::paintBackground(m_widget, p);
            }
            static_cast<QObject *>(m_widget)->event(e);
            QPainter p(m_widget);
            TRVLayer::paintBorder(m_widget, p);
            return true;
        }
        return false;
    }

private:
    QWidget *m_widget;
};

LayerState *stateOf(const QWidget *w, bool create)
{
    if (!w)
        return nullptr;
    auto *s = w->findChild<LayerState *>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    if (!s && create)
        s = new LayerState(const_cast<QWidget *>(w));
    return s;
}

template <typename F>
void change(QWidget *w, F f)
{
    if (LayerState *s = stateOf(w, true)) {
        f(*s);
        w->update();
    }
}
}  // namespace

bool TRVLayer::wantsLayer(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s && s->on;
}

void TRVLayer::setWantsLayer(QWidget *w, bool on)
{
    change(w, [on](LayerState &s) { s.on = on; });
}

QColor TRVLayer::backgroundColor(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->background : QColor();
}

void TRVLayer::setBackgroundColor(QWidget *w, const QColor &c)
{
    change(w, [&c](LayerState &s) { s.background = c; });
}

QColor TRVLayer::borderColor(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->border : QColor(Qt::black);
}

void TRVLayer::setBorderColor(QWidget *w, const QColor &c)
{
    change(w, [&c](LayerState &s) { s.border = c; });
}

double TRVLayer::borderWidth(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->borderWidth : 0.0;
}

void TRVLayer::setBorderWidth(QWidget *w, double width)
{
    change(w, [width](LayerState &s) { s.borderWidth = qMax(0.0, width); });
}

double TRVLayer::cornerRadius(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->cornerRadius : 0.0;
}

void TRVLayer::setCornerRadius(QWidget *w, double radius)
{
    change(w, [radius](LayerState &s) { s.cornerRadius = qMax(0.0, radius); });
}

bool TRVLayer::masksToBounds(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s && s->masks;
}

void TRVLayer::setMasksToBounds(QWidget *w, bool on)
{
    change(w, [on](LayerState &s) { s.masks = on; });
}

double TRVLayer::opacity(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->opacity : 1.0;
}

void TRVLayer::setOpacity(QWidget *w, double opacity)
{
    if (!w)
        return;
    opacity = qBound(0.0, opacity, 1.0);
    change(w, [opacity](LayerState &s) { s.opacity = opacity; });
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    if (opacity >= 1.0 && !effect)
        return;
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void TRVLayer::setShadow(QWidget *w, const QColor &color, double blurRadius, QPointF offset)
{
    if (!w)
        return;
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setColor(color);
    effect->setBlurRadius(blurRadius);
    effect->setOffset(offset);
}

bool TRVLayer::hasShadow(const QWidget *w)
{
    return w && qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect());
}

QColor TRVLayer::shadowColor(const QWidget *w)
{
    auto *e = w ? qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect()) : nullptr;
    return e ? e->color() : QColor();
}

double TRVLayer::shadowBlurRadius(const QWidget *w)
{
    auto *e = w ? qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect()) : nullptr;
    return e ? e->blurRadius() : 0.0;
}

QPointF TRVLayer::shadowOffset(const QWidget *w)
{
    auto *e = w ? qobject_cast<QGraphicsDropShadowEffect *>(w->graphicsEffect()) : nullptr;
    return e ? e->offset() : QPointF();
}

void TRVLayer::paint(const QWidget *w, QPainter &p)
{
    paintBackground(w, p);
    paintBorder(w, p);
}

void TRVLayer::paintBackground(const QWidget *w, QPainter &p)
{
    const LayerState *s = stateOf(w, false);
    if (!s || !s->background.isValid() || s->background.alpha() == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), s->cornerRadius, s->cornerRadius);
    p.fillPath(path, s->background);
    p.restore();
}

void TRVLayer::paintBorder(const QWidget *w, QPainter &p)
{
    const LayerState *s = stateOf(w, false);
    if (!s || s->borderWidth <= 0 || !s->border.isValid())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The border is drawn inside the bounds, as a layer's border is.
    const QRectF r = QRectF(w->rect());
    const double half = s->borderWidth / 2.0;
    QPainterPath inner;
    const double rr = qMax(0.0, s->cornerRadius - half);
    inner.addRoundedRect(r.adjusted(half, half, -half, -half), rr, rr);
    p.setPen(QPen(s->border, s->borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(inner);
    p.restore();
}
