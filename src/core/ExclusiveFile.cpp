/*
 * Creates files under names that must not exist yet and moves a file to a free name, never
 * replacing the target or following a link there. move first tries an atomic no-replace rename.
 * When the file system or kernel cannot do that, or the copy path is forced for tests, it copies
 * into a newly created file and then unlinks the source.
 */
#include "core/ExclusiveFile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_copyForTesting{false};

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

/// Writes all of `size` bytes; false on a failed write.
bool writeAll(int fd, const char *p, qint64 size)
{
    while (size > 0) {
        // A partial write advances the pointer and EINTR retries; a zero-byte write counts as
        // failure, so the loop cannot spin.
        const ssize_t n = ::write(fd, p, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= n;
    }
    return true;
}

}  // namespace

int ExclusiveFile::create(const QString &path, int mode)
{
    // O_EXCL fails with EEXIST when the name exists, and with O_NOFOLLOW a symbolic link at the
    // name is refused too; -1 is returned with errno set.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

void ExclusiveFile::setCopyForTesting(bool on) { g_copyForTesting = on; }

bool ExclusiveFile::move(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (!g_copyForTesting) {
        if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
            return true;
        const int err = errno;
        // EXDEV means another file system, and EINVAL or ENOSYS mean no RENAME_NOREPLACE support;
        // only these fall back to copying.
        if (err != EXDEV && err != EINVAL && err != ENOSYS)
            return failWith(error, systemError(err));  // EEXIST: the name is taken (a link too)
    }
    // Another file system: a copy into a new file that follows nothing.
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return failWith(error, systemError(errno));
    const int out = create(to, 0644);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return failWith(error, systemError(err));
    }
    // Copies in 1 MiB chunks; a read returning 0 is the end of the file.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(out, buffer.constData(), n))) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    const int err = errno;
    ::close(in);
    // A failing close of the copy can mean lost data, so it fails the move as well.
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(dst.constData());  // the file we made, never something else: create() made it new
        return failWith(error, systemError(err));
    }
    ::unlink(src.constData());
    return true;
}
