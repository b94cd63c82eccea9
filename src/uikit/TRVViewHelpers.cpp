/*
 * Static helpers over plain QWidgets: frame reads and single-coordinate setters that round to
 * whole pixels, layer looks delegated to TRVLayer, a scroll bar stylesheet, and per-widget state
 * kept as dynamic properties. The underline is stored as a QPointer in a registered metatype, so
 * breakLine gives null once it is destroyed; setFirstResponder_ drives it by method name and then
 * writes the mark isFirstResponder_ reads.
 */
#include "uikit/TRVViewHelpers.h"

#include "uikit/TRVLayer.h"

#include <QAbstractScrollArea>
#include <QMetaObject>
#include <QScrollBar>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {
// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, where a plain int(v) would
// truncate toward zero.
int px(double v) { return int(std::lround(v)); }

// Each getter and setter pair must use the same key; renaming one side loses the stored value.
const char kBreakLine[] = "breakLine";
const char kFocusMark[] = "isFirstResponder_";
const char kTrvHeight[] = "trvHeight";

// Holds the underline view without owning it.
struct TRVUnderlineRef
{
    QPointer<QWidget> widget;
};
}  // namespace
// Lets the wrapper travel in a QVariant; value<TRVUnderlineRef>() on an unset property gives a
// default one whose widget is null.
Q_DECLARE_METATYPE(TRVUnderlineRef)

double TRVLayout::x(const QWidget *v) { return v->x(); }
double TRVLayout::y(const QWidget *v) { return v->y(); }
double TRVLayout::width(const QWidget *v) { return v->width(); }
double TRVLayout::height(const QWidget *v) { return v->height(); }
QPointF TRVLayout::origin(const QWidget *v) { return v->pos(); }
QSizeF TRVLayout::size(const QWidget *v) { return v->size(); }
double TRVLayout::right(const QWidget *v) { return v->x() + v->width(); }
double TRVLayout::bottom(const QWidget *v) { return v->y() + v->height(); }

// Only the named coordinate changes and the other three are reread from the current geometry, e.g.
// setX(v, 10.6) on a 100 by 20 view at (0, 5) gives (11, 5, 100, 20).
void TRVLayout::setX(QWidget *v, double x) { v->setGeometry(px(x), v->y(), v->width(), v->height()); }
void TRVLayout::setY(QWidget *v, double y) { v->setGeometry(v->x(), px(y), v->width(), v->height()); }
void TRVLayout::setWidth(QWidget *v, double width) { v->setGeometry(v->x(), v->y(), px(width), v->height()); }
void TRVLayout::setHeight(QWidget *v, double height) { v->setGeometry(v->x(), v->y(), v->width(), px(height)); }

void TRVView::setBackgroundColor(QWidget *v, const QColor &color)
{
    TRVLayer::setWantsLayer(v, true);
    TRVLayer::setBackgroundColor(v, color);
}

void TRVView::setTRVCorner(QWidget *v)
{
    TRVLayer::setWantsLayer(v, true);
    TRVLayer::setMasksToBounds(v, true);
    TRVLayer::setCornerRadius(v, 3);
    QColor grey;
    grey.setRgbF(172 / 255.0, 172 / 255.0, 172 / 255.0, 0.4);
    TRVLayer::setShadow(v, grey, 10, QPointF(0, 0));
}

void TRVView::setTRVScrollBars(QAbstractScrollArea *area)
{
    if (!area)
        return;
    // %1 sets both the vertical bar's width and the horizontal bar's height, here 8 px; add-line
    // and sub-line are zero-sized so no arrow buttons show.
    const QString style = QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:%1px;margin:2px 1px 2px 1px;}"
        "QScrollBar::handle:vertical{background:#c1c4cc;border-radius:3px;min-height:24px;}"
        "QScrollBar::handle:vertical:hover{background:#9da1ab;}"
        "QScrollBar:horizontal{background:transparent;height:%1px;margin:1px 2px 1px 2px;}"
        "QScrollBar::handle:horizontal{background:#c1c4cc;border-radius:3px;min-width:24px;}"
        "QScrollBar::handle:horizontal:hover{background:#9da1ab;}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:0;background:transparent;}"
        "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}").arg(8);
    // Applied to each bar, not the area, so the area's own stylesheet is left untouched.
    area->verticalScrollBar()->setStyleSheet(style);
    area->horizontalScrollBar()->setStyleSheet(style);
}

void TRVView::setTRVShadow(QWidget *v)
{
    QColor grey;
    grey.setRgbF(199 / 255.0, 199 / 255.0, 199 / 255.0, 0.5);
    // Offset (2, -1) counted upwards is 1 point down on screen.
    TRVLayer::setShadow(v, grey, 2, QPointF(2, 1));
}

void TRVTextFieldHelper::setBreakLine(QWidget *field, QWidget *underline)
{
    if (!field)
        return;
    if (underline)
        TRVLayer::setWantsLayer(underline, true);
    // A null underline still stores a reference, which replaces any earlier one.
    field->setProperty(kBreakLine, QVariant::fromValue(TRVUnderlineRef{underline}));
}

QWidget *TRVTextFieldHelper::breakLine(const QWidget *field)
{
    if (!field)
        return nullptr;
    return field->property(kBreakLine).value<TRVUnderlineRef>().widget;
}

void TRVTextFieldHelper::setFirstResponder_(QWidget *field, bool focused)
{
    if (!field)
        return;
    // With no underline, or one already destroyed, only the mark below changes.
    if (QWidget *line = breakLine(field)) {
        if (focused) {
            // Called by name, so an underline lacking setHighlighted or setNormal is left
            // unchanged and invokeMethod returns false.
            QMetaObject::invokeMethod(line, "setHighlighted");
            line->setHidden(false);
        } else {
            QMetaObject::invokeMethod(line, "setNormal");
        }
    }
    // isFirstResponder_ reads this mark, not the widget's real focus, so the two can differ.
    field->setProperty(kFocusMark, focused);
}

bool TRVTextFieldHelper::isFirstResponder_(const QWidget *field)
{
    return field && field->property(kFocusMark).toBool();
}

bool TRVTextFieldHelper::toResignFirstResponder_(QWidget *field)
{
    if (!field)
        return false;
    field->clearFocus();
    // Read straight after clearFocus, so the result reflects the widget's actual focus rather than
    // the mark.
    const bool resigned = !field->hasFocus();
    setFirstResponder_(field, false);
    return resigned;
}

void TRVTextFieldHelper::_textField(QWidget *field, const QString &text)
{
    // A null QString becomes an empty one; a widget without a declared text property gets a
    // dynamic property instead.
    if (field)
        field->setProperty("text", text.isEmpty() ? QString(QLatin1String("")) : text);
}

void TRVTableCell::setTrvHeight(QWidget *cell, double height)
{
    if (cell)
        cell->setProperty(kTrvHeight, height);
}

double TRVTableCell::trvHeight(const QWidget *cell)
{
    if (!cell)
        return 0.0;
    const QVariant v = cell->property(kTrvHeight);
    // Narrowed through float: a stored 44.3 reads back as about 44.29999924, and an unset property
    // gives 0.
    return v.isValid() ? double(float(v.toDouble())) : 0.0;
}
