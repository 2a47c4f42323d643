/*
 * Prices one outgoing call. CenaRazgovora works out the call's seconds and skips calls at or under
 * the line's ignore threshold. It then either prices by a provider package through Gateway_Tarif,
 * when the line's mode is not "0", or counts impulses through Auto_Tarif, multiplies them by the
 * line's impulse price and adds the prefix's start price. HeavyTraffic decides peak or off-peak
 * from non-working days, the configured periods and the call's minute of day. Database errors are
 * reported and the value falls back to a default instead of being thrown.
 */
#include "pricing.h"

#include "core/db/database.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/tariff/duration.h"
#include "core/tariff/tariffcache.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A quotient of seconds by an interval, up to the next whole impulse.
float wholeImpulses(float q)
{
    const float f = std::floor(q);
    return q == f ? q : f + 1.0f;
}

// Trims the number, then keeps only ASCII digits, so "+381 11/234" gives "38111234".
QString onlyDigits(const QString &number)
{
    const QStringView t = QStringView(number).trimmed();
    QString d;
    d.reserve(t.size());
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            d.append(c);
    return d;
}

void reportAutoTarif(int number, const QString &description)
{
    ReportErrorLabel(QStringLiteral("Functon Auto_Tarif"), number, description);
}

} // namespace

PricingInputs PricingInputs::fromSite(const Site &site, QChar timeSep1, QChar timeSep2)
{
    PricingInputs in;
    in.intlPrefix = site.context().IntlPrefix;
    in.timeSep1 = timeSep1;
    in.timeSep2 = timeSep2;
    in.vremePocetak = keys::startup::StartTimeRule.on(site.settings());
    in.periodi = readTrafficPeriods(site.settings());
    return in;
}

void loadDefaultIntervals(db::Connection &conn, PricingInputs &inputs)
{
    // Both are reset first, so a missing "G1" row or a failed query leaves 0 rather than the
    // previous pass's values.
    inputs.secPoImp = 0;
    inputs.secPoImpSlabSaobracaj = 0;
    try {
        db::Statement st =
            conn.prepare(QStringLiteral("SELECT SecPoImp, SecPoImpSlabSaobracaj FROM Tarif WHERE IDTAR = ?"));
        st.bind(1, QStringLiteral("G1"));
        if (st.next()) {
            inputs.secPoImp = st.isNull(0) ? 0.0f : float(st.real(0));
            inputs.secPoImpSlabSaobracaj = st.isNull(1) ? 0.0f : float(st.real(1));
        }
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function loadDefaultIntervals"), e.code(), e.message());
    }
}

bool HeavyTraffic(TariffSource &source, const PricingInputs &in, const QString &timeText, const QString &duration,
                  const QDate &date, const QString &number)
{
    // Skips leading non-digits before the exit-prefix test; a number with no digits at all is
    // tested as "9".
    QStringView c(number);
    while (!c.isEmpty() && !(c.front() >= u'0' && c.front() <= u'9'))
        c = c.mid(1);
    static const QString nine = QStringLiteral("9");
    if (c.isEmpty())
        c = nine;
    // International calls are always at the normal rate.
    if (c.startsWith(in.intlPrefix))
        return true;
    try {
        // A non-working day is off-peak at any hour; if the calendar cannot be read, the call is
        // taken as peak.
        if (source.isNonWorkingDay(date))
            return false;
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function HeavyTraffic"), e.code(), e.message());
        return true;
    }
    // With no periods configured, every call is peak.
    if (!in.periodi.ImaPerioda)
        return true;
    double minute = minuteOfDay(timeText);
    if (!in.vremePocetak) {
        // The record's time is the end of the call: go back by its length.
        // A call that began before midnight keeps a negative minute.
        const LenientDuration d = lenientDuration(duration, in.timeSep1, in.timeSep2);
        // Example: a record time at minute 10 with a 15-minute call gives minute -5, and offPeak
        // receives that value unchanged.
        minute -= d.hours * 60 + d.minutes;
    }
    // The clamp keeps the int conversion in range for absurd durations.
    const int m = int(std::nearbyint(std::clamp(minute, -1e6, 1e6)));
    PeriodiSlabogSaobracaja::DayKind kind = PeriodiSlabogSaobracaja::WorkingDay;
    // Qt numbers the days of the week 1 to 7, so 6 is Saturday and 7 is Sunday.
    if (date.dayOfWeek() == 6)
        kind = PeriodiSlabogSaobracaja::Saturday;
    else if (date.dayOfWeek() == 7)
        kind = PeriodiSlabogSaobracaja::Sunday;
    return !in.periodi.offPeak(kind, m);
}

