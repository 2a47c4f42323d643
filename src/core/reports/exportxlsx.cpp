/*
 * Writes an export as an XLSX workbook with libxlsxwriter. The constructor reserves a uniquely
 * named temporary file beside the target, opens a constant-memory zip64 workbook under that name,
 * and prepares the bold, date and money formats and the first sheet. Rows are written cell by
 * cell; a sheet that reaches kSheetRows is followed by a new sheet named after the table with a "
 * (n)" suffix, and the header is repeated on it. finish() closes the workbook, copies the
 * permissions and renames the file onto the target. Without finish(), the destructor frees the
 * workbook and QTemporaryFile removes the partial file.
 */
#include "core/reports/exportwriters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora::reports {

namespace {

// Rows of one worksheet; a longer export goes on in the next sheet.
constexpr lxw_row_t kSheetRows = 1048576;

QString xlsxError(lxw_error error)
{
    return QStringLiteral("XLSX: ") + QString::fromUtf8(lxw_strerror(error));
}

// A workbook written with the library's constant-memory mode: each row goes
// to a temporary file as soon as the next one starts, so memory stays flat
// however many rows there are.
class XlsxWriter final : public ExportWriter
{
public:
    XlsxWriter(const ExportOptions &options, const QList<ExportColumn> &columns, const QString &path)
        : m_options(options), m_columns(columns), m_target(path),
          m_part(QFileInfo(path).absoluteFilePath() + QStringLiteral(".XXXXXX"))
    {
        // The name the workbook is written under until it is complete.
        if (!m_part.open())
            throw ExportError(FileFailed, m_part.errorString());
        m_part.close();
        // The library takes a local 8-bit path, so the encoded name is kept for the workbook's
        // lifetime.
        m_partName = QFile::encodeName(m_part.fileName());
        lxw_workbook_options opts{};
        opts.constant_memory = LXW_TRUE;
        // zip64 lets the archive grow past the classic 4 GB zip limits.
        opts.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(m_partName.constData(), &opts);
        if (!m_book)
            throw ExportError(FileFailed, QStringLiteral("XLSX: ") + m_part.fileName());
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "dd.mm.yyyy hh:mm:ss");
        m_money = workbook_add_format(m_book);
        format_set_num_format(m_money, "#,##0.00");
        // options.table is dereferenced, so an export must have a table set.
        m_sheetName = exportTableName(*options.table).toUtf8();
        newSheet();
    }

    ~XlsxWriter() override
    {
        // Reached with a workbook only when finish() did not run, since finish() sets m_book to
        // null before closing.
        if (m_book)
            lxw_workbook_free(m_book);
    }

    void header(const QStringList &names) override
    {
        // Kept so that newSheet can repeat the header on every later sheet.
        m_header = names;
        if (m_options.numbering)
            m_header.prepend(QStringLiteral("RedBr"));
        writeHeader();
    }

    void row(qint64 number, const db::Statement &q) override
    {
        // Rows 0 to kSheetRows - 1 are used, so the next row starts a new sheet, whose header is
        // written first.
        if (m_row == kSheetRows)
            newSheet();
        lxw_col_t col = 0;
        if (m_options.numbering)
            check(worksheet_write_number(m_sheet, m_row, col++, double(number), nullptr));
        for (int c = 0; c < m_columns.size(); ++c, ++col) {
            // A NULL value leaves the cell blank, but col still advances, so the columns stay
            // aligned.
            if (!q.isNull(c))
                cell(col, m_columns[c].kind, q, c);
        }
        ++m_row;
    }

    void finish() override
    {
        lxw_workbook *book = m_book;
        // Nulled before closing because workbook_close frees the workbook even on error, and the
        // destructor must not free it again.
        m_book = nullptr;
        // Closing writes the file and frees the workbook either way.
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR)
            throw ExportError(FileFailed, xlsxError(error));
        // A temporary file is private to its owner; the workbook gets the
        // rights an existing target had, or those of an ordinary new file.
        const QFileDevice::Permissions rights =
            QFileInfo::exists(m_target)
                ? QFile::permissions(m_target)
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // A failure to set permissions is not checked; the rename goes ahead.
        QFile::setPermissions(m_part.fileName(), rights);
        // rename() replaces an existing target in one step.
        if (std::rename(m_partName.constData(), QFile::encodeName(m_target).constData()) != 0)
            throw ExportError(FileFailed, QStringLiteral("XLSX: ") + QString::fromLocal8Bit(std::strerror(errno)));
        // The file now has the target's name; auto-removal is turned off so the temporary-file
        // object does not act on it when destroyed.
        m_part.setAutoRemove(false);
    }

