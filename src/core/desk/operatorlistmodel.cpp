/*
 * Holds a copy of the operator list for a Qt table view with two columns. The first shows the name
 * and the second shows the same fixed mask on every row. setOperators swaps the whole list inside
 * a model reset, so attached views reload every row.
 */
#include "core/desk/operatorlistmodel.h"

namespace velmora {

void OperatorListModel::setOperators(const QList<OperatorEntry> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int OperatorListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OperatorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OperatorListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end and roles other than display give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return QVariant();
    // Any column other than Name shows the mask.
    return index.column() == Name ? m_rows.at(index.row()).name : HiddenPassword;
}

QVariant OperatorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QVariant();
    switch (section) {
    case Name:
        return QStringLiteral("Name");
    case Password:
        return QStringLiteral("Password");
    default:
        return QVariant();
    }
}

} // namespace velmora
