#include "gui/reports/groupreportcommands.h"

#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/runcontext.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/reports/frmizvestajgrupni.h"
#include "gui/reports/frmizvestajzbirni.h"

namespace velmora {

void registerGroupReportCommands(DeskActions &actions, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    actions.setHandler(QStringLiteral("MnuIzvestajZbirni"), singleWindow([main]() -> QWidget * {
                           return new FrmIzvestajZbirni(earlierdata::reportDatabasePath(),
                                                        db::CallDatabase::configuredPassword(), AppFolder::path(),
                                                        main);
                       }));
    actions.setHandler(QStringLiteral("MnuIzvestajGrupni"), singleWindow([main]() -> QWidget * {
                           return new FrmIzvestajGrupni(earlierdata::reportDatabasePath(),
                                                        db::CallDatabase::configuredPassword(), AppFolder::path(),
                                                        main);
                       }));
}

} // namespace velmora