private:
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw ExportError(FileFailed, xlsxError(error));
    }

    void newSheet()
    {
        ++m_sheets;
        QByteArray name = m_sheetName;
        if (m_sheets > 1)
            name += " (" + QByteArray::number(m_sheets) + ')';
        m_sheet = workbook_add_worksheet(m_book, name.constData());
        if (!m_sheet)
            throw ExportError(FileFailed, QStringLiteral("XLSX: ") + QString::fromUtf8(name));
        // Widths start after the number column; 19 fits "dd.mm.yyyy hh:mm:ss" exactly.
        lxw_col_t col = m_options.numbering ? 1 : 0;
        // Column widths go before the first row in constant-memory mode.
        for (const ExportColumn &c : m_columns) {
            if (c.kind == ColumnKind::Date)
                worksheet_set_column(m_sheet, col, col, 19, nullptr);
            else if (c.kind == ColumnKind::Money)
                worksheet_set_column(m_sheet, col, col, 12, nullptr);
            ++col;
        }
        m_row = 0;
        // On the first sheet the header is still empty, and header() writes it; later sheets
        // repeat it here.
        if (!m_header.isEmpty())
            writeHeader();
    }

    void writeHeader()
    {
        lxw_col_t col = 0;
        for (const QString &name : std::as_const(m_header))
            check(worksheet_write_string(m_sheet, m_row, col++, name.toUtf8().constData(), m_bold));
        ++m_row;
    }

    void cell(lxw_col_t col, ColumnKind kind, const db::Statement &q, int c)
    {
        switch (kind) {
        case ColumnKind::Integer:
            check(worksheet_write_number(m_sheet, m_row, col, double(q.integer(c)), nullptr));
            return;
        case ColumnKind::Real:
            check(worksheet_write_number(m_sheet, m_row, col, q.real(c), nullptr));
            return;
        case ColumnKind::Money:
            // Money is stored as a double, shown with two decimals and a thousands grouping.
            check(worksheet_write_number(m_sheet, m_row, col, q.money(c).toDouble(), m_money));
            return;
        case ColumnKind::Truth:
            check(worksheet_write_boolean(m_sheet, m_row, col, q.integer(c) != 0, nullptr));
            return;
        case ColumnKind::Date: {
            const QString s = q.text(c);
            // The same shape check as the text writer's; a value shorter than 19 characters keeps
            // a midnight time.
            if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
                lxw_datetime when{};
                when.year = s.left(4).toInt();
                when.month = s.mid(5, 2).toInt();
                when.day = s.mid(8, 2).toInt();
                if (s.size() >= 19) {
                    when.hour = s.mid(11, 2).toInt();
                    when.min = s.mid(14, 2).toInt();
                    when.sec = s.mid(17, 2).toInt();
                }
                check(worksheet_write_datetime(m_sheet, m_row, col, &when, m_date));
                return;
            }
            // A date that is not in the stored form stays as its text.
            break;
        }
        case ColumnKind::Text:
            break;
        }
        const QByteArray text = q.text(c).toUtf8();
        // Empty text leaves the cell blank rather than writing an empty string.
        if (!text.isEmpty())
            check(worksheet_write_string(m_sheet, m_row, col, text.constData(), nullptr));
    }

    ExportOptions m_options;
    QList<ExportColumn> m_columns;
    QString m_target;
    QTemporaryFile m_part;
    QByteArray m_partName;
    QByteArray m_sheetName;
    QStringList m_header;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_money = nullptr;
    lxw_row_t m_row = 0;
    int m_sheets = 0;
};

} // namespace

std::unique_ptr<ExportWriter> makeXlsxWriter(const ExportOptions &options, const QList<ExportColumn> &columns,
                                             const QString &path)
{
    return std::make_unique<XlsxWriter>(options, columns, path);
}

} // namespace velmora::reports
