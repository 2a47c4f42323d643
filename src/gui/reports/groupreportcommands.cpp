#include "reports/groupreportcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "foundation/appfolder.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmizvestajgrupni.h"
#include "reports/frmizvestajzbirni.h"

namespace velmora {

void registerGroupReportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuIzvestajZbirni"), singleWindow([main]() -> QWidget * {
                     return new FrmIzvestajZbirni(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), AppFolder::path(), main);
                 }));
    commands.add(QStringLiteral("MnuIzvestajGrupni"), singleWindow([main]() -> QWidget * {
                     return new FrmIzvestajGrupni(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), AppFolder::path(), main);
                 }));
}

} // namespace velmora
