/*
 * Exports one call table to a file. kindOf classifies each column by its name first and its
 * declared type second, and exportColumns reads the table's column list from a one-row query.
 * CallExport checks the chosen columns against that list before it builds its SELECT. The calls
 * must run in order: open, then begin, then step, and finish writes whatever rows remain before it
 * closes the writer. A period adds two placeholders, which bindPeriod fills in the same order.
 */
#include "core/reports/callexport.h"

#include "core/db/dialect.h"
#include "core/reports/exportwriters.h"

#include <QDate>
#include <QRegularExpression>

namespace velmora::reports {

namespace {

// The kind of the call tables' columns whose stored type does not tell it
// (money, truth values and dates are stored as integers and text).
ColumnKind kindOf(const QString &column, const QString &declaredType)
{
    // Names are compared lowercased, so "Cena" and "CENA" both give Money, and these name rules
    // win over any declared type.
    const QString c = column.toLower();
    if (c == QLatin1String("cena"))
        return ColumnKind::Money;
    if (c == QLatin1String("datum") || c == QLatin1String("naplata"))
        return ColumnKind::Date;
    if (c == QLatin1String("govornica") || c == QLatin1String("zapisposlat") || c == QLatin1String("naplaceno") ||
        c == QLatin1String("stampa"))
        return ColumnKind::Truth;
    const QString type = declaredType.toUpper();
    // The prefix test lets INTEGER and similar type names count as Integer; an unmatched or empty
    // type falls back to Text.
    if (type.startsWith(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (type.startsWith(QLatin1String("REAL")) || type.startsWith(QLatin1String("DOUBLE")) ||
        type.startsWith(QLatin1String("FLOAT")))
        return ColumnKind::Real;
    return ColumnKind::Text;
}

QString isoText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString periodCondition(const std::optional<ListPeriod> &period)
{
    // The start bound is inclusive and the end bound exclusive, so two adjacent periods never
    // share a row.
    return period ? QStringLiteral(" WHERE Datum >= ? AND Datum < ?") : QString();
}

void bindPeriod(db::Statement &q, const std::optional<ListPeriod> &period)
{
    // The placeholders are numbered 1 and 2 to match the two "?" of periodCondition; with no
    // period nothing is bound.
    if (period)
        q.bind(1, isoText(period->from)).bind(2, isoText(period->until));
}

} // namespace

QString exportTableName(ExportTable table)
{
    switch (table) {
    case ExportTable::Incoming:
        return QStringLiteral("Incoming");
    case ExportTable::InternalCall:
        return QStringLiteral("InternalCall");
    case ExportTable::Log:
        break;
    }
    // Log is also what any value outside the switch's cases returns.
    return QStringLiteral("Log");
}

QList<ExportColumn> exportColumns(db::Connection &conn, ExportTable table)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT * FROM ") + exportTableName(table) + db::Dialect::limit(1));
    QList<ExportColumn> columns;
    for (int i = 0; i < q.columnCount(); ++i) {
        // The duration's seconds are the text's own number, kept for sorting.
        if (q.columnName(i).compare(QLatin1String("TrajanjeSek"), Qt::CaseInsensitive) == 0)
            continue;
        columns.append({q.columnName(i), kindOf(q.columnName(i), q.declaredType(i))});
    }
    return columns;
}

qint64 exportRowCount(db::Connection &conn, ExportTable table, const std::optional<ListPeriod> &period)
{
    db::Statement q =
        conn.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + exportTableName(table) + periodCondition(period));
    bindPeriod(q, period);
    // A query that yields no row counts as 0.
    return q.next() ? q.integer(0) : 0;
}

CallExport::CallExport(db::Connection &conn, ExportOptions options) : m_conn(conn), m_options(std::move(options)) {}

CallExport::~CallExport() = default;

bool CallExport::open()
{
    if (!m_options.table)
        throw ExportError(NoTableChosen, QStringLiteral("Tabela nije izabrana"));
    if (m_options.columns.isEmpty())
        throw ExportError(NoColumnChosen, QStringLiteral("Nijedno polje nije izabrano"));
    // Only the table's own column names reach the statement.
    const QList<ExportColumn> all = exportColumns(m_conn, *m_options.table);
    // Even a name found in the table must be a plain identifier, because the names are joined
    // unquoted into the SQL text.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    m_columns.clear();
    for (const QString &name : std::as_const(m_options.columns)) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const ExportColumn &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Matching ignores case, but the table's own spelling (*it) is what is kept; a name chosen
        // twice is appended twice.
        if (it == all.cend() || !plainName.match(it->name).hasMatch())
            throw ExportError(UnknownColumn, QStringLiteral("Nepoznato polje: ") + name);
        m_columns << *it;
    }
    QStringList names;
    for (const ExportColumn &c : std::as_const(m_columns))
        names << c.name;
    m_query = m_conn.prepare(QStringLiteral("SELECT ") + names.join(u',') + QStringLiteral(" FROM ") +
                             exportTableName(*m_options.table) + periodCondition(m_options.period) +
                             QStringLiteral(" ORDER BY Datum"));
    bindPeriod(m_query, m_options.period);
    // The first row is read ahead into m_pending, so an empty result makes open return false and
    // step then writes nothing.
    m_pending = m_query.next();
    return m_pending;
}

void CallExport::begin(const QString &path)
{
    m_writer = makeExportWriter(m_options, m_columns, path);
    if (m_options.header) {
        QStringList names;
        for (const ExportColumn &c : std::as_const(m_columns))
            names << c.name;
        m_writer->header(names);
    }
}

bool CallExport::step(int rows)
{
    for (int i = 0; i < rows && m_pending; ++i) {
        ++m_written;
        // With numbering off the writer gets 0 as the number, while m_written still counts every
        // row.
        m_writer->row(m_options.numbering ? m_written : 0, m_query);
        m_pending = m_query.next();
    }
    return m_pending;
}

void CallExport::finish()
{
    // The remaining rows are written in batches of 4096, and the query is dropped before the
    // writer completes the file.
    while (step(4096)) {
    }
    m_query = db::Statement();
    m_writer->finish();
    m_writer.reset();
}

QString CallExport::extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral(".csv");
    case ExportFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case ExportFormat::Delimited:
        break;
    }
    return QStringLiteral(".txt");
}

QString CallExport::proposedName(ExportFormat format, const QDate &today)
{
    // The date part is two-digit day, two-digit month and four-digit year joined by dots, followed
    // directly by the format's extension.
    return QStringLiteral("Telefon") + today.toString(QStringLiteral("dd.MM.yyyy")) + extension(format);
}

} // namespace velmora::reports
