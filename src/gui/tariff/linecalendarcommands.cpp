#include "tariff/linecalendarcommands.h"

#include "desk/application.h"
#include "foundation/frmmain.h"
#include "foundation/windowcommands.h"
#include "tariff/frmkalendar.h"
#include "tariff/frmlinije.h"
#include "tariff/frmsaobracaj.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <memory>

namespace velmora {

namespace {

// One window per command: a second click brings the open one forward.
template <typename Window> WindowCommands::Command single(std::function<Window *()> make)
{
    auto open = std::make_shared<QPointer<Window>>();
    return [open, make = std::move(make)] {
        if (!*open) {
            *open = make();
            (*open)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    };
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
