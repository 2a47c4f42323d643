/*
 * Loads a Mustache report template from a file or from text and checks it once: its selection tag
 * first, then its Mustache syntax. The first failure is kept as error text instead of throwing.
 * render refuses a template whose check failed; otherwise it parses the text again and fills it
 * from a data tree that contentData builds. That tree holds the content's fields with has* flags,
 * numbered rows, named totals, a "first" object and a list of groups, each with its own rows and
 * totals.
 */
#include "core/reports/reporttemplate.h"

#include <QFile>
#include <QFileInfo>

#include <mustache.hpp>

#include <exception>

namespace velmora::reports {

namespace mu = kainjow::mustache;

namespace {

std::string utf8(const QString &text)
{
    // The Mustache library works on std::string; toStdString gives UTF-8.
    return text.toStdString();
}

mu::data totalsData(const QMap<QString, QString> &totals, mu::data object)
{
    mu::data named(mu::data::type::object);
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        named.set(utf8(it.key()), utf8(it.value()));
    // Every total is reachable by name, e.g. {{totals.cena}}. "total" repeats only "cena" and is
    // empty when it is missing, so hasTotal tells the two cases apart.
    object.set("totals", named);
    const QString total = totals.value(QStringLiteral("cena"));
    object.set("total", utf8(total));
    object.set("hasTotal", totals.contains(QStringLiteral("cena")));
    return object;
}

mu::data rowsData(const QList<ReportRow> &rows, mu::data object)
{
    mu::data list(mu::data::type::list);
    int number = 0;
    for (const ReportRow &row : rows) {
        mu::data item(mu::data::type::object);
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            item.set(utf8(it.key()), utf8(it.value()));
        // nr counts from 1 on each call, so every group numbers its rows afresh.
        item.set("nr", std::to_string(++number));
        list.push_back(item);
    }
    object.set("rows", list);
    object.set("hasRows", !rows.isEmpty());
    object.set("count", std::to_string(rows.size()));
    return object;
}

mu::data contentData(const ReportContent &content)
{
    mu::data root(mu::data::type::object);
    root.set("title", utf8(content.title));
    root.set("hasTitle", !content.title.isEmpty());
    root.set("note", utf8(content.note));
    // The note is trimmed, so a note of only spaces hides its section; the title is not trimmed.
    root.set("hasNote", !content.note.trimmed().isEmpty());
    root.set("organisation", utf8(content.organisation));
    root.set("printed", utf8(content.printed));
    root.set("issued", utf8(content.issued));
    root.set("periodFrom", utf8(content.periodFrom));
    root.set("periodTo", utf8(content.periodTo));
    // Only periodFrom decides whether the period is shown.
    root.set("hasPeriod", !content.periodFrom.isEmpty());
    root.set("vatPercent", utf8(content.vatPercent));
    root.set("vat", utf8(content.vat));
    root.set("netTotal", utf8(content.netTotal));
    root.set("hasVat", !content.vat.isEmpty());
    // rowsData and totalsData take the object by value and return it extended, so the result must
    // be assigned back.
    root = rowsData(content.rows, std::move(root));
    root = totalsData(content.totals, std::move(root));
    // "first" is set even when there are no rows; it is then an empty object, so {{first.x}}
    // renders nothing.
    mu::data first(mu::data::type::object);
    if (!content.rows.isEmpty()) {
        const ReportRow &row = content.rows.first();
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            first.set(utf8(it.key()), utf8(it.value()));
    }
    root.set("first", first);
    mu::data groups(mu::data::type::list);
    for (const ReportGroup &group : content.groups) {
        mu::data item(mu::data::type::object);
        item.set("group", utf8(group.key));
        item = rowsData(group.rows, std::move(item));
        item = totalsData(group.totals, std::move(item));
        groups.push_back(item);
    }
    root.set("groups", groups);
    return root;
}

} // namespace

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    ReportTemplate t;
    t.m_name = path;
    QFile file(path);
    // Existence is checked before opening so that a missing file gets its own message.
    if (!QFileInfo::exists(path)) {
        t.m_error = QStringLiteral("Šablon izveštaja ne postoji: %1").arg(path);
        return t;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        t.m_error = QStringLiteral("Šablon izveštaja ne može da se pročita: %1 (%2)").arg(path, file.errorString());
        return t;
    }
    t.m_text = QString::fromUtf8(file.readAll());
    // A read can fail after a successful open, so the device error is checked after readAll.
    if (file.error() != QFileDevice::NoError) {
        t.m_error = QStringLiteral("Šablon izveštaja ne može da se pročita: %1 (%2)").arg(path, file.errorString());
        return t;
    }
    // The template is returned even when the check fails; callers test isValid().
    t.check();
    return t;
}

ReportTemplate ReportTemplate::fromText(const QString &text, const QString &name)
{
    ReportTemplate t;
    t.m_name = name;
    t.m_text = text;
    t.check();
    return t;
}

void ReportTemplate::check()
{
    QString selectionError;
    // A bad selection tag ends the check before the Mustache parse runs.
    m_selection = parseSelection(m_text, &selectionError);
    if (!selectionError.isEmpty()) {
        m_error = QStringLiteral("Greška u šablonu izveštaja %1: %2").arg(m_name, selectionError);
        return;
    }
    try {
        // This parse only validates the text; the parsed object is dropped, and render parses
        // again.
        const mu::mustache parsed(utf8(m_text));
        if (!parsed.is_valid())
            m_error = QStringLiteral("Greška u šablonu izveštaja %1: %2")
                          .arg(m_name, QString::fromStdString(parsed.error_message()));
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Greška u šablonu izveštaja %1: %2").arg(m_name, QString::fromUtf8(e.what()));
    }
}

RenderResult ReportTemplate::render(const ReportContent &content) const
{
    RenderResult result;
    if (!isValid()) {
        result.error = m_error;
        return result;
    }
    try {
        mu::mustache parsed(utf8(m_text));
        const std::string html = parsed.render(contentData(content));
        // is_valid is checked after rendering, not only after parsing, so an error raised while
        // filling is reported instead of partial HTML.
        if (!parsed.is_valid())
            result.error = QStringLiteral("Izveštaj %1 ne može da se popuni: %2")
                               .arg(m_name, QString::fromStdString(parsed.error_message()));
        else
            result.html = QString::fromStdString(html);
    } catch (const std::exception &e) {
        result.error = QStringLiteral("Izveštaj %1 ne može da se popuni: %2").arg(m_name, QString::fromUtf8(e.what()));
    }
    return result;
}

} // namespace velmora::reports
