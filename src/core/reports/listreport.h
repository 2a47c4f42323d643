#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace velmora::db {
class Connection;
}

namespace velmora::reports {

// A list report over one table of the call database: its rows of a period,
// narrowed by equality filters, in a fixed order.  Table, column names and
// order are this program's own; every chosen value is bound, and a range
// covers its last day to the end.
struct ListReportDef
{
    QString table;      // e.g. "InternalCall"
    QStringList select; // the columns read, in the row's order
    QString dateColumn; // the period's column
    QString orderBy;    // e.g. "Datum DESC"
};

// One filter: a column and the chosen value; "%" (or empty) is any value.
struct ListFilter
{
    QString column;
    QString value;
};

// A further condition of this program's own SQL with its bound values.
struct ListCondition
{
    QString sql;
    QVariantList values;
};

// The period: from its first moment to before its end.
struct ListPeriod
{
    QDateTime from;
    QDateTime until; // exclusive

    // Whole days: the last day counts to its end.
    static ListPeriod days(const QDate &first, const QDate &last)
    {
        return {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))};
    }
};

class ListReportQuery final
{
public:
    ListReportQuery(db::Connection &conn, ListReportDef def, QList<ListFilter> filters, ListPeriod period,
                    QList<ListCondition> conditions = {});

    // Rows of the filter and the period.  Throws db::DbError.
    qint64 count();
    QList<QVariantList> rows(int offset, int limit);
    // Marks the rows of the filter for printing (stampa) and clears every
    // other mark of the table; returns the rows marked.  Throws db::DbError.
    int markForPrint();

private:
    QString where() const;
    QVariantList whereValues() const;

    db::Connection &m_conn;
    ListReportDef m_def;
    QList<ListFilter> m_filters;
    ListPeriod m_period;
    QList<ListCondition> m_conditions;
};

// The distinct values of a column for a filter list, sorted, with the
// empty item first.  Throws db::DbError.
QStringList distinctValues(db::Connection &conn, const QString &table, const QString &column);

// The grid of a list report: at most the row limit, read page by page as the
// view scrolls; the count covers every row of the filter.  A window gives
// the headers and how each cell shows.
class ListReportModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListReportModel)

public:
    // (row as read, running number from 1, column, role) -> cell.
    using Cell = std::function<QVariant(const QVariantList &row, int number, int column, int role)>;

    ListReportModel(db::Connection &conn, ListReportDef def, QStringList headers, Cell cell, int rowLimit,
                    QObject *parent = nullptr);

    // Reads the count and the first page; a failure is reported (log,
    // optional box) and leaves the list empty.  False on failure.
    bool refresh(const QList<ListFilter> &filters, const ListPeriod &period,
                 const QList<ListCondition> &conditions = {});
    // Marks the rows of the last refresh for printing.  Throws db::DbError.
    int markForPrint();

    qint64 matchingCount() const { return m_count; }
    // The count label: the count, or total + "   Prikazano: " + shown when
    // the row limit cut the list.
    QString countLabelText() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    int shownRows() const;

    db::Connection &m_conn;
    ListReportDef m_def;
    QStringList m_headers;
    Cell m_cell;
    int m_rowLimit;
    QList<ListFilter> m_filters;
    ListPeriod m_period;
    QList<ListCondition> m_conditions;
    qint64 m_count = 0;
    QList<QVariantList> m_rows;
};

} // namespace velmora::reports
