#include "desk/shiftcommands.h"

#include "db/calldatabase.h"
#include "desk/datamaintenance.h"
#include "desk/frmsmena.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/windowcommands.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace velmora {

void registerShiftCommands(WindowCommands &commands, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    // One window: a second click brings the open one forward.
    auto window = std::make_shared<QPointer<FrmSmena>>();
    commands.add(QStringLiteral("mnuSmena"), [main, window] {
        if (!*window) {
            const QString path = earlierdata::reportDatabasePath();
            *window = new FrmSmena(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(), main);
            (*window)->show();
        }
        (*window)->raise();
        (*window)->activateWindow();
    });
}

} // namespace velmora
