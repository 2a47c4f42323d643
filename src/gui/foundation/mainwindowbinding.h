#pragma once

namespace velmora {

class Application;
class FrmMain;
class NetworkInput;

// Wires the main window to the running instance: every signal of core that
// the window shows is connected here exactly once, and the window's seams
// (input description, layout flag, shutdown, activation) are filled.  Core
// already forwards the notices of the pipeline, the event records and the
// housekeeping through Application::notice, so the window takes notices from
// the application only.  main() and the tests both use it.
void bindMainWindow(Application &app, NetworkInput &net, FrmMain &window);

} // namespace velmora
