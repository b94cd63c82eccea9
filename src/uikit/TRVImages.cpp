#include "uikit/TRVImages.h"

#include "platform/TRVLogs.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmapCache>

namespace {
/// The image in the file (or resource) `path`, read in the format its suffix names ("png", "svg"),
/// or a null pixmap when it cannot be read so. A read that leaves the format to Qt asks every image
/// plugin to recognise the file, which loads all of them (gif, ico, jpeg, ...) on the way to the
/// first window.
QPixmap fromFile(const QString &path)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty())
        return QPixmap();
    // Kept in the pixmap cache by path, as QPixmap(path) keeps it: the same image asked for again
    // is not read again.
    const QString key = QStringLiteral("trv-image:") + path;
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    const QPixmap pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
}  // namespace

static void trvInitImageResources()
{
    // The library is static: its resource files are registered explicitly, once.
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap TRVImages::imageNamed(const QString &name)
{
    trvInitImageResources();
    if (!name.isEmpty()) {
        // A screen scaled above 1 takes the image's 2x drawing where there is one.
        const auto *gui = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
        const qreal ratio = gui ? gui->devicePixelRatio() : 1.0;
        if (ratio > 1.0) {
            const QString path2x = QStringLiteral(":/images/") + name + QStringLiteral("@2x.png");
            if (QFile::exists(path2x)) {
                QPixmap p = fromFile(path2x);
                if (!p.isNull()) {
                    p.setDevicePixelRatio(2.0);
                    return p;
                }
            }
        }
        for (const char *suffix : {".png", ".svg"}) {
            const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
            if (QFile::exists(path)) {
                QPixmap p = fromFile(path);
                if (!p.isNull())
                    return p;
            }
        }
    }
    TRVLogs::logLevelError(QStringLiteral("imageNamed: no image named \"%1\"").arg(name), TRVLogs::TagError);
    return QPixmap();
}

QIcon TRVImages::applicationIcon()
{
    trvInitImageResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QPixmap p = fromFile(QStringLiteral(":/icons/talvorine-%1.png").arg(size));
        if (!p.isNull())
            icon.addPixmap(p);
    }
    return icon;
}
