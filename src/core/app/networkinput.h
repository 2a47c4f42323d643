#pragma once

#include "core/acquisition/networksession.h"
#include "core/app/housekeeping.h"
#include "core/records/eventrecords.h"

#include <QObject>

#include <memory>

namespace velmora {

class Application;

// Puts the network record input and the housekeeping timer into a running
// instance: the session on TcpClient1, the event parser of "YEASTAR" fed at
// every arrival, the totals, the stale-call deletion and the watchdog on
// the housekeeping tick.  install() fills the application's steps; the
// window connects to the members' signals for its icons and labels.
class NetworkInput final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkInput)

public:
    explicit NetworkInput(Application &app, QObject *parent = nullptr);
    ~NetworkInput() override;

    // Sets openNetworkInput, closeInput (after the existing one),
    // housekeepingTick, deleteStaleCalls and showTotals.
    void install();

    NetworkSession &session() { return *m_session; }
    EventRecords &events() { return *m_events; }
    Housekeeping &housekeeping() { return *m_housekeeping; }

private:
    Application &m_app;
    std::unique_ptr<NetworkSession> m_session;
    std::unique_ptr<EventRecords> m_events;
    std::unique_ptr<Housekeeping> m_housekeeping;
};

} // namespace velmora
