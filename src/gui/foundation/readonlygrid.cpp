/*
 * Applies the shared read-only set-up to a table view: hidden row numbers, no editing, the
 * selection mode GridLook asks for, and optional one-line cells, row height and column stretching.
 */
#include "gui/foundation/readonlygrid.h"

#include <QHeaderView>
#include <QTableView>

namespace velmora {

void setupReadOnlyGrid(QTableView *grid, const GridLook &look)
{
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    switch (look.pick) {
    case GridPick::OneRow:
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case GridPick::Rows:
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    case GridPick::Cells:
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    case GridPick::Nothing:
        // Nothing leaves the selection behaviour as it was; only the mode changes.
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        break;
    }
    if (look.oneLine)
        grid->setWordWrap(false);
    if (look.rowPadding > 0)
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + look.rowPadding);
    // Both stretch flags may be set; stretchAll already covers the last column.
    if (look.stretchAll)
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (look.stretchLast)
        grid->horizontalHeader()->setStretchLastSection(true);
}

} // namespace velmora
