/*
 * Compacts an encrypted database file by exporting it into a new file under the same key and
 * swapping that file in. compactDatabase holds a lock file beside the database for the whole run,
 * attaches an empty target file, exports under an exclusive lock and copies user_version. It then
 * reopens the copy to compare integrity, row counts and version with the source before one rename.
 * Every failure return removes the temporary file and leaves the original in place.
 */
#include "core/db/compaction.h"

#include "core/db/tablerebuild.h"
#include "core/foundation/appfolder.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <filesystem>
#include <map>

namespace velmora::db {

namespace {

using RowCounts = std::map<QString, qint64>;

RowCounts rowCounts(Connection &conn)
{
    RowCounts counts;
    for (const QString &table : conn.tables()) {
        Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table)));
        // A table whose count yields no row is recorded as -1, which differs from any real count
        // when the two maps are compared.
        counts[table] = q.next() ? q.integer(0) : -1;
    }
    return counts;
}

qint64 userVersion(Connection &conn)
{
    Statement q = conn.prepare(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.integer(0) : 0;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

CompactionResult failure(int code, const QString &message, OpenError openError = OpenError::Other)
{
    CompactionResult result;
    result.openError = openError;
    result.code = code;
    result.message = message;
    return result;
}

} // namespace

CompactionResult compactDatabase(const QString &path, const QString &key)
{
    if (isServerLocation(path))
        return failure(0, QStringLiteral("The database is on a PostgreSQL server, which reclaims space itself "
                                         "(VACUUM); there is no file to compact"));
    Connection source;
    // The timeout is set before open, which hands m_busyTimeoutMs to the engine handle: a busy
    // file is waited on for up to one second.
    source.setBusyTimeout(1000);
    if (const OpenError error = source.open(path, key); error != OpenError::None)
        return failure(0, source.lastErrorText(), error);

    // Connection::open probes this same lock path and reports Locked while it is held. tryLock(0)
    // does not wait, and QLockFile releases the lock when marker is destroyed on every return.
    QLockFile marker(Connection::compactionLockPath(path));
    if (!marker.tryLock(0))
        return failure(SQLITE_BUSY, QStringLiteral("The database is being compacted"), OpenError::Locked);

    // Example: "calls.db" is compacted into "calls.db.compact.tmp" beside it.
    const QString target = path + QStringLiteral(".compact.tmp");
    // Left over from an interrupted run: never the user's data.
    removeWithCompanions(target);
    {
        // The connection may not create files; ATTACH takes an empty one as new.
        QFile empty(target);
        // The zero-byte file is closed again when the block ends, before ATTACH opens it.
        if (!empty.open(QIODevice::WriteOnly))
            return failure(0, QStringLiteral("Cannot create %1: %2").arg(target, empty.errorString()));
    }

    RowCounts expected;
    qint64 version = 0;
    try {
        // Path and key are bound as parameters, so neither is pasted into the SQL text.
        Statement attach = source.prepare(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"));
        attach.bind(1, target).bind(2, key).run();
        try {
            // The file is about to be replaced: nobody else may hold it open.
            source.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE"));
            // locking_mode EXCLUSIVE keeps main's lock after the transaction ends. BEGIN EXCLUSIVE
            // fails at once if another connection holds the file, and that failure is reported as
            // Locked.
            source.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } catch (const DbError &e) {
            source.close();
            removeWithCompanions(target);
            return failure(e.code(), QStringLiteral("The database is in use: %1").arg(e.message()), OpenError::Locked);
        }
        // sqlcipher_export writes schema and rows into the attached database, which is encrypted
        // with the key given at ATTACH.
        source.exec(QStringLiteral("SELECT sqlcipher_export('compacted')"));
        version = userVersion(source);
        // The version is our own number, read back from the file.
        source.exec(QStringLiteral("PRAGMA compacted.user_version = %1").arg(version));
        // The counts are read after COMMIT but while exclusive locking mode still holds the file,
        // so no other writer can change them before the copy is checked.
        source.exec(QStringLiteral("COMMIT"));
        source.exec(QStringLiteral("DETACH DATABASE compacted"));
        expected = rowCounts(source);
    } catch (const DbError &e) {
        source.close();
        removeWithCompanions(target);
        return failure(e.code(), e.message());
    }
    source.close();

    {
        Connection copy;
        // The copy is opened through Connection::open with the same key, so a copy that the key
        // does not open fails here.
        if (copy.open(target, key) != OpenError::None) {
            const QString message = copy.lastErrorText();
            removeWithCompanions(target);
            return failure(0, QStringLiteral("The compacted copy does not open: %1").arg(message));
        }
        try {
            Statement check = copy.prepare(QStringLiteral("PRAGMA integrity_check"));
            const QString verdict = check.next() ? check.text(0) : QString();
            check.reset();
            if (verdict != QLatin1String("ok"))
                throw DbError(SQLITE_CORRUPT, QStringLiteral("Integrity check of the copy: %1").arg(verdict));
            if (rowCounts(copy) != expected || userVersion(copy) != version)
                throw DbError(SQLITE_CORRUPT, QStringLiteral("The compacted copy does not hold every row"));
        } catch (const DbError &e) {
            copy.close();
            removeWithCompanions(target);
            return failure(e.code(), e.message());
        }
    }

    // A journal left beside the original would be applied to the new file.
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        // A non-empty WAL means some connection wrote after the export. Its frames would be
        // applied to the new file, so compaction gives up as Locked and the original stays.
        removeWithCompanions(target);
        return failure(SQLITE_BUSY, QStringLiteral("The database is in use"), OpenError::Locked);
    }
    // Reached only when the WAL is empty or absent, so removing it together with the shared-memory
    // file loses no committed data.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));

    std::error_code ec;
    // The rename replaces the original in one step; when it fails, the original is still in place
    // and only the copy is removed.
    std::filesystem::rename(QFile::encodeName(target).toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        removeWithCompanions(target);
        return failure(ec.value(), QString::fromStdString(ec.message()));
    }
    syncFolderOf(path);
    CompactionResult result;
    result.ok = true;
    return result;
}

} // namespace velmora::db
