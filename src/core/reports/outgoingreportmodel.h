#pragma once

#include "core/foundation/setting.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportlists.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

namespace velmora::reports {

// The page cache of the report window's own connection: a year's part of
// the line index (what the count and total read) stays decrypted between
// two changes of filter.  The file engine's cache fills only as pages are
// read; a server keeps its own, so there it changes nothing.
inline constexpr int ReportPageCacheMiB = 256;
void useReportPageCache(db::Connection &conn);

// What the outgoing call report window fixes when it opens.
struct OutgoingReportOptions
{
    int rowLimit = 2000;                                // Startup/MaksimumRedovaIzvestaj
    bool hotel = false;                                 // startup/Hotel
    ExchangeModel exchangeModel = ExchangeModel::Panasonic; // StartUp/TelCentrala
    bool earlierData = false;                           // Run/IzvestajiRaniji
    QString reportSum;                                  // Startup/ReportSum
    int pageSize = 200;                                 // rows read per fetch
    // Numbered interface text (number, built-in wording) -> text to show;
    // unset shows the built-in wording.
    std::function<QString(qint16, const QString &)> messageText;
};

// The grid of the outgoing call report (GridIzvestaj): one row per call,
// read page by page as the view scrolls and never more than the row limit.
// The count and price total cover every matching call.  Sorting asks the
// database, so no sort needs all rows in memory.
class OutgoingReportModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutgoingReportModel)

public:
    enum Column {
        RowNumber,
        Datum,
        Vreme,
        Linija,
        Lokal,
        Soba,
        Transfer,
        BiraniBroj,
        Impuls,
        Trajanje,
        Cena,
        Naplaceno,
        AccName,
        ColumnCount
    };
    // headerData(section, Qt::Horizontal, HiddenRole): true for a column the
    // view hides.
    static constexpr int HiddenRole = Qt::UserRole + 1;

    OutgoingReportModel(db::Connection &conn, OutgoingReportOptions options, AccountNames accounts,
                        QObject *parent = nullptr);
    ~OutgoingReportModel() override;

    // RefreshList: counts, totals and the first calls of the filter, newest
    // first (longest first with orderByDuration).  A failing statement is
    // reported (log, optional box) and leaves the report empty; returns false.
    bool refresh(const OutgoingReportFilter &filter);
    const OutgoingReportFilter &filter() const { return m_filter; }
    const OutgoingReportOptions &options() const { return m_options; }

    qint64 matchingCount() const { return m_totals.count; }
    Money total() const { return m_totals.total; }
    // Calls the grid shows once every page is read: min(row limit, count).
    int shownRows() const { return int(m_ids.size()); }
    // Label5: "<count>  Prikazano: <shown>" when the limit cuts the list,
    // else the shown count.
    QString countLabelText() const;
    // Label1: the price total, "#,##0.00".
    QString totalText() const { return m_totals.total.toString(); }

    static bool isColumnHidden(int column, bool hotel);
    bool isColumnHidden(int column) const { return isColumnHidden(column, m_options.hotel); }
    // Width in twips before the view rescales to fit; 0 for a hidden column.
    static int columnWidth(int column, bool hotel);

    // The detail template's sort key of the last column sorted: "",
    // "BiraniBroj", "Cena" or "Trajanje".
    QString detailSortKey() const { return m_detailSortKey; }
    // The call of a read row, or nullptr.
    const OutgoingCallRow *call(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Always descending, whatever the order asked: Datum and Trajanje read
    // the report again newest or longest first; the other columns order the
    // calls shown by that column; RowNumber, Vreme and AccName do nothing.
    void sort(int column, Qt::SortOrder order = Qt::DescendingOrder) override;

private:
    QString text(qint16 number, const QString &builtIn) const;
    QString cellText(const OutgoingCallRow &call, int row, int column) const;
    bool load(); // the ids of the current order; reports a failure
    void reportFailure(const QString &routine, int code, const QString &message) const;

    db::Connection &m_conn;
    OutgoingReportOptions m_options;
    AccountNames m_accounts;
    OutgoingReportFilter m_filter;
    std::unique_ptr<OutgoingReportQuery> m_query;
    OutgoingSortKey m_sortKey = OutgoingSortKey::None;
    bool m_byDuration = false;
    QString m_detailSortKey;
    OutgoingReportTotals m_totals;
    QList<qint64> m_ids;
    qsizetype m_nextId = 0; // first id not read yet
    QList<OutgoingCallRow> m_rows;
};

} // namespace velmora::reports
