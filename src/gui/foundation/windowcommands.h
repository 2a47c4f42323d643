#pragma once

#include "gui/foundation/deskactions.h"

#include <functional>

class QWidget;

namespace velmora {

class Application;
class FrmMain;
class NetworkSession;

// What a window needs to open: the run it belongs to and the main window
// it opens over.
struct WindowContext
{
    Application &app;
    FrmMain &mainWindow;
    // The network record input, for the windows that change its connection.
    NetworkSession *network = nullptr;
};

// Shows a window and brings it to the front.
void bringForward(QWidget *window);

// A command that keeps one window of its kind: the first run makes it with
// `make`, a later run brings the open one forward (one that was closed and
// deleted itself is made again).
DeskActions::Handler singleWindow(std::function<QWidget *()> make);

// Every window's command, registered onto the main window's action of its
// menu item.  A new window adds its registration here and nowhere else.
void registerWindowCommands(DeskActions &actions, const WindowContext &context);

} // namespace velmora
