/*
 * Draws a button's fill, border, image and title itself, and animates its layer colours between an
 * off look and an on look. Colour, glow and state setters go through reapplyLook to animateColor,
 * which sets a target (model) colour per layer and starts the animator blending the drawn colours
 * toward it. paintEvent reads only the drawn colours. The title and image rectangles are
 * recomputed on text, font, image, position and size changes. A left press arms the button, a
 * release while armed runs the action, and leaving or dragging out disarms it.
 */
#include "uikit/KQButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
double roundHalfAway(double v) { return std::round(v); }  // std::round rounds half away from zero
}  // namespace

KQButton::KQButton(QWidget *parent) : QAbstractButton(parent) { setup(); }

KQButton::KQButton(const QRect &frame, QWidget *parent) : QAbstractButton(parent)
{
    setGeometry(frame);
    setup();
}

void KQButton::setup()
{
    // Without tracking, mouseMoveEvent arrives only while a button is held, so the drag-out check
    // below runs only during a press.
    setMouseTracking(false);
    setAttribute(Qt::WA_Hover, true);
    // A click that does not come from the pointer (Return on a dialog's default button, the
    // space bar on a focused button, click() from accessibility) runs the action too. The pointer's
    // own press and release never emit clicked (they are handled below), so nothing runs twice.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // m_target is a QPointer, so once the target is destroyed this test fails and the action
        // is skipped.
        if (m_target && m_action)
            m_action(this);
    });
    // setupImage returns early while there is no image, so this call lays out the title at least
    // once.
    setupTitle();
    setupImage();
}

void KQButton::setSelected(bool selected)
{
    // Switches both the look (through setOn) and which pixmap paintEvent draws.
    setOn(selected);
    m_selected = selected;
    update();
}

void KQButton::setGlowRadius(double r)
{
    m_glowRadius = r;
    reapplyLook();
}

void KQButton::setGlowOpacity(float o)
{
    m_glowOpacity = o;
    reapplyLook();
}

void KQButton::setCornerRadius(double r)
{
    m_cornerRadius = r;
    // The drawn radius changes at once with no animation, and paintEvent reads only the layer
    // value.
    m_layerCornerRadius = r;
    update();
}

void KQButton::setBorderWidth(double w)
{
    m_borderWidth = w;
    m_layerBorderWidth = w;
    update();
}

// Each colour setter re-runs the current look. Only a layer whose target actually changes
// animates: changing the on colour while off leaves every model colour equal, so nothing starts.
#define KQ_COLOR_SETTER(setter, member) \
    void KQButton::setter(const QColor &c) \
    { \
        member = c; \
        reapplyLook(); \
    }
KQ_COLOR_SETTER(setBorderColor, m_borderColor)
KQ_COLOR_SETTER(setActiveBorderColor, m_activeBorderColor)
KQ_COLOR_SETTER(setButtonColor, m_buttonColor)
KQ_COLOR_SETTER(setActiveButtonColor, m_activeButtonColor)
KQ_COLOR_SETTER(setIconColor, m_iconColor)
KQ_COLOR_SETTER(setActiveIconColor, m_activeIconColor)
KQ_COLOR_SETTER(setTextColor, m_textColor)
KQ_COLOR_SETTER(setActiveTextColor, m_activeTextColor)
#undef KQ_COLOR_SETTER

void KQButton::setTitle(const QString &title)
{
    setText(title);
    setupTitle();
}

void KQButton::setButtonFont(const QFont &font)
{
    setFont(font);
    setupTitle();
}

void KQButton::setImage(const QPixmap &image)
{
    m_image = image;
    setupImage();
}

void KQButton::setAlternateImage(const QPixmap &image)
{
    m_alternateImage = image;
    setupImage();
}

void KQButton::setImagePosition(ImagePosition p)
{
    m_imagePosition = p;
    positionTitleAndImage();
}

void KQButton::setTarget(QObject *target, Action action)
{
    m_target = target;
    m_action = std::move(action);
}

void KQButton::setOn(bool on)
{
    const State wanted = on ? On : Off;
    // On a fresh button, setOn(false) does nothing, so the layer colours stay invalid until some
    // setter runs reapplyLook.
    if (wanted == m_state)
        return;
    m_state = wanted;
    reapplyLook();
}

void KQButton::setupTitle()
{
    positionTitleAndImage();
}

void KQButton::setupImage()
{
    // A null image keeps the old icon rectangle and skips the re-layout.
    if (m_image.isNull())
        return;
    // The size is in device-independent units: a 26x26 pixmap at ratio 2 gives a 13x13 rectangle.
    m_iconRect = QRectF(QPointF(0, 0), QSizeF(m_image.size()) / m_image.devicePixelRatioF());
    positionTitleAndImage();
}

