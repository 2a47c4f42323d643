/*
 * Reads one room's account through CallLog and changes it in short transactions: marking calls for
 * the next printed report, moving calls to another room, and marking an earlier payment's calls.
 * Each marking step clears the print marks and sets the new ones within the same transaction, so
 * the next report shows only that selection.
 */
#include "core/desk/roomstatement.h"

#include "core/db/database.h"
#include "core/desk/printmarks.h"
#include "core/desk/roombills.h"
#include "core/records/calllog.h"

namespace velmora {

RoomStatement::RoomStatement(db::Connection &conn) : m_conn(conn) {}

QStringList RoomStatement::roomsWithUnpaidCalls()
{
    CallFilter unpaid;
    unpaid.paid = false;
    return CallLog(m_conn).rooms(unpaid);
}

QStringList RoomStatement::rooms()
{
    return CallLog(m_conn).rooms();
}

// A room with no matching calls gives an empty optional, which is reported as zero Money.
Money RoomStatement::unpaidTotal(const QString &room)
{
    CallFilter unpaid;
    unpaid.room = room;
    unpaid.paid = false;
    return CallLog(m_conn).total(unpaid).value_or(Money());
}

QList<StatementCall> RoomStatement::unpaidCalls(const QString &room)
{
    return CallLog(m_conn).unpaidCalls(room);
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
    const int moved = CallLog(m_conn).moveToRoom(ids, target);
    tx.commit();
    return moved;
}

QList<RoomPayment> RoomStatement::payments(const QString &room)
{
    return CallLog(m_conn).payments(room);
}

// render runs before the commit, while the transaction still holds the new marking, so it reads
// exactly this payment's calls. The commit runs even when nothing was marked, which leaves the
// marks cleared.
int RoomStatement::markPayment(const QString &room, const QString &paidAt, const std::function<void()> &render)
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    const CallCondition payment = CallLog::paymentCondition(room, paidAt);
    const int marked = printmarks::mark(m_conn, payment.sql, payment.values);
    if (marked > 0 && render)
        render();
    tx.commit();
    return marked;
}

// A time that is not valid falls back on the stored payment text. The entry is the time as
// dd.MM.yyyy HH:mm:ss, two blanks, the call count in brackets, two blanks and the amount.
QString paymentEntryText(const RoomPayment &payment)
{
    const QString when =
        payment.time.isValid() ? payment.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : payment.paidAt;
    return when + QStringLiteral("  (") + QString::number(payment.calls) + QStringLiteral(")  ") +
           payment.total.toString();
}

} // namespace velmora
