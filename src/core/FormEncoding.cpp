/*
 * Turns a parameter map into a form-encoded request body. pairs() walks the top-level keys in
 * QMap's sorted order and refuses bracketed keys; flatten() recurses through maps and lists,
 * building bracketed names, and turns each leaf into text through scalarText() and numberText().
 * encode() then percent-escapes every name and value, joins them with "=" and "&", and logs the
 * refused names.
 */
#include "core/FormEncoding.h"

#include "platform/TRVLogs.h"

#include <QLocale>
#include <QUrl>

#include <cmath>

namespace {
bool isNameSafe(const QString &key)
{
    return !key.contains(QLatin1Char('[')) && !key.contains(QLatin1Char(']'));
}

void flatten(const QString &name, const QVariant &value, QList<QPair<QString, QString>> &out, QStringList *refused)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString inner = QStringLiteral("%1[%2]").arg(name, it.key());
            // The full name is built before the check, so a refused member is reported with its
            // path: key "x]" under "a" is reported as "a[x]]".
            if (!isNameSafe(it.key())) {
                if (refused)
                    refused->append(inner);
                continue;
            }
            flatten(inner, it.value(), out, refused);
        }
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        // toList() also converts a QStringList, so {"t": ["x", "y"]} gives t[0]=x and t[1]=y.
        const QVariantList l = value.toList();
        for (int i = 0; i < l.size(); ++i)
            flatten(QStringLiteral("%1[%2]").arg(name).arg(i), l.at(i), out, refused);
    } else {
        // An empty map or list never reaches this line, because its loop does not run, so it
        // writes nothing.
        out.append({name, FormEncoding::scalarText(value)});
    }
}
}  // namespace

QString FormEncoding::numberText(double d)
{
    if (!std::isfinite(d))
        return QStringLiteral("");
    constexpr double kExact = 9007199254740992.0;  // 2^53: every whole number below is exact
    // Examples: 3.0 gives "3" and -0.0 gives "0". 1e20 is above 2^53, so it takes the shortest
    // form, "1e+20". 0.5 fails the trunc test and gives "0.5".
    if (std::fabs(d) <= kExact && d == std::trunc(d))
        return QString::number(static_cast<qint64>(d));  // in range, so the cast is defined
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString FormEncoding::scalarText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("");
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Float goes through the double path as well, so it gets the same whole-number and
    // shortest-form rules.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return numberText(value.toDouble());
    // Every other type, such as integers, strings and dates, uses QVariant's own toString().
    return value.toString();
}

QList<QPair<QString, QString>> FormEncoding::pairs(const QVariantMap &params, QStringList *refused)
{
    QList<QPair<QString, QString>> out;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!isNameSafe(it.key())) {
            if (refused)
                refused->append(it.key());
            continue;
        }
        flatten(it.key(), it.value(), out, refused);
    }
    return out;
}

QByteArray FormEncoding::escape(const QString &text)
{
    return QUrl::toPercentEncoding(text);  // leaves only A-Z a-z 0-9 - . _ ~
}

QByteArray FormEncoding::encode(const QVariantMap &params, QStringList *refused)
{
    QStringList left;
    QByteArray body;
    // Refusals are always collected into the local list, so they are logged even when the caller
    // passes no list.
    for (const auto &p : pairs(params, &left)) {
        if (!body.isEmpty())
            body += '&';
        body += escape(p.first);
        body += '=';
        body += escape(p.second);
    }
    if (!left.isEmpty()) {
        // Names only: a value may be a secret.
        QStringList shown;
        for (const QString &n : left)
            shown.append(QString::fromLatin1(escape(n.left(80))));
        TRVLogs::logLevelError(QStringLiteral("form parameters refused (brackets in a key): %1").arg(shown.join(QStringLiteral(", "))),
                               TRVLogs::TagError);
        if (refused)
            *refused += left;
    }
    return body;
}
