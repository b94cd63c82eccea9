#pragma once
// The backing-layer look of a widget: background and border colours, border width, corner
// radius, clipping to the rounded bounds, opacity and a drop shadow. Qt widgets have no layers;
// this keeps the layer's values on the widget and paints background and border under the
// widget's own content. Setters only record values: the look shows once the layer is on
// (setWantsLayer), as with a view that is not layer-backed.

#include <QColor>
#include <QPointF>

class QPainter;
class QWidget;

class TRVLayer
{
public:
    static bool wantsLayer(const QWidget *w);
    static void setWantsLayer(QWidget *w, bool on = true);

    static QColor backgroundColor(const QWidget *w);
    static void setBackgroundColor(QWidget *w, const QColor &c);  // invalid colour: none
    static QColor borderColor(const QWidget *w);
    static void setBorderColor(QWidget *w, const QColor &c);
    static double borderWidth(const QWidget *w);
    static void setBorderWidth(QWidget *w, double width);
    static double cornerRadius(const QWidget *w);
    static void setCornerRadius(QWidget *w, double radius);
    /// Which corners the corner radius rounds (a layer's masked corners): all four unless set.
    /// The others stay square, in the background and in the shadow's shape.
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };
    static int maskedCorners(const QWidget *w);
    static void setMaskedCorners(QWidget *w, int corners);
    static bool masksToBounds(const QWidget *w);
    static void setMasksToBounds(QWidget *w, bool on);
    /// 1.0 unless set; applied through an opacity effect.
    static double opacity(const QWidget *w);
    static void setOpacity(QWidget *w, double opacity);

    /// A drop shadow around the widget. `offset` is in Qt's coordinates (y down). A widget
    /// carries one graphics effect: a shadow replaces an opacity below 1 and the other way round.
    static void setShadow(QWidget *w, const QColor &color, double blurRadius, QPointF offset);
    static bool hasShadow(const QWidget *w);
    static QColor shadowColor(const QWidget *w);
    static double shadowBlurRadius(const QWidget *w);
    static QPointF shadowOffset(const QWidget *w);

    /// Paints background and border as the layer would, into `p` over the widget's rect. A
    /// layer-backed widget gets its background under its own drawing and its border above it.
    static void paint(const QWidget *w, QPainter &p);
    static void paintBackground(const QWidget *w, QPainter &p);
    static void paintBorder(const QWidget *w, QPainter &p);
};
