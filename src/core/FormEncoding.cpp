#include "core/FormEncoding.h"

#include <QUrl>

namespace {
void flatten(const QString &name, const QVariant &value, QList<QPair<QString, QString>> &out)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            flatten(QStringLiteral("%1[%2]").arg(name, it.key()), it.value(), out);
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList l = value.toList();
        for (int i = 0; i < l.size(); ++i)
            flatten(QStringLiteral("%1[%2]").arg(name).arg(i), l.at(i), out);
    } else {
        out.append({name, FormEncoding::scalarText(value)});
    }
}
}  // namespace

QString FormEncoding::scalarText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("");
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.userType() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d == qint64(d) && qAbs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return value.toString();
}

QList<QPair<QString, QString>> FormEncoding::pairs(const QVariantMap &params)
{
    QList<QPair<QString, QString>> out;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        flatten(it.key(), it.value(), out);
    return out;
}

QByteArray FormEncoding::escape(const QString &text)
{
    return QUrl::toPercentEncoding(text);  // leaves only A-Z a-z 0-9 - . _ ~
}

QByteArray FormEncoding::encode(const QVariantMap &params)
{
    QByteArray body;
    for (const auto &p : pairs(params)) {
        if (!body.isEmpty())
            body += '&';
        body += escape(p.first);
        body += '=';
        body += escape(p.second);
    }
    return body;
}
