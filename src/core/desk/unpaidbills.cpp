#include "desk/unpaidbills.h"

#include "db/database.h"
#include "desk/printmarks.h"

namespace velmora {

UnpaidBills::UnpaidBills(db::Connection &conn) : m_conn(conn) {}

QList<UnpaidRoom> UnpaidBills::rooms()
{
    QList<UnpaidRoom> out;
    auto q = m_conn.prepare(QStringLiteral(
        "SELECT Soba, SUM(Cena) AS total_cena FROM Log WHERE naplaceno = ? GROUP BY Soba ORDER BY Soba"));
    q.bindBool(1, false);
    while (q.next())
        out.append({q.text(0), q.isNull(1) ? Money() : q.money(1)});
    return out;
}

Money UnpaidBills::total()
{
    auto q = m_conn.prepare(QStringLiteral("SELECT SUM(Cena) FROM Log WHERE naplaceno = ?"));
    q.bindBool(1, false);
    return q.next() && !q.isNull(0) ? q.money(0) : Money();
}

int UnpaidBills::markForPrint()
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    const int marked = printmarks::mark(m_conn, QStringLiteral("Log.naplaceno = 0"));
    m_conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QString()).run();
    tx.commit();
    return marked;
}

} // namespace velmora
