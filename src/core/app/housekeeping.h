#pragma once

#include "core/foundation/money.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmora {

namespace db {
class Connection;
}
class Site;

// The running totals and the housekeeping of a running instance: the timer
// TimerSuma (first tick 535 ms after start, then every 65.535 s) keeps the
// totals current, calls the reconnect watchdog, and every 720th tick deletes
// stale calls (BrisiZastarele), rotates the logs and changes the logo; it
// also rebuilds the outside-line tables when asked to.  Headless it runs the
// same; the window only shows what the signals carry.
class Housekeeping final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Housekeeping)

public:
    static constexpr int FirstIntervalMs = 535;
    static constexpr int IntervalMs = 65535;
    static constexpr int TicksPerCycle = 720;

    // The site gives the folder of the marker files and what the run is.
    Housekeeping(const Site &site, db::Connection &db, QObject *parent = nullptr);

    // Seams: the watchdog of the network session (called only on a reading
    // instance whose ServerTCPPort was "1" at start-up) and the rebuild of
    // the outside-line tables (COInArray).
    void setWatchdog(std::function<void()> watchdog) { m_watchdog = std::move(watchdog); }
    void setWatchdogEnabled(bool enabled) { m_watchdogEnabled = enabled; }
    void setLineRebuild(std::function<bool()> rebuild) { m_lineRebuild = std::move(rebuild); }
    // The clock of the stale-call cut-off (tests fix it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    QTimer &TimerSuma() { return m_timer; }
    // Starts the timer with its first short interval.
    void start();
    void stop() { m_timer.stop(); }

    int tickCounter() const { return m_counter; }
    // Where the count of ticks stands (tests reach the 720th tick at once).
    void setTickCounter(qint16 count) { m_counter = count; }

    // The current totals; empty when Log has no priced rows.
    std::optional<Money> utroseno() const { return m_utroseno; }
    std::optional<Money> naplaceno() const { return m_naplaceno; }
    // "#,##0.00", or empty.
    QString LblUtrosenoSuma() const;
    QString LblNaplacenoSuma() const;

    // Reads the totals (also used once by the start-up).  False on a fault.
    bool refreshTotals();
    // Stale-call deletion; returns the number of Log rows deleted.
    int BrisiZastarele();

public slots:
    // One tick; a click on a total label runs it too.
    void tick();

signals:
    void totalsChanged(const QString &utroseno, const QString &naplaceno);
    // Text for LblObavestenje (empty = clear it).
    void notice(const QString &text);
    // "Nepoznati Brojevi" is to be hidden (no unknown numbers to show).
    void unknownNumbersMenuHidden();
    // Hotel logo: the picture file to show in Image2, at the right edge.
    void logoChanged(const QString &path);

private:
    void reportTickError(int number, const QString &description);

    const Site &m_site;
    db::Connection &m_db;
    QTimer m_timer;
    qint16 m_counter = 0;
    bool m_watchdogEnabled = false;
    std::function<void()> m_watchdog;
    std::function<bool()> m_lineRebuild;
    std::function<QDateTime()> m_now;
    std::optional<Money> m_utroseno;
    std::optional<Money> m_naplaceno;
};

} // namespace velmora
