#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The report windows' menu commands.
void registerReportCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
