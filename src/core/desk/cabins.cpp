/*
 * Keeps one in-memory row per cabin extension, holding its totals and the open calls mirrored from
 * the Temp table. load builds up to MaxCabins rows. charge inserts a Temp row and updates the row
 * at once, and a zero-delay confirmCharges later re-reads the charged cabins from Temp.
 * chargeAndClear marks the open calls paid, and transferToRoom moves them to a room. Both update
 * Log in id batches and delete the cabin's Temp rows in one transaction, then clear the row and
 * emit rowChanged. After a transfer, the unsent copies go to the billing callback.
 */
#include "core/desk/cabins.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"

#include <QTimer>

#include <utility>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmMain");

void reportDbFault(const QString &routine, const std::exception &e)
{
    // Exceptions other than db::DbError are reported with code 0 and their what() text.
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    ReportError(Window, routine, dbError ? dbError->code() : 0, QString::fromUtf8(e.what()));
}

} // namespace

Cabins::Cabins(db::Connection &db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("Cabins"));
    // Kept as a callable; it gives today's date by default and sets the paid-on date.
    m_today = [] { return QDate::currentDate(); };
}

void Cabins::load(const QList<Cabin> &table)
{
    m_rows.clear();
    try {
        // The Temp.Log width is read once per load and used to cut the list lines that charge
        // stores.
        m_tempLogWidth = m_db.declaredWidth(QStringLiteral("Temp"), QStringLiteral("Log"));
        for (const Cabin &cabin : table) {
            // Cabins beyond MaxCabins are ignored.
            if (m_rows.size() == MaxCabins)
                break;
            CabinRow row;
            row.extension = cabin.extension;
            readTotals(row);
            readOpenCalls(row);
            m_rows.append(row);
        }
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function Startup Govornice"), e.code(), e.message());
    }
    emit loaded(count());
    for (int i = 0; i < count(); ++i)
        emit rowChanged(i);
}

void Cabins::readTotals(CabinRow &row)
{
    CallLog log(m_db);
    // A cabin with no calls gets zero. The flag selects the shift total over the overall one.
    row.total = log.cabinTotal(row.extension, false).value_or(Money());
    row.shift = log.cabinTotal(row.extension, true).value_or(Money());
}

void Cabins::readOpenCalls(CabinRow &row)
{
    row.calls.clear();
    row.open = Money();
    auto q = m_db.prepare(QStringLiteral("SELECT Suma, Log FROM Temp WHERE Lokal = ? ORDER BY rowid"));
    q.bind(1, row.extension);
    while (q.next()) {
        // A NULL Suma adds nothing, but its line is still listed.
        if (!q.isNull(0))
            row.open += q.money(0);
        row.calls.append(q.text(1));
    }
    // After a reload the list shows its first entry.
    row.shownCall = row.calls.isEmpty() ? -1 : 0;
}

QString Cabins::toolTip(int cabin) const
{
    return MessageOr(43, QStringLiteral("Lokal")) + u' ' + m_rows.at(cabin).extension;
}

void Cabins::charge(const CabinCharge &call)
{
    if (call.cabin < 0 || call.cabin >= count())
        return;
    CabinRow &row = m_rows[call.cabin];
    // Temp stores the cut line while memory keeps the full one. When a line is longer than the
    // column, confirmCharges therefore sees a difference and takes the stored text.
    const QString line = m_tempLogWidth > 0 ? call.listLine.left(m_tempLogWidth) : call.listLine;
    m_db.prepare(QStringLiteral("INSERT INTO Temp (Lokal, Suma, Log, ZapisId) VALUES (?, ?, ?, ?)"))
        .bind(1, row.extension)
        .bind(2, call.price)
        .bind(3, line)
        .bind(4, call.logId)
        .run();
    row.open += call.price;
    row.calls.append(call.listLine);
    row.shownCall = int(row.calls.size()) - 1;
    emit rowChanged(call.cabin);
    // Only the first charge since the last confirm schedules one; later charges just join the set.
    if (m_charged.isEmpty())
        QTimer::singleShot(0, this, &Cabins::confirmCharges);
    m_charged.insert(call.cabin);
}

