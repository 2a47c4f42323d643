/*
 * Connects the cabins to the main window. bindCabins creates the rows widget with the window as
 * parent, hands it to the window, and shows the cabin area whenever a load reports at least one
 * cabin. registerCabinCommands installs the menu handler that opens the cabin window.
 */
#include "gui/desk/cabinbinding.h"

#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/desk/cabins.h"
#include "gui/desk/cabinrows.h"
#include "gui/desk/frmgovornice.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"

#include <QPointer>

namespace velmora {

CabinRows &bindCabins(Application &app, NetworkInput &, FrmMain &window)
{
    Cabins &cabins = app.cabins();
    auto *rows = new CabinRows(cabins, &window);
    window.setCabinRows(rows);
    QObject::connect(&cabins, &Cabins::loaded, &window, [&window](int count) { window.setCabinsShown(count > 0); });
    return *rows;
}

void registerCabinCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    // Each copy of the handler shares this pointer, so only one window is open at a time. Once it
    // closes, WA_DeleteOnClose deletes it, the QPointer becomes null, and the next command creates
    // a new window.
    auto window = std::make_shared<QPointer<FrmGovornice>>();
    actions.setHandler(QStringLiteral("mnugovornice"), [app, main, window] {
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
