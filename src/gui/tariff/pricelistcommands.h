#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The price-list menu commands: "Tarifne zone (TELEKOM)" (`MnuTarifne`),
// "Cenovnik (TELEKOM)" (`MnuUpdate`) and "Cenovnik ostalih provajdera"
// (`MnuPriceGateWay`).
void registerPriceListCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
