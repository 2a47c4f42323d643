/*
 * Serves the read-only pages of the web view. WebParams checks a request's query against the names
 * a page accepts, and WebPages routes a path to a handler that queries the database, fills
 * template values through the pagehelpers and wraps them in the shared layout. Each handler shown
 * here builds WebParams first, so an unexpected parameter throws BadParameter before any query
 * runs. HTML pages go through page(), which renders live.html or content.html and then layout().
 * liveData answers polls with JSON and keeps the day's totals cached in m_day between calls.
 */
#include "web/webpages.h"

#include "core/alarms/alarmlog.h"
#include "core/db/database.h"
#include "core/db/dialect.h"
#include "core/desk/roomstatement.h"
#include "core/desk/unpaidbills.h"
#include "core/foundation/dates.h"
#include "core/foundation/money.h"
#include "core/records/calllog.h"
#include "core/reports/listreport.h"
#include "core/reports/summaryreport.h"
#include "web/webpagehelpers.h"
#include "web/webserver.h"
#include "web/webtemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::web {

using namespace pagehelpers;

// ---- parameters ----

WebParams::WebParams(const QUrlQuery &query, const QStringList &known) : m_query(query)
{
    // Every name in the query is checked. An unknown one throws, with the name cut to its first 30
    // characters.
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (!known.contains(item.first))
            throw BadParameter(item.first.left(30));
    }
}

bool WebParams::has(const QString &name) const
{
    // True for a parameter that is present even with an empty value.
    return m_query.hasQueryItem(name);
}

QString WebParams::text(const QString &name, int maxLength) const
{
    // A repeated parameter throws rather than picking one of its values. A missing one yields the
    // empty string through values.value(0).
    const QStringList values = m_query.allQueryItemValues(name, QUrl::FullyDecoded);
    if (values.size() > 1)
        throw BadParameter(name);
    const QString value = values.value(0);
    if (value.size() > maxLength)
        throw BadParameter(name);
    // Any character of category Other_Control, such as a tab or newline, rejects the whole value.
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control)
            throw BadParameter(name);
    }
    return value;
}

QDate WebParams::date(const QString &name, const QDate &fallback) const
{
    // Both accepted formats are exactly ten characters, so a longer value throws in text() before
    // any parsing.
    const QString value = text(name, 10).trimmed();
    if (value.isEmpty())
        return fallback;
    QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
    // A date that parses but falls outside the years 1990 to 2199 is rejected as well.
    if (!d.isValid() || d.year() < 1990 || d.year() > 2199)
        throw BadParameter(name);
    return d;
}

int WebParams::integer(const QString &name, int fallback, int min, int max) const
{
    // Nine characters keep any digit string within int range. An empty value returns the fallback
    // without checking it against min and max.
    const QString value = text(name, 9).trimmed();
    if (value.isEmpty())
        return fallback;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < min || n > max)
        throw BadParameter(name);
    return n;
}

QString WebParams::choice(const QString &name, const QStringList &allowed) const
{
    const QString value = text(name, 20);
    // An absent or empty value gives the first allowed entry, or an empty string when allowed is
    // empty.
    if (value.isEmpty())
        return allowed.value(0);
    if (!allowed.contains(value))
        throw BadParameter(name);
    return value;
}

// ---- pages ----

WebPages::WebPages(db::Connection &conn, const WebTexts &texts, const WebConfig &config,
                   std::shared_ptr<LinkState> link)
    : m_conn(conn), m_texts(texts), m_config(config), m_link(std::move(link))
{
}

std::optional<WebPage> WebPages::pageOf(const QString &path)
{
    // Several paths share one WebPage, and with it one access rule. "/live/data" belongs to Live,
    // the PDF belongs to Outgoing, and the CSV and XLSX downloads belong to Export.
    static const QHash<QString, WebPage> pages{
        {QStringLiteral("/live"), WebPage::Live},           {QStringLiteral("/live/data"), WebPage::Live},
        {QStringLiteral("/outgoing"), WebPage::Outgoing},   {QStringLiteral("/outgoing.pdf"), WebPage::Outgoing},
        {QStringLiteral("/outgoing.csv"), WebPage::Export}, {QStringLiteral("/outgoing.xlsx"), WebPage::Export},
        {QStringLiteral("/incoming"), WebPage::Incoming},   {QStringLiteral("/internal"), WebPage::Internal},
        {QStringLiteral("/summary"), WebPage::Summary},     {QStringLiteral("/hotel"), WebPage::Hotel},
        {QStringLiteral("/hotel/room"), WebPage::Hotel},    {QStringLiteral("/alarms"), WebPage::Alarms},
    };
    const auto it = pages.find(path);
    if (it == pages.end())
        return std::nullopt;
    return *it;
}

