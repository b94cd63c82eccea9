/*
 * Sets up a non-editable, borderless label with centred plain text that wants a backing layer,
 * optionally placed at a given frame.
 */
#include "uikit/KQLabel.h"

#include "uikit/TRVLayer.h"

KQLabel::KQLabel(QWidget *parent) : QLabel(parent)
{
    TRVLayer::setWantsLayer(this, true);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
}

KQLabel::KQLabel(const QRect &frame, QWidget *parent) : KQLabel(parent) { setGeometry(frame); }
