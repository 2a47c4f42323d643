#pragma once

#include "core/alarms/alarmlog.h"
#include "core/alarms/alarmrule.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

namespace velmora {

namespace db {
class Connection;
}

namespace alarms {

// Runs the alarm rules.  The booking never waits for it: it looks at the
// calls a pass booked after the pass committed (the Log rows after the
// last one it looked at, a position it keeps in the database with the
// alarms it raised, so a restart neither misses nor repeats a call), and
// it counts silence on a clock of its own.  Each round of alarms is one
// transaction: the log rows, the outbox messages and the new position.
class AlarmEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlarmEngine)

public:
    explicit AlarmEngine(db::Connection &conn, QObject *parent = nullptr);
    ~AlarmEngine() override;

    // Tests give a clock of their own.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    // Where a rule with mail sends it (the settings' recipients).
    void setMailRecipients(const QString &recipients) { m_recipients = recipients; }

    // Reads the rules again (after the editor saved); a rule that cannot
    // be read is logged and left out.  Throws db::DbError.
    void reloadRules();
    const QList<AlarmRule> &rules() const { return m_rules; }
    // The first use: the rules, and where the calls were looked at up to
    // (the newest call when the database never had a position).
    void start();
    bool started() const { return m_started; }

    // After a pass committed: the calls it booked.
    void evaluateBooked();
    // A number without price data was met (counted for the day; raised by
    // the next evaluateBooked).
    void unknownNumberMet() { ++m_unknownPending; }
    // Records came from the exchange: a silence is over.
    void recordsReceived();
    // The connection to the exchange was lost or made again.
    void linkChanged(bool connected);
    // The silence check, about once a minute.
    void checkSilence();
    // The program stops: what the rules keep in memory between passes (the
    // position and the day's count not stored yet, the silence clock and
    // the silence alarms not cleared) goes to AlarmStanje, so the next run
    // goes on from here.  A count of unknown numbers still waiting is
    // evaluated first.  Errors are logged.
    void saveState();

signals:
    // A new alarm of a rule that notifies: main window and tray.
    void raised(const velmora::alarms::AlarmEntry &entry);
    // Something went to the outbox.
    void mailQueued();

private:
    struct Call;
    struct Pending;
    void evaluateCall(const Call &call, Pending &pending);
    bool workingTime(const QDate &day, const QTime &time);
    QDateTime workStart(const QDateTime &at);
    // The day's total so far, read once from the calls before `upToId`.
    Money &dayTotal(const AlarmRule &rule, const QString &who, const QDate &day, qint64 upToId);
    bool firedBefore(const AlarmRule &rule, const QString &key);
    void commit(Pending &pending, qint64 lastId);
    bool raisedForCall(const AlarmRule &rule, qint64 callId);
    void raiseNow(const AlarmRule &rule, AlarmEntry entry);
    void restoreSilence();

    db::Connection &m_conn;
    std::function<QDateTime()> m_clock;
    QString m_recipients;
    QList<AlarmRule> m_rules;
    bool m_started = false;
    qint64 m_lastCallId = 0;
    qint64 m_storedCallId = 0;     // the position as the database holds it
    qint64 m_recheckUpTo = 0;      // calls a previous run may have raised already
    QDateTime m_storedAt;          // when the position and count were last stored
    bool m_unknownChanged = false;
    int m_unknownPending = 0;
    QDate m_unknownDay;
    qint64 m_unknownCount = 0;
    struct TotalKey
    {
        int scope = 0;
        QString who;
        qint64 day = 0; // Julian day
        bool operator==(const TotalKey &o) const { return scope == o.scope && day == o.day && who == o.who; }
        friend size_t qHash(const TotalKey &k, size_t seed = 0) { return qHashMulti(seed, k.scope, k.who, k.day); }
    };
    QHash<TotalKey, Money> m_totals;  // the day's total of a scope's extension, room or cabin
    QSet<QString> m_fired;            // rule id + key raised already
    QHash<QDate, std::pair<bool, std::pair<int, int>>> m_days; // working, from, to
    QDateTime m_lastRecord;
    QDateTime m_linkLost;
    QDateTime m_startedAt;
    QSet<qint64> m_silent;            // silence rules raised and not cleared
};

} // namespace alarms
} // namespace velmora
