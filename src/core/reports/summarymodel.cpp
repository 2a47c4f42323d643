/*
 * A table model for the monthly or yearly summary grid. setRows replaces the rows and the two
 * extra column captions within a single model reset. data formats each cell by column for display
 * and alignment, and headerData gives the fixed captions through MessageOr plus the extra
 * captions. While the count caption is empty, the extra columns show empty text.
 */
#include "core/reports/summarymodel.h"

#include "core/foundation/logs.h"

namespace velmora::reports {

SummaryTableModel::SummaryTableModel(bool monthly, QObject *parent) : QAbstractTableModel(parent), m_monthly(monthly) {}

void SummaryTableModel::setRows(const QList<SummaryRow> &rows, const SummaryExtra &extra)
{
    beginResetModel();
    m_rows = rows;
    m_countHeader = extra.countHeader();
    m_amountHeader = extra.amountHeader();
    endResetModel();
    // The extra columns' captions change with the rows, so views are told about them explicitly.
    emit headerDataChanged(Qt::Horizontal, ExtraCount, ExtraAmount);
}

void SummaryTableModel::clear()
{
    // clear() empties only the rows; the extra captions, and with them hasExtra(), stay.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int SummaryTableModel::columnWidth(int column, bool monthly)
{
    // The first width belongs to the Blank column. A yearly grid widens Amount to 1600, and an
    // out-of-range column gives 0.
    static const int widths[ColumnCount] = {300, 1200, 1300, 1300, 1200, 1200};
    if (column == Amount && !monthly)
        return 1600;
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

quint32 SummaryTableModel::extraColour() const
{
    // Monthly grids get 0xFFFFC0 and yearly grids 0xFFC0C0.
    return m_monthly ? 0xFFFFC0u : 0xFFC0C0u;
}

int SummaryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SummaryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SummaryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const SummaryRow &r = m_rows[index.row()];
    const int c = index.column();
    if (role == Qt::DisplayRole) {
        switch (c) {
        case Period:
            // The period is a month shown through MonthText in a monthly grid, or a year shown as
            // its number.
            return m_monthly ? MonthText(r.period) : QString::number(r.period);
        case Count:
            return QString::number(r.count);
        case Amount:
            return r.amount.toString();
        case ExtraCount:
            if (!hasExtra())
                return QString();
            return QString::number(r.extraCount);
        case ExtraAmount:
            if (!hasExtra())
                return QString();
            // A month without a matching call shows "0", as the count does.
            return r.extraCount == 0 ? QStringLiteral("0") : r.extraAmount.toString();
        default:
            return QString();
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (c) {
        case Period:
            // The period column is left-aligned per month and centred per year; counts are centred
            // and amounts right-aligned.
            return int((m_monthly ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        case Count:
        case ExtraCount:
            return int(Qt::AlignCenter);
        case Amount:
        case ExtraAmount:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and any role other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Period:
        // Each caption is a numbered message, falling back to the given text.
        return m_monthly ? MessageOr(179, QStringLiteral("Mesec")) : MessageOr(180, QStringLiteral("Godina"));
    case Count:
        return MessageOr(181, QStringLiteral("Broj poziva"));
    case Amount:
        return MessageOr(47, QStringLiteral("Iznos"));
    case ExtraCount:
        return m_countHeader;
    case ExtraAmount:
        return m_amountHeader;
    default:
        return QString();
    }
}

} // namespace velmora::reports
