#pragma once

namespace velmora {

class Application;
class CabinRows;
class FrmMain;
class NetworkInput;
class DeskActions;
struct WindowContext;

// The cabin rows on the main window: placed into its cabin area, shown
// once start-up has read cabins, and fed by the event records too (the
// record pipeline is fed by the application's start-up).
CabinRows &bindCabins(Application &app, NetworkInput &net, FrmMain &window);

// The menu command "Telefonske Govornice" (`mnugovornice`).
void registerCabinCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
