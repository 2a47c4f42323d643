/*
 * Holds the calls of a statement or a partial bill as table rows for a view. setCalls() replaces
 * the whole list with a model reset, and toggle() adds or removes one call with row signals; ids()
 * and total() read the current list. The running number is the row position plus one and is never
 * stored. Kind changes only the alignments and the Transfer title.
 */
#include "core/desk/statementmodel.h"

#include "core/foundation/logs.h"

namespace velmora {

StatementModel::StatementModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind) {}

void StatementModel::setCalls(QList<StatementCall> calls)
{
    beginResetModel();
    m_calls = std::move(calls);
    endResetModel();
}

QList<qint64> StatementModel::ids() const
{
    QList<qint64> out;
    out.reserve(m_calls.size());
    for (const StatementCall &call : m_calls)
        out.append(call.id);
    return out;
}

Money StatementModel::total() const
{
    Money sum;
    for (const StatementCall &call : m_calls)
        sum += call.price;
    return sum;
}

bool StatementModel::toggle(const StatementCall &call)
{
    for (int row = 0; row < m_calls.size(); ++row) {
        // Calls match on id alone, and the first match is removed.
        if (m_calls.at(row).id == call.id) {
            beginRemoveRows(QModelIndex(), row, row);
            m_calls.removeAt(row);
            endRemoveRows();
            // The running numbers below it moved up.
            if (row < m_calls.size())
                emit dataChanged(index(row, Number), index(int(m_calls.size()) - 1, Number));
            return false;
        }
    }
    // A new call always goes to the end, so no existing number shifts.
    const int row = int(m_calls.size());
    beginInsertRows(QModelIndex(), row, row);
    m_calls.append(call);
    endInsertRows();
    return true;
}

int StatementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_calls.size());
}

int StatementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatementModel::data(const QModelIndex &index, int role) const
{
    // This also turns away an index that outlived a shrink of the list.
    if (!index.isValid() || index.row() >= m_calls.size())
        return {};
    const StatementCall &call = m_calls.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == Price)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Dialled)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        // Price is right-aligned and Dialled left-aligned in both kinds; Extension and Pulses are
        // centred only in a statement, and every other column gets the view's default.
        if (m_kind == Kind::Statement && (index.column() == Extension || index.column() == Pulses))
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        // Rows count from 0, and the number shown starts at 1.
        return index.row() + 1;
    case Date:
        return call.date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Line:
        return call.lineNumber;
    case Extension:
        return call.extension;
    case Room:
        return call.room;
    case Transfer:
        return call.transfer;
    case Dialled:
        return call.dialled;
    case Pulses:
        return call.pulses;
    case Duration:
        return call.duration;
    case Price:
        return call.price.toString();
    case Id:
        return call.id;
    default:
        return {};
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Date:
        return MessageOr(35, QStringLiteral("Datum"));
    case Line:
        return MessageOr(42, QStringLiteral("Linija"));
    case Extension:
        return MessageOr(43, QStringLiteral("Lokal"));
    case Room:
        return MessageOr(44, QStringLiteral("Soba"));
    case Transfer:
        // This title is no message text: CD in a partial bill, TR in a statement.
        return m_kind == Kind::PartialBill ? QStringLiteral("CD") : QStringLiteral("TR");
    case Dialled:
        return MessageOr(45, QStringLiteral("Birani Broj"));
    case Pulses:
        return MessageOr(46, QStringLiteral("Impuls"));
    case Duration:
        return MessageOr(34, QStringLiteral("Trajanje"));
    case Price:
        return MessageOr(47, QStringLiteral("Cena"));
    // Number and Id land here and get an empty title.
    default:
        return QString();
    }
}

} // namespace velmora