WebReply WebPages::answer(const WebRequest &request)
{
    // The exact "/outgoing" test must come before the "/outgoing." prefix test. mid(10) drops
    // those ten characters, so "/outgoing.pdf" passes "pdf". Any path not matched here is answered
    // with the alarms page.
    const QString &p = request.path;
    if (p == QLatin1String("/live"))
        return live(request);
    if (p == QLatin1String("/live/data"))
        return liveData(request);
    if (p == QLatin1String("/outgoing"))
        return outgoing(request);
    if (p.startsWith(QLatin1String("/outgoing.")))
        return outgoingFile(request, p.mid(10));
    if (p == QLatin1String("/incoming"))
        return incoming(request);
    if (p == QLatin1String("/internal"))
        return internal(request);
    if (p == QLatin1String("/summary"))
        return summary(request);
    if (p == QLatin1String("/hotel"))
        return hotel(request);
    if (p == QLatin1String("/hotel/room"))
        return room(request);
    return alarms(request);
}

QVariantMap WebPages::texts() const
{
    return m_texts.map();
}

QString WebPages::layout(const QString &title, const QString &content, const QString &message, const WebOperator &op,
                         const QString &current, const QString &script) const
{
    struct Item
    {
        const char *href;
        const char *key;
        WebPage page;
    };
    // The menu keeps this order. An entry appears only when pageAllowed grants it for this
    // operator, the hotel setting and the reading instance.
    static const Item items[] = {
        {"/live", "live", WebPage::Live},
        {"/outgoing", "outgoing", WebPage::Outgoing},
        {"/incoming", "incoming", WebPage::Incoming},
        {"/internal", "internal", WebPage::Internal},
        {"/summary", "summary", WebPage::Summary},
        {"/hotel", "hotel", WebPage::Hotel},
        {"/alarms", "alarms", WebPage::Alarms},
    };
    QVariantList nav;
    for (const Item &item : items) {
        if (!pageAllowed(item.page, op, m_config.hotel, m_config.readingInstance))
            continue;
        QVariantMap link{{QStringLiteral("href"), QString::fromLatin1(item.href)},
                         {QStringLiteral("label"), t(item.key)}};
        // current is compared exactly with the href, so on "/hotel/room" no menu entry is marked
        // current.
        if (current == QLatin1String(item.href))
            link.insert(QStringLiteral("current"), true);
        nav.append(link);
    }
    // The page language comes from the text for "login": "Prijava" selects "sr", and any other
    // text selects "en".
    QVariantMap v{
        {QStringLiteral("t"), texts()},
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("nav"), nav},
        {QStringLiteral("operator"), op.name},
        {QStringLiteral("lang"), t("login") == QLatin1String("Prijava") ? QStringLiteral("sr") : QStringLiteral("en")}};
    if (!message.isEmpty()) {
        v.insert(QStringLiteral("message"), message);
        v.insert(QStringLiteral("hasMessage"), true);
    }
    if (!script.isEmpty()) {
        v.insert(QStringLiteral("script"), script);
        v.insert(QStringLiteral("hasScript"), true);
    }
    return renderPage(QStringLiteral("layout.html"), v);
}

WebReply WebPages::page(const WebRequest &request, WebPage, const QString &title, const QVariantMap &content,
                        const QString &script) const
{
    QVariantMap values = content;
    values.insert(QStringLiteral("t"), texts());
    // Content that carries a "live" key renders live.html, and everything else renders
    // content.html. The WebPage argument is not used.
    const QString html = renderPage(content.contains(QStringLiteral("live")) ? QStringLiteral("live.html")
                                                                             : QStringLiteral("content.html"),
                                    values);
    WebReply r;
    // The request path becomes the current menu entry, and the frame gets no message.
    r.body = layout(title, html, QString(), request.op, request.path, script).toUtf8();
    return r;
}

