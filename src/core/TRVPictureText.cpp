/*
 * Decodes the Base64 after the last "base64," into an image, dropping non-alphabet characters;
 * oversize, empty or undecodable input gives a null image.
 */
#include "core/TRVPictureText.h"

QImage TRVPictureText::decode(const QString &text)
{
    const int at = text.lastIndexOf(QLatin1String("base64,"));
    const QString b64 = at >= 0 ? text.mid(at + 7) : text;
    // Length cap: 4 characters per 3 bytes, plus slack for padding.
    if (b64.size() > kMaxBytes / 3 * 4 + 4)
        return QImage();
    QByteArray clean;
    clean.reserve(b64.size());
    for (const QChar c : b64) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' || u == '=')
            clean += char(u);
    }
    QImage image;
    if (clean.isEmpty() || !image.loadFromData(QByteArray::fromBase64(clean)))
        return QImage();
    return image;
}
