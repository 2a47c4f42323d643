/*
 * Runs a running instance's periodic work from one QTimer. Each tick clears the notice, refreshes
 * the call totals, and may hide the unknown-numbers menu or call the watchdog. On a server
 * instance it also advances a tick counter whose wrap runs stale-call deletion, log rotation and a
 * hotel logo change. Each piece of work runs in its own try block, so a failure is reported and
 * the later pieces still run.
 */
#include "housekeeping.h"

#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/records/calllog.h"

#include <QFile>
#include <QRandomGenerator>

namespace velmora {

namespace {

const QString kWindow = QStringLiteral("FrmMain");

} // namespace

Housekeeping::Housekeeping(const Site &site, db::Connection &db, QObject *parent)
    : QObject(parent), m_site(site), m_db(db)
{
    m_timer.setObjectName(QStringLiteral("TimerSuma"));
    m_timer.setInterval(FirstIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Housekeeping::tick);
    // This is the default clock; setClock replaces it so that BrisiZastarele's cut-off can be
    // fixed.
    m_now = [] { return QDateTime::currentDateTime(); };
}

void Housekeeping::start()
{
    m_counter = 0;
    m_timer.start(FirstIntervalMs);
}

QString Housekeeping::LblUtrosenoSuma() const
{
    return m_utroseno ? m_utroseno->toString() : QString();
}

QString Housekeeping::LblNaplacenoSuma() const
{
    return m_naplaceno ? m_naplaceno->toString() : QString();
}

void Housekeeping::reportTickError(int number, const QString &description)
{
    const QString detail = QString::number(number) + u' ' + description;
    ReportFault(kWindow + QStringLiteral(" TimerSuma"), detail, description);
}

bool Housekeeping::refreshTotals()
{
    // A charged call is naplaceno = 1; the charged sum is counted directly
    // rather than through a sign trick of one engine.
    const CallLog::Totals totals = CallLog(m_db).totals();
    m_naplaceno = totals.charged;
    m_utroseno = totals.spent;
    emit totalsChanged(LblUtrosenoSuma(), LblNaplacenoSuma());
    return true;
}

void Housekeeping::tick()
{
    // After the 535 ms first tick the interval becomes 65535 ms, and from then on the test is
    // false.
    if (m_timer.interval() <= 65534)
        m_timer.setInterval(IntervalMs);

    // Wraps each piece of work: a DbError is reported with its code, any other std::exception with
    // number 0, and the tick goes on with the next step.
    const auto step = [this](const std::function<void()> &work) {
        try {
            work();
        } catch (const db::DbError &e) {
            reportTickError(e.code(), e.message());
        } catch (const std::exception &e) {
            reportTickError(0, QString::fromUtf8(e.what()));
        }
    };

    step([this] {
        const bool pulseMode = keys::centrala::Pulses.mode() == PulseSetting::True;
        if (!pulseMode && !QFile::exists(m_site.file(QStringLiteral("Nepoznati.txt"))))
            emit unknownNumbersMenuHidden();
    });
    step([this] {
        if (m_site.context().ReadingInstance && m_watchdogEnabled && m_watchdog)
            m_watchdog();
    });
    step([this] { refreshTotals(); });
    // The notice is cleared before the cycle below, so a stale-call notice emitted later in this
    // tick stays shown until the next tick.
    emit notice(QString());

    // On a non-server instance the counter never advances and the cycle never runs.
    if (!keys::startup::Server.on())
        return;

    // The counter goes from 0 to 720 over ticks 1 to 720. Tick 721 finds it at 720, runs the cycle
    // and resets it, so at 65.535 s per tick the cycle comes about every 13 hours.
    if (m_counter == TicksPerCycle) {
        step([this] { BrisiZastarele(); });
        m_counter = 0;
        step([this] {
            if (!keys::startup::Hotel.on())
                return;
            // bounded(15) gives 0 to 14, so the names run from PhoneGirl0.gif to PhoneGirl14.gif;
            // a number whose file is absent leaves the logo unchanged.
            const int n = int(QRandomGenerator::global()->bounded(15));
            const QString path = m_site.file(QStringLiteral("PhoneGirl%1.gif").arg(n));
            if (QFile::exists(path))
                emit logoChanged(path);
        });
        step([] { RotateLogs(); });
    } else {
        ++m_counter;
    }

    step([this] {
        // Runs on every server tick while LinesInOrder is "0"; the bool the rebuild returns is
        // ignored.
        if (keys::run::LinesInOrder.text() == u"0" && m_lineRebuild)
            m_lineRebuild();
    });
}

int Housekeeping::BrisiZastarele()
{
    if (!keys::startup::DeleteStaleCalls.on())
        return 0;
    int deleted = 0;
    try {
        const int days = keys::startup::StaleCallDays.integer();
        // Midnight at the start of the cut-off day.
        const QDateTime cutOff(m_now().date().addDays(-days), QTime(0, 0));
        CallLog log(m_db);
        const bool hotel = keys::startup::Hotel.on();

        db::Transaction t(m_db);
        bool blocked = false;
        if (hotel) {
            // A call not yet charged to its room must never be lost.
            blocked = log.countBefore(cutOff, true) > 0;
            if (blocked)
                emit notice(
                    MessageOr(38, QStringLiteral("Postoje zastareli nenaplaceni razgovori, Brisanje nije izvrseno")));
        }
        if (!blocked) {
            const qint64 count = log.countBefore(cutOff, false);
            if (count > 1) {
                const QString text = m_site.context().TextsAvailable
                                         ? MessageText(39) + QString::number(count) + MessageText(40)
                                         : QStringLiteral("Obrisano %1 poziva").arg(count);
                emit notice(text);
                deleted = log.deleteBefore(cutOff);
            }
        }
        // Incoming rows before the cut-off are deleted in the same transaction, even when the
        // hotel check blocked the Log deletion.
        auto inc = m_db.prepare(QStringLiteral("DELETE FROM Incoming WHERE Datum < ?"));
        inc.bind(1, cutOff);
        inc.run();
        t.commit();
    } catch (const db::DbError &e) {
        const QString detail = QString::number(e.code()) + u' ' + e.message();
        ReportFault(kWindow + QStringLiteral("Function Knjizenje "), detail,
                    QStringLiteral("Brisanje zastarelih poziva nije uspelo: ") + e.message());
        return 0;
    }
    return deleted;
}

} // namespace velmora
