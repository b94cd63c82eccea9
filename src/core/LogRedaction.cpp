#include "core/LogRedaction.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace {
const QString kRedacted = QStringLiteral("<redacted>");
}

const QStringList &LogRedaction::secretKeys()
{
    static const QStringList keys = {
        QStringLiteral("Token"),    QStringLiteral("ContactToken"), QStringLiteral("ApiTicket"),
        QStringLiteral("imToken"),  QStringLiteral("Password"),     QStringLiteral("VCode"),
        QStringLiteral("VAK"),      QStringLiteral("v-token"),      QStringLiteral("Sign"),
        QStringLiteral("CipherText"), QStringLiteral("mobile"),     QStringLiteral("pwd"),
        QStringLiteral("Proxy-Authorization"),
    };
    return keys;
}

bool LogRedaction::isSecretKey(const QString &key)
{
    // Form names of nested values ("List[0][Token]") count by their last member name.
    QString k = key;
    static const QRegularExpression last(QStringLiteral("\\[([^\\[\\]]*)\\]$"));
    const auto m = last.match(k);
    if (m.hasMatch())
        k = m.captured(1);
    for (const QString &s : secretKeys())
        if (k.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant LogRedaction::redact(const QVariant &value)
{
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = isSecretKey(it.key()) ? QVariant(kRedacted) : redact(it.value());
        return m;
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList l = value.toList();
        for (auto &v : l)
            v = redact(v);
        return l;
    }
    return value;
}

QString LogRedaction::describe(const QVariant &value)
{
    const QVariant r = redact(value);
    if (r.userType() == QMetaType::QVariantMap || r.userType() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(r).toJson(QJsonDocument::Compact));
    if (!r.isValid() || r.isNull())
        return QStringLiteral("(null)");
    return r.toString();
}

QString LogRedaction::describeQuery(const QString &query)
{
    QStringList parts = query.split(QLatin1Char('&'));
    for (QString &p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = QUrl::fromPercentEncoding(p.left(eq).toUtf8());
        if (isSecretKey(name))
            p = p.left(eq + 1) + kRedacted;
    }
    return parts.join(QLatin1Char('&'));
}
