#pragma once

#include "core/reports/repricing.h"

namespace velmora {

class Application;
class DeskActions;
struct WindowContext;

// The menu commands of the retroactive re-pricing (`MnuRetroAktivno`) and
// of the tariff package analysis (`MnuTest`, also the main window's
// Ctrl + Alt + right-click on its picture).
void registerRepricingCommands(DeskActions &actions, const WindowContext &context);

// The pipeline's pricing as it stands: its duration separators and pulse
// mode, its outside-line table and the "G1" intervals read afresh.
BookedCallPricing pipelinePricing(Application &app);

} // namespace velmora
