#pragma once
// Small file helpers of devservice: atomic writes with a given mode, private folders.

#include <QByteArray>
#include <QString>

namespace DevFiles {

/// Writes `data` to `path` through a temporary file in the same folder and a rename, so readers
/// never see a half-written file. The file gets `mode` (e.g. 0600 for private keys) before any
/// byte is written. Returns false (and sets `error`) on failure; the old file is then untouched.
bool writeAtomically(const QString &path, const QByteArray &data, unsigned mode, QString *error);

/// Reads a whole file; empty (and `ok` false) when it cannot be read.
QByteArray readAll(const QString &path, bool *ok = nullptr);

/// Creates `dir` (and parents) when missing; a newly created leaf gets mode 0700.
bool ensurePrivateDir(const QString &dir, QString *error);

/// Takes the data folder `dir` for this process: an exclusive lock (flock) on `dir`/devservice.lock,
/// which then holds this process's id. The lock lasts until the process ends (the descriptor is
/// kept open and not inherited), so a second devservice on the same folder is refused while the
/// first runs, and a new one can start as soon as the first has ended. Returns false (and sets
/// `error`, naming the holder's process id when it can) when another process holds the folder or
/// the file cannot be made.
bool lockFolder(const QString &dir, QString *error);

/// The lock file of lockFolder().
QString lockPath(const QString &dir);

}  // namespace DevFiles
