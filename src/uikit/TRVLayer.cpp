#include "uikit/TRVLayer.h"

#include "platform/Singletons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <vector>

// The blur QGraphicsDropShadowEffect itself runs (exported by QtWidgets, not in its public
// headers): the shadows drawn from a layer's shape below are the ones that effect would draw.
QT_BEGIN_NAMESPACE
Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed);
QT_END_NAMESPACE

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
    int corners = TRVLayer::AllCorners;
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

/// Fills the layer's shape, `r` rounded by `radius` at `corners`, as the layer paints it: the
/// rounded rectangle, then a square over each corner left unrounded.
void fillLayerShape(QPainter &p, const QRectF &r, double radius, int corners, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
    if (radius <= 0 || corners == TRVLayer::AllCorners)
        return;
    const QSizeF square(qMin(radius, r.width() / 2), qMin(radius, r.height() / 2));
    const struct { int corner; QPointF at; } squares[] = {
        {TRVLayer::TopLeft, r.topLeft()},
        {TRVLayer::TopRight, QPointF(r.right() - square.width(), r.top())},
        {TRVLayer::BottomLeft, QPointF(r.left(), r.bottom() - square.height())},
        {TRVLayer::BottomRight, QPointF(r.right() - square.width(), r.bottom() - square.height())},
    };
    for (const auto &q : squares)
        if (!(corners & q.corner))
            p.fillRect(QRectF(q.at, square), color);
}

/// A shadow picture of one shape, cut into nine parts: its corners drawn as they are, the
/// middle row and column stretched over the rest of the size.
struct ShadowKey
{
    QSize shape;  // the shape's size the picture was made for (the parity of the real size kept)
    int cornerRadius100;
    int corners;
    int blur100;
    QPoint offset;
    QRgb color;
    bool operator==(const ShadowKey &o) const
    {
        return shape == o.shape && cornerRadius100 == o.cornerRadius100 && corners == o.corners && blur100 == o.blur100 &&
               offset == o.offset && color == o.color;
    }
};

uint qHash(const ShadowKey &k, uint seed = 0)
{
    return ::qHash(k.shape.width(), seed) ^ ::qHash(k.shape.height() * 31 + k.cornerRadius100 * 17 + k.corners, seed) ^
           ::qHash(k.blur100 * 131 + k.offset.x() * 7 + k.offset.y(), seed) ^ ::qHash(k.color, seed);
}

/// The shadow pictures made so far, a few of them: every shadowed view of one kind shares its
/// picture whatever its size.
struct ShadowPictures
{
    static constexpr int kKept = 32;
    QHash<ShadowKey, QImage> pictures;
    QList<ShadowKey> order;  // oldest first

    const QImage *find(const ShadowKey &k) const
    {
        auto it = pictures.constFind(k);
        return it == pictures.constEnd() ? nullptr : &it.value();
    }
    const QImage &keep(const ShadowKey &k, QImage picture)
    {
        if (order.size() >= kKept)
            pictures.remove(order.takeFirst());
        order.append(k);
        return pictures[k] = std::move(picture);
    }
};

ShadowPictures &shadowPictures()
{
    static SingletonHolder<ShadowPictures> holder;
    return holder.get();
}

/// The rectangle the shadow effect covers for a source at `r` (QGraphicsDropShadowEffect's rule).
QRectF shadowBounds(const QRectF &r, double blur, QPointF offset)
{
    return r.united(r.translated(offset).adjusted(-blur, -blur, blur, blur));
}

/// The shadow of an opaque rounded rectangle of `shape` (at the origin), as the drop shadow
/// effect makes it from a source whose pixels are that rectangle: the source's alpha moved by
/// the offset, blurred, filled with the colour. The picture's origin is at `bounds.topLeft()`.
QImage makeShadow(QSize shape, double cornerRadius, int corners, double blur, QPointF offset, const QColor &color)
{
    const QRectF source(QPointF(0, 0), QSizeF(shape));
    const QRect bounds = shadowBounds(source, blur, offset).toAlignedRect();
    QImage alpha(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing, true);
        fillLayerShape(p, source.translated(offset - QPointF(bounds.topLeft())), cornerRadius, corners, Qt::black);
    }
    QImage blurred(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, alpha, blur, false, true, 0);
    }
    {
        QPainter p(&blurred);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(blurred.rect(), color);
    }
    return blurred;
}

