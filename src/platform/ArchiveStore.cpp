/*
 * Stores byte archives as one file each, under a checked name, in the logs folder or in a folder
 * set with setDirectory. Every operation checks the name first and builds its path through
 * pathFor, which asks directory() each time, so a changed folder applies at once. Saves go through
 * QSaveFile; loads and removals go through QFile.
 */
#include "platform/ArchiveStore.h"

#include "platform/Paths.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <mutex>

namespace {
struct ArchiveState
{
    std::mutex mutex;
    QString dir;
};
ArchiveState &archiveState()
{
    static SingletonHolder<ArchiveState> holder;
    return holder.get();
}

// Only letters, digits, '_', '.' and '-' pass, so no '/' can reach another folder; '.' and '..'
// are refused on their own, but names such as '..a' pass.
bool validName(const QString &name)
{
    // Archive names are our own constants; refuse anything that could leave the folder.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return re.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}
}  // namespace

QString ArchiveStore::directory()
{
    {
        // A set folder is created on every call, including those pathFor makes for load, exists
        // and remove; the default folder is not created here.
        ArchiveState &st = archiveState();
        std::lock_guard<std::mutex> lock(st.mutex);
        if (!st.dir.isEmpty()) {
            Paths::ensureDir(st.dir);
            return st.dir;
        }
    }
    return Paths::logsDir();
}

void ArchiveStore::setDirectory(const QString &dir)
{
    ArchiveState &st = archiveState();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.dir = dir;
}

QString ArchiveStore::pathFor(const QString &name)
{
    return directory() + QLatin1Char('/') + name;
}

bool ArchiveStore::save(const QString &name, const QByteArray &data)
{
    if (!validName(name)) {
        TRVLogs::logLevelError(QStringLiteral("archive: invalid name %1").arg(name), TRVLogs::TagError);
        return false;
    }
    const QString dir = directory();
    if (!Paths::ensureDir(dir)) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot create folder %1").arg(dir), TRVLogs::TagError);
        return false;
    }
    QSaveFile file(pathFor(name));
    if (!file.open(QIODevice::WriteOnly)) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot open %1: %2").arg(name, file.errorString()),
                               TRVLogs::TagError);
        return false;
    }
    // Restricted to owner read and write before any bytes are written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed commit leaves the old archive in place, because QSaveFile replaces
    // it only on commit.
    if (file.write(data) != data.size() || !file.commit()) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot write %1: %2").arg(name, file.errorString()),
                               TRVLogs::TagError);
        return false;
    }
    return true;
}

std::optional<QByteArray> ArchiveStore::load(const QString &name)
{
    if (!validName(name))
        return std::nullopt;
    QFile file(pathFor(name));
    // A missing archive gives nothing without a log entry; only one that cannot be opened is
    // logged.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot read %1: %2").arg(name, file.errorString()),
                               TRVLogs::TagError);
        return std::nullopt;
    }
    return file.readAll();
}

bool ArchiveStore::exists(const QString &name)
{
    return validName(name) && QFileInfo::exists(pathFor(name));
}

bool ArchiveStore::remove(const QString &name)
{
    if (!validName(name))
        return false;
    QFile file(pathFor(name));
    if (!file.exists())
        return true;
    if (!file.remove()) {
        TRVLogs::logLevelError(QStringLiteral("archive: cannot remove %1: %2").arg(name, file.errorString()),
                               TRVLogs::TagError);
        return false;
    }
    return true;
}
