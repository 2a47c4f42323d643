#pragma once

#include "core/desk/operators.h"

#include <QAbstractTableModel>
#include <QList>

namespace velmora {

// The rows of the operator grid: each operator's name and, for every row,
// the same ten stars in place of a password (no password is shown, the
// desk's own included).
class OperatorListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OperatorListModel)

public:
    enum Column { Name, Password, ColumnCount };
    static inline const QString HiddenPassword = QStringLiteral("**********");

    explicit OperatorListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setOperators(const QList<OperatorEntry> &rows);
    const OperatorEntry &entry(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<OperatorEntry> m_rows;
};

} // namespace velmora