/// The layer's drop shadow. A layer-backed view with an opaque background covers its rounded
/// bounds, so its shadow is that shape's: it is drawn from a picture made once per kind of
/// shadow, and the view then paints straight into its window's buffer. The drop shadow effect
/// instead renders the view into a new buffer at each paint and blurs it again (on a view's first
/// showing 15-25 ms of main thread, most of it the first touch of those buffers' pages). A view
/// that does not cover its bounds (a clear layer, a picture of its own) keeps that effect's way:
/// its shadow follows what it paints.
class LayerShadowEffect : public QGraphicsDropShadowEffect
{
public:
    explicit LayerShadowEffect(QWidget *w) : QGraphicsDropShadowEffect(w), m_widget(w) {}

protected:
    void draw(QPainter *painter) override
    {
        const QTransform device = painter->deviceTransform();
        const double blur = blurRadius();
        const QPointF shift = offset();
        const bool whole = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                           device.dy() == std::floor(device.dy()) && shift.x() == std::floor(shift.x()) &&
                           shift.y() == std::floor(shift.y());
        if (!m_widget || !coversItsBounds(m_widget) || !whole || (blur <= 0 && shift.isNull())) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        drawShadow(*painter, m_widget->size(), TRVLayer::cornerRadius(m_widget), TRVLayer::maskedCorners(m_widget), blur,
                   shift.toPoint(), color());
        drawSource(painter);
    }

private:
    static bool coversItsBounds(const QWidget *w)
    {
        const QColor bg = TRVLayer::backgroundColor(w);
        return TRVLayer::wantsLayer(w) && bg.isValid() && bg.alpha() == 255;
    }

    /// Draws the shadow of a `size` rounded rectangle at the origin of `p`'s coordinates.
    static void drawShadow(QPainter &p, QSize size, double cornerRadius, int corners, double blur, QPoint offset,
                           const QColor &color)
    {
        if (size.isEmpty() || color.alpha() == 0)
            return;
        // The corners' reach: the rounding, then where the blur no longer tells a corner from a
        // straight edge (each blur step leaves under 1/255 of a corner's mark after 4 radii).
        const int reach = int(std::ceil(cornerRadius)) + 4 * int(std::ceil(blur)) + 2;
        const auto patchLength = [reach](int length) {
            // Kept to the real length's parity: the blur works on pairs of pixels.
            return length <= 2 * reach + 2 ? length : 2 * reach + 1 + (length % 2 == 0 ? 1 : 0);
        };
        const QSize patch(patchLength(size.width()), patchLength(size.height()));
        const ShadowKey key{patch, int(std::lround(cornerRadius * 100)), corners, int(std::lround(blur * 100)), offset,
                            color.rgba()};
        ShadowPictures &pictures = shadowPictures();
        const QImage *found = pictures.find(key);
        const QImage &picture = found ? *found : pictures.keep(key, makeShadow(patch, cornerRadius, corners, blur, offset, color));
        const QPoint origin = shadowBounds(QRectF(QPointF(0, 0), QSizeF(patch)), blur, offset).toAlignedRect().topLeft();
        // Columns and rows: [0, a) as they are, [a, a + 1) stretched over what the real size adds,
        // [a + m, end) as they are (m: the one or two middle pixels of the patch).
        const auto cuts = [reach, origin](int real, int made, int pictureLength, bool horizontal) {
            struct Cut { int from, to, length, stretched; };
            const int lead = (horizontal ? -origin.x() : -origin.y()) + reach;
            if (real == made)
                return std::vector<Cut>{{0, 0, pictureLength, pictureLength}};
            const int middle = made - 2 * reach;
            const int tail = pictureLength - lead - middle;
            const int grown = real - 2 * reach;
            return std::vector<Cut>{{0, 0, lead, lead}, {lead, lead, 1, grown}, {lead + middle, lead + grown, tail, tail}};
        };
        const auto columns = cuts(size.width(), patch.width(), picture.width(), true);
        const auto rows = cuts(size.height(), patch.height(), picture.height(), false);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const auto &r : rows)
            for (const auto &c : columns)
                p.drawImage(QRect(origin.x() + c.to, origin.y() + r.to, c.stretched, r.stretched), picture,
                            QRect(c.from, r.from, c.length, r.length));
        p.restore();
    }

    QPointer<QWidget> m_widget;
};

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

int TRVLayer::maskedCorners(const QWidget *w)
{
    const LayerState *s = stateOf(w, false);
    return s ? s->corners : int(AllCorners);
}

void TRVLayer::setMaskedCorners(QWidget *w, int corners)
{
    change(w, [corners](LayerState &s) { s.corners = corners & AllCorners; });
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
        effect = new LayerShadowEffect(w);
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
    fillLayerShape(p, QRectF(w->rect()), s->cornerRadius, s->corners, s->background);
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
