/*
 * Draws a custom button entirely in paintEvent. The pointer handlers record an interaction state
 * in m_mouseEven. prepareDrawing turns that state, together with the selected and enabled flags,
 * into one set of title, colours, font and images. placeTitleAndImage positions the title and the
 * image, and paintEvent fills the shape given by fillPath and draws them on it. Most setters store
 * a value and repaint only when it changes. A click is a press followed by a release inside the
 * enabled button: it invokes the target's action, then the sender block, the latter only if the
 * button still exists.
 */
#include "uikit/CTBaseButton.h"

#include "uikit/TRVFont.h"
#include "uikit/TRVLayer.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace {
// Pixmaps compare by cache key, and two null pixmaps count as equal, so setting the same image
// again causes no repaint; other types use ==.
bool same(const QPixmap &a, const QPixmap &b) { return a.cacheKey() == b.cacheKey() || (a.isNull() && b.isNull()); }
template <typename T>
bool same(const T &a, const T &b) { return a == b; }

// Size in device-independent pixels: a 40 x 40 pixmap with ratio 2 is placed as 20 x 20. A null
// pixmap takes no room.
QSizeF naturalSize(const QPixmap &p)
{
    if (p.isNull())
        return QSizeF(0, 0);
    return QSizeF(p.size()) / p.devicePixelRatio();
}

// An invalid colour, a null pixmap or an unset font means the state has no value of its own, so
// the default variant's is used.
QColor orDefault(const QColor &c, const QColor &d) { return c.isValid() ? c : d; }
QPixmap orDefault(const QPixmap &p, const QPixmap &d) { return p.isNull() ? d : p; }
std::optional<QFont> orDefault(const std::optional<QFont> &f, const std::optional<QFont> &d) { return f ? f : d; }
}  // namespace

CTBaseButton::CTBaseButton(QWidget *parent) : QWidget(parent)
{
    // Defaults: 2 pixels between title and image, title-only arrangement, centred title (alignment
    // 1), enabled.
    m_titleAndImageSpace = 2;
    m_textImageStyle = 0;
    m_textAlignment = 1;
    m_enabled = true;
}

CTBaseButton::CTBaseButton(const QRect &frame, QWidget *parent) : CTBaseButton(parent) { setGeometry(frame); }

CTBaseButton::~CTBaseButton() = default;

void CTBaseButton::setNeedsDisplay()
{
    // Without a parent no repaint is asked for here; the value is still stored and shows at the
    // next paint.
    if (parentWidget())
        update();
}

template <typename T>
void CTBaseButton::setRedrawing(T &field, const T &value)
{
    // Equal values return early, so repeating a setter call repaints nothing.
    if (same(field, value))
        return;
    field = value;
    setNeedsDisplay();
}

