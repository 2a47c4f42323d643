#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The menu command "Smena" (`mnuSmena`): the shift list FrmSmena.
void registerShiftCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
