#pragma once
// User-facing texts of the service's reply codes, from the "ErrorList" table of the bundle
// (resources/tables/ErrorList.json, per table language). Code -10002 holds the generic text.

#include <QString>

#include <optional>

class ErrorUtil
{
public:
    /// The table's text for `code`, or nothing when the table has none or an empty one.
    static std::optional<QString> exchangeError(qint64 code);
    /// True when the table has a text for `code` and it differs from the generic text (-10002).
    static bool isValidError(qint64 code);
    /// The text to show: a specific table text with the code, else the server's message, else the
    /// generic text with the code, else "".
    static QString errorWith(qint64 code, const QString &msg);

    static constexpr qint64 kGenericCode = -10002;
    static const char *const kTableName;  // "ErrorList"
};
