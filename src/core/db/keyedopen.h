#pragma once

#include "core/db/database.h"

#include <QString>

namespace velmora::db {

// Why the first keyed read of a database file failed, from the engine's
// result code: a file the engine reads without a key (a plain database),
// an empty one or one that is not whole pages is no encrypted database; one
// of whole pages the key does not open is a wrong key; a lock held
// elsewhere is Locked.  For the layer's own openers (connection, backup).
OpenError keyedOpenFailure(int resultCode, const QString &path);

} // namespace velmora::db