KQButton::Placement KQButton::placeTitleAndImage(double W, double H, QSizeF title, QRectF icon, int position)
{
    const double tw = title.width(), th = title.height();
    const double iw = icon.width(), ih = icon.height();
    // The free width is split into thirds. For W=100, an icon 20 wide and a title 40 wide,
    // (100-60)/3 = 13.33, which rounds to 13. With ImageLeft the icon then sits at x=13 and the
    // title at 100-40-6 = 54.
    const double hs = roundHalfAway((W - (iw + tw)) / 3);
    const double vs = roundHalfAway((H - (ih + th)) / 3);
    // Positions without their own case (NoImage, ImageOverlaps, ImageLeading, ImageTrailing) keep
    // the icon's origin and centre the title.
    QPointF io = icon.topLeft();
    QPointF to(roundHalfAway((W - tw) / 2), roundHalfAway((H - th) / 2));
    switch (position) {
    case ImageOnly:
        io = {roundHalfAway((W - iw) / 2), roundHalfAway((H - ih) / 2)};
        to = {0, 0};
        break;
    case ImageLeft:
        io = {hs, roundHalfAway((H - ih) / 2)};
        to = {W - tw - 6, roundHalfAway((H - th) / 2)};
        break;
    case ImageRight:
        io = {W - iw - hs, roundHalfAway((H - ih) / 2)};
        to = {2, roundHalfAway((H - th) / 2)};
        break;
    case ImageBelow:
        // Coordinates run top-down, so the icon ends vs above the bottom edge and the title starts
        // 2 below the top.
        io = {roundHalfAway((W - iw) / 2), H - vs - ih};
        to = {roundHalfAway((W - tw) / 2), 2};
        break;
    case ImageAbove:
        io = {roundHalfAway((W - iw) / 2), vs};
        to = {roundHalfAway((W - tw) / 2), H - th - 2};
        break;
    default:
        break;
    }
    return {QRectF(io, QSizeF(iw, ih)), QRectF(to, QSizeF(tw, th))};
}

void KQButton::positionTitleAndImage()
{
    const QFontMetricsF fm(font());
    // Empty text gives a zero title size, which centres to the point (W/2, H/2).
    const QSizeF titleSize = text().isEmpty() ? QSizeF(0, 0) : QSizeF(fm.horizontalAdvance(text()), fm.height());
    // The current icon rectangle goes in so that positions which do not place the image keep its
    // origin.
    const Placement p = placeTitleAndImage(width(), height(), titleSize, m_iconRect, m_imagePosition);
    m_iconRect = p.icon;
    m_titleRect = p.title;
    update();
}

void KQButton::animate(LayerColor which, const QColor &to, double)
{
    // The comparison is against the target, not the drawn colour, so a repeated request never
    // restarts a fade.
    if (m_model[which] == to)
        return;  // the layer already shows it: no animation
    // After animateColor's snap, the drawn colour equals the previous target.
    m_from[which] = m_drawn[which];
    m_model[which] = to;
    m_animating[which] = true;
}

void KQButton::animateColor(bool isOn)
{
    // Remove running animations: what they were heading for is shown at once.
    m_animator.stop();
    // Snaps every layer to its target so that a new fade starts from a settled colour.
    for (int i = 0; i < LayerColorCount; ++i) {
        m_drawn[i] = m_model[i];
        m_animating[i] = false;
    }
    const double seconds = isOn ? m_onDuration : m_offDuration;
    animate(Fill, isOn ? m_activeButtonColor : m_buttonColor, seconds);
    animate(Border, isOn ? m_activeBorderColor : m_borderColor, seconds);
    // The title colour switches at once and is not animated.
    m_titleColor = isOn ? m_activeTextColor : m_textColor;
    // With an alternate image, going on fades the Icon layer out and the AltIcon layer in, and
    // going off reverses this.
    if (!m_alternateImage.isNull()) {
        animate(Icon, isOn ? QColor(Qt::transparent) : m_iconColor, seconds);
        animate(AltIcon, isOn ? m_activeIconColor : QColor(Qt::transparent), seconds);
    } else {
        animate(Icon, isOn ? m_activeIconColor : m_iconColor, seconds);
    }
    // Glow is retargeted only while radius and opacity are both positive; otherwise its target
    // keeps its last value.
    if (m_glowRadius > 0 && m_glowOpacity > 0)
        animate(Glow, isOn ? m_activeIconColor : QColor(Qt::transparent), seconds);

    bool any = false;
    for (bool a : m_animating)
        any = any || a;
    if (any) {
        ++m_animationsStarted;
        // Seconds become whole milliseconds: the default 0.1 s off duration gives 100 ms, and the
        // default 0 s on duration gives 0 ms.
        m_animator.start(
            qint64(std::llround(seconds * 1000.0)),
            [this](double t) {
                for (int i = 0; i < LayerColorCount; ++i)
                    if (m_animating[i])
                        m_drawn[i] = t >= 1.0 ? m_model[i] : TRVAnimator::interpolate(m_from[i], m_model[i], t);
                update();
            },
            [this] {
                for (bool &a : m_animating)
                    a = false;
            },
            this);
    }
    update();
}

