#pragma once

namespace velmora {

class WindowCommands;
struct WindowContext;

// The room billing menu commands: "Brojevi lokala po sobama"
// (`MnuLokalSoba`) and "Nenaplaceni razgovori" (`mnuduguju`).
void registerRoomCommands(WindowCommands &commands, const WindowContext &context);

} // namespace velmora
