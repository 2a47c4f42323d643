#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The summary reports (MnuIzvestajZbirni) and the extension-group report
// (MnuIzvestajGrupni).
void registerGroupReportCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
