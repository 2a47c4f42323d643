#pragma once

class QTableView;

namespace velmora {

// What the user may select in a grid that only shows rows.
enum class GridPick {
    OneRow, // one whole row at a time
    Rows,   // whole rows, several with Shift and Ctrl
    Cells,  // single cells and ranges of them
    Nothing,
};

// How a grid that shows rows looks when nothing in it can be typed over.
struct GridLook
{
    GridPick pick = GridPick::OneRow;
    // A long text stays on its line, cut at the column's edge.
    bool oneLine = false;
    // Rows as high as the font plus this many pixels; 0 keeps the style's.
    int rowPadding = 0;
    // The last column takes the room the others leave.
    bool stretchLast = false;
    // Every column takes an equal share of the width.
    bool stretchAll = false;
};

// The set-up every read-only grid shares: no row numbers, no editing,
// the selection and row look the window asks for.
void setupReadOnlyGrid(QTableView *grid, const GridLook &look = {});

} // namespace velmora
