/*
 * Registers the handler of the mnuSmena menu command, which builds the shift list window over the
 * report database, using the database password and the folder that holds that database.
 */
#include "gui/desk/shiftcommands.h"

#include "core/app/application.h"
#include "core/db/calldatabase.h"
#include "core/desk/datamaintenance.h"
#include "gui/desk/frmsmena.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"

#include <QFileInfo>

namespace velmora {

void registerShiftCommands(DeskActions &actions, const WindowContext &context)
{
    FrmMain *main = &context.mainWindow;
    const Site *site = &context.app.site();
    // The factory reads the report database path from the site's context each time it runs, so the
    // window always opens on the current path.
    actions.setHandler(QStringLiteral("mnuSmena"), singleWindow([main, site]() -> QWidget * {
                           const QString path = earlierdata::reportDatabasePath(site->context());
                           return new FrmSmena(*site, path, db::CallDatabase::configuredPassword(),
                                               QFileInfo(path).absolutePath(), main);
                       }));
}

} // namespace velmora
