/*
 * Copies every table of an open SQLCipher file into an empty PostgreSQL database, all inside one
 * server transaction. copyDatabase checks both connections, then opens a read snapshot on the
 * source and a Transaction on the target, and hands the work to Copier::run. run reads each source
 * table's columns, key, row count, highest key and AUTOINCREMENT counter, then creates the server
 * schema and refuses to go on if a table or column is missing there. It then copies the rows in
 * multi-row INSERT batches, moves the identity counters and recounts both sides. Any failure or
 * cancellation is thrown as CopyFailed or DbError, so the transaction is never committed and
 * copyDatabase sets copiedRows back to 0.
 */
#include "core/db/databasecopy.h"

#include "core/db/database.h"
#include "core/db/schema.h"

#include <QHash>

#include <algorithm>

namespace velmora::db {

namespace {

// A statement takes at most this many bound values on the server.
constexpr int MaxParameters = 65535;

// Ends the copy from inside: the server transaction rolls back on the way out.
struct CopyFailed
{
    QString message;
    // Set only by report() when the progress callback returns false; copyDatabase passes it on as
    // CopyResult::cancelled.
    bool cancelled = false;
};

// What one table of the file looks like and holds.
struct SourceTable
{
    QString name;
    QStringList columns; // as the file names them
    QString key;         // the INTEGER PRIMARY KEY column, else "rowid"
    // True when no column qualifies as the key, so the file is read in SQLite's hidden rowid
    // order.
    bool implicitKey = false;
    qint64 rows = 0;
    // The highest value of `key` in the file; verify() compares it with the server's highest value
    // of the same column.
    qint64 maxKey = 0;
    qint64 sequence = 0; // the highest counter the file ever gave out
};

// Every table and column name match in this file ignores case, so a name written as ID in one
// database matches id in the other.
bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The program's tables first, in the order they are made; any other table
// after them by name.
QStringList copyOrder(QStringList tables)
{
    // Each known table is taken out of `tables` at its first case-insensitive match, so only
    // unknown names remain after the loop; e.g. if schemaTables() listed only orders, {zeta,
    // Orders, alpha} would give [Orders, alpha, zeta].
    QStringList ordered;
    for (const QString &known : schemaTables()) {
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (tables.at(i).compare(known, Qt::CaseInsensitive) == 0) {
                ordered << tables.takeAt(i);
                break;
            }
        }
    }
    std::sort(tables.begin(), tables.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return ordered + tables;
}

// The first column of the first row, or 0 when the query yields no row at all.
qint64 singleNumber(Connection &conn, const QString &sql)
{
    Statement q = conn.prepare(sql);
    return q.next() ? q.integer(0) : 0;
}

// The file's counters: AUTOINCREMENT never gives a key out twice, even when
// the rows that had the highest ones were deleted since.
QHash<QString, qint64> fileSequences(Connection &source)
{
    QHash<QString, qint64> sequences;
    // SQLite creates sqlite_sequence only once some table uses AUTOINCREMENT, so the table's
    // presence is checked first; without it every table's sequence stays 0.
    Statement exists = source.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
    if (!exists.next() || exists.integer(0) == 0)
        return sequences;
    Statement q = source.prepare(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    while (q.next())
        sequences.insert(q.text(0).toLower(), q.integer(1));
    return sequences;
}

SourceTable readSource(Connection &source, const QString &table, const QHash<QString, qint64> &sequences)
{
    SourceTable t;
    t.name = table;
    const QString quoted = source.quoteName(table);
    Statement info = source.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted));
    while (info.next()) {
        const QString column = info.text(1);
        t.columns << column;
        // In table_info, field 1 is the column name, 2 the declared type and 5 its place in the
        // primary key; only a column declared INTEGER with place 1 is taken as the key, the form
        // that aliases SQLite's rowid.
        if (info.integer(5) == 1 && info.text(2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            t.key = column;
    }
    if (t.key.isEmpty()) {
        t.key = QStringLiteral("rowid");
        t.implicitKey = true;
    }
    Statement counts =
        source.prepare(QStringLiteral("SELECT count(*), max(%1) FROM %2").arg(source.quoteName(t.key), quoted));
    if (counts.next()) {
        t.rows = counts.integer(0);
        t.maxKey = counts.integer(1);
    }
    // The lookup uses the lower-cased name, matching how fileSequences stored it; a table without
    // a counter gets 0.
    t.sequence = sequences.value(table.toLower(), 0);
    return t;
}

QStringList targetColumns(Connection &target, const QString &table)
{
    // LIMIT 0 returns no rows but still describes the result, so the server's column names come
    // from the statement's metadata without reading any data.
    Statement q = target.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(target.quoteName(table)));
    QStringList names;
    for (int i = 0; i < q.columnCount(); ++i)
        names << q.columnName(i);
    return names;
}

// Lower-case table -> its identity columns on the server.
QHash<QString, QStringList> identityColumns(Connection &target)
{
    QHash<QString, QStringList> columns;
    Statement q = target.prepare(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                                "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    while (q.next())
        columns[q.text(0).toLower()] << q.text(1).toLower();
    return columns;
}

void bindValue(Statement &insert, int index, const QVariant &value, const SourceTable &table, const QString &column)
{
    // An invalid QVariant and a null one both become SQL NULL.
    if (!value.isValid() || value.isNull()) {
        insert.bindNull(index);
        return;
    }
    // Only 64-bit integers, doubles and text are bound; any other type ends the whole copy through
    // CopyFailed, which leaves the server transaction uncommitted.
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        insert.bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
        insert.bind(index, value.toDouble());
        return;
    case QMetaType::QString: {
        // An empty text stays an empty text, never NULL.
        const QString text = value.toString();
        insert.bind(index, text.isNull() ? QStringLiteral("") : text);
        return;
    }
    default:
        throw CopyFailed{QStringLiteral("%1.%2 holds binary data, which the server's column cannot take as it is")
                             .arg(table.name, column)};
    }
}

class Copier final
{
public:
    // A batchRows of 0 or less is raised to 1, so every statement still inserts at least one row.
    Copier(Connection &source, Connection &target, const CopyProgress &progress, int batchRows)
        : m_source(source), m_target(target), m_progress(progress), m_batchRows(qMax(1, batchRows))
    {
    }

