#pragma once
// Small helpers every view uses: one frame coordinate at a time, the rounded panel look and
// shadows, a text field's focus mark and underline view, and a row height kept on a cell view.
//
// Frames are Qt's (y down): bottom() = y + height is the visual bottom edge.

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QAbstractScrollArea;
class QWidget;

/// Frame coordinates of a view, read and changed one at a time.
class TRVLayout
{
public:
    static double x(const QWidget *v);
    static double y(const QWidget *v);
    static double width(const QWidget *v);
    static double height(const QWidget *v);
    static QPointF origin(const QWidget *v);
    static QSizeF size(const QWidget *v);
    static double right(const QWidget *v);   // x + width
    static double bottom(const QWidget *v);  // y + height
    // Each setter assigns the whole new frame at once (one geometry change).
    static void setX(QWidget *v, double x);
    static void setY(QWidget *v, double y);
    static void setWidth(QWidget *v, double width);
    static void setHeight(QWidget *v, double height);
};

/// Layer background, the rounded panel look and the light drop shadow.
class TRVView
{
public:
    /// Turns the layer on and sets its background (an invalid colour clears it).
    static void setBackgroundColor(QWidget *v, const QColor &color);
    /// The rounded panel: layer on, clipped, corner radius 3, shadow offset (0, 0), blur 10,
    /// grey 172/255 at alpha 0.4.
    static void setTRVCorner(QWidget *v);
    /// Shadow grey 199/255 at alpha 0.5, blur 2, 2 right and 1 down. Leaves the layer alone.
    static void setTRVShadow(QWidget *v);
    /// The scroll bars of a list as the design's lists show them: a thin grey rounded thumb on a
    /// clear track, so the thumb is the dark part (the platform style's light thumb on a darker
    /// track read as a bar the wrong way round).
    static void setTRVScrollBars(QAbstractScrollArea *area);
};

/// A text field's underline view and focus mark. The underline view is any widget with the
/// invokable operations setHighlighted() and setNormal(); the field does not own it.
class TRVTextFieldHelper
{
public:
    static void setBreakLine(QWidget *field, QWidget *underline);
    static QWidget *breakLine(const QWidget *field);
    /// Highlights and shows the underline when focused, gives it its normal look (visibility
    /// unchanged) otherwise; then records the mark.
    static void setFirstResponder_(QWidget *field, bool focused);
    static bool isFirstResponder_(const QWidget *field);
    /// Gives up the focus, clears the mark whatever happened, and says whether the focus left.
    static bool toResignFirstResponder_(QWidget *field);
    /// Sets the field's text, the empty text for a null or empty string.
    static void _textField(QWidget *field, const QString &text);
};

/// A row height kept on a table cell view, read back at single precision.
class TRVTableCell
{
public:
    static void setTrvHeight(QWidget *cell, double height);
    static double trvHeight(const QWidget *cell);
};
