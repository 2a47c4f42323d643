// The call report pages: outgoing calls with the desk's filters and their
// downloads (PDF through the report templates, CSV and XLSX through the
// export writers), incoming calls with the missed ones and the call-back
// list, internal calls.

#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/reports/callexport.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/exportwriters.h"
#include "core/reports/listreport.h"
#include "core/reports/missedcalls.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportlists.h"
#include "core/reports/reporttemplate.h"
#include "web/webpagehelpers.h"
#include "web/webpages.h"
#include "web/webpdf.h"
#include "web/webserver.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace velmora::web {

using namespace pagehelpers;
using reports::OutgoingSortKey;

namespace {

// The keys the outgoing page and its downloads hand to WebParams as the known ones. The links that
// queryOf builds use exactly these names.
const QStringList &outgoingParams()
{
    static const QStringList names{
        QStringLiteral("from"),  QStringLiteral("to"),      QStringLiteral("ext"),     QStringLiteral("line"),
        QStringLiteral("room"),  QStringLiteral("account"), QStringLiteral("dialled"), QStringLiteral("except"),
        QStringLiteral("hours"), QStringLiteral("order"),   QStringLiteral("sort"),    QStringLiteral("page"),
    };
    return names;
}

// The sort names the query accepts. The empty first name means no sort. Positions must match the
// keys in sortKeyOf, so a new name needs its key at the same index there.
const QStringList &sortNames()
{
    static const QStringList names{QString(),
                                   QStringLiteral("line"),
                                   QStringLiteral("extension"),
                                   QStringLiteral("room"),
                                   QStringLiteral("dialled"),
                                   QStringLiteral("pulses"),
                                   QStringLiteral("duration"),
                                   QStringLiteral("price"),
                                   QStringLiteral("charged"),
                                   QStringLiteral("account")};
    return names;
}

// The name must be one of sortNames, as outgoingChoice ensures through params.choice. The lookup
// is by position: "pulses" is index 5, which gives OutgoingSortKey::Pulses.
OutgoingSortKey sortKeyOf(const QString &name)
{
    static const OutgoingSortKey keys[] = {
        OutgoingSortKey::None,    OutgoingSortKey::Line,       OutgoingSortKey::Extension, OutgoingSortKey::Room,
        OutgoingSortKey::Dialled, OutgoingSortKey::Pulses,     OutgoingSortKey::Duration,  OutgoingSortKey::Price,
        OutgoingSortKey::Charged, OutgoingSortKey::AccountCode};
    return keys[sortNames().indexOf(name)];
}

// "" (any) becomes the report's "%"; anything else is compared as the
// desk's window compares it (a "%" or "_" in it is a pattern).
QString anyOr(const QString &value)
{
    // An empty extension filter becomes "%", and shown() turns it back into an empty field for the
    // form and the links.
    return value.isEmpty() ? QStringLiteral("%") : value;
}

// A comma list of numbers: digits, '+', '#', '*' and blanks only.
QString numberList(const WebParams &params, const QString &name)
{
    // At most 200 characters are read. Any letter or other sign throws BadParameter naming the
    // key, and an empty list passes.
    const QString value = params.text(name, 200);
    for (const QChar c : value) {
        if (!(c.isDigit() || c == u',' || c == u' ' || c == u'+' || c == u'#' || c == u'*'))
            throw BadParameter(name);
    }
    return value;
}

// The parsed query of the outgoing page: the report filter, plus the raw choices that the form,
// the pager links and the file name need back.
struct OutgoingChoice
{
    reports::OutgoingReportFilter filter;
    QString sort;
    QString hours;
    QString order;
    QDate from;
    QDate to;
    int page = 1;
};

// Reads and checks the query; a bad value throws BadParameter. By default the range runs from the
// first of the current month to today, so on the 17th it covers the 1st to the 17th.
OutgoingChoice outgoingChoice(const QUrlQuery &query)
{
    const WebParams params(query, outgoingParams());
    OutgoingChoice c;
    const QDate today = QDate::currentDate();
    c.from = params.date(QStringLiteral("from"), QDate(today.year(), today.month(), 1));
    c.to = params.date(QStringLiteral("to"), today);
    // An end date before the start is rejected; equal dates give a one-day report.
    if (c.to < c.from)
        throw BadParameter(QStringLiteral("to"));
    auto &f = c.filter;
    // The report filter takes dates as dd.MM.yyyy text, while the form and the links carry ISO
    // dates.
    f.dateFrom = c.from.toString(QStringLiteral("dd.MM.yyyy"));
    f.dateTo = c.to.toString(QStringLiteral("dd.MM.yyyy"));
    // Extension, room and account are trimmed; the line value is not. Each gets its length limit
    // (5, 20, 6, 10) from WebParams.
    f.extension = anyOr(params.text(QStringLiteral("ext"), 5).trimmed());
    f.line = anyOr(params.text(QStringLiteral("line"), 20));
    f.room = anyOr(params.text(QStringLiteral("room"), 6).trimmed());
    f.account = anyOr(params.text(QStringLiteral("account"), 10).trimmed());
    f.dialled = numberList(params, QStringLiteral("dialled"));
    f.except = numberList(params, QStringLiteral("except"));
    c.hours =
        params.choice(QStringLiteral("hours"), {QStringLiteral("all"), QStringLiteral("in"), QStringLiteral("out")});
    // "all" sets both working-hours flags, "in" clears outsideWorkingHours, and "out" clears
    // inWorkingHours.
    f.inWorkingHours = c.hours != QLatin1String("out");
    f.outsideWorkingHours = c.hours != QLatin1String("in");
    c.order = params.choice(QStringLiteral("order"), {QStringLiteral("date"), QStringLiteral("duration")});
    f.orderByDuration = c.order == QLatin1String("duration");
    c.sort = params.choice(QStringLiteral("sort"), sortNames());
    // The requested page is held to 1..100000; outgoing() later cuts it to the real page count.
    c.page = params.integer(QStringLiteral("page"), 1, 1, 100000);
    return c;
}

// Undoes anyOr: the "%" that stands for any shows as an empty field and an empty query value.
QString shown(const QString &value)
{
    return value == QLatin1String("%") ? QString() : value;
}

// The query string of a choice, with another page or without one.
QString queryOf(const OutgoingChoice &c, int page)
{
    // The "%" values go out empty through shown(), so reading the link back through anyOr gives
    // the same filter. Page 1 is written as an empty value.
    return encodeQuery({{QStringLiteral("from"), c.from.toString(Qt::ISODate)},
                        {QStringLiteral("to"), c.to.toString(Qt::ISODate)},
                        {QStringLiteral("ext"), shown(c.filter.extension)},
                        {QStringLiteral("line"), shown(c.filter.line)},
                        {QStringLiteral("room"), shown(c.filter.room)},
                        {QStringLiteral("account"), shown(c.filter.account)},
                        {QStringLiteral("dialled"), c.filter.dialled},
                        {QStringLiteral("except"), c.filter.except},
                        {QStringLiteral("hours"), c.hours},
                        {QStringLiteral("order"), c.order},
                        {QStringLiteral("sort"), c.sort},
                        {QStringLiteral("page"), page > 1 ? QString::number(page) : QString()}});
}

// The report's template: the installation's file beside the database (a
// file location) or the program, else the shipped text.
reports::ReportTemplate outgoingTemplate(const WebConfig &config, const QString &name)
{
    // With a server database the templates sit in the program's folder; otherwise they sit in the
    // folder of the database file.
    const QString folder = db::isServerLocation(config.databasePath) ? config.applicationFolder
                                                                     : QFileInfo(config.databasePath).absolutePath();
    const QString path = reports::templatePath(folder, name);
    // An installed file takes precedence; otherwise the built-in text of the same name is used, so
    // the PDF has a template even with none installed.
    if (QFileInfo::exists(path))
        return reports::ReportTemplate::fromFile(path);
    return reports::ReportTemplate::fromText(QString::fromUtf8(reports::defaultTemplateText(name)), name);
}

} // namespace

