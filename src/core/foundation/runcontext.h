#pragma once

#include <QString>

namespace velmora {

// What this run of the program is, as start-up found it: the run mode, the
// kind of instance, whether interface texts and error boxes are on, and the
// few values every record needs (decimal separator, record terminator,
// international prefix, default pulse price).  The site (site.h) holds it
// and its run fills it.
struct RunContext
{
    QString DecimalSeparator = QStringLiteral(".");
    bool ServiceMode = false;
    int ServiceSeconds = 1800;
    bool TextsAvailable = false;
    bool ShowErrorBoxes = true;
    bool ReadingInstance = true;
    bool ClientInstance = false;
    QString DatabasePath;
    QString OrganisationName;
    QString IntlPrefix = QStringLiteral("00");
    double PulsePrice = 1.0;
    QString RecordTerminator = QStringLiteral("\r\n");
    // Earlier-data mode: this instance's reports read a chosen backup copy.
    // It is the instance's own: another instance sharing the settings file
    // keeps its current data.
    bool EarlierData = false;
};

// The context of the current site's run (site.h); defaults when there is
// no site.  For code that has not been handed the site.
const RunContext &runContext();

} // namespace velmora
