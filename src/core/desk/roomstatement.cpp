#include "desk/roomstatement.h"

#include "db/database.h"
#include "desk/printmarks.h"
#include "desk/roombills.h"

namespace velmora {

RoomStatement::RoomStatement(db::Connection &conn) : m_conn(conn) {}

QStringList RoomStatement::roomsWithUnpaidCalls()
{
    QStringList out;
    auto q = m_conn.prepare(QStringLiteral("SELECT Soba FROM Log WHERE naplaceno = ? GROUP BY Soba ORDER BY Soba"));
    q.bindBool(1, false);
    while (q.next())
        out.append(q.text(0));
    return out;
}

QStringList RoomStatement::rooms()
{
    QStringList out;
    auto q = m_conn.prepare(QStringLiteral("SELECT Soba FROM Log GROUP BY Soba ORDER BY Soba"));
    while (q.next())
        out.append(q.text(0));
    return out;
}

Money RoomStatement::unpaidTotal(const QString &room)
{
    auto q = m_conn.prepare(QStringLiteral("SELECT SUM(Cena) FROM Log WHERE Soba = ? AND naplaceno = ?"));
    q.bind(1, room).bindBool(2, false);
    return q.next() && !q.isNull(0) ? q.money(0) : Money();
}

QList<StatementCall> RoomStatement::unpaidCalls(const QString &room)
{
    // The line's number by a sub-select: a call whose line is not in
    // Direktne is still listed, and a line registered twice lists it once.
    auto q = m_conn.prepare(QStringLiteral(
        "SELECT ID, Datum, (SELECT MIN(Direktne.Broj) FROM Direktne WHERE Direktne.Linija = Log.CO), CO, Lokal, "
        "Soba, Transfer, Broj, Impuls, Trajanje, Cena FROM Log WHERE Soba = ? AND naplaceno = ? "
        "ORDER BY Datum, ID"));
    q.bind(1, room).bindBool(2, false);
    QList<StatementCall> out;
    while (q.next()) {
        StatementCall call;
        call.id = q.integer(0);
        call.date = q.dateTime(1);
        call.lineNumber = q.text(2);
        call.line = q.text(3);
        call.extension = q.text(4);
        call.room = q.text(5);
        call.transfer = q.text(6);
        call.dialled = q.text(7);
        call.pulses = q.text(8);
        call.duration = q.text(9);
        call.price = q.isNull(10) ? Money() : q.money(10);
        out.append(call);
    }
    return out;
}

int RoomStatement::markForStatement(const QList<qint64> &ids)
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    const int marked = printmarks::markIds(m_conn, ids);
    tx.commit();
    return marked;
}

int RoomStatement::move(const QList<qint64> &ids, const QString &target)
{
    db::Transaction tx(m_conn);
    const int moved = updateByIds(m_conn, QStringLiteral("UPDATE Log SET Soba = ? WHERE id IN"), {target}, ids);
    tx.commit();
    return moved;
}

QList<RoomPayment> RoomStatement::payments(const QString &room)
{
    auto q = m_conn.prepare(QStringLiteral(
        "SELECT naplata, COUNT(*), SUM(Cena) FROM Log WHERE Soba = ? AND naplaceno = ? AND naplata IS NOT NULL "
        "AND COALESCE(Govornica, 0) = ? GROUP BY naplata ORDER BY naplata DESC"));
    q.bind(1, room).bindBool(2, true).bindBool(3, false);
    QList<RoomPayment> out;
    while (q.next()) {
        RoomPayment payment;
        payment.paidAt = q.text(0);
        payment.time = q.dateTime(0);
        payment.calls = int(q.integer(1));
        payment.total = q.isNull(2) ? Money() : q.money(2);
        out.append(payment);
    }
    return out;
}

int RoomStatement::markPayment(const QString &room, const QString &paidAt, const std::function<void()> &render)
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    const int marked = printmarks::mark(m_conn,
                                        QStringLiteral("Log.Soba = ? AND Log.naplata = ? AND Log.naplaceno = ? AND "
                                                       "COALESCE(Log.Govornica, 0) = ?"),
                                        {room, paidAt, true, false});
    if (marked > 0 && render)
        render();
    tx.commit();
    return marked;
}

QString paymentEntryText(const RoomPayment &payment)
{
    const QString when =
        payment.time.isValid() ? payment.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : payment.paidAt;
    return when + QStringLiteral("  (") + QString::number(payment.calls) + QStringLiteral(")  ") +
           payment.total.toString();
}

} // namespace velmora
