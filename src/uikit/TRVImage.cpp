/*
 * Builds pixmaps from bytes, a size or a local address, returning a null pixmap on every failure.
 */
#include "uikit/TRVImage.h"

#include "platform/TRVLogs.h"

QPixmap TRVImage::initWithData(const QByteArray &data)
{
    QPixmap p;
    if (data.isEmpty() || !p.loadFromData(data))
        return QPixmap();
    return p;
}

QPixmap TRVImage::initWithSize(const QSize &size)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap p(size);
    p.fill(Qt::transparent);
    return p;
}

QPixmap TRVImage::initWithContentsOfURL(const QUrl &url)
{
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    if (path.isEmpty()) {
        TRVLogs::logLevelError(QStringLiteral("image: not a local address: %1").arg(url.scheme()), TRVLogs::TagError);
        return QPixmap();
    }
    QPixmap p;
    if (!p.load(path))
        return QPixmap();
    return p;
}
