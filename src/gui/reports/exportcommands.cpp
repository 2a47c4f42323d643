#include "reports/exportcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmexport.h"
#include "reports/occupancywindow.h"

namespace velmora {

void registerExportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuExport"), singleWindow([main]() -> QWidget * {
                     return new FrmExport(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                          main);
                 }));
    commands.add(QStringLiteral("MnuBusy"), singleWindow([main]() -> QWidget * {
                     return makeFrmIntervalBusy(earlierdata::reportDatabasePath(),
                                                db::CallDatabase::configuredPassword(), main);
                 }));
    commands.add(QStringLiteral("MnuStatistikaLinija"), singleWindow([main]() -> QWidget * {
                     return makeFrmIntervalCOLine(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), main);
                 }));
}

} // namespace velmora
