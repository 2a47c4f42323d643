#pragma once

namespace velmora {

class DeskActions;
struct WindowContext;

// The price-list menu commands: "Tarifne zone (TELEKOM)" (`MnuTarifne`),
// "Cenovnik (TELEKOM)" (`MnuUpdate`) and "Cenovnik ostalih provajdera"
// (`MnuPriceGateWay`).
void registerPriceListCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
