#pragma once

#include "core/db/database.h"
#include "core/reports/listreport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora::reports {

// The call tables that can be exported.
enum class ExportTable { Log, Incoming, InternalCall };
QString exportTableName(ExportTable table);

// How a column's values are written: the typed cells of a workbook, the
// text forms of the delimited file.
enum class ColumnKind { Text, Integer, Real, Money, Date, Truth };

struct ExportColumn
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
};

enum class ExportFormat {
    // One line per row, values joined by the separator as they stand,
    // Windows-1250, CR LF: the file other programs have always read.
    Delimited,
    // RFC 4180: comma, fields with a comma, quote or line break quoted,
    // UTF-8, CR LF; dates as stored, decimal point.
    Csv,
    // An Excel workbook with typed date, number, money and truth cells.
    Xlsx,
};

// A failed export: what the user is told (number and description), as for
// any failed statement of the export's queries.
using ExportError = db::DbError;

// Error numbers of the export's own checks.
enum ExportErrorCode {
    NoTableChosen = 1,
    NoColumnChosen = 2,
    UnknownColumn = 3,
    FileFailed = 4,
};

struct ExportOptions
{
    std::optional<ExportTable> table;
    QStringList columns;                      // the ticked columns, in list order
    QString separator = QStringLiteral("\t"); // Delimited only; any text, even empty
    bool header = false;                      // first line: the column names
    bool numbering = false;                   // a record-number column first ("RedBr")
    ExportFormat format = ExportFormat::Delimited;
    std::optional<ListPeriod> period;               // none: every row
    QString decimalSeparator = QStringLiteral("."); // Delimited numbers and money
};

// The columns of a call table in the table's own order.  Throws db::DbError.
QList<ExportColumn> exportColumns(db::Connection &conn, ExportTable table);
// The rows an export of the table (in the period) writes.  Throws db::DbError.
qint64 exportRowCount(db::Connection &conn, ExportTable table, const std::optional<ListPeriod> &period);

class ExportWriter;

// One export of a call table, rows in date order, streamed from the query
// to the file a step at a time so a window can show progress and cancel.
// The file is written under a temporary name beside the target and takes
// the target's name only at finish(): an export that fails or is dropped
// leaves no file and an existing target as it was.
class CallExport final
{
public:
    CallExport(db::Connection &conn, ExportOptions options);
    ~CallExport();
    CallExport(const CallExport &) = delete;
    CallExport &operator=(const CallExport &) = delete;

    // Runs the query; false when it gives no rows.  Throws ExportError for
    // an invalid choice, db::DbError for the query.
    bool open();
    // Creates the temporary file and writes the header.  Throws ExportError.
    void begin(const QString &path);
    // Writes up to `rows` rows; false once every row is written.  Throws.
    bool step(int rows);
    qint64 written() const { return m_written; }
    // Completes the file and gives it the target's name.  Throws ExportError.
    void finish();

    // The suggested file name: "Telefon" + dd.MM.yyyy + the format's
    // extension.
    static QString proposedName(ExportFormat format, const QDate &today);
    static QString extension(ExportFormat format); // ".txt", ".csv", ".xlsx"

private:
    db::Connection &m_conn;
    ExportOptions m_options;
    QList<ExportColumn> m_columns; // the chosen ones
    db::Statement m_query;
    bool m_pending = false; // the query stands on a row not yet written
    qint64 m_written = 0;
    std::unique_ptr<ExportWriter> m_writer;
};

} // namespace velmora::reports
