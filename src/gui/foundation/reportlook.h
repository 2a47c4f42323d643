#pragma once

#include <QString>

class QWidget;

namespace velmora {

// The look of a report window: the caption, with "  [Rezervna kopija]"
// (interface message 150) over an earlier copy of the data, and the window
// and button colour "Startup"/"Bojadefault", or "BojadefaultBackup" over
// earlier data.
void applyReportLook(QWidget &window, const QString &caption, bool earlierData);

} // namespace velmora
