#pragma once

#include "core/reports/outgoingreportfilter.h"

#include <QString>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

struct OutgoingReportLists;

// What a print button of the outgoing call report asks for.
struct OutgoingPrintRequest
{
    bool detail = false;   // CmdPrintDetail / CmdSeeDetail
    QString detailSortKey; // "", "BiraniBroj", "Cena" or "Trajanje"
    bool earlierData = false;
    QString reportSum; // Startup/ReportSum
};

// What the report engine is started with.
struct OutgoingPrintJob
{
    QString templateName; // file name in the template folder
    QString title;
    QString note;   // as written to Vlasnik.Napomena
    int marked = 0; // calls marked in Log.stampa
};

// The template: detailed "log" + sort key, summary "logAccount" (ReportSum
// "Account") or "log1"; "Backup" before ".rpt" for earlier data.
QString outgoingTemplateName(const OutgoingPrintRequest &request);

// The report title (without interface texts): extension, line number and
// account holder when chosen, the period, "   BACKUP" for earlier data and
// "  ..." when numbers are picked out or excluded.
QString outgoingReportTitle(const OutgoingReportFilter &filter, const OutgoingReportLists &lists, bool earlierData);

// The note printed on the report: the working hours when not both kinds are
// asked for, and the picked-out prefixes.
QString outgoingReportNote(const OutgoingReportFilter &filter);

// PeparePrint: clears every mark of Log and the note, marks the calls of the
// filter on any line, registered in Direktne or not, in the asked working
// hours, and writes the note to Vlasnik.Napomena.  A step that fails is
// reported (log, optional box) and the next one still runs.
OutgoingPrintJob PeparePrint(db::Connection &conn, const OutgoingReportFilter &filter,
                             const OutgoingPrintRequest &request, const OutgoingReportLists &lists);

} // namespace velmora::reports
