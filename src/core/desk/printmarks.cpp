#include "core/desk/printmarks.h"

#include "core/db/database.h"
#include "core/db/idslices.h"
#include "core/db/schema.h"

#include <algorithm>

namespace velmora::printmarks {

namespace {

// A copy of earlier data made by an older program has no marks yet; the
// server's tables are always the current program's.
void ensureTable(db::Connection &conn)
{
    if (conn.engine() == db::Engine::SqlCipher)
        conn.exec(db::printMarksTableStatement());
}

QString notMarkedYet()
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM LogStampa WHERE LogStampa.ID = Log.ID)");
}

// Whether neither the first nor the last marked call meets the condition
// (also when nothing is marked): then the marks are most likely those of
// another period.  Two key lookups; either answer gives the same marks.
bool keepsNeitherEnd(db::Connection &conn, const QString &condition, const QVariantList &values)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Log.ID IN (SELECT MIN(ID) FROM "
                                                  "LogStampa UNION SELECT MAX(ID) FROM LogStampa) AND (%1)")
                                       .arg(condition));
    q.bindAll(values);
    return q.next() && q.integer(0) == 0;
}

// Empties the server's marks in one step instead of row by row (each row
// removed is written and logged, and the new marks would land among the
// dead ones).  The table is taken only when no other desk is reading it;
// then false, and nothing has changed.
bool emptyAtOnce(db::Connection &conn)
{
    try {
        db::Transaction step(conn);
        conn.exec(QStringLiteral("LOCK TABLE LogStampa IN ACCESS EXCLUSIVE MODE NOWAIT"));
        conn.exec(QStringLiteral("TRUNCATE LogStampa"));
        step.commit();
        return true;
    } catch (const db::DbError &) {
        // Taken row by row instead; a fault that is no lock shows there.
        return false;
    }
}

} // namespace

QString markedCondition(const QString &idColumn)
{
    return idColumn + QStringLiteral(" IN (SELECT LogStampa.ID FROM LogStampa)");
}

void clear(db::Connection &conn)
{
    ensureTable(conn);
    conn.exec(QStringLiteral("DELETE FROM LogStampa"));
}

int mark(db::Connection &conn, const QString &condition, const QVariantList &values)
{
    ensureTable(conn);
    db::Statement q = conn.prepare(QStringLiteral("INSERT INTO LogStampa (ID) SELECT Log.ID FROM Log WHERE (%1) AND %2")
                                       .arg(condition, notMarkedYet()));
    q.bindAll(values);
    return q.run();
}

int markIds(db::Connection &conn, const QList<qint64> &ids, const QString &condition, const QVariantList &values)
{
    ensureTable(conn);
    QList<qint64> keys = ids;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    int marked = 0;
    const QString also = condition.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(condition);
    for (const db::IdSlice &slice : db::idSlices(keys)) {
        db::Statement q = conn.prepare(
            QStringLiteral("INSERT INTO LogStampa (ID) SELECT Log.ID FROM Log WHERE %1Log.ID IN (%2) AND %3")
                .arg(also, slice.places, notMarkedYet()));
        q.bindAll(values + slice.ids);
        marked += q.run();
    }
    return marked;
}

int markExactly(db::Connection &conn, const QString &condition, const QVariantList &values)
{
    ensureTable(conn);
    if (conn.engine() == db::Engine::SqlCipher) {
        // The file empties the table in one step and takes a month of keys
        // in key order within a fraction of a second: cheaper than taking
        // the old marks out one by one.
        clear(conn);
        mark(conn, condition, values);
        return count(conn);
    }
    // A print of another period keeps none of the marks: the server then
    // empties the table at once, as the file does.
    if (keepsNeitherEnd(conn, condition, values) && emptyAtOnce(conn)) {
        mark(conn, condition, values);
        return count(conn);
    }
    // Otherwise it writes and logs every row it removes or adds, so only the
    // marks that change are written: those whose call is gone or no longer
    // meets the condition go, the condition's calls not marked yet get
    // theirs (NOT EXISTS: the server joins it, where NOT IN would be asked
    // call by call once the keys outgrow its working memory).
    db::Statement unmark = conn.prepare(
        QStringLiteral(
            "DELETE FROM LogStampa WHERE NOT EXISTS (SELECT 1 FROM Log WHERE Log.ID = LogStampa.ID AND (%1))")
            .arg(condition));
    unmark.bindAll(values);
    unmark.run();
    mark(conn, condition, values);
    return count(conn);
}

int count(db::Connection &conn)
{
    db::Statement q = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM LogStampa"));
    return q.next() ? int(q.integer(0)) : 0;
}

} // namespace velmora::printmarks
