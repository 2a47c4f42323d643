#pragma once

namespace velmora {

class FrmMain;
class DeskActions;
struct WindowContext;

namespace alarms {
class AlarmService;
}

// The menu commands of the alarms: the log ("Alarmi", `MnuAlarmi`) and the
// rules (`MnuAlarmPravila`).
void registerAlarmCommands(DeskActions &actions, const WindowContext &context);

// A raised alarm reaches the main window's notice and, while the window
// has one, the tray.
void bindAlarmNotices(alarms::AlarmService &service, FrmMain &window);

} // namespace velmora