WebReply WebPages::outgoing(const WebRequest &request)
{
    const OutgoingChoice c = outgoingChoice(request.params);
    // One query object gives the totals, the ids and the rows, all under the same filter.
    reports::OutgoingReportQuery query(m_conn, c.filter);
    const reports::OutgoingReportTotals totals = query.totals();
    // Pages reach as far as the desk's grid: the newest MaxPages * PageRows calls.
    const int pages = int(std::clamp<qint64>((totals.count + PageRows - 1) / PageRows, 1, MaxPages));
    // A page past the end, such as one from a link made under a wider filter, shows the last page
    // instead.
    const int page = qMin(c.page, pages);
    // callIds takes the first page*PageRows ids in sort order, and mid keeps the last page's
    // worth. With 50 rows, page 3 asks for 150 ids and keeps those from index 100 on.
    const QList<qint64> ids = query.callIds(page * PageRows, sortKeyOf(c.sort)).mid((page - 1) * PageRows);
    const QHash<QString, QString> lines = outsideLineNumbers(m_conn);

    QVariantList rows;
    // Each call becomes ten cells in the order of the columns below. Pulses, duration and price
    // align right, and an unpriced or uncharged call shows an empty cell.
    for (const reports::OutgoingCallRow &r : query.rows(ids))
        rows.append(
            QVariantMap{{QStringLiteral("cells"),
                         QVariantList{cell(r.datum.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))), cell(r.lineNumber),
                                      cell(r.lokal.trimmed()), cell(r.soba), cell(r.broj), cell(r.impuls, true),
                                      cell(r.trajanje, true), cell(r.cena ? r.cena->toString() : QString(), true),
                                      cell(r.naplata.isValid() ? r.naplata.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                                               : QString()),
                                      cell(r.accCode)}}});
    const QVariantList columns{column(t("date")),           column(t("line")),        column(t("extension")),
                               column(t("room")),           column(t("number")),      column(t("pulses"), true),
                               column(t("duration"), true), column(t("price"), true), column(t("charged")),
                               column(t("account"))};

    // Each option is marked selected when it matches the current choice, so the form shows the
    // filter back.
    const QVariantList hoursOptions{option(QStringLiteral("all"), t("all"), c.hours == QLatin1String("all")),
                                    option(QStringLiteral("in"), t("inHours"), c.hours == QLatin1String("in")),
                                    option(QStringLiteral("out"), t("outHours"), c.hours == QLatin1String("out"))};
    const QVariantList orderOptions{
        option(QStringLiteral("date"), t("date"), c.order == QLatin1String("date")),
        option(QStringLiteral("duration"), t("duration"), c.order == QLatin1String("duration"))};
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("/outgoing")},
        {QStringLiteral("fields"),
         QVariantList{
             field(t("from"), QStringLiteral("from"), c.from.toString(Qt::ISODate), QStringLiteral("date")),
             field(t("to"), QStringLiteral("to"), c.to.toString(Qt::ISODate), QStringLiteral("date")),
             field(t("extension"), QStringLiteral("ext"), shown(c.filter.extension), QStringLiteral("text"), 6),
             selectField(t("line"), QStringLiteral("line"), lineOptions(m_conn, shown(c.filter.line), t("all"))),
             field(t("room"), QStringLiteral("room"), shown(c.filter.room), QStringLiteral("text"), 6),
             field(t("account"), QStringLiteral("account"), shown(c.filter.account), QStringLiteral("text"), 10),
             field(t("dialled"), QStringLiteral("dialled"), c.filter.dialled, QStringLiteral("text"), 16),
             field(t("except"), QStringLiteral("except"), c.filter.except, QStringLiteral("text"), 16),
             selectField(t("time"), QStringLiteral("hours"), hoursOptions),
             selectField(t("order"), QStringLiteral("order"), orderOptions),
         }}};
    // The download links carry the whole filter but leave the page empty: the files take up to
    // FileRows calls rather than one page.
    const QString query0 = queryOf(c, 1);
    QVariantList downloads{QVariantMap{{QStringLiteral("href"), QStringLiteral("/outgoing.pdf?") + query0},
                                       {QStringLiteral("id"), QStringLiteral("downloadPdf")},
                                       {QStringLiteral("label"), QStringLiteral("PDF")}}};
    // The PDF link is offered to everyone who sees the page. CSV and XLSX are offered only to
    // operators who may open the Export page.
    if (pageAllowed(WebPage::Export, request.op, m_config.hotel, m_config.readingInstance)) {
        downloads.append(QVariantMap{{QStringLiteral("href"), QStringLiteral("/outgoing.csv?") + query0},
                                     {QStringLiteral("id"), QStringLiteral("downloadCsv")},
                                     {QStringLiteral("label"), QStringLiteral("CSV")}});
        downloads.append(QVariantMap{{QStringLiteral("href"), QStringLiteral("/outgoing.xlsx?") + query0},
                                     {QStringLiteral("id"), QStringLiteral("downloadXlsx")},
                                     {QStringLiteral("label"), QStringLiteral("XLSX")}});
    }
    // A previous or next link is added only when such a page exists.
    QVariantMap pager{{QStringLiteral("text"), t("pageOf").arg(page).arg(pages)}};
    if (page > 1)
        pager.insert(QStringLiteral("previous"), QStringLiteral("/outgoing?") + queryOf(c, page - 1));
    if (page < pages)
        pager.insert(QStringLiteral("next"), QStringLiteral("/outgoing?") + queryOf(c, page + 1));
    // The member is called through this-> because the local variable page hides it.
    return this->page(
        request, WebPage::Outgoing, t("outgoing"),
        {{QStringLiteral("form"), form},
         {QStringLiteral("summary"), t("countTotal").arg(totals.count).arg(totals.total.toString())},
         {QStringLiteral("hasSummary"), true},
         {QStringLiteral("downloads"), downloads},
         {QStringLiteral("hasDownloads"), true},
         {QStringLiteral("tables"), QVariantList{table(QStringLiteral("calls"), QString(), columns, rows)}},
         {QStringLiteral("pager"), pager}});
}

