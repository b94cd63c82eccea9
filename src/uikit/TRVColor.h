#pragma once
// Colours from packed 24-bit values and the client's palette.

#include <QColor>

class TRVColor
{
public:
    /// Red from bits 16-23, green 8-15, blue 0-7; higher bits are ignored.
    static QColor colorWithHex(quint64 hex, double alpha = 1.0);

    static QColor mainThemeColor();     // 0x035BED: brand blue, selection, focused underline
    static QColor mainFontColor();      // 0x202020: main text
    static QColor mainFontGrayColor();  // 0x5A5A5A: secondary text
    static QColor mainBorderColor();    // 0xE7E7E7: borders and separators
};
