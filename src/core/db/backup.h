#pragma once

#include "core/db/database.h"

#include <QString>

#include <functional>
#include <map>

namespace velmora::db {

// Outcome of a backup copy.  openError tells why the source could not be
// read (WrongKey, NotADatabase, FileMissing, Locked); code and message
// carry the engine's error otherwise.  rows holds the row count of every
// table of the copy.
struct BackupResult
{
    bool ok = false;
    bool cancelled = false;
    OpenError openError = OpenError::None;
    int code = 0;
    QString message;
    std::map<QString, qint64> rows;
};

// A consistent copy of an encrypted call database, taken with the engine's
// online backup: the copy is the state of one read snapshot, pages still in
// the write-ahead log included, while other connections go on writing.  A
// plain file copy of a database in WAL mode can miss committed calls or
// catch a half-written page, so a copy is never made that way.
//
// The copy has the source's key and a rollback journal, so it is one
// self-contained file.  It is written under a temporary name beside the
// target, checked by opening it (integrity and the row count of every
// table against the snapshot), and only then renamed over the target; a
// failed copy leaves no file and an existing target untouched.
//
// readOnlySource opens the source for reading only, so a chosen copy of
// the data is never changed by looking at it.
//
// The copy is taken a step of pages at a time; `progress` (may be empty)
// hears the pages done and the pages in all after every step and may
// return false to stop: a stopped copy leaves no file.
using BackupProgress = std::function<bool(int done, int total)>;
BackupResult backupDatabase(const QString &sourcePath, const QString &key, const QString &target,
                            bool readOnlySource = false, const BackupProgress &progress = {});

} // namespace velmora::db
