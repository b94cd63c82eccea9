#include "DesktopOpens.h"

#include <QDesktopServices>

namespace TestSupport {

namespace {
// The web and file schemes the client opens, and schemes it must never hand over (recorded too,
// so that a test sees one that slipped through instead of the desktop opening it).
const char *const kSchemes[] = {"http", "https", "file", "smb", "ftp", "sftp", "ssh", "mailto", "tel", "javascript", "data"};
}

DesktopOpens::DesktopOpens()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

DesktopOpens::~DesktopOpens()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

QStringList DesktopOpens::paths() const
{
    QStringList out;
    for (const QUrl &u : urls)
        if (u.isLocalFile())
            out << u.toLocalFile();
    return out;
}

}  // namespace TestSupport