void CTBaseButton::setMouseEven(int v) { setRedrawing(m_mouseEven, v); }
void CTBaseButton::setSelected(bool on)
{
    // Unlike the setRedrawing setters, this one repaints even when the value is unchanged.
    m_selected = on;
    setNeedsDisplay();
}
void CTBaseButton::setEnabled(bool on)
{
    // Only m_enabled changes. It gates the click in mouseReleaseEvent and selects the disable
    // variants when drawing.
    m_enabled = on;
    setNeedsDisplay();
}
void CTBaseButton::setRadius(double r) { setRedrawing(m_radius, r); }
void CTBaseButton::setRectCorners(int c) { setRedrawing(m_rectCorners, c); }
void CTBaseButton::setDefaultTitle(const QString &t) { setRedrawing(m_defaultTitle, t); }
void CTBaseButton::setSelectedTitle(const QString &t) { setRedrawing(m_selectedTitle, t); }
void CTBaseButton::setTextAlignment(int a) { setRedrawing(m_textAlignment, a); }
void CTBaseButton::setTextUnderLineStyle(int s) { setRedrawing(m_textUnderLineStyle, s); }
void CTBaseButton::setTextImageStyle(int s) { setRedrawing(m_textImageStyle, s); }
void CTBaseButton::setDefaultTitleColor(const QColor &c) { setRedrawing(m_defaultTitleColor, c); }
void CTBaseButton::setSelectedTitleColor(const QColor &c) { setRedrawing(m_selectedTitleColor, c); }
void CTBaseButton::setDefaultFont(const QFont &f) { setRedrawing(m_defaultFont, std::optional<QFont>(f)); }
void CTBaseButton::setSelectedFont(const QFont &f) { setRedrawing(m_selectedFont, std::optional<QFont>(f)); }
void CTBaseButton::setHoverFont(const QFont &f) { setRedrawing(m_hoverFont, std::optional<QFont>(f)); }
void CTBaseButton::setDisableFont(const QFont &f) { setRedrawing(m_disableFont, std::optional<QFont>(f)); }
void CTBaseButton::setDefaultBackgroundImage(const QPixmap &p) { setRedrawing(m_defaultBackgroundImage, p); }
void CTBaseButton::setSelectedBackgroundImage(const QPixmap &p) { setRedrawing(m_selectedBackgroundImage, p); }
void CTBaseButton::setHoverBackgroundImage(const QPixmap &p) { setRedrawing(m_hoverBackgroundImage, p); }
void CTBaseButton::setDisableBackgroundImage(const QPixmap &p) { setRedrawing(m_disableBackgroundImage, p); }
void CTBaseButton::setDefaultBackgroundColor(const QColor &c) { setRedrawing(m_defaultBackgroundColor, c); }
void CTBaseButton::setSelectedBackgroundColor(const QColor &c) { setRedrawing(m_selectedBackgroundColor, c); }
void CTBaseButton::setHoverBackgroundColor(const QColor &c) { setRedrawing(m_hoverBackgroundColor, c); }
void CTBaseButton::setDisableBackgroundColor(const QColor &c) { setRedrawing(m_disableBackgroundColor, c); }
void CTBaseButton::setDefaultImage(const QPixmap &p) { setRedrawing(m_defaultImage, p); }
void CTBaseButton::setSelectedImage(const QPixmap &p) { setRedrawing(m_selectedImage, p); }
void CTBaseButton::setHoverImage(const QPixmap &p) { setRedrawing(m_hoverImage, p); }
void CTBaseButton::setDisableImage(const QPixmap &p) { setRedrawing(m_disableImage, p); }
void CTBaseButton::setDefaultBorderColor(const QColor &c) { setRedrawing(m_defaultBorderColor, c); }
void CTBaseButton::setHoverBorderColor(const QColor &c) { setRedrawing(m_hoverBorderColor, c); }
void CTBaseButton::setBorderwidth(double w) { setRedrawing(m_borderwidth, w); }

// ---- pointer ----------------------------------------------------------------------------------

void CTBaseButton::enterEvent(QEvent *e)
{
    QWidget::enterEvent(e);
    // Entering selects the hover variants. With m_isHandCursor set, the cursor is also a pointing
    // hand until the pointer leaves.
    setMouseEven(MouseEntered);
    if (m_isHandCursor)
        setCursor(Qt::PointingHandCursor);
}

void CTBaseButton::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    // MouseExited falls into the default case of prepareDrawing, which uses the default variants.
    setMouseEven(MouseExited);
    if (m_isHandCursor)
        setCursor(Qt::ArrowCursor);
}

void CTBaseButton::mousePressEvent(QMouseEvent *e)
{
    // Counts also while the button is disabled.
    if (rect().contains(e->pos()))
        setMouseEven(MousePressed);
    // Accepting keeps the press from reaching the parent widget.
    e->accept();
}

void CTBaseButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    // Only a release that follows a press counts. Afterwards the state is MouseReleased, which is
    // drawn like hover.
    if (m_mouseEven != MousePressed)
        return;
    // Assigned directly and followed by update(), not by setMouseEven, so a repaint is asked for
    // even without a parent.
    m_mouseEven = MouseReleased;
    update();
    // A release outside the button, or on a disabled one, restores the look but fires nothing.
    if (!rect().contains(e->pos()) || !m_enabled)
        return;
    // The target's method may delete the button; the QPointer lets the sender block be skipped in
    // that case.
    QPointer<CTBaseButton> self(this);
    if (m_target && !m_action.isEmpty()) {
        // m_action names a method that takes a QObject*: an action "clicked" looks up
        // "clicked(QObject*)" and calls it synchronously with the button. If no such method
        // exists, nothing happens.
        const QByteArray signature = QMetaObject::normalizedSignature(m_action + "(QObject*)");
        if (m_target->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(m_target, m_action.constData(), Qt::DirectConnection,
                                      Q_ARG(QObject *, this));
    }
    if (self && m_senderBlock) {
        // Running a copy keeps the callable alive even if the block replaces m_senderBlock while
        // it runs.
        const SenderBlock block = m_senderBlock;
        block(this);
    }
}

void CTBaseButton::mouseMoveEvent(QMouseEvent *e)
{
    // A drag callback, called for each move while the left button is held.
    if ((e->buttons() & Qt::LeftButton) && m_envetBlock)
        m_envetBlock(this, e);
}

// ---- drawing ----------------------------------------------------------------------------------

CTBaseButton::Placement CTBaseButton::placeTitleAndImage(double W, double H, QSizeF t, QSizeF i, double s,
                                                         int style, int alignment)
{
    const double tw = t.width(), th = t.height(), iw = i.width(), ih = i.height();
    Placement p;
    // Style 0 is title only: alignment 0 is left, 1 is centred and any other value is right. Style
    // 1 is image only, centred. Style 2 puts the title then the image, style 3 the image then the
    // title, and styles 4 and 5 the image over the title. Other styles place nothing. For style 3
    // in a 100 x 40 button with a 16 x 16 image, a 50 x 20 title and a space of 2: x0 = (100 - 50
    // - 16 - 2) / 2 = 16, the image goes at (16, 12) and the title at (34, 10).
    switch (style) {
    case 0: {
        const double x = alignment == 0 ? 0.0 : alignment == 1 ? (W - tw) / 2 : W - tw;
        p.title = QRectF(x, (H - th) / 2, tw, th);
        break;
    }
    case 1:
        p.image = QRectF((W - iw) / 2, (H - ih) / 2, iw, ih);
        break;
    case 2: {
        const double x0 = (W - tw - iw - s) / 2;
        p.title = QRectF(x0, (H - th) / 2, tw, th);
        p.image = QRectF(x0 + tw + s, (H - ih) / 2, iw, ih);
        break;
    }
    case 3: {
        const double x0 = (W - tw - iw - s) / 2;
        p.image = QRectF(x0, (H - ih) / 2, iw, ih);
        p.title = QRectF(x0 + iw + s, (H - th) / 2, tw, th);
        break;
    }
    case 4:
    case 5: {
        // The pair is centred vertically; on screen the image is above and the title under it.
        const double y0 = (H - th - ih - s) / 2;
        p.image = QRectF((W - iw) / 2, y0, iw, ih);
        p.title = QRectF((W - tw) / 2, y0 + ih + s, tw, th);
        break;
    }
    default:
        break;
    }
    return p;
}

