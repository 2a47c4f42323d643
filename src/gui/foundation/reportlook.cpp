/*
 * Sets a report window's caption, marked when it shows earlier data, and its background colour
 * from the startup settings.
 */
#include "gui/foundation/reportlook.h"

#include "core/foundation/logs.h"
#include "core/foundation/mainwindowrules.h"
#include "core/foundation/settingkeys.h"
#include "gui/foundation/interfacetexts.h"

#include <QWidget>

namespace velmora {

void applyReportLook(QWidget &window, const QString &caption, bool earlierData)
{
    // With earlierData, "Calls" becomes "Calls  [Rezervna kopija]", the mark read as interface
    // message 150; otherwise the suffix is empty.
    const QString suffix =
        earlierData ? QStringLiteral("  [") + MessageOr(150, QStringLiteral("Rezervna kopija")) + u']' : QString();
    window.setWindowTitle(caption + suffix);
    // The interface texts replace the caption and keep the mark.
    window.setProperty(CaptionSuffixProperty, suffix);
    const SettingKey &key = earlierData ? keys::startup::BackColourEarlierData : keys::startup::BackColour;
    RgbColour colour;
    // A colour that does not parse leaves the palette as it is; the caption is already set.
    if (!parseStoredColour(key.text(), colour))
        return;
    QPalette p = window.palette();
    const QColor c(colour.red, colour.green, colour.blue);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    window.setPalette(p);
    // Without auto-fill the new Window colour would not be painted behind the window.
    window.setAutoFillBackground(true);
}

} // namespace velmora