    void run(CopyResult &result)
    {
        const QHash<QString, qint64> sequences = fileSequences(m_source);
        QList<SourceTable> tables;
        // m_total sums the rows of all tables before any copying begins, so the progress callback
        // sees a fixed total from its first call.
        for (const QString &name : copyOrder(m_source.tables())) {
            tables << readSource(m_source, name, sequences);
            m_total += tables.last().rows;
        }

        createSchema(m_target);
        const QStringList made = m_target.tables();
        QStringList problems;
        // Every mismatch is collected first so that one message names them all, and nothing has
        // been copied yet when it throws.
        for (const SourceTable &t : tables) {
            if (!containsName(made, t.name)) {
                problems << QStringLiteral("the server has no table %1").arg(t.name);
                continue;
            }
            const QStringList columns = targetColumns(m_target, t.name);
            for (const QString &c : t.columns) {
                if (!containsName(columns, c))
                    problems << QStringLiteral("the server's table %1 has no column %2").arg(t.name, c);
            }
        }
        if (!problems.isEmpty())
            throw CopyFailed{problems.join(QStringLiteral("; "))};

        const QHash<QString, QStringList> identities = identityColumns(m_target);
        for (const SourceTable &t : tables) {
            TableCopy copy;
            copy.table = t.name;
            copy.sourceRows = t.rows;
            // A DbError raised while copying is rethrown as CopyFailed with the table's name in
            // front, so the message says which table failed.
            try {
                copy.copiedRows = copyTable(t, identities.value(t.name.toLower()), copy.key);
            } catch (const DbError &e) {
                throw CopyFailed{QStringLiteral("%1: %2").arg(t.name, e.message())};
            }
            copy.sourceMaxKey = t.maxKey;
            result.tables << copy;
        }
        // Counters move only after every row is in, because each one is set from the highest key
        // already copied.
        moveCounters(tables, identities);
        // verify() replaces each copiedRows with a fresh count taken from the server.
        verify(result);
    }

private:
    // Copies the rows of one table; `key` becomes the server's column that
    // keeps the file's key, empty when there is none.
    qint64 copyTable(const SourceTable &t, const QStringList &identities, QString &key)
    {
        // The schema step may have put a first row in (the organisation
        // row): the file's rows replace it.
        m_target.exec(QStringLiteral("DELETE FROM %1").arg(m_target.quoteName(t.name)));

        // Columns are read and written in the file's order and under the file's names, matched to
        // the server by name.
        QStringList selected = t.columns;
        if (t.implicitKey) {
            // The server keeps the file's row order in a column of its own.
            if (identities.contains(QStringLiteral("rowid")) && !containsName(t.columns, QStringLiteral("rowid"))) {
                selected.prepend(QStringLiteral("rowid"));
                key = QStringLiteral("rowid");
            }
        } else {
            key = t.key;
        }
        QStringList quotedSource;
        QStringList quotedTarget;
        for (const QString &c : selected) {
            quotedSource << m_source.quoteName(c);
            quotedTarget << m_target.quoteName(c);
        }
        const int width = int(selected.size());
        // Rows per statement are capped so that rows × columns stays within MaxParameters: with 12
        // columns and 1000 batch rows, 65535 / 12 = 5461 allows all 1000; with 100 columns only
        // 655 rows fit.
        const int perStatement = qMax(1, qMin(m_batchRows, MaxParameters / qMax(1, width)));
        // One row's placeholder group, e.g. "(?,?,?)" for three columns.
        const QString row = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(u',') + QLatin1Char(')');
        const auto insertSql = [&](int rows) {
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(m_target.quoteName(t.name), quotedTarget.join(u','), QStringList(rows, row).join(u','));
        };

        report(t.name);
        // Rows are read in the file's key order, which for an implicit key is rowid order.
        Statement read =
            m_source.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(quotedSource.join(u','), m_source.quoteName(t.name), m_source.quoteName(t.key)));
        // The statement for a full batch is prepared once and reused for every full batch.
        Statement full = m_target.prepare(insertSql(perStatement));
        QList<QVariantList> batch;
        batch.reserve(perStatement);
        qint64 copied = 0;
        const auto flush = [&] {
            if (batch.isEmpty())
                return;
            Statement partial;
            Statement *insert = &full;
            // Only a last batch shorter than perStatement needs a statement with fewer rows,
            // prepared just for it.
            if (batch.size() < perStatement) {
                partial = m_target.prepare(insertSql(int(batch.size())));
                insert = &partial;
            }
            // Placeholders are numbered from 1 across the whole statement: column i of row r is
            // bound at r × width + i + 1.
            int index = 1;
            for (const QVariantList &values : std::as_const(batch)) {
                for (int i = 0; i < width; ++i)
                    bindValue(*insert, index++, values.at(i), t, selected.at(i));
            }
            const int inserted = insert->run();
            // A statement that inserts a different number of rows than it was given ends the copy.
            if (inserted != batch.size())
                throw CopyFailed{
                    QStringLiteral("%1: the server took %2 of %3 rows").arg(t.name).arg(inserted).arg(batch.size())};
            copied += inserted;
            m_done += inserted;
            batch.clear();
            // Progress is reported after each batch, which is also where a cancellation can stop
            // the copy.
            report(t.name);
        };
        while (read.next()) {
            QVariantList values;
            values.reserve(width);
            for (int i = 0; i < width; ++i)
                values << read.value(i);
            batch << values;
            if (batch.size() == perStatement)
                flush();
        }
        // Writes the rows left over after the last full batch; flush() does nothing when there are
        // none.
        flush();
        return copied;
    }

