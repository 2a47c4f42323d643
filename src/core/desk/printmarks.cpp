#include "desk/printmarks.h"

#include "db/database.h"
#include "db/schema.h"

#include <algorithm>

namespace velmora::printmarks {

namespace {

// SQLite of the oldest engines takes at most 999 parameters a statement.
constexpr qsizetype IdsPerStatement = 500;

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
    for (qsizetype start = 0; start < keys.size(); start += IdsPerStatement) {
        const QList<qint64> slice = keys.mid(start, IdsPerStatement);
        const QStringList places(slice.size(), QStringLiteral("?"));
        QVariantList bound = values;
        for (const qint64 id : slice)
            bound.append(id);
        const QString also = condition.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(condition);
        db::Statement q = conn.prepare(
            QStringLiteral("INSERT INTO LogStampa (ID) SELECT Log.ID FROM Log WHERE %1Log.ID IN (%2) AND %3")
                .arg(also, places.join(QStringLiteral(", ")), notMarkedYet()));
        q.bindAll(bound);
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
    // A server writes and logs every row it removes or adds, so only the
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