WebReply WebPages::live(const WebRequest &request)
{
    // Built only to reject any query parameter, since the live page accepts none.
    WebParams(request.params, {});
    return page(request, WebPage::Live, t("live"), {{QStringLiteral("live"), true}}, QStringLiteral("live.js"));
}

WebReply WebPages::liveData(const WebRequest &request)
{
    const WebParams params(request.params, {QStringLiteral("after")});
    // after is bounded to 0 through INT_MAX, and the default 0 marks a first poll.
    const qint64 after = params.integer(QStringLiteral("after"), 0, 0, std::numeric_limits<int>::max());
    const QDate today = QDate::currentDate();
    // The day runs from today's midnight to tomorrow's midnight. Both ends are ISO text, compared
    // with Datum as text.
    const QString from = toIsoText(QDateTime(today, QTime(0, 0)));
    const QString to = toIsoText(QDateTime(today.addDays(1), QTime(0, 0)));

    const QHash<QString, QString> lineNumbers = outsideLineNumbers(m_conn);
    QJsonArray calls;
    qint64 last = after;
    {
        // At most the newest 100 calls after the given id come back, newest first. prepend turns
        // them back to oldest first. With ids 101 to 250 waiting after 100, the reply holds 151 to
        // 250.
        db::Statement q =
            m_conn.prepare(QStringLiteral("SELECT ID, Datum, CO, Lokal, Soba, Broj, Trajanje, Cena FROM Log "
                                          "WHERE ID > ? AND Datum >= ? AND Datum < ? ORDER BY ID DESC LIMIT 100"));
        q.bind(1, after).bind(2, from).bind(3, to);
        while (q.next()) {
            const qint64 id = q.integer(0);
            // last ends as the highest id returned, or as after when no row matched.
            last = qMax(last, id);
            const QDateTime when = fromIsoText(q.text(1));
            // A line code is shown as its number when Direktne knows it, and as the code
            // otherwise. A null Cena gives an empty price. A Datum that does not parse is shown as
            // raw text.
            calls.prepend(QJsonObject{
                {QStringLiteral("id"), id},
                {QStringLiteral("time"), when.isValid() ? when.toString(QStringLiteral("HH:mm:ss")) : q.text(1)},
                {QStringLiteral("line"), lineNumbers.value(q.text(2), q.text(2))},
                {QStringLiteral("extension"), q.text(3).trimmed()},
                {QStringLiteral("room"), q.text(4).trimmed()},
                {QStringLiteral("number"), q.text(5)},
                {QStringLiteral("duration"), q.text(6)},
                {QStringLiteral("price"), q.isNull(7) ? QString() : q.money(7).toString()},
            });
        }
    }
    // The totals are read again only when the log grew or the day turned.
    const qint64 lastId = CallLog(m_conn).lastId();
    // m_day starts with a null day and lastId -1, so the first poll always computes the totals.
    if (m_day.day != today || m_day.lastId != lastId) {
        // The column name is spliced into the SQL. Each call returns the per-group items, the
        // summed row count and the summed Money.
        const auto grouped = [&](const QString &column, bool lines) {
            QJsonArray items;
            db::Statement q = m_conn.prepare(QStringLiteral("SELECT %1, COUNT(*), SUM(Cena) FROM Log WHERE Datum >= ? "
                                                            "AND Datum < ? GROUP BY %1 ORDER BY %1")
                                                 .arg(column));
            q.bind(1, from).bind(2, to);
            qint64 count = 0;
            Money total;
            while (q.next()) {
                const QString key = q.text(0).trimmed();
                // A group whose prices are all null counts as zero money.
                const Money sum = q.isNull(2) ? Money() : q.money(2);
                count += q.integer(1);
                total += sum;
                // The key is trimmed before lookup, matching the trimmed codes of
                // outsideLineNumbers.
                items.append(QJsonObject{{QStringLiteral("name"), lines ? lineNumbers.value(key, key) : key},
                                         {QStringLiteral("count"), QString::number(q.integer(1))},
                                         {QStringLiteral("total"), sum.toString()}});
            }
            return std::make_tuple(items, count, total);
        };
        // Only the line grouping's count and total are kept. The extension grouping contributes
        // just its items.
        const auto [lineItems, count, total] = grouped(QStringLiteral("CO"), true);
        const auto [extItems, extCount, extTotal] = grouped(QStringLiteral("Lokal"), false);
        Q_UNUSED(extCount);
        Q_UNUSED(extTotal);
        m_day.day = today;
        m_day.lastId = lastId;
        m_day.json = QJsonDocument(QJsonObject{{QStringLiteral("count"), QString::number(count)},
                                               {QStringLiteral("total"), total.toString()},
                                               {QStringLiteral("lines"), lineItems},
                                               {QStringLiteral("extensions"), extItems}})
                         .toJson(QJsonDocument::Compact);
    }
    // The cached JSON is parsed on every poll, and this poll's calls are added to the copy.
    QJsonObject out = QJsonDocument::fromJson(m_day.json).object();
    out.insert(QStringLiteral("calls"), calls);
    // On a first poll, last is raised to the log's last id. If today has no calls and the log ends
    // at 90, the next poll asks only for ids above 90.
    out.insert(QStringLiteral("last"), qMax(last, after == 0 ? lastId : last));
    const QString link = m_link ? m_link->text() : QString();
    // An absent link state or empty link text is shown as a dash.
    out.insert(QStringLiteral("link"), link.isEmpty() ? QStringLiteral("—") : link);
    WebReply r;
    r.contentType = QByteArrayLiteral("application/json");
    r.body = QJsonDocument(out).toJson(QJsonDocument::Compact);
    return r;
}

