/*
 * Makes a verified copy of an encrypted call database file. backupDatabase opens the source with
 * the key and starts one read transaction, which fixes both the per-table row counts and the pages
 * the engine's online backup streams into a ".part" file, PagesPerStep pages at a time, with
 * optional progress and cancel. The copy is switched to rollback journaling and reopened read-only
 * for an integrity check and a row-count comparison with the snapshot. Only then is it renamed
 * over the target and the folder synced. Handle closes its raw engine handle on every return, and
 * each failure path deletes the temporary file and its journal companions.
 */
#include "core/db/backup.h"

#include "core/db/keyedopen.h"
#include "core/db/tablerebuild.h"
#include "core/foundation/appfolder.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace velmora::db {

namespace {

using RowCounts = std::map<QString, qint64>;

// Pages copied between two looks at the progress (4 MB with 4 KB pages).
constexpr int PagesPerStep = 1024;

// One raw engine handle, closed when it goes.
class Handle final
{
public:
    Handle() = default;
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    // The handle is stored even when the open fails, so error() can still read the engine's
    // message and close() can still release it.
    int open(const QString &path, int flags)
    {
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    }
    // sqlite3_close_v2 accepts a null pointer, so close() may run twice: once from the code below
    // and once more from the destructor.
    void close()
    {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *get() const { return m_db; }
    // A null handle means the engine could not even allocate a connection, so no engine message
    // exists and a fixed text is returned.
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"); }

    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

// openError defaults to Other, so an engine failure after the source opened is never reported as a
// key or file problem.
BackupResult failure(int code, const QString &message, OpenError openError = OpenError::Other)
{
    BackupResult result;
    result.openError = openError;
    result.code = code;
    result.message = message;
    return result;
}

// Example: "calls.db.part" also removes "calls.db.part-wal", "-shm" and "-journal", so no stray
// journal is replayed into a later file of the same name.
void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Table names and their row counts, read in the handle's current
// transaction.  False on an engine error.
bool rowCounts(Handle &db, RowCounts &counts)
{
    // All names are collected and the listing finalized before any count runs. A count that yields
    // no row is stored as -1 and ends the walk with false.
    QStringList tables;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString &table : tables) {
        // Each table name goes through quoteName before it is pasted into the SQL text, because
        // identifiers cannot be bound as parameters.
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table)).toUtf8();
        if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
        counts[table] = ok ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    return true;
}

// Opens an encrypted file with the key and reads its schema, telling a
// wrong key from a file that is no encrypted database.
OpenError openKeyed(Handle &db, const QString &path, const QString &key, int flags, QString &error)
{
    // Checked before the open because neither caller passes a create flag; the engine would
    // otherwise fail with a generic error instead of FileMissing.
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("Database file not found: %1").arg(path);
        return OpenError::FileMissing;
    }
    // An empty key is refused as a wrong key and is never handed to sqlite3_key.
    if (key.isEmpty()) {
        error = QStringLiteral("No database password");
        return OpenError::WrongKey;
    }
    if (db.open(path, flags) != SQLITE_OK) {
        error = db.error();
        return OpenError::Other;
    }
    const QByteArray keyBytes = key.toUtf8();
    // The key only takes effect on the first read. The schema count below is that read, so a wrong
    // key shows up as its result code. The busy timeout lets the open wait up to 5000 ms for
    // another writer.
    sqlite3_key(db.get(), keyBytes.constData(), int(keyBytes.size()));
    sqlite3_busy_timeout(db.get(), 5000);
    const int rc = db.exec("SELECT count(*) FROM sqlite_master");
    if (rc == SQLITE_OK)
        return OpenError::None;
    error = db.error();
    // The handle is closed before keyedOpenFailure runs, because that function may open the same
    // file again without a key to tell a plain database from a wrong key.
    db.close();
    return keyedOpenFailure(rc, path);
}

} // namespace

