#pragma once
// A child view that records the size of the device its content is painted on: the window's
// backing store when a view paints straight into it, an offscreen buffer when something (an
// effect, a grab) renders it apart. With a fill colour it also paints a solid inner rectangle.

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace TestSupport {

class PaintProbe : public QWidget
{
public:
    explicit PaintProbe(QWidget *parent, QColor fill = QColor()) : QWidget(parent), m_fill(fill) {}
    QSize deviceSize;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPaintDevice *target = p.paintEngine()->paintDevice();  // not the widget: where it lands
        deviceSize = QSize(target->width(), target->height());
        if (m_fill.isValid())
            p.fillRect(rect().adjusted(4, 4, -4, -4), m_fill);
    }

private:
    QColor m_fill;
};

}  // namespace TestSupport
