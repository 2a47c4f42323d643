#pragma once

#include "foundation/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

namespace db {
class Connection;
}

// A room offered for its bill, with the sum of its unpaid calls.
struct BillEntry
{
    QString room;
    Money total;
    bool operator==(const BillEntry &) const = default;
};

// The room bills of the bill frame: which rooms are offered, the text of
// their entries in the fixed-pitch list, and the bill that marks a room's
// unpaid calls paid.
class RoomBills final
{
public:
    explicit RoomBills(db::Connection &conn);

    // Rooms with unpaid calls, largest sum first; a room whose sum is not
    // above zero, or that is a cabin's extension, is not offered.
    QList<BillEntry> offered(const QStringList &cabinExtensions);
    // Marks exactly the unpaid calls of the room paid at paidAt and makes
    // them the rows of the printed bill.  Returns the number of calls.
    int pay(const QString &room, const QDateTime &paidAt);

private:
    db::Connection &m_conn;
};

// The list entry of a bill: the room, then the sum as "#,##0.00" ending
// at column roomWidth + amountWidth + 2.
QString billEntryText(const BillEntry &entry, int roomWidth, int amountWidth);
// The room of an entry: its first roomWidth characters without trailing
// blanks.
QString roomOfBillEntry(const QString &text, int roomWidth);

} // namespace velmora