float Auto_Tarif(TariffSource &source, const PricingInputs &in, const QString &number, const QString &duration,
                 const QString &timeText, const QDate &date, QString &notice, QString &noPriceNotice, Money &startPrice,
                 std::optional<int> seconds)
{
    // Reset so that a number with no price-list row gets no start price from an earlier call.
    startPrice = Money();
    const QString d = onlyDigits(number);
    // Event records know their seconds; their duration text ("00:01:15")
    // is not in the exchange's separators and would read as bad.
    int s = seconds ? *seconds : TrajanjeRazgovoraSec(duration, false, in.timeSep1, in.timeSep2);
    if (s < 0) {
        notice = MessageOr(11, QStringLiteral("Podatak vremenu trajanja razgovora nije ispravan")) + CRLF +
                 MessageOr(12, QStringLiteral("Podesite Pozicije podataka  Meni 'Options -> Centrala '")) + CRLF +
                 MessageOr(13, CRLF + QStringLiteral("Trajanje razgovora = ")) + duration;
        // A bad duration still yields one impulse, together with the notice.
        return 1;
    }

    float impulses = 0;
    const PriceListRow *row = nullptr;
    try {
        // A database error leaves row null, so the default "G1" intervals below apply.
        row = source.findPrefix(d);
    } catch (const db::DbError &e) {
        reportAutoTarif(e.code(), e.message());
    }
    if (row) {
        // The minimum billed time of the row: a 20 s call with minVreme 60 is billed as 60 s.
        s = std::max(s, row->minVreme);
        float interval = row->secPoImp;
        // The off-peak interval is used only if the row has periods, has a non-NULL off-peak
        // interval, and the call falls off-peak.
        if (row->periodsApply() && row->hasSecPoImpSlab && !HeavyTraffic(source, in, timeText, duration, date, number))
            interval = row->secPoImpSlab;
        // A positive interval gives rounded-up impulses, e.g. 75 s at 60 s gives 2. Any other
        // interval is a fixed count: -3 gives 3 impulses whatever the length, and 0 falls through
        // to the defaults.
        impulses = interval > 0 ? wholeImpulses(float(s) / interval) : -interval;
        startPrice = row->startPrice;
    } else if (d.size() >= 4 && (d.startsWith(u'0') || d.startsWith(in.intlPrefix))) {
        noPriceNotice = QStringLiteral("!!! ") + MessageOr(107, QStringLiteral("Potrazite Update podataka o cenama")) +
                        CRLF + MessageOr(108, QStringLiteral("Za pozvani broj")) + QStringLiteral(" '") + d +
                        QStringLiteral("' ") + MessageOr(109, QStringLiteral("nemam podatke o ceni"));
    }

    // Zero impulses, from no row, a zero interval or a zero-length call, are recounted with the
    // default "G1" intervals.
    if (impulses == 0) {
        float q = 0;
        if (HeavyTraffic(source, in, timeText, duration, date, number)) {
            // A zero peak interval is reported and gives 0; a zero off-peak interval gives 0
            // silently.
            if (in.secPoImp == 0)
                reportAutoTarif(11, QStringLiteral("Division by zero"));
            else
                q = float(s) / in.secPoImp;
        } else if (in.secPoImpSlabSaobracaj > 0) {
            q = float(s) / in.secPoImpSlabSaobracaj;
        }
        impulses = wholeImpulses(q);
    }

    // Applied last, so it overrides both the row and the defaults.
    if (d.size() < 2) {
        // A single digit is no call: no impulses and no start price either.
        impulses = 0;
        startPrice = Money();
    }
    return impulses;
}

