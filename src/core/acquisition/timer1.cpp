/*
 * Runs the record timer's steps in a fixed order on each timeout. Each step is guarded, so one
 * step that throws cannot stop the ones after it.
 */
#include "timer1.h"

#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/recordbuffer.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <cmath>
#include <exception>

namespace velmora {

Timer1::Timer1(const RecordBuffer &received, const Site &site, QObject *parent)
    : QObject(parent), m_received(received), m_site(site)
{
    // The timer runs every 3 s until loadInterval or setIntervalSeconds sets the configured
    // period.
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &Timer1::tick);
}

void Timer1::loadInterval()
{
    setIntervalSeconds(keys::startup::ReadPeriod.number());
}

void Timer1::setIntervalSeconds(double seconds)
{
    // A zero interval would spin the event loop; the shortest period is 1 ms.
    const double ms = std::round(seconds * 1000.0);
    // The period is rounded and clamped to 1..INT_MAX ms: 2.5 s gives 2500 ms, while 0.0004 s and
    // negative values give 1 ms.
    m_timer.setInterval(ms < 1.0 ? 1 : ms > 2147483647.0 ? 2147483647 : static_cast<int>(ms));
}

void Timer1::tick()
{
    if (m_site.context().ClientInstance)
        step(OsveziGovornice);
    // The polling read runs before the buffer is tested, so records read in this tick are
    // processed in the same tick.
    step(serialPoll);
    if (!m_received.isEmpty())
        step(ObradaRazgovora);
    step(serviceModeEnd);
    if (!keys::exchange::Folder.isMissing())
        step(billingExchange);
    step(RefreshStatus);
}

// An unset step does nothing; any exception is reported under FrmMain/Timer1 and swallowed, so the
// tick goes on.
void Timer1::step(const std::function<void()> &work)
{
    if (!work)
        return;
    try {
        work();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("FrmMain"), QStringLiteral("Timer1"), 0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("FrmMain"), QStringLiteral("Timer1"), 0, QStringLiteral("Nepoznata greška"));
    }
}

} // namespace velmora
