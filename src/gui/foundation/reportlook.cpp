#include "foundation/reportlook.h"

#include "foundation/logs.h"
#include "foundation/mainwindowrules.h"
#include "foundation/settingkeys.h"

#include <QWidget>

namespace velmora {

void applyReportLook(QWidget &window, const QString &caption, bool earlierData)
{
    window.setWindowTitle(earlierData ? caption + QStringLiteral("  [") +
                                            MessageOr(150, QStringLiteral("Rezervna kopija")) + u']'
                                      : caption);
    const SettingKey &key = earlierData ? keys::startup::BackColourEarlierData : keys::startup::BackColour;
    RgbColour colour;
    if (!parseStoredColour(key.text(), colour))
        return;
    QPalette p = window.palette();
    const QColor c(colour.red, colour.green, colour.blue);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    window.setPalette(p);
    window.setAutoFillBackground(true);
}

} // namespace velmora
