#include "uikit/TRVImages.h"

#include "platform/TRVLogs.h"

#include <QFile>
#include <QGuiApplication>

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
                QPixmap p(path2x);
                if (!p.isNull()) {
                    p.setDevicePixelRatio(2.0);
                    return p;
                }
            }
        }
        for (const char *suffix : {".png", ".svg"}) {
            const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
            if (QFile::exists(path)) {
                QPixmap p(path);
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
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/talvorine-%1.png").arg(size), QSize(size, size));
    return icon;
}