    // Every counter of the server goes past the highest key of its table,
    // and past the highest the file ever gave out, so a new row never takes
    // the key of a copied or of a deleted one.
    void moveCounters(const QList<SourceTable> &tables, const QHash<QString, QStringList> &identities)
    {
        // setval with false makes the next nextval return the given value itself, so highest + 1
        // is the next key handed out.
        Statement setNext = m_target.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"));
        for (const SourceTable &t : tables) {
            for (const QString &column : identities.value(t.name.toLower())) {
                qint64 highest =
                    singleNumber(m_target, QStringLiteral("SELECT max(%1) FROM %2")
                                               .arg(m_target.quoteName(column), m_target.quoteName(t.name)));
                // Only the column that holds the file's key also takes the file's counter: with a
                // highest copied key of 40 and a file counter of 57, the next key is 58.
                if (column.compare(t.key, Qt::CaseInsensitive) == 0)
                    highest = qMax(highest, t.sequence);
                // pg_get_serial_sequence reads its table argument as an identifier, so the table
                // name is passed quoted, while the column name is passed as it is.
                setNext.bind(1, m_target.quoteName(t.name)).bind(2, column).bind(3, highest + 1);
                setNext.next();
                // Resetting clears the finished run so the same prepared statement can be bound
                // again for the next column.
                setNext.reset();
            }
        }
    }

