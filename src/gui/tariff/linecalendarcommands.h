#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The menu commands of the outside lines ("PTT linije", `mnudirektne`),
// the calendar (`MnuKalendar`) and the off-peak periods (`MnuSaobracaj`).
void registerLineCalendarCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
