#pragma once

#include "core/foundation/money.h"
#include "core/records/calllog.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

namespace db {
class Connection;
}

// One unpaid call of a room's statement.
using StatementCall = BookedCall;

// One earlier payment of a room: the calls a bill charged together, known
// by their payment time (naplata) as it is stored.
using RoomPayment = PaymentGroup;

// The text of a payment in the statement's list: when, how many calls,
// the amount.
QString paymentEntryText(const RoomPayment &payment);

// The account of one room: its unpaid calls and their sum, the marking of a
// statement for print, and moving a room's calls to another room.  Calls
// stay unpaid through all of it.
class RoomStatement final
{
public:
    explicit RoomStatement(db::Connection &conn);

    // Rooms that have unpaid calls, in room order.
    QStringList roomsWithUnpaidCalls();
    // Every room the log knows, in room order.
    QStringList rooms();
    // The sum of the room's unpaid calls.
    Money unpaidTotal(const QString &room);
    // Every unpaid call of the room, oldest first; calls on a line missing
    // from the line table are listed too (they count in the total).
    QList<StatementCall> unpaidCalls(const QString &room);
    // Makes exactly these calls the rows of the next printed report.
    // Returns the number marked.
    int markForStatement(const QList<qint64> &ids);
    // Books the calls on the target room in one transaction.  Returns the
    // number moved.
    int move(const QList<qint64> &ids, const QString &target);

    // The room's earlier bills, newest first (charges at a cabin are not
    // bills of the room).
    QList<RoomPayment> payments(const QString &room);
    // Makes exactly the calls of that payment the rows of the next printed
    // report and, while no other desk can change the marking, runs render
    // (which reads them).  Returns the number of calls marked; render is
    // not run when there are none.
    int markPayment(const QString &room, const QString &paidAt, const std::function<void()> &render = {});

private:
    db::Connection &m_conn;
};

} // namespace velmora
