/*
 * Builds a strip of plain-text total labels under a table view, each meant to sit under one grid
 * column, led by a label that fills the space before the first total column. The constructor
 * creates the labels in the given order and inserts the strip right after the grid in the grid
 * parent's box layout. place sets every width from the header's section geometry, and it runs
 * again on each section resize.
 */
#include "gui/reports/columntotals.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace velmora {

ColumnTotals::ColumnTotals(QTableView *grid, const QString &lead, const QList<Total> &totals, Qt::Alignment alignment,
                           QWidget *parent)
    : QWidget(parent), m_grid(grid)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_lead = new QLabel(lead, this);
    m_lead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_lead);
    for (const Total &t : totals) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(t.objectName));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        row->addWidget(label);
        m_labels << label;
        m_columns << t.column;
    }
    row->addStretch(1);
    // The strip is inserted only when the grid's parent has a box layout. indexOf + 1 puts it
    // directly after the grid.
    if (auto *box = qobject_cast<QBoxLayout *>(grid->parentWidget() ? grid->parentWidget()->layout() : nullptr))
        box->insertWidget(box->indexOf(grid) + 1, this);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &ColumnTotals::place);
}

void ColumnTotals::place()
{
    // With no totals there is no first column to measure, so nothing is sized.
    if (m_columns.isEmpty())
        return;
    QHeaderView *header = m_grid->horizontalHeader();
    // The clamp keeps a negative viewport position (a column scrolled left) from giving a negative
    // width. Later labels take only their own section widths, so they stay under their columns
    // only while those columns are adjacent.
    m_lead->setFixedWidth(m_grid->frameWidth() + std::max(0, header->sectionViewportPosition(m_columns.first())));
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setFixedWidth(std::max(0, header->sectionSize(m_columns[i])));
}

} // namespace velmora
