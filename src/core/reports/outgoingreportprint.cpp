/*
 * Builds the print job for the outgoing call report and prepares the database for it. PeparePrint
 * first empties the note in Vlasnik, has OutgoingReportQuery mark the filter's calls, then derives
 * the template name, title and note from the request and filter and writes that note back. Each
 * database step runs through runStep, so a db::DbError is reported and the following steps still
 * run. The three text builders only read their arguments and the interface texts, never the
 * database.
 */
#include "core/reports/outgoingreportprint.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportlists.h"

namespace velmora::reports {

namespace {

// The filter value meaning "no restriction"; a field holding it is left out of the title.
const QString Any = QStringLiteral("%");

// Only db::DbError is caught and reported under the PeparePrint label; any other exception leaves
// the caller.
template <typename Step> void runStep(Step step)
{
    try {
        step();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Subroutine PeparePrint "), e.code(), e.message());
    }
}

} // namespace

QString outgoingTemplateName(const OutgoingPrintRequest &request)
{
    const QString backup = request.earlierData ? QStringLiteral("Backup") : QString();
    // For example, detail with sort key "Cena" and earlier data gives "logCenaBackup.rpt", and an
    // empty key without earlier data gives "log.rpt".
    if (request.detail)
        return QStringLiteral("log") + request.detailSortKey + backup + QStringLiteral(".rpt");
    // The comparison is exact, so any other ReportSum, empty included, selects "log1", e.g.
    // "log1Backup.rpt" for earlier data.
    const QString summary = request.reportSum == u"Account" ? QStringLiteral("logAccount") : QStringLiteral("log1");
    return summary + backup + QStringLiteral(".rpt");
}

QString outgoingReportTitle(const OutgoingReportFilter &filter, const OutgoingReportLists &lists, bool earlierData)
{
    QString title;
    // With interface texts the labels come from the message table, and the account is not shown in
    // this form.
    if (runContext().TextsAvailable) {
        if (filter.extension != Any)
            title += MessageText(43) + QStringLiteral(" :") + filter.extension;
        title += QStringLiteral("  ");
        if (filter.line != Any)
            title += MessageText(104) + lists.lineNumber(filter.line);
        title += QStringLiteral("    ") + MessageText(105) + QStringLiteral("  ") + filter.dateFrom + QStringLiteral("  ") +
                 MessageText(106) + u' ' + filter.dateTo;
        if (earlierData)
            title += QStringLiteral("   BACKUP");
        // Only a marker: the picked-out or excluded numbers themselves go into the note.
        if (!filter.dialled.isEmpty() || !filter.except.isEmpty())
            title += QStringLiteral("  ...");
        return title;
    }
    if (filter.extension != Any)
        title += QStringLiteral("Lokal: ") + filter.extension;
    if (filter.line != Any)
        title += QStringLiteral(" Linija: ") + lists.lineNumber(filter.line);
    if (filter.account != Any)
        title += QStringLiteral(" Account Name: ") + lists.accounts.SifraAccount(filter.account);
    title += QStringLiteral("    Od ") + filter.dateFrom + QStringLiteral("  Do ") + filter.dateTo;
    if (earlierData)
        title += QStringLiteral("   BACKUP");
    if (!filter.dialled.isEmpty() || !filter.except.isEmpty())
        title += QStringLiteral("  ...");
    return title;
}

QString outgoingReportNote(const OutgoingReportFilter &filter)
{
    QString note;
    // When neither kind is asked for, the condition still holds and inWorkingHours is false, so
    // the outside-hours text is chosen.
    if (!(filter.inWorkingHours && filter.outsideWorkingHours))
        note = MessageOr(535, QStringLiteral("Pozivi ostvareni")) + u' ' +
               (filter.inWorkingHours ? MessageOr(536, QStringLiteral("U Radno Vreme"))
                                      : MessageOr(537, QStringLiteral("Van Radnog vremena")));
    // Excluded numbers are not listed: with only except set, the line appears with nothing after
    // the colon.
    if (!filter.dialled.isEmpty() || !filter.except.isEmpty()) {
        if (!note.isEmpty())
            note += QStringLiteral("\r\n");
        note += MessageOr(184, QStringLiteral("Izdvojeni pozivi koji počinju sa")) + QStringLiteral(": ") + filter.dialled;
    }
    return note;
}

OutgoingPrintJob PeparePrint(db::Connection &conn, const OutgoingReportFilter &filter,
                             const OutgoingPrintRequest &request, const OutgoingReportLists &lists)
{
    OutgoingPrintJob job;
    // Clearing first means that if the final write fails, Vlasnik keeps an empty note rather than
    // the previous print's.
    runStep([&] { conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QStringLiteral("")).run(); });
    // The marks of an earlier print go and the filter's calls get theirs in
    // one pass that writes only the calls whose mark changes.  Working hours
    // are part of the condition, so no call outside them is marked and then
    // unmarked again; with neither kind asked for, no call is marked.
    runStep([&] { job.marked = OutgoingReportQuery(conn, filter).markForPrint(); });
    job.templateName = outgoingTemplateName(request);
    job.title = outgoingReportTitle(filter, lists, request.earlierData);
    job.note = outgoingReportNote(filter);
    runStep([&] { conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, job.note).run(); });
    // If marking threw, marked stays 0 while the texts are still filled in.
    return job;
}

} // namespace velmora::reports
