#pragma once

#include "core/foundation/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

namespace db {
class Connection;
}

// The open shift as the close question shows it: the row of table smena
// and the number it gets when it closes.
struct OpenShift
{
    qint64 row = 0; // the row of smena, as read
    int number = 0; // 1 + the largest number so far
    QDateTime start;
};

// A shift just closed: what its report needs.
struct ClosedShift
{
    int number = 0;
    QDateTime start;
    QDateTime end;
    QString user;
    int assignedCalls = 0; // paid calls that entered the shift at its close
};

// One line of the shift list: a closed shift with its paid calls' totals.
struct ShiftTotal
{
    int number = 0;
    QString user;
    QDateTime start;
    QDateTime end;
    Money price;
    qint64 pulses = 0;
};

// The calls of one shift, per room and extension.
struct ShiftDetailRow
{
    QString room;
    QString extension;
    Money price;
    qint64 pulses = 0;
};

// The desk's shifts (table smena).  There is always one open shift; closing
// it numbers it, stamps its end and operator, gives every paid call that no
// shift holds yet to it, marks those calls for the shift report and opens
// the next shift.  A call paid later goes to the shift open at that later
// close.  Every value is bound; database errors are thrown (DbError).
class Shifts final
{
public:
    explicit Shifts(db::Connection &conn) : m_conn(conn) {}

    // The open shift (the latest when start-up left more than one), or
    // nothing when there is none.
    std::optional<OpenShift> openShift() const;

    // Closes the shift read by openShift() in one transaction, so a
    // failure at any step leaves the shift open and every call as it was.
    // Nothing when that shift is no longer open (closed by another copy of
    // the program meanwhile).
    std::optional<ClosedShift> close(const OpenShift &shift, const QString &operatorName,
                                     const QDateTime &now = QDateTime::currentDateTime());

    // Closed shifts with at least one paid call, the latest first.
    QList<ShiftTotal> closedWithPaidCalls() const;
    // The calls of shift `number` summed per room and extension.
    QList<ShiftDetailRow> detail(int number) const;
    // Marks the paid calls of shift `number` as the rows of the next report
    // (every other mark and the report note cleared).  Returns the count.
    int markForPrint(int number);

private:
    int markInTransaction(int number);

    db::Connection &m_conn;
};

// "dd.MM.yyyy HH:mm", as the shift list and the report title show a time.
QString shiftTimeText(const QDateTime &time);

// The question before a close ("Zaključuje se smena broj ..."), from the
// interface texts when they are in use.
QString shiftCloseQuestion(const OpenShift &shift);
// Title of the report printed at a close.
QString shiftCloseReportTitle(const QString &operatorName, const QDateTime &start, const QDateTime &end);
// Titles of a shift printed again from the shift list: the preview says
// "Trajanje Smene", the printer does not.
QString shiftListReportTitle(const ShiftTotal &shift, bool preview);

} // namespace velmora
