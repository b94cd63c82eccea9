/*
 * Implements the dialog helpers. The string lookup forwards to TRVLocalized, and the colour
 * functions convert between hexadecimal text and QColor. TRVStringRange maps character offsets to
 * UTF-16 positions with QTextBoundaryFinder in grapheme mode, and every substring function is
 * built on that mapping.
 */
#include "uikit/DialogHelpers.h"

#include "platform/Bundle.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

QString localizedString(const QString &key) { return TRVLocalized(key); }

QColor colorWithHexString(const QString &text, double alpha)
{
    QString s = text.trimmed();
    int i = 0;
    if (s.startsWith(QLatin1Char('#')))
        i = 1;
    if (i + 1 < s.size() && s.at(i) == QLatin1Char('0') && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X')))
        i += 2;
    quint64 value = 0;
    bool saturated = false;
    for (; i < s.size(); ++i) {
        const int d = QChar(s.at(i)).isDigit() ? s.at(i).unicode() - '0'
            : (s.at(i) >= QLatin1Char('a') && s.at(i) <= QLatin1Char('f')) ? s.at(i).unicode() - 'a' + 10
            : (s.at(i) >= QLatin1Char('A') && s.at(i) <= QLatin1Char('F')) ? s.at(i).unicode() - 'A' + 10
                                                                             : -1;
        // Parsing stops at the first character that is not an ASCII hex digit. A non-ASCII digit
        // passes isDigit but fails the code check, and the digits read so far are kept.
        if (d < 0 || s.at(i).unicode() > 127)
            break;
        value = value * 16 + quint64(d);
        // Once the value passes 32 bits it is held at 0xFFFFFFFF for the remaining digits, so long
        // text cannot overflow the accumulator.
        if (value > 0xFFFFFFFFULL)
            saturated = true;
        if (saturated)
            value = 0xFFFFFFFFULL;
    }
    QColor c;
    // Only the low 24 bits are used: "#11223344" gives red 0x22, green 0x33 and blue 0x44, and the
    // leading byte is dropped.
    c.setRgbF(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
              qBound(0.0, alpha, 1.0));
    return c;
}

QString hexString(const QColor &color)
{
    const QColor c = color.toRgb();
    return hexString(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

QString hexString(double red, double green, double blue, double alpha)
{
    // Scaling by 255.999999 and truncating maps 1.0 to 255 ("FF") and 0.5 to 127 ("7F"), so every
    // part stays within two digits.
    auto part = [](double v) { return QStringLiteral("%1").arg(long(qBound(0.0, v, 1.0) * 255.999999), 2, 16, QLatin1Char('0')).toUpper(); };
    QString out = QStringLiteral("#") + part(red) + part(green) + part(blue);
    if (alpha != 1.0)
        out += part(alpha);
    return out;
}

QColor randomColor()
{
    auto *g = QRandomGenerator::global();
    return QColor(int(g->bounded(256)), int(g->bounded(256)), int(g->bounded(256)));
}

int TRVStringRange::position(const QString &s, int n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int pos = 0;
    for (int k = 0; k < n; ++k) {
        // Each call moves to the end of the next grapheme. Past the end it returns -1, so an
        // offset beyond the text clamps to its length. For "e", a combining accent, then "x",
        // offset 1 gives 2 and offset 2 gives 3.
        const int next = f.toNextBoundary();
        if (next < 0)
            return s.size();
        pos = next;
    }
    return pos;
}

int TRVStringRange::characterCount(const QString &s)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (f.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString TRVStringRange::halfOpen(const QString &s, int a, int b)
{
    const int pa = position(s, qMax(0, a));
    const int pb = position(s, qMax(0, b));
    // A reversed or empty range gives an empty string rather than a negative length.
    return pb > pa ? s.mid(pa, pb - pa) : QString();
}

QString TRVStringRange::closed(const QString &s, int a, int b) { return halfOpen(s, a, b + 1); }
QString TRVStringRange::through(const QString &s, int b) { return halfOpen(s, 0, b + 1); }
QString TRVStringRange::from(const QString &s, int a) { return s.mid(position(s, qMax(0, a))); }
QString TRVStringRange::upTo(const QString &s, int b) { return halfOpen(s, 0, b); }

std::pair<int, int> TRVStringRange::nsRange(const QString &s, int a, int b)
{
    const int pa = position(s, qMax(0, a));
    const int pb = position(s, qMax(0, b));
    return {pa, qMax(0, pb - pa)};
}
