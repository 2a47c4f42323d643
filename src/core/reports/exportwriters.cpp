/*
 * Turns export rows into delimited text or CSV files, and hands XLSX to makeXlsxWriter. TextWriter
 * formats each column by its ColumnKind and builds one CR LF line per header or row. It buffers
 * the encoded bytes and writes them in blocks of about 64 KiB into a QSaveFile, which takes the
 * target name only in finish(). CSV lines are UTF-8 with "." decimals and quoted fields; delimited
 * lines go through encodeWindows1250 with the configured separators. Calls go header, rows, then
 * finish.
 */
#include "core/reports/exportwriters.h"

#include "core/foundation/textcodec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace velmora::reports {

std::unique_ptr<ExportWriter> makeXlsxWriter(const ExportOptions &options, const QList<ExportColumn> &columns,
                                             const QString &path);

namespace {

// Written to the file in blocks of about this size.
constexpr qsizetype kBlock = 1 << 16;

// Checks the shape only: at least 10 characters with '-' at positions 4 and 7; the digits are not
// checked.
bool isStoredDate(const QString &s)
{
    return s.size() >= 10 && s[4] == u'-' && s[7] == u'-';
}

// The delimited file and the CSV: text lines ended by CR LF.
class TextWriter final : public ExportWriter
{
public:
    TextWriter(const ExportOptions &options, const QList<ExportColumn> &columns, const QString &path)
        : m_options(options), m_columns(columns), m_file(path), m_csv(options.format == ExportFormat::Csv)
    {
        // CSV always uses a comma, whatever options.separator holds.
        m_separator = m_csv ? QStringLiteral(",") : options.separator;
        // An open failure throws out of the constructor, and so out of makeExportWriter.
        if (!m_file.open(QIODevice::WriteOnly))
            throw ExportError(FileFailed, m_file.errorString());
    }

    void header(const QStringList &names) override
    {
        QStringList fields = names;
        if (m_options.numbering)
            fields.prepend(QStringLiteral("RedBr"));
        if (m_csv) {
            for (QString &f : fields)
                f = csvField(f);
        }
        line(fields.join(m_separator));
    }

    void row(qint64 number, const db::Statement &q) override
    {
        QString text;
        if (m_options.numbering)
            text = (m_csv ? QString() : QStringLiteral(" ")) + QString::number(number);
        for (int c = 0; c < m_columns.size(); ++c) {
            // A separator goes before every column except the first, when there is no number
            // column.
            if (c > 0 || m_options.numbering)
                text += m_separator;
            text += m_csv ? csvField(value(q, c)) : value(q, c);
        }
        line(text);
    }

    void finish() override
    {
        flush();
        if (!m_file.commit())
            throw ExportError(FileFailed, m_file.errorString());
    }

private:
    QString value(const db::Statement &q, int c) const
    {
        // NULL gives an empty field for every kind.
        if (q.isNull(c))
            return QString();
        const QString point = m_csv ? QStringLiteral(".") : m_options.decimalSeparator;
        switch (m_columns[c].kind) {
        case ColumnKind::Integer:
            return QString::number(q.integer(c));
        case ColumnKind::Real: {
            // Fifteen significant digits; 'g' may give exponent form. The point is swapped for the
            // decimal separator, so 0.5 with "," gives "0,5".
            QString text = QString::number(q.real(c), 'g', 15);
            return point == QLatin1String(".") ? text : text.replace(u'.', point);
        }
        case ColumnKind::Money:
            return plainMoney(q.money(c), point);
        case ColumnKind::Date:
            // CSV keeps the stored date text.
            return m_csv ? q.text(c) : delimitedDate(q.text(c));
        case ColumnKind::Truth:
            if (m_csv)
                return q.integer(c) != 0 ? QStringLiteral("1") : QStringLiteral("0");
            return q.integer(c) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case ColumnKind::Text:
            break;
        }
        return q.text(c);
    }

    void line(const QString &text)
    {
        m_buffer += m_csv ? text.toUtf8() : encodeWindows1250(text);
        m_buffer += "\r\n";
        // Bytes reach the file only in blocks of at least kBlock, plus the remainder in finish().
        if (m_buffer.size() >= kBlock)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short write throws; QSaveFile then never commits, so the target is not touched.
        if (m_file.write(m_buffer) != m_buffer.size())
            throw ExportError(FileFailed, m_file.errorString());
        m_buffer.clear();
    }

    ExportOptions m_options;
    QList<ExportColumn> m_columns;
    QSaveFile m_file;
    bool m_csv;
    QString m_separator;
    QByteArray m_buffer;
};

} // namespace

QString delimitedDate(const QString &stored)
{
    if (!isStoredDate(stored))
        return stored;
    // Reorders the day, month and year fields; the text from index 11 on is appended after a
    // space, so a value holding only a date gets no time part.
    QString text = stored.mid(8, 2) + u'.' + stored.mid(5, 2) + u'.' + stored.left(4);
    if (stored.size() > 11)
        text += u' ' + stored.mid(11);
    return text;
}

// Works on the magnitude so the sign is added once, after formatting. The fraction is zero-padded
// to four digits and its trailing zeros are chopped: a fraction of 500 gives "0500", then "05". A
// zero fraction adds no separator.
QString plainMoney(Money value, const QString &decimalSeparator)
{
    const qint64 units = value.units();
    const qint64 magnitude = units < 0 ? -units : units;
    QString text = QString::number(magnitude / Money::Scale);
    qint64 fraction = magnitude % Money::Scale;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += decimalSeparator + digits;
    }
    return units < 0 ? u'-' + text : text;
}

QString csvField(const QString &value)
{
    // Quoting doubles inner quotes: a"b,c becomes "a""b,c".
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Every format other than Xlsx gets TextWriter, which reads options.format itself to tell CSV
// apart.
std::unique_ptr<ExportWriter> makeExportWriter(const ExportOptions &options, const QList<ExportColumn> &columns,
                                               const QString &path)
{
    if (options.format == ExportFormat::Xlsx)
        return makeXlsxWriter(options, columns, path);
    return std::make_unique<TextWriter>(options, columns, path);
}

} // namespace velmora::reports
