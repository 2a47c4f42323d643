#pragma once

// The report database of reportdatabase.h on a PostgreSQL server: the same
// rows, loaded once per server into the schema "bench_report_<calls>" and
// kept, so later runs use them again.  Which server: benchserver.h.

#include "benchserver.h"
#include "reportdatabase.h"

#include <QRegularExpression>

#include <optional>

namespace velmora::bench {

namespace reportdb {

// The server's rows go by COPY in batches of a few megabytes: the INSERT is
// read for its table, its columns and its constants, and every row becomes
// one line of COPY's text form.
class CopyRows final : public Rows
{
public:
    CopyRows(PGconn *conn, const char *insertSql) : m_conn(conn)
    {
        static const QRegularExpression shape(
            QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\((.*)\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = shape.match(QString::fromUtf8(insertSql));
        if (!m.hasMatch())
            throw db::DbError(0, QStringLiteral("not an INSERT the generator can copy: %1").arg(insertSql));
        const QStringList columns = m.captured(2).split(u',');
        const QStringList values = m.captured(3).split(u',');
        if (columns.size() != values.size())
            throw db::DbError(0, QStringLiteral("columns and values differ: %1").arg(insertSql));
        m_copy = "COPY " + m.captured(1).toUtf8() + " (" + m.captured(2).toUtf8() + ") FROM STDIN";
        for (const QString &v : values) {
            const QString value = v.trimmed();
            if (value == u'?') {
                m_fields.push_back(Field{int(m_bound.size()), {}});
                m_bound.emplace_back();
            } else {
                QString constant = value;
                if (constant.startsWith(u'\'') && constant.endsWith(u'\'') && constant.size() >= 2)
                    constant = constant.mid(1, constant.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                m_fields.push_back(Field{-1, escaped(constant.toUtf8())});
            }
        }
        m_batch.reserve(BatchBytes + 4096);
    }
    void text(int i, const char *s, int n) override { slot(i) = escaped(n < 0 ? QByteArray(s) : QByteArray(s, n)); }
    void integer(int i, qint64 v) override { slot(i) = QByteArray::number(v); }
    void null(int i) override { slot(i).reset(); }
    void run() override
    {
        for (size_t f = 0; f < m_fields.size(); ++f) {
            if (f > 0)
                m_batch += '\t';
            const Field &field = m_fields[f];
            if (field.bound < 0)
                m_batch += field.constant;
            else if (const auto &v = m_bound[size_t(field.bound)])
                m_batch += *v;
            else
                m_batch += "\\N";
        }
        m_batch += '\n';
        if (m_batch.size() >= BatchBytes)
            finish();
    }
    void finish() override
    {
        if (m_batch.isEmpty())
            return;
        PGresult *r = PQexec(m_conn, m_copy.constData());
        const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!copying || PQputCopyData(m_conn, m_batch.constData(), int(m_batch.size())) != 1 ||
            PQputCopyEnd(m_conn, nullptr) != 1)
            throw db::DbError(0, QStringLiteral("%1: %2").arg(QString::fromUtf8(m_copy),
                                                              QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        QString failure;
        while (PGresult *res = PQgetResult(m_conn)) {
            if (PQresultStatus(res) != PGRES_COMMAND_OK)
                failure = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            PQclear(res);
        }
        if (!failure.isEmpty())
            throw db::DbError(0, QStringLiteral("%1: %2").arg(QString::fromUtf8(m_copy), failure));
        m_batch.clear();
    }

private:
    static constexpr qsizetype BatchBytes = 8 << 20;
    struct Field
    {
        int bound; // index into m_bound, or -1 for the constant
        QByteArray constant;
    };

    std::optional<QByteArray> &slot(int i)
    {
        if (i < 1 || size_t(i) > m_bound.size())
            throw db::DbError(0, QStringLiteral("no value %1 in %2").arg(i).arg(QString::fromUtf8(m_copy)));
        return m_bound[size_t(i - 1)];
    }
    // COPY's text form: backslash, tab and line ends escaped.
    static QByteArray escaped(QByteArray v)
    {
        if (v.contains('\\') || v.contains('\t') || v.contains('\n') || v.contains('\r'))
            v.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
        return v;
    }

    PGconn *m_conn;
    QByteArray m_copy;
    std::vector<Field> m_fields;
    std::vector<std::optional<QByteArray>> m_bound;
    QByteArray m_batch;
};

class CopyTarget final : public Target
{
public:
    explicit CopyTarget(PGconn *conn) : m_conn(conn) {}
    std::unique_ptr<Rows> rows(const char *insertSql) override { return std::make_unique<CopyRows>(m_conn, insertSql); }

private:
    PGconn *m_conn;
};

// One query with bound values; every row's values, column by column.
inline QList<QByteArrayList> serverRows(PGconn *conn, const char *sql, const QByteArrayList &values = {})
{
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    PGresult *r = PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw db::DbError(0, QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), message));
    }
    QList<QByteArrayList> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        QByteArrayList row;
        for (int c = 0; c < PQnfields(r); ++c)
            row << QByteArray(PQgetvalue(r, i, c), PQgetlength(r, i, c));
        rows << row;
    }
    PQclear(r);
    return rows;
}

// Fills the empty schema at `location` on the server with the same rows as
// the file.  The indexes of the two call tables are dropped for the load
// and built again from their own definitions afterwards, which is several
// times faster than keeping nine indexes up to date row by row.  Then the
// tables are vacuumed and analysed, as the server's autovacuum does after
// a large insert.
inline void generateOnServer(const ReportDatabase &target, const QString &location)
{
    if (!db::createDatabase(location, target.key))
        throw db::DbError(0, QStringLiteral("cannot create the tables at %1").arg(location));
    const PgConn conn = connectServer(location);
    PGconn *c = conn.get();
    const QList<QByteArrayList> indexes =
        serverRows(c, "SELECT x.relname, pg_get_indexdef(i.indexrelid) FROM pg_index i "
                      "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_class x ON x.oid = i.indexrelid "
                      "WHERE t.relnamespace = current_schema()::regnamespace AND t.relname IN ('log', 'incoming') "
                      "AND NOT i.indisprimary AND NOT i.indisunique");
    for (const QByteArrayList &index : indexes)
        serverCommand(c, "DROP INDEX " + index.at(0));
    serverCommand(c, "SET maintenance_work_mem = '512MB'");
    QElapsedTimer clock;
    clock.start();
    serverCommand(c, "BEGIN");
    CopyTarget rows(c);
    fill(rows, target);
    serverCommand(c, "COMMIT");
    std::fprintf(stderr, "  rows copied in %.1f s\n", double(clock.elapsed()) / 1000.0);
    clock.restart();
    for (const QByteArrayList &index : indexes)
        serverCommand(c, index.at(1));
    std::fprintf(stderr, "  %lld indexes built in %.1f s\n", static_cast<long long>(indexes.size()),
                 double(clock.elapsed()) / 1000.0);
    clock.restart();
    serverCommand(c, "VACUUM (ANALYZE) Log, Incoming, Direktne, Tarifiranje, Account, Kalendar");
    std::fprintf(stderr, "  vacuumed and analysed in %.1f s\n", double(clock.elapsed()) / 1000.0);
}

} // namespace reportdb

// The report database on the server: schema "bench_report_<calls>" of the
// configured server, made once and kept, so later runs (and the other
// report benchmarks) use the same rows.  A schema whose call count is not
// the one asked for is made again.  Returns the location; `seconds` gets
// the time the load took (0 when the schema was there).
inline QString ensureServerReportDatabase(const ReportDatabase &target, const QString &base, double *seconds)
{
    *seconds = 0;
    const QString schema = QStringLiteral("bench_report_%1").arg(target.calls);
    const QString location = serverLocation(base, schema);
    {
        const PgConn conn = connectServer(base);
        const QByteArray table = schema.toUtf8() + ".log";
        const QList<QByteArrayList> found =
            reportdb::serverRows(conn.get(), "SELECT to_regclass($1) IS NOT NULL", {table});
        if (found.value(0).value(0) == "t") {
            const qint64 calls = serverCommand(conn.get(), "SELECT count(*) FROM " + table).toLongLong();
            if (calls == target.calls) {
                // Vacuumed, as autovacuum leaves a server between two uses
                // of the report (an older print marking rewrote a month of
                // calls at each run).
                // Before the vacuum: a schema step may rewrite the table.
                upgradeReportSchema(location, target.key);
                serverCommand(conn.get(), "VACUUM " + table);
                return location;
            }
            std::fprintf(stderr, "Schema %s holds %lld calls, not %lld: making it again\n", qPrintable(schema),
                         static_cast<long long>(calls), static_cast<long long>(target.calls));
        }
    }
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "Generating %lld calls into schema %s on the server\n", static_cast<long long>(target.calls),
                 qPrintable(schema));
    // Loaded under another name first, so a run stopped half-way leaves no
    // schema that a later run would take for a whole one.
    const QString part = schema + QStringLiteral("_part");
    reportdb::generateOnServer(target, freshServerSchema(base, part));
    serverExec(base, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema),
                      QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(part, schema)});
    *seconds = double(clock.elapsed()) / 1000.0;
    std::fprintf(stderr, "Generated on the server in %.1f s\n", *seconds);
    return location;
}

} // namespace velmora::bench