// Serves the outgoing report as a file for the same query as the page, over at most FileRows ids
// in the chosen order. Every failure leaves as std::runtime_error. Only "pdf" takes the template
// branch; in the other branch only "csv" picks CSV, and any other kind gets XLSX.
WebReply WebPages::outgoingFile(const WebRequest &request, const QString &kind)
{
    const OutgoingChoice c = outgoingChoice(request.params);
    reports::OutgoingReportQuery query(m_conn, c.filter);
    const QList<qint64> ids = query.callIds(FileRows, sortKeyOf(c.sort));
    // The file name is odlazni-<from>-<to> with ISO dates; the kind is appended as its extension
    // further down.
    const QString stem = QStringLiteral("odlazni-%1-%2").arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate));
    WebReply r;

    if (kind == QLatin1String("pdf")) {
        // The loaded lists are used only to name the filter's choices in the title.
        const reports::OutgoingReportLists lists = reports::Startup_Load(m_conn, m_config.hotel);
        reports::OutgoingPrintRequest print;
        // The detail flag selects the detailed report's template name.
        print.detail = true;
        const reports::ReportTemplate tmpl = outgoingTemplate(m_config, reports::outgoingTemplateName(print));
        // A template that did not load, a data load that reported an error, or a failed render
        // each end the request with that message.
        if (!tmpl.isValid())
            throw std::runtime_error(tmpl.error().toStdString());
        reports::ReportData data(m_conn);
        // The report data is limited to the ids the query chose.
        data.setKeys(ids);
        const QString loadError = data.load(tmpl.selection());
        if (!loadError.isEmpty())
            throw std::runtime_error(loadError.toStdString());
        reports::ReportContent content = data.content();
        content.title = reports::outgoingReportTitle(c.filter, lists, false);
        // The note names the hours and prefixes, as the desk's report does.
        content.note = reports::outgoingReportNote(c.filter);
        // One timestamp feeds both printed and issued, so the two cannot fall on different days
        // around midnight.
        const QDateTime now = QDateTime::currentDateTime();
        content.printed = now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        content.issued = now.toString(QStringLiteral("dd.MM.yyyy"));
        const reports::RenderResult html = tmpl.render(content);
        if (!html.ok())
            throw std::runtime_error(html.error.toStdString());
        r.contentType = QByteArrayLiteral("application/pdf");
        r.body = htmlToPdf(html.html, content.title);
    } else {
        reports::ExportOptions options;
        options.table = reports::ExportTable::Log;
        options.format = kind == QLatin1String("csv") ? reports::ExportFormat::Csv : reports::ExportFormat::Xlsx;
        options.header = true;
        options.columns = {QStringLiteral("Datum"),    QStringLiteral("CO"),   QStringLiteral("Lokal"),
                           QStringLiteral("Soba"),     QStringLiteral("Broj"), QStringLiteral("Impuls"),
                           QStringLiteral("Trajanje"), QStringLiteral("Cena"), QStringLiteral("naplata"),
                           QStringLiteral("AccCode")};
        // The page's columns in the page's order, as the table declares them.
        const QList<reports::ExportColumn> declared = reports::exportColumns(m_conn, reports::ExportTable::Log);
        QList<reports::ExportColumn> columns;
        for (const QString &name : options.columns) {
            for (const reports::ExportColumn &col : declared) {
                if (col.name.compare(name, Qt::CaseInsensitive) == 0)
                    columns.append(col);
            }
        }
        QStringList names;
        for (const reports::ExportColumn &col : columns)
            names.append(col.name);
        // The writer needs a file path. The temporary folder and the file in it are removed when
        // dir leaves scope, which comes after the body has been read back.
        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = dir.filePath(QStringLiteral("export") + reports::CallExport::extension(options.format));
        try {
            std::unique_ptr<reports::ExportWriter> writer = reports::makeExportWriter(options, columns, path);
            writer->header(names);
            // Ids go to the database in steps of 500, so each statement binds at most 1000 values
            // (the IN list plus the CASE).
            constexpr qsizetype Chunk = 500;
            for (qsizetype start = 0; start < ids.size(); start += Chunk) {
                const QList<qint64> part = ids.mid(start, Chunk);
                QVariantList values;
                for (qint64 id : part)
                    values.append(id);
                // The rows of one step in the report's own order.
                QString order = QStringLiteral("CASE ID");
                for (qsizetype i = 0; i < part.size(); ++i)
                    order += QStringLiteral(" WHEN ? THEN %1").arg(i);
                order += QStringLiteral(" END");
                // The ids are bound twice, in the same order: first for the IN list, then for the
                // CASE placeholders, which come after it in the statement.
                values += values;
                db::Statement q =
                    m_conn.prepare(QStringLiteral("SELECT %1 FROM Log WHERE ID IN (%2) ORDER BY %3")
                                       .arg(names.join(QStringLiteral(", ")),
                                            QStringList(part.size(), QStringLiteral("?")).join(u','), order));
                q.bindAll(values);
                while (q.next())
                    writer->row(0, q);
            }
            writer->finish();
        } catch (const reports::ExportError &e) {
            throw std::runtime_error(e.message().toStdString());
        }
        QFile file(path);
        // The finished file is read whole into the reply body.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        r.body = file.readAll();
        r.contentType = options.format == reports::ExportFormat::Csv
                            ? QByteArrayLiteral("text/csv; charset=utf-8")
                            : QByteArrayLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }
    // Both branches share the download header, for example the stem followed by ".csv".
    r.headers.append({QByteArrayLiteral("Content-Disposition"),
                      QByteArrayLiteral("attachment; filename=\"") + stem.toLatin1() + '.' + kind.toLatin1() + '"'});
    return r;
}

