/*
 * Starts the report engine on a prepared outgoing print job, taking the template from the job's
 * name in the database's template folder.
 */
#include "gui/reports/outgoingreportprinting.h"

#include "core/reports/defaulttemplates.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/reportdata.h"

namespace velmora {

using namespace reports;

QString startPrintJob(const OutgoingPrintJob &job, const ReportDatabase &database, ReportEngine &engine,
                      ReportDestination destination, const QString &pdfFile)
{
    // Only the path and key are passed, so the engine opens its own connection to the database.
    ReportData data(database.path, database.key);
    return engine.start(templatePath(database.templateFolder, job.templateName), job.title, data, destination, pdfFile);
}

} // namespace velmora
