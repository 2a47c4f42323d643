#pragma once

#include <QList>
#include <QString>

namespace velmora::db {

class Connection;

// One column as the rebuild sees it.  source is the expression that fills it
// from the old table (the column itself, a conversion, or empty for a new
// column, which an integer key numbers in row order).
struct RebuildColumn
{
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
    bool primaryKey = false;
    bool autoIncrement = false;
    QString source;
};

// The columns of a table, each filled from itself.
QList<RebuildColumn> tableColumns(Connection &conn, const QString &table);

// Gives a table a new column list while keeping its rows, its indexes and
// its counter: the engine cannot change or drop a column in place, so the
// table is copied into a new one that takes its name.  All in one
// transaction (a savepoint inside an open one).  Throws DbError.
void rebuildTable(Connection &conn, const QString &table, const QList<RebuildColumn> &columns);

// Changes the declared type of one column ("TEXT(20)"); nothing happens
// when it already has that type.  Returns true when the table was rebuilt.
bool alterColumnType(Connection &conn, const QString &table, const QString &column, const QString &type);

QString quoteName(const QString &name);

} // namespace velmora::db
