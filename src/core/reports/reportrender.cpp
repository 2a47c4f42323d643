/*
 * Fills a report template with loaded data and can render a cut-down first part early.
 * renderReport parses the template, lets the template's selection drive ReportData::load, then
 * stamps the title and print times onto the content before rendering. firstRowsOf supplies the
 * shortened content for the early pass.
 */
#include "core/reports/reportrender.h"

#include "core/reports/reportdata.h"

namespace velmora::reports {

namespace {

// The content cut after its first rows, in the groups as in the list.
ReportContent firstRowsOf(const ReportContent &content, int rows)
{
    ReportContent first = content;
    first.rows = content.rows.mid(0, rows);
    first.groups.clear();
    // left counts the rows still allowed across the groups: with 3 rows and groups of 2 and 4
    // rows, the first group keeps 2 and the second keeps 1. The totals are copied, not recomputed,
    // so they stay the whole report's.
    int left = rows;
    for (const ReportGroup &group : content.groups) {
        if (left <= 0)
            break;
        ReportGroup cut = group;
        cut.rows = group.rows.mid(0, left);
        left -= int(cut.rows.size());
        first.groups.append(cut);
    }
    return first;
}

} // namespace

RenderResult renderReport(const QString &templatePath, const QString &title, ReportData &data, const QDateTime &printed,
                          const FirstRows &first)
{
    const ReportTemplate tmpl = ReportTemplate::fromFile(templatePath);
    if (!tmpl.isValid())
        return {QString(), tmpl.error()};
    const QString loadError = data.load(tmpl.selection());
    if (!loadError.isEmpty())
        return {QString(), loadError};
    ReportContent content = data.content();
    // Set after load(), because load() resets the content.
    content.title = title;
    content.printed = printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    content.issued = printed.toString(QStringLiteral("dd.MM.yyyy"));
    if (first.rows > 0 && first.filled && content.rows.size() > first.rows) {
        const RenderResult filled = tmpl.render(firstRowsOf(content, first.rows));
        // The callback fires only when the early render succeeds; the full render below runs
        // either way.
        if (filled.ok())
            first.filled(filled.html);
    }
    return tmpl.render(content);
}

} // namespace velmora::reports
