/*
 * Builds the update flow's widgets: the release-notes box, the percentage bar and the two 402 x
 * 186 panels that share a drawn top picture, a centred white title and a close cross. The pictures
 * are painted once into pixmaps when a panel is built. The bar keeps its last fraction in
 * m_progress and lays itself out again from it on every resize, so the filled part stays in
 * proportion to the track. Each subclass adds its own child after the base panel is built, then
 * raises the cross and the title above it.
 */
#include "settings/TRVUpdateViews.h"

#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVLayer.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QVariant>

#include <cmath>

namespace {

/// The panels' top picture: a blue band with a package and a downward arrow (our own drawing).
QPixmap topPicture(int width)
{
    // The picture is 125 high, the same as the label that shows it, so panel content below starts
    // at y 125 (the progress bar is placed at kHeight - 61 = 125).
    QPixmap pm(width, 125);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top left to the bottom right corner, from the darker
    // to the lighter blue.
    QLinearGradient g(0, 0, width, 125);
    g.setColorAt(0, TRVColor::colorWithHex(0x035BED));
    g.setColorAt(1, TRVColor::colorWithHex(0x418AF3));
    p.fillRect(pm.rect(), g);
    // For width 402 the centre is (201, 72): the package outline spans x 175 to 227 and y 50 to
    // 94, and the arrow runs from y 60 to 82, with two arms 9 to each side meeting at its tip.
    const QPointF c(width / 2.0, 72);
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 26, c.y() - 22, 52, 44), 6, 6);
    p.drawLine(QPointF(c.x(), c.y() - 12), QPointF(c.x(), c.y() + 10));
    p.drawLine(QPointF(c.x() - 9, c.y() + 1), QPointF(c.x(), c.y() + 10));
    p.drawLine(QPointF(c.x() + 9, c.y() + 1), QPointF(c.x(), c.y() + 10));
    return pm;
}

QPixmap crossPicture()
{
    // A transparent 14 x 14 pixmap with two white diagonals inset 2 from each edge, the same size
    // the close button is given.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(2, 2), QPointF(12, 12));
    p.drawLine(QPointF(12, 2), QPointF(2, 12));
    return pm;
}

// The views set their looks through palettes, fonts and layers, never style sheets: a style
// sheet makes Qt style the widget and its children through a style of its own, which cost the
// first showing of these panels tens of milliseconds of main thread.

QLabel *whiteTitle(const QString &text, QWidget *parent)
{
    // adjustSize makes the label exactly as wide as its text, which the panel needs to centre it:
    // a title 100 wide lands at x (402 - 100) / 2 = 151.
    auto *l = new TRVLabel(parent);
    l->setText(text);
    l->setTextColor(Qt::white);
    l->setFont(TRVFont::systemFontOfSize(12));
    l->adjustSize();
    return l;
}

}  // namespace

// ---- release notes -------------------------------------------------------------------------

TRVUpdateView::TRVUpdateView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVUpdateView"));
    setFixedSize(kWidth, kHeight);
    m_subView = new QWidget(this);
    m_subView->setObjectName(QStringLiteral("updateBox"));
    TRVViewCategory::setLayerBackground(m_subView, Qt::white);
    TRVViewCategory::setBorderColor(m_subView, TRVColor::colorWithHex(0xE7E7E7), true);
    TRVViewCategory::setBorderWidth(m_subView, 1, true);
    TRVViewCategory::setCornerRadius(m_subView, 3);
    // The box is inset 20 left and right and 8 top and bottom, giving 362 x 154; the text field
    // inside it is inset again by 10 and 6, giving 342 x 142.
    m_subView->setGeometry(20, 8, kWidth - 40, kHeight - 16);
    m_infoText = new QTextEdit(m_subView);
    m_infoText->setObjectName(QStringLiteral("infoText"));
    m_infoText->setReadOnly(true);
    m_infoText->setFrameShape(QFrame::NoFrame);
    // Rich text is refused, and setUpdateDetail sets the notes with setPlainText, so any tags in
    // them show as typed.
    m_infoText->setAcceptRichText(false);
    m_infoText->setAutoFillBackground(false);
    // Neither the editor nor its viewport fills its background, so the white box behind them shows
    // through.
    m_infoText->viewport()->setAutoFillBackground(false);
    TRVViewCategory::setPaletteColor(m_infoText, QPalette::Text, TRVColor::colorWithHex(0x202020));
    m_infoText->setFont(TRVFont::systemFontOfSize(13));
    m_infoText->setGeometry(10, 6, m_subView->width() - 20, m_subView->height() - 12);
}

void TRVUpdateView::setUpdateDetail(const QVariant &detail)
{
    // The check is on the stored type: a number or any other variant that QVariant could convert
    // to text is still ignored.
    if (detail.type() != QVariant::String || detail.toString().isEmpty())
        return;
    m_infoText->setPlainText(detail.toString());
}

// ---- the bar -------------------------------------------------------------------------------

