#include "desk/roombills.h"

#include "db/database.h"
#include "desk/printmarks.h"
#include "foundation/logs.h"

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

PendingBill RoomBills::pending(const QString &room)
{
    PendingBill bill;
    auto q = m_conn.prepare(QStringLiteral("SELECT ID, Cena FROM Log WHERE Soba = ? AND naplaceno = ? ORDER BY ID"));
    q.bind(1, room).bindBool(2, false);
    while (q.next()) {
        bill.ids.append(q.integer(0));
        if (!q.isNull(1))
            bill.total += q.money(1);
    }
    return bill;
}

QString billQuestion(const QString &room, Money amount)
{
    const QString crlf = QStringLiteral("\r\n");
    return MessageOr(70, QStringLiteral("Soba broj ")) + room + crlf + MessageOr(320, QStringLiteral("Za naplatu: ")) +
           amount.toString() + crlf + crlf + MessageOr(321, QStringLiteral("Da li želite da naplatite ovaj račun?"));
}

namespace {

// SQLite of the oldest engines takes at most 999 parameters a statement.
constexpr qsizetype IdsPerStatement = 500;

} // namespace

int updateByIds(db::Connection &conn, const QString &head, const QVariantList &headValues, const QList<qint64> &ids)
{
    int changed = 0;
    for (qsizetype start = 0; start < ids.size(); start += IdsPerStatement) {
        const QList<qint64> slice = ids.mid(start, IdsPerStatement);
        const QStringList marks(slice.size(), QStringLiteral("?"));
        QVariantList values = headValues;
        for (const qint64 id : slice)
            values.append(id);
        changed +=
            conn.prepare(head + QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + u')').bindAll(values).run();
    }
    return changed;
}

int RoomBills::pay(const QString &room, const QDateTime &paidAt, const Render &render)
{
    db::Transaction tx(m_conn);
    // The bill prints the calls it charges: marked while still unpaid.
    printmarks::clear(m_conn);
    printmarks::mark(m_conn, QStringLiteral("Log.Soba = ? AND Log.naplaceno = ?"), {room, false});
    auto charge =
        m_conn.prepare(QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE Soba = ? AND naplaceno = ?"));
    charge.bindBool(1, true).bind(2, paidAt).bind(3, room).bindBool(4, false);
    const int paid = finish(charge.run(), render);
    commit(tx, paid);
    return paid;
}

int RoomBills::payCalls(const QList<qint64> &ids, const QDateTime &paidAt, const Render &render)
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    printmarks::markIds(m_conn, ids, QStringLiteral("Log.naplaceno = ?"), {false});
    const int marked =
        updateByIds(m_conn, QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE naplaceno = ? AND id IN"),
                    {true, paidAt, false}, ids);
    const int paid = finish(marked, render);
    commit(tx, paid);
    return paid;
}

int RoomBills::payCalls(const QString &room, const QList<qint64> &ids, const QDateTime &paidAt, const Render &render)
{
    db::Transaction tx(m_conn);
    // Clearing the marks first takes the write lock: no other desk picks
    // the same payment time meanwhile.
    printmarks::clear(m_conn);
    const QDateTime at = freePaymentTime(room, paidAt);
    printmarks::markIds(m_conn, ids, QStringLiteral("Log.naplaceno = ? AND Log.Soba = ?"), {false, room});
    const int marked = updateByIds(
        m_conn, QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE naplaceno = ? AND Soba = ? AND id IN"),
        {true, at, false, room}, ids);
    const int paid = finish(marked, render);
    commit(tx, paid);
    return paid;
}

QDateTime RoomBills::freePaymentTime(const QString &room, QDateTime at)
{
    at = at.addMSecs(-at.time().msec());
    auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Soba = ? AND naplata = ?"));
    for (;;) {
        q.bind(1, room).bind(2, at);
        if (!q.next() || q.integer(0) == 0)
            return at;
        q.reset();
        at = at.addSecs(1);
    }
}

int RoomBills::finish(int marked, const Render &render)
{
    if (marked == 0 || (m_expected >= 0 && marked != m_expected))
        return 0;
    return !render || render() ? marked : 0;
}

void RoomBills::commit(db::Transaction &tx, int paid) const
{
    if (paid > 0 && !m_rehearsal)
        tx.commit();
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