WebReply WebPages::alarms(const WebRequest &request)
{
    WebParams(request.params, {});
    QVariantList rows;
    // At most 500 alarm entries are listed.
    for (const alarms::AlarmEntry &a : alarms::alarmlog::list(m_conn, 500)) {
        QVariantMap row{{QStringLiteral("cells"),
                         QVariantList{cell(a.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))), cell(a.ruleName),
                                      cell(a.extension), cell(a.text), cell(a.acknowledgedBy)}}};
        // An alarm not yet acknowledged is flagged strong.
        if (!a.acknowledged())
            row.insert(QStringLiteral("strong"), true);
        rows.append(row);
    }
    const QVariantList columns{column(t("time")), column(t("rule")), column(t("extension")), column(t("text")),
                               column(t("acknowledged"))};
    return page(
        request, WebPage::Alarms, t("alarms"),
        {{QStringLiteral("tables"), QVariantList{table(QStringLiteral("alarmList"), QString(), columns, rows)}}});
}

WebReply WebPages::hotel(const WebRequest &request)
{
    WebParams(request.params, {});
    UnpaidBills bills(m_conn);
    QVariantList rows;
    // Each room links to its statement, with the room name encoded into the query.
    for (const UnpaidRoom &r : bills.rooms()) {
        rows.append(QVariantMap{
            {QStringLiteral("cells"),
             QVariantList{
                 cell(r.room, false, QStringLiteral("/hotel/room?") + encodeQuery({{QStringLiteral("room"), r.room}})),
                 cell(r.total.toString(), true)}}});
    }
    const QVariantList columns{column(t("room")), column(t("amount"), true)};
    // The foot puts a blank cell under the room column and the total of all unpaid bills under the
    // amount column.
    return page(
        request, WebPage::Hotel, t("unpaidRooms"),
        {{QStringLiteral("tables"), QVariantList{table(QStringLiteral("unpaidRooms"), QString(), columns, rows,
                                                       {cell(QString()), cell(bills.total().toString(), true)})}}});
}

