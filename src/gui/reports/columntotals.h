#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QTableView;

namespace velmora {

// A band under a report grid: a leading caption (or an empty gap) as wide
// as the columns before the first total, then one sunken total per column,
// each kept under its column whenever the grid's columns are resized.  The
// columns follow each other in the grid (a hidden one between them takes
// no room).
class ColumnTotals final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnTotals)

public:
    struct Total
    {
        const char *objectName;
        int column;
    };

    // `lead` empty: a gap without text.  The band is placed under the grid
    // in the grid's layout.
    ColumnTotals(QTableView *grid, const QString &lead, const QList<Total> &totals, Qt::Alignment alignment,
                 QWidget *parent);

    QLabel *total(int index) const { return m_labels.at(index); }
    const QList<QLabel *> &totals() const { return m_labels; }
    // Places the totals under their columns again.
    void place();

private:
    QTableView *m_grid;
    QLabel *m_lead;
    QList<int> m_columns;
    QList<QLabel *> m_labels;
};

} // namespace velmora
