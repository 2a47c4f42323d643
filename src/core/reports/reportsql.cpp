/*
 * Builds the SQL fragments that report filters share, with every chosen value bound through a "?"
 * placeholder. The working-hours test looks up the call's day in Kalendar. The prefix filter joins
 * its terms with OR, and the except filter joins them with AND. A filter returns nullopt when it
 * adds no condition; otherwise its sql and values stay in step, one value per placeholder.
 */
#include "core/reports/reportsql.h"

#include "core/db/dialect.h"
#include "core/reports/outgoingreportfilter.h"

namespace velmora::reports {

using db::Dialect;

QString workingHoursCondition(const QString &dateColumn, bool inHours)
{
    // VremeOd and VremeDo are compared with this value using >= and <=, so both bounds count as
    // inside working hours.
    const QString minutes = Dialect::minuteOfDay(dateColumn);
    const QString pass =
        inHours
            ? QStringLiteral("CASE WHEN Kalendar.RadniDan <> 0 AND %1 >= Kalendar.VremeOd AND %1 <= Kalendar.VremeDo "
                             "THEN 1 ELSE 0 END")
                  .arg(minutes)
            : QStringLiteral("CASE WHEN Kalendar.RadniDan = 0 THEN 1 "
                             "WHEN Kalendar.RadniDan <> 0 AND (%1 < Kalendar.VremeOd OR %1 > Kalendar.VremeDo) "
                             "THEN 1 ELSE 0 END")
                  .arg(minutes);
    // A Kalendar row is matched when its first 10 characters of Datum equal those of the call's
    // date. ORDER BY ID with a limit of one picks the lowest-ID row. A day without a row gives
    // NULL, and NULL = 1 is not true.
    return QStringLiteral("(SELECT %1 FROM Kalendar WHERE %2 = %3 ORDER BY Kalendar.ID%4) = 1")
        .arg(pass, Dialect::left(QStringLiteral("Kalendar.Datum"), 10), Dialect::left(dateColumn, 10),
             Dialect::limit(1));
}

std::optional<ListCondition> workingHoursFilter(const QString &dateColumn, bool inHours, bool outsideHours)
{
    // Both boxes ticked means every call passes, so no condition is added.
    if (inHours && outsideHours)
        return std::nullopt;
    // "1 = 0" is never true, so no row passes.
    if (!inHours && !outsideHours)
        return ListCondition{QStringLiteral("1 = 0"), {}};
    return ListCondition{workingHoursCondition(dateColumn, inHours), {}};
}

std::optional<ListCondition> prefixFilter(const QString &column, const QString &list)
{
    ListCondition c;
    QStringList terms;
    for (const QString &part : listTerms(list)) {
        // Each part becomes "column LIKE ? || '%'" in the dialect's form, so the part "011"
        // matches any number starting with 011. The list "011,021" gives two OR-ed terms with the
        // values 011 and 021.
        terms << column + QStringLiteral(" LIKE ") + Dialect::concat(QStringLiteral("?"), QStringLiteral("'%'"));
        c.values << part;
    }
    if (terms.isEmpty())
        return std::nullopt;
    c.sql = terms.join(QStringLiteral(" OR "));
    return c;
}

std::optional<ListCondition> exceptFilter(const QString &column, const QString &list)
{
    ListCondition c;
    QStringList terms;
    for (const QString &part : listTerms(list)) {
        terms << column + QStringLiteral(" <> ?");
        c.values << part;
    }
    if (terms.isEmpty())
        return std::nullopt;
    // AND makes the number differ from every listed value.
    c.sql = terms.join(QStringLiteral(" AND "));
    return c;
}

} // namespace velmora::reports
