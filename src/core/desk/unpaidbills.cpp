/*
 * Reads the unpaid calls through CallLog, with paid set to false, per room and in total, and marks
 * them for the unpaid-bills report.
 */
#include "core/desk/unpaidbills.h"

#include "core/db/database.h"
#include "core/desk/printmarks.h"
#include "core/records/calllog.h"

namespace velmora {

UnpaidBills::UnpaidBills(db::Connection &conn) : m_conn(conn) {}

QList<UnpaidRoom> UnpaidBills::rooms()
{
    QList<UnpaidRoom> out;
    CallFilter unpaid;
    unpaid.paid = false;
    for (const RoomAmount &room : CallLog(m_conn).roomTotals(unpaid, CallLog::RoomOrder::Room))
        out.append({room.room, room.total});
    return out;
}

Money UnpaidBills::total()
{
    CallFilter unpaid;
    unpaid.paid = false;
    // An empty result gives a default Money.
    return CallLog(m_conn).total(unpaid).value_or(Money());
}

int UnpaidBills::markForPrint()
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    // Clearing, marking and the note reset share one transaction.
    const int marked = printmarks::mark(m_conn, QStringLiteral("Log.naplaceno = 0"));
    m_conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QString()).run();
    tx.commit();
    return marked;
}

} // namespace velmora
