#include "reports/exportcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"
#include "reports/frmexport.h"
#include "reports/occupancywindow.h"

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

void registerExportCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("MnuExport"), single([main]() -> QWidget * {
                     return new FrmExport(earlierdata::reportDatabasePath(), db::CallDatabase::configuredPassword(),
                                          main);
                 }));
    commands.add(QStringLiteral("MnuBusy"), single([main]() -> QWidget * {
                     return makeFrmIntervalBusy(earlierdata::reportDatabasePath(),
                                                db::CallDatabase::configuredPassword(), main);
                 }));
    commands.add(QStringLiteral("MnuStatistikaLinija"), single([main]() -> QWidget * {
                     return makeFrmIntervalCOLine(earlierdata::reportDatabasePath(),
                                                  db::CallDatabase::configuredPassword(), main);
                 }));
}

} // namespace velmora
