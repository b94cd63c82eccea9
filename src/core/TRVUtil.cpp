#include "core/TRVUtil.h"

QString TRVUtil::ASCIIToSting(const QStringList &codes)
{
    QString out;
    out.reserve(codes.size());
    for (const QString &piece : codes) {
        bool ok = false;
        const uint code = piece.trimmed().toUInt(&ok);
        if (!ok || code == 0 || code > 0x10FFFF)
            continue;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}
