#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The menu commands of the outside lines ("PTT linije", `mnudirektne`),
// the calendar (`MnuKalendar`) and the off-peak periods (`MnuSaobracaj`).
void registerLineCalendarCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
