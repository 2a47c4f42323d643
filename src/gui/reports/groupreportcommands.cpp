/*
 * Registers the handlers for the summary report and extension-group report menu commands. Each
 * handler builds its window from the application's site, the report database path for the site's
 * context and the configured database password, parents it to the main window, and is wrapped by
 * singleWindow.
 */
#include "gui/reports/groupreportcommands.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/frmizvestajgrupni.h"
#include "gui/reports/frmizvestajzbirni.h"

namespace velmora {

void registerGroupReportCommands(DeskActions &actions, const WindowContext &context)
{
    // The lambdas capture plain pointers to the main window and the site rather than the context
    // reference, so they depend on both outliving the registered handlers.
    FrmMain *main = &context.mainWindow;
    const Site *site = &context.app.site();
    actions.setHandler(QStringLiteral("MnuIzvestajZbirni"), singleWindow([main, site]() -> QWidget * {
                           return new FrmIzvestajZbirni(*site, earlierdata::reportDatabasePath(site->context()),
                                                        db::CallDatabase::configuredPassword(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuIzvestajGrupni"), singleWindow([main, site]() -> QWidget * {
                           return new FrmIzvestajGrupni(*site, earlierdata::reportDatabasePath(site->context()),
                                                        db::CallDatabase::configuredPassword(), main);
                       }));
}

} // namespace velmora
