/*
 * A table model holding each grid row as a list of cell texts, plus one mark flag per row. setRows
 * and appendRow keep m_rows and m_marks the same length and pad every row to the header count, so
 * any column index below columnCount is valid for every row. Views read cells, alignment and check
 * state through data(). Marks show only in the column chosen by setMarkColumn; toggleMark flips
 * them and markedRows collects them. fieldNumber reads numbers typed into editor fields.
 */
#include "core/foundation/editorrows.h"

namespace velmora {

EditorRows::EditorRows(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers))
{
    // There is one alignment per header, left by default. setAlignment changes only these columns.
    m_alignment.fill(Qt::AlignLeft | Qt::AlignVCenter, m_headers.size());
}

void EditorRows::setRows(std::vector<QStringList> rows)
{
    // A full reset is used because every row may change. Rows are padded before endResetModel, so
    // a view never sees a short row.
    beginResetModel();
    m_rows = std::move(rows);
    for (QStringList &row : m_rows) {
        while (row.size() < m_headers.size())
            row.append(QString());
    }
    // Every fill clears all marks.
    m_marks.assign(m_rows.size(), false);
    endResetModel();
}

void EditorRows::appendRow(QStringList row)
{
    while (row.size() < m_headers.size())
        row.append(QString());
    // The new row's index is the old count, so with 3 rows the new one is row 3.
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    m_marks.push_back(false);
    endInsertRows();
}

void EditorRows::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // No width check is needed, since every row is padded to the header count.
    m_rows[size_t(row)][column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void EditorRows::setAlignment(int column, Qt::Alignment alignment)
{
    // Vertical centring is always added to whatever alignment is asked for.
    if (column >= 0 && column < m_alignment.size())
        m_alignment[column] = alignment | Qt::AlignVCenter;
}

int EditorRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EditorRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant EditorRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())].at(index.column());
    // With no mark column (-1), no cell reports a check state.
    if (role == Qt::CheckStateRole && index.column() == m_markColumn)
        return m_marks[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignment.at(index.column()));
    return {};
}

QVariant EditorRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void EditorRows::toggleMark(int row)
{
    // Without a mark column, marks never change, so markedRows stays empty.
    if (row < 0 || row >= rowCount() || m_markColumn < 0)
        return;
    m_marks[size_t(row)] = !m_marks[size_t(row)];
    const QModelIndex cell = index(row, m_markColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

bool EditorRows::marked(int row) const
{
    return row >= 0 && row < rowCount() && m_marks[size_t(row)];
}

QList<int> EditorRows::markedRows() const
{
    QList<int> out;
    for (int r = 0; r < rowCount(); ++r) {
        if (m_marks[size_t(r)])
            out << r;
    }
    return out;
}

QString EditorRows::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_rows[size_t(row)].at(column);
}

int EditorRows::find(int column, const QString &text) const
{
    // This is a scan from the top, so among equal cells the lowest row wins.
    for (int r = 0; r < rowCount(); ++r) {
        if (m_rows[size_t(r)].value(column) == text)
            return r;
    }
    return -1;
}

} // namespace velmora

namespace velmora {

std::optional<double> fieldNumber(const QString &text)
{
    QString t = text.trimmed();
    // A comma becomes a dot, so "1,5" and "1.5" both give 1.5. "1.234,5" has two separators and
    // gives nullopt.
    t.replace(u',', u'.');
    if (t.isEmpty() || t.count(u'.') > 1)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // toDouble takes exponents, "inf" and "nan"; a field holds plain digits.
    for (const QChar c : t) {
        if (!c.isDigit() && c != u'.' && c != u'-' && c != u'+')
            return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace velmora
