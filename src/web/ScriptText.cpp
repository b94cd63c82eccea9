/*
 * Quotes text as a double-quoted script string literal and checks names against a plain ASCII
 * identifier pattern.
 */
#include "web/ScriptText.h"

QString ScriptText::literal(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        // Escaped so a literal placed inside an HTML script element can never contain a closing
        // tag sequence.
        case '<': out += QLatin1String("\\u003c"); break;
        default:
            if (u < 0x20 || u == 0x7f)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool ScriptText::isIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 256)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort u = name.at(i).unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$';
        const bool digit = u >= '0' && u <= '9';
        // Digits pass only after the first character, so "a1" passes and "1a" fails; non-ASCII
        // letters fail too.
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}
