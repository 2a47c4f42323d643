/*
 * Re-prices booked outgoing calls under the current tariff data. BookedCallPricing holds the
 * pricing inputs and the booked lines keyed by trimmed line code, and priceBookedCall prices one
 * call from these. RepricingPreview::start loads the candidate calls. step then prices them in
 * slices, summing two-decimal totals and recording which calls it keeps, and rows and changes read
 * that kept list. writeRepricing prices the chosen changes again and updates Log in one
 * transaction. The file also reads the stored call time text and the provider package names.
 */
#include "core/reports/repricing.h"

#include "core/db/database.h"
#include "core/foundation/dates.h"
#include "core/tariff/duration.h"
#include "core/tariff/tariffcache.h"

#include <algorithm>

namespace velmora {

namespace {

// The stored form of an impulse count, as the pipeline binds it.
QString impulsesText(double impulses)
{
    // A whole count is written without decimals (3.0 gives "3"); any other count is written with
    // up to 15 significant digits (2.5 gives "2.5").
    if (impulses == double(qint64(impulses)))
        return QString::number(qint64(impulses));
    return QString::number(impulses, 'g', 15);
}

Money twoDecimals(Money m)
{
    // Prices are compared and summed only after this rounding, through a double.
    return Money::fromDouble(roundHalfEven(m.toDouble(), 2));
}

// The candidate calls of a query: unpaid, not from a cabin, in the period,
// on a line of the chosen model.  The columns are those of readCall().
db::Statement selectCalls(db::Connection &conn, const RepricingQuery &q)
{
    QString sql = QStringLiteral("SELECT Log.ID, Log.Datum, Log.Broj, Log.CO, Log.Impuls, Log.Trajanje, Log.Cena "
                                 "FROM Log INNER JOIN Direktne ON Log.CO = Direktne.Linija "
                                 "WHERE Direktne.Tarifiranje = ? AND Log.naplaceno = 0 AND Log.Govornica = 0 "
                                 "AND Log.Datum >= ? AND Log.Datum < ?");
    if (q.packageMode)
        sql += QStringLiteral(" AND Direktne.TarifniPaket = ?");
    // Ordering by date, then ID, gives the preview its date order.
    sql += QStringLiteral(" ORDER BY Log.Datum, Log.ID");
    db::Statement st = conn.prepare(sql);
    // Tarifiranje is bound as 1 for package mode and 0 for fixed-network lines.
    st.bind(1, q.packageMode ? 1 : 0);
    st.bind(2, toIsoText(q.from));
    // The upper bound is the start of the day after "to", compared with <, so any time on the last
    // day is included.
    st.bind(3, toIsoText(q.to.addDays(1)));
    if (q.packageMode)
        st.bind(4, q.package);
    return st;
}

RepricedCall readCall(const db::Statement &st)
{
    RepricedCall c;
    // The column indexes follow the SELECT list in selectCalls.
    c.id = st.integer(0);
    c.datum = storedCallTime(st.text(1));
    c.broj = st.text(2);
    c.co = st.text(3);
    c.impuls = st.text(4);
    c.trajanje = st.text(5);
    c.oldPrice = st.money(6);
    return c;
}

// The line still belongs to the model the query chose.
bool lineInModel(const BookedLine &line, const RepricingQuery &q)
{
    // An empty Tarifiranje counts as "0", and only its first character is read. Package mode needs
    // "1" and the same package number, where a missing package counts as 0.
    const QString mode = line.Tarifiranje.isEmpty() ? QStringLiteral("0") : line.Tarifiranje.left(1);
    if (q.packageMode)
        return mode == u"1" && line.TarifniPaket.value_or(0) == q.package;
    return mode == u"0";
}

} // namespace

BookedCallPricing::BookedCallPricing(const PricingInputs &inputs, const QList<BookedLine> &bookedLines,
                                     PulseMode pulseMode)
    : pricing(inputs), pulses(pulseMode)
{
    // Codes are trimmed here and in line(), so padded codes still match. A repeated code keeps the
    // last line given.
    for (const BookedLine &l : bookedLines)
        lines.insert(l.Linija.trimmed(), l);
}

const BookedLine *BookedCallPricing::line(const QString &co) const
{
    const auto it = lines.constFind(co.trimmed());
    return it == lines.cend() ? nullptr : &it.value();
}

std::optional<NewCallPrice> priceBookedCall(TariffSource &source, const BookedCallPricing &how, const QString &co,
                                            const QString &number, const QString &duration, const QDateTime &datum,
                                            const QString &bookedImpulses)
{
    const BookedLine *b = how.line(co);
    if (!b)
        return std::nullopt;
    // The line's parameters exactly as the booking takes them.
    LineParams line;
    line.lineCode = co.trimmed();
    line.impulsePrice = b->CenaImp;
    line.mode = b->Tarifiranje.isEmpty() ? QStringLiteral("0") : b->Tarifiranje.left(1);
    line.secondsIgnore = b->secondsIgnore;
    line.package = b->TarifniPaket.value_or(0);

    NewCallPrice r;
    // PulseMode::True always prices by pulses, Mixed only on lines with the pulses flag, and False
    // never.
    const bool byPulses = how.pulses == PulseMode::True || (how.pulses == PulseMode::Mixed && b->pulses);
    if (byPulses) {
        // Price equals the pulse price times the leading number of the booked impulse text, plus
        // the start fee. The booked impulse text is returned unchanged.
        const double impulses = leadingValue(bookedImpulses);
        r.price = line.impulsePrice * impulses + b->Start;
        r.impulses = bookedImpulses;
        return r;
    }
    const int seconds = TrajanjeRazgovoraSec(duration, false, how.pricing.timeSep1, how.pricing.timeSep2);
    // A negative result means the duration text could not be read.
    if (seconds < 0)
        return std::nullopt;
    // The call's time is passed as "HH:MM". The start fee is added to the price CenaRazgovora
    // returns.
    const CallPrice cp = CenaRazgovora(source, how.pricing, line, number, duration, hourMinuteText(datum.time()),
                                       datum.date(), false, seconds);
    r.price = cp.price + b->Start;
    r.impulses = impulsesText(cp.impulses);
    return r;
}

// The row limit is raised to at least 1.
RepricingPreview::RepricingPreview(db::Connection &conn, BookedCallPricing how, int rowLimit)
    : m_conn(conn), m_how(std::move(how)), m_rowLimit(std::max(rowLimit, 1))
{
}

void RepricingPreview::start(const RepricingQuery &query)
{
    // Everything is reset, so start() can run again on the same preview.
    m_pending.clear();
    m_kept.clear();
    m_next = 0;
    m_changed = 0;
    m_oldTotal = Money();
    m_newTotal = Money();
    db::Statement st = selectCalls(m_conn, query);
    while (st.next()) {
        RepricedCall c = readCall(st);
        const BookedLine *line = m_how.line(c.co);
        // A line missing from the booked lines has no parameters to price by.
        if (!line || !lineInModel(*line, query))
            continue;
        m_pending.push_back(std::move(c));
    }
}

bool RepricingPreview::step(int maxCalls)
{
    // The tariff batch and source last for one step. Each step prices at least one call.
    TariffCache::Batch batch(m_conn);
    DatabaseTariffSource source(m_conn);
    // Example: 10 pending calls, m_next 8, maxCalls 5 gives end 10, so two calls are priced.
    const qsizetype end = std::min(qsizetype(m_pending.size()), m_next + qsizetype(std::max(maxCalls, 1)));
    for (; m_next < end; ++m_next) {
        RepricedCall &c = m_pending[size_t(m_next)];
        const std::optional<NewCallPrice> p =
            priceBookedCall(source, m_how, c.co, c.broj, c.trajanje, c.datum, c.impuls);
        const Money oldShown = twoDecimals(c.oldPrice);
        if (p) {
            c.newPrice = p->price;
            c.newImpulses = p->impulses;
            // Prices 1.2340 and 1.2349 both round to 1.23, so that call is unchanged.
            c.changed = twoDecimals(p->price) != oldShown;
        } else {
            // Nothing to price it by: it keeps its price.
            c.newPrice = c.oldPrice;
            c.newImpulses = c.impuls;
        }
        // Both totals sum rounded prices, so worthWriting compares rounded sums.
        m_oldTotal += oldShown;
        m_newTotal += twoDecimals(c.newPrice);
        if (c.changed)
            ++m_changed;
        // Changed calls are kept even past the limit. Once the kept list reaches the limit,
        // unchanged calls stop being kept.
        if (c.changed || qsizetype(m_kept.size()) < m_rowLimit)
            m_kept.push_back(m_next);
    }
    return !finished();
}

std::vector<RepricedCall> RepricingPreview::rows() const
{
    std::vector<RepricedCall> out;
    // The kept list is read in two passes, each in date order: changed calls first, then unchanged
    // ones.
    out.reserve(m_kept.size());
    for (qsizetype i : m_kept)
        if (m_pending[size_t(i)].changed)
            out.push_back(m_pending[size_t(i)]);
    for (qsizetype i : m_kept)
        if (!m_pending[size_t(i)].changed)
            out.push_back(m_pending[size_t(i)]);
    return out;
}

std::vector<RepricedCall> RepricingPreview::changes() const
{
    std::vector<RepricedCall> out;
    // Every changed call is kept, so m_changed is exactly the number returned.
    out.reserve(size_t(m_changed));
    for (qsizetype i : m_kept)
        if (m_pending[size_t(i)].changed)
            out.push_back(m_pending[size_t(i)]);
    return out;
}

bool RepricingPreview::worthWriting() const
{
    const Money d = m_newTotal - m_oldTotal;
    // The absolute difference of the totals must be strictly greater than Money::fromUnits(100).
    return (d < Money() ? -d : d) > Money::fromUnits(100);
}

int writeRepricing(db::Connection &conn, const BookedCallPricing &how, const RepricingQuery &query,
                   const std::vector<RepricedCall> &changes, const std::function<void(qsizetype, qsizetype)> &progress)
{
    TariffCache::Batch batch(conn);
    DatabaseTariffSource source(conn);
    db::Transaction tx(conn);
    // A call is priced again from what was booked (number, duration, time
    // and line never change); the statement itself skips one that was paid
    // or charged at a cabin since the preview, or already has the price.
    db::Statement update = conn.prepare(QStringLiteral("UPDATE Log SET Cena = ?, Impuls = ? WHERE ID = ? AND "
                                                       "naplaceno = 0 AND Govornica = 0 AND Cena <> ?"));
    int written = 0;
    qsizetype done = 0;
    const qsizetype total = qsizetype(changes.size());
    for (const RepricedCall &change : changes) {
        const BookedLine *line = how.line(change.co);
        const QDate day = change.datum.date();
        // The line, model and date range are checked again, because the list passed in need not
        // match this query.
        if (line && lineInModel(*line, query) && day >= query.from && day <= query.to) {
            const std::optional<NewCallPrice> p =
                priceBookedCall(source, how, change.co, change.broj, change.trajanje, change.datum, change.impuls);
            if (p) {
                update.reset();
                // The new price is bound twice; the second binding makes the statement skip a row
                // that already holds it.
                update.bind(1, p->price).bind(2, p->impulses).bind(3, change.id).bind(4, p->price);
                written += update.run();
            }
        }
        ++done;
        // Skipped calls count toward progress too. With 1200 changes, progress is reported at 500,
        // 1000 and 1200.
        if (progress && (done % 500 == 0 || done == total))
            progress(done, total);
    }
    tx.commit();
    return written;
}

QString hourMinuteText(const QTime &time)
{
    const int h = time.hour();
    const int m = time.minute();
    // Both fields are zero-padded by hand, so 9:05 gives "09:05".
    const QChar text[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + m / 10),
                           QChar(u'0' + m % 10)};
    return QString(text, 5);
}