namespace {

// The period and extension of the incoming and internal pages.
struct ListChoice
{
    QDate from;
    QDate to;
    QString ext;
    // Stays empty on the internal page, which reads no kind.
    QString kind;
    int page = 1;
};

// Reads the query of the incoming page (kinds set) or the internal page. Both dates default to
// today, and an end before the start throws BadParameter. "kind" is accepted and read only when
// kinds is set.
ListChoice listChoice(const QUrlQuery &query, bool kinds)
{
    QStringList known{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("ext"), QStringLiteral("page")};
    if (kinds)
        known.append(QStringLiteral("kind"));
    const WebParams params(query, known);
    ListChoice c;
    const QDate today = QDate::currentDate();
    c.from = params.date(QStringLiteral("from"), today);
    c.to = params.date(QStringLiteral("to"), today);
    if (c.to < c.from)
        throw BadParameter(QStringLiteral("to"));
    // The extension is not turned into "%"; the empty value goes to the list query as it is.
    c.ext = params.text(QStringLiteral("ext"), 5).trimmed();
    if (kinds)
        c.kind = params.choice(QStringLiteral("kind"),
                               {QStringLiteral("all"), QStringLiteral("answered"), QStringLiteral("missed")});
    c.page = params.integer(QStringLiteral("page"), 1, 1, 100000);
    return c;
}

// Unlike queryOf, the page is always written, and kind goes out empty for the internal page.
QString listQuery(const ListChoice &c, int page)
{
    return encodeQuery({{QStringLiteral("from"), c.from.toString(Qt::ISODate)},
                        {QStringLiteral("to"), c.to.toString(Qt::ISODate)},
                        {QStringLiteral("ext"), c.ext},
                        {QStringLiteral("kind"), c.kind},
                        {QStringLiteral("page"), QString::number(page)}});
}

// Ceiling division with at least one page and no MaxPages limit; a count of 0 gives "1 of 1". The
// page actually shown is written to *page, which the caller then uses to fetch rows.
QVariantMap listPager(const QString &path, const ListChoice &c, qint64 count, const QString &pageOf, int *page)
{
    const int pages = int(qMax<qint64>(1, (count + WebPages::PageRows - 1) / WebPages::PageRows));
    *page = qMin(c.page, pages);
    QVariantMap pager{{QStringLiteral("text"), pageOf.arg(*page).arg(pages)}};
    if (*page > 1)
        pager.insert(QStringLiteral("previous"), path + u'?' + listQuery(c, *page - 1));
    if (*page < pages)
        pager.insert(QStringLiteral("next"), path + u'?' + listQuery(c, *page + 1));
    return pager;
}

// Every value is trimmed. Column 0 is reformatted when it parses as ISO text, and the lineColumn
// cell is replaced by its outside number when the map knows it, or kept otherwise. Indices in
// right align right, and a lineColumn of -1 turns the lookup off.
QVariantList rowsOf(const QList<QVariantList> &list, const QList<int> &right, const QHash<QString, QString> &lines,
                    int lineColumn)
{
    QVariantList rows;
    for (const QVariantList &row : list) {
        QVariantList cells;
        for (int i = 0; i < row.size(); ++i) {
            QString text = row.at(i).toString().trimmed();
            if (i == 0) {
                const QDateTime when = fromIsoText(text);
                if (when.isValid())
                    text = when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            }
            if (i == lineColumn)
                text = lines.value(text, text);
            cells.append(cell(text, right.contains(i)));
        }
        rows.append(QVariantMap{{QStringLiteral("cells"), cells}});
    }
    return rows;
}

} // namespace

