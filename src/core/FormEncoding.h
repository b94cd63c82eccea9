#pragma once
// Form encoding of request parameters (application/x-www-form-urlencoded).
//
// Keys are sorted; every value is percent-encoded as UTF-8 with only the unreserved characters
// (A-Z a-z 0-9 - . _ ~) left as they are, so Base64 texts keep their "+", "/" and "=".
// Nested containers use indexed brackets: {"List": [{"Code": 200}]} -> "List[0][Code]=200";
// map members appear in key order, list members in list order. An empty list or map writes
// nothing. Booleans are "true"/"false", null values the empty text. Whole numbers up to 2^53 are
// written without a fraction, other finite numbers in their shortest exact decimal form ("0.1",
// "1e+85"); NaN and the infinities have no form a reader understands and are written as the empty
// text, like a null value.
//
// Names: the brackets belong to the nesting, so a map key that holds "[" or "]" is refused
// (it and its value are left out and reported): "a[b]" beside {"a": {"b": ...}} would otherwise
// both be written as "a[b]". With bracket-free keys every written name is distinct.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class FormEncoding
{
public:
    /// The flat (name, value) pairs of the parameters, names not yet escaped. The full names of
    /// refused keys (see above) are appended to `refused` when given.
    static QList<QPair<QString, QString>> pairs(const QVariantMap &params, QStringList *refused = nullptr);
    /// "a=1&b=x%2By" (the request body). A refused key is left out and logged by name.
    static QByteArray encode(const QVariantMap &params, QStringList *refused = nullptr);
    /// Percent-encoding of one name or value.
    static QByteArray escape(const QString &text);
    /// The text of a scalar parameter value.
    static QString scalarText(const QVariant &value);
    /// The text of a number (see above); defined for every double.
    static QString numberText(double d);
};