TRVProgress::TRVProgress(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVProgress"));
    m_track = new QWidget(this);
    m_track->setObjectName(QStringLiteral("progrssBg"));
    TRVViewCategory::setLayerBackground(m_track, QColor(65, 138, 243, 51));
    TRVViewCategory::setCornerRadius(m_track, 2);
    m_current = new QWidget(m_track);
    m_current->setObjectName(QStringLiteral("current"));
    TRVViewCategory::setLayerBackground(m_current, TRVColor::colorWithHex(0x035BED));
    TRVViewCategory::setCornerRadius(m_current, 2);
    // The filled part starts 0 wide; layoutBar then sizes it from m_progress.
    m_current->setGeometry(0, 0, 0, 4);
    auto *label = new TRVLabel(this);
    label->setText(QStringLiteral("0%"));
    label->setTextColor(TRVColor::colorWithHex(0x202020));
    label->setFont(TRVFont::systemFontOfSize(12));
    m_label = label;
    m_label->setObjectName(QStringLiteral("progressLabel"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layoutBar();
}

void TRVProgress::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutBar();
}

void TRVProgress::layoutBar()
{
    // The track leaves 32 on the left and 72 on the right and is never negative: at width 402 it
    // is 298 wide, and at a fraction of 0.5 the filled part is lround(149) = 149.
    const int trackWidth = std::max(0, width() - 32 - 72);
    m_track->setGeometry(32, (height() - 4) / 2, trackWidth, 4);
    m_current->setGeometry(0, 0, int(std::lround(trackWidth * m_progress)), 4);
    // The label box starts at width - 77 and is 40 wide, so the right-aligned percentage ends 37
    // inside the bar, at 365 of 402.
    m_label->setGeometry(width() - 37 - 40, (height() - 20) / 2, 40, 20);
}

void TRVProgress::setProgress(double p)
{
    // A fraction above 1 is dropped entirely: the fill, the label and m_progress keep their
    // previous values.
    if (p > 1)
        return;
    if (!(p >= 0))
        p = 0;  // below 0, or not a number
    m_progress = p;
    // The fill uses the track's current width; m_progress is stored so that layoutBar can redo it
    // after a resize.
    m_current->setGeometry(0, 0, int(std::lround(m_track->width() * p)), 4);
    // Rounded to a whole percent: 0.456 shows as 46%, and 1 as 100%.
    m_label->setText(QString::number(p * 100, 'f', 0) + QLatin1Char('%'));  // "%.f%%"
}

// ---- the two panels ------------------------------------------------------------------------

TRVUpdatePanel::TRVUpdatePanel(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    // White, corner radius 8. The top picture covers the upper corners: they stay square, in the
    // background and in the shape a shadow follows (drawn then from a kept picture of it).
    TRVLayer::setWantsLayer(this, true);
    TRVLayer::setBackgroundColor(this, Qt::white);
    TRVLayer::setCornerRadius(this, 8);
    TRVLayer::setMaskedCorners(this, TRVLayer::BottomLeft | TRVLayer::BottomRight);
    m_img = new QLabel(this);
    m_img->setObjectName(QStringLiteral("imgView"));
    m_img->setPixmap(topPicture(kWidth));
    m_img->setGeometry(0, 0, kWidth, 125);
    m_title = whiteTitle(title, this);
    m_title->move((kWidth - m_title->width()) / 2, 8);
    m_close = new TRVAnswerButton(this);
    m_close->setObjectName(QStringLiteral("completeX"));
    m_close->setCanSelected(false);
    const QPixmap cross = crossPicture();
    // The same cross is set for every state, so hovering over or pressing the close button leaves
    // its look unchanged.
    m_close->setNormalImage(cross);
    m_close->setHoverImage(cross);
    m_close->setSelectedImage(cross);
    m_close->setHighlightImage(cross);
    m_close->setButtonState(TRVAnswerButtonStateHover);
    m_close->setButtonState(TRVAnswerButtonStateNormal);
    // The cross sits 16 from the right edge and 8 from the top: x = 402 - 30 = 372.
    m_close->setGeometry(kWidth - 16 - 14, 8, 14, 14);
}


TRVProgressView::TRVProgressView(QWidget *parent)
    : TRVUpdatePanel(qtTrId("Download progress"), parent)
{
    setObjectName(QStringLiteral("TRVProgressView"));
    m_progress = new TRVProgress(this);
    // The bar fills the 61 below the picture, so its track lies at y 125 + (61 - 4) / 2 = 153
    // within the panel.
    m_progress->setGeometry(0, kHeight - 61, kWidth, 61);
    // Children created later stack above earlier ones, so the cross and the title are raised again
    // above the bar, which was added after them.
    completeX()->raise();
    title()->raise();
}

void TRVProgressView::setProgressValue(double p) { m_progress->setProgress(p); }

TRVDownloadCompleteView::TRVDownloadCompleteView(QWidget *parent)
    : TRVUpdatePanel(qtTrId("The download is complete"), parent)
{
    setObjectName(QStringLiteral("TRVDownloadCompleteView"));
    m_completeBtn = new TRVAnswerButton(this);
    m_completeBtn->setObjectName(QStringLiteral("completeBtn"));
    m_completeBtn->setCanSelected(false);
    // A radius of 15 is half the button's 30 height, so both ends are fully rounded.
    m_completeBtn->setCommonRadius(15);
    const QColor blue = TRVColor::mainThemeColor();
    // Background and text colours are identical in every state, so hovering over or pressing the
    // button does not change its look.
    m_completeBtn->setBackgroundNormalColor(blue);
    m_completeBtn->setBackgroundHoverColor(blue);
    m_completeBtn->setBackgroundHighlightColor(blue);
    m_completeBtn->setNormalColor(Qt::white);
    m_completeBtn->setHoverColor(Qt::white);
    m_completeBtn->setHighlightColor(Qt::white);
    m_completeBtn->setTitle(qtTrId("Start the installation"));
    // 260 x 30, centred at x (402 - 260) / 2 = 71, with its bottom 16 above the panel's bottom
    // edge: y = 186 - 46 = 140.
    m_completeBtn->setGeometry((kWidth - 260) / 2, kHeight - 16 - 30, 260, 30);
    // As in the progress view, the cross and title are raised above the button, which was added
    // after them.
    completeX()->raise();
    title()->raise();
}
