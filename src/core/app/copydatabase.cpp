/*
 * Moves the configured file database to a PostgreSQL server through a fixed order of checks. The
 * target must read as a server location, the folder's instance lock must be free, and the source
 * must not already be on a server. Both ends must then open before db::copyDatabase runs with a
 * progress callback. Only after the copy succeeds are the verified counts printed and
 * Startup/lokacija rewritten, so every earlier failure leaves the settings naming the file. A
 * malformed target returns 2; every other failure returns 1.
 */
#include "copydatabase.h"

#include "core/app/instancelock.h"
#include "core/db/calldatabase.h"
#include "core/db/databasecopy.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <QTextStream>

namespace velmora {

namespace {

QString openFailure(db::OpenError error, const QString &path, const QString &detail)
{
    // None and Other have no message of their own and fall through to the generic text carrying
    // the driver's detail.
    switch (error) {
    case db::OpenError::FileMissing:
        return QStringLiteral("There is no database file at %1").arg(path);
    case db::OpenError::WrongKey:
        return QStringLiteral("The configured database password does not open %1").arg(path);
    case db::OpenError::NotADatabase:
        return QStringLiteral("%1 is not an encrypted call database").arg(path);
    case db::OpenError::Locked:
        return QStringLiteral("%1 is in use by another program (%2)").arg(path, detail);
    case db::OpenError::None:
    case db::OpenError::Other:
        break;
    }
    return QStringLiteral("Cannot open %1: %2").arg(path, detail);
}

// One line that rewrites itself on a terminal.
void printProgress(QTextStream &out, const QString &table, qint64 done, qint64 total)
{
    // Integer percent: 250 of 1000 rows gives 25. A table with no rows (total 0) shows 100.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    // The '\r' returns to the line start, and the 72-column padding blanks out what a longer
    // earlier line left behind.
    out << '\r'
        << QStringLiteral("Copying %1: %2 of %3 rows (%4%)")
               .arg(table)
               .arg(done)
               .arg(total)
               .arg(percent)
               .leftJustified(72)
        << Qt::flush;
}

} // namespace

int copyDatabaseCommand(const Site &site, const QString &connection, QTextStream &out, QTextStream &err)
{
    const QString target = connection.trimmed();
    if (!db::isServerLocation(target)) {
        // The text is not echoed: it may hold a password.
        err << "--copy-database-to needs a PostgreSQL connection string:\n"
            << "  write it as postgresql://HOST/DATABASE or \"host=HOST dbname=DATABASE\"\n";
        return 2;
    }
    InstanceLock lock(site);
    if (!lock.tryLock()) {
        err << "The program is running on this folder (" << lock.fileName() << ").\n"
            << "  Stop it first: calls booked during the copy would stay behind in the file.\n";
        return 1;
    }
    const QString sourcePath = db::CallDatabase::configuredPath();
    if (db::isServerLocation(sourcePath)) {
        err << "The configured database is already on a server: " << sourcePath << "\n";
        return 1;
    }

    db::Connection source;
    const db::OpenError opened = source.open(sourcePath, db::CallDatabase::configuredPassword());
    if (opened != db::OpenError::None) {
        err << openFailure(opened, sourcePath, source.lastErrorText()) << "\n";
        return 1;
    }
    db::Connection server;
    // The server's password comes from the settings, set before open; the key argument stays empty
    // for the server.
    server.setServerPassword(keys::startup::DatabaseServerPassword.text());
    if (server.open(target, QString()) != db::OpenError::None) {
        err << "Cannot use the database server: " << server.lastErrorText() << "\n";
        return 1;
    }

    out << "Copying " << sourcePath << " to the database server\n" << Qt::flush;
    const db::CopyResult result =
        db::copyDatabase(source, server, [&out](const QString &table, qint64 done, qint64 total) {
            printProgress(out, table, done, total);
            return true;
        });
    // Ends the progress line so later output starts on a fresh line.
    out << "\n";
    server.close();
    source.close();
    if (!result.ok) {
        err << "The copy failed: " << result.error << "\n"
            << "  Nothing was kept on the server; the settings still name " << sourcePath << "\n";
        return 1;
    }

    out << "Verified, rows in the file and on the server:\n";
    for (const db::TableCopy &t : result.tables) {
        out << "  " << t.table.leftJustified(18) << QString::number(t.copiedRows).rightJustified(10);
        // A table's highest key is shown only when it has a key column and at least one row was
        // copied.
        if (!t.key.isEmpty() && t.copiedRows > 0)
            out << "   highest " << t.key << " " << t.targetMaxKey;
        out << "\n";
    }
    out << "  " << QStringLiteral("total").leftJustified(18) << QString::number(result.totalRows()).rightJustified(10)
        << "\n";
    // The settings are written last: only a verified copy makes them name the server, and a failed
    // write still leaves the file named.
    if (!keys::startup::DatabaseLocation.write(target)) {
        err << "The copy is complete, but the settings file " << site.settingsFilePath()
            << " cannot be written: set Startup/lokacija to the connection string by hand\n";
        return 1;
    }
    out << "The settings now name the server database (Startup/lokacija); the file " << sourcePath
        << " is left as it was.\n";
    return 0;
}

} // namespace velmora
