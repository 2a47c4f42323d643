/*
 * Holds one row per extension group for a Qt view, with key, name and an optional amount, and
 * serves them as three columns. setGroups replaces every row and clears all amounts under a model
 * reset, while appendGroup adds a single row with an insert notification. setAmount fills one
 * row's amount afterwards and signals only that cell. data reads the amount through amountText, so
 * a row without an amount shows an empty cell.
 */
#include "core/reports/groupamountsmodel.h"

namespace velmora::reports {

void GroupAmountsModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    // Headings are only stored here; the view learns of them through this signal over all three
    // columns.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void GroupAmountsModel::setGroups(const QList<ExtensionGroups::Group> &groups)
{
    beginResetModel();
    m_rows.clear();
    for (const ExtensionGroups::Group &group : groups)
        m_rows.append(Row{group.key, group.name, std::nullopt});
    endResetModel();
}

void GroupAmountsModel::appendGroup(const QString &name)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // The key is the row count plus one, so three rows give key 4; it matches the stored key when
    // the rows already hold keys 1 to n without gaps.
    m_rows.append(Row{row + 1, name.trimmed(), std::nullopt});
    endInsertRows();
}

void GroupAmountsModel::setAmount(int row, const std::optional<Money> &amount)
{
    // A row outside the list is ignored and nothing is signalled.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].amount = amount;
    const QModelIndex cell = index(row, Amount);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

QString GroupAmountsModel::name(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).name : QString();
}

QString GroupAmountsModel::amountText(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).amount)
        return {};
    return m_rows.at(row).amount->toString();
}

int GroupAmountsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GroupAmountsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupAmountsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Only the amount column is right-aligned; other columns return no alignment, so the view's
    // default applies.
    if (role == Qt::TextAlignmentRole)
        return index.column() == Amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case Key:
        return QString::number(row.key);
    case Name:
        return row.name;
    case Amount:
        return amountText(index.row());
    default:
        return {};
    }
}

QVariant GroupAmountsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A section beyond the headings set reads as empty text.
    return section >= 0 && section < m_headings.size() ? m_headings.at(section) : QString();
}

} // namespace velmora::reports
