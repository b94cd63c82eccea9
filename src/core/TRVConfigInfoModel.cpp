/*
 * Builds a description of a config record for logs from its own gadget properties, with secret
 * values hidden.
 */
#include "core/TRVConfigInfoModel.h"

#include "core/LogRedaction.h"

#include <QMetaProperty>

QString TRVConfigInfoModel::description() const
{
    QStringList parts;
    const QMetaObject &mo = staticMetaObject;
    // Starting at propertyOffset lists only the properties this class declares. Empty values stay
    // empty, envKey1 shows only its length, and secret-named properties show "<hidden>".
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const QString name = QString::fromLatin1(p.name());
        QString value = p.readOnGadget(this).toString();
        if (value.isEmpty())
            ;
        else if (name == QLatin1String("envKey1"))
            value = QStringLiteral("<%1 characters>").arg(value.size());  // the key adds nothing to a log
        else if (LogRedaction::isSecretKey(name))
            value = QStringLiteral("<hidden>");
        parts << QStringLiteral("%1: %2").arg(name, value);
    }
    return QStringLiteral("<TRVConfigInfoModel: {%1}>").arg(parts.join(QStringLiteral(", ")));
}
