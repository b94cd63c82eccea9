#pragma once
// The download table of one user: rows of TRVFileModel in the SQLite database that every account
// on this computer shares (a file in Documents named by the Info setting "DOWNLOAD_DATABASE_NAME").
// The table is "File" + the user id (TRVFileModel::tableNameForUser); one column per field,
// FileId the primary key.
//
// Promises:
// - Every value goes into a statement as a bound parameter. The table name is the only text put
//   into statements, and only a name that tableNameForUser accepted, double-quoted.
// - The journal is WAL, and changes of more than one row run as one transaction, so a process
//   killed anywhere leaves the table as it was before or after the change, never between.
// - A statement that fails is logged (with SQLite's message, never a row's values) and the call
//   answers its empty result (false, -1, no rows); nothing throws.
// - A damaged database (not a database at all, or one whose quick check fails: a file cut short)
//   is found when it is opened, kept aside as "<name>.damaged-<yyyyMMdd-HHmmss>" (its WAL file
//   with it) and replaced by a fresh one; both steps are logged.
// - Not thread-safe: one owner uses it on one thread (the download manager, the main thread).

#include "core/TRVFileModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

class TRVFileTable
{
public:
    /// Opens (creating) the database at `databasePath` for `userId`'s table; a damaged one is set
    /// aside and a fresh one started. A path that cannot be opened, a damaged file that cannot be
    /// moved, or an id that cannot name a table, gives an unusable table (logged).
    TRVFileTable(const QString &databasePath, const QString &userId);
    ~TRVFileTable();
    TRVFileTable(const TRVFileTable &) = delete;
    TRVFileTable &operator=(const TRVFileTable &) = delete;

    /// The database of this computer: Documents/<"DOWNLOAD_DATABASE_NAME"> (a plain file name;
    /// "TalvorineFiles.sqlite" when the setting is missing or names a path).
    static QString defaultDatabasePath();

    /// How many damaged databases set aside are kept beside it (the newest; the copy of this start
    /// always among them): a database damaged at every start fills no disk.
    static constexpr int kKeptDamagedCopies = 3;

    bool isUsable() const { return m_db && !m_table.isEmpty(); }
    QString databasePath() const { return m_path; }
    QString tableName() const { return m_table; }
    QString userId() const { return m_userId; }

    /// Creates the table, or adds (as text) every field of the record that has no column yet.
    /// Logs the database path.
    bool createOrRepair();
    /// After a restart: this user's rows at 0 or 1 become 4, rows at 2 whose LocalPath names no
    /// file become 3; one transaction. The number of rows changed, -1 on failure.
    int repairStatuses();

    /// Inserts the row unless a row with its FileId exists (that one is left as it is).
    bool insertIfAbsent(const TRVFileModel &row);
    /// The same for many rows, in one transaction (all or none).
    bool insertAllIfAbsent(const QList<TRVFileModel> &rows);
    /// Rows whose FileId is one of `ids`, in table order.
    QList<TRVFileModel> rowsWithIds(const QStringList &ids);
    /// This user's rows with one of `statuses`, in table order.
    QList<TRVFileModel> rowsWithStatus(const QList<qint64> &statuses);
    /// This user's rows, in table order.
    QList<TRVFileModel> allRows();
    /// This user's rows at 2 or 3, newest UpdateTime first: `pageSize` rows from row
    /// pageSize x pageIndex.
    QList<TRVFileModel> finishedPage(qint64 pageSize, qint64 pageIndex);

    /// Rows deleted (0 when none matched); -1 on failure.
    int deleteRow(const QString &fileId);
    int deleteRows(const QStringList &fileIds);
    int deleteWithStatus(const QList<qint64> &statuses);

    bool updateStatus(const QString &fileId, qint64 status);
    bool updateBytes(const QString &fileId, qint64 bytes);
    /// Status, LocalPath and UpdateTime in one statement; false also when no row was changed.
    bool updateFinished(const QString &fileId, qint64 status, const QString &localPath, const QString &updateTime);

    /// SQLite's integrity check answered "ok".
    bool integrityCheck();

    /// Called inside the status repair's transaction after its first change (tests kill the
    /// process there). Empty: nothing.
    static void setRepairHookForTesting(std::function<void()> hook);

private:
    class Statement;
    bool openDatabase();
    /// The quick check failed, or SQLite says the file is no database (logged).
    bool looksDamaged();
    /// Renames the database (and its WAL file) to "<name>.damaged-<time>"; false when it cannot.
    /// Then only the kKeptDamagedCopies newest such copies are kept (this one among them).
    bool setAside();
    void dropOldDamagedCopies(const QString &kept);
    bool exec(const char *what, const QString &sql);
    QList<TRVFileModel> readRows(Statement &st);
    QString quoted() const;
    void logError(const char *what) const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_userId;
    QString m_table;  // empty: unusable
};
