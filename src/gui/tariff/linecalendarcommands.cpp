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
template <typename Window> WindowCommands::Command single(std::function<Window *()> make)
{
    return singleWindow([make = std::move(make)] {
        Window *window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace

void registerLineCalendarCommands(WindowCommands &commands, const WindowContext &context)
{
    Application *app = &context.app;
    FrmMain *main = &context.mainWindow;
    commands.add(QStringLiteral("mnudirektne"),
                 single<FrmLinije>([app, main] { return new FrmLinije(*app->mainConnection(), main); }));
    commands.add(QStringLiteral("MnuKalendar"), single<FrmKalendar>([app, main] {
                     return new FrmKalendar(*app->mainConnection(), QDate::currentDate(), main);
                 }));
    commands.add(QStringLiteral("MnuSaobracaj"), single<FrmSaobracaj>([app, main] {
                     return new FrmSaobracaj(*app->mainConnection(), QDate::currentDate(), main);
                 }));
}

} // namespace velmora
