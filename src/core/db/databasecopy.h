#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace velmora::db {

class Connection;

// One table of a database copy: the rows and the highest key the encrypted
// file holds, and what arrived on the server.  The key is the table's
// counter (ID, IDRec), the file's rowid for a table without one, or empty
// when the table keeps no numbered key on the server.
struct TableCopy
{
    QString table;
    QString key;
    qint64 sourceRows = 0;
    qint64 copiedRows = 0;
    qint64 sourceMaxKey = 0;
    qint64 targetMaxKey = 0;
};

struct CopyResult
{
    bool ok = false;
    bool cancelled = false;
    QString error; // empty when ok
    QList<TableCopy> tables;

    qint64 totalRows() const;
};

// Called after every batch: the table being copied, the rows of the whole
// copy done so far and in all.  False cancels the copy.
using CopyProgress = std::function<bool(const QString &table, qint64 rowsDone, qint64 rowsTotal)>;

// Rows per INSERT statement of the copy (fewer for a wide table: a
// statement takes at most 65535 values).
inline constexpr int CopyBatchRows = 1000;

// Moves a site from its encrypted file to PostgreSQL: copies every table of
// the source (an open SQLCipher connection) into an empty server database
// (an open PostgreSQL connection), columns matched by name, every key kept,
// each counter moved past the highest key the file ever gave out, then the
// rows and keys of both sides compared.  The whole copy is one transaction
// on the server, so a failed or cancelled copy leaves it as empty as it was.
// A target that already holds tables is refused before anything is
// written.  The source is only read, from one snapshot.
CopyResult copyDatabase(Connection &source, Connection &target, const CopyProgress &progress = {},
                        int batchRows = CopyBatchRows);

} // namespace velmora::db
