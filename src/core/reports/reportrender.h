#pragma once

#include "core/reports/reporttemplate.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace velmora::reports {

class ReportData;

// A long report's first rows filled on their own, before the whole: the
// first page can be shown while the rest is filled and laid out.
struct FirstRows
{
    int rows = 0; // 0: not wanted
    // Gets the template filled with the first rows (the totals are the
    // whole report's); called only when the report has more rows.
    std::function<void(const QString &html)> filled;
};

// One print job short of the paper: reads the template, loads the data it
// asks for and fills it with the title.  Never throws; a missing or broken
// template or unreadable data gives the error text.
RenderResult renderReport(const QString &templatePath, const QString &title, ReportData &data,
                          const QDateTime &printed = QDateTime::currentDateTime(), const FirstRows &first = {});

} // namespace velmora::reports
