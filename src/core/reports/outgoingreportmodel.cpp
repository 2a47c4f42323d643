/*
 * Backs the outgoing call grid with data read in stages through OutgoingReportQuery. refresh
 * stores the filter, reads the count and price total of every matching call, and calls load. load
 * builds a fresh query and reads the ordered call ids, at most the row limit. fetchMore then reads
 * the full rows for those ids one page at a time. sort changes only the order and reloads the ids.
 * Database errors are reported through ReportErrorLabel.
 */
#include "core/reports/outgoingreportmodel.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"

namespace velmora::reports {

namespace {

// Only columns the query can order by map to a key; Datum and Trajanje are handled in sort through
// the duration flag, and the rest give None.
OutgoingSortKey sortKeyOf(int column)
{
    switch (column) {
    case OutgoingReportModel::Linija:
        return OutgoingSortKey::Line;
    case OutgoingReportModel::Lokal:
        return OutgoingSortKey::Extension;
    case OutgoingReportModel::Soba:
        return OutgoingSortKey::Room;
    case OutgoingReportModel::Transfer:
        return OutgoingSortKey::Transfer;
    case OutgoingReportModel::BiraniBroj:
        return OutgoingSortKey::Dialled;
    case OutgoingReportModel::Impuls:
        return OutgoingSortKey::Pulses;
    case OutgoingReportModel::Cena:
        return OutgoingSortKey::Price;
    case OutgoingReportModel::Naplaceno:
        return OutgoingSortKey::Charged;
    default:
        return OutgoingSortKey::None;
    }
}

} // namespace

void useReportPageCache(db::Connection &conn)
{
    if (conn.engine() != db::Engine::SqlCipher)
        return;
    try {
        conn.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(qint64(ReportPageCacheMiB) * 1024));
    } catch (const db::DbError &) {
        // The report still works with the connection's own cache.
    }
}

OutgoingReportModel::OutgoingReportModel(db::Connection &conn, OutgoingReportOptions options, AccountNames accounts,
                                         QObject *parent)
    : QAbstractTableModel(parent), m_conn(conn), m_options(std::move(options)), m_accounts(std::move(accounts))
{
    // With a page size of 0, fetchMore would read empty pages without moving m_nextId, and
    // canFetchMore would stay true forever.
    m_options.pageSize = qMax(1, m_options.pageSize);
}

OutgoingReportModel::~OutgoingReportModel() = default;

QString OutgoingReportModel::text(qint16 number, const QString &builtIn) const
{
    return m_options.messageText ? m_options.messageText(number, builtIn) : builtIn;
}

void OutgoingReportModel::reportFailure(const QString &routine, int code, const QString &message) const
{
    ReportErrorLabel(QStringLiteral("FrmIzvestaj ") + routine, code, message);
}

bool OutgoingReportModel::refresh(const OutgoingReportFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    // A new filter restarts from its own order: the duration flag comes from it, and any column
    // sort is dropped.
    m_byDuration = filter.orderByDuration;
    m_sortKey = OutgoingSortKey::None;
    m_totals = {};
    bool ok = true;
    try {
        m_totals = OutgoingReportQuery(m_conn, m_filter).totals();
    } catch (const db::DbError &e) {
        reportFailure(QStringLiteral("RefreshList"), e.code(), e.message());
        ok = false;
    }
    // load is called first so the ids are read even when the totals failed; the result is false if
    // either step failed.
    ok = load() && ok;
    endResetModel();
    return ok;
}

bool OutgoingReportModel::load()
{
    m_ids.clear();
    m_rows.clear();
    m_nextId = 0;
    OutgoingReportFilter f = m_filter;
    // The duration order chosen by sort replaces the filter's, while m_filter itself keeps what
    // the window handed over.
    f.orderByDuration = m_byDuration;
    m_query = std::make_unique<OutgoingReportQuery>(m_conn, f);
    try {
        m_ids = m_query->callIds(m_options.rowLimit, m_sortKey);
    } catch (const db::DbError &e) {
        reportFailure(QStringLiteral("RefreshList"), e.code(), e.message());
        return false;
    }
    return true;
}

QString OutgoingReportModel::countLabelText() const
{
    // Example: a limit of 2000 with 5300 matching calls gives "5300  Prikazano: 2000" once callIds
    // returned 2000 ids; with 150 matching calls, only "150" is shown.
    if (m_options.rowLimit < m_totals.count)
        return QString::number(m_totals.count) + QStringLiteral("  ") + text(141, QStringLiteral("Prikazano:")) + u' ' +
               QString::number(shownRows());
    return QString::number(shownRows());
}

bool OutgoingReportModel::isColumnHidden(int column, bool hotel)
{
    // Vreme is hidden in every mode; Soba and Naplaceno show only in hotel mode.
    return column == Vreme || (!hotel && (column == Soba || column == Naplaceno));
}

