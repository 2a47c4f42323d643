#pragma once

#include "core/reports/reportcontent.h"
#include "core/reports/reportselection.h"

#include <QList>
#include <QString>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// The data of a printed report, read the way the print engine always has:
// over a connection of its own to the call database, from what the window
// prepared there (the stampa-marked rows of a call table, or TableStampa)
// and the note in Vlasnik.Napomena.  Rows are read as they are; order and
// grouping are applied here, so no text from a template reaches the SQL.
class ReportData final
{
public:
    // The connection the report opens at each load, and the table it reads
    // when the template does not name one.
    ReportData(QString databasePath, QString key, ReportSource source = ReportSource::Log);
    // Reads over a connection that is already open, inside its transaction:
    // a bill is rendered from rows its marking has not committed yet.
    explicit ReportData(db::Connection &conn, ReportSource source = ReportSource::Log);

    ReportSource source() const { return m_source; }
    // True when load() opens a connection of its own (and so may run on
    // another thread than the caller's connections).
    bool opensOwnConnection() const { return m_conn == nullptr; }
    void setSource(ReportSource source) { m_source = source; }
    // Reads the rows of these keys (column ID) instead of the marked ones:
    // a report of exactly what a page shows, which leaves the marks the
    // desks print by alone.  Not for TableStampa.
    void setKeys(QList<qint64> keys)
    {
        m_keys = std::move(keys);
        m_byKeys = true;
    }

    // Reads rows, note and owner name; what the selection leaves out comes
    // from this object (source) or the source's natural order (date for
    // calls, as stored for TableStampa).  Returns the error text, empty on
    // success; on failure the content is empty.
    QString load(const ReportSelection &selection = ReportSelection());
    const ReportContent &content() const { return m_content; }

private:
    QString m_databasePath;
    QString m_key;
    db::Connection *m_conn = nullptr;
    ReportSource m_source;
    QList<qint64> m_keys;
    bool m_byKeys = false;
    ReportContent m_content;
};

} // namespace velmora::reports
