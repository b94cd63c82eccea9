#include "uikit/TRVImages.h"

#include "platform/TRVLogs.h"

#include <QFile>

static void trvInitImageResources()
{
    // The library is static: its resource files are registered explicitly, once.
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap TRVImages::imageNamed(const QString &name)
{
    trvInitImageResources();
    if (!name.isEmpty()) {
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
