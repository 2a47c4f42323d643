/*
 * Runs the --report command without a window. After checking both dates it handles the outgoing
 * report: it opens the configured call database, loads the report's lists, builds the filter and
 * the print request from the command's fields, prepares the print job and has the report engine
 * write it as a PDF. With --mail-to the written file is then sent through the alarm mail settings.
 * Each failure is written to err and turned into an exit code, and runReportCommand waits for the
 * report threads before returning.
 */
#include "gui/reports/reportcommand.h"

#include "core/alarms/alarmrule.h"
#include "core/alarms/smtpsender.h"
#include "core/app/commandline.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/outgoingreportfilter.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/reportlists.h"
#include "gui/reports/outgoingreportprinting.h"
#include "gui/reports/reportjob.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace velmora {

using namespace reports;

namespace {

// The written PDF to the addresses of --mail-to, through the alarm mail
// settings.  The file stays whatever happens to the mail.
int mailReport(const ReportRequest &r, QTextStream &out, QTextStream &err)
{
    QFile file(r.pdf);
    // The file is read before anything is sent; a PDF that cannot be opened ends with 1 and no
    // mail.
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << r.pdf << " to mail it\n";
        return 1;
    }
    alarms::MailSettings settings = alarms::MailSettings::fromSettings();
    // The recipients from the command replace those of the mail settings.
    settings.recipients = alarms::splitList(r.mailTo);
    // Message 682 or its fallback, with %1 and %2 filled in by the command's dates as typed.
    const QString subject = MessageOr(682, QStringLiteral("Velmora: izveštaj od %1 do %2")).arg(r.from, r.to);
    const alarms::SendResult sent =
        alarms::sendMail(settings, settings.recipients, subject, subject,
                         {alarms::MailAttachment{QFileInfo(r.pdf).fileName(), "application/pdf", file.readAll()}});
    if (!sent.sent) {
        err << "The report was written but not mailed: " << sent.error << "\n";
        return 1;
    }
    out << "Mailed to: " << settings.recipients.join(QStringLiteral(", ")) << "\n";
    return 0;
}

int outgoingReport(const Site &site, const ReportRequest &r, QTextStream &out, QTextStream &err)
{
    ReportDatabase database;
    database.path = db::CallDatabase::configuredPath();
    database.key = db::CallDatabase::configuredPassword();
    // Templates are looked for in the folder of the database file, where installDefaultTemplates
    // puts the default ones.
    database.templateFolder = QFileInfo(database.path).absolutePath();
    db::Connection conn;
    if (conn.open(database.path, database.key) != db::OpenError::None) {
        err << "Cannot open the database " << database.path << ": " << conn.lastErrorText() << "\n";
        return 1;
    }
    const bool hotel = keys::startup::Hotel.on();
    OutgoingReportLists lists;
    try {
        // The hotel setting is passed to Startup_Load; a database error while loading ends with 1.
        lists = Startup_Load(conn, hotel);
    } catch (const db::DbError &e) {
        err << "Cannot read the report's lists: " << e.message() << "\n";
        return 1;
    }
    OutgoingReportFilter filter;
    filter.dateFrom = r.from;
    filter.dateTo = r.to;
    // A blank extension and an empty room become "%"; the extension is trimmed before use, the
    // room is not.
    filter.extension = r.extension.trimmed().isEmpty() ? QStringLiteral("%") : r.extension.trimmed();
    // Line and account are given by name on the command line and mapped to codes through the
    // loaded lists.
    filter.line = lists.lineCode(r.line);
    filter.room = r.room.isEmpty() ? QStringLiteral("%") : r.room;
    filter.account = lists.accounts.codeForName(r.account);
    filter.dialled = r.dialled;
    filter.except = r.except;

    OutgoingPrintRequest request;
    request.detail = r.detail;
    request.earlierData = site.context().EarlierData;
    request.reportSum = keys::startup::ReportSum.text();

    installDefaultTemplates(database.templateFolder, site.folder());
    ReportEngine engine;
    const OutgoingPrintJob job = PeparePrint(conn, filter, request, lists);
    // The job is written as a PDF to the path of the request; any error text from the engine ends
    // with 1.
    const QString error = startPrintJob(job, database, engine, ReportDestination::Pdf, r.pdf);
    if (!error.isEmpty()) {
        err << error << "\n";
        return 1;
    }
    out << "Written: " << r.pdf << "\n";
    // Mail is tried only after the PDF is written, and its result becomes the exit code.
    return r.mailTo.isEmpty() ? 0 : mailReport(r, out, err);
}

} // namespace

int runReportCommand(const Site &site, const ReportRequest &request, QTextStream &out, QTextStream &err)
{
    // Both dates are checked before anything is opened; a wrong one ends with 2.
    if (!IsValidTextDate(request.from) || !IsValidTextDate(request.to)) {
        err << "--from and --to take dates as DD.MM.YYYY\n";
        return 2;
    }
    if (request.name == QLatin1String("outgoing")) {
        // Only "outgoing" is known; any other name ends with 2.
        const int result = outgoingReport(site, request, out, err);
        // No event loop ends this run: the report thread is ended here,
        // before the program's objects go.
        ReportJob::waitForAll();
        return result;
    }
    err << "Unknown report " << request.name << " (known: outgoing)\n";
    return 2;
}

} // namespace velmora
