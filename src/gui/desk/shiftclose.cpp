/*
 * Closes the open shift. closeShift reads the open shift, asks the operator, closes it under the
 * operator's name, resets the cabins' shift amounts, runs the shift report and may empty the
 * operator session. closeShiftInteractive fills ShiftCloseContext from the running Application,
 * with the report going to a preview. An early return leaves outcome.closed false. A database
 * error is reported through ReportError, and a missing or already closed shift gets a message.
 */
#include "gui/desk/shiftclose.h"

#include "core/app/application.h"
#include "core/db/database.h"
#include "core/desk/operators.h"
#include "core/desk/shifts.h"
#include "core/foundation/errors.h"
#include "core/foundation/operatorsession.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/waitcursor.h"

#include <QApplication>
#include <QFileInfo>

namespace velmora {

namespace {

// The routine name under which every error in this file is reported.
const QString Routine = QStringLiteral("CmdResetSmena_Click");

} // namespace

ShiftCloseOutcome closeShift(ShiftCloseContext &context, QWidget *parent)
{
    ShiftCloseOutcome outcome;
    Shifts shifts(context.conn);
    std::optional<OpenShift> open;
    try {
        // When no shift is open, the result is an empty optional, which the user is told about
        // below.
        open = shifts.openShift();
    } catch (const db::DbError &e) {
        ReportError(QStringLiteral("FrmMain"), Routine, e.code(), e.message());
        return outcome;
    }
    if (!open) {
        ReportFaultUnder(messageCaption(), QStringLiteral("FrmMain ") + Routine, QStringLiteral("no open shift"),
                         QStringLiteral("Nema otvorene smene."));
        return outcome;
    }
    if (!askPlainQuestion(parent, messageCaption(), shiftCloseQuestion(*open)))
        return outcome;

    // The wait cursor lasts until the function returns, so it covers both the close and the
    // report.
    WaitCursor wait;
    const QString operatorName = context.session.name();
    std::optional<ClosedShift> closed;
    try {
        // An empty result means the shift was no longer open when the close ran, and it is
        // reported as closed elsewhere.
        closed = shifts.close(*open, operatorName);
    } catch (const db::DbError &e) {
        ReportError(QStringLiteral("FrmMain"), Routine, e.code(), e.message());
        return outcome;
    }
    if (!closed) {
        ReportFaultUnder(messageCaption(), QStringLiteral("FrmMain ") + Routine,
                         QStringLiteral("shift closed elsewhere"),
                         QStringLiteral("Smena je u međuvremenu zaključena."));
        return outcome;
    }
    outcome.closed = true;
    outcome.number = closed->number;

    // An empty std::function is skipped.
    if (context.resetCabinShiftAmounts)
        context.resetCabinShiftAmounts();

    // Templates are installed into the template folder before smena.rpt is read from it.
    reports::installDefaultTemplates(context.templateFolder, context.applicationFolder);
    reports::ReportData data(context.databasePath, context.key);
    reports::ReportEngine engine(parent);
    // A report failure does not undo the close: closed stays true, and the engine's error text is
    // returned in the outcome.
    outcome.reportError = engine.start(reports::templatePath(context.templateFolder, QStringLiteral("smena.rpt")),
                                       shiftCloseReportTitle(operatorName, closed->start, closed->end), data,
                                       context.destination, context.pdfFile);
    outcome.preview = engine.preview();

    // Anybody but Supervisor hands the desk over: the status refresh asks
    // for the next login.  The report on screen is the closing operator's:
    // the login comes once it is closed, not over it.
    if (operatorName != SupervisorName) {
        OperatorSession &session = context.session;
        // The session is emptied only while the closing operator is still the one logged in, so a
        // different login made during the preview is left alone. The session's rights are kept.
        const auto handOver = [&session, operatorName] {
            if (session.name() == operatorName)
                session.set(QString(), session.rights());
        };
        // With a preview, the handover waits for its destruction. The session is the connection's
        // context object, so the handler is dropped if the session is destroyed first.
        if (outcome.preview)
            QObject::connect(outcome.preview, &QObject::destroyed, &session, handOver);
        else
            handOver();
    }
    return outcome;
}

ShiftCloseOutcome closeShiftInteractive(Application &app, QWidget *parent, std::function<void()> resetCabinShiftAmounts)
{
    // The database's folder serves as the template folder, and the site's folder as the
    // application folder.
    const QString path = app.database().path();
    ShiftCloseContext context{*app.mainConnection(),
                              app.operatorSession(),
                              path,
                              db::CallDatabase::configuredPassword(),
                              QFileInfo(path).absolutePath(),
                              app.site().folder(),
                              std::move(resetCabinShiftAmounts),
                              reports::ReportDestination::Preview,
                              QString()};
    return closeShift(context, parent);
}

} // namespace velmora
