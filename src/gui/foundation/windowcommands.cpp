/*
 * Gathers every window's command onto the main window's actions and supplies two helpers the
 * commands share. singleWindow wraps a window factory in a handler that keeps at most one live
 * window per command, and bringForward shows, raises and activates that window.
 * registerWindowCommands passes the same actions and context to each area's registration in turn.
 */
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

DeskActions::Handler singleWindow(std::function<QWidget *()> make)
{
    // The tracked pointer is on the heap and shared by every copy of the handler, so copies of one
    // command still see the same window. QPointer becomes null when that window is deleted, so the
    // next run builds a fresh one.
    auto window = std::make_shared<QPointer<QWidget>>();
    return [window, make = std::move(make)] {
        if (!*window)
            *window = make();
        bringForward(*window);
    };
}

void registerWindowCommands(DeskActions &actions, const WindowContext &context)
{
    registerReportCommands(actions, context);
    registerExportCommands(actions, context);
    registerOperatorCommands(actions, context);
    registerCabinCommands(actions, context);
    registerShiftCommands(actions, context);
    registerRoomCommands(actions, context);
    registerPriceListCommands(actions, context);
    registerLineCalendarCommands(actions, context);
    registerRepricingCommands(actions, context);
    registerGroupReportCommands(actions, context);
    registerMaintenanceCommands(actions, context);
    registerAlarmCommands(actions, context);
}

} // namespace velmora
