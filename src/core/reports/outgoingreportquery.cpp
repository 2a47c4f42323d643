#include "core/reports/outgoingreportquery.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/db/schema.h"
#include "core/desk/printmarks.h"
#include "core/foundation/dates.h"
#include "core/reports/reportsql.h"

#include <QHash>

namespace velmora::reports {

using db::Dialect;

namespace {

const QString Any = QStringLiteral("%");

// The day of a date field, or an invalid date when the text is no date.
QDate dayOf(const QString &text)
{
    return IsValidTextDate(text) ? DateFromText(text).date() : QDate();
}

QString sortExpression(OutgoingSortKey key)
{
    switch (key) {
    case OutgoingSortKey::None:
        break;
    case OutgoingSortKey::Line:
        return QStringLiteral("(SELECT Direktne.Broj FROM Direktne WHERE Direktne.Linija = Log.CO%1)")
            .arg(Dialect::limit(1));
    case OutgoingSortKey::Extension:
        return QStringLiteral("Log.Lokal");
    case OutgoingSortKey::Room:
        return QStringLiteral("Log.Soba");
    case OutgoingSortKey::Transfer:
        return QStringLiteral("Log.Transfer");
    case OutgoingSortKey::Dialled:
        return QStringLiteral("Log.Broj");
    case OutgoingSortKey::Pulses:
        return Dialect::val(QStringLiteral("Log.Impuls"));
    case OutgoingSortKey::Duration:
        return OutgoingReportQuery::durationSeconds();
    case OutgoingSortKey::Price:
        return QStringLiteral("Log.Cena");
    case OutgoingSortKey::Charged:
        return QStringLiteral("Log.naplata");
    case OutgoingSortKey::AccountCode:
        return QStringLiteral("Log.AccCode");
    }
    return QString();
}

} // namespace

OutgoingReportQuery::OutgoingReportQuery(db::Connection &conn, OutgoingReportFilter filter)
    : m_conn(conn), m_filter(std::move(filter))
{
    const QDate from = dayOf(m_filter.dateFrom);
    const QDate to = dayOf(m_filter.dateTo);
    m_valid = from.isValid() && to.isValid();
    if (m_valid) {
        m_fromIso = toIsoText(from);
        m_toIso = toIsoText(to.addDays(1));
    }
}

QString OutgoingReportQuery::durationSeconds()
{
    // The stored number where the call has one, else the text taken apart.
    return Dialect::ifNull(QStringLiteral("Log.TrajanjeSek"), db::durationSecondsSql(QStringLiteral("Log.Trajanje")));
}

OutgoingReportQuery::Condition OutgoingReportQuery::condition(Lines lines) const
{
    Condition c;
    QStringList terms;
    terms << QStringLiteral("Log.Datum >= ?") << QStringLiteral("Log.Datum < ?");
    c.values << m_fromIso << m_toIso;
    // A value without wildcards is compared whole, so the index of its
    // column (with the date after it) finds the calls.
    const auto pattern = [&](const QString &value, const QString &column) {
        if (value == Any)
            return;
        const bool wildcards = value.contains(u'%') || value.contains(u'_');
        terms << column + (wildcards ? QStringLiteral(" LIKE ?") : QStringLiteral(" = ?"));
        c.values << (value.isNull() ? QStringLiteral("") : value);
    };
    pattern(m_filter.extension, Dialect::trim(QStringLiteral("Log.Lokal")));
    pattern(m_filter.line, QStringLiteral("Log.CO"));
    pattern(m_filter.room, QStringLiteral("Log.Soba"));
    pattern(m_filter.account, QStringLiteral("Log.AccCode"));
    // The list form lets a sum walk the line index; asked per call, the
    // line leaves the date index to a listing that stops at its limit.
    if (lines == Lines::Registered)
        terms << QStringLiteral("Log.CO IN (SELECT Direktne.Linija FROM Direktne)");
    else if (lines == Lines::RegisteredPerCall)
        terms << QStringLiteral("EXISTS (SELECT 1 FROM Direktne WHERE Direktne.Linija = Log.CO)");

    QStringList prefixes;
    for (const QString &part : listTerms(m_filter.dialled)) {
        prefixes << QStringLiteral("Log.Broj LIKE ") + Dialect::concat(QStringLiteral("?"), QStringLiteral("'%'"));
        c.values << part;
    }
    if (!prefixes.isEmpty())
        terms << u'(' + prefixes.join(QStringLiteral(" OR ")) + u')';
    for (const QString &part : listTerms(m_filter.except)) {
        terms << QStringLiteral("Log.Broj <> ?");
        c.values << part;
    }

    if (!m_filter.inWorkingHours && !m_filter.outsideWorkingHours)
        terms << QStringLiteral("1 = 0");
    else if (m_filter.inWorkingHours != m_filter.outsideWorkingHours)
        terms << workingHoursCondition(QStringLiteral("Log.Datum"), m_filter.inWorkingHours);
    c.sql = terms.join(QStringLiteral(" AND "));
    return c;
}

OutgoingReportTotals OutgoingReportQuery::totals()
{
    OutgoingReportTotals t;
    if (!m_valid)
        return t;
    const Condition c = condition(Lines::Registered);
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT COUNT(*), SUM(Log.Cena) FROM Log WHERE ") + c.sql);
    q.bindAll(c.values);
    if (q.next()) {
        t.count = q.integer(0);
        t.total = q.money(1);
    }
    return t;
}

QList<qint64> OutgoingReportQuery::callIds(int limit, OutgoingSortKey sortKey)
{
    QList<qint64> ids;
    if (!m_valid || limit <= 0)
        return ids;
    const Condition c = condition(Lines::RegisteredPerCall);
    // Newest first walks the date index backwards and stops at the limit; the
    // key breaks ties so the order is the same on every run.
    const QString order =
        m_filter.orderByDuration
            ? QStringLiteral("%1, %2 DESC, Log.ID DESC").arg(Dialect::isNull(durationSeconds()), durationSeconds())
            : QStringLiteral("Log.Datum DESC, Log.ID DESC");
    QString sql =
        QStringLiteral("SELECT Log.ID FROM Log WHERE %1 ORDER BY %2%3").arg(c.sql, order, Dialect::limitParameter());
    if (sortKey != OutgoingSortKey::None) {
        // The calls shown stay those of the report order; only their order
        // changes.  Empty values go last.
        sql = QStringLiteral("SELECT s.ID FROM (SELECT Log.ID AS ID, %1 AS SortKey, Log.Datum AS Datum FROM Log "
                             "WHERE %2 ORDER BY %3%4) s ORDER BY %5, s.SortKey DESC, s.Datum DESC, s.ID DESC")
                  .arg(sortExpression(sortKey), c.sql, order, Dialect::limitParameter(),
                       Dialect::isNull(QStringLiteral("s.SortKey")));
    }
    db::Statement q = m_conn.prepare(sql);
    q.bindAll(c.values);
    q.bind(int(c.values.size()) + 1, qint64(limit));
    ids.reserve(limit);
    while (q.next())
        ids << q.integer(0);
    return ids;
}

QList<OutgoingCallRow> OutgoingReportQuery::rows(const QList<qint64> &ids)
{
    QList<OutgoingCallRow> result;
    if (ids.isEmpty())
        return result;
    QStringList marks;
    marks.fill(QStringLiteral("?"), ids.size());
    db::Statement q = m_conn.prepare(
        QStringLiteral(
            "SELECT Log.ID, Log.Datum, (SELECT Direktne.Broj FROM Direktne WHERE Direktne.Linija = Log.CO%1), "
            "Log.Lokal, Log.Soba, Log.Transfer, Log.Broj, Log.Impuls, Log.Trajanje, Log.Cena, Log.naplata, "
            "Log.AccCode FROM Log WHERE Log.ID IN (%2)")
            .arg(Dialect::limit(1), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < ids.size(); ++i)
        q.bind(i + 1, ids[i]);
    QHash<qint64, OutgoingCallRow> byId;
    byId.reserve(ids.size());
    while (q.next()) {
        OutgoingCallRow r;
        r.id = q.integer(0);
        r.datum = fromIsoText(q.text(1));
        r.lineNumber = q.text(2);
        r.lokal = q.text(3);
        r.soba = q.text(4);
        r.transfer = q.text(5);
        r.broj = q.text(6);
        r.impuls = q.text(7);
        r.trajanje = q.text(8);
        if (!q.isNull(9))
            r.cena = q.money(9);
        if (!q.isNull(10))
            r.naplata = fromIsoText(q.text(10));
        r.accCode = q.text(11);
        byId.insert(r.id, std::move(r));
    }
    result.reserve(ids.size());
    for (qint64 id : ids) {
        const auto it = byId.constFind(id);
        if (it != byId.constEnd())
            result << *it;
    }
    return result;
}

int OutgoingReportQuery::markForPrint()
{
    // One transaction: another desk's report never sees half a marking.
    db::Transaction tx(m_conn);
    if (!m_valid) {
        printmarks::clear(m_conn);
        tx.commit();
        return 0;
    }
    // On a server only the marks that change are written: those of an
    // earlier print that this one keeps (a preview and then the printer, the
    // same period again) cost nothing.
    const Condition c = condition(Lines::Any);
    const int marked = printmarks::markExactly(m_conn, c.sql, c.values);
    tx.commit();
    return marked;
}

} // namespace velmora::reports
