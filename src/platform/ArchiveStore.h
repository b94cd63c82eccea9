#pragma once
// Keyed archives: one file per archive name in the logs folder (Library/Logs/<name> on the Mac).
// Writes are atomic (a reader sees the old or the new archive, never half of one), the folder is
// created when missing, and every failure is logged.

#include <QByteArray>
#include <QString>

#include <optional>

class ArchiveStore
{
public:
    /// Folder of the archives (default: Paths::logsDir()). Tests may point it elsewhere.
    static QString directory();
    static void setDirectory(const QString &dir);  // empty restores the default

    static QString pathFor(const QString &name);
    static bool save(const QString &name, const QByteArray &data);
    /// The archive's bytes, or nothing when it does not exist or cannot be read.
    static std::optional<QByteArray> load(const QString &name);
    static bool exists(const QString &name);
    /// Removes the archive; true also when there was none.
    static bool remove(const QString &name);
};
