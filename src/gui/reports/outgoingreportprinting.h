#pragma once

#include "gui/reports/reportengine.h"

#include <QString>

namespace velmora {

namespace reports {
struct OutgoingPrintJob;
}

// Where a printed report finds its data and templates: the call database
// (path and key, for the engine's own connection) and the template folder.
struct ReportDatabase
{
    QString path;
    QString key;
    QString templateFolder;
};

// Starts the engine on a prepared print job (PeparePrint): its template
// from the template folder, its title, the marked calls and the note.  The
// window's print buttons and the --report command both print this way.
// Returns the engine's error text, empty when the report was shown,
// printed or written.
QString startPrintJob(const reports::OutgoingPrintJob &job, const ReportDatabase &database,
                      reports::ReportEngine &engine, reports::ReportDestination destination,
                      const QString &pdfFile = QString());

} // namespace velmora