    void verify(CopyResult &result)
    {
        QStringList differences;
        for (TableCopy &copy : result.tables) {
            const QString table = m_target.quoteName(copy.table);
            // The count is read back from the server, not taken from what copyTable inserted.
            copy.copiedRows = singleNumber(m_target, QStringLiteral("SELECT count(*) FROM %1").arg(table));
            if (!copy.key.isEmpty())
                copy.targetMaxKey = singleNumber(
                    m_target, QStringLiteral("SELECT max(%1) FROM %2").arg(m_target.quoteName(copy.key), table));
            // Highest keys are compared only for a table whose row counts agree and that has a key
            // on the server.
            if (copy.copiedRows != copy.sourceRows)
                differences << QStringLiteral("%1: %2 rows in the file, %3 on the server")
                                   .arg(copy.table)
                                   .arg(copy.sourceRows)
                                   .arg(copy.copiedRows);
            else if (!copy.key.isEmpty() && copy.targetMaxKey != copy.sourceMaxKey)
                differences << QStringLiteral("%1: highest %2 %3 in the file, %4 on the server")
                                   .arg(copy.table, copy.key)
                                   .arg(copy.sourceMaxKey)
                                   .arg(copy.targetMaxKey);
        }
        if (!differences.isEmpty())
            throw CopyFailed{QStringLiteral("the copy does not match the file: ") +
                             differences.join(QStringLiteral("; "))};
    }

    void report(const QString &table)
    {
        // With no callback the copy never cancels; a false answer ends it through CopyFailed
        // marked as cancelled.
        if (m_progress && !m_progress(table, m_done, m_total))
            throw CopyFailed{QStringLiteral("the copy was cancelled"), true};
    }

    Connection &m_source;
    Connection &m_target;
    // A reference to the caller's callback, which must outlive the Copier; copyDatabase meets this
    // by using the Copier only within its own call.
    const CopyProgress &m_progress;
    const int m_batchRows;
    qint64 m_total = 0;
    // Rows inserted so far across all tables, counted in flush().
    qint64 m_done = 0;
};

// Reads the whole source from one snapshot; ending it writes nothing.
class ReadSnapshot final
{
public:
    explicit ReadSnapshot(Connection &conn) : m_conn(conn)
    {
        // If the connection is already inside a transaction, no new one is begun and that
        // transaction is left alone when the snapshot ends.
        if (!conn.inTransaction()) {
            conn.exec(QStringLiteral("BEGIN"));
            m_began = true;
        }
    }
    // Ends with ROLLBACK because nothing was written through this transaction; an error from it is
    // swallowed so that the destructor never throws.
    ~ReadSnapshot()
    {
        if (!m_began)
            return;
        try {
            m_conn.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
            // Only a read ends here; the engine has dropped it already.
        }
    }
    // Copying is blocked so that each BEGIN is paired with exactly one ROLLBACK.
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Connection &m_conn;
    bool m_began = false;
};

} // namespace

// After a failed copy this sums to 0, because copyDatabase sets every copiedRows back to 0.
qint64 CopyResult::totalRows() const
{
    qint64 sum = 0;
    for (const TableCopy &t : tables)
        sum += t.copiedRows;
    return sum;
}

CopyResult copyDatabase(Connection &source, Connection &target, const CopyProgress &progress, int batchRows)
{
    CopyResult result;
    if (!source.isOpen() || !target.isOpen()) {
        result.error = QStringLiteral("The database is not open");
        return result;
    }
    if (source.engine() != Engine::SqlCipher) {
        result.error = QStringLiteral("The database to copy must be an encrypted database file");
        return result;
    }
    if (target.engine() != Engine::PostgreSql) {
        result.error = QStringLiteral("The copy goes to a PostgreSQL database only");
        return result;
    }
    try {
        const QStringList existing = target.tables();
        // A schema version above 0 counts as not empty even when the server lists no tables.
        if (!existing.isEmpty() || target.schemaVersion() > 0) {
            result.error = QStringLiteral("The server database is not empty (it holds %1); nothing was written")
                               .arg(existing.isEmpty() ? QStringLiteral("the program's schema marker")
                                                       : existing.join(QStringLiteral(", ")));
            return result;
        }
    } catch (const DbError &e) {
        result.error = e.message();
        return result;
    }

    try {
        // The snapshot is made before the transaction, so the transaction ends first, then the
        // snapshot.
        ReadSnapshot snapshot(source);
        Transaction transaction(target);
        Copier(source, target, progress, batchRows).run(result);
        transaction.commit();
        result.ok = true;
        return result;
    } catch (const CopyFailed &e) {
        result.error = e.message;
        result.cancelled = e.cancelled;
    } catch (const DbError &e) {
        result.error = e.message();
    }
    // The transaction has rolled back: the server holds what it held before.
    for (TableCopy &t : result.tables)
        t.copiedRows = 0;
    return result;
}

} // namespace velmora::db
