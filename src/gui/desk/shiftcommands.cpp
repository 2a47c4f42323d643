#include "desk/shiftcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "desk/frmsmena.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"

#include <QFileInfo>

namespace velmora {

void registerShiftCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("mnuSmena"), singleWindow([main]() -> QWidget * {
                     const QString path = earlierdata::reportDatabasePath();
                     return new FrmSmena(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(),
                                         main);
                 }));
}

} // namespace velmora
