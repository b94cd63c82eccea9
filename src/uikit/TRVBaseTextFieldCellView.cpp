/*
 * Builds the base row as a 260 by 40 widget whose 1-point underline is created in the constructor
 * and switched between grey and the theme colour by setHighlighted and setNormal. Frames drawn in
 * the design's upward-counted coordinates are turned into Qt frames by mirrored().
 */
#include "uikit/TRVBaseTextFieldCellView.h"

#include "platform/Scheduler.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVViewHelpers.h"

// ---- underline -------------------------------------------------------------------------------

TRVBreakLineView::TRVBreakLineView(QWidget *parent) : QWidget(parent) { setNormal(); }

void TRVBreakLineView::setHighlighted()
{
    // The flag is set before the colour so isHighlighted() already matches when the repaint runs.
    m_highlighted = true;
    TRVView::setBackgroundColor(this, TRVColor::mainThemeColor());
    update();
}

void TRVBreakLineView::setNormal()
{
    m_highlighted = false;
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(kNormalColor));
    update();
}

// ---- base row --------------------------------------------------------------------------------

TRVBaseTextFieldCellView::TRVBaseTextFieldCellView(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // The size is set before the underline is made, because its width is taken from width() on the
    // next lines and stays 260 if the row is resized later.
    resize(kRowWidth, kRowHeight);
    m_breakLine = new TRVBreakLineView(this);
    // 1 point on the bottom edge (y 0 counted upwards), as wide as the row is now.
    m_breakLine->setGeometry(mirrored(QRect(0, 0, width(), 1)));
    m_breakLine->setNormal();
}

// In Qt's y-down frame this runs from y 8 to y 32 of the 40-point row, so it stays clear of the
// underline on the last pixel row.
QRect TRVBaseTextFieldCellView::fieldFrame(int x, int width) { return QRect(x, 8, width, 24); }

QRect TRVBaseTextFieldCellView::mirrored(const QRect &yUp)
{
    // Flips the y axis about kRowHeight, not the current height. For QRect(0, 0, 260, 1) the top
    // becomes 40 - 0 - 1 = 39, the last pixel row, which is where the constructor puts the
    // underline.
    return QRect(yUp.x(), kRowHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}
