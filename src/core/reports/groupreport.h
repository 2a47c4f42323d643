#pragma once

#include "core/foundation/money.h"
#include "core/reports/lineselection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// The period of the group report from its date fields ("dd.MM.yyyy"): from
// the first day's 00:00:00 to before the day after the last, so the whole
// last day counts.
struct GroupPeriod
{
    QString from; // ISO, inclusive
    QString to;   // ISO, exclusive
    bool valid = false;

    static GroupPeriod fromFields(const QString &datumOd, const QString &datumDo);
};

struct ExtensionAmount
{
    QString extension;
    Money amount;
};

// What a group spent in the period; nullopt when its extensions made no
// call then.  Throws db::DbError.
std::optional<Money> groupAmount(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period);

// What each extension of the group spent, in extension order, optionally
// on the chosen lines only; extensions without calls are left out.  Throws
// db::DbError.
QList<ExtensionAmount> extensionAmounts(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period,
                                        const LineSelection *lines = nullptr);

// True when the extension ever made an outgoing call.  Throws db::DbError.
bool ExtensionHasCalls(db::Connection &conn, const QString &extension);

// The group report's print marking: every mark of Log cleared, then the
// group's calls of the period marked, on the chosen lines only when lines
// is given (the partial report, which writes the lines' numbers as the
// note; the group report clears the note).  Returns the calls marked.  Throws db::DbError.
int PripremistampuGrupnogIzvestaja(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period);
int PripremiStampuGrupnogPoLinijama(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period,
                                    const LineSelection &lines);

// The template of a group report: "LogGrupa", "LogGrupaDetail",
// "LogGrupaLinija" or "LogGrupaLinijaDetail", then "Backup" over an earlier
// copy of the database, then ".rpt".
QString groupTemplateName(bool partial, bool detail, bool earlierData = false);

} // namespace velmora::reports
