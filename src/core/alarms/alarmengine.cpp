/*
 * Checks alarm rules against the calls booked in the Log table and watches for the exchange
 * falling silent. start loads the stored position (the last call id already evaluated), the rules
 * and the silence clock. evaluateBooked reads calls past that position in batches and runs
 * evaluateCall for each call and rule; the results collect in a Pending and are written by commit
 * in one transaction, together with the position and the day's count of unknown numbers.
 * recordsReceived, linkChanged and checkSilence drive the silence rules, and saveState stores the
 * state when the program stops. start runs lazily from evaluateBooked and checkSilence.
 */
#include "core/alarms/alarmengine.h"

#include "core/alarms/mailoutbox.h"
#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"
#include "core/tariff/calendar.h"

#include <QTimer>

#include <array>

namespace velmora::alarms {

namespace {

// These are keys in the alarm state store: the position of the last evaluated call, and the day
// (as a Julian day) that the unknown-number count belongs to, together with that count.
const QString CallPosition = QStringLiteral("Log");
const QString UnknownDay = QStringLiteral("NepoznatiDan");
const QString UnknownCount = QStringLiteral("Nepoznati");
// How long the exchange had been silent when the program stopped (-1 once
// the next run took it), and per silence rule whether its alarm was up.
const QString SilenceSeconds = QStringLiteral("TisinaSekundi");
// Each silence rule has its own key, for example "Tisina|7" for rule 7.
QString silentKey(qint64 ruleId)
{
    return QStringLiteral("Tisina|") + QString::number(ruleId);
}
// A pass reads at most this many calls; a full batch schedules another pass, so the event loop
// gets to run between batches.
constexpr int Batch = 5000;

// Seconds of a stored duration: "h:mm:ss", "mm:ss" or seconds, with any
// separators between the parts ("00:05'12").
int durationSeconds(const QString &text)
{
    // Only the last three numbers count, so "00:05'12", "5:12" and "312" all give 312. Text
    // without digits gives 0.
    int parts[3] = {0, 0, 0}; // the last three numbers
    int value = -1;
    const auto close = [&] {
        if (value < 0)
            return;
        parts[0] = parts[1];
        parts[1] = parts[2];
        parts[2] = value;
        value = -1;
    };
    for (QChar c : text) {
        if (c.isDigit())
            value = value < 0 ? c.digitValue() : value < 10000000 ? value * 10 + c.digitValue() : value;
        else
            close();
    }
    close();
    return (parts[0] * 60 + parts[1]) * 60 + parts[2];
}

// Every kind except these two is checked against each booked call.
bool isCallRule(AlarmKind kind)
{
    return kind != AlarmKind::UnknownNumbers && kind != AlarmKind::ExchangeSilent;
}

// An empty result means the call does not count toward that scope. The cabin scope counts only
// cabin calls, under their extension.
QString scopeWho(TotalScope scope, const QString &extension, const QString &room, bool cabin)
{
    switch (scope) {
    case TotalScope::Extension:
        return extension;
    case TotalScope::Room:
        return room;
    case TotalScope::Cabin:
        return cabin ? extension : QString();
    }
    return QString();
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

struct AlarmEngine::Call
{
    qint64 id = 0;
    QDate day; // of the call's start
    QTime time;
    QString lokal;
    QString soba;
    QString co;
    QString broj;
    QString trajanje;
    Money cena;
    bool cabin = false;
    // The length is cached on first use; the field is mutable so that the const lengthSeconds can
    // fill it.
    mutable int seconds = -1; // read on first use

    int lengthSeconds() const
    {
        if (seconds < 0)
            seconds = durationSeconds(trajanje);
        return seconds;
    }
};

// Holds everything one pass has to store, which commit writes in a single transaction.
struct AlarmEngine::Pending
{
    QList<std::pair<AlarmRule, AlarmEntry>> alarms;
    std::optional<std::pair<QDate, qint64>> unknown;
};

AlarmEngine::AlarmEngine(db::Connection &conn, QObject *parent)
    : QObject(parent), m_conn(conn), m_clock([] { return QDateTime::currentDateTime(); })
{
    // Registering the type lets AlarmEntry travel through queued signal connections.
    qRegisterMetaType<velmora::alarms::AlarmEntry>();
}

AlarmEngine::~AlarmEngine() = default;

// Keeps only the active rules, reports the refused ones and clears the cached working hours.
// Silence flags of rules that are no longer in the list are dropped by the intersect at the end.
void AlarmEngine::reloadRules()
{
    const bool hadCallRules =
        std::any_of(m_rules.cbegin(), m_rules.cend(), [](const AlarmRule &r) { return isCallRule(r.kind); });
    QStringList refused;
    QList<AlarmRule> rules;
    for (const AlarmRule &rule : RuleStore(m_conn).load(&refused))
        if (rule.active)
            rules.append(rule);
    for (const QString &why : refused)
        ReportErrorLabel(QStringLiteral("Alarmi"), 0, why);
    m_rules = rules;
    m_days.clear();
    const bool hasCallRules =
        std::any_of(m_rules.cbegin(), m_rules.cend(), [](const AlarmRule &r) { return isCallRule(r.kind); });
    // The check runs only after start, because start sets the position itself.
    if (m_started && hasCallRules && !hadCallRules) {
        // Calls booked while no rule looked at them are not raised late.
        m_lastCallId = CallLog(m_conn).lastId();
        db::Transaction t(m_conn);
        alarmstate::setValue(m_conn, CallPosition, m_lastCallId);
        t.commit();
    }
    m_silent.intersect([this] {
        QSet<qint64> ids;
        for (const AlarmRule &r : m_rules)
            ids.insert(r.id);
        return ids;
    }());
}

// Calling start again does nothing. With a stored position, every call up to the newest ZapisId in
// AlarmLog is checked against AlarmLog before it raises, because it may already have raised in the
// last run. On the first run the current last call becomes the position and is stored at once, so
// older calls never raise.
void AlarmEngine::start()
{
    if (m_started)
        return;
    const std::optional<qint64> stored = alarmstate::value(m_conn, CallPosition);
    if (stored) {
        m_lastCallId = *stored;
        // The position is stored with every alarm and at most a minute
        // after other calls: what came after it may have raised already.
        db::Statement q = m_conn.prepare(QStringLiteral("SELECT max(ZapisId) FROM AlarmLog"));
        m_recheckUpTo = q.next() ? q.integer(0) : 0;
    } else {
        m_lastCallId = CallLog(m_conn).lastId();
        db::Transaction t(m_conn);
        alarmstate::setValue(m_conn, CallPosition, m_lastCallId);
        t.commit();
    }
    m_storedCallId = m_lastCallId;
    m_startedAt = now();
    m_storedAt = m_startedAt;
    m_started = true;
    reloadRules();
    restoreSilence();
}

// Restores the silence clock: if the last run stopped after 600 s of silence and this run starts
// at 10:00, the last record counts as 09:50. A stored -1, or no stored value, leaves the clock
// unset.
void AlarmEngine::restoreSilence()
{
    // The clock goes on from where the last run stopped: the time the
    // program was off is not counted as silence, which it cannot know.
    const std::optional<qint64> seconds = alarmstate::value(m_conn, SilenceSeconds);
    if (!seconds || *seconds < 0)
        return;
    m_lastRecord = m_startedAt.addSecs(-*seconds);
    QList<qint64> silent;
    for (const AlarmRule &rule : std::as_const(m_rules)) {
        if (rule.kind == AlarmKind::ExchangeSilent && alarmstate::value(m_conn, silentKey(rule.id)).value_or(0) != 0)
            silent.append(rule.id);
    }
    // Taken once: a run that ends without storing its state (a crash) must
    // not leave this run's clock to the one after it.
    db::Transaction transaction(m_conn);
    // The values are reset before m_silent is filled, all in one transaction.
    alarmstate::setValue(m_conn, SilenceSeconds, -1);
    for (qint64 id : std::as_const(silent))
        alarmstate::setValue(m_conn, silentKey(id), 0);
    transaction.commit();
    for (qint64 id : std::as_const(silent))
        m_silent.insert(id);
}

// Called when the program stops. Any pending unknown numbers are evaluated first. The position and
// the unknown count are written only when they changed. The silence time since the last record (or
// since start) is never stored as negative. On a database error it reports the error and leaves
// the stored markers as they were, so the next save tries again.
void AlarmEngine::saveState()
{
    if (!m_started)
        return;
    if (m_unknownPending > 0)
        evaluateBooked(); // a count that reaches a rule raises it now, not never
    try {
        const QDateTime t = now();
        const QDateTime since = m_lastRecord.isValid() ? m_lastRecord : m_startedAt;
        db::Transaction transaction(m_conn);
        if (m_lastCallId != m_storedCallId)
            alarmstate::setValue(m_conn, CallPosition, m_lastCallId);
        if (m_unknownChanged && m_unknownDay.isValid()) {
            alarmstate::setValue(m_conn, UnknownDay, m_unknownDay.toJulianDay());
            alarmstate::setValue(m_conn, UnknownCount, m_unknownCount);
        }
        alarmstate::setValue(m_conn, SilenceSeconds, qMax<qint64>(0, since.secsTo(t)));
        for (const AlarmRule &rule : std::as_const(m_rules)) {
            if (rule.kind == AlarmKind::ExchangeSilent)
                alarmstate::setValue(m_conn, silentKey(rule.id), m_silent.contains(rule.id) ? 1 : 0);
        }
        transaction.commit();
        m_storedCallId = m_lastCallId;
        m_storedAt = t;
        m_unknownChanged = false;
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
    }
}

void AlarmEngine::evaluateBooked()
{
    Pending pending;
    // lastId follows each evaluated call, and m_lastCallId moves only when the pass ends without
    // error.
    qint64 lastId = m_lastCallId;
    bool more = false;
    try {
        start();
        const bool callRules =
            std::any_of(m_rules.cbegin(), m_rules.cend(), [](const AlarmRule &r) { return isCallRule(r.kind); });
        if (callRules) {
            // The statement is cached and reset after use, because it runs on every pass.
            db::Statement &q = m_conn.cached(
                QStringLiteral("SELECT ID, Datum, Lokal, Soba, CO, Broj, Trajanje, Cena, Govornica FROM Log "
                               "WHERE ID > ? ORDER BY ID") +
                db::Dialect::limit(Batch));
            q.bind(1, m_lastCallId);
            QList<Call> calls;
            while (q.next()) {
                Call c;
                c.id = q.integer(0);
                // Only the day and the time of day count here; a whole
                // QDateTime per call would cost more than the rules.
                if (!splitIsoText(q.text(1), c.day, c.time)) {
                    const QDateTime at = q.dateTime(1);
                    c.day = at.date();
                    c.time = at.time();
                }
                c.lokal = q.text(2).trimmed();
                c.soba = q.text(3).trimmed();
                c.co = q.text(4).trimmed();
                c.broj = q.text(5).trimmed();
                c.trajanje = q.text(6).trimmed();
                c.cena = q.money(7);
                c.cabin = q.truth(8);
                calls.append(c);
            }
            q.reset();
            // A batch exactly Batch long means more calls may be waiting.
            more = calls.size() == Batch;
            m_days.clear(); // the calendar may have changed since the last pass
            // The cache of totals is dropped past 20000 keys to bound its memory; dayTotal reloads
            // any total it needs from CallLog.
            if (m_totals.size() > 20000)
                m_totals.clear();
            for (const Call &c : calls) {
                evaluateCall(c, pending);
                lastId = c.id;
            }
        }
        // When the day changes, the stored count is reused only if it belongs to today; otherwise
        // the count starts again at 0.
        if (m_unknownPending > 0) {
            const QDate day = now().date();
            if (day != m_unknownDay) {
                const std::optional<qint64> storedDay = alarmstate::value(m_conn, UnknownDay);
                m_unknownCount = storedDay && *storedDay == day.toJulianDay()
                                     ? alarmstate::value(m_conn, UnknownCount).value_or(0)
                                     : 0;
                m_unknownDay = day;
            }
            const qint64 before = m_unknownCount;
            m_unknownCount += m_unknownPending;
            m_unknownPending = 0;
            m_unknownChanged = true;
            for (const AlarmRule &rule : std::as_const(m_rules)) {
                // A rule fires only on the pass where the count crosses its limit: with limit 10,
                // before 8 and 3 pending, the count reaches 11 and the rule fires; on later passes
                // before is already 10 or more, so it does not fire again.
                if (rule.kind != AlarmKind::UnknownNumbers || m_unknownCount < rule.count || before >= rule.count)
                    continue;
                const QString key = QStringLiteral("N|") + day.toString(Qt::ISODate);
                // The per-day key, checked through firedBefore, stops the rule from firing twice
                // on the same day, even after a restart.
                if (firedBefore(rule, key))
                    continue;
                AlarmEntry e;
                e.key = key;
                e.text = MessageOr(622, QStringLiteral("Nepoznatih brojeva na dan %1: %2 (granica %3)"))
                             .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                             .arg(m_unknownCount)
                             .arg(rule.count);
                pending.alarms.append({rule, e});
            }
        }
        // The position and the day's count are stored with the alarms, and
        // otherwise about once a minute: a pass that raised nothing costs
        // no write.
        const bool due = !m_storedAt.isValid() || m_storedAt.secsTo(now()) >= 60;
        if (m_unknownChanged && (due || !pending.alarms.isEmpty()))
            pending.unknown = std::make_pair(m_unknownDay, m_unknownCount);
        if (!pending.alarms.isEmpty() || (due && (lastId != m_storedCallId || pending.unknown)))
            commit(pending, lastId);
        else
            m_lastCallId = lastId;
    } catch (const db::DbError &e) {
        // Nothing of this round was stored: the next pass looks again.
        m_totals.clear();
        m_fired.clear();
        m_unknownDay = QDate();
        m_unknownChanged = false;
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
        return;
    }
    // The next batch starts from the event loop, not inside this call; after an error no next
    // batch is scheduled.
    if (more)
        QTimer::singleShot(0, this, &AlarmEngine::evaluateBooked);
}

void AlarmEngine::evaluateCall(const Call &c, Pending &pending)
{
    // Each day's total grows once per call and scope, whatever the rules.
    std::array<std::optional<std::pair<Money, Money>>, 3> totals; // by scope: before, after
    const auto describe = [&c](const QString &extra = QString()) {
        QString text = MessageOr(620, QStringLiteral("Lokal %1, linija %2, broj %3, trajanje %4, cena %5"))
                           .arg(c.lokal, c.co, c.broj, c.trajanje, c.cena.toString());
        if (!extra.isEmpty())
            text += QStringLiteral(" (%1)").arg(extra);
        return text;
    };
    for (const AlarmRule &rule : std::as_const(m_rules)) {
        // Most rules let most calls pass: the entry is made only for an alarm.
        std::optional<AlarmEntry> e;
        const auto raise = [&e, &c]() -> AlarmEntry & {
            e.emplace();
            e->callId = c.id;
            e->extension = c.lokal;
            return *e;
        };
        bool fire = false;
        switch (rule.kind) {
        case AlarmKind::CallPrice:
            // For example, a rule with amount 50 fires for a call costing 50 or more, but only if
            // it covers the extension and the line.
            fire = c.cena >= rule.amount && rule.covers(c.lokal, c.co);
            if (fire)
                raise().text = describe();
            break;
        case AlarmKind::CallDuration:
            fire = c.lengthSeconds() >= rule.minutes * 60 && rule.covers(c.lokal, c.co);
            if (fire)
                raise().text = describe();
            break;
        case AlarmKind::DialledPrefix:
        case AlarmKind::PrefixOutsideHours: {
            // The number first: most calls match no listed prefix.
            const QString prefix = rule.matchingPrefix(c.broj);
            fire = !prefix.isEmpty() && rule.covers(c.lokal, c.co) &&
                   (rule.kind == AlarmKind::DialledPrefix || !workingTime(c.day, c.time));
            if (fire)
                raise().text = describe(prefix);
            break;
        }
        case AlarmKind::DailyTotal: {
            const QString who = scopeWho(rule.scope, c.lokal, c.soba, c.cabin);
            if (who.isEmpty())
                break;
            const size_t scope = size_t(rule.scope);
            if (!totals[scope]) {
                Money &total = dayTotal(rule, who, c.day, m_lastCallId);
                totals[scope] = std::make_pair(total, total + c.cena);
                total += c.cena;
            }
            const auto [before, after] = *totals[scope];
            // The rule fires only when the call crosses the limit: with limit 100, a total of 90
            // and a call of 15, before is 90 and after is 105, so it fires; the next call starts
            // at 105 and does not.
            if (!rule.covers(who, c.co) || after < rule.amount || before >= rule.amount)
                break;
            const QString key = QStringLiteral("T|%1|%2").arg(c.day.toString(Qt::ISODate), who);
            if (firedBefore(rule, key))
                break;
            fire = true;
            AlarmEntry &a = raise();
            a.key = key;
            a.extension = who;
            a.text =
                MessageOr(621, QStringLiteral("Dnevni iznos za %1 na dan %2: %3 (granica %4)"))
                    .arg(who, c.day.toString(QStringLiteral("dd.MM.yyyy")), after.toString(), rule.amount.toString());
            break;
        }
        case AlarmKind::UnknownNumbers:
        case AlarmKind::ExchangeSilent:
            break;
        }
        // Calls after m_recheckUpTo always raise. Keyed alarms have already passed firedBefore.
        // Any other call is raised only if AlarmLog has no entry for this rule and call.
        if (fire && (c.id > m_recheckUpTo || !e->key.isEmpty() || !raisedForCall(rule, c.id)))
            pending.alarms.append({rule, *e});
    }
}

bool AlarmEngine::raisedForCall(const AlarmRule &rule, qint64 callId)
{
    db::Statement &q = m_conn.cached(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE Pravilo = ? AND ZapisId = ?"));
    q.bind(1, rule.id);
    q.bind(2, callId);
    const bool found = q.next() && q.integer(0) > 0;
    q.reset();
    return found;
}

// The cache key is scope, who and Julian day. On a miss the total is summed from CallLog up to
// upToId. A reference is returned, so the caller's += updates the cached total.
Money &AlarmEngine::dayTotal(const AlarmRule &rule, const QString &who, const QDate &day, qint64 upToId)
{
    const TotalKey key{int(rule.scope), who, day.toJulianDay()};
    const auto found = m_totals.find(key);
    if (found != m_totals.end())
        return *found;
    CallLog::Owner owner = CallLog::Owner::Extension;
    switch (rule.scope) {
    case TotalScope::Extension:
        break;
    case TotalScope::Room:
        owner = CallLog::Owner::Room;
        break;
    case TotalScope::Cabin:
        owner = CallLog::Owner::Cabin;
        break;
    }
    return *m_totals.insert(key, CallLog(m_conn).dayTotal(owner, who, day, upToId));
}

// A key seen once in this run counts as fired from then on. The first time a key is asked about,
// the answer comes from AlarmLog. The set is cleared past 20000 keys.
bool AlarmEngine::firedBefore(const AlarmRule &rule, const QString &key)
{
    const QString k = QString::number(rule.id) + u'|' + key;
    if (m_fired.contains(k))
        return true;
    if (m_fired.size() > 20000)
        m_fired.clear();
    m_fired.insert(k);
    return alarmlog::hasKey(m_conn, rule.id, key);
}

// Uses the calendar's entry for the day if there is one, otherwise the default week pattern
// (Monday is index 0), and caches the result per date. Working time is the minute range [from,
// to): with 480..960, 08:00 is inside and 16:00 is outside.
bool AlarmEngine::workingTime(const QDate &day, const QTime &time)
{
    auto found = m_days.constFind(day);
    if (found == m_days.constEnd()) {
        std::pair<bool, std::pair<int, int>> hours;
        if (const std::optional<CalendarDay> d = Calendar(m_conn).day(day)) {
            hours = {d->working, {d->from, d->to}};
        } else {
            const WeekdayHours w = defaultWeekPattern().at(size_t(day.dayOfWeek() - 1));
            hours = {w.working, {w.from, w.to}};
        }
        found = m_days.insert(day, hours);
    }
    const int minute = time.hour() * 60 + time.minute();
    return found->first && minute >= found->second.first && minute < found->second.second;
}

// Runs workingTime first so the day's hours are cached; the result is midnight plus the start
// minute.
QDateTime AlarmEngine::workStart(const QDateTime &at)
{
    workingTime(at.date(), at.time());
    const auto hours = m_days.value(at.date());
    return QDateTime(at.date(), QTime(0, 0)).addSecs(qint64(hours.second.first) * 60);
}

// The alarm log rows, the mail outbox entries, the position and the unknown count all go into one
// transaction. The in-memory markers change and signals are emitted only after the commit, so a
// thrown DbError leaves all of them as they were.
void AlarmEngine::commit(Pending &pending, qint64 lastId)
{
    const QDateTime t = now();
    {
        db::Transaction transaction(m_conn);
        for (auto &[rule, entry] : pending.alarms) {
            entry.time = t;
            entry.ruleId = rule.id;
            entry.ruleName = rule.name;
            entry.kind = rule.kind;
            alarmlog::record(m_conn, entry);
            // A rule with digestMinutes above 0 gets the digest subject; other rules get the
            // single-alarm subject.
            if (rule.mail)
                outbox::enqueue(m_conn, rule.id, m_recipients,
                                rule.digestMinutes > 0
                                    ? MessageOr(627, QStringLiteral("Velmora alarmi (zbirno): %1")).arg(rule.name)
                                    : MessageOr(626, QStringLiteral("Velmora alarm: %1")).arg(rule.name),
                                timeText(t) + QStringLiteral("  ") + rule.name + QStringLiteral(": ") + entry.text,
                                t, rule.digestMinutes);
        }
        if (lastId != m_storedCallId)
            alarmstate::setValue(m_conn, CallPosition, lastId);
        if (pending.unknown) {
            alarmstate::setValue(m_conn, UnknownDay, pending.unknown->first.toJulianDay());
            alarmstate::setValue(m_conn, UnknownCount, pending.unknown->second);
        }
        transaction.commit();
    }
    m_lastCallId = lastId;
    m_storedCallId = lastId;
    m_storedAt = t;
    if (pending.unknown)
        m_unknownChanged = false;
    bool mail = false;
    for (const auto &[rule, entry] : std::as_const(pending.alarms)) {
        mail = mail || rule.mail;
        if (rule.notify)
            emit raised(entry);
    }
    if (mail)
        emit mailQueued();
}

// Raises a single entry without moving the call position. It reports a DbError and then rethrows
// it, so the caller can leave its silence flag as it was.
void AlarmEngine::raiseNow(const AlarmRule &rule, AlarmEntry entry)
{
    Pending pending;
    pending.alarms.append({rule, std::move(entry)});
    try {
        commit(pending, m_lastCallId);
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
        throw;
    }
}

void AlarmEngine::recordsReceived()
{
    m_lastRecord = now();
    m_linkLost = QDateTime();
    if (m_silent.isEmpty())
        return;
    // The loop works on a copy, because m_silent is changed inside it.
    const QSet<qint64> silent = m_silent;
    for (const AlarmRule &rule : std::as_const(m_rules)) {
        if (!silent.contains(rule.id))
            continue;
        AlarmEntry e;
        e.text = MessageOr(625, QStringLiteral("Zapisi sa centrale ponovo stižu"));
        try {
            raiseNow(rule, e);
            m_silent.remove(rule.id);
        } catch (const db::DbError &) {
            // If storing the all-clear fails, the rule stays silent, so it is retried with the
            // next records.
            return; // the all-clear follows with the next records
        }
    }
}

// Only the first loss time is kept; repeated disconnect reports do not move it.
void AlarmEngine::linkChanged(bool connected)
{
    if (connected)
        m_linkLost = QDateTime();
    else if (!m_linkLost.isValid())
        m_linkLost = now();
}

void AlarmEngine::checkSilence()
{
    try {
        start();
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Alarmi"), e.code(), e.message());
        return;
    }
    const QDateTime t = now();
    for (const AlarmRule &rule : std::as_const(m_rules)) {
        // Each silence raises only one alarm until recordsReceived clears the rule.
        if (rule.kind != AlarmKind::ExchangeSilent || m_silent.contains(rule.id))
            continue;
        QDateTime since = m_lastRecord.isValid() ? m_lastRecord : m_startedAt;
        // A rule that is not all-day counts silence only during working hours, starting no earlier
        // than the start of work. For example, with 30 minutes, a last record at 18:00 the day
        // before and work starting at 08:00, it fires at 08:30.
        if (!rule.allDay) {
            if (!workingTime(t.date(), t.time()))
                continue;
            since = qMax(since, workStart(t));
        }
        if (since.secsTo(t) < qint64(rule.minutes) * 60)
            continue;
        AlarmEntry e;
        // If the link is known to be lost, the message gives the time of the loss; otherwise it
        // gives the time the silence began.
        e.text = m_linkLost.isValid() && m_linkLost <= t
                     ? MessageOr(624, QStringLiteral("Veza sa centralom prekinuta od %1")).arg(timeText(m_linkLost))
                     : MessageOr(623, QStringLiteral("Centrala ne šalje zapise od %1")).arg(timeText(since));
        try {
            raiseNow(rule, e);
            m_silent.insert(rule.id);
        } catch (const db::DbError &) {
            return; // tried again at the next check
        }
    }
    // The cached working hours are cleared, so calendar changes take effect at the next check.
    m_days.clear();
}

} // namespace velmora::alarms
