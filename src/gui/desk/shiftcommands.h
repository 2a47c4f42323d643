#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The menu command "Smena" (`mnuSmena`): the shift list FrmSmena.
void registerShiftCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
