#include "desk/roomcommands.h"

#include "db/calldatabase.h"
#include "desk/application.h"
#include "desk/frmlokalsoba.h"
#include "desk/frmnenaplaceno.h"
#include "foundation/frmmain.h"
#include "foundation/runcontext.h"
#include "foundation/settingkeys.h"
#include "foundation/windowcommands.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace velmora {

void registerRoomCommands(WindowCommands &commands, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    // One window each: a second click brings the open one forward.
    auto rooms = std::make_shared<QPointer<FrmLokalSoba>>();
    commands.add(QStringLiteral("MnuLokalSoba"), [app, main, rooms] {
        if (!*rooms) {
            *rooms = new FrmLokalSoba(*app->mainConnection(), main);
            (*rooms)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*rooms)->show();
        (*rooms)->raise();
        (*rooms)->activateWindow();
    });
    auto unpaid = std::make_shared<QPointer<FrmNenaplaceno>>();
    commands.add(QStringLiteral("mnuduguju"), [main, unpaid] {
        if (!*unpaid) {
            const QString path = runContext().DatabasePath;
            *unpaid = new FrmNenaplaceno(path, db::CallDatabase::configuredPassword(), QFileInfo(path).absolutePath(),
                                         keys::run::EarlierData.on(), main);
            (*unpaid)->show();
        }
        (*unpaid)->raise();
        (*unpaid)->activateWindow();
    });
}

} // namespace velmora