Money Gateway_Tarif(TariffSource &source, const PricingInputs &in, const QString &number, const QString &lineCode,
                    const QString &timeText, const QString &duration, const QDate &date, int package, QString &notice)
{
    const LenientDuration d = lenientDuration(duration, in.timeSep1, in.timeSep2);
    // Rounded to the nearest whole second.
    const int s = int(std::nearbyint(d.hours * 3600 + d.minutes * 60 + d.seconds));

    // The calendar is consulted only on weekdays; if it fails, the day counts as a weekday.
    bool weekend = JeVikend(date);
    if (!weekend) {
        try {
            weekend = source.isNonWorkingDay(date);
        } catch (const db::DbError &e) {
            ReportErrorLabel(QStringLiteral("Function Gateway_Tarif"), e.code(), e.message());
        }
    }

    const QStringView b = QStringView(number).trimmed();
    const int minute = minuteOfDay(timeText);
    try {
        // Tries prefixes from the whole number down to one digit. The longest prefix with a row
        // matching the minute and the day type wins, and within a prefix the first such row wins.
        for (qsizetype n = b.size(); n >= 1; --n) {
            const QStringView p = b.left(n).trimmed();
            for (const PackageRow &row : source.packageRows(package, p)) {
                if (!row.matches(minute, weekend))
                    continue;
                // A row without a time unit charges only its start price.
                if (row.vremeSekund == 0)
                    return row.start;
                const int t = std::max(s, row.minVreme);
                // Example: start 1.00 plus 2.00 per 60 s for a 90 s call gives 1.00 + 2.00 × 90 /
                // 60 = 4.00.
                return row.start + Money::fromDouble(row.cena.toDouble() * t / row.vremeSekund);
            }
        }
    } catch (const db::DbError &e) {
        ReportErrorLabel(QStringLiteral("Function Gateway_Tarif"), e.code(), e.message());
    }
    // With no matching row, or after an error, a notice is set and one whole unit is charged.
    notice = QStringLiteral("Pozvani broj:") + b.toString() + QStringLiteral(" Linija:") + lineCode +
             QStringLiteral(" Proverite tarifiranje");
    return Money::fromWhole(1);
}

CallPrice CenaRazgovora(TariffSource &source, const PricingInputs &in, const LineParams &line, const QString &number,
                        const QString &duration, const QString &timeText, const QDate &date, bool showMessage,
                        std::optional<int> seconds)
{
    CallPrice r;
    // Seconds passed in by the caller skip parsing the duration text.
    const int s = seconds ? *seconds : TrajanjeRazgovoraSec(duration, showMessage, in.timeSep1, in.timeSep2);
    // A bad duration gives -1 and so is never charged.
    if (line.secondsIgnore >= s)
        return r;
    if (line.mode != u"0") {
        r.price = Gateway_Tarif(source, in, number, line.lineCode, timeText, duration, date, line.package, r.notice);
        return r;
    }
    Money start;
    r.impulses = Auto_Tarif(source, in, number, duration, timeText, date, r.notice, r.noPriceNotice, start, seconds);
    // Example: 3 impulses at 1.50 plus a 2.00 start price gives 6.50.
    r.price = line.impulsePrice * double(r.impulses) + start;
    return r;
}

CallPrice CenaRazgovora(db::Connection &conn, const PricingInputs &in, const LineParams &line, const QString &number,
                        const QString &duration, const QString &timeText, const QDate &date, bool showMessage,
                        std::optional<int> seconds)
{
    DatabaseTariffSource source(conn);
    return CenaRazgovora(source, in, line, number, duration, timeText, date, showMessage, seconds);
}

} // namespace velmora
