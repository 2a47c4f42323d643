/*
 * Registers the menu commands for the outside lines, the calendar and the off-peak periods. Each
 * one builds its window on the application's main connection, parented to the main window, through
 * singleWindow. The calendar and off-peak windows open on the current date.
 */
#include "gui/tariff/linecalendarcommands.h"

#include "core/app/application.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/windowcommands.h"
#include "gui/tariff/frmkalendar.h"
#include "gui/tariff/frmlinije.h"
#include "gui/tariff/frmsaobracaj.h"

#include <QDate>

#include <functional>

namespace velmora {

namespace {

// One window per command, deleted when closed.
template <typename Window> DeskActions::Handler single(std::function<Window *()> make)
{
    // Wraps the factory so that every window it makes deletes itself on close.
    return singleWindow([make = std::move(make)] {
        Window *window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace

void registerLineCalendarCommands(DeskActions &actions, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    actions.setHandler(QStringLiteral("mnudirektne"),
                       single<FrmLinije>([app, main] { return new FrmLinije(*app->mainConnection(), main); }));
    // QDate::currentDate is read each time a window is made, not when the command is registered.
    actions.setHandler(QStringLiteral("MnuKalendar"), single<FrmKalendar>([app, main] {
                           return new FrmKalendar(*app->mainConnection(), QDate::currentDate(), main);
                       }));
    actions.setHandler(QStringLiteral("MnuSaobracaj"), single<FrmSaobracaj>([app, main] {
                           return new FrmSaobracaj(*app->mainConnection(), QDate::currentDate(), main);
                       }));
}

} // namespace velmora
