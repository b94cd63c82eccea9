/*
 * Draws buttons and image views from the values the builder categories store on the widget.
 * TRVButton picks its title and image from the stored button type and its state: the alternate
 * ones show while a Toggle is checked or a MomentaryChange is held down. It paints the style's
 * bevel unless flat, then the image placed by trvImageRect, then the title laid out with the
 * stored attributed formats. TRVAttributedTitle's lookups let the last format range covering a
 * character win. TRVImageView keeps its own pixmap and scaling and draws through the same
 * trvImageRect.
 */
#include "uikit/TRVButton.h"

#include "uikit/TRVBuilders.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

// Later ranges override earlier ones; with no range giving a foreground, the result is an invalid
// QColor.
QColor TRVAttributedTitle::colorAt(int i) const
{
    QColor c;
    for (const QTextLayout::FormatRange &r : formats)
        if (i >= r.start && i < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
            c = r.format.foreground().color();
    return c;
}

// Only ranges with a font family count, and the last of them wins; the font pointer may be null
// when only the answer is wanted.
bool TRVAttributedTitle::fontAt(int i, QFont *font) const
{
    bool found = false;
    for (const QTextLayout::FormatRange &r : formats) {
        if (i >= r.start && i < r.start + r.length && r.format.hasProperty(QTextFormat::FontFamily)) {
            if (font)
                *font = r.format.font();
            found = true;
        }
    }
    return found;
}

// Example: for bounds of 100x50 and an image of 200x100, ProportionallyDown scales it to 100x50 at
// the bounds' origin; a 20x10 image stays unscaled, centred at offset (40,20). An empty image
// gives a null rect, and unknown scaling values fill the bounds.
QRectF trvImageRect(const QRectF &bounds, const QSizeF &imageSize, int scaling)
{
    if (imageSize.isEmpty())
        return QRectF();
    auto centred = [&](QSizeF s) {
        return QRectF(bounds.x() + (bounds.width() - s.width()) / 2, bounds.y() + (bounds.height() - s.height()) / 2,
                      s.width(), s.height());
    };
    switch (TRVImageScaling(scaling)) {
    case TRVImageScaling::AxesIndependently:
        return bounds;
    case TRVImageScaling::None:
        return centred(imageSize);
    case TRVImageScaling::ProportionallyDown:
        if (imageSize.width() <= bounds.width() && imageSize.height() <= bounds.height())
            return centred(imageSize);
        return centred(imageSize.scaled(bounds.size(), Qt::KeepAspectRatio));
    case TRVImageScaling::ProportionallyUpOrDown:
        return centred(imageSize.scaled(bounds.size(), Qt::KeepAspectRatio));
    }
    return bounds;
}

namespace {
// Size in device-independent units: a 200x200 pixmap at ratio 2 gives 100x100.
QSizeF logicalSize(const QPixmap &p) { return QSizeF(p.size()) / p.devicePixelRatioF(); }
}  // namespace

TRVButton::TRVButton(QWidget *parent) : QPushButton(parent) {}

// Goes through the category so a button following its enabled flag swaps images.
void TRVButton::setEnabled(bool enabled) { TRVButtonCategory::setEnabled(this, enabled); }

QString TRVButton::shownTitle() const
{
    const int type = TRVButtonCategory::buttonType(this);
    const QString alternate = TRVButtonCategory::alternateTitle(this);
    const bool alternateShows = (type == int(TRVButtonType::Toggle) && isChecked())
                                || (type == int(TRVButtonType::MomentaryChange) && isDown());
    // An empty alternate title falls back to the normal text.
    return alternateShows && !alternate.isEmpty() ? alternate : text();
}

QPixmap TRVButton::shownImage() const
{
    const int type = TRVButtonCategory::buttonType(this);
    const QPixmap alternate = TRVButtonCategory::alternateImage(this);
    const bool alternateShows = (type == int(TRVButtonType::Toggle) && isChecked())
                                || (type == int(TRVButtonType::MomentaryChange) && isDown());
    return alternateShows && !alternate.isNull() ? alternate : TRVButtonCategory::image(this);
}

QSize TRVButton::sizeHint() const
{
    const QSizeF img = logicalSize(TRVButtonCategory::image(this));
    // The text's size plus 16x8 padding. With the image right of the title, the widths add up with
    // the gap; otherwise the larger of the two sizes is used.
    const QSize text = fontMetrics().size(Qt::TextSingleLine, shownTitle()) + QSize(16, 8);
    if (imageRightOfTitle() && !img.isEmpty() && !shownTitle().isEmpty())
        return QSize(text.width() + kImageRightGap + int(std::ceil(img.width())), qMax(int(std::ceil(img.height())), text.height()));
    return QSize(qMax(int(std::ceil(img.width())), text.width()), qMax(int(std::ceil(img.height())), text.height()));
}

void TRVButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!isFlat()) {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // Text and icon are cleared so the style draws only the bevel; image and title are painted
        // below.
        opt.text.clear();
        opt.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    }
    const QPixmap img = shownImage();
    const QString title = shownTitle();
    // Image right of the title: the title's natural width and the image, centred as one.
    const bool imageRight = imageRightOfTitle() && !img.isNull() && !title.isEmpty();
    if (!img.isNull() && !imageRight)
        p.drawPixmap(trvImageRect(QRectF(rect()), logicalSize(img), TRVButtonCategory::imageScaling(this)), img,
                     QRectF(img.rect()));

    if (title.isEmpty())
        return;
    QTextLayout layout(title, font(), this);
    const TRVAttributedTitle attributed = TRVButtonCategory::attributedTitle(this);
    // Formats apply only while the normal text is shown and the stored title matches it; an
    // alternate title is drawn plain.
    if (title == text() && attributed.text == title)
        layout.setFormats(attributed.formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return;
    // Example: width 100 and a natural width of 40 give x = 30.
    QPointF origin((width() - line.naturalTextWidth()) / 2.0, (height() - line.height()) / 2.0);
    if (imageRight) {
        const QSizeF imgSize = logicalSize(img);
        const double whole = line.naturalTextWidth() + kImageRightGap + imgSize.width();
        // Title and image are centred as one block. Example: width 100, title 40, gap g and image
        // 20 give x = (40 - g) / 2.
        origin.setX((width() - whole) / 2.0);
        const QRectF at(origin.x() + line.naturalTextWidth() + kImageRightGap, (height() - imgSize.height()) / 2.0,
                        imgSize.width(), imgSize.height());
        p.drawPixmap(at, img, QRectF(img.rect()));
    }
    // The pen gives the default colour; ranges with their own foreground override it.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    layout.draw(&p, origin);
}

TRVImageView::TRVImageView(QWidget *parent) : QWidget(parent) {}

void TRVImageView::setImage(const QPixmap &image)
{
    m_image = image;
    // The size hint follows the image, so layouts are told it changed.
    updateGeometry();
    update();
}

void TRVImageView::setImageScaling(TRVImageScaling scaling)
{
    m_scaling = scaling;
    update();
}

QSize TRVImageView::sizeHint() const
{
    const QSizeF s = logicalSize(m_image);
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void TRVImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(trvImageRect(QRectF(rect()), logicalSize(m_image), int(m_scaling)), m_image, QRectF(m_image.rect()));
}
