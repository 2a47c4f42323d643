/*
 * Builds the group report's condition over Log and uses it for the group total, the per-extension
 * sums and print marking. groupCalls combines the extension list, the half-open period and, for
 * the partial report, the line condition, and every query function here passes through it.
 * groupAmount and extensionAmounts return nothing without touching the database when the period is
 * invalid or the extension list is empty. Each print preparer first rewrites the note in Vlasnik,
 * then clears every mark and marks the group's calls within one transaction.
 */
#include "core/reports/groupreport.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/desk/printmarks.h"
#include "core/foundation/dates.h"
#include "core/records/calllog.h"

namespace velmora::reports {

namespace {

// The group's calls of the period, on the chosen lines when given.
ListCondition groupCalls(const QStringList &extensions, const GroupPeriod &period, const LineSelection *lines)
{
    ListCondition c = extensionCondition(QStringLiteral("Log.Lokal"), extensions);
    // Half-open range: from is inclusive and to is the day after the last, so a call late on the
    // last day still counts.
    c.sql += QStringLiteral(" AND Log.Datum >= ? AND Log.Datum < ?");
    // Values follow placeholder order: the extension values first, then from, then to, then any
    // line codes.
    c.values << period.from << period.to;
    if (lines) {
        // With every line chosen there is no condition, so calls on any line remain.
        if (const auto l = lines->condition(QStringLiteral("Log.CO"))) {
            c.sql += QStringLiteral(" AND ") + l->sql;
            c.values << l->values;
        }
    }
    return c;
}

int markCalls(db::Connection &conn, const ListCondition &calls)
{
    db::Transaction tx(conn);
    // Clearing and marking run under the same transaction and are committed together.
    printmarks::clear(conn);
    const int marked = printmarks::mark(conn, calls.sql, calls.values);
    tx.commit();
    return marked;
}

} // namespace

GroupPeriod GroupPeriod::fromFields(const QString &datumOd, const QString &datumDo)
{
    GroupPeriod p;
    // If either field fails the date check, valid stays false, and both groupAmount and
    // extensionAmounts then return empty results.
    if (!IsValidTextDate(datumOd) || !IsValidTextDate(datumDo))
        return p;
    p.from = toIsoText(DateFromText(datumOd).date());
    // The end moves one day on: a last day D gives an exclusive end of D plus one day.
    p.to = toIsoText(DateFromText(datumDo).date().addDays(1));
    p.valid = true;
    return p;
}

std::optional<Money> groupAmount(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period)
{
    if (!period.valid || extensions.isEmpty())
        return std::nullopt;
    const ListCondition c = groupCalls(extensions, period, nullptr);
    // No line selection is passed, so the total covers calls on every line.
    return CallLog(conn).total(CallCondition{c.sql, c.values});
}

QList<ExtensionAmount> extensionAmounts(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period,
                                        const LineSelection *lines)
{
    QList<ExtensionAmount> list;
    if (!period.valid || extensions.isEmpty())
        return list;
    const ListCondition c = groupCalls(extensions, period, lines);
    // The condition's SQL is spliced in with arg while its values are bound, so no extension or
    // date value enters the SQL text.
    db::Statement q = conn.prepare(
        QStringLiteral("SELECT Log.Lokal, SUM(Log.Cena) FROM Log WHERE %1 GROUP BY Log.Lokal ORDER BY Log.Lokal")
            .arg(c.sql));
    q.bindAll(c.values);
    // Sums are grouped by extension, so an extension without calls in the period forms no group
    // and gets no entry.
    while (q.next())
        list.append({q.text(0), q.money(1)});
    return list;
}

bool ExtensionHasCalls(db::Connection &conn, const QString &extension)
{
    return CallLog(conn).extensionHasCall(extension);
}

int PripremistampuGrupnogIzvestaja(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period)
{
    // The note of the last report printed (the outgoing report's prefix
    // filter, the partial report's lines) does not describe the group's
    // totals, which hold every call of the period.
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QStringLiteral("")).run();
    return markCalls(conn, groupCalls(extensions, period, nullptr));
}

int PripremiStampuGrupnogPoLinijama(db::Connection &conn, const QStringList &extensions, const GroupPeriod &period,
                                    const LineSelection &lines)
{
    // The partial report names its lines even when "*" stands for them all.
    const QStringList codes = lines.all ? QStringList{QStringLiteral("*")} : lines.codes;
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, lineNumbersNote(conn, codes)).run();
    // Passing the lines narrows marking to the chosen lines; with every line chosen it adds no
    // condition.
    return markCalls(conn, groupCalls(extensions, period, &lines));
}

QString groupTemplateName(bool partial, bool detail, bool earlierData)
{
    // The pieces append in a fixed order, e.g. partial and detail over earlier data give
    // "LogGrupaLinijaDetailBackup.rpt".
    return QStringLiteral("LogGrupa") + (partial ? QStringLiteral("Linija") : QString()) +
           (detail ? QStringLiteral("Detail") : QString()) + (earlierData ? QStringLiteral("Backup") : QString()) +
           QStringLiteral(".rpt");
}

} // namespace velmora::reports