QPainterPath CTBaseButton::fillPath(const QRectF &r) const
{
    QPainterPath path;
    // m_rectCorners 0 gives a plain rectangle, -1 rounds all four corners, and any other value is
    // a mask of the corners to round.
    if (m_rectCorners == 0) {
        path.addRect(r);
        return path;
    }
    if (m_rectCorners == -1) {
        path.addRoundedRect(r, m_radius, m_radius);
        return path;
    }
    // Corners as seen: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    const double tl = (m_rectCorners & 1) ? m_radius : 0.0;
    const double tr = (m_rectCorners & 2) ? m_radius : 0.0;
    const double bl = (m_rectCorners & 4) ? m_radius : 0.0;
    const double br = (m_rectCorners & 8) ? m_radius : 0.0;
    // The path runs clockwise on screen from the top edge, and each arc sweeps -90 degrees in Qt's
    // counter-clockwise convention to follow it. With mask 3 and radius 6, only the top two
    // corners are rounded.
    path.moveTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

CTBaseButton::Drawn CTBaseButton::prepareDrawing()
{
    Drawn d;
    // 1. The interaction state's values, with fall-backs to the default variant.
    std::optional<QFont> font;
    QColor titleColor, background, border;
    QPixmap backgroundImage, image;
    // Every state starts from the default title; only pressing switches to the selected title, and
    // only when one is set.
    QString title = m_defaultTitle;
    switch (m_mouseEven) {
    case MouseEntered:
    case MouseReleased:
        font = orDefault(m_hoverFont, m_defaultFont);
        titleColor = orDefault(m_hoverTitleColor, m_defaultTitleColor);
        background = orDefault(m_hoverBackgroundColor, m_defaultBackgroundColor);
        backgroundImage = orDefault(m_hoverBackgroundImage, m_defaultBackgroundImage);
        image = orDefault(m_hoverImage, m_defaultImage);
        // Released uses the hover colours with the default border; only while the pointer is
        // inside does the hover border show.
        border = m_mouseEven == MouseEntered ? orDefault(m_hoverBorderColor, m_defaultBorderColor) : m_defaultBorderColor;
        break;
    case MousePressed:
        title = m_selectedTitle.isNull() ? m_defaultTitle : m_selectedTitle;
        font = orDefault(m_selectedFont, m_defaultFont);
        titleColor = orDefault(m_selectedTitleColor, m_defaultTitleColor);
        background = orDefault(m_selectedBackgroundColor, m_defaultBackgroundColor);
        backgroundImage = orDefault(m_selectedBackgroundImage, m_defaultBackgroundImage);
        image = orDefault(m_selectedImage, m_defaultImage);
        border = m_defaultBorderColor;
        break;
    default:
        font = m_defaultFont;
        titleColor = m_defaultTitleColor;
        background = m_defaultBackgroundColor;
        backgroundImage = m_defaultBackgroundImage;
        image = m_defaultImage;
        border = m_defaultBorderColor;
        break;
    }
    // 2. The arrangement follows the content (kept as property changes).
    if (m_defaultImage.isNull()) {
        m_textImageStyle = 0;
    } else if (m_defaultTitle.isNull()) {
        m_textImageStyle = 1;
    } else if (m_textImageStyle == 0) {
        m_textImageStyle = 3;
        m_textAlignment = 1;
    }
    d.borderColor = border;
    // 4. Selected replaces, also with missing values.
    if (m_selected) {
        // There is no fall-back here: an unset selected colour or image becomes invalid or null.
        // The title colour then falls back below, the background ends up transparent and no image
        // is drawn. The font and the background image stay as chosen above.
        image = m_selectedImage;
        title = m_selectedTitle;
        titleColor = m_selectedTitleColor;
        background = m_selectedBackgroundColor;
    }
    // 5. Disabled replaces, after selected.
    if (!m_enabled) {
        // Applied after selected, so a disabled, selected button shows the disable variants, also
        // without fall-back for the image and background. The title is kept.
        image = m_disableImage;
        titleColor = m_disableTitleColor;
        background = m_disableBackgroundColor;
    }
    // 6. Fall-backs.
    if (title.isNull())
        title = QString();
    // Without any font for the state, the system font of size 15 is used.
    const QFont f = font ? *font : TRVFont::systemFontOfSize(15);
    // Black is used only when neither the state nor the default has a valid title colour.
    if (!titleColor.isValid())
        titleColor = m_defaultTitleColor.isValid() ? m_defaultTitleColor : QColor(Qt::black);
    d.title = title;
    d.titleColor = titleColor;
    d.font = f;
    d.backgroundColor = background;
    d.backgroundImage = backgroundImage;
    d.image = image;
    // 10. Title size: wrapped to the view's width, unlimited height.
    QSizeF titleSize(0, 0);
    if (!title.isEmpty()) {
        const QFontMetricsF fm(f);
        // The 1e6 height leaves the height unbounded, so a long title wraps into several lines. It
        // can then be taller than the button and spread past it when centred.
        titleSize = fm.boundingRect(QRectF(0, 0, width(), 1e6), Qt::TextWordWrap, title).size();
    }
    // 11. Placement.
    d.placement = placeTitleAndImage(width(), height(), titleSize, naturalSize(image), m_titleAndImageSpace,
                                     m_textImageStyle, m_textAlignment);
    return d;
}

void CTBaseButton::paintEvent(QPaintEvent *)
{
    const Drawn d = prepareDrawing();
    // The values just computed are kept in m_lastDrawn.
    m_lastDrawn = d;
    // 3. The layer's border (rectangular; it ignores rounded corners). Set only on change, as
    // changing the layer asks for another paint.
    if (d.borderColor.isValid()) {
        if (!TRVLayer::wantsLayer(this))
            TRVLayer::setWantsLayer(this, true);
        if (TRVLayer::borderColor(this) != d.borderColor)
            TRVLayer::setBorderColor(this, d.borderColor);
    }
    // A width of 0 leaves the layer's border width as it is; other widths are set only when they
    // differ.
    if (m_borderwidth != 0 && TRVLayer::borderWidth(this) != m_borderwidth)
        TRVLayer::setBorderWidth(this, m_borderwidth);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // 7, 8. Fill: a tiled background image wins over a colour.
    QBrush fill(Qt::transparent);
    // A texture brush tiles the image from the widget's origin. With neither an image nor a valid
    // colour, the fill is transparent.
    if (!d.backgroundImage.isNull())
        fill = QBrush(d.backgroundImage);
    else if (d.backgroundColor.isValid())
        fill = QBrush(d.backgroundColor);
    p.fillPath(fillPath(QRectF(rect())), fill);
    // 9, 12. Title, with its lines.
    if (!d.title.isEmpty() && !d.placement.title.isEmpty()) {
        QFont f = d.font;
        // Style 1 underlines and style 3 strikes through using the font itself; styles 2 and 4
        // draw two lines by hand below.
        f.setUnderline(m_textUnderLineStyle == 1);
        f.setStrikeOut(m_textUnderLineStyle == 3);
        p.setFont(f);
        p.setPen(d.titleColor);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WordWrap);
        p.drawText(d.placement.title, d.title, option);
        if (m_textUnderLineStyle == 2 || m_textUnderLineStyle == 4) {
            // Double lines: two thin lines under (2) or through (4) the title's text.
            const QFontMetricsF fm(d.font);
            const double w = std::max(1.0, fm.lineWidth());
            const QRectF t = d.placement.title;
            // The lines stop at whichever is narrower: the placed width or the title's one-line
            // advance.
            const double textWidth = std::min(t.width(), fm.horizontalAdvance(d.title));
            const double y1 = m_textUnderLineStyle == 2 ? t.top() + fm.ascent() + fm.underlinePos()
                                                        : t.top() + fm.ascent() - fm.strikeOutPos() - w;
            // With w = 1, lines at y1 and y1 + 2 drawn with flat caps leave a gap of one line
            // width between them.
            const double y2 = y1 + 2 * w;
            QPen pen(d.titleColor, w);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(t.left(), y1), QPointF(t.left() + textWidth, y1));
            p.drawLine(QPointF(t.left(), y2), QPointF(t.left() + textWidth, y2));
        }
    }
    // The image is drawn last, over the fill and the title. The whole pixmap in device pixels is
    // scaled into its device-independent placement.
    if (!d.image.isNull() && !d.placement.image.isEmpty())
        p.drawPixmap(d.placement.image, d.image, QRectF(d.image.rect()));
}
