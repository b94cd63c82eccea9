/*
 * POSIX-level helpers for the service's data folder: an atomic write through mkstemp, fchmod,
 * write, fsync and rename, a whole-file read, folder creation, and an exclusive flock on a lock
 * file that records the holder's process id. Failures return false (or set `ok`) and, when a
 * pointer is given, describe the cause in `error`.
 */
#include "FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DevFiles {

bool writeAtomically(const QString &path, const QByteArray &data, unsigned mode, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    // mkstemp replaces the six X characters in place, so `tmp` must be a writable copy; keeping it
    // in the target's folder lets rename replace the target in one step.
    QByteArray tmp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create a file next to %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    qsizetype written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        // A write interrupted by a signal is retried; any other zero or negative count ends the
        // loop as a failure, and a short write continues from `written`.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += n;
    }
    ok = ok && ::fsync(fd) == 0;
    // errno is kept before close so the message names the write or fsync failure rather than
    // whatever close leaves behind.
    const int savedErrno = errno;
    // close runs even after an earlier failure so the descriptor is released on every path.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.constData(), target.constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(savedErrno ? savedErrno : errno)));
    ::unlink(tmp.constData());
    return false;
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return f.readAll();
}

bool ensurePrivateDir(const QString &dir, QString *error)
{
    if (QFileInfo(dir).isDir())
        return true;
    // mkpath creates missing parents as well; only `dir` itself is then set to 0700.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    return true;
}

QString lockPath(const QString &dir) { return dir + QStringLiteral("/devservice.lock"); }

bool lockFolder(const QString &dir, QString *error)
{
    const QString path = lockPath(dir);
    // O_NOFOLLOW refuses a symlink at the lock path and O_CLOEXEC keeps the descriptor from child
    // processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int lockErrno = errno;
        char buffer[32] = {};
        // Reads the holder's id (at most 31 bytes, the buffer stays terminated) before closing;
        // e.g. "4242\n" trims to 4242 and the message gets " (process 4242)".
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        ::close(fd);
        if (error) {
            if (lockErrno != EWOULDBLOCK) {
                *error = QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(lockErrno)));
            } else {
                bool numeric = false;
                const qint64 pid = QByteArray(buffer, n > 0 ? int(n) : 0).trimmed().toLongLong(&numeric);
                *error = QStringLiteral("the data folder %1 is in use by another devservice%2; stop it first, or give this one "
                                        "another folder (--data DIR)")
                             .arg(dir, numeric && pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString());
            }
        }
        return false;
    }
    // Ours until the process ends: the file names the holder for the next one's message.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating before writing at offset 0 keeps no trailing digits of an earlier, longer id.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size()) {
        // Only the message of a refused second start would miss the number: the lock holds.
    }
    return true;
}

}  // namespace DevFiles
