#include "db/journalposition.h"

#include "db/database.h"

namespace velmora::db {

qint64 readJournalPosition(Connection &conn)
{
    Statement &q = conn.cached(QStringLiteral("SELECT Pozicija FROM PrijemniDnevnik WHERE ID = 1"));
    const qint64 position = q.next() ? q.integer(0) : -1;
    q.reset();
    return position;
}

void storeJournalPosition(Connection &conn, qint64 position)
{
    Statement &update = conn.cached(QStringLiteral("UPDATE PrijemniDnevnik SET Pozicija = ? WHERE ID = 1"));
    update.bind(1, position);
    if (update.run() == 0) {
        Statement &insert = conn.cached(QStringLiteral("INSERT INTO PrijemniDnevnik (ID, Pozicija) VALUES (1, ?)"));
        insert.bind(1, position).run();
    }
}

} // namespace velmora::db
