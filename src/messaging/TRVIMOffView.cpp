/*
 * Builds the offline banner: a translucent widget holding a wrapped white label with the localised
 * warning, painted as a rounded dark fill. The constructor measures the text's height first, then
 * places the label inside the kInset margins and gives the widget that height plus two insets.
 */
#include "messaging/TRVIMOffView.h"

#include "uikit/CLLable.h"
#include "uikit/TRVColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

QString TRVIMOffView::text()
{
    return qtTrId("The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended");
}

TRVIMOffView::TRVIMOffView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imOffView"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_label = new CLLable(QRect(), this);
    m_label->setText(text());
    QFont font = m_label->font();
    font.setPixelSize(12);
    m_label->setFont(font);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(p);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The height is measured at kMeasureWidth whatever width the frame has.
    const int height = getStringHeightWithText(m_label->text(), font, kMeasureWidth);
    // qMax keeps the label's width at 0 when the frame is narrower than two insets.
    m_label->setGeometry(kInset, kInset, qMax(0, frame.width() - 2 * kInset), height);
    setGeometry(frame.x(), frame.y(), frame.width(), height + 2 * kInset);
}

int TRVIMOffView::getStringHeightWithText(const QString &text, const QFont &font, double width)
{
    return getString(text, 0, font, width);
}

int TRVIMOffView::getString(const QString &text, double lineSpacing, const QFont &font, double width)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    double y = 0;
    int lines = 0;
    layout.beginLayout();
    // Each line wraps at `width`, and each adds its height plus the font's leading. `lineSpacing`
    // goes only between lines, so two lines of 15 with leading 1 and spacing 2 give 34.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height() + metrics.leading();
        ++lines;
    }
    layout.endLayout();
    // A fractional total rounds up, so 31.2 gives 32.
    return int(qCeil(y));
}

void TRVIMOffView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, TRVColor::colorWithHex(0x000000, 0.7));
}
