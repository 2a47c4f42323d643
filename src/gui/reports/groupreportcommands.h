#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The summary reports (MnuIzvestajZbirni) and the extension-group report
// (MnuIzvestajGrupni).
void registerGroupReportCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
