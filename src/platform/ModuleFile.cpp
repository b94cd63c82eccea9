/*
 * Builds module paths from the executable's folder and loads them with QLibrary. Loading returns
 * an empty string on success and a readable reason otherwise.
 */
#include "platform/ModuleFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString ModuleFile::pathNextToExecutable(const QString &fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

QString ModuleFile::load(const QString &path)
{
    const QFileInfo file(path);
    // Relative paths are refused before any load attempt, and a missing file gets its own message
    // rather than the loader's.
    if (!file.isAbsolute())
        return QStringLiteral("not an absolute path: %1").arg(path);
    if (!file.exists())
        return QStringLiteral("%1 is missing").arg(path);
    QLibrary library(file.filePath());
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return QStringLiteral("%1 could not be loaded: %2").arg(path, library.errorString());
    // QLibrary's destructor does not unload: the module stays for the life of the process.
    return QString();
}
