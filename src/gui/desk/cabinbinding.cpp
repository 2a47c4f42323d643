#include "desk/cabinbinding.h"

#include "desk/application.h"
#include "desk/cabinrows.h"
#include "desk/cabins.h"
#include "desk/frmgovornice.h"
#include "desk/networkinput.h"
#include "foundation/frmmain.h"
#include "foundation/windowcommands.h"

#include <QPointer>

namespace velmora {

CabinRows &bindCabins(Application &app, NetworkInput &, FrmMain &window)
{
    Cabins &cabins = Cabins::of(app);
    auto *rows = new CabinRows(cabins, &window);
    window.setCabinRows(rows);
    QObject::connect(&cabins, &Cabins::loaded, &window, [&window](int count) { window.setCabinsShown(count > 0); });
    return *rows;
}

void registerCabinCommands(WindowCommands &commands, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    auto window = std::make_shared<QPointer<FrmGovornice>>();
    commands.add(QStringLiteral("mnugovornice"), [app, main, window] {
        if (!*window) {
            *window = new FrmGovornice(*app->mainConnection(), main);
            (*window)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*window)->show();
        (*window)->raise();
        (*window)->activateWindow();
    });
}

} // namespace velmora
