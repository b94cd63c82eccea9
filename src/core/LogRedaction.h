#pragma once
// Text forms of request parameters and replies for the log, with the values of secret keys
// ("Token", "Password", "Sign", ...) replaced by "<redacted>" at any depth.

#include <QString>
#include <QStringList>
#include <QVariant>

class LogRedaction
{
public:
    static const QStringList &secretKeys();
    static bool isSecretKey(const QString &key);
    /// A copy of maps and lists with secret values replaced.
    static QVariant redact(const QVariant &value);
    /// Compact JSON-like text of the redacted value.
    static QString describe(const QVariant &value);
    /// The same for a form body or a query string ("a=1&Token=x" -> "a=1&Token=<redacted>").
    static QString describeQuery(const QString &query);
};
