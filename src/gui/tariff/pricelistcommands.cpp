/*
 * Maps the three price-list menu items to handlers that open their window on the application's
 * main connection, parented to the main window. All three share the opener template, so every
 * window type must take a connection and a parent widget.
 */
#include "gui/tariff/pricelistcommands.h"

#include "core/app/application.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/tariff/frmcenovnikgateway.h"
#include "gui/tariff/frmtarifnezone.h"
#include "gui/tariff/frmupdate.h"

namespace velmora {

namespace {

// One modeless window of a kind, deleted when closed.
template <typename Window> DeskActions::Handler opener(Application *app, FrmMain *main)
{
    // app and main are captured as raw pointers, so the Application and FrmMain must outlive every
    // handler.
    return singleWindow([app, main] {
        auto *window = new Window(*app->mainConnection(), main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace

void registerPriceListCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    actions.setHandler(QStringLiteral("MnuTarifne"), opener<FrmTarifneZone>(app, main));
    actions.setHandler(QStringLiteral("MnuUpdate"), opener<FrmUpdate>(app, main));
    actions.setHandler(QStringLiteral("MnuPriceGateWay"), opener<FrmCenovnikGateWay>(app, main));
}

} // namespace velmora
