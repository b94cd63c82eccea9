/*
 * Builds the kit's plain-text label with no frame, no text interaction and no filled background,
 * and provides a factory that sets text, colour, font and alignment, parents it and applies
 * constraints.
 */
#include "uikit/TRVLabel.h"

TRVLabel::TRVLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);  // the kit's text label: outside text shows as it stands
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
}

TRVLabel *TRVLabel::newLabelWithText(const QString &text, const QFont &font, const QColor &textColor,
                                     QWidget *superView, const ConstraintBlock &block)
{
    auto *label = new TRVLabel;
    label->setText(text);
    label->setTextColor(textColor);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A widget given a parent after that parent is shown stays hidden until shown, hence show();
    // with no superview the label is left unparented and hidden.
    if (superView) {
        label->setParent(superView);
        label->show();
    }
    if (block)
        snp(label).makeConstraints(block);
    return label;
}

QColor TRVLabel::textColor() const { return palette().color(QPalette::WindowText); }

// QLabel draws with WindowText, and textColor reads it back; Text is set to the same colour so
// both roles agree.
void TRVLabel::setTextColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}