int OutgoingReportModel::columnWidth(int column, bool hotel)
{
    // Indexed by Column, from RowNumber to AccName; the entry for Vreme is 0, as that column is
    // always hidden.
    static const int widths[ColumnCount] = {250, 1400, 0, 700, 500, 500, 300, 1200, 550, 750, 650, 1300, 1050};
    if (column < 0 || column >= ColumnCount || isColumnHidden(column, hotel))
        return 0;
    return widths[column];
}

const OutgoingCallRow *OutgoingReportModel::call(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int OutgoingReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OutgoingReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString OutgoingReportModel::cellText(const OutgoingCallRow &c, int row, int column) const
{
    switch (column) {
    case RowNumber:
        return QString::number(row + 1);
    case Datum:
        return c.datum.isValid() ? c.datum.toString(u"dd.MM.yyyy HH:mm") : QString();
    case Linija:
        return c.lineNumber;
    case Lokal:
        return c.lokal;
    case Soba:
        return c.soba;
    case Transfer:
        return c.transfer;
    case BiraniBroj:
        return c.broj;
    case Impuls:
        return c.impuls;
    case Trajanje:
        return c.trajanje;
    case Cena:
        return c.cena ? c.cena->toString() : QString();
    case Naplaceno:
        return c.naplata.isValid() ? c.naplata.toString(u"dd.MM.yyyy HH:mm:ss") : QString();
    case AccName:
        // The account name is looked up only for the Panasonic exchange model; other models show
        // an empty cell.
        return m_options.exchangeModel == ExchangeModel::Panasonic ? m_accounts.SifraAccount(c.accCode) : QString();
    default:
        return QString();
    }
}

QVariant OutgoingReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const int column = index.column();
    if (role == Qt::DisplayRole)
        return cellText(m_rows[index.row()], index.row(), column);
    if (role == Qt::TextAlignmentRole) {
        switch (column) {
        case Lokal:
        case Soba:
        case Impuls:
        case AccName:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Cena:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        default:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
    return {};
}

QVariant OutgoingReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == HiddenRole)
        return isColumnHidden(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Datum:
        return text(35, QStringLiteral("Datum"));
    case Vreme:
        return text(41, QStringLiteral("Vreme"));
    case Linija:
        return text(42, QStringLiteral("Linija"));
    case Lokal:
        return text(43, QStringLiteral("Lokal"));
    case Soba:
        return m_options.hotel ? text(44, QStringLiteral("Soba")) : QString();
    case BiraniBroj:
        return text(45, QStringLiteral("Birani Broj"));
    case Impuls:
        return text(46, QStringLiteral("Impuls"));
    case Trajanje:
        return text(34, QStringLiteral("Trajanje"));
    case Cena:
        return text(47, QStringLiteral("Cena"));
    case Naplaceno:
        // Outside hotel mode the Soba and Naplaceno headers are empty; RowNumber and Transfer
        // always fall to the empty default.
        return m_options.hotel ? text(48, QStringLiteral("Naplaceno")) : QString();
    case AccName:
        return QStringLiteral("Acc Name");
    default:
        return QString();
    }
}

bool OutgoingReportModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_nextId < m_ids.size();
}

void OutgoingReportModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // mid takes up to pageSize ids from the first unread one, fewer at the end of the list.
    const QList<qint64> page = m_ids.mid(m_nextId, m_options.pageSize);
    QList<OutgoingCallRow> rows;
    try {
        rows = m_query->rows(page);
    } catch (const db::DbError &e) {
        reportFailure(QStringLiteral("FillGrid"), e.code(), e.message());
        // The rest is not read again: a view would otherwise ask in a loop.
        m_nextId = m_ids.size();
        return;
    }
    // The cursor advances by the ids asked for, not the rows returned, so ids whose rows did not
    // come back are not asked for again.
    m_nextId += page.size();
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
}

void OutgoingReportModel::sort(int column, Qt::SortOrder)
{
    // The detail template key is updated for every column, including those that change no order
    // below and those sorted before a query exists; Impuls shares Cena's key.
    switch (column) {
    case BiraniBroj:
        m_detailSortKey = QStringLiteral("BiraniBroj");
        break;
    case Impuls:
    case Cena:
        m_detailSortKey = QStringLiteral("Cena");
        break;
    case Trajanje:
        m_detailSortKey = QStringLiteral("Trajanje");
        break;
    default:
        m_detailSortKey.clear();
    }
    if (!m_query)
        return;
    const OutgoingSortKey key = sortKeyOf(column);
    if (column != Datum && column != Trajanje && key == OutgoingSortKey::None)
        return;
    beginResetModel();
    if (column == Datum || column == Trajanje) {
        // Datum and Trajanje pick newest or longest first and clear any column key; any other
        // column keeps the current duration flag and sets its key.
        m_byDuration = column == Trajanje;
        m_sortKey = OutgoingSortKey::None;
    } else {
        m_sortKey = key;
    }
    // A load failure is reported inside load; sort returns nothing, so the grid is just left
    // empty.
    load();
    endResetModel();
}

} // namespace velmora::reports
