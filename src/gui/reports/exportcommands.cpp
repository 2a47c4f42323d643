#include "gui/reports/exportcommands.h"

#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/runcontext.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/frmexport.h"
#include "gui/reports/occupancywindow.h"

namespace velmora {

void registerExportCommands(DeskActions &actions, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    actions.setHandler(QStringLiteral("MnuExport"), singleWindow([main]() -> QWidget * {
                           return new FrmExport(earlierdata::reportDatabasePath(),
                                                db::CallDatabase::configuredPassword(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuBusy"), singleWindow([main]() -> QWidget * {
                           return makeFrmIntervalBusy(earlierdata::reportDatabasePath(),
                                                      db::CallDatabase::configuredPassword(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuStatistikaLinija"), singleWindow([main]() -> QWidget * {
                           return makeFrmIntervalCOLine(earlierdata::reportDatabasePath(),
                                                        db::CallDatabase::configuredPassword(), main);
                       }));
}

} // namespace velmora
