#pragma once
// Files made where others can reach the name (Downloads, an export folder) so that they never
// replace or follow anything: the one way the client creates such a file. A name that exists, a
// dangling symbolic link included, is never written through.

#include <QString>

class ExclusiveFile
{
public:
    /// Opens a new file for writing with O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC: any entry at `path`
    /// (a file, a folder, a link, a dangling link) fails it with EEXIST. The descriptor, or -1 with
    /// errno set.
    static int create(const QString &path, int mode = 0644);

    /// Moves the file `from` to the new name `to`: a rename that refuses an existing entry
    /// (RENAME_NOREPLACE), or, across file systems (or where the file system has no such rename),
    /// a copy into a file made by create() and `from` removed. False, with `error` saying why,
    /// when `to` exists or any step fails; nothing of ours is left at `to` then and `from` stays.
    static bool move(const QString &from, const QString &to, QString *error = nullptr);

    /// Makes move() copy even where a rename would do (tests of the copy path); false restores it.
    static void setCopyForTesting(bool on);
};
