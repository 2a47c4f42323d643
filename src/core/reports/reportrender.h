#pragma once

#include "reports/reporttemplate.h"

#include <QDateTime>
#include <QString>

namespace velmora::reports {

class ReportData;

// One print job short of the paper: reads the template, loads the data it
// asks for and fills it with the title.  Never throws; a missing or broken
// template or unreadable data gives the error text.
RenderResult renderReport(const QString &templatePath, const QString &title, ReportData &data,
                          const QDateTime &printed = QDateTime::currentDateTime());

} // namespace velmora::reports
