/*
 * Keeps one user's download list in one table of an SQLite file, through one connection per
 * object. The constructor opens the file, replaces a damaged file with a fresh one while keeping
 * the old copy aside, and switches to WAL. createOrRepair then creates the table or adds missing
 * columns, and repairStatuses settles rows left unfinished. Rows travel as TRVFileModel values:
 * columns and bound values come from the gadget's properties, and readRows writes them back by
 * column name. The reading and writing methods give false, -1 or an empty list when isUsable() is
 * false.
 */
#include "core/TRVFileTable.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TRVLogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace {

const char kDatabaseNameKey[] = "DOWNLOAD_DATABASE_NAME";
const char kDefaultDatabaseName[] = "TalvorineFiles.sqlite";

// Set only by tests. repairStatuses calls it once, after the first row it changes, while its
// transaction is still open.
std::function<void()> &repairHook()
{
    static std::function<void()> hook;
    return hook;
}

// One "?" per value, joined by commas: 3 gives "?,?,?" and 0 gives an empty text.
QString placeholders(int n)
{
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QLatin1Char(','));
}

/// SQLite's answer for a file that is no database or a damaged one.
bool isDamage(int rc)
{
    // Extended codes carry the primary code in their low byte, so variants such as
    // SQLITE_CORRUPT_VTAB count as damage too.
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

bool isIntegerProperty(const QMetaProperty &p)
{
    const int t = p.userType();
    // These kinds are stored and bound as 64-bit integers; every other property goes as text.
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Bool;
}

}  // namespace