void Cabins::confirmCharges()
{
    // The set is emptied before the loop, so a charge made meanwhile schedules a new confirm.
    const QSet<int> charged = std::exchange(m_charged, {});
    try {
        for (int cabin : charged) {
            CabinRow stored = m_rows.at(cabin);
            readOpenCalls(stored);
            CabinRow &row = m_rows[cabin];
            if (stored.calls == row.calls && stored.open == row.open)
                continue;
            // After a change, the newest call is shown.
            stored.shownCall = int(stored.calls.size()) - 1;
            row = stored;
            emit rowChanged(cabin);
        }
    } catch (const db::DbError &e) {
        ReportError(Window, QStringLiteral("OsveziGovornice"), e.code(), e.message());
    }
}

QList<QList<qint64>> Cabins::idBatches(const QList<qint64> &ids, int size)
{
    QList<QList<qint64>> batches;
    // With size 2, five ids give batches of 2, 2 and 1.
    for (qsizetype i = 0; i < ids.size(); i += size)
        batches.append(ids.mid(i, size));
    return batches;
}

Cabins::OpenCalls Cabins::openCalls(const QString &extension)
{
    OpenCalls open;
    auto q = m_db.prepare(QStringLiteral("SELECT ZapisId FROM Temp WHERE Lokal = ? ORDER BY rowid"));
    q.bind(1, extension);
    while (q.next()) {
        // rows counts every Temp row, but ids keeps only the non-zero ZapisId values, so rows can
        // exceed ids.size().
        ++open.rows;
        // A call without a Log row (an excepted extension) has nothing to mark.
        if (!q.isNull(0) && q.integer(0) != 0)
            open.ids.append(q.integer(0));
    }
    return open;
}

QList<int> Cabins::updateBatches(const QList<qint64> &ids, const QString &assignments, const QVariantList &values)
{
    QList<int> sizes;
    for (const QList<qint64> &batch : idBatches(ids)) {
        QStringList marks(batch.size(), QStringLiteral("?"));
        // There is one placeholder per id, and the values are bound before the ids. For example,
        // "Soba = ?" with 3 ids gives "UPDATE Log SET Soba = ? WHERE ID IN (?,?,?)", bound as the
        // room followed by the three ids.
        auto q = m_db.prepare(QStringLiteral("UPDATE Log SET %1 WHERE ID IN (%2)").arg(assignments, marks.join(u',')));
        QVariantList bound = values;
        for (qint64 id : batch)
            bound.append(id);
        q.bindAll(bound);
        q.run();
        // The list records batch sizes, not the number of rows the database changed.
        sizes.append(int(batch.size()));
    }
    return sizes;
}

void Cabins::clearRow(int cabin)
{
    CabinRow &row = m_rows[cabin];
    row.calls.clear();
    row.shownCall = -1;
    row.open = Money();
}

QList<int> Cabins::chargeAndClear(int cabin)
{
    // A cabin with nothing open returns an empty list and touches nothing.
    if (cabin < 0 || cabin >= count() || m_rows.at(cabin).open.isZero())
        return {};
    CabinRow &row = m_rows[cabin];
    QList<int> batches;
    try {
        db::Transaction charge(m_db);
        // The paid-on value is the date at midnight.
        const QDateTime paidOn(m_today(), QTime(0, 0));
        batches = updateBatches(openCalls(row.extension).ids,
                                QStringLiteral("naplaceno = 1, naplata = ?, Govornica = 1"), {paidOn});
        m_db.prepare(QStringLiteral("DELETE FROM Temp WHERE Lokal = ?")).bind(1, row.extension).run();
        charge.commit();
    } catch (const std::exception &e) {
        reportDbFault(QStringLiteral("CmdReset_Click"), e);
        return {};
    }
    // The row is cleared only after the commit; on a failure it keeps its calls.
    clearRow(cabin);
    // Read back rather than added up: another desk may have charged some of
    // these calls already.
    try {
        readTotals(row);
    } catch (const db::DbError &e) {
        reportDbFault(QStringLiteral("CmdReset_Click"), e);
    }
    emit rowChanged(cabin);
    return batches;
}

