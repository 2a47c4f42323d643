#pragma once

#include "core/db/database.h"

#include <QString>

namespace velmora::db {

// Outcome of a compaction.  openError tells why the file could not be
// taken (Locked while another connection has it open); code and message
// carry the engine's error otherwise.
struct CompactionResult
{
    bool ok = false;
    OpenError openError = OpenError::None;
    int code = 0;
    QString message;
};

// Compacts a closed call database into a new encrypted file with the same
// key, checks the copy (integrity and the row count of every table) and
// only then puts it in the place of the original with one atomic rename.
// Until that rename the original is untouched, so an interrupted
// compaction leaves the old file in use.  No other connection may have the
// file open; while compaction runs, Connection::open() reports Locked.
CompactionResult compactDatabase(const QString &path, const QString &key);

} // namespace velmora::db