/// One prepared statement with bound values; finalised on scope exit.
class TRVFileTable::Statement
{
public:
    // With no database, or with SQL that fails to prepare, the statement stays empty: binds do
    // nothing, ok() is false and run() fails.
    Statement(sqlite3 *db, const QString &sql)
    {
        if (db && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so an unprepared one needs no special case.
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    // Parameters are numbered from 1 in call order, so binds must follow the order of the "?"
    // marks in the SQL. SQLITE_TRANSIENT makes SQLite copy the bytes before the local UTF-8 buffer
    // goes away.
    Statement &bind(const QString &text)
    {
        const QByteArray b = text.toUtf8();
        if (m_stmt)
            sqlite3_bind_text(m_stmt, ++m_index, b.constData(), b.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(qint64 n)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, ++m_index, n);
        return *this;
    }
    /// Runs a statement that returns no rows; true on SQLITE_DONE.
    bool run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_index = 0;
};

TRVFileTable::TRVFileTable(const QString &databasePath, const QString &userId)
    : m_path(databasePath)
    , m_userId(userId)
{
    const auto name = TRVFileModel::tableNameForUser(userId);
    // An invalid id leaves the object without a database. Only the id's length is logged, never
    // the id itself.
    if (!name) {
        TRVLogs::logLevelError(QStringLiteral("download table: a user id of %1 characters names no table").arg(userId.size()),
                               TRVLogs::TagPage);
        return;
    }
    if (!openDatabase())
        return;
    if (looksDamaged()) {
        // Every statement would fail and the page would list nothing for good: the file is kept
        // aside for whoever wants to look at it, and a fresh database takes its place.
        sqlite3_close(m_db);
        m_db = nullptr;
        // If the file cannot be renamed, or the new one cannot be opened, m_db stays null and
        // m_table stays empty, because the table name is set only at the end.
        if (!setAside() || !openDatabase())
            return;
    }
    // WAL: a killed process leaves the last committed state; NORMAL: no sync at every commit.
    exec("journal", QStringLiteral("PRAGMA journal_mode=WAL"));
    exec("synchronous", QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_table = *name;
}

bool TRVFileTable::openDatabase()
{
    // SQLite can hand back a handle even when opening fails, so it is closed, then nulled so that
    // later calls see no database.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        logError("open");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Waits up to 2000 ms for another connection's lock instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 2000);
    return true;
}

bool TRVFileTable::looksDamaged()
{
    // The quick check reads every page once (a download table is small); a busy or locked
    // database is not a damaged one.
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    bool damaged = false;
    QString what;
    // quick_check answers a single "ok" row when the file is sound. Any other text names the
    // problem and is cut to 200 characters for the log.
    if (rc == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        damaged = !text || QByteArray(text) != "ok";
        what = QString::fromUtf8(text ? text : "no answer").left(200);
    } else {
        // No row means the check itself failed. Only corrupt or not-a-database codes, from the
        // step or from the connection's extended code, count as damage; busy, locked and I/O
        // errors leave the file in place.
        damaged = isDamage(rc) || isDamage(sqlite3_extended_errcode(m_db));
        what = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_finalize(st);
    if (damaged)
        TRVLogs::logLevelError(QStringLiteral("download database %1 is damaged: %2").arg(m_path, what), TRVLogs::TagPage);
    return damaged;
}

bool TRVFileTable::setAside()
{
    // The UTC stamp in yyyyMMdd-HHmmss form makes names that sort by time as plain text, which
    // dropOldDamagedCopies relies on.
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    // A second damaged copy in the same second gets "-1", then "-2" and so on. A symlink counts as
    // taken even when it dangles, since exists() follows links.
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(m_path, aside)) {
        TRVLogs::logLevelError(QStringLiteral("download database %1 is damaged and cannot be moved aside; downloads are not recorded")
                                   .arg(m_path),
                               TRVLogs::TagPage);
        return false;
    }
    // Its journal goes with it (a fresh database must never replay it); the shared-memory index is
    // rebuilt from the journal.
    if (QFileInfo::exists(m_path + QStringLiteral("-wal")))
        QFile::rename(m_path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    QFile::remove(m_path + QStringLiteral("-journal"));
    TRVLogs::logLevelError(QStringLiteral("download database kept aside as %1; a new one is started").arg(aside),
                           TRVLogs::TagPage);
    // Pruning happens only after a successful rename, and it never touches the copy just made.
    dropOldDamagedCopies(aside);
    return true;
}

void TRVFileTable::dropOldDamagedCopies(const QString &kept)
{
    // "<name>.damaged-<yyyyMMdd-HHmmss>[-<n>]", each with its "-wal" file when it had one.
    const QFileInfo database(m_path);
    const QString prefix = database.fileName() + QStringLiteral(".damaged-");
    static const QRegularExpression copyName(QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d{1,9}))?$"));
    struct Copy
    {
        QString stamp;
        int n;
        QString name;
    };
    QList<Copy> others;
    const QDir dir = database.dir();
    const QString keptName = QFileInfo(kept).fileName();
    // Hidden and system entries are listed too. Names whose rest is not exactly a stamp with an
    // optional number, such as the "-wal" companions, are skipped here and removed together with
    // their copy.
    for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch m = copyName.match(name.mid(prefix.size()));
        if (m.hasMatch() && name != keptName)
            others.append(Copy{m.captured(1), m.captured(2).toInt(), name});
    }
    // Newest first: by time, then by the number of a second copy within the same second.
    std::sort(others.begin(), others.end(), [](const Copy &a, const Copy &b) {
        // Stamps have a fixed width, so comparing them as text orders them by time. A copy without
        // a number reads as n=0, so it sorts after the numbered copies of the same second, which
        // were made later.
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
    });
    // The kept copy is not in others, so starting at kKeptDamagedCopies - 1 leaves it plus the
    // newest others. With a limit of 3 and five others, indices 2 to 4 are removed.
    for (int i = kKeptDamagedCopies - 1; i < others.size(); ++i) {
        const QString path = dir.filePath(others.at(i).name);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        TRVLogs::logLevelInfo(QStringLiteral("old damaged download database %1 removed").arg(path), TRVLogs::TagPage);
    }
}

TRVFileTable::~TRVFileTable()
{
    // Closing a null handle does nothing, so an object that never opened its database needs no
    // check.
    sqlite3_close(m_db);
}

QString TRVFileTable::defaultDatabasePath()
{
    QString name = Bundle::mainBundle().infoValue(QLatin1String(kDatabaseNameKey)).toString().trimmed();
    // A name with a path separator or a leading dot, which covers "." and "..", falls back to the
    // default name, so the file always sits directly in the documents folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        name = QLatin1String(kDefaultDatabaseName);
    return QDir(Paths::documentsDir()).filePath(name);
}

void TRVFileTable::setRepairHookForTesting(std::function<void()> hook)
{
    repairHook() = std::move(hook);
}

QString TRVFileTable::quoted() const
{
    return QLatin1Char('"') + m_table + QLatin1Char('"');  // checked by tableNameForUser: no quote inside
}

void TRVFileTable::logError(const char *what) const
{
    TRVLogs::logLevelError(QStringLiteral("download table %1: %2 failed: %3")
                               .arg(m_table, QLatin1String(what),
                                    QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no database")),
                           TRVLogs::TagPage);
}

bool TRVFileTable::exec(const char *what, const QString &sql)
{
    if (!m_db)
        return false;
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    // SQLite's own error text is freed unread; logError takes the message from sqlite3_errmsg
    // instead.
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        logError(what);
        return false;
    }
    return true;
}

bool TRVFileTable::createOrRepair()
{
    if (!isUsable())
        return false;
    TRVLogs::logLevelInfo(QStringLiteral("download database: %1").arg(m_path), TRVLogs::TagPage);
    Statement exists(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"));
    exists.bind(m_table);
    if (!exists.ok()) {
        logError("look-up");
        return false;
    }
    // When the table is missing, the step returns SQLITE_DONE instead of a row.
    const bool present = sqlite3_step(exists.get()) == SQLITE_ROW;
    const QMetaObject &mo = TRVFileModel::staticMetaObject;
    // A new table gets all its columns at once: FileId first as TEXT PRIMARY KEY, integer
    // properties as INTEGER and all others as TEXT.
    if (!present) {
        QStringList cols;
        for (int i = 0; i < mo.propertyCount(); ++i) {
            const QMetaProperty p = mo.property(i);
            const QString name = QString::fromLatin1(p.name());
            if (name == QLatin1String("FileId"))
                cols.prepend(QStringLiteral("FileId TEXT PRIMARY KEY"));
            else
                cols << name + (isIntegerProperty(p) ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
        }
        return exec("create", QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(), cols.join(QStringLiteral(", "))));
    }
    QStringList have;
    {
        Statement info(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted()));
        // Column 1 of each table_info row holds the column's name.
        while (info.ok() && sqlite3_step(info.get()) == SQLITE_ROW)
            have << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
    }
    bool ok = true;
    // Columns added later are declared TEXT whatever the property's type; readRows still reads
    // integers from them through sqlite3_column_int64. Each missing column is tried even after an
    // earlier one fails, because exec runs before "&& ok" is checked.
    for (const QString &col : TRVFileModel::columnNames())
        if (!have.contains(col))
            ok = exec("add column", QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(quoted(), col)) && ok;
    return ok;
}

int TRVFileTable::repairStatuses()
{
    // BEGIN IMMEDIATE takes the write lock before the read, so no other connection can write
    // between the read and the updates that depend on it.
    if (!isUsable() || !exec("begin", QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    int changed = 0;
    bool ok = true;
    QList<TRVFileModel> rows;
    {
        Statement st(m_db, QStringLiteral("SELECT * FROM %1 WHERE UserId=? ORDER BY rowid").arg(quoted()));
        st.bind(m_userId);
        ok = st.ok();
        if (ok)
            rows = readRows(st);
    }
    // Rows still Requested or Downloading become Failed. Downloaded rows whose LocalPath is empty
    // or not a file become FileMissing, so Status 2 with a deleted file becomes 3. Rows already
    // right are not written.
    for (const TRVFileModel &r : rows) {
        qint64 status = r.Status;
        if (status == TRVFileModel::Requested || status == TRVFileModel::Downloading)
            status = TRVFileModel::Failed;
        else if (status == TRVFileModel::Downloaded && (r.LocalPath.isEmpty() || !QFileInfo(r.LocalPath).isFile()))
            status = TRVFileModel::FileMissing;
        if (status == r.Status)
            continue;
        Statement up(m_db, QStringLiteral("UPDATE %1 SET Status=? WHERE FileId=?").arg(quoted()));
        up.bind(status).bind(r.FileId);
        if (!up.run()) {
            ok = false;
            break;
        }
        if (changed++ == 0 && repairHook())
            repairHook()();
    }
    // Any failed update rolls back the earlier ones, so the table is either fully repaired or
    // untouched, and -1 is returned.
    if (!ok) {
        logError("status repair");
        exec("rollback", QStringLiteral("ROLLBACK"));
        return -1;
    }
    if (!exec("commit", QStringLiteral("COMMIT"))) {
        exec("rollback", QStringLiteral("ROLLBACK"));
        return -1;
    }
    return changed;
}

bool TRVFileTable::insertIfAbsent(const TRVFileModel &row)
{
    if (!isUsable())
        return false;
    const QStringList cols = TRVFileModel::columnNames();
    // Columns and values come from the same list, so values always line up with their columns.
    // INSERT OR IGNORE leaves a row with an existing FileId untouched and still counts as success.
    Statement st(m_db, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(), cols.join(QLatin1Char(',')), placeholders(cols.size())));
    const QMetaObject &mo = TRVFileModel::staticMetaObject;
    for (const QString &c : cols) {
        const QMetaProperty p = mo.property(mo.indexOfProperty(c.toLatin1().constData()));
        const QVariant v = p.readOnGadget(&row);
        if (isIntegerProperty(p))
            st.bind(v.toLongLong());
        else
            st.bind(v.toString());
    }
    if (!st.run()) {
        logError("insert");
        return false;
    }
    return true;
}

bool TRVFileTable::insertAllIfAbsent(const QList<TRVFileModel> &rows)
{
    if (!isUsable() || !exec("begin", QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // All rows share one transaction, so the first failing row rolls back the rows before it. An
    // empty list commits nothing and returns true.
    for (const TRVFileModel &r : rows) {
        if (!insertIfAbsent(r)) {
            exec("rollback", QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!exec("commit", QStringLiteral("COMMIT"))) {
        exec("rollback", QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

QList<TRVFileModel> TRVFileTable::readRows(Statement &st)
{
    QList<TRVFileModel> rows;
    const QMetaObject &mo = TRVFileModel::staticMetaObject;
    int rc;
    // Columns are matched to properties by name, not by position, so SELECT * works however the
    // columns were ordered or added.
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        TRVFileModel m;
        const int n = sqlite3_column_count(st.get());
        for (int i = 0; i < n; ++i) {
            const int idx = mo.indexOfProperty(sqlite3_column_name(st.get(), i));
            if (idx < 0)
                continue;  // a column this version does not know
            const QMetaProperty p = mo.property(idx);
            if (isIntegerProperty(p)) {
                p.writeOnGadget(&m, QVariant(qint64(sqlite3_column_int64(st.get(), i))));
            } else {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i));
                // SQL NULL becomes an empty text here, while integer columns read NULL as 0.
                p.writeOnGadget(&m, QVariant(text ? QString::fromUtf8(text, sqlite3_column_bytes(st.get(), i)) : QString()));
            }
        }
        rows << m;
    }
    // A step error ends the loop early. The error is logged, and the rows read before it are still
    // returned.
    if (rc != SQLITE_DONE)
        logError("read");
    return rows;
}

QList<TRVFileModel> TRVFileTable::rowsWithIds(const QStringList &ids)
{
    if (!isUsable() || ids.isEmpty())
        return {};
    QList<TRVFileModel> rows;
    // In slices, below SQLite's limit of bound values.
    for (int from = 0; from < ids.size(); from += 500) {
        const QStringList part = ids.mid(from, 500);
        Statement st(m_db, QStringLiteral("SELECT * FROM %1 WHERE FileId IN (%2) ORDER BY rowid").arg(quoted(), placeholders(part.size())));
        if (!st.ok()) {
            logError("select");
            return {};
        }
        for (const QString &id : part)
            st.bind(id);
        rows += readRows(st);
    }
    return rows;
}

QList<TRVFileModel> TRVFileTable::rowsWithStatus(const QList<qint64> &statuses)
{
    if (!isUsable() || statuses.isEmpty())
        return {};
    Statement st(m_db, QStringLiteral("SELECT * FROM %1 WHERE UserId=? AND Status IN (%2) ORDER BY rowid")
                           .arg(quoted(), placeholders(statuses.size())));
    if (!st.ok()) {
        logError("select");
        return {};
    }
    st.bind(m_userId);
    for (qint64 s : statuses)
        st.bind(s);
    return readRows(st);
}

QList<TRVFileModel> TRVFileTable::allRows()
{
    if (!isUsable())
        return {};
    Statement st(m_db, QStringLiteral("SELECT * FROM %1 WHERE UserId=? ORDER BY rowid").arg(quoted()));
    if (!st.ok()) {
        logError("select");
        return {};
    }
    st.bind(m_userId);
    return readRows(st);
}

QList<TRVFileModel> TRVFileTable::finishedPage(qint64 pageSize, qint64 pageIndex)
{
    if (!isUsable() || pageSize <= 0 || pageIndex < 0)
        return {};
    // A pageSize of 20 with pageIndex 3 gives offset 60. A product past the qint64 maximum is
    // clamped to that maximum, which gives an empty page.
    const qint64 offset = pageIndex > (std::numeric_limits<qint64>::max() / pageSize) ? std::numeric_limits<qint64>::max()
                                                                                       : pageSize * pageIndex;
    // Status values 2 and 3 are Downloaded and FileMissing. UpdateTime is compared as text, and
    // rowid breaks ties with the newest row first.
    Statement st(m_db, QStringLiteral("SELECT * FROM %1 WHERE UserId=? AND Status IN (2,3) ORDER BY UpdateTime DESC, rowid DESC "
                                      "LIMIT ? OFFSET ?")
                           .arg(quoted()));
    if (!st.ok()) {
        logError("select");
        return {};
    }
    st.bind(m_userId).bind(pageSize).bind(offset);
    return readRows(st);
}

int TRVFileTable::deleteRow(const QString &fileId)
{
    return deleteRows({fileId});
}

int TRVFileTable::deleteRows(const QStringList &fileIds)
{
    if (!isUsable())
        return -1;
    if (fileIds.isEmpty())
        return 0;
    // All slices share one transaction, so a failing slice also undoes the deletes of the slices
    // before it.
    if (!exec("begin", QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    int n = 0;
    for (int from = 0; from < fileIds.size(); from += 500) {
        const QStringList part = fileIds.mid(from, 500);
        Statement st(m_db, QStringLiteral("DELETE FROM %1 WHERE FileId IN (%2)").arg(quoted(), placeholders(part.size())));
        for (const QString &id : part)
            st.bind(id);
        if (!st.run()) {
            logError("delete");
            exec("rollback", QStringLiteral("ROLLBACK"));
            return -1;
        }
        // sqlite3_changes counts the rows this DELETE removed, so an absent id, or an id listed
        // twice, adds nothing.
        n += sqlite3_changes(m_db);
    }
    if (!exec("commit", QStringLiteral("COMMIT"))) {
        exec("rollback", QStringLiteral("ROLLBACK"));
        return -1;
    }
    return n;
}

int TRVFileTable::deleteWithStatus(const QList<qint64> &statuses)
{
    if (!isUsable())
        return -1;
    if (statuses.isEmpty())
        return 0;
    // Unlike deleteRows, this matches only the object's own user and runs without an explicit
    // transaction.
    Statement st(m_db, QStringLiteral("DELETE FROM %1 WHERE UserId=? AND Status IN (%2)").arg(quoted(), placeholders(statuses.size())));
    st.bind(m_userId);
    for (qint64 s : statuses)
        st.bind(s);
    if (!st.run()) {
        logError("delete");
        return -1;
    }
    return sqlite3_changes(m_db);
}

bool TRVFileTable::updateStatus(const QString &fileId, qint64 status)
{
    if (!isUsable())
        return false;
    // Matches FileId only, so an id that is not in the table still returns true.
    Statement st(m_db, QStringLiteral("UPDATE %1 SET Status=? WHERE FileId=?").arg(quoted()));
    st.bind(status).bind(fileId);
    if (!st.run()) {
        logError("update");
        return false;
    }
    return true;
}

bool TRVFileTable::updateBytes(const QString &fileId, qint64 bytes)
{
    if (!isUsable())
        return false;
    Statement st(m_db, QStringLiteral("UPDATE %1 SET DownloadBytes=? WHERE FileId=?").arg(quoted()));
    st.bind(bytes).bind(fileId);
    if (!st.run()) {
        logError("update");
        return false;
    }
    return true;
}

bool TRVFileTable::updateFinished(const QString &fileId, qint64 status, const QString &localPath, const QString &updateTime)
{
    if (!isUsable())
        return false;
    Statement st(m_db, QStringLiteral("UPDATE %1 SET Status=?, LocalPath=?, UpdateTime=? WHERE FileId=?").arg(quoted()));
    st.bind(status).bind(localPath).bind(updateTime).bind(fileId);
    if (!st.run()) {
        logError("update");
        return false;
    }
    // Unlike updateStatus and updateBytes, this returns false when no row has the given FileId.
    return sqlite3_changes(m_db) > 0;
}

bool TRVFileTable::integrityCheck()
{
    // Needs only an open database, not isUsable(). Unlike quick_check, the full check also
    // compares indexes with their tables, and the result is true only when the answer is "ok".
    if (!m_db)
        return false;
    Statement st(m_db, QStringLiteral("PRAGMA integrity_check"));
    if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW)
        return false;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
    return text && QByteArray(text) == "ok";
}
