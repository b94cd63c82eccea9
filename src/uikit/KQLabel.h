#pragma once
// The dialog views' text label: centred, borderless, not editable; `text` is its string value.
// Its text is plain text: a service's text (a topic, a message) shows as it stands and never as
// markup. A label that shows markup opts in with setTextFormat(Qt::RichText) and escapes every
// outside text it puts in (TRVLinkLabel does both).

#include <QLabel>

class KQLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KQLabel(QWidget *parent = nullptr);
    explicit KQLabel(const QRect &frame, QWidget *parent = nullptr);

    bool isEditable() const { return false; }
    bool isBordered() const { return frameShape() != QFrame::NoFrame; }
};
