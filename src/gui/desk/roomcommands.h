#pragma once

#include "gui/desk/framestamparacuna.h"

namespace velmora {

class Application;
class DeskActions;
struct WindowContext;

// The room billing menu commands: "Stampanje racuna" (`mnuracun`, the bill
// frame of the main window), "Stanje na racunu" (`mnustanje`),
// "Brojevi lokala po sobama" (`MnuLokalSoba`) and "Nenaplaceni razgovori"
// (`mnuduguju`).
void registerRoomCommands(DeskActions &actions, const WindowContext &context);

// Where the run's bills and statements come from and go to: the call
// database, its folder's templates, the bill template of the settings and
// the cabins' extensions (never billed to a room).
BillFrameOptions roomBillOptions(Application &app);

} // namespace velmora