WebReply WebPages::incoming(const WebRequest &request)
{
    const ListChoice c = listChoice(request.params, true);
    const reports::ListPeriod period = reports::ListPeriod::days(c.from, c.to);
    const reports::MissedCallRule rule = m_config.missedRule;
    // "all" adds no condition; "missed" and "answered" add the missed-call rule's own condition.
    QList<reports::ListCondition> conditions;
    if (c.kind == QLatin1String("missed"))
        conditions.append(rule.missed());
    else if (c.kind == QLatin1String("answered"))
        conditions.append(rule.answered());
    const reports::ListReportDef def{QStringLiteral("Incoming"),
                                     {QStringLiteral("Datum"), QStringLiteral("CO"), QStringLiteral("Lokal"),
                                      QStringLiteral("Soba"), QStringLiteral("Broj"), QStringLiteral("Trajanje"),
                                      QStringLiteral("Ring"), QStringLiteral("Transfer")},
                                     QStringLiteral("Datum"),
                                     QStringLiteral("Datum DESC, ID DESC")};
    reports::ListReportQuery query(m_conn, def, {{QStringLiteral("Lokal"), c.ext}}, period, conditions);
    const qint64 count = query.count();
    int page = 1;
    // The pager fixes the page before the rows are fetched, so the offset uses the clamped page.
    const QVariantMap pager = listPager(QStringLiteral("/incoming"), c, count, t("pageOf"), &page);
    const QHash<QString, QString> lines = outsideLineNumbers(m_conn);
    const QVariantList columns{column(t("date")),
                               column(t("line")),
                               column(t("extension")),
                               column(t("room")),
                               column(t("number")),
                               column(t("duration"), true),
                               column(QStringLiteral("Ring"), true),
                               column(QStringLiteral("Transfer"))};
    // Duration and Ring (indices 5 and 6) align right, and the CO column (index 1) shows the
    // outside number.
    const QVariantList rows = rowsOf(query.rows((page - 1) * PageRows, PageRows), {5, 6}, lines, 1);

    // Each caller's latest call of the period, when nobody answered it.
    const reports::ListCondition missed = rule.missed(QStringLiteral("i"));
    db::Statement back = m_conn.prepare(
        QStringLiteral(
            "SELECT i.Datum, i.CO, i.Lokal, i.Soba, i.Broj, i.Ring FROM Incoming i WHERE i.Datum >= ? "
            "AND i.Datum < ? AND (%1) AND NOT EXISTS (SELECT 1 FROM Incoming j WHERE j.Broj = i.Broj "
            "AND j.Datum >= ? AND j.Datum < ? AND (j.Datum > i.Datum OR (j.Datum = i.Datum AND j.ID > i.ID))) "
            "ORDER BY i.Datum DESC, i.ID DESC LIMIT ?")
            .arg(missed.sql));
    // The values follow the placeholders: the period for i, the rule's own values inside (%1), the
    // period again for j, then FileRows as the limit.
    QVariantList values{toIsoText(period.from), toIsoText(period.until)};
    values += missed.values;
    values << toIsoText(period.from) << toIsoText(period.until) << qint64(FileRows);
    back.bindAll(values);
    QList<QVariantList> callBack;
    while (back.next())
        callBack.append({back.value(0), back.value(1), back.value(2), back.value(3), back.value(4), back.value(5)});
    const QVariantList backColumns{column(t("date")), column(t("line")),   column(t("extension")),
                                   column(t("room")), column(t("number")), column(QStringLiteral("Ring"), true)};

    // The kind select has no label; its options name the choices.
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("/incoming")},
        {QStringLiteral("fields"),
         QVariantList{
             field(t("from"), QStringLiteral("from"), c.from.toString(Qt::ISODate), QStringLiteral("date")),
             field(t("to"), QStringLiteral("to"), c.to.toString(Qt::ISODate), QStringLiteral("date")),
             field(t("extension"), QStringLiteral("ext"), c.ext, QStringLiteral("text"), 6),
             selectField(QString(), QStringLiteral("kind"),
                         {option(QStringLiteral("all"), t("all"), c.kind == QLatin1String("all")),
                          option(QStringLiteral("answered"), t("incoming"), c.kind == QLatin1String("answered")),
                          option(QStringLiteral("missed"), t("missed"), c.kind == QLatin1String("missed"))})}}};
    return this->page(request, WebPage::Incoming, t("incoming"),
                      {{QStringLiteral("form"), form},
                       {QStringLiteral("summary"), QStringLiteral("%1: %2").arg(t("calls")).arg(count)},
                       {QStringLiteral("hasSummary"), true},
                       {QStringLiteral("tables"), QVariantList{table(QStringLiteral("calls"), QString(), columns, rows),
                                                               table(QStringLiteral("callBack"), t("callBack"),
                                                                     backColumns, rowsOf(callBack, {5}, lines, 1))}},
                       {QStringLiteral("pager"), pager}});
}