QString Cabins::transferQuestion(int cabin) const
{
    const CabinRow &row = m_rows.at(cabin);
    const QString crlf = QStringLiteral("\r\n");
    return MessageOr(202, QStringLiteral("Telefonskih poziva")) + QStringLiteral(": ") +
           QString::number(row.calls.size()) + crlf + MessageOr(47, QStringLiteral("Cena")) + QStringLiteral(": ") +
           row.open.toString() + crlf + crlf + crlf +
           MessageOr(203, QStringLiteral("Unesite broj sobe na koju prebacujete racun"));
}

QString Cabins::transferMessage(const QString &room, int calls)
{
    const QString seven = MessageText(7);
    if (!seven.isEmpty())
        return seven + u' ' + room + u' ' + MessageText(8) + u' ' + QString::number(calls) + u' ' + MessageText(9);
    return QStringLiteral("Na racun sobe ") + room + QStringLiteral(" je prebaceno ") + QString::number(calls) +
           QStringLiteral(" poziva");
}

Cabins::Transfer Cabins::transferToRoom(int cabin, const QString &room)
{
    Transfer result;
    const QString soba = room.trimmed();
    // Needs a non-blank room and a positive open total.
    if (cabin < 0 || cabin >= count() || soba.isEmpty() || m_rows.at(cabin).open <= Money())
        return result;
    CabinRow &row = m_rows[cabin];
    QList<BillingCopy> copies;
    try {
        db::Transaction transfer(m_db);
        const OpenCalls open = openCalls(row.extension);
        const QList<qint64> &ids = open.ids;
        // The count includes Temp rows that have no Log id.
        result.calls = open.rows;
        result.batches = updateBatches(ids, QStringLiteral("Soba = ?"), {soba});
        m_db.prepare(QStringLiteral("DELETE FROM Temp WHERE Lokal = ?")).bind(1, row.extension).run();
        // Copies are read before the commit and handed over only after it.
        if (m_billingLink)
            copies = unsentCopies(ids);
        transfer.commit();
    } catch (const std::exception &e) {
        reportDbFault(QStringLiteral("LblCena_DblClick"), e);
        return result;
    }
    result.done = true;
    clearRow(cabin);
    emit rowChanged(cabin);
    // Cabin calls reach the billing system only once they belong to a room.
    for (const BillingCopy &copy : copies)
        m_billingLink(copy);
    return result;
}

QList<BillingCopy> Cabins::unsentCopies(const QList<qint64> &ids)
{
    QList<BillingCopy> copies;
    CallLog log(m_db);
    // Batching keeps each IN list to the batch size.
    for (const QList<qint64> &batch : idBatches(ids))
        copies += log.unsentCopies(batch);
    return copies;
}

void Cabins::OsveziGovornice()
{
    try {
        for (int i = 0; i < count(); ++i) {
            // readOpenCalls resets shownCall to the first entry, so an unchanged row gets its
            // earlier selection back.
            const CabinRow before = m_rows.at(i);
            readOpenCalls(m_rows[i]);
            CabinRow &after = m_rows[i];
            if (after.calls == before.calls && after.open == before.open)
                after.shownCall = before.shownCall; // nothing new: the row stays as it is
            else
                emit rowChanged(i);
        }
    } catch (const db::DbError &e) {
        // This fault is shown to the user rather than logged.
        ShowMessage(e.message() + u' ' + QString::number(e.code()));
    }
}

void Cabins::resetShiftTotals()
{
    // Only the in-memory shift totals are zeroed; nothing is written to the database.
    for (int i = 0; i < count(); ++i) {
        m_rows[i].shift = Money();
        emit rowChanged(i);
    }
}

} // namespace velmora
