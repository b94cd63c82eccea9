#pragma once
// Form encoding of request parameters (application/x-www-form-urlencoded).
//
// Keys are sorted; every value is percent-encoded as UTF-8 with only the unreserved characters
// (A-Z a-z 0-9 - . _ ~) left as they are, so Base64 texts keep their "+", "/" and "=".
// Nested containers use indexed brackets: {"List": [{"Code": 200}]} -> "List[0][Code]=200";
// map members appear in key order, list members in list order. An empty list or map writes
// nothing. Booleans are "true"/"false", null values the empty text.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class FormEncoding
{
public:
    /// The flat (name, value) pairs of the parameters, names not yet escaped.
    static QList<QPair<QString, QString>> pairs(const QVariantMap &params);
    /// "a=1&b=x%2By" (the request body).
    static QByteArray encode(const QVariantMap &params);
    /// Percent-encoding of one name or value.
    static QByteArray escape(const QString &text);
    /// The text of a scalar parameter value.
    static QString scalarText(const QVariant &value);
};
