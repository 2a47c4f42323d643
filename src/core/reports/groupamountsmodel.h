#pragma once

#include "core/foundation/money.h"
#include "core/reports/extensiongroups.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::reports {

// The groups of extensions with what each spent in the report's period:
// key, name and amount, one row per group in key order.  A group whose
// extensions made no call shows no amount; a group without extensions keeps
// the amount it showed.
class GroupAmountsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupAmountsModel)

public:
    enum Column { Key, Name, Amount, ColumnCount };

    explicit GroupAmountsModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // The three headings (the first is empty).
    void setHeadings(const QStringList &headings);
    // The groups anew, without amounts.
    void setGroups(const QList<ExtensionGroups::Group> &groups);
    // A group added at the end, numbered after the last row.
    void appendGroup(const QString &name);
    void setAmount(int row, const std::optional<Money> &amount);

    QString name(int row) const;
    // The amount as shown ("" when none).
    QString amountText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        int key = 0;
        QString name;
        std::optional<Money> amount;
    };
    QList<Row> m_rows;
    QStringList m_headings;
};

} // namespace velmora::reports
