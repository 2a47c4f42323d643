#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The menu commands of the data export and the line and extension
// occupancy windows.
void registerExportCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
