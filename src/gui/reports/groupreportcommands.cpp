#include "reports/groupreportcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "foundation/appfolder.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmizvestajgrupni.h"
#include "reports/frmizvestajzbirni.h"

#include <QPointer>

namespace velmora {

namespace {

// One window per command: a second click brings the open one forward.
template <typename Make> WindowCommands::Command single(Make make)
{
    auto window = std::make_shared<QPointer<QWidget>>();
    return [window, make] {
        if (!*window) {
            *window = make();
            (*window)->show();
        }
        (*window)->raise();
        (*window)->activateWindow();
    };
}

} // namespace

void registerGroupReportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuIzvestajZbirni"), single([main]() -> QWidget * {
                     return new FrmIzvestajZbirni(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), AppFolder::path(), main);
                 }));
    commands.add(QStringLiteral("MnuIzvestajGrupni"), single([main]() -> QWidget * {
                     return new FrmIzvestajGrupni(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), AppFolder::path(), main);
                 }));
}

} // namespace velmora
