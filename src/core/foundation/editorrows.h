#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

// The rows of an editor window's grid as the user sees them: one text per
// cell, filled from the window's table whenever it is re-read.  A window
// hides the columns that carry its keys; the model keeps them, so a
// selected row's key is read from the row itself.
class EditorRows final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorRows)

public:
    explicit EditorRows(QStringList headers, QObject *parent = nullptr);

    // Replaces every row; each row holds one text per header (missing
    // cells are empty).
    void setRows(std::vector<QStringList> rows);
    // One row more at the end, unmarked.
    void appendRow(QStringList row);
    // One cell's text; nothing outside the rows.
    void setText(int row, int column, const QString &text);
    void setAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A column of marks shown as check boxes; every fill clears them.
    void setMarkColumn(int column) { m_markColumn = column; }
    void toggleMark(int row);
    bool marked(int row) const;
    QList<int> markedRows() const;

    // The cell's text; empty outside the rows.
    QString text(int row, int column) const;
    // The first row whose cell in `column` equals `text`, or -1.
    int find(int column, const QString &text) const;

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
    QList<Qt::Alignment> m_alignment;
    std::vector<bool> m_marks;
    int m_markColumn = -1;
};

// Why a save or a delete did not go ahead.  An empty message stops without
// a word; `keepInput` false returns the window to normal mode.
struct Refusal
{
    Refusal() = default;
    Refusal(QString text, bool keep = true, QString title = QString())
        : message(std::move(text)), keepInput(keep), caption(std::move(title))
    {
    }

    QString message;
    bool keepInput = true;
    QString caption; // empty: the program's caption
};

} // namespace velmora

namespace velmora {

// A number typed into an editor field: digits with "." or "," as the
// decimal separator, an optional sign, blanks around it.  nullopt when the
// text is no number (empty included).
std::optional<double> fieldNumber(const QString &text);

} // namespace velmora
