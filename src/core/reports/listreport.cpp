/*
 * Runs a list report over one table and feeds it to a Qt view in pages. ListReportQuery builds one
 * WHERE clause from the period, the filters holding a value and the extra conditions, and
 * whereValues binds values in the same order; count, rows and markForPrint all share them.
 * ListReportModel keeps the last refresh's filters so later pages and print marking use the same
 * selection. refresh reads the count and a first page of at most 200 rows, and fetchMore adds
 * pages until the row limit or the count is reached.
 */
#include "core/reports/listreport.h"

#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/foundation/dates.h"
#include "core/foundation/errors.h"

#include <algorithm>

namespace velmora::reports {

namespace {

// Rows read per query, both on refresh and on each scroll fetch.
constexpr int kPage = 200;

bool isAny(const QString &value)
{
    // Empty and "%" both mean no filter: the column is left out of the WHERE clause and no value
    // is bound for it.
    return value.isEmpty() || value == QLatin1String("%");
}

} // namespace

ListReportQuery::ListReportQuery(db::Connection &conn, ListReportDef def, QList<ListFilter> filters, ListPeriod period,
                                 QList<ListCondition> conditions)
    : m_conn(conn), m_def(std::move(def)), m_filters(std::move(filters)), m_period(std::move(period)),
      m_conditions(std::move(conditions))
{
}

QString ListReportQuery::where() const
{
    // The date column appears twice through %1; its placeholders take period.from and
    // period.until.
    QString w = QStringLiteral(" WHERE %1 >= ? AND %1 < ?").arg(m_def.dateColumn);
    for (const ListFilter &f : m_filters) {
        if (!isAny(f.value))
            w += QStringLiteral(" AND %1 = ?").arg(f.column);
    }
    // Each condition is bracketed so an OR inside it stays within its own term of the AND chain.
    for (const ListCondition &c : m_conditions)
        w += QStringLiteral(" AND (%1)").arg(c.sql);
    return w;
}

QVariantList ListReportQuery::whereValues() const
{
    // The order must match where(): the period bounds, then each filter holding a value, then the
    // condition values.
    QVariantList values{toIsoText(m_period.from), toIsoText(m_period.until)};
    for (const ListFilter &f : m_filters) {
        if (!isAny(f.value))
            values << f.value;
    }
    for (const ListCondition &c : m_conditions)
        values += c.values;
    return values;
}

qint64 ListReportQuery::count()
{
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + m_def.table + where());
    q.bindAll(whereValues());
    return q.next() ? q.integer(0) : 0;
}

QList<QVariantList> ListReportQuery::rows(int offset, int limit)
{
    db::Statement q =
        m_conn.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ? OFFSET ?")
                           .arg(m_def.select.join(QStringLiteral(", ")), m_def.table, where(), m_def.orderBy));
    QVariantList values = whereValues();
    // LIMIT and OFFSET come last in the SQL, so their values follow the WHERE values.
    values << qint64(limit) << qint64(offset);
    q.bindAll(values);
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        // Each row holds one value per select column, in select order.
        for (int c = 0; c < m_def.select.size(); ++c)
            row << q.value(c);
        result << row;
    }
    return result;
}

int ListReportQuery::markForPrint()
{
    db::Transaction tx(m_conn);
    // Old marks are cleared in the same transaction, so after commit only this filter's rows carry
    // Stampa = 1.
    m_conn.exec(QStringLiteral("UPDATE %1 SET Stampa = 0 WHERE Stampa <> 0").arg(m_def.table));
    db::Statement mark = m_conn.prepare(QStringLiteral("UPDATE %1 SET Stampa = 1").arg(m_def.table) + where());
    mark.bindAll(whereValues());
    mark.run();
    const int marked = m_conn.changes();
    tx.commit();
    return marked;
}

QStringList distinctValues(db::Connection &conn, const QString &table, const QString &column)
{
    db::Statement q =
        conn.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
    QStringList values;
    while (q.next()) {
        const QString v = q.text(0);
        // Empty texts are dropped, so the only empty item is the one prepended below.
        if (!v.isEmpty())
            values << v;
    }
    // The sort ignores case; the empty first item then serves as the "any" choice, which isAny
    // treats as no filter.
    std::sort(values.begin(), values.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    values.prepend(QString());
    return values;
}

ListReportModel::ListReportModel(db::Connection &conn, ListReportDef def, QStringList headers, Cell cell, int rowLimit,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_conn(conn), m_def(std::move(def)), m_headers(std::move(headers)),
      m_cell(std::move(cell)), m_rowLimit(rowLimit)
{
}

bool ListReportModel::refresh(const QList<ListFilter> &filters, const ListPeriod &period,
                              const QList<ListCondition> &conditions)
{
    beginResetModel();
    m_filters = filters;
    m_period = period;
    m_conditions = conditions;
    m_count = 0;
    m_rows.clear();
    bool ok = true;
    try {
        ListReportQuery query(m_conn, m_def, m_filters, m_period, m_conditions);
        m_count = query.count();
        // The first page is at most 200 rows and never more than shownRows: 1200 matches under a
        // limit of 500 read 200 now and the rest through fetchMore.
        m_rows = query.rows(0, std::min(kPage, shownRows()));
    } catch (const db::DbError &e) {
        const QString detail = QString::number(e.code()) + u' ' + e.message();
        ReportFault(m_def.table + QStringLiteral(" Subroutine Command1_Click"), detail, e.message());
        m_count = 0;
        m_rows.clear();
        ok = false;
    }
    endResetModel();
    return ok;
}

int ListReportModel::markForPrint()
{
    // Built from the stored selection, so it marks every row the last refresh counted, including
    // those beyond the row limit.
    return ListReportQuery(m_conn, m_def, m_filters, m_period, m_conditions).markForPrint();
}

int ListReportModel::shownRows() const
{
    // The count is 64-bit; taking the smaller with the int limit keeps the result within int.
    return int(std::min<qint64>(m_count, m_rowLimit));
}

QString ListReportModel::countLabelText() const
{
    // 1200 matches under a limit of 500 give "1200   Prikazano: 500".
    if (m_count > m_rowLimit)
        return QString::number(m_count) + QStringLiteral("   Prikazano: ") + QString::number(shownRows());
    return QString::number(m_count);
}

int ListReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ListReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // The running number is the row plus one, so the first row is number 1.
    return m_cell(m_rows.at(index.row()), index.row() + 1, index.column(), role);
}

QVariant ListReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}

bool ListReportModel::canFetchMore(const QModelIndex &parent) const
{
    // Fetching stops at shownRows rather than the full count, so the limit caps the grid.
    return !parent.isValid() && m_rows.size() < shownRows();
}

void ListReportModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int first = int(m_rows.size());
    // With 450 rows shown and 400 read, the next page is min(200, 50) = 50 rows.
    const int count = std::min(kPage, shownRows() - first);
    QList<QVariantList> more;
    try {
        more = ListReportQuery(m_conn, m_def, m_filters, m_period, m_conditions).rows(first, count);
    } catch (const db::DbError &e) {
        const QString detail = QString::number(e.code()) + u' ' + e.message();
        ReportFault(m_def.table + QStringLiteral(" Subroutine PopuniTabelu"), detail, e.message());
        // A failed page is reported and the grid stays as it was, so canFetchMore still allows
        // another try.
        return;
    }
    // If the table has fewer rows than when counted, an empty page adds nothing.
    if (more.isEmpty())
        return;
    beginInsertRows(QModelIndex(), first, first + int(more.size()) - 1);
    m_rows += more;
    endInsertRows();
}

} // namespace velmora::reports
