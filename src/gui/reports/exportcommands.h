#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The menu commands of the data export and the line and extension
// occupancy windows.
void registerExportCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
