#include "reports/reportrender.h"

#include "reports/reportdata.h"

namespace velmora::reports {

RenderResult renderReport(const QString &templatePath, const QString &title, ReportData &data, const QDateTime &printed)
{
    const ReportTemplate tmpl = ReportTemplate::fromFile(templatePath);
    if (!tmpl.isValid())
        return {QString(), tmpl.error()};
    const QString loadError = data.load(tmpl.selection());
    if (!loadError.isEmpty())
        return {QString(), loadError};
    ReportContent content = data.content();
    content.title = title;
    content.printed = printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return tmpl.render(content);
}

} // namespace velmora::reports
