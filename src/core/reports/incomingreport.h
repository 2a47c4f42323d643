#pragma once

#include "core/reports/listreport.h"
#include "core/reports/missedcalls.h"

#include <QString>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// The incoming report's grid: date, the line's number, extension, room,
// caller, duration, ring and transfer of the period, newest first.
ListReportDef incomingReportDef();
// Only calls on a registered outside line.
ListCondition registeredLineCondition();

// Marks the calls of the filter for the printed report (on any line) and
// writes the report's note.  Throws db::DbError.
void markIncomingForPrint(db::Connection &conn, const QList<ListFilter> &filters, const ListPeriod &period,
                          const QList<ListCondition> &conditions, const QString &note);

// The call-back list: marks for print each caller's latest call of the
// period when that call was missed, and nothing else; clears the note.
// One transaction.  Throws db::DbError.
void markCallBackList(db::Connection &conn, const ListPeriod &period, const MissedCallRule &rule);

} // namespace velmora::reports
