#pragma once
// The borderless, non-editable label of the kit and its factory (also offered by TRVBaseView,
// the base of views that build labels).

#include "uikit/ConstraintMaker.h"

#include <QColor>
#include <QFont>
#include <QLabel>

class TRVLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TRVLabel(QWidget *parent = nullptr);

    /// A new label: not editable, no border, the text, colour and font, left aligned, added to
    /// `superView` and constrained by `block` (applied once it is in the superview).
    static TRVLabel *newLabelWithText(const QString &text, const QFont &font, const QColor &textColor,
                                      QWidget *superView, const ConstraintBlock &block);

    QColor textColor() const;
    void setTextColor(const QColor &c);
};

class TRVBaseView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    /// The label factory of TRVLabel.
    static TRVLabel *newLabelWithText(const QString &text, const QFont &font, const QColor &textColor,
                                      QWidget *superView, const ConstraintBlock &block)
    {
        return TRVLabel::newLabelWithText(text, font, textColor, superView, block);
    }
};
