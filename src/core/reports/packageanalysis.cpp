/*
 * Compares what outgoing calls to chosen prefixes were booked at with what a chosen tariff would
 * charge, and estimates how many outside lines those calls held at once. analysePackages reads the
 * matching Log rows in date order, reprices each call whose line is booked, and adds both prices
 * to totals rounded to cents. From each call it also derives a start and end, which lineNeed packs
 * greedily onto numbered lines. analysisPrefixes turns the typed filter into the prefix list the
 * query takes.
 */
#include "core/reports/packageanalysis.h"

#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/tariff/duration.h"
#include "core/tariff/tariffcache.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Totals add rounded amounts, half to even: 0.125 adds 0.12, not 0.13.
Money twoDecimals(Money m)
{
    return Money::fromDouble(roundHalfEven(m.toDouble(), 2));
}

} // namespace

QStringList analysisPrefixes(const QString &filter)
{
    QString text = filter;
    // Breaks are removed, not turned into commas: "381\r\n382" becomes the single prefix "381382".
    text.remove(u'\r');
    text.remove(u'\n');
    QStringList out;
    for (const QString &piece : text.split(u','))
        if (!piece.isEmpty())
            out.append(piece);
    return out;
}

LineNeed lineNeed(std::vector<CallSpan> calls)
{
    LineNeed need;
    // Stable, so calls with equal starts keep the query's order.
    std::stable_sort(calls.begin(), calls.end(),
                     [](const CallSpan &a, const CallSpan &b) { return a.start < b.start; });
    std::vector<QDateTime> lastEnd;
    for (const CallSpan &c : calls) {
        size_t line = 0;
        while (line < lastEnd.size() && !(lastEnd[line] < c.start))
            ++line;
        if (line == lastEnd.size()) {
            // Calls that find every one of the MaxLines lines busy get no line but still count in
            // the total used for percentages.
            if (int(lastEnd.size()) >= LineNeed::MaxLines) {
                ++need.unplaced;
                continue;
            }
            lastEnd.emplace_back();
            need.callsPerLine.push_back(0);
        }
        lastEnd[line] = c.end;
        ++need.callsPerLine[line];
    }
    const float total = float(calls.size());
    for (int n : need.callsPerLine)
        need.percentPerLine.push_back(total > 0 ? float(n) * 100.0f / total : 0.0f);
    return need;
}

PackageAnalysis analysePackages(db::Connection &conn, const BookedCallPricing &how, const PackageAnalysisQuery &query)
{
    PackageAnalysis out;
    // Without prefixes the OR group would be empty.
    if (query.prefixes.isEmpty())
        return out;

    QStringList clauses;
    // A prefix is compared by its leading characters, so "%" and "_" in it are literal, unlike
    // LIKE.
    for (qsizetype i = 0; i < query.prefixes.size(); ++i)
        clauses.append(QStringLiteral("substr(Log.Broj, 1, ?) = ?"));
    db::Statement st = conn.prepare(
        QStringLiteral("SELECT Log.Datum, Log.Broj, Log.CO, Log.Impuls, Log.Trajanje, Log.TarifaVrsta, Log.Cena "
                       "FROM Log WHERE (") +
        clauses.join(QStringLiteral(" OR ")) +
        QStringLiteral(") AND Log.Datum >= ? AND Log.Datum < ? ORDER BY Log.Datum, Log.ID"));
    int p = 1;
    for (const QString &prefix : query.prefixes) {
        // The binding order, length then text for each prefix and then the two dates, follows the
        // placeholders.
        st.bind(p++, int(prefix.size()));
        st.bind(p++, prefix);
    }
    st.bind(p++, toIsoText(query.from));
    // The exclusive end at the day after the last includes the whole last day.
    st.bind(p++, toIsoText(query.to.addDays(1)));

    TariffCache::Batch batch(conn);
    DatabaseTariffSource source(conn);
    std::vector<CallSpan> spans;
    int previousSeconds = 0;
    while (st.next()) {
        AnalysedCall c;
        c.datum = storedCallTime(st.text(0));
        c.broj = st.text(1);
        c.co = st.text(2);
        c.impuls = st.text(3);
        c.trajanje = st.text(4);
        c.tarifaVrsta = st.text(5);
        c.booked = st.money(6);
        // Every read call counts here, even those whose line cannot be priced.
        out.bookedTotal += twoDecimals(c.booked);

        if (const BookedLine *b = how.line(c.co)) {
            const int s = TrajanjeRazgovoraSec(c.trajanje, false, how.pricing.timeSep1, how.pricing.timeSep2);
            Money price;
            // A call no longer than secondsIgnore is still priced, at zero: with secondsIgnore 5,
            // a 5-second call adds nothing.
            if (s > b->secondsIgnore) {
                // The window's tariff, whatever model the line is booked by.
                LineParams line;
                line.lineCode = c.co.trimmed();
                line.impulsePrice = b->CenaImp;
                line.secondsIgnore = b->secondsIgnore;
                line.mode = query.package ? QStringLiteral("1") : QStringLiteral("0");
                line.package = query.package.value_or(0);
                const CallPrice cp = CenaRazgovora(source, how.pricing, line, c.broj, c.trajanje,
                                                   hourMinuteText(c.datum.time()), c.datum.date(), false, s);
                // The line's start charge is added only under the fixed-network tariff.
                price = query.package ? cp.price : cp.price + b->Start;
            }
            c.priced = price;
            out.pricedTotal += twoDecimals(price);
        }

        // The booked time is the end of the call, to the minute as listed.
        const QDateTime end(c.datum.date(), QTime(c.datum.time().hour(), c.datum.time().minute()), Qt::UTC);
        const LenientDuration d = lenientDuration(c.trajanje, how.pricing.timeSep1, how.pricing.timeSep2);
        const double secs = d.hours * 3600 + d.minutes * 60 + d.seconds;
        // An unreadable, negative or huge duration reuses the previous call's seconds (0 for the
        // first): "00:02:30" ending 10:40 gives a span from 10:37:30.
        const int seconds =
            std::isfinite(secs) && secs >= 0 && secs < 1e7 ? int(std::nearbyint(secs)) : previousSeconds;
        previousSeconds = seconds;
        spans.push_back(CallSpan{end.addSecs(-seconds), end});

        out.calls.push_back(std::move(c));
    }
    // Spans are in query order here; lineNeed sorts them by start itself.
    out.need = lineNeed(std::move(spans));
    return out;
}

} // namespace velmora
