#pragma once

#include "core/desk/roomstatement.h"

#include <QAbstractTableModel>

namespace velmora {

// The calls of a room's statement (`GridStanje`) or of a partial bill
// (`GridRacun`): running number, date, line number, extension, room,
// transfer, dialled number, pulses, duration, price and the hidden id.
class StatementModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatementModel)

public:
    enum Column { Number, Date, Line, Extension, Room, Transfer, Dialled, Pulses, Duration, Price, Id, ColumnCount };
    enum class Kind { Statement, PartialBill };

    explicit StatementModel(Kind kind, QObject *parent = nullptr);

    void setCalls(QList<StatementCall> calls);
    const QList<StatementCall> &calls() const { return m_calls; }
    QList<qint64> ids() const;
    Money total() const;
    // Adds the call, or takes it out when it is already there; true when
    // it was added.
    bool toggle(const StatementCall &call);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Kind m_kind;
    QList<StatementCall> m_calls;
};

} // namespace velmora
