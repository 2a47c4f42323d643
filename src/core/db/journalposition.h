#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {
class RecordBuffer;
}

namespace velmora::db {

class Connection;

// How far each journal of received text is booked.  Written in the same
// transaction as the bookings it covers, so after a crash start-up knows
// exactly which received text still has to be booked.  Every application
// folder keeps its own journal, known by the identity in its header: the
// folders that read for one database in turn (a server site whose reading
// desk changes, two folders on one file) each keep their own position.

// Start-up: attaches the journal at `path` to the buffer with the text after
// its booked position, gives it its row (new journals) and the position
// store, and records where it lives (`place`: folder and host).  Returns the
// characters put back into the buffer.  Throws DbError.
qsizetype attachReceiveJournal(Connection &conn, RecordBuffer &buffer, const QString &path, const QString &place);

// -1 when the database has no position for the journal yet.
qint64 readJournalPosition(Connection &conn, const QString &journal);
// The booked position and where it stands in the journal file; -1 each when
// unknown.
struct JournalRow
{
    qint64 position = -1;
    qint64 offset = -1;
    QString journal;
};
JournalRow readJournalRow(Connection &conn, const QString &journal);
// The journal of a folder and host (its `place`) with the highest position.
JournalRow readJournalRowAt(Connection &conn, const QString &place);
// `offset`: where `position` stands in the journal file.  Throws DbError.
void storeJournalPosition(Connection &conn, const QString &journal, qint64 position, qint64 offset);
// Where the journal lives (folder and host), for the one who reads the
// table; the journal's row must exist.  Throws DbError.
void placeJournal(Connection &conn, const QString &journal, const QString &place);
// The single position kept before journals had an identity, -1 when there
// is none: it belongs to a journal of the first version.
qint64 readFirstVersionJournalPosition(Connection &conn);

} // namespace velmora::db
