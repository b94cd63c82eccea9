#include "core/MD5.h"

#include <QCryptographicHash>

QString MD5::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
