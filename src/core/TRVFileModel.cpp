/*
 * Supplies the JSON key override for Status, the SQL table name for a user, and the column list
 * taken from the gadget's properties.
 */
#include "core/TRVFileModel.h"

#include <QMetaProperty>

TRVJsonMapper::KeyMap TRVFileModel::modelCustomPropertyMapper()
{
    return {{QStringLiteral("Status"), {QStringLiteral("status"), QStringLiteral("Status")}}};
}

std::optional<QString> TRVFileModel::tableNameForUser(const QString &userId)
{
    if (userId.isEmpty() || userId.size() > 64)
        return std::nullopt;
    for (const QChar c : userId) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-';
        if (!ok)
            return std::nullopt;
    }
    return QStringLiteral("File") + userId;
}

QStringList TRVFileModel::columnNames()
{
    QStringList cols;
    const QMetaObject &mo = staticMetaObject;
    // Properties come in declaration order, so FileId is first and a newly declared property adds
    // a column at the end.
    for (int i = 0; i < mo.propertyCount(); ++i)
        cols << QString::fromLatin1(mo.property(i).name());
    return cols;
}
