/*
 * Maps service reply codes to user-facing texts from the ErrorList string table. errorWith prefers
 * a specific table text, then the server's message, then the generic text; a table text is always
 * shown with its code appended in parentheses.
 */
#include "core/ErrorUtil.h"

#include "platform/Bundle.h"

const char *const ErrorUtil::kTableName = "ErrorList";

std::optional<QString> ErrorUtil::exchangeError(qint64 code)
{
    const QString text = Bundle::mainBundle().localizedStringFromTable(QString::number(code),
                                                                       QString::fromLatin1(kTableName));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool ErrorUtil::isValidError(qint64 code)
{
    const auto text = exchangeError(code);
    if (!text)
        return false;
    const auto generic = exchangeError(kGenericCode);
    // With no generic text, any text found counts as specific; a text equal to the generic one
    // does not.
    return !generic || *text != *generic;
}

QString ErrorUtil::errorWith(qint64 code, const QString &msg)
{
    const auto text = exchangeError(code);
    if (isValidError(code))
        return QStringLiteral("%1(%2)").arg(*text).arg(code);
    if (!msg.isEmpty())
        return msg;
    if (text)
        return QStringLiteral("%1(%2)").arg(*text).arg(code);
    return QStringLiteral("");
}
