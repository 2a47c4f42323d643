#pragma once

#include "core/reports/reportcontent.h"
#include "core/reports/reportselection.h"

#include <QString>

namespace velmora::reports {

// The outcome of filling a template: the HTML, or why there is none.
struct RenderResult
{
    QString html;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// A report template (".rpt"): HTML with Mustache tags, read from a file an
// installer may have edited.  Text from the database reaches the HTML
// escaped ({{name}}).  Nothing here throws: a missing, unreadable or broken
// template gives an error text.
class ReportTemplate final
{
public:
    // Reads and checks the template file.
    static ReportTemplate fromFile(const QString &path);
    // A template given as text (name only labels the error text).
    static ReportTemplate fromText(const QString &text, const QString &name = QString());

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_name; }
    // What the template asks of the data (its "{{! report ...}}" tag).
    const ReportSelection &selection() const { return m_selection; }

    RenderResult render(const ReportContent &content) const;

private:
    void check();

    QString m_name;
    QString m_text;
    QString m_error;
    ReportSelection m_selection;
};

} // namespace velmora::reports
