#pragma once

#include <QtGlobal>

namespace velmora::db {

class Connection;

// How far the journal of received text is booked.  Written in the same
// transaction as the bookings it covers, so after a crash start-up knows
// exactly which received text still has to be booked.
// -1 when the database has no position yet.
qint64 readJournalPosition(Connection &conn);
// Throws DbError.
void storeJournalPosition(Connection &conn, qint64 position);

} // namespace velmora::db
