/*
 * Builds the call summaries, either by month of one year or by year over all calls, and stages a
 * summary for printing. PopuniTabelu and PopuniTabeluG each pass a period expression and an
 * optional date condition to one grouped query. That query adds the line, extension-group and
 * extra-number conditions and returns one row per period, with its totals and the extra columns'
 * sums. summaryYears walks the years that hold calls, one seek per year. StageSummary replaces the
 * staging rows and the owner note in one transaction.
 */
#include "core/reports/summaryreport.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/logs.h"
#include "core/records/calllog.h"

namespace velmora::reports {

using db::Dialect;

namespace {

// Start of a year in the stored date form, with the year padded to four digits (year 987 is
// written 0987), so text comparison on Log.Datum follows year order.
QString yearStart(int year)
{
    return QStringLiteral("%1-01-01 00:00:00").arg(year, 4, 10, QLatin1Char('0'));
}

// `where` is taken by value because the line and group values are appended to it in the same order
// their terms join the WHERE clause.
QList<SummaryRow> summarise(db::Connection &conn, const QString &periodExpr, ListCondition where,
                            const SummaryFilter &filter)
{
    QStringList terms;
    if (!where.sql.isEmpty())
        terms << where.sql;
    // A group with no extensions adds no condition, so every extension is counted.
    const bool group = filter.group && !filter.extensions.isEmpty();
    // With a group the extension index leads: a group's calls are fewer than
    // a line's, and without statistics the database would take the line
    // index.  COALESCE keeps the line condition off its index; no code is
    // empty, so it passes the same calls.
    if (const auto lines =
            filter.lines.condition(group ? QStringLiteral("COALESCE(Log.CO, '')") : QStringLiteral("Log.CO"))) {
        terms << lines->sql;
        where.values << lines->values;
    }
    if (group) {
        const ListCondition group = extensionCondition(QStringLiteral("Log.Lokal"), filter.extensions);
        terms << group.sql;
        where.values << group.values;
    }
    // The extra condition is counted in the same pass: a CASE per column
    // instead of a second query over the same calls.
    QString extra = QStringLiteral("0 = 1");
    QVariantList extraValues;
    // Without the condition both CASE expressions test 0 = 1, which is never true, so both extra
    // sums are 0. With StartsWith and text 00 the test is the first two characters of Log.Broj =
    // ?, and the text is bound twice because %2 appears in both CASE expressions.
    if (filter.extra.isSet()) {
        const QString op =
            filter.extra.mode == SummaryExtra::Mode::StartsWith ? QStringLiteral(" = ?") : QStringLiteral(" <> ?");
        extra = Dialect::left(QStringLiteral("Log.Broj"), int(filter.extra.text.size())) + op;
        extraValues << filter.extra.text << filter.extra.text;
    }
    // Period is the grouping key, and ordering by it gives ascending months or years.
    const QString sql =
        QStringLiteral("SELECT %1 AS Period, COUNT(*), SUM(Log.Cena), SUM(CASE WHEN %2 THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN %2 THEN Log.Cena ELSE 0 END) FROM Log%3 GROUP BY %1 ORDER BY %1")
            .arg(periodExpr, extra,
                 terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")));
    db::Statement q = conn.prepare(sql);
    // The CASE placeholders come first in the text.
    q.bindAll(extraValues + where.values);
    QList<SummaryRow> rows;
    while (q.next()) {
        // A NULL period, as from a call without a date, has no month or year and is skipped.
        if (q.isNull(0))
            continue;
        SummaryRow r;
        r.period = int(q.integer(0));
        r.count = q.integer(1);
        r.amount = q.money(2);
        r.extraCount = q.integer(3);
        r.extraAmount = q.money(4);
        rows << r;
    }
    return rows;
}

} // namespace

// When both options are on, starts-with wins unless its trimmed text is blank; then
// not-starts-with is tried. With neither usable, the mode stays None.
SummaryExtra SummaryExtra::from(bool startsWith, const QString &startsText, bool notStartsWith,
                                const QString &notStartsText)
{
    SummaryExtra e;
    if (startsWith && !startsText.trimmed().isEmpty()) {
        e.mode = Mode::StartsWith;
        e.text = startsText.trimmed();
    } else if (notStartsWith && !notStartsText.trimmed().isEmpty()) {
        e.mode = Mode::NotStartsWith;
        e.text = notStartsText.trimmed();
    }
    return e;
}

QString SummaryExtra::countHeader() const
{
    // A numbered text (527 or 528, with the built-in text as fallback) followed by the condition
    // text and an ellipsis; with no condition the result is empty.
    switch (mode) {
    case Mode::None:
        break;
    case Mode::StartsWith:
        return MessageOr(527, QStringLiteral("Broj=")) + text + QStringLiteral("...");
    case Mode::NotStartsWith:
        return MessageOr(528, QStringLiteral("Broj<>")) + text + QStringLiteral("...");
    }
    return QString();
}

QString SummaryExtra::amountHeader() const
{
    return isSet() ? MessageOr(47, QStringLiteral("Iznos")) : QString();
}

QString MonthText(int month)
{
    static const char *const names[] = {"Januar", "Februar", "Mart",      "April",   "Maj",      "Juni",
                                        "Juli",   "Avgust",  "Septembar", "Oktobar", "Novembar", "Decembar"};
    // Month 1 takes numbered text 504, the same number as MonthMessage in the calendar. Numbers
    // outside 1 to 12 return empty and never index the table.
    return month >= 1 && month <= 12 ? MessageOr(static_cast<qint16>(503 + month), QString::fromLatin1(names[month - 1]))
                                     : QString();
}

QList<int> summaryYears(db::Connection &conn)
{
    CallLog log(conn);
    QList<int> years;
    // The year-0 bound lets the first seek find the oldest call.
    QString from = yearStart(0);
    for (;;) {
        const std::optional<QString> first = log.firstDateFrom(from);
        if (!first)
            break;
        bool ok = false;
        const int year = first->left(4).toInt(&ok);
        // Past 9998 the next bound would need five digits and would no longer sort after
        // four-digit years as text, so the walk stops.
        if (!ok || year > 9998)
            break;
        years.prepend(year);
        from = yearStart(year + 1);
    }
    return years;
}

QList<SummaryRow> PopuniTabelu(db::Connection &conn, int year, const SummaryFilter &filter)
{
    ListCondition period;
    period.sql = QStringLiteral("Log.Datum >= ? AND Log.Datum < ?");
    period.values << yearStart(year) << yearStart(year + 1);
    // Characters 6-7 of the stored date are the month, so calls group under 1 to 12.
    return summarise(conn, QStringLiteral("CAST(substr(Log.Datum, 6, 2) AS INTEGER)"), period, filter);
}

QList<SummaryRow> PopuniTabeluG(db::Connection &conn, const SummaryFilter &filter)
{
    // The first four characters of Log.Datum are the year, and no date condition is added.
    return summarise(conn, QStringLiteral("CAST(%1 AS INTEGER)").arg(Dialect::left(QStringLiteral("Log.Datum"), 4)),
                     ListCondition{}, filter);
}

QString summaryLineNote(const QString &storedChoice)
{
    // * is the stored choice for every line.
    return storedChoice == u"*" ? QStringLiteral("Sve tel. linije") : storedChoice;
}

void StageSummary(db::Connection &conn, const QList<SummaryRow> &rows, const SummaryStaging &staging)
{
    db::Transaction tx(conn);
    // The staging table holds one summary at a time. Its old rows are deleted inside the
    // transaction, so a failure leaves the previous contents.
    conn.exec(QStringLiteral("DELETE FROM TableStampa"));
    // Counts keep their full size: the staging columns are wide integers.
    db::Statement insert = conn.prepare(
        QStringLiteral("INSERT INTO TableStampa (Tekst1, BrojInt1, BrojReal1, BrojInt2, BrojReal2, Tekst2, Tekst3, "
                       "Tekst4, Tekst5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString group = staging.group.isEmpty() ? QString() : QStringLiteral("Grupa Lokala:") + staging.group;
    for (const SummaryRow &r : rows) {
        insert.reset();
        // Monthly rows print a month name; yearly rows print the year number.
        insert.bind(1, staging.monthly ? MonthText(r.period) : QString::number(r.period));
        insert.bind(2, r.count);
        insert.bind(3, r.amount);
        if (staging.extra) {
            insert.bind(4, r.extraCount);
            insert.bind(5, r.extraAmount);
        } else {
            insert.bindNull(4);
            insert.bindNull(5);
        }
        if (staging.monthly)
            insert.bind(6, QString::number(staging.year));
        else
            insert.bindNull(6);
        // Both header columns follow countHeader: when it is empty, Tekst3 and Tekst4 are NULL.
        if (staging.countHeader.isEmpty()) {
            insert.bindNull(7);
            insert.bindNull(8);
        } else {
            insert.bind(7, staging.countHeader);
            insert.bind(8, staging.amountHeader);
        }
        if (group.isEmpty())
            insert.bindNull(9);
        else
            insert.bind(9, group);
        insert.run();
    }
    // There is no WHERE clause, so every Vlasnik row gets the note.
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?")).bind(1, staging.lineNote).run();
    tx.commit();
}

} // namespace velmora::reports
