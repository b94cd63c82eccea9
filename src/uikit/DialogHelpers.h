#pragma once
// The small helpers dialog views are written with: configure-in-one-expression, the string
// table lookup, colours from hexadecimal text and back, a random colour, and character-offset
// substrings (offsets count user-perceived characters, never bytes or UTF-16 units).

#include <QColor>
#include <QString>

#include <utility>

/// Runs `closure` once with `object` and returns the same object.
template <typename T, typename F>
T *configure(T *object, F &&closure)
{
    std::forward<F>(closure)(object);
    return object;
}

/// The text of `key` in the application's string table; the key itself when it has none.
QString localizedString(const QString &key);

/// A colour from "#035BED", "0x035BED", "035BED" (surrounding whitespace ignored). Only the
/// lowest 24 bits count; a value beyond 32 bits reads as 0xFFFFFFFF; text without hexadecimal
/// digits gives black.
QColor colorWithHexString(const QString &hexString, double alpha = 1.0);
/// "#RRGGBB" for an opaque colour, "#RRGGBBAA" otherwise (upper case; each component times
/// 255.999999, cut to a whole number).
QString hexString(const QColor &color);
/// The same from exact components (QColor keeps 16 bits per component, so 0.5 becomes 0.500008).
QString hexString(double red, double green, double blue, double alpha);
/// An opaque colour with independent uniform components from 0 to 255.
QColor randomColor();

/// Character-offset substrings. Offsets outside the text are clamped to it (so a wrong offset
/// gives a shorter or empty result, never a crash).
class TRVStringRange
{
public:
    /// Number of user-perceived characters.
    static int characterCount(const QString &s);
    /// Characters a through b, both included.
    static QString closed(const QString &s, int a, int b);
    /// Characters a up to b, b excluded.
    static QString halfOpen(const QString &s, int a, int b);
    /// The first b + 1 characters.
    static QString through(const QString &s, int b);
    /// From character a to the end.
    static QString from(const QString &s, int a);
    /// The first b characters.
    static QString upTo(const QString &s, int b);
    /// The character range [a, b) as (location, length) in UTF-16 units.
    static std::pair<int, int> nsRange(const QString &s, int a, int b);
    /// UTF-16 position of character offset n.
    static int position(const QString &s, int n);
};