WebReply WebPages::room(const WebRequest &request)
{
    const WebParams params(request.params, {QStringLiteral("room")});
    // The room name may have at most six characters. After trimming, a blank name throws just as
    // an invalid one does.
    const QString roomName = params.text(QStringLiteral("room"), 6).trimmed();
    if (roomName.isEmpty())
        throw BadParameter(QStringLiteral("room"));
    RoomStatement statement(m_conn);
    QVariantList rows;
    // The line column shows the line's number when one is known, and its code otherwise.
    for (const StatementCall &c : statement.unpaidCalls(roomName))
        rows.append(QVariantMap{{QStringLiteral("cells"),
                                 QVariantList{cell(c.date.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
                                              cell(c.lineNumber.isEmpty() ? c.line : c.lineNumber), cell(c.extension),
                                              cell(c.dialled), cell(c.duration), cell(c.price.toString(), true)}}});
    const QVariantList columns{column(t("date")),   column(t("line")),     column(t("extension")),
                               column(t("number")), column(t("duration")), column(t("price"), true)};
    QVariantList paid;
    for (const RoomPayment &p : statement.payments(roomName))
        paid.append(QVariantMap{{QStringLiteral("cells"),
                                 QVariantList{cell(p.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
                                              cell(QString::number(p.calls), true), cell(p.total.toString(), true)}}});
    const QVariantList paidColumns{column(t("charged")), column(t("calls"), true), column(t("amount"), true)};
    // The title text's %1 is filled with the room name. The foot has five blank cells so the
    // unpaid total lands under the sixth, price, column.
    return page(request, WebPage::Hotel, t("roomStatement").arg(roomName),
                {{QStringLiteral("tables"),
                  QVariantList{table(QStringLiteral("roomCalls"), QString(), columns, rows,
                                     {cell(QString()), cell(QString()), cell(QString()), cell(QString()),
                                      cell(QString()), cell(statement.unpaidTotal(roomName).toString(), true)}),
                               table(QStringLiteral("roomPayments"), t("charged"), paidColumns, paid)}}});
}

WebReply WebPages::summary(const WebRequest &request)
{
    const WebParams params(request.params, {QStringLiteral("year"), QStringLiteral("line"), QStringLiteral("ext")});
    // The default year is the first year summaryYears returns, or the current year when it returns
    // none.
    const QList<int> years = reports::summaryYears(m_conn);
    const int year = params.integer(QStringLiteral("year"),
                                    years.isEmpty() ? QDate::currentDate().year() : years.first(), 1990, 2199);
    const QString line = params.text(QStringLiteral("line"), 20).trimmed();
    const QString ext = params.text(QStringLiteral("ext"), 5).trimmed();
    reports::SummaryFilter filter;
    // An empty line means all lines, and otherwise exactly that one code is used.
    filter.lines.all = line.isEmpty();
    if (!line.isEmpty())
        filter.lines.codes = {line};
    // Filtering by extension also turns on grouping.
    if (!ext.isEmpty()) {
        filter.group = true;
        filter.extensions = {ext};
    }
    // With months set, a period is shown through MonthText. Otherwise it is shown as a year
    // number.
    const auto rowsOf = [](const QList<reports::SummaryRow> &list, bool months) {
        QVariantList rows;
        for (const reports::SummaryRow &r : list)
            rows.append(
                QVariantMap{{QStringLiteral("cells"),
                             QVariantList{cell(months ? reports::MonthText(r.period) : QString::number(r.period)),
                                          cell(QString::number(r.count), true), cell(r.amount.toString(), true)}}});
        return rows;
    };
    QVariantList yearOptions;
    // Only years present in the data become options. A requested year missing from that list
    // leaves no option selected.
    for (int y : years)
        yearOptions.append(option(QString::number(y), QString::number(y), y == year));
    const QVariantMap form{
        {QStringLiteral("action"), QStringLiteral("/summary")},
        {QStringLiteral("fields"),
         QVariantList{selectField(t("year"), QStringLiteral("year"), yearOptions),
                      selectField(t("line"), QStringLiteral("line"), lineOptions(m_conn, line, t("all"))),
                      field(t("extension"), QStringLiteral("ext"), ext, QStringLiteral("text"), 6)}}};
    const QVariantList monthColumns{column(t("month")), column(t("calls"), true), column(t("amount"), true)};
    const QVariantList yearColumns{column(t("year")), column(t("calls"), true), column(t("amount"), true)};
    // The months table is headed with the chosen year. The years table runs the same filter over
    // all years.
    return page(
        request, WebPage::Summary, t("summary"),
        {{QStringLiteral("form"), form},
         {QStringLiteral("tables"), QVariantList{table(QStringLiteral("months"), QString::number(year), monthColumns,
                                                       rowsOf(reports::PopuniTabelu(m_conn, year, filter), true)),
                                                 table(QStringLiteral("years"), t("year"), yearColumns,
                                                       rowsOf(reports::PopuniTabeluG(m_conn, filter), false))}}});
}

} // namespace velmora::web
