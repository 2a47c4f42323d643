/*
 * Reads, charges, moves and deletes the calls in the Log table by building SQL text around bound
 * values and running it on the caller's connection. A CallFilter becomes a CallCondition through
 * callCondition, and the listing, counting and summing methods splice its text after WHERE and
 * bind its values in the same order. Full call rows are read through bookedCallColumns and
 * readBookedCall, which must agree on column order. Updates over lists of keys go through
 * updateByIds. Methods that use m_conn.cached reset the statement both before binding and after
 * reading, so the shared statement is always left ready for its next user.
 */
#include "core/records/calllog.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/db/idslices.h"

#include <cmath>

namespace velmora {

namespace {

// Reads only the first row's first column. No row, or a NULL such as SUM over no priced rows,
// gives nothing rather than a zero amount.
std::optional<Money> optionalMoney(db::Statement &q)
{
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.money(0);
}

// Collects the first column of every row as text, in the order the statement returns them.
QStringList firstColumn(db::Statement &q)
{
    QStringList out;
    while (q.next())
        out.append(q.text(0));
    return out;
}

} // namespace

QString bookedCallColumns()
{
    // The line's number by a sub-select: a call whose line is not in
    // Direktne is still listed, and a line registered twice lists it once.
    return QStringLiteral("Log.ID, Log.Datum, (SELECT MIN(Direktne.Broj) FROM Direktne WHERE Direktne.Linija = Log.CO), "
                          "Log.CO, Log.Lokal, Log.Soba, Log.Transfer, Log.Broj, Log.Impuls, Log.Trajanje, Log.Cena");
}

// The offsets follow bookedCallColumns one to one, so a change to either must be made to both;
// `first` lets a caller select other columns before these. A NULL price reads as a default Money.
BookedCall readBookedCall(const db::Statement &q, int first)
{
    BookedCall call;
    call.id = q.integer(first);
    call.date = q.dateTime(first + 1);
    call.lineNumber = q.text(first + 2);
    call.line = q.text(first + 3);
    call.extension = q.text(first + 4);
    call.room = q.text(first + 5);
    call.transfer = q.text(first + 6);
    call.dialled = q.text(first + 7);
    call.pulses = q.text(first + 8);
    call.duration = q.text(first + 9);
    call.price = q.isNull(first + 10) ? Money() : q.money(first + 10);
    return call;
}

// Each set field adds one term and its value together, so the n-th placeholder always meets the
// n-th value. For example, from and room set gives "Log.Datum >= ? AND Log.Soba = ?" with values
// {from, room}. The "1 = 1" fallback keeps "WHERE " followed by the condition valid when nothing
// is set.
CallCondition callCondition(const CallFilter &filter)
{
    QStringList terms;
    QVariantList values;
    const auto add = [&](const QString &term, const QVariant &value) {
        terms.append(term);
        values.append(value);
    };
    if (filter.from.isValid())
        add(QStringLiteral("Log.Datum >= ?"), filter.from);
    if (filter.until.isValid())
        add(QStringLiteral("Log.Datum < ?"), filter.until);
    if (filter.line)
        add(QStringLiteral("Log.CO = ?"), *filter.line);
    if (filter.extension)
        add(QStringLiteral("Log.Lokal = ?"), *filter.extension);
    if (filter.room)
        add(QStringLiteral("Log.Soba = ?"), *filter.room);
    if (filter.paid)
        add(QStringLiteral("Log.naplaceno = ?"), *filter.paid);
    if (filter.cabin)
        add(QStringLiteral("Log.Govornica = ?"), *filter.cabin);
    if (terms.isEmpty())
        return {QStringLiteral("1 = 1"), {}};
    return {terms.join(QStringLiteral(" AND ")), values};
}

// Runs head once per slice; headValues are bound again in front of each slice's keys because
// head's placeholders come before the IN list. The result is the sum of the changed rows over all
// slices.
int updateByIds(db::Connection &conn, const QString &head, const QVariantList &headValues, const QList<qint64> &ids)
{
    int changed = 0;
    for (const db::IdSlice &slice : db::idSlices(ids))
        changed +=
            conn.prepare(head + QStringLiteral(" (") + slice.places + u')').bindAll(headValues + slice.ids).run();
    return changed;
}

CallLog::CallLog(db::Connection &conn) : m_conn(conn) {}

int CallLog::columnWidth(const QString &column)
{
    return m_conn.declaredWidth(QStringLiteral("Log"), column);
}

std::optional<BookedCall> CallLog::call(qint64 id)
{
    // Reads only the first matching row.
    auto q = m_conn.prepare(QStringLiteral("SELECT %1 FROM Log WHERE Log.ID = ?").arg(bookedCallColumns()));
    q.bind(1, id);
    if (!q.next())
        return std::nullopt;
    return readBookedCall(q);
}

QList<BookedCall> CallLog::calls(const CallFilter &filter)
{
    const CallCondition c = callCondition(filter);
    // Date, then key, so calls stamped with the same time keep the order in which they were
    // booked.
    auto q = m_conn.prepare(
        QStringLiteral("SELECT %1 FROM Log WHERE %2 ORDER BY Log.Datum, Log.ID").arg(bookedCallColumns(), c.sql));
    q.bindAll(c.values);
    QList<BookedCall> out;
    while (q.next())
        out.append(readBookedCall(q));
    return out;
}

qint64 CallLog::count(const CallFilter &filter)
{
    const CallCondition c = callCondition(filter);
    auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ") + c.sql);
    q.bindAll(c.values);
    // COUNT always returns one row; the 0 fallback covers a statement that yields none.
    return q.next() ? q.integer(0) : 0;
}

std::optional<Money> CallLog::total(const CallFilter &filter)
{
    const CallCondition c = callCondition(filter);
    auto q = m_conn.prepare(QStringLiteral("SELECT SUM(Log.Cena) FROM Log WHERE ") + c.sql);
    q.bindAll(c.values);
    return optionalMoney(q);
}

std::optional<Money> CallLog::total(const CallCondition &condition)
{
    auto q = m_conn.prepare(QStringLiteral("SELECT SUM(Log.Cena) FROM Log WHERE ") + condition.sql);
    q.bindAll(condition.values);
    return optionalMoney(q);
}

qint64 CallLog::lastId()
{
    auto q = m_conn.prepare(QStringLiteral("SELECT MAX(ID) FROM Log"));
    // MAX over an empty table is NULL, which becomes 0 here.
    return q.next() && !q.isNull(0) ? q.integer(0) : 0;
}

QStringList CallLog::rooms(const CallFilter &filter)
{
    const CallCondition c = callCondition(filter);
    auto q =
        m_conn.prepare(QStringLiteral("SELECT Log.Soba FROM Log WHERE %1 GROUP BY Log.Soba ORDER BY Log.Soba").arg(c.sql));
    q.bindAll(c.values);
    return firstColumn(q);
}

// The ORDER BY text is picked from two fixed literals, never from caller text. A room whose calls
// all lack a price gets a default Money.
QList<RoomAmount> CallLog::roomTotals(const CallFilter &filter, RoomOrder order)
{
    const CallCondition c = callCondition(filter);
    auto q = m_conn.prepare(QStringLiteral("SELECT Log.Soba, SUM(Log.Cena) FROM Log WHERE %1 GROUP BY Log.Soba ORDER BY %2")
                                .arg(c.sql, order == RoomOrder::Room ? QStringLiteral("Log.Soba")
                                                                     : QStringLiteral("SUM(Log.Cena) DESC")));
    q.bindAll(c.values);
    QList<RoomAmount> out;
    while (q.next())
        out.append({q.text(0), q.isNull(1) ? Money() : q.money(1)});
    return out;
}

QStringList CallLog::extensions()
{
    // GROUP BY without ORDER BY, so the order is whatever the engine produces.
    auto q = m_conn.prepare(QStringLiteral("SELECT Lokal FROM Log GROUP BY Lokal"));
    return firstColumn(q);
}

QStringList CallLog::namedExtensions()
{
    // A call without an extension has no extension to offer.
    auto q = m_conn.prepare(QStringLiteral("SELECT DISTINCT Lokal FROM Log WHERE Lokal IS NOT NULL ORDER BY Lokal"));
    return firstColumn(q);
}

QStringList CallLog::accountCodes()
{
    auto q = m_conn.prepare(QStringLiteral("SELECT DISTINCT AccCode FROM Log"));
    return firstColumn(q);
}

bool CallLog::extensionHasCall(const QString &extension)
{
    // The dialect supplies the row-limit clause, so the engine can stop at the first match; one
    // row is enough to answer yes.
    auto q = m_conn.prepare(QStringLiteral("SELECT 1 FROM Log WHERE Lokal = ?%1").arg(db::Dialect::limit(1)));
    q.bind(1, extension);
    return q.next();
}

// Walks the values with two prepared statements: the smallest value, then repeatedly the smallest
// value above the last one found. For example, 10, 12 and 20 give 10 from the first statement; 12
// and 20 from the next; and NULL after 20, which ends the loop. The next statement must be reset
// before each rebind because the previous round stepped it.
QStringList CallLog::extensionsInOrder()
{
    auto first = m_conn.prepare(QStringLiteral("SELECT MIN(Lokal) FROM Log"));
    auto next = m_conn.prepare(QStringLiteral("SELECT MIN(Lokal) FROM Log WHERE Lokal > ?"));
    QStringList values;
    if (!first.next() || first.isNull(0))
        return values;
    values << first.text(0);
    for (;;) {
        next.reset();
        next.bind(1, values.constLast());
        if (!next.next() || next.isNull(0))
            break;
        values << next.text(0);
    }
    return values;
}

namespace {

// The column name comes only from the enum, so the text spliced into SQL is always one of three
// fixed names. AccountCode, and any value outside the listed cases, falls through to "AccCode".
QString columnName(CallLog::Column column)
{
    switch (column) {
    case CallLog::Column::Extension:
        return QStringLiteral("Lokal");
    case CallLog::Column::Room:
        return QStringLiteral("Soba");
    case CallLog::Column::AccountCode:
        break;
    }
    return QStringLiteral("AccCode");
}

} // namespace

// The recursive query does the same seek as extensionsInOrder inside the engine: each step selects
// the smallest value above the previous one. The step after the largest value yields NULL, which
// stops the recursion and is dropped by the outer WHERE. A column holding only NULLs gives an
// empty list.
QStringList CallLog::distinctValues(Column column)
{
    auto q = m_conn.prepare(
        QStringLiteral("WITH RECURSIVE v(x) AS (SELECT MIN(Log.%1) FROM Log UNION ALL "
                       "SELECT (SELECT MIN(Log.%1) FROM Log WHERE Log.%1 > v.x) FROM v WHERE v.x IS NOT NULL) "
                       "SELECT x FROM v WHERE x IS NOT NULL")
            .arg(columnName(column)));
    return firstColumn(q);
}

bool CallLog::hasNull(Column column)
{
    auto q = m_conn.prepare(
        QStringLiteral("SELECT 1 FROM Log WHERE Log.%1 IS NULL%2").arg(columnName(column), db::Dialect::limit(1)));
    return q.next();
}

QPair<QString, QString> CallLog::dateSpan()
{
    auto q = m_conn.prepare(QStringLiteral("SELECT MIN(Datum), MAX(Datum) FROM Log"));
    // An empty table gives a NULL MIN, and then both texts come back empty. The values are
    // returned as stored text, not converted.
    if (!q.next() || q.isNull(0))
        return {};
    return {q.text(0), q.text(1)};
}

std::optional<QString> CallLog::firstDateFrom(const QString &from)
{
    // The comparison is made against Datum as stored, with `from` bound as text.
    auto &q = m_conn.cached(QStringLiteral("SELECT MIN(Datum) FROM Log WHERE Datum >= ?"));
    q.reset();
    q.bind(1, from);
    std::optional<QString> first;
    if (q.next() && !q.isNull(0))
        first = q.text(0);
    q.reset();
    return first;
}

// Extension and Cabin compare the trimmed Lokal; Cabin also requires Govornica = 1. The four
// placeholders are bound in order: who, the day's midnight, the next day's midnight (exclusive),
// and upToId (inclusive). So only calls of that calendar day with a key no higher than upToId
// count. No matching priced call gives a default Money.
Money CallLog::dayTotal(Owner owner, const QString &who, const QDate &day, qint64 upToId)
{
    QString where;
    switch (owner) {
    case Owner::Extension:
        where = db::Dialect::trim(QStringLiteral("Lokal")) + QStringLiteral(" = ?");
        break;
    case Owner::Room:
        where = QStringLiteral("Soba = ?");
        break;
    case Owner::Cabin:
        where = db::Dialect::trim(QStringLiteral("Lokal")) + QStringLiteral(" = ? AND Govornica = 1");
        break;
    }
    auto q = m_conn.prepare(
        QStringLiteral("SELECT sum(Cena) FROM Log WHERE %1 AND Datum >= ? AND Datum < ? AND ID <= ?").arg(where));
    q.bind(1, who);
    q.bind(2, QDateTime(day, QTime(0, 0)));
    q.bind(3, QDateTime(day.addDays(1), QTime(0, 0)));
    q.bind(4, upToId);
    return q.next() && !q.isNull(0) ? q.money(0) : Money();
}

// The sum is added to *total without resetting it, so the caller's starting value is kept. A null
// pointer skips summing. A call without a price is still listed but adds nothing.
QList<qint64> CallLog::unpaidIds(const QString &room, Money *total)
{
    auto q = m_conn.prepare(QStringLiteral("SELECT ID, Cena FROM Log WHERE Soba = ? AND naplaceno = ? ORDER BY ID"));
    q.bind(1, room).bindBool(2, false);
    QList<qint64> ids;
    while (q.next()) {
        ids.append(q.integer(0));
        if (total && !q.isNull(1))
            *total += q.money(1);
    }
    return ids;
}

QList<BookedCall> CallLog::unpaidCalls(const QString &room)
{
    auto q = m_conn.prepare(
        QStringLiteral("SELECT %1 FROM Log WHERE Soba = ? AND naplaceno = ? ORDER BY Datum, ID").arg(bookedCallColumns()));
    q.bind(1, room).bindBool(2, false);
    QList<BookedCall> out;
    while (q.next())
        out.append(readBookedCall(q));
    return out;
}

// Calls are grouped by the naplata text as stored, and paidAt keeps that exact text so
// paymentCondition can find the same calls again. COALESCE counts a NULL Govornica as not a cabin
// call. The newest first order comes from sorting that text in descending order.
QList<PaymentGroup> CallLog::payments(const QString &room)
{
    auto q = m_conn.prepare(QStringLiteral(
        "SELECT naplata, COUNT(*), SUM(Cena) FROM Log WHERE Soba = ? AND naplaceno = ? AND naplata IS NOT NULL "
        "AND COALESCE(Govornica, 0) = ? GROUP BY naplata ORDER BY naplata DESC"));
    q.bind(1, room).bindBool(2, true).bindBool(3, false);
    QList<PaymentGroup> out;
    while (q.next()) {
        PaymentGroup payment;
        payment.paidAt = q.text(0);
        payment.time = q.dateTime(0);
        payment.calls = int(q.integer(1));
        payment.total = q.isNull(2) ? Money() : q.money(2);
        out.append(payment);
    }
    return out;
}

// The four values follow the four placeholders in order; the result is meant for total(const
// CallCondition &).
CallCondition CallLog::paymentCondition(const QString &room, const QString &paidAt)
{
    return {QStringLiteral("Log.Soba = ? AND Log.naplata = ? AND Log.naplaceno = ? AND COALESCE(Log.Govornica, 0) = ?"),
            {room, paidAt, true, false}};
}

// Only calls still unpaid change, so calls charged earlier keep their earlier payment time.
int CallLog::markPaid(const QString &room, const QDateTime &paidAt)
{
    auto charge =
        m_conn.prepare(QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE Soba = ? AND naplaceno = ?"));
    charge.bindBool(1, true).bind(2, paidAt).bind(3, room).bindBool(4, false);
    return charge.run();
}

// The naplaceno = false guard leaves keys that are already charged untouched, so the count
// returned can be below ids.size(). headValues follow the head's placeholders before the IN list.
int CallLog::markPaid(const QList<qint64> &ids, const QDateTime &paidAt, const std::optional<QString> &room)
{
    if (room)
        return updateByIds(
            m_conn, QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE naplaceno = ? AND Soba = ? AND id IN"),
            {true, paidAt, false, *room}, ids);
    return updateByIds(m_conn, QStringLiteral("UPDATE Log SET naplaceno = ?, naplata = ? WHERE naplaceno = ? AND id IN"),
                       {true, paidAt, false}, ids);
}

qint64 CallLog::countPaidAt(const QString &room, const QDateTime &paidAt)
{
    auto &q = m_conn.cached(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Soba = ? AND naplata = ?"));
    q.reset();
    q.bind(1, room).bind(2, paidAt);
    const qint64 n = q.next() ? q.integer(0) : 0;
    q.reset();
    return n;
}

// Moves the calls whether or not they are paid; the count comes from updateByIds over all slices.
int CallLog::moveToRoom(const QList<qint64> &ids, const QString &target)
{
    return updateByIds(m_conn, QStringLiteral("UPDATE Log SET Soba = ? WHERE id IN"), {target}, ids);
}

std::optional<Money> CallLog::cabinTotal(const QString &extension, bool openShiftOnly)
{
    // The open-shift variant adds only the smena IS NULL test; both count charged cabin calls of
    // the extension alone.
    auto q = m_conn.prepare(openShiftOnly ? QStringLiteral("SELECT SUM(Cena) FROM Log WHERE smena IS NULL AND "
                                                           "Govornica = 1 AND naplaceno = 1 AND Lokal = ?")
                                          : QStringLiteral("SELECT SUM(Cena) FROM Log WHERE Govornica = 1 AND "
                                                           "naplaceno = 1 AND Lokal = ?"));
    q.bind(1, extension);
    return optionalMoney(q);
}

// Only charged calls still without a shift are stamped. A second call with another number
// therefore takes only calls charged since the first.
int CallLog::assignShift(int number)
{
    return m_conn.prepare(QStringLiteral("UPDATE Log SET smena = ? WHERE smena IS NULL AND naplaceno <> 0"))
        .bind(1, number)
        .run();
}

QList<CallLog::ShiftGroup> CallLog::shiftDetail(int number)
{
    // The dialect wraps Impuls in a text-to-number conversion so SUM works on the stored texts.
    // The real sum is rounded to the nearest whole pulse, so 2.4 and 3.3 give 5.7 and then 6; a
    // NULL sum gives 0.
    auto q = m_conn.prepare(QStringLiteral("SELECT Soba, Lokal, SUM(Cena), SUM(%1) FROM Log WHERE smena = ? "
                                           "GROUP BY Soba, Lokal ORDER BY Soba, Lokal")
                                .arg(db::Dialect::val(QStringLiteral("Impuls"))));
    q.bind(1, number);
    QList<ShiftGroup> out;
    while (q.next())
        out.append({q.text(0), q.text(1), q.money(2), q.isNull(3) ? 0 : qint64(std::llround(q.real(3)))});
    return out;
}

CallLog::Totals CallLog::totals()
{
    // A charged call is naplaceno = 1; the charged sum is counted directly
    // rather than through a sign trick of one engine.
    auto &q = m_conn.cached(QStringLiteral("SELECT SUM(CASE WHEN naplaceno <> 0 THEN Cena ELSE 0 END) AS naplaceni, "
                                           "SUM(Cena) AS utroseno FROM Log"));
    // Each sum stays unset when it is NULL, as for an empty table.
    q.reset();
    Totals t;
    if (q.next()) {
        if (!q.isNull(0))
            t.charged = q.money(0);
        if (!q.isNull(1))
            t.spent = q.money(1);
    }
    q.reset();
    return t;
}

std::optional<qint64> CallLog::lastSentId()
{
    // MAX is NULL when no call has been sent, which maps to nothing.
    auto q = m_conn.prepare(QStringLiteral("SELECT max(ID) FROM Log WHERE ZapisPoslat = 1"));
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.integer(0);
}

QList<qint64> CallLog::unsentIds(std::optional<qint64> after)
{
    // With `after`, only keys above it are taken. Both variants require ZapisPoslat = 0 and
    // Govornica = 0, so rows with NULL in either column match neither.
    auto q = after ? m_conn.prepare(QStringLiteral("SELECT ID FROM Log WHERE ID > ? AND ZapisPoslat = 0 AND Govornica = 0"))
                   : m_conn.prepare(
                         QStringLiteral("SELECT ID FROM Log WHERE ZapisPoslat = 0 AND Govornica = 0 ORDER BY ID"));
    if (after)
        q.bind(1, *after);
    QList<qint64> ids;
    while (q.next())
        ids.append(q.integer(0));
    return ids;
}

// The ZapisPoslat = 0 guard lets the row change only once. A repeated claim, another caller's
// later claim, or an unknown key changes no row and returns false.
bool CallLog::claimForBilling(qint64 id)
{
    return m_conn.prepare(QStringLiteral("UPDATE Log SET ZapisPoslat = 1 WHERE ID = ? AND ZapisPoslat = 0"))
               .bind(1, id)
               .run() == 1;
}

CallLog::PricedCalls CallLog::unpaidPriced(const QString &room)
{
    // count(Cena) skips NULL prices, so calls without a price are left out of the count as well as
    // the sum.
    auto q = m_conn.prepare(QStringLiteral("SELECT count(Cena), SUM(Cena) FROM Log WHERE Soba = ? AND naplaceno = 0"));
    q.bind(1, room);
    PricedCalls out;
    if (q.next()) {
        out.count = q.integer(0);
        if (!q.isNull(1))
            out.total = q.money(1);
    }
    return out;
}

QList<BillingCopy> CallLog::unsentCopies(const QList<qint64> &ids)
{
    QList<BillingCopy> copies;
    for (const db::IdSlice &slice : db::idSlices(ids)) {
        auto q = m_conn.prepare(QStringLiteral("SELECT Datum, Impuls, Cena, Soba, Broj, Trajanje, ID FROM Log "
                                               "WHERE ID IN (%1) AND ZapisPoslat = 0 ORDER BY ID")
                                    .arg(slice.places));
        q.bindAll(slice.ids);
        while (q.next()) {
            const QDateTime when = q.dateTime(0);
            copies.append(BillingCopy{when.date(), when.time().toString(QStringLiteral("HH:mm:ss")),
                                      qint64(q.text(1).toDouble()), q.money(2), q.text(3), q.text(4), q.text(5),
                                      q.integer(6)});
        }
    }
    return copies;
}

qint64 CallLog::countBefore(const QDateTime &before, bool unpaidOnly)
{
    // COALESCE counts a NULL naplaceno as unpaid; `before` is exclusive in both variants.
    auto q = m_conn.prepare(unpaidOnly
                                ? QStringLiteral("SELECT COUNT(*) FROM Log WHERE Datum < ? AND COALESCE(naplaceno, 0) = 0")
                                : QStringLiteral("SELECT COUNT(*) FROM Log WHERE Datum < ?"));
    q.bind(1, before);
    return q.next() ? q.integer(0) : 0;
}

std::optional<Money> CallLog::unpaidTotalBefore(const QDateTime &before)
{
    auto q = m_conn.prepare(QStringLiteral("SELECT sum(Cena) FROM Log WHERE COALESCE(naplaceno, 0) = 0 AND Datum < ?"));
    q.bind(1, before);
    return optionalMoney(q);
}

// Deletes paid and unpaid calls alike, strictly before `before`, and returns how many rows went.
int CallLog::deleteBefore(const QDateTime &before)
{
    auto del = m_conn.prepare(QStringLiteral("DELETE FROM Log WHERE Datum < ?"));
    del.bind(1, before);
    return del.run();
}

} // namespace velmora
