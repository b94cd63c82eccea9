#include "DesktopOpens.h"

#include <QDesktopServices>

namespace TestSupport {

namespace {
const char *const kSchemes[] = {"http", "https", "file"};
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
