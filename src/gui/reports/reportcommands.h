#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The report windows' menu commands.
void registerReportCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