void KQButton::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    positionTitleAndImage();
}

void KQButton::changeEvent(QEvent *e)
{
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        m_alpha = isEnabled() ? 1.0 : 0.5;
        // A disabled button is never hit: clicks go to what lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
        // Disabling drops an armed press, so a release after re-enabling cannot run the action.
        if (!isEnabled())
            m_mouseDown = false;
        update();
    } else if (e->type() == QEvent::FontChange) {
        positionTitleAndImage();
    }
}

void KQButton::mousePressEvent(QMouseEvent *e)
{
    if (isEnabled() && e->button() == Qt::LeftButton)
        m_mouseDown = true;
    // The press is accepted even when it does not arm the button, so it never reaches the widget
    // underneath.
    e->accept();
}

void KQButton::mouseMoveEvent(QMouseEvent *e)
{
    // Dragging out of the button cancels the press, as leaving it does.
    if (m_mouseDown && !rect().contains(e->pos()))
        cancelPress();
    e->accept();
}

void KQButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (!m_mouseDown)
        return;
    // The flag is cleared before the action runs, so one press yields at most one action.
    m_mouseDown = false;
    if (m_target && m_action)
        m_action(this);
}

void KQButton::cancelPress() { m_mouseDown = false; }

void KQButton::enterEvent(QEvent *e)
{
    if (m_cursor)
        QWidget::setCursor(Qt::PointingHandCursor);
    QAbstractButton::enterEvent(e);
}

void KQButton::leaveEvent(QEvent *e)
{
    if (m_cursor)
        QWidget::setCursor(Qt::ArrowCursor);
    // Leaving disarms the press, so a release outside the button does nothing.
    cancelPress();
    QAbstractButton::leaveEvent(e);
}

void KQButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setOpacity(m_alpha);
    const QRectF r = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(r, m_layerCornerRadius, m_layerCornerRadius);
    const QColor fill = m_drawn[Fill];
    // An invalid fill (never set) or a fully transparent fill paints nothing.
    if (fill.isValid() && fill.alpha() > 0)
        p.fillPath(path, fill);
    // A border that was never set draws black.
    const QColor border = m_drawn[Border].isValid() ? m_drawn[Border] : QColor(Qt::black);
    if (m_layerBorderWidth > 0) {
        // The stroke is inset by half its width so that it stays inside the bounds. With radius 4
        // and width 1, the rectangle shrinks by 0.5 on each side and the radius becomes 3.5.
        const double half = m_layerBorderWidth / 2;
        QPainterPath inner;
        const double rr = qMax(0.0, m_layerCornerRadius - half);
        inner.addRoundedRect(r.adjusted(half, half, -half, -half), rr, rr);
        p.strokePath(inner, QPen(border, m_layerBorderWidth));
    }
    // The image: the alternate one while selected.
    const QPixmap &img = m_selected ? m_alternateImage : m_image;
    // While the button is selected without an alternate image, no image is drawn.
    if (!img.isNull())
        p.drawPixmap(m_iconRect, img, QRectF(QPointF(0, 0), QSizeF(img.size())));
    if (!text().isEmpty()) {
        p.setFont(font());
        const QColor glow = m_drawn[Glow];
        if (m_glowRadius > 0 && m_glowOpacity > 0 && glow.isValid() && glow.alpha() > 0) {
            QColor g = glow;
            // Each offset copy gets a third of the glow opacity: at opacity 0.6 with an opaque
            // colour, each copy has alpha 0.2.
            g.setAlphaF(g.alphaF() * m_glowOpacity / 3.0);
            p.setPen(g);
            // The radius rounds up to whole pixels: 2.3 gives 3, so the loop draws 7x7-1 = 48
            // offset copies around the centre.
            const int steps = qMax(1, int(std::ceil(m_glowRadius)));
            for (int dx = -steps; dx <= steps; ++dx)
                for (int dy = -steps; dy <= steps; ++dy)
                    if (dx || dy)
                        p.drawText(m_titleRect.translated(dx, dy), Qt::AlignLeft | Qt::AlignTop, text());
        }
        // A text layer's default foreground is white.
        p.setPen(m_titleColor.isValid() ? m_titleColor : QColor(Qt::white));
        // The title is drawn last so that it lies over its glow copies.
        p.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignTop, text());
    }
}
