/*
 * Wires the network session, the event-record parser and the housekeeping timer into the
 * Application. The constructor links them through callbacks and signals, and install() places
 * their work into the application's start-up, shutdown and timer steps. Every callback captures
 * this, so the object must outlive the steps it installs.
 */
#include "networkinput.h"

#include "core/app/application.h"
#include "core/desk/billinglink.h"
#include "core/desk/cabins.h"
#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"

namespace velmora {

NetworkInput::NetworkInput(Application &app, QObject *parent)
    : QObject(parent), m_app(app), m_session(std::make_unique<NetworkSession>(app.received(), app.site())),
      m_events(std::make_unique<EventRecords>(*app.pipeline())),
      m_housekeeping(std::make_unique<Housekeeping>(app.site(), *app.mainConnection()))
{
    // The session calls this to parse event records after data arrives; a login confirmed by the
    // parser flows back into the session.
    m_session->setEventParser([this] { return m_events->ObradiDogadjaje(); });
    connect(m_events.get(), &EventRecords::loginConfirmed, this, [this] { m_session->setLoginConfirmed(true); });
    connect(m_events.get(), &EventRecords::notice, &m_app, &Application::notice);
    connect(m_housekeeping.get(), &Housekeeping::notice, &m_app, &Application::notice);
    m_housekeeping->setWatchdog([this] { m_session->watchdog(); });
    m_housekeeping->setLineRebuild([this] { return m_app.pipeline()->booking().COInArray(); });
    // Cabin calls of event records go to their cabin row, with or without a window.
    m_events->setCabinCharge([this](const CabinCharge &call) { m_app.cabins().charge(call); });
    // Their chargeable calls go to the billing system while its link is open.
    m_events->setBillingLink([this](const BillingCopy &call) {
        // With no open billing link, the call is dropped here.
        if (BillingLink *link = m_app.billingLink())
            link->UpisiLogExtra(call);
    });
}

NetworkInput::~NetworkInput() = default;

void NetworkInput::install()
{
    Application::Steps &steps = m_app.steps();
    steps.openNetworkInput = [this](Application &) {
        // The watchdog is enabled from ServerTcpPort as it reads when the input opens, not when
        // this object is built.
        m_housekeeping->setWatchdogEnabled(keys::startup::ServerTcpPort.on());
        m_session->open();
    };
    // Chains onto the existing closeInput: that step runs first, then the session gets FinalReadMs
    // to drain before it closes.
    steps.closeInput = [this, previous = steps.closeInput](Application &app) {
        if (previous)
            previous(app);
        m_session->drain(Application::FinalReadMs);
        m_session->close();
    };
    steps.housekeepingTick = [this](Application &) { m_housekeeping->tick(); };
    steps.deleteStaleCalls = [this](Application &) { m_housekeeping->BrisiZastarele(); };
    steps.showTotals = [this](Application &) { m_housekeeping->refreshTotals(); };
}

} // namespace velmora
