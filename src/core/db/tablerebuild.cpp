/*
 * Gives a SQLite table a new column list while keeping its rows, its indexes and its AUTOINCREMENT
 * counter. tableColumns reads the current columns and a caller edits that list. rebuildTable then
 * copies the rows into a "_rebuild" table, drops the old one, renames the copy, and replays the
 * saved index statements and counter value, all in one transaction. alterColumnType applies both
 * steps to change one column.
 */
#include "core/db/tablerebuild.h"

#include "core/db/database.h"

#include <sqlcipher/sqlite3.h>

namespace velmora::db {

// Doubles each embedded quote, so a"b becomes "a""b" and cannot end the identifier early.
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QString tableSql(Connection &conn, const QString &table, const char *type)
{
    Statement q =
        conn.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"));
    q.bind(1, QString::fromLatin1(type)).bind(2, table);
    return q.next() ? q.text(0) : QString();
}

QStringList indexSql(Connection &conn, const QString &table)
{
    Statement q = conn.prepare(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"));
    q.bind(1, table);
    QStringList list;
    while (q.next())
        list << q.text(0);
    return list;
}

std::optional<qint64> sequenceOf(Connection &conn, const QString &table)
{
    try {
        Statement q = conn.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.bind(1, table);
        if (q.next())
            return q.integer(0);
    } catch (const DbError &) {
        // No table has a counter yet.
    }
    return std::nullopt;
}

QString columnSql(const RebuildColumn &c)
{
    QString sql = quoteName(c.name);
    if (!c.type.isEmpty())
        sql += QLatin1Char(' ') + c.type;
    if (c.primaryKey)
        sql += c.autoIncrement ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return sql;
}

} // namespace

QList<RebuildColumn> tableColumns(Connection &conn, const QString &table)
{
    const bool autoIncrement =
        tableSql(conn, table, "table").contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    Statement q = conn.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)));
    QList<RebuildColumn> columns;
    while (q.next()) {
        RebuildColumn c;
        c.name = q.text(1);
        c.type = q.text(2);
        c.notNull = q.integer(3) != 0;
        c.defaultValue = q.text(4);
        c.primaryKey = q.integer(5) != 0;
        c.autoIncrement = c.primaryKey && autoIncrement;
        c.source = quoteName(c.name);
        columns << c;
    }
    if (columns.isEmpty())
        throw DbError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    return columns;
}

void rebuildTable(Connection &conn, const QString &table, const QList<RebuildColumn> &columns)
{
    // Both are read before the old table is dropped, because dropping it removes them.
    const QStringList indexes = indexSql(conn, table);
    const std::optional<qint64> sequence = sequenceOf(conn, table);
    const QString temporary = table + QStringLiteral("_rebuild");

    QStringList definitions;
    QStringList targets;
    QStringList sources;
    for (const RebuildColumn &c : columns) {
        definitions << columnSql(c);
        // A column with an empty source is left out of the INSERT, so it takes its default, or the
        // next rowid for an integer key.
        if (!c.source.isEmpty()) {
            targets << quoteName(c.name);
            sources << c.source;
        }
    }

    Transaction transaction(conn);
    conn.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(temporary), definitions.join(QStringLiteral(", "))));
    // ORDER BY rowid keeps the stored order, so a new key numbers the first three rows 1, 2, 3.
    conn.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                  .arg(quoteName(temporary), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")),
                       quoteName(table)));
    conn.exec(QStringLiteral("DROP TABLE %1").arg(quoteName(table)));
    conn.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(temporary), quoteName(table)));
    for (const QString &sql : indexes) {
        try {
            conn.exec(sql);
        } catch (const DbError &) {
            // The index named a column that is gone.
        }
    }
    // The copy sets the counter only to the highest copied key. If the old counter was 10 and the
    // highest remaining key is 7, this raises it back to 10. If no row exists, one is inserted.
    if (sequence) {
        // Keys of deleted rows are never handed out again.
        Statement update = conn.prepare(
            QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE AND seq < ?"));
        update.bind(1, *sequence).bind(2, table).bind(3, *sequence).run();
        if (conn.changes() == 0) {
            Statement present =
                conn.prepare(QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
            present.bind(1, table);
            if (!present.next())
                conn.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"))
                    .bind(1, table)
                    .bind(2, *sequence)
                    .run();
        }
    }
    transaction.commit();
}

bool alterColumnType(Connection &conn, const QString &table, const QString &column, const QString &type)
{
    QList<RebuildColumn> columns = tableColumns(conn, table);
    bool found = false;
    for (RebuildColumn &c : columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        if (c.type.compare(type, Qt::CaseInsensitive) == 0)
            return false;
        c.type = type;
        // The changed column also loses NOT NULL.
        c.notNull = false;
    }
    if (!found)
        throw DbError(SQLITE_ERROR, QStringLiteral("no such column: %1.%2").arg(table, column));
    rebuildTable(conn, table, columns);
    return true;
}

} // namespace velmora::db
