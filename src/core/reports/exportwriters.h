#pragma once

#include "core/reports/callexport.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::reports {

// Writes the rows of an export into one file format.  Every writer works
// on a temporary file beside the target; finish() gives it the target's
// name, and a writer destroyed before that removes what it wrote.  Methods
// throw ExportError.
class ExportWriter
{
public:
    virtual ~ExportWriter() = default;
    virtual void header(const QStringList &names) = 0;
    // One row: its record number (0 without numbering) and the chosen
    // columns, the statement's columns in order.
    virtual void row(qint64 number, const db::Statement &q) = 0;
    virtual void finish() = 0;
};

std::unique_ptr<ExportWriter> makeExportWriter(const ExportOptions &options, const QList<ExportColumn> &columns,
                                               const QString &path);

// The text forms of the files (declared for the tests of the writers).
// "YYYY-MM-DD HH:MM:SS" -> "dd.MM.yyyy HH:mm:ss"; any other text unchanged.
QString delimitedDate(const QString &stored);
// The shortest decimal form of an amount: 12.5, 3, -0.0125.
QString plainMoney(Money value, const QString &decimalSeparator);
// A CSV field, quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &value);

} // namespace velmora::reports
