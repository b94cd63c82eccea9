/*
 * Colours from packed 0xRRGGBB values; each palette getter passes one constant with full alpha.
 */
#include "uikit/TRVColor.h"

QColor TRVColor::colorWithHex(quint64 hex, double alpha)
{
    QColor c;
    // Each byte is divided by 255, so 0x5A gives 90/255, and alpha is clamped to the range 0 to 1.
    c.setRgbF(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0,
              qBound(0.0, alpha, 1.0));
    return c;
}

QColor TRVColor::mainThemeColor() { return colorWithHex(0x035BED); }
QColor TRVColor::mainFontColor() { return colorWithHex(0x202020); }
QColor TRVColor::mainFontGrayColor() { return colorWithHex(0x5A5A5A); }
QColor TRVColor::mainBorderColor() { return colorWithHex(0xE7E7E7); }
