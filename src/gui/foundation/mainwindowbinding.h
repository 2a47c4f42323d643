#pragma once

#include "gui/foundation/deskhost.h"

namespace velmora {

class Application;
class FrmMain;
class NetworkInput;

// The running program as the main window's host: the input the status line
// describes, the shutdown, the layout flag, the login, the serial port
// reopened on activation, the housekeeping timer, and the run's connection,
// layout state and operator.  It lives at least as long as the window.
class ApplicationDeskHost : public DeskHost
{
public:
    ApplicationDeskHost(Application &app, NetworkInput &net) : m_app(app), m_net(net) {}

    InputDescription describeInput() const override;
    void shutDown() override;
    bool ask(QWidget *parent, const QString &question) override;
    void setLayoutUnset(bool unset) override;
    void requestLogin(FrmMain &window) override;
    void activated() override;
    void keepHousekeeping() override;
    db::Connection *connection() override;
    RecordLayoutState *layoutState() override;
    OperatorSession *operatorSession() override;
    int serviceStart() const override;
    const RunContext &context() const override;

private:
    Application &m_app;
    NetworkInput &m_net;
};

// Wires the main window to the running instance: every signal of core that
// the window shows is connected here exactly once, and the menu commands are
// registered.  Core already forwards the notices of the pipeline, the event
// records and the housekeeping through Application::notice, so the window
// takes notices from the application only.  main() and the tests both use
// it, for a window made over an `ApplicationDeskHost` of the same instance.
void bindMainWindow(Application &app, NetworkInput &net, FrmMain &window);

} // namespace velmora
