#pragma once

#include "core/foundation/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace velmora {

namespace db {
class Connection;
class Transaction;
}

// A room offered for its bill, with the sum of its unpaid calls.
struct BillEntry
{
    QString room;
    Money total;
    bool operator==(const BillEntry &) const = default;
};

// The unpaid calls of a room at one moment, as the desk asks whether to
// charge them: exactly these are charged when the answer is yes.
struct PendingBill
{
    QList<qint64> ids;
    Money total;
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
    // The room's unpaid calls and their sum.
    PendingBill pending(const QString &room);
    // Fills and sends the printed bill while its marking is not committed
    // yet; false (the bill could not be made) leaves every call unpaid.
    using Render = std::function<bool()>;

    // Marks exactly the unpaid calls of the room paid at paidAt, makes them
    // the rows of the printed bill and renders it, all in one transaction.
    // Returns the number of calls paid: 0 when the room had none left (a
    // second desk finds the first one's bill already collected; nothing is
    // rendered) or the render failed.
    int pay(const QString &room, const QDateTime &paidAt, const Render &render = {});
    // The same for the chosen calls of a partial bill: those of them still
    // unpaid.
    int payCalls(const QList<qint64> &ids, const QDateTime &paidAt, const Render &render = {});
    // The same for the chosen calls that are still unpaid and still the
    // room's.  A room's bills are told apart by their payment time: when the
    // room already has a bill paid at that second, the next free second is
    // taken.
    int payCalls(const QString &room, const QList<qint64> &ids, const QDateTime &paidAt, const Render &render = {});

    // A rehearsal marks and renders the bill as the charge would, then
    // rolls everything back: the bill shown before it is paid.  The number
    // returned is the number the charge would pay.
    void setRehearsal(bool on) { m_rehearsal = on; }
    // The charge of a bill already shown goes through only when exactly
    // `count` calls are still there to pay; otherwise nothing is paid
    // (another desk took some meanwhile).  -1: any number.
    void setExpectedCalls(int count) { m_expected = count; }

private:
    int finish(int marked, const Render &render);
    QDateTime freePaymentTime(const QString &room, QDateTime at);
    void commit(db::Transaction &tx, int paid) const;

    db::Connection &m_conn;
    bool m_rehearsal = false;
    int m_expected = -1;
};

// "Soba broj 12", the amount to collect, and whether to charge it.
QString billQuestion(const QString &room, Money amount);

// The list entry of a bill: the room, then the sum as "#,##0.00" ending
// at column roomWidth + amountWidth + 2.
QString billEntryText(const BillEntry &entry, int roomWidth, int amountWidth);
// The room of an entry: its first roomWidth characters without trailing
// blanks.
QString roomOfBillEntry(const QString &text, int roomWidth);

} // namespace velmora
