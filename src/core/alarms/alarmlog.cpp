/*
 * Writes and reads the alarm log (AlarmLog) and the small name-to-number store the rules keep
 * between runs (AlarmStanje). record and hasKey use statements cached on the connection, so each
 * of them resets its statement after use so the next call can bind again. list,
 * unacknowledgedCount and acknowledge prepare a fresh statement each time. acknowledge runs all
 * its updates in one transaction.
 */
#include "core/alarms/alarmlog.h"

#include "core/db/database.h"
#include "core/db/dialect.h"

namespace velmora::alarms {

namespace alarmlog {

// Each text is cut to its column width (name 50, extension 6, text 255, key 80) before binding. A
// callId of 0 or less is stored as NULL. The new row's ID is written back into the entry as well
// as returned.
qint64 record(db::Connection &conn, AlarmEntry &entry)
{
    db::Statement &q = conn.cached(
        QStringLiteral("INSERT INTO AlarmLog (Vreme, Pravilo, NazivPravila, Vrsta, ZapisId, Lokal, Opis, Kljuc) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.bind(1, entry.time);
    q.bind(2, entry.ruleId);
    q.bind(3, entry.ruleName.left(50));
    q.bind(4, qint64(entry.kind));
    if (entry.callId > 0)
        q.bind(5, entry.callId);
    else
        q.bindNull(5);
    q.bind(6, entry.extension.left(6));
    q.bind(7, entry.text.left(255));
    q.bind(8, entry.key.left(80));
    q.run();
    q.reset();
    entry.id = conn.lastInsertId();
    return entry.id;
}

// The key is cut to 80 characters, as record cuts it, so a longer key still finds its stored row;
// two keys sharing their first 80 characters count as the same key.
bool hasKey(db::Connection &conn, qint64 ruleId, const QString &key)
{
    db::Statement &q = conn.cached(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE Pravilo = ? AND Kljuc = ?"));
    q.bind(1, ruleId);
    q.bind(2, key.left(80));
    const bool found = q.next() && q.integer(0) > 0;
    q.reset();
    return found;
}

QList<AlarmEntry> list(db::Connection &conn, int limit, const QDateTime &from, const QDateTime &to)
{
    QList<AlarmEntry> entries;
    // A period applies only when both ends are valid; one end alone is ignored.
    const bool period = from.isValid() && to.isValid();
    db::Statement q = conn.prepare(
        QStringLiteral("SELECT ID, Vreme, Pravilo, NazivPravila, Vrsta, ZapisId, Lokal, Opis, Kljuc, Potvrdio, "
                       "Potvrdjeno FROM AlarmLog %1ORDER BY %2 DESC, Vreme DESC, ID DESC")
            .arg(period ? QStringLiteral("WHERE Vreme >= ? AND Vreme < ? ") : QString(),
                 db::Dialect::isNull(QStringLiteral("Potvrdio"))) +
        db::Dialect::limitParameter());
    // Placeholders are numbered in the order they appear, so the limit is the third with a period
    // and the first without.
    int n = 1;
    if (period) {
        q.bind(n++, from);
        q.bind(n++, to);
    }
    q.bind(n, qint64(limit));
    while (q.next()) {
        AlarmEntry e;
        e.id = q.integer(0);
        e.time = q.dateTime(1);
        e.ruleId = q.integer(2);
        e.ruleName = q.text(3);
        const qint64 kind = q.integer(4);
        // A stored kind outside FirstKind..LastKind is shown as CallPrice rather than dropping the
        // row.
        e.kind = kind >= FirstKind && kind <= LastKind ? AlarmKind(kind) : AlarmKind::CallPrice;
        e.callId = q.integer(5);
        e.extension = q.text(6);
        e.text = q.text(7);
        e.key = q.text(8);
        e.acknowledgedBy = q.text(9);
        e.acknowledgedAt = q.dateTime(10);
        entries.append(e);
    }
    return entries;
}

int unacknowledgedCount(db::Connection &conn)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE Potvrdio IS NULL"));
    return q.next() ? int(q.integer(0)) : 0;
}

int acknowledge(db::Connection &conn, const QList<qint64> &ids, const QString &operatorName, const QDateTime &when)
{
    // If a statement throws, the transaction is not committed, so no acknowledgement from this
    // call is kept.
    db::Transaction transaction(conn);
    db::Statement q = conn.prepare(
        QStringLiteral("UPDATE AlarmLog SET Potvrdio = ?, Potvrdjeno = ? WHERE ID = ? AND Potvrdio IS NULL"));
    int changed = 0;
    for (qint64 id : ids) {
        q.bind(1, operatorName.left(20));
        q.bind(2, when);
        q.bind(3, id);
        // Only rows still unacknowledged change, so an id given twice counts once: for ids {5, 5}
        // the second update matches no row and the result is 1.
        changed += q.run();
        q.reset();
    }
    transaction.commit();
    return changed;
}

} // namespace alarmlog

namespace alarmstate {

// Gives nullopt both when the name has no row and when its value is NULL.
std::optional<qint64> value(db::Connection &conn, const QString &name)
{
    db::Statement &q = conn.cached(QStringLiteral("SELECT Vrednost FROM AlarmStanje WHERE Naziv = ?"));
    q.bind(1, name);
    std::optional<qint64> found;
    if (q.next() && !q.isNull(0))
        found = q.integer(0);
    q.reset();
    return found;
}

// Updates the named row first and inserts only when the update changed no row, so each name is
// written without a separate existence check.
void setValue(db::Connection &conn, const QString &name, qint64 value)
{
    db::Statement &update = conn.cached(QStringLiteral("UPDATE AlarmStanje SET Vrednost = ? WHERE Naziv = ?"));
    update.bind(1, value);
    update.bind(2, name);
    const int changed = update.run();
    update.reset();
    if (changed > 0)
        return;
    db::Statement &insert = conn.cached(QStringLiteral("INSERT INTO AlarmStanje (Naziv, Vrednost) VALUES (?, ?)"));
    insert.bind(1, name);
    insert.bind(2, value);
    insert.run();
    insert.reset();
}

} // namespace alarmstate

} // namespace velmora::alarms
