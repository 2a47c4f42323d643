/*
 * Binds three menu command names to handlers that each open one report window through
 * singleWindow. Each window is built on demand from the application's site, the report database
 * path for that site's context and the configured database password, with the main window as
 * parent. The lambdas capture raw pointers to the main window and the site, so both must outlive
 * the registered handlers.
 */
#include "gui/reports/exportcommands.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/frmexport.h"
#include "gui/reports/occupancywindow.h"

namespace velmora {

void registerExportCommands(DeskActions &actions, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    const Site *site = &context.app.site();
    actions.setHandler(QStringLiteral("MnuExport"), singleWindow([main, site]() -> QWidget * {
                           return new FrmExport(*site, earlierdata::reportDatabasePath(site->context()),
                                                db::CallDatabase::configuredPassword(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuBusy"), singleWindow([main, site]() -> QWidget * {
                           return makeFrmIntervalBusy(*site, earlierdata::reportDatabasePath(site->context()),
                                                      db::CallDatabase::configuredPassword(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuStatistikaLinija"), singleWindow([main, site]() -> QWidget * {
                           return makeFrmIntervalCOLine(*site, earlierdata::reportDatabasePath(site->context()),
                                                        db::CallDatabase::configuredPassword(), main);
                       }));
}

} // namespace velmora
