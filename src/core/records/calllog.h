#pragma once

#include "core/foundation/money.h"
#include "core/records/recordpipeline.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmora {

namespace db {
class Connection;
class Statement;
} // namespace db

// One booked outgoing call as the desk and the reports read it back.
struct BookedCall
{
    qint64 id = 0;
    QDateTime date;
    QString lineNumber; // the outside line's number, empty when the line is not registered
    QString line;       // the line's code
    QString extension;
    QString room;
    QString transfer;
    QString dialled;
    QString pulses;
    QString duration;
    Money price;
    bool operator==(const BookedCall &) const = default;
};

// The columns a BookedCall is read from, over Log, in the reader's order.
QString bookedCallColumns();
// Reads the columns of bookedCallColumns() that start at `first`.
BookedCall readBookedCall(const db::Statement &q, int first = 0);

// A filter over the booked calls; an unset part passes every call.  Its
// values are bound, never written into the statement.
struct CallFilter
{
    QDateTime from;  // invalid: from the first call
    QDateTime until; // exclusive; invalid: to the last call
    std::optional<QString> line;
    std::optional<QString> extension;
    std::optional<QString> room;
    std::optional<bool> paid;
    std::optional<bool> cabin;
};

// A condition over Log with its bound values ("1 = 1" when it has none).
struct CallCondition
{
    QString sql;
    QVariantList values;
};
CallCondition callCondition(const CallFilter &filter);

// A room and the sum of its calls.
struct RoomAmount
{
    QString room;
    Money total;
    bool operator==(const RoomAmount &) const = default;
};

// One earlier charge of a room's calls, known by its stored payment time.
struct PaymentGroup
{
    QString paidAt; // the stored text; what the calls of this payment are found by
    QDateTime time;
    int calls = 0;
    Money total;
    bool operator==(const PaymentGroup &) const = default;
};

// The call store: the one place that reads, charges, moves and deletes the
// booked outgoing calls (table Log).  Every routine runs in the caller's
// transaction and throws db::DbError.
class CallLog final
{
public:
    explicit CallLog(db::Connection &conn);

    // The width a text column of the calls keeps (0 when it has none).
    int columnWidth(const QString &column);

    // --- reading back
    std::optional<BookedCall> call(qint64 id);
    QList<BookedCall> calls(const CallFilter &filter);
    qint64 count(const CallFilter &filter = {});
    // The sum of the prices; nothing when no call has a price.
    std::optional<Money> total(const CallFilter &filter = {});
    // The same over a condition of the caller's (SQL over Log, values bound).
    std::optional<Money> total(const CallCondition &condition);
    // Highest call key (0 when there are none).
    qint64 lastId();
    // Rooms of the filtered calls, in room order.
    QStringList rooms(const CallFilter &filter = {});
    // Each room's sum of the filtered calls.
    enum class RoomOrder { Room, TotalDescending };
    QList<RoomAmount> roomTotals(const CallFilter &filter, RoomOrder order);
    // Every extension that has a call (unordered, as the engine groups them).
    QStringList extensions();
    // The extensions that have a call, without the empty one, in order.
    QStringList namedExtensions();
    QStringList accountCodes();
    bool extensionHasCall(const QString &extension);
    // The extensions that have a call, in order, each found by one index
    // seek past the previous one.
    QStringList extensionsInOrder();
    // The distinct non-null values of an indexed column, in order; and
    // whether a call leaves the column empty (NULL).
    enum class Column { Extension, Room, AccountCode };
    QStringList distinctValues(Column column);
    bool hasNull(Column column);
    // The stored times of the first and the last call (empty without calls).
    QPair<QString, QString> dateSpan();
    // The stored time of the first call at or after `from` (a stored text).
    std::optional<QString> firstDateFrom(const QString &from);

    // --- room billing
    // Keys and sum of the room's unpaid calls, in key order.
    QList<qint64> unpaidIds(const QString &room, Money *total = nullptr);
    // Unpaid calls of the room, oldest first (calls on unregistered lines too).
    QList<BookedCall> unpaidCalls(const QString &room);
    // The room's charges, newest first; charges at a cabin are left out.
    QList<PaymentGroup> payments(const QString &room);
    // The condition of a payment's calls (for marking them for print).
    static CallCondition paymentCondition(const QString &room, const QString &paidAt);
    // Charges every unpaid call of the room; returns how many.
    int markPaid(const QString &room, const QDateTime &paidAt);
    // Charges the unpaid calls among the keys (of the room, when given).
    int markPaid(const QList<qint64> &ids, const QDateTime &paidAt, const std::optional<QString> &room = {});
    // Calls of the room charged at exactly that time.
    qint64 countPaidAt(const QString &room, const QDateTime &paidAt);
    // Books the calls on the target room; returns how many moved.
    int moveToRoom(const QList<qint64> &ids, const QString &target);

    // --- cabins and shifts
    // Sum of a cabin's charged calls (only those not yet in a closed shift).
    std::optional<Money> cabinTotal(const QString &extension, bool openShiftOnly);
    // Charged calls without a shift go into the shift; returns how many.
    int assignShift(int number);
    struct ShiftGroup
    {
        QString room;
        QString extension;
        Money total;
        qint64 pulses = 0; // whole pulses, the texts' leading numbers summed
    };
    QList<ShiftGroup> shiftDetail(int number);
    // Both sums over every call: the charged ones and all.
    struct Totals
    {
        std::optional<Money> charged;
        std::optional<Money> spent;
    };
    Totals totals();

    // --- alarms
    // The day's sum of an extension's, a room's or a cabin's calls up to a
    // key (an extension compared without its blanks).
    enum class Owner { Extension, Room, Cabin };
    Money dayTotal(Owner owner, const QString &who, const QDate &day, qint64 upToId);

    // --- billing link
    // Highest key of a call already sent (nothing when none was).
    std::optional<qint64> lastSentId();
    // Unsent calls that are not cabin calls, after `after` or all of them.
    QList<qint64> unsentIds(std::optional<qint64> after = {});
    // Claims the call for sending: true when this caller claimed it.
    bool claimForBilling(qint64 id);
    // The count of the room's unpaid calls that have a price, and their sum.
    struct PricedCalls
    {
        qint64 count = 0;
        std::optional<Money> total;
    };
    PricedCalls unpaidPriced(const QString &room);
    // The unsent ones of these calls as the billing system's copies.
    QList<BillingCopy> unsentCopies(const QList<qint64> &ids);

    // --- deleting a period
    // Calls before the moment (unpaid ones only, when asked).
    qint64 countBefore(const QDateTime &before, bool unpaidOnly);
    std::optional<Money> unpaidTotalBefore(const QDateTime &before);
    int deleteBefore(const QDateTime &before);

private:
    db::Connection &m_conn;
};

// Runs the statement once for each slice of the ids: head ends in "IN",
// the slice's placeholders follow it, headValues are bound before the ids.
// Returns the changed rows of all slices.
int updateByIds(db::Connection &conn, const QString &head, const QVariantList &headValues, const QList<qint64> &ids);

} // namespace velmora
