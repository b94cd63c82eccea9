#pragma once
// The dialog views' text label: centred, borderless, not editable; `text` is its string value.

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