// Works like the incoming page without the kinds, the line numbers or the call-back list: only the
// period and the extension narrow the rows.
WebReply WebPages::internal(const WebRequest &request)
{
    const ListChoice c = listChoice(request.params, false);
    const reports::ListReportDef def{QStringLiteral("InternalCall"),
                                     {QStringLiteral("Datum"), QStringLiteral("Lokal"), QStringLiteral("Soba"),
                                      QStringLiteral("Destination"), QStringLiteral("DestSoba"),
                                      QStringLiteral("Trajanje")},
                                     QStringLiteral("Datum"),
                                     QStringLiteral("Datum DESC, ID DESC")};
    reports::ListReportQuery query(m_conn, def, {{QStringLiteral("Lokal"), c.ext}},
                                   reports::ListPeriod::days(c.from, c.to));
    const qint64 count = query.count();
    int page = 1;
    const QVariantMap pager = listPager(QStringLiteral("/internal"), c, count, t("pageOf"), &page);
    // The two room columns are the caller's Soba and the destination's DestSoba, and Destination
    // shows under the number heading, following the def's column order.
    const QVariantList columns{column(t("date")),   column(t("extension")), column(t("room")),
                               column(t("number")), column(t("room")),      column(t("duration"), true)};
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("/internal")},
        {QStringLiteral("fields"),
         QVariantList{field(t("from"), QStringLiteral("from"), c.from.toString(Qt::ISODate), QStringLiteral("date")),
                      field(t("to"), QStringLiteral("to"), c.to.toString(Qt::ISODate), QStringLiteral("date")),
                      field(t("extension"), QStringLiteral("ext"), c.ext, QStringLiteral("text"), 6)}}};
    return this->page(request, WebPage::Internal, t("internal"),
                      {{QStringLiteral("form"), form},
                       {QStringLiteral("summary"), QStringLiteral("%1: %2").arg(t("calls")).arg(count)},
                       {QStringLiteral("hasSummary"), true},
                       {QStringLiteral("tables"),
                        QVariantList{table(QStringLiteral("calls"), QString(), columns,
                                           rowsOf(query.rows((page - 1) * PageRows, PageRows), {5}, {}, -1))}},
                       {QStringLiteral("pager"), pager}});
}

} // namespace velmora::web