BackupResult backupDatabase(const QString &sourcePath, const QString &key, const QString &target, bool readOnlySource,
                            const BackupProgress &progress)
{
    // A server location has no file to copy. The result keeps ok false and code 0 and carries only
    // the explanation.
    if (isServerLocation(sourcePath)) {
        BackupResult result;
        result.message = QStringLiteral("The database is on a PostgreSQL server: its backups are the server's "
                                        "(pg_dump, or the server's own backup)");
        return result;
    }
    Handle source;
    QString error;
    const int sourceFlags = readOnlySource ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (const OpenError opened = openKeyed(source, sourcePath, key, sourceFlags, error); opened != OpenError::None)
        return failure(0, error, opened);

    // Example: target "calls.db" is written as "calls.db.part". Whatever an interrupted run left
    // under that name is cleared first, so the backup starts on a new file.
    const QString temporary = target + QStringLiteral(".part");
    removeWithCompanions(temporary);

    // One read snapshot for the counts and the copy: what another
    // connection commits meanwhile is in neither.
    RowCounts expected;
    // BEGIN is deferred, so the first read inside rowCounts takes the snapshot that every backup
    // step then shares. The error code and message are taken before ROLLBACK, which would
    // overwrite them.
    if (source.exec("BEGIN") != SQLITE_OK || !rowCounts(source, expected)) {
        const BackupResult result = failure(sqlite3_errcode(source.get()), source.error());
        source.exec("ROLLBACK");
        return result;
    }
    {
        Handle copy;
        if (copy.open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
            const BackupResult result = failure(0, QStringLiteral("Cannot create %1: %2").arg(temporary, copy.error()));
            source.exec("ROLLBACK");
            return result;
        }
        const QByteArray keyBytes = key.toUtf8();
        // The destination gets the same key before any page is written, so the copy is encrypted
        // exactly like the source.
        sqlite3_key(copy.get(), keyBytes.constData(), int(keyBytes.size()));
        // A null backup object means init failed. The destination handle's message then explains
        // why, and rc stays SQLITE_ERROR so the copy is discarded below.
        sqlite3_backup *backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
        int rc = SQLITE_ERROR;
        QString message;
        bool cancelled = false;
        if (backup) {
            // The source's read transaction stays open across the steps,
            // so every step reads the same snapshot.
            do {
                // Example: with 10,000 pages, the first step reports 1024 of 10000 and the tenth
                // reports 10000 of 10000 with SQLITE_DONE. A BUSY or LOCKED step ends the loop
                // without a progress call.
                rc = sqlite3_backup_step(backup, PagesPerStep);
                if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
                    const int total = sqlite3_backup_pagecount(backup);
                    cancelled = !progress(total - sqlite3_backup_remaining(backup), total);
                }
            } while (rc == SQLITE_OK && !cancelled);
            // Finishing releases the backup object whether the loop ended by completion, error or
            // cancel. The message is read afterwards from the destination handle.
            sqlite3_backup_finish(backup);
            message = copy.error();
        } else {
            message = copy.error();
        }
        // A cancel returned on the very step that reached SQLITE_DONE still discards the finished
        // copy.
        if (cancelled) {
            copy.close();
            source.exec("ROLLBACK");
            source.close();
            removeWithCompanions(temporary);
            BackupResult result = failure(0, QStringLiteral("Backup cancelled"));
            result.cancelled = true;
            return result;
        }
        // rc stays SQLITE_DONE only if the journal switch also succeeds, so the single test below
        // covers both the page copy and the switch.
        if (rc == SQLITE_DONE) {
            // The copy is a file on its own: no write-ahead log beside it.
            rc = copy.exec("PRAGMA journal_mode=DELETE") == SQLITE_OK ? SQLITE_DONE : sqlite3_errcode(copy.get());
            if (rc != SQLITE_DONE)
                message = copy.error();
        }
        // The copy is closed and the source snapshot released before verification, which reopens
        // the file on a fresh handle.
        copy.close();
        source.exec("ROLLBACK");
        source.close();
        if (rc != SQLITE_DONE) {
            removeWithCompanions(temporary);
            return failure(rc, QStringLiteral("Backup: %1").arg(message));
        }
    }

    {
        // The check opens the copy read-only and with the same key, so it proves that the key
        // actually opens the copy.
        Handle check;
        if (const OpenError opened = openKeyed(check, temporary, key, SQLITE_OPEN_READONLY, error);
            opened != OpenError::None) {
            removeWithCompanions(temporary);
            return failure(0, QStringLiteral("The copy does not open: %1").arg(error));
        }
        sqlite3_stmt *stmt = nullptr;
        QString verdict;
        // integrity_check returns "ok" as its first row when it finds nothing. Any other first
        // row, or no row at all, leaves verdict different from "ok".
        if (sqlite3_prepare_v2(check.get(), "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        RowCounts found;
        const bool counted = rowCounts(check, found);
        check.close();
        // The two maps must match table by table in both names and counts, so a missing table, an
        // extra table or a lost row all fail. The message prefers the integrity text when there is
        // one.
        if (verdict != QLatin1String("ok") || !counted || found != expected) {
            removeWithCompanions(temporary);
            return failure(SQLITE_CORRUPT, verdict != QLatin1String("ok")
                                               ? QStringLiteral("Integrity check of the copy: %1").arg(verdict)
                                               : QStringLiteral("The copy does not hold every row"));
        }
    }

    // A journal left beside an older file of that name would be applied
    // to the copy.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    QFile::remove(target + QStringLiteral("-journal"));
    std::error_code ec;
    // The rename replaces any existing target in one step. On failure the old target is left as it
    // was and only the temporary file is removed.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        removeWithCompanions(temporary);
        return failure(ec.value(), QString::fromStdString(ec.message()));
    }
    syncFolderOf(target);
    BackupResult result;
    result.ok = true;
    // rows carries the snapshot counts, which the check has just shown to equal the copy's counts.
    result.rows = std::move(expected);
    return result;
}

} // namespace velmora::db
