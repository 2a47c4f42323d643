#pragma once

#include "core/foundation/money.h"
#include "core/reports/outgoingreportfilter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// Number and price total of every call that matches a filter.
struct OutgoingReportTotals
{
    qint64 count = 0;
    Money total;
};

// One booked call as the report grid shows it.
struct OutgoingCallRow
{
    qint64 id = 0;
    QDateTime datum;    // call start
    QString lineNumber; // Direktne.Broj of the call's line
    QString lokal;
    QString soba;
    QString transfer;
    QString broj; // dialled number
    QString impuls;
    QString trajanje; // as booked, "HH:MM:SS"
    std::optional<Money> cena;
    QDateTime naplata; // when the call was charged to the room; invalid when not
    QString accCode;
};

// A column the shown calls can be put in descending order by.
enum class OutgoingSortKey {
    None, // the report order itself (newest, or longest, first)
    Line,
    Extension,
    Room,
    Transfer,
    Dialled,
    Pulses,
    Duration,
    Price,
    Charged,
    AccountCode,
};

// The outgoing call report's statements over Log.  Every value of the filter
// is bound as a parameter; the SQL text holds only our own fragments.  The
// range covers the whole of its last day.  A filter value with "%" or "_" is
// a LIKE pattern, one without is compared whole (so an index finds it).
// Working hours are decided in SQL by the Kalendar row of the call's day, so
// counts, totals and rows agree and nothing is tested row by row in code.
//
// Statements throw db::DbError; the callers report it.
class OutgoingReportQuery final
{
public:
    OutgoingReportQuery(db::Connection &conn, OutgoingReportFilter filter);

    // False when a date text cannot be read: the report is then empty.
    bool isValid() const { return m_valid; }
    const OutgoingReportFilter &filter() const { return m_filter; }

    // Every matching call on a line registered in Direktne.
    OutgoingReportTotals totals();
    // Keys of the first `limit` such calls in the report order, newest (or,
    // with orderByDuration, longest) first; a sort key then puts those same
    // calls in descending order of that column.
    QList<qint64> callIds(int limit, OutgoingSortKey sortKey = OutgoingSortKey::None);
    // The calls of the keys, in the order of the keys; a key that no longer
    // has a call is left out.
    QList<OutgoingCallRow> rows(const QList<qint64> &ids);
    // Leaves Log.stampa set on exactly the matching calls, on any line
    // (registered or not), in working hours as the filter says, and cleared
    // on every other call.  Returns the calls marked.
    int markForPrint();

    // Seconds of a booked duration "HH:MM:SS", as SQL over Log.Trajanje.
    static QString durationSeconds();

private:
    // The condition on Log (placeholders only) and the values in their order.
    struct Condition
    {
        QString sql;
        QVariantList values;
    };
    enum class Lines {
        Registered,        // the call's line is in Direktne, as a list
        RegisteredPerCall, // the same, looked up for each call
        Any,
    };
    Condition condition(Lines lines) const;

    db::Connection &m_conn;
    OutgoingReportFilter m_filter;
    QString m_fromIso;
    QString m_toIso; // exclusive: 00:00:00 of the day after the last
    bool m_valid = false;
};

} // namespace velmora::reports
