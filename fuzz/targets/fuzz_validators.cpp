// The input rules and cleaning helpers over any text (UTF-8 input, and the same bytes read as
// UTF-16), with the invariants the rules state.

#include "FuzzSupport.h"

#include "core/StringValidate.h"

namespace {

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators.
bool isLineBreak(uint c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Each check applies only to what a rule accepted or a helper produced, so any text is valid
// input.
void exercise(const QString &text)
{
    if (StringValidate::passwordValidate(text)) {
        // Counts code points, not UTF-16 units: eight emoji are sixteen units but eight
        // characters, and they pass the length check.
        const QVector<uint> chars = text.toUcs4();
        FuzzSupport::check(chars.size() >= 8 && chars.size() <= 20, "password length", text.toUtf8());
        for (const uint c : chars)
            FuzzSupport::check(!isLineBreak(c), "password without line breaks", text.toUtf8());
    }
    if (StringValidate::mobileNumValidate(text)) {
        // This length is in UTF-16 units, unlike the password's.
        FuzzSupport::check(text.size() == 11 && text.at(0) == QLatin1Char('1'), "mobile number form", text.toUtf8());
    }
    FuzzSupport::check(StringValidate::vcodeValidate(text) == !text.isEmpty(), "code rule");
    const QString trimmed = StringValidate::removeWhitespace(text);
    FuzzSupport::check(text.contains(trimmed), "trimmed text is part of the text");
    const QString phone = StringValidate::standardPhone(text);
    // The phone form is either the same length as the text or exactly two longer.
    FuzzSupport::check(phone.size() == text.size() || phone.size() == text.size() + 2, "phone form adds two blanks at most");
    for (const QChar c : StringValidate::limitString(text)) {
        const ushort u = c.unicode();
        FuzzSupport::check((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'), "kept characters");
    }
    (void)StringValidate::dictionaryWithJsonString(text);
    (void)TRVTask::urlForTarget(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    exercise(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    // The same bytes read as UTF-16 in the machine's byte order; an odd trailing byte is dropped
    // by size / 2.
    exercise(QString::fromUtf16(reinterpret_cast<const char16_t *>(data), int(size / 2)));
    return 0;
}
