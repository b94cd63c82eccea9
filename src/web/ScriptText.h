#pragma once
// Text that native code puts into a page script. Every native-to-page call builds its script
// with these, so a value from the service, a page or the user can never end the literal or the
// call it sits in.

#include <QString>

class ScriptText
{
public:
    /// `text` as one double-quoted JavaScript string literal: backslash, both quotes, CR, LF,
    /// the other control characters, U+2028, U+2029 and "<" are escaped (`\n`, `\r`, `\u2028`,
    /// `\u2029`, `\u003c`...), so the literal is one token on one line whatever the text holds.
    static QString literal(const QString &text);
    /// True when `name` is a JavaScript identifier of ASCII letters, digits, "_" and "$" not
    /// beginning with a digit (what a page function name may be).
    static bool isIdentifier(const QString &name);
};
