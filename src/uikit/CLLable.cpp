/*
 * Implements the chainable label. Each cl_ setter changes one property and returns the label, so
 * calls can be strung together. Background, border, corners and opacity go through TRVLayer, while
 * text colour goes through the palette. paintEvent adds a placeholder, drawn in the disabled text
 * colour, while the text is empty. A new label has no frame, no text interaction and left,
 * vertically centred alignment.
 */
#include "uikit/CLLable.h"

#include "uikit/TRVLayer.h"

#include <QPainter>

CLLable::CLLable(const QRect &frame, QWidget *parent) : QLabel(parent)
{
    // A null frame, the default, leaves the geometry to the caller or to a later cl_rect.
    if (!frame.isNull())
        setGeometry(frame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CLLable *CLLable::newLable() { return new CLLable; }

Qt::Alignment CLLable::alignmentFor(int alignment)
{
    // Only 1, 2 and 3 have their own case; 0, 4 and any other value give left alignment.
    switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3: return Qt::AlignJustify | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

CLLable &CLLable::cl_Text(const QString &text)
{
    // Plain text shows markup literally; cl_AttributedText switches to rich text instead.
    setTextFormat(Qt::PlainText);
    setText(text);
    return *this;
}

CLLable &CLLable::cl_AttributedText(const QString &richText)
{
    setTextFormat(Qt::RichText);
    setText(richText);
    return *this;
}

CLLable &CLLable::cl_rect(const QRect &frame)
{
    setGeometry(frame);
    return *this;
}

CLLable &CLLable::cl_bgColor(const QColor &color)
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setBackgroundColor(this, color);
    setFrameShape(QFrame::NoFrame);
    return *this;
}

CLLable &CLLable::cl_addToSubview(QWidget *superview)
{
    setParent(superview);
    show();
    return *this;
}

CLLable &CLLable::cl_borderColor(const QColor &color)
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setBorderColor(this, color);
    return *this;
}

CLLable &CLLable::cl_borderWidth(double width)
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setBorderWidth(this, width);
    return *this;
}

CLLable &CLLable::cl_cornerRadius(double radius)
{
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setCornerRadius(this, radius);
    // Masking to bounds goes with the radius, so content is clipped to the rounded shape.
    TRVLayer::setMasksToBounds(this, true);
    return *this;
}

CLLable &CLLable::cl_opacity(float opacity)
{
    // Without a layer this does nothing, so call it after a setter that turns the layer on, such
    // as cl_bgColor or cl_cornerRadius.
    if (TRVLayer::wantsLayer(this))
        TRVLayer::setOpacity(this, double(opacity));
    return *this;
}

CLLable &CLLable::cl_TextColor(const QColor &color)
{
    // QLabel paints its text with the WindowText role, so the palette is copied and only that role
    // is changed.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    return *this;
}

CLLable &CLLable::cl_ToolTip(const QString &tip)
{
    setToolTip(tip);
    return *this;
}

CLLable &CLLable::cl_Alignment(int alignment)
{
    setAlignment(alignmentFor(alignment));
    return *this;
}

CLLable &CLLable::cl_Font(const QFont &font)
{
    setFont(font);
    return *this;
}

CLLable &CLLable::cl_MaximumNumberOfLines(int lines)
{
    // Only a count of 1 turns word wrap off; the count itself is only stored and read back by
    // maximumNumberOfLines.
    m_maxLines = lines;
    setWordWrap(lines != 1);
    return *this;
}

CLLable &CLLable::cl_Bezeled(bool on)
{
    setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
    return *this;
}

CLLable &CLLable::cl_PlaceholderString(const QString &text)
{
    m_placeholder = text;
    // The repaint lets paintEvent show or clear the placeholder at once.
    update();
    return *this;
}

CLLable &CLLable::cl_Bordered(bool on)
{
    setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    return *this;
}

CLLable &CLLable::cl_FocusRingType(unsigned type)
{
    setProperty("focusRingType", type);
    return *this;
}

void CLLable::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    // The placeholder is drawn over QLabel's own painting only while the text is empty and a
    // placeholder is set. It uses contentsRect and the label's alignment.
    if (!text().isEmpty() || m_placeholder.isEmpty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(contentsRect(), int(alignment()), m_placeholder);
}
