/*
 * Each accessor takes a Qt standard location, or a fixed folder under the home directory when Qt
 * gives none. It appends the app name for data, config and cache. It then creates the folder
 * before returning the path.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString made(const QString &path)
{
    Paths::ensureDir(path);
    return path;
}
QString located(QStandardPaths::StandardLocation loc, const QString &fallbackUnderHome)
{
    QString p = QStandardPaths::writableLocation(loc);
    // Example: with no writable config location this gives "<home>/.config", and configDir then
    // adds "/Talvorine".
    if (p.isEmpty())
        p = QDir::homePath() + QLatin1Char('/') + fallbackUnderHome;
    return p;
}
}  // namespace

QString Paths::appName()
{
    return QStringLiteral("Talvorine");
}

QString Paths::dataDir()
{
    return made(located(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share")) + QLatin1Char('/') + appName());
}

QString Paths::logsDir()
{
    // Goes through dataDir(), so the parent folder is created first.
    return made(dataDir() + QStringLiteral("/Logs"));
}

QString Paths::configDir()
{
    return made(located(QStandardPaths::GenericConfigLocation, QStringLiteral(".config")) + QLatin1Char('/') + appName());
}

QString Paths::documentsDir()
{
    return made(located(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")));
}

QString Paths::downloadsDir()
{
    return made(located(QStandardPaths::DownloadLocation, QStringLiteral("Downloads")));
}

QString Paths::cacheDir()
{
    return made(located(QStandardPaths::GenericCacheLocation, QStringLiteral(".cache")) + QLatin1Char('/') + appName());
}

bool Paths::ensureDir(const QString &path)
{
    // mkpath also succeeds when the folder already exists; an empty path gives false without
    // touching the file system.
    return !path.isEmpty() && QDir().mkpath(path);
}
