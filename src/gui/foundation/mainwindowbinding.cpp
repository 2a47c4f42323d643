/*
 * Connects the running instance to its main window and gives the window its host. bindMainWindow
 * hands the window to one helper after another: record notices and the layout dialog, housekeeping
 * totals and logo, the start-up window steps, operators, the database-key notice and the cabin
 * rows, and last the menu commands. ApplicationDeskHost keeps references to the Application and
 * NetworkInput and answers each host request by forwarding it to them. Most connections use the
 * window as context object, so they end when it is destroyed; calling bindMainWindow twice for one
 * window would connect most signals twice.
 */
#include "gui/foundation/mainwindowbinding.h"

#include "core/acquisition/seriallinereader.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/desk/billinglink.h"
#include "core/desk/cabins.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"
#include "gui/desk/cabinbinding.h"
#include "gui/desk/cabinrows.h"
#include "gui/desk/operatorbinding.h"
#include "gui/desk/shiftclose.h"
#include "gui/foundation/databasekeynotice.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/plaintext.h"
#include "gui/foundation/windowcommands.h"

namespace velmora {

namespace {

void bindRecords(Application &app, NetworkInput &net, FrmMain &w)
{
    QObject::connect(&app, &Application::notice, &w, &FrmMain::setNotice);
    QObject::connect(&app, &Application::statusText, &w, &FrmMain::showRecord);
    // The pipeline and the network event records both drive the same log label, so it shows
    // whichever of them changed last.
    QObject::connect(app.pipeline(), &RecordPipeline::lblLogChanged, &w, &FrmMain::showLblLog);
    QObject::connect(&net.events(), &EventRecords::lblLogChanged, &w, &FrmMain::showLblLog);
    // The int that statusHold carries is dropped; the window only holds its status.
    QObject::connect(app.pipeline(), &RecordPipeline::statusHold, &w, [&w](int) { w.holdStatus(); });
    // One lambda serves both sources; the menu is hidden only by housekeeping's
    // unknownNumbersMenuHidden below.
    const auto showUnknown = [&w] { w.setUnknownNumbersMenuVisible(true); };
    QObject::connect(app.pipeline(), &RecordPipeline::unknownNumbersAvailable, &w, showUnknown);
    QObject::connect(&net.events(), &EventRecords::unknownNumbersAvailable, &w, showUnknown);

    // Layout: the picture that says it is missing, the gesture that forgets
    // it, and the dialog the next record opens.
    RecordLayoutState &layout = app.layoutState();
    QObject::connect(&layout, &RecordLayoutState::parametersMissingChanged, &w, &FrmMain::setImageParametriVisible);
    QObject::connect(&app, &Application::layoutDialogRequested, &w, [&w] { w.openParametri(); });
    // Closing the parameters window lets the application resume processing; this connection has
    // the application, not the window, as context.
    QObject::connect(&w, &FrmMain::parametriClosed, &app, &Application::resumeProcessing);
}

void bindHousekeeping(NetworkInput &net, FrmMain &w)
{
    Housekeeping &hk = net.housekeeping();
    QObject::connect(&hk, &Housekeeping::totalsChanged, &w, &FrmMain::setTotals);
    QObject::connect(&hk, &Housekeeping::unknownNumbersMenuHidden, &w, [&w] { w.setUnknownNumbersMenuVisible(false); });
    QObject::connect(&hk, &Housekeeping::logoChanged, &w, &FrmMain::setLogo);
    // A click on the total makes housekeeping tick once.
    QObject::connect(&w, &FrmMain::totalClicked, &hk, &Housekeeping::tick);
}

void bindStartUpSteps(Application &app, FrmMain &w)
{
    QObject::connect(&app, &Application::windowStep, &w, [&app, &w](Application::WindowStep step) {
        // Steps not named here fall to default and do nothing in this handler.
        switch (step) {
        case Application::WindowStep::InterfaceTexts:
            w.applyInterfaceTexts();
            break;
        case Application::WindowStep::Menus:
            w.updateLogFileMenus();
            break;
        case Application::WindowStep::TrayIcon:
            w.addTrayIcon();
            break;
        case Application::WindowStep::HotelMenus:
            w.applyHotelMode(app.hotel());
            break;
        case Application::WindowStep::ReportMenus:
            w.setCallReportsVisible(app.bookIncoming(), app.bookInternal());
            break;
        case Application::WindowStep::RemoveTrayIcon:
            w.removeTrayIcon();
            break;
        default:
            break;
        }
    });
    // The billing link is made by start-up, before the menus' step.
    QObject::connect(&app, &Application::windowStep, &w, [&app, &w](Application::WindowStep step) {
        // Qt calls this handler after the switch above for the same emitted step, because it was
        // connected second.
        if (step != Application::WindowStep::Menus)
            return;
        // With no billing link nothing is connected; UniqueConnection keeps one connection if the
        // Menus step comes again.
        if (BillingLink *link = app.billingLink())
            QObject::connect(link, &BillingLink::sending, &w, &FrmMain::setBillingSending, Qt::UniqueConnection);
    });
    QObject::connect(&app, &Application::refreshStatusRequested, &w, &FrmMain::refreshStatus);
}

} // namespace

// What the status line says about the input: the socket of a reading
// instance without serial input, else the serial port.
InputDescription ApplicationDeskHost::describeInput() const
{
    InputDescription d;
    // Network input only for a reading instance with serial input off: ReadingInstance true and
    // serialInputOn false takes the socket branch, every other pair reports the serial port.
    d.network = m_app.context().ReadingInstance && !m_app.serialInputOn();
    if (d.network) {
        d.remoteHost = m_net.session().remoteHost();
        d.remotePort = m_net.session().remotePort();
        d.connected = m_net.session().isConnected();
        // The early return leaves the serial fields at their defaults, as the serial branch leaves
        // the network fields.
        return d;
    }
    // The port name and its settings are read from the startup settings, not from the open port.
    d.comPort = keys::startup::Port.text();
    d.portSettings = keys::startup::PortSettings.text();
    d.portOpen = m_app.serialReader()->isOpen();
    return d;
}

void ApplicationDeskHost::shutDown()
{
    m_app.shutDown(0);
}

bool ApplicationDeskHost::ask(QWidget *parent, const QString &question)
{
    // No caption and defaultNo false, so Enter answers Yes.
    return askPlainQuestion(parent, QString(), question);
}

void ApplicationDeskHost::setLayoutUnset(bool unset)
{
    m_app.layoutState().flags().LayoutUnset = unset;
}

void ApplicationDeskHost::requestLogin(FrmMain &window)
{
    requestOperatorLogin(m_app, window);
}

void ApplicationDeskHost::activated()
{
    // Reopens the port only if all hold: reading instance, serial input on, port closed,
    // processing not stopped, and at least one port present; with no ports nothing is tried.
    if (m_app.context().ReadingInstance && m_app.serialInputOn() && !m_app.serialReader()->isOpen() &&
        !m_app.processingStopped() && !m_app.serialReader()->availablePorts().isEmpty())
        m_app.serialReader()->open();
}

void ApplicationDeskHost::keepHousekeeping()
{
    // QTimer::start on an active timer would restart its interval, so it is started only when
    // stopped and the application runs.
    if (m_app.isRunning() && !m_app.housekeepingTimer()->isActive())
        m_app.housekeepingTimer()->start();
}

db::Connection *ApplicationDeskHost::connection()
{
    return m_app.mainConnection();
}

RecordLayoutState *ApplicationDeskHost::layoutState()
{
    return &m_app.layoutState();
}

OperatorSession *ApplicationDeskHost::operatorSession()
{
    return &m_app.operatorSession();
}

int ApplicationDeskHost::serviceStart() const
{
    return m_app.serviceStart();
}

const RunContext &ApplicationDeskHost::context() const
{
    return m_app.site().context();
}

void bindMainWindow(Application &app, NetworkInput &net, FrmMain &w)
{
    QObject::connect(&net.session(), &NetworkSession::connectionStateChanged, &w, &FrmMain::setNetworkConnected);
    bindRecords(app, net, w);
    bindHousekeeping(net, w);
    bindStartUpSteps(app, w);
    // The login while nobody is logged in, the Supervisor password notice.
    bindOperators(app, w);
    // The notice while the database still has the program's built-in key.
    bindDatabaseKeyNotice(app, w);
    // "Zaključi Smenu" on the cabin rows closes the shift; the cabins'
    // shift amounts start again at 0.
    bindCabins(app, net, w).setCloseShift([&app, &w] {
        closeShiftInteractive(app, &w, [&app] { app.cabins().resetShiftTotals(); });
    });
    // The window's commands get the application, the window and the network session to act on.
    registerWindowCommands(w.actions(), WindowContext{app, w, &net.session()});
}

} // namespace velmora
