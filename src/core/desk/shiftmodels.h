#pragma once

#include "core/desk/shifts.h"

#include <QAbstractTableModel>

namespace velmora {

// The shift list of FrmSmena (GridSmena): number, operator, start, end,
// price total and pulses of each closed shift with paid calls.
class ShiftListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftListModel)

public:
    enum Column { Number, User, Start, End, Price, Pulses, ColumnCount };

    explicit ShiftListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setShifts(QList<ShiftTotal> shifts);
    const QList<ShiftTotal> &shifts() const { return m_shifts; }
    // Column widths in twips, as the grid has always had them.
    static int columnWidth(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ShiftTotal> m_shifts;
};

// The calls of the chosen shift per room and extension (GridDetalj).
class ShiftDetailModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftDetailModel)

public:
    enum Column { Room, Extension, Price, Pulses, ColumnCount };

    explicit ShiftDetailModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(QList<ShiftDetailRow> rows);
    static int columnWidth(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ShiftDetailRow> m_rows;
};

} // namespace velmora
