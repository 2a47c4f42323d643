#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmora::db {

class Connection;

// The tables of the call database and the numbered steps that build them.
// A new file runs every step; PRAGMA user_version records the last one, so
// a later program adds only the steps it finds missing.
inline constexpr int SchemaVersion = 8;

// Runs the schema steps the file has not had yet, each in its own
// transaction.  Throws DbError when a step fails (that step is rolled back).
void createSchema(Connection &conn);

// Log.TrajanjeSek: the seconds of the booked duration Log.Trajanje
// ("HH:MM:SS"), kept as a number so reports sort by it.  A row without it
// (a text in another shape, a row written by an older program) is read
// through durationSecondsSql, which gives the same number.
QString durationSecondsSql(const QString &trajanje);
// The value a writer stores beside a duration text: the seconds when the
// hours, minutes and seconds are two digits each, else null.
std::optional<qint64> durationSecondsOf(QStringView trajanje);

// Makes a new encrypted database file with the full schema.  Refuses an
// existing file.  Errors are reported (log, optional box); returns success.
bool createDatabase(const QString &path, const QString &key);

// Creates LogStampa when it is missing: the calls marked for the next
// printed report, one row per call by its ID.
QString printMarksTableStatement();

// "CREATE TABLE ..." of a table of the call database (any letter case);
// empty for an unknown name.
QString createTableStatement(const QString &table);
// Every table of the call database, in creation order.
QStringList schemaTables();
// The lookup indexes of the call database, as idempotent statements.
QStringList indexStatements();

// The schema upgrade of an existing file: adds missing tables and columns,
// keeps related text widths equal, recreates TableStampa.  True when a
// counted step changed something.  Failing statements are reported and the
// upgrade goes on.
bool UpdateTables(Connection &conn);

} // namespace velmora::db
