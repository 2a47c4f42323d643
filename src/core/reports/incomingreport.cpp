/*
 * Defines the incoming-call list report and two ways of marking its rows for print.
 * incomingReportDef feeds ListReportQuery and ListReportModel. markIncomingForPrint reuses
 * ListReportQuery's marking and then writes the note. markCallBackList uses its own SQL in a
 * single transaction to mark, for each caller, the latest call of the period when that call was
 * missed.
 */
#include "core/reports/incomingreport.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/dates.h"

namespace velmora::reports {

ListReportDef incomingReportDef()
{
    return ListReportDef{
        QStringLiteral("Incoming"),
        {QStringLiteral("Incoming.Datum"),
         QStringLiteral("(SELECT Direktne.Broj FROM Direktne WHERE Direktne.Linija = Incoming.CO%1)")
             .arg(db::Dialect::limit(1)),
         QStringLiteral("Incoming.Lokal"), QStringLiteral("Incoming.Soba"), QStringLiteral("Incoming.Broj"),
         QStringLiteral("Incoming.Trajanje"), QStringLiteral("Incoming.Ring"), QStringLiteral("Incoming.Transfer")},
        QStringLiteral("Incoming.Datum"),
        QStringLiteral("Incoming.Datum DESC, Incoming.ID DESC")};
}

ListCondition registeredLineCondition()
{
    return {QStringLiteral("EXISTS (SELECT 1 FROM Direktne WHERE Direktne.Linija = Incoming.CO)"), {}};
}

void markIncomingForPrint(db::Connection &conn, const QList<ListFilter> &filters, const ListPeriod &period,
                          const QList<ListCondition> &conditions, const QString &note)
{
    // Marking uses only the table and the date column, so no select list or order is given.
    ListReportQuery query(conn, ListReportDef{QStringLiteral("Incoming"), {}, QStringLiteral("Incoming.Datum"), QString()},
                          filters, period, conditions);
    query.markForPrint();
    // The note is written after markForPrint has committed, outside its transaction.
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, note).run();
}

void markCallBackList(db::Connection &conn, const ListPeriod &period, const MissedCallRule &rule)
{
    // The rule's SQL refers to alias "i", the outer query's candidate call.
    const ListCondition missed = rule.missed(QStringLiteral("i"));
    // Each caller's latest call of the period, when it was missed.
    const QString sql =
        QStringLiteral(
            "UPDATE Incoming SET Stampa = 1 WHERE ID IN (SELECT i.ID FROM Incoming i WHERE i.Datum >= ? AND i.Datum < "
            "? "
            "AND (%1) AND NOT EXISTS (SELECT 1 FROM Incoming j WHERE j.Broj = i.Broj AND j.Datum >= ? AND j.Datum < ? "
            "AND (j.Datum > i.Datum OR (j.Datum = i.Datum AND j.ID > i.ID))))")
            .arg(missed.sql);
    // Values follow the placeholders: the bounds for i, then the rule's values, then the bounds
    // for j.
    QVariantList values{toIsoText(period.from), toIsoText(period.until)};
    values += missed.values;
    values << toIsoText(period.from) << toIsoText(period.until);
    db::Transaction tx(conn);
    // Old marks are cleared first, so a caller whose latest call was answered ends with no marked
    // call.
    conn.exec(QStringLiteral("UPDATE Incoming SET Stampa = 0 WHERE Stampa <> 0"));
    conn.prepare(sql).bindAll(values).run();
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, QString()).run();
    tx.commit();
}

} // namespace velmora::reports
