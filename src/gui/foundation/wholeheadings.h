#pragma once

class QHeaderView;
class QWidget;

namespace velmora {

// Column headings are never cut: a section narrower than its heading's text
// (each line of it, with the style's margins) is widened to it, now and
// whenever the window, the user or a new heading would make it narrower.
void keepHeadingWhole(QHeaderView *header);
// Every horizontal heading of the window's grids and lists.
void keepHeadingsWhole(QWidget *window);

} // namespace velmora
