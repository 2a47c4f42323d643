#include "gui/foundation/windowcommands.h"

#include "gui/alarms/alarmcommands.h"
#include "gui/desk/cabinbinding.h"
#include "gui/desk/maintenancecommands.h"
#include "gui/desk/operatorbinding.h"
#include "gui/desk/roomcommands.h"
#include "gui/desk/shiftcommands.h"
#include "gui/reports/exportcommands.h"
#include "gui/reports/groupreportcommands.h"
#include "gui/reports/reportcommands.h"
#include "gui/tariff/linecalendarcommands.h"
#include "gui/tariff/pricelistcommands.h"
#include "gui/tariff/repricingcommands.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace velmora {

void bringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

WindowCommands::Command singleWindow(std::function<QWidget *()> make)
{
    auto window = std::make_shared<QPointer<QWidget>>();
    return [window, make = std::move(make)] {
        if (!*window)
            *window = make();
        bringForward(*window);
    };
}

void WindowCommands::add(const QString &itemName, Command command)
{
    if (command)
        m_commands.insert(itemName, std::move(command));
    else
        m_commands.remove(itemName);
    emit changed();
}

bool WindowCommands::run(const QString &itemName) const
{
    const auto it = m_commands.constFind(itemName);
    if (it == m_commands.cend())
        return false;
    (*it)();
    return true;
}

void registerWindowCommands(WindowCommands &commands, const WindowContext &context)
{
    registerReportCommands(commands, context);
    registerExportCommands(commands, context);
    registerOperatorCommands(commands, context);
    registerCabinCommands(commands, context);
    registerShiftCommands(commands, context);
    registerRoomCommands(commands, context);
    registerPriceListCommands(commands, context);
    registerLineCalendarCommands(commands, context);
    registerRepricingCommands(commands, context);
    registerGroupReportCommands(commands, context);
    registerMaintenanceCommands(commands, context);
    registerAlarmCommands(commands, context);
}

} // namespace velmora
