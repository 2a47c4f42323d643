#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace velmora::db {
class Connection;
}

namespace velmora {

// The outgoing calls of the next printed report: one row of LogStampa per
// marked call, keyed by the call's ID.  Marking and unmarking write only
// that small table, never the calls themselves.  Every routine runs in the
// caller's transaction; `condition` is SQL over Log with its values bound.
namespace printmarks {

// The condition that holds for a marked call (idColumn: how the caller's
// statement names Log.ID).
QString markedCondition(const QString &idColumn = QStringLiteral("Log.ID"));

// Rows of the last printed report are no longer the rows of the next one.
void clear(db::Connection &conn);

// Marks the calls of the condition that are not marked yet; returns how
// many it marked.
int mark(db::Connection &conn, const QString &condition, const QVariantList &values = {});

// Marks the calls of these keys that exist (and meet the condition, when
// one is given); returns how many it marked.
int markIds(db::Connection &conn, const QList<qint64> &ids, const QString &condition = QString(),
            const QVariantList &values = {});

// Leaves exactly the calls of the condition marked; returns the calls
// marked.  On a server only the marks that change are written (a print of
// the same calls again writes nothing).  A call for which the condition is
// unknown (a null column) is not marked.
int markExactly(db::Connection &conn, const QString &condition, const QVariantList &values = {});

// The marks (a call deleted since its marking keeps its mark until the
// next marking, which drops it).
int count(db::Connection &conn);

} // namespace printmarks

} // namespace velmora
