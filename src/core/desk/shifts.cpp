/*
 * Reads and closes the desk's shifts in table smena, lists closed shifts with their paid calls,
 * marks a shift's calls for print, and builds the texts shown around a close. A close runs
 * openShift() for the question, then close() with that OpenShift; close() checks the row again and
 * does the update, the next shift's insert, the call assignment and the marks in one transaction.
 * markInTransaction() is shared: close() calls it inside its own transaction, and markForPrint()
 * wraps it in a new one.
 */
#include "core/desk/shifts.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/desk/printmarks.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/records/calllog.h"

#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

// A NULL sum counts as 0; any other value is rounded to the nearest whole number with halves away
// from zero, so 2.5 becomes 3.
qint64 pulsesOf(const db::Statement &q, int column)
{
    return q.isNull(column) ? 0 : std::llround(q.real(column));
}

} // namespace

std::optional<OpenShift> Shifts::openShift() const
{
    // Newest row first, so when more than one shift is open the latest is the one shown and
    // closed.
    db::Statement q = m_conn.prepare(
        QStringLiteral("SELECT rowid, datum1 FROM smena WHERE zakljucena = 0 ORDER BY rowid DESC LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    OpenShift shift;
    shift.row = q.integer(0);
    shift.start = q.dateTime(1);
    db::Statement last = m_conn.prepare(QStringLiteral("SELECT MAX(brsmena) FROM smena"));
    // MAX skips NULLs and gives NULL when no row is numbered, so the first shift gets 1; with 41
    // as the highest number, the open shift is shown as 42.
    shift.number = last.next() && !last.isNull(0) ? int(last.integer(0)) + 1 : 1;
    return shift;
}

std::optional<ClosedShift> Shifts::close(const OpenShift &shift, const QString &operatorName, const QDateTime &now)
{
    db::Transaction tx(m_conn);
    db::Statement open = m_conn.prepare(QStringLiteral("SELECT datum1 FROM smena WHERE rowid = ? AND zakljucena = 0"));
    open.bind(1, shift.row);
    // The row was closed meanwhile, so this returns before the transaction is committed.
    if (!open.next())
        return std::nullopt;

    ClosedShift closed;
    // The start comes from this fresh read, not from the OpenShift passed in.
    closed.start = open.dateTime(0);
    closed.end = now;
    closed.user = operatorName;
    // Read again inside the transaction: another copy of the program may
    // have closed a shift since the question was asked.
    db::Statement last = m_conn.prepare(QStringLiteral("SELECT MAX(brsmena) FROM smena"));
    closed.number = last.next() && !last.isNull(0) ? int(last.integer(0)) + 1 : 1;

    m_conn
        .prepare(
            QStringLiteral("UPDATE smena SET datum2 = ?, zakljucena = 1, \"user\" = ?, brsmena = ? WHERE rowid = ?"))
        .bind(1, now)
        .bind(2, operatorName)
        .bind(3, closed.number)
        .bind(4, shift.row)
        .run();
    // The next shift starts at the instant this one ends, so the count of open shifts stays as it
    // was.
    m_conn.prepare(QStringLiteral("INSERT INTO smena (datum1, zakljucena) VALUES (?, 0)")).bind(1, now).run();
    // Runs after the number is chosen, so the calls take the new shift's number.
    closed.assignedCalls = CallLog(m_conn).assignShift(closed.number);
    // Marking in the same transaction keeps the report rows in step with the assignment just made.
    markInTransaction(closed.number);
    tx.commit();
    return closed;
}

int Shifts::markForPrint(int number)
{
    db::Transaction tx(m_conn);
    const int marked = markInTransaction(number);
    tx.commit();
    return marked;
}

int Shifts::markInTransaction(int number)
{
    // Every earlier mark is cleared first, so only this shift's paid calls become the report rows;
    // the number is bound to the one placeholder.
    printmarks::clear(m_conn);
    const int marked = printmarks::mark(m_conn, QStringLiteral("Log.smena = ? AND Log.naplaceno <> 0"), {number});
    // A note left by another report does not belong on a shift's.
    m_conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QString()).run();
    return marked;
}

QList<ShiftTotal> Shifts::closedWithPaidCalls() const
{
    QList<ShiftTotal> rows;
    // The inner join with naplaceno <> 0 drops shifts that have no paid call; %1 is Log.Impuls
    // passed through db::Dialect::val before it is summed.
    db::Statement q = m_conn.prepare(
        QStringLiteral("SELECT smena.\"user\", smena.datum1, smena.datum2, smena.brsmena, SUM(Log.Cena), SUM(%1) "
                       "FROM smena INNER JOIN Log ON smena.brsmena = Log.smena WHERE Log.naplaceno <> 0 "
                       "GROUP BY smena.brsmena, smena.datum1, smena.datum2, smena.\"user\" "
                       "ORDER BY smena.brsmena DESC")
            .arg(db::Dialect::val(QStringLiteral("Log.Impuls"))));
    while (q.next()) {
        ShiftTotal t;
        t.user = q.text(0);
        t.start = q.dateTime(1);
        t.end = q.dateTime(2);
        t.number = int(q.integer(3));
        t.price = q.money(4);
        t.pulses = pulsesOf(q, 5);
        rows.append(t);
    }
    return rows;
}

QList<ShiftDetailRow> Shifts::detail(int number) const
{
    QList<ShiftDetailRow> rows;
    for (const CallLog::ShiftGroup &g : CallLog(m_conn).shiftDetail(number))
        rows.append({g.room, g.extension, g.total, g.pulses});
    return rows;
}

QString shiftTimeText(const QDateTime &time)
{
    // An invalid time, such as a missing end, gives an empty text.
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString shiftCloseQuestion(const OpenShift &shift)
{
    const QString n = QString::number(shift.number);
    const QString date = shift.start.toString(QStringLiteral("dd.MM.yyyy"));
    const QString time = shift.start.toString(QStringLiteral("HH:mm"));
    // Messages 22 to 24 come before the number, the date and the time in turn, and 25 follows
    // after three line breaks; the fixed text keeps the same order.
    if (runContext().TextsAvailable) {
        return MessageText(22) + u' ' + n + u' ' + MessageText(23) + u' ' + date + u' ' + MessageText(24) + u' ' +
               time + QStringLiteral("\r\n\r\n\r\n") + MessageText(25);
    }
    return QStringLiteral("Zaključuje se smena broj ") + n + QStringLiteral(" zapoceta ") + date +
           QStringLiteral(" u ") + time + QStringLiteral("\r\n\r\n\tDa li zelite da nastavite");
}

QString shiftCloseReportTitle(const QString &operatorName, const QDateTime &start, const QDateTime &end)
{
    // With messages the times follow the system locale's short format; without them they use the
    // fixed form of shiftTimeText().
    if (runContext().TextsAvailable) {
        const QLocale system = QLocale::system();
        return MessageText(57) + u' ' + operatorName + QStringLiteral("   ") +
               system.toString(start, QLocale::ShortFormat) + QStringLiteral(" - ") +
               system.toString(end, QLocale::ShortFormat);
    }
    return QStringLiteral("Recepcioner ") + operatorName + QStringLiteral("   Trajanje Smene: ") +
           shiftTimeText(start) + QStringLiteral(" - ") + shiftTimeText(end);
}

QString shiftListReportTitle(const ShiftTotal &shift, bool preview)
{
    const QString span = shiftTimeText(shift.start) + QStringLiteral(" - ") + shiftTimeText(shift.end);
    // With messages the preview flag makes no difference.
    if (runContext().TextsAvailable)
        return MessageText(57) + u' ' + shift.user + QStringLiteral("   ") + span;
    // Without messages only the preview gets the Trajanje Smene label; the printed title gets
    // three spaces.
    return QStringLiteral("Recepcioner ") + shift.user +
           (preview ? QStringLiteral("    Trajanje Smene: ") : QStringLiteral("   ")) + span;
}

} // namespace velmora
