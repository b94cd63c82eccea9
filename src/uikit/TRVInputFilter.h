#pragma once
// Filters what the user types or pastes into a text field, one user-perceived character (grapheme
// cluster) at a time: a cluster stays when its base character passes the class test and every
// other code point in it is a combining mark; at most `maxCharacters` clusters stay. It runs on
// the field's textEdited (typing, pasting, deleting; not setText), keeps the cursor after the
// characters that stayed before it, and reports the filtered text. Main thread only.

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

class TRVInputFilter : public QObject
{
    Q_OBJECT
public:
    using Accept = std::function<bool(char32_t base)>;
    using Changed = std::function<void(const QString &text)>;

    /// Filters `field` from now on; the filter is the field's child. `changed` (may be empty)
    /// receives the filtered text after each edit.
    static TRVInputFilter *install(QLineEdit *field, Accept accept, int maxCharacters, Changed changed = {});

    struct Result
    {
        QString text;
        int cursor = 0;  // UTF-16 position in `text`
    };
    /// The filtered form of `text` with the cursor at UTF-16 position `cursor` of it.
    static Result filter(const QString &text, int cursor, const Accept &accept, int maxCharacters);

    /// The class test of ASCII letters and digits.
    static bool asciiLetterOrDigit(char32_t c);

private:
    TRVInputFilter(QLineEdit *field, Accept accept, int maxCharacters, Changed changed);
    void edited(const QString &text);

    QLineEdit *m_field;
    Accept m_accept;
    int m_max;
    Changed m_changed;
};
