#include "desk/roombills.h"

#include "db/database.h"

namespace velmora {

RoomBills::RoomBills(db::Connection &conn) : m_conn(conn) {}

QList<BillEntry> RoomBills::offered(const QStringList &cabinExtensions)
{
    QList<BillEntry> out;
    auto q = m_conn.prepare(QStringLiteral("SELECT Soba, SUM(Cena) AS total_cena FROM Log WHERE naplaceno = ? "
                                           "GROUP BY Soba ORDER BY SUM(Cena) DESC"));
    q.bindBool(1, false);
    while (q.next()) {
        const BillEntry entry{q.text(0), q.isNull(1) ? Money() : q.money(1)};
        // A cabin's calls are charged at the cabin, never on a room's bill.
        if (entry.total > Money() && !cabinExtensions.contains(entry.room))
            out.append(entry);
    }
    return out;
}

int RoomBills::pay(const QString &room, const QDateTime &paidAt)
{
    db::Transaction tx(m_conn);
    m_conn.prepare(QStringLiteral("UPDATE Log SET stampa = ? WHERE stampa <> ?"))
        .bindBool(1, false)
        .bindBool(2, false)
        .run();
    auto mark = m_conn.prepare(
        QStringLiteral("UPDATE Log SET stampa = ?, naplaceno = ?, naplata = ? WHERE Soba = ? AND naplaceno = ?"));
    mark.bindBool(1, true).bindBool(2, true).bind(3, paidAt).bind(4, room).bindBool(5, false);
    const int paid = mark.run();
    tx.commit();
    return paid;
}

QString billEntryText(const BillEntry &entry, int roomWidth, int amountWidth)
{
    return entry.room.leftJustified(roomWidth, u' ') + entry.total.toString().rightJustified(amountWidth + 2, u' ');
}

QString roomOfBillEntry(const QString &text, int roomWidth)
{
    QString room = text.left(roomWidth);
    while (!room.isEmpty() && room.back().isSpace())
        room.chop(1);
    return room;
}

} // namespace velmora
