/*
 * Decides which rooms are offered for billing and charges a room's unpaid calls within one
 * database transaction. offered and pending read totals and call ids through CallLog. Each pay
 * variant clears the print marks, marks the calls the bill will print, sets them paid, and then
 * lets finish decide from the count, the expected count and the render callback whether commit
 * runs. The rehearsal and expected-count flags set on the object affect every later charge, so
 * they must be set before pay or payCalls is called. The free helpers build the confirmation text
 * and the fixed-width list entry, and read a room back from that entry.
 */
#include "core/desk/roombills.h"

#include "core/db/database.h"
#include "core/desk/printmarks.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"

namespace velmora {

RoomBills::RoomBills(db::Connection &conn) : m_conn(conn) {}

// CallLog returns the rooms largest total first, and only filtering follows, so out keeps that
// order. Example: room 12 at 120.00, room 14 at 0.00 and cabin extension 30 at 50.00 leave only
// room 12.
QList<BillEntry> RoomBills::offered(const QStringList &cabinExtensions)
{
    QList<BillEntry> out;
    CallFilter unpaid;
    unpaid.paid = false;
    for (const RoomAmount &room : CallLog(m_conn).roomTotals(unpaid, CallLog::RoomOrder::TotalDescending)) {
        const BillEntry entry{room.room, room.total};
        // A cabin's calls are charged at the cabin, never on a room's bill.
        if (entry.total > Money() && !cabinExtensions.contains(entry.room))
            out.append(entry);
    }
    return out;
}

PendingBill RoomBills::pending(const QString &room)
{
    PendingBill bill;
    bill.ids = CallLog(m_conn).unpaidIds(room, &bill.total);
    return bill;
}

// Joins three message texts, each falling back on its literal, with a blank line before the
// question.
QString billQuestion(const QString &room, Money amount)
{
    const QString crlf = QStringLiteral("\r\n");
    return MessageOr(70, QStringLiteral("Soba broj ")) + room + crlf + MessageOr(320, QStringLiteral("Za naplatu: ")) +
           amount.toString() + crlf + crlf + MessageOr(321, QStringLiteral("Da li želite da naplatite ovaj račun?"));
}

int RoomBills::pay(const QString &room, const QDateTime &paidAt, const Render &render)
{
    // The transaction guard rolls back both the marks and the paid flags unless commit calls
    // tx.commit. A zero from finish therefore leaves every call as it was.
    db::Transaction tx(m_conn);
    // The bill prints the calls it charges: marked while still unpaid.
    printmarks::clear(m_conn);
    printmarks::mark(m_conn, QStringLiteral("Log.Soba = ? AND Log.naplaceno = ?"), {room, false});
    const int paid = finish(CallLog(m_conn).markPaid(room, paidAt), render);
    commit(tx, paid);
    return paid;
}

// Only ids still unpaid are marked. markPaid's count, not ids.size(), goes to finish, so ids
// already paid elsewhere lower the count and can fail a set expectation.
int RoomBills::payCalls(const QList<qint64> &ids, const QDateTime &paidAt, const Render &render)
{
    db::Transaction tx(m_conn);
    printmarks::clear(m_conn);
    printmarks::markIds(m_conn, ids, QStringLiteral("Log.naplaceno = ?"), {false});
    const int marked = CallLog(m_conn).markPaid(ids, paidAt);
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
    // markPaid gets the adjusted time and the room, so ids that are no longer this room's are not
    // charged here.
    const int marked = CallLog(m_conn).markPaid(ids, at, room);
    const int paid = finish(marked, render);
    commit(tx, paid);
    return paid;
}

// Drops the milliseconds, then steps one second at a time while the room already has calls paid at
// that moment. Example: 10:15:07.480 becomes 10:15:07; if 07 and 08 are taken, 10:15:09 is
// returned.
QDateTime RoomBills::freePaymentTime(const QString &room, QDateTime at)
{
    at = at.addMSecs(-at.time().msec());
    CallLog log(m_conn);
    while (log.countPaidAt(room, at) != 0)
        at = at.addSecs(1);
    return at;
}

// Returns 0 without rendering when nothing was marked or the count differs from a set expectation.
// With no callback the count stands; a render returning false yields 0, so the transaction rolls
// back.
int RoomBills::finish(int marked, const Render &render)
{
    if (marked == 0 || (m_expected >= 0 && marked != m_expected))
        return 0;
    return !render || render() ? marked : 0;
}

// A rehearsal never commits, so a rendered bill is still rolled back when the guard ends.
void RoomBills::commit(db::Transaction &tx, int paid) const
{
    if (paid > 0 && !m_rehearsal)
        tx.commit();
}

// Example: room "12", widths 6 and 8, amount "1,250.00" give "12" plus 4 blanks, then 2 blanks and
// "1,250.00" filling 10 columns.
QString billEntryText(const BillEntry &entry, int roomWidth, int amountWidth)
{
    return entry.room.leftJustified(roomWidth, u' ') + entry.total.toString().rightJustified(amountWidth + 2, u' ');
}

// Trailing blanks are removed whether they are padding or part of the room.
QString roomOfBillEntry(const QString &text, int roomWidth)
{
    QString room = text.left(roomWidth);
    while (!room.isEmpty() && room.back().isSpace())
        room.chop(1);
    return room;
}

} // namespace velmora