QDateTime storedCallTime(QStringView t)
{
    // Reads n digits starting at "from"; it fails when the text runs out or a character is not a
    // digit.
    const auto number = [t](qsizetype from, qsizetype n, int &out) {
        out = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            if (i >= t.size() || !t[i].isDigit())
                return false;
            out = out * 10 + t[i].digitValue();
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // Year, month and day sit at offsets 0, 5 and 8, with '-' required at 4 and 7. The characters
    // at 10, 13 and 16 are not checked.
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return {};
    const QDate day(y, mo, d);
    // A longer text needs the hour and minute. Seconds are read only from 19 characters on;
    // otherwise they stay 0.
    if (t.size() > 10 && (!number(11, 2, h) || !number(14, 2, mi) || (t.size() >= 19 && !number(17, 2, se))))
        return {};
    const QTime time(h, mi, se);
    if (!day.isValid() || !time.isValid())
        return {};
    // UTC keeps the wall-clock time as stored, with no zone conversion.
    return QDateTime(day, time, Qt::UTC);
}

QStringList packageNames(db::Connection &conn)
{
    QStringList names;
    // Without the table the list is empty rather than an error.
    if (!conn.PostojiTabela(QStringLiteral("PozivGateway")))
        return names;
    db::Statement st = conn.prepare(QStringLiteral("SELECT DISTINCT Origin FROM PozivGateway ORDER BY Origin"));
    while (st.next())
        if (!st.isNull(0))
            names.append(st.text(0));
    return names;
}

std::optional<int> packageNumber(db::Connection &conn, const QString &name)
{
    if (!conn.PostojiTabela(QStringLiteral("PozivGateway")))
        return std::nullopt;
    db::Statement st = conn.prepare(QStringLiteral("SELECT OznakaGrupe FROM PozivGateway WHERE Origin = ?"));
    st.bind(1, name);
    // Only the first matching row is read, and a NULL group counts as no package.
    if (!st.next() || st.isNull(0))
        return std::nullopt;
    return int(st.integer(0));
}

} // namespace velmora
