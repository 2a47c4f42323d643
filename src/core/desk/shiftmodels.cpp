/*
 * Two read-only Qt table models for the shift screens: one lists shift totals, the other lists a
 * shift's room and extension rows. Each model keeps its rows in a list that setShifts or setRows
 * replaces in full inside a model reset, so attached views reload everything. Column enums select
 * the display text, alignment and header caption, and columnWidth gives each column's width in
 * twips from a fixed table.
 */
#include "core/desk/shiftmodels.h"

#include "core/foundation/logs.h"

namespace velmora {

namespace {

// Alignment flags shared by both models; data returns them cast to int for TextAlignmentRole.
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignCenter;

} // namespace

void ShiftListModel::setShifts(QList<ShiftTotal> shifts)
{
    // The reset brackets the swap so that views drop any indexes into the old list.
    beginResetModel();
    m_shifts = std::move(shifts);
    endResetModel();
}

int ShiftListModel::columnWidth(int column)
{
    // The table is sized to ColumnCount; a column outside 0 to ColumnCount - 1 gets 0.
    static constexpr int Twips[ColumnCount] = {500, 1300, 1800, 1800, 1100, 1000};
    return column >= 0 && column < ColumnCount ? Twips[column] : 0;
}

int ShiftListModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_shifts.size());
}

int ShiftListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShiftListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the list, so an index from before a reset gives an empty value.
    if (!index.isValid() || index.row() >= m_shifts.size())
        return {};
    const ShiftTotal &s = m_shifts.at(index.row());
    // Number is centred, User is left-aligned, and every other column is right-aligned.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Number:
            return int(Centre);
        case User:
            return int(Left);
        default:
            return int(Right);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return QString::number(s.number);
    case User:
        return s.user;
    case Start:
        return shiftTimeText(s.start);
    case End:
        return shiftTimeText(s.end);
    case Price:
        return s.price.toString();
    case Pulses:
        return QString::number(s.pulses);
    default:
        return {};
    }
}

// Vertical headers and roles other than display go to the base class. Captions are numbered
// messages with literal fallbacks.
QVariant ShiftListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number:
        return MessageOr(120, QStringLiteral("Br"));
    case User:
        return MessageOr(77, QStringLiteral("User"));
    case Start:
        return MessageOr(118, QStringLiteral("Pocetak Smene"));
    case End:
        return MessageOr(119, QStringLiteral("Kraj Smene"));
    case Price:
        return MessageOr(121, QStringLiteral("Ukupno"));
    case Pulses:
        return MessageOr(46, QStringLiteral("Impuls"));
    default:
        return {};
    }
}

void ShiftDetailModel::setRows(QList<ShiftDetailRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ShiftDetailModel::columnWidth(int column)
{
    static constexpr int Twips[ColumnCount] = {600, 600, 1000, 900};
    return column >= 0 && column < ColumnCount ? Twips[column] : 0;
}

int ShiftDetailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ShiftDetailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShiftDetailModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShiftDetailRow &r = m_rows.at(index.row());
    // Columns up to Extension are centred; later columns are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return int(index.column() <= Extension ? Centre : Right);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Room:
        return r.room;
    case Extension:
        return r.extension;
    case Price:
        return r.price.toString();
    case Pulses:
        return QString::number(r.pulses);
    default:
        return {};
    }
}

// Same fallback rule as the shift list; the Pulses caption shares message 46 with it.
QVariant ShiftDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Room:
        return MessageOr(44, QStringLiteral("Soba"));
    case Extension:
        return MessageOr(43, QStringLiteral("Lokal"));
    case Price:
        return MessageOr(47, QStringLiteral("Cena"));
    case Pulses:
        return MessageOr(46, QStringLiteral("Impuls"));
    default:
        return {};
    }
}

} // namespace velmora
