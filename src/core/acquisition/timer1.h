#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace velmora {

class RecordBuffer;
class Site;

// The record timer: the main periodic driver of the reading instance.  Each
// tick runs, in this order: the client's cabin refresh, the serial polling
// read, the record pipeline on a non-empty `ReceiveBuffer`, the service-mode
// end test, the billing file exchange (when `Razmena`/`Folder` is set) and
// the status refresh.  The steps are set by the application; an unset step
// is skipped, and a step that fails is reported and the tick goes on.
class Timer1 final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Timer1)

public:
    // A tick runs the record processing while `received` holds text.
    Timer1(const RecordBuffer &received, const Site &site, QObject *parent = nullptr);

    std::function<void()> OsveziGovornice; // client instance with cabin rows shown
    std::function<void()> serialPoll;      // serial input on: the polling read
    std::function<void()> ObradaRazgovora; // record pipeline
    std::function<void()> serviceModeEnd;  // service-mode end test
    std::function<void()> billingExchange; // billing link file exchange
    std::function<void()> RefreshStatus;   // status line and menu rights

    // Interval from `Startup`/`Periodocitavanja` (seconds, fractional
    // allowed, default "3").
    void loadInterval();
    void setIntervalSeconds(double seconds);
    int interval() const { return m_timer.interval(); }

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // One tick, as the timer runs it.
    void tick();

private:
    void step(const std::function<void()> &work);

    const RecordBuffer &m_received;
    const Site &m_site;
    QTimer m_timer;
};

} // namespace velmora
