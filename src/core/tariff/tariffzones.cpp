/*
 * Turns the zone editor's typed fields into Tarif rows, turns stored rows back into grid and
 * editor texts, and reads and writes table Tarif through one db::Connection. checkZone applies the
 * save rules in a fixed order, and zoneFromInput builds the row only from input that passed them.
 * Every TariffZones read goes through ZoneColumns and zoneFrom, so null columns map the same way
 * wherever a zone is loaded. A fixed impulse count is kept as a negative SecPoImp, and the grid
 * shows it in parentheses.
 */
#include "core/tariff/tariffzones.h"

#include "core/db/database.h"
#include "core/foundation/logs.h"
#include "core/foundation/runcontext.h"

#include <cmath>

namespace velmora {

namespace {

// A number as the editors show it: up to four decimals, no trailing zeros.
QString numberText(double value)
{
    QString text = QString::number(value, 'f', 4);
    // Trims only while a '.' remains, so zeros of the integer part stay: 2.5 gives "2.5000" then
    // "2.5", and 10.0 gives "10.0000", "10.", then "10".
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A tiny negative value such as -0.00001 formats as "-0.0000" and trims to "-0", which is
    // shown as "0".
    if (text == u"-0")
        text = QStringLiteral("0");
    return text.replace(u'.', runContext().DecimalSeparator);
}

TariffZone zoneFrom(const db::Statement &st)
{
    TariffZone z;
    z.idTar = st.text(QStringLiteral("IDTAR"));
    z.naztar = st.text(QStringLiteral("naztar"));
    // Null SecPoImp and MinVreme read as 0 and a null SlabSaobracaj as false; a null off-peak
    // interval leaves secPoImpSlab empty, which store() writes back as null.
    z.secPoImp = st.isNull(QStringLiteral("SecPoImp")) ? 0.0 : st.real(QStringLiteral("SecPoImp"));
    if (!st.isNull(QStringLiteral("SecPoImpSlabSaobracaj")))
        z.secPoImpSlab = st.real(QStringLiteral("SecPoImpSlabSaobracaj"));
    z.slabSaobracaj = !st.isNull(QStringLiteral("SlabSaobracaj")) && st.truth(QStringLiteral("SlabSaobracaj"));
    z.minVreme = st.isNull(QStringLiteral("MinVreme")) ? 0 : int(st.integer(QStringLiteral("MinVreme")));
    return z;
}

// The trailing space lets callers append WHERE or ORDER BY directly.
const QString ZoneColumns =
    QStringLiteral("SELECT IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj FROM Tarif ");

} // namespace

QString yesText()
{
    return MessageOr(137, QStringLiteral("DA"));
}

QString noText()
{
    return MessageOr(138, QStringLiteral("NE"));
}

std::optional<Refusal> checkZone(const ZoneInput &input)
{
    // The interval must be numeric even for a fixed count, and this check comes first, which is
    // why the dereference of fieldNumber(input.interval) below cannot be empty.
    if (!fieldNumber(input.interval))
        return Refusal{
            MessageOr(99, QStringLiteral("U polju sek. po impulsu treba upisati trajanje impulsa u sekundama"))};
    if (input.periods && !fieldNumber(input.offPeakInterval))
        return Refusal{MessageOr(
            99, QStringLiteral("U polju sek. po impulsu(Slab saobraćaj) treba upisati trajanje impulsa u sekundama"))};
    if (input.name.trimmed().isEmpty())
        return Refusal{MessageOr(100, QStringLiteral("Unesite Naziv Tarifne zone"))};
    if (input.code.trimmed().isEmpty())
        return Refusal{MessageOr(100, QStringLiteral("Unesite Oznaku Tarifne zone"))};
    // Last rule: with a fixed count the count must be numeric, otherwise the interval must be
    // above 0; this refusal carries no message.
    if (input.fixed ? !fieldNumber(input.count) : *fieldNumber(input.interval) <= 0)
        return Refusal{};
    return std::nullopt;
}

TariffZone zoneFromInput(const ZoneInput &input)
{
    TariffZone z;
    z.idTar = input.code.trimmed();
    z.naztar = input.name.trimmed();
    if (input.fixed)
        z.secPoImp = -fieldNumber(input.count).value_or(0);
    else
        z.secPoImp = std::round(fieldNumber(input.interval).value_or(0) * 10000.0) / 10000.0;
    // Without periods the off-peak interval stays empty and is stored as null.
    if (input.periods)
        z.secPoImpSlab = fieldNumber(input.offPeakInterval).value_or(0);
    z.slabSaobracaj = input.periods;
    // Rounded to the nearest whole number: 2.6 becomes 3.
    z.minVreme = int(std::lround(fieldNumber(input.minTime).value_or(0)));
    return z;
}

QStringList zoneGridRow(const TariffZone &zone)
{
    return {QString(),
            zone.naztar,
            zone.slabSaobracaj ? yesText() : noText(),
            zone.secPoImp > 0 ? numberText(zone.secPoImp) : u'(' + numberText(-zone.secPoImp) + u')',
            zone.secPoImpSlab ? numberText(*zone.secPoImpSlab) : QString(),
            QString::number(zone.minVreme),
            zone.idTar};
}

double zoneMinutePrice(double impulsePrice, std::optional<double> interval, bool fixed, std::optional<double> count)
{
    // The interval wins over the fixed flag: P 0.5 with interval 30 gives 0.5 × 60 / 30 = 1.0;
    // with no positive interval, fixed and count 3 gives 1.5; otherwise 0.
    if (!interval)
        return 0;
    if (*interval > 0)
        return impulsePrice * 60.0 / *interval;
    if (fixed)
        return impulsePrice * count.value_or(0);
    return 0;
}

QString guidePriceText(double value)
{
    // Always three decimals, without the zero trimming of numberText: 1.5 gives "1.500".
    return QString::number(value, 'f', 3).replace(u'.', runContext().DecimalSeparator);
}

QString amountText(Money amount)
{
    return numberText(amount.toDouble());
}

std::vector<TariffZone> TariffZones::all()
{
    db::Statement st = m_conn.prepare(ZoneColumns + QStringLiteral("ORDER BY IDTAR"));
    std::vector<TariffZone> zones;
    while (st.next())
        zones.push_back(zoneFrom(st));
    return zones;
}

std::vector<TariffZone> TariffZones::inTableOrder()
{
    db::Statement st = m_conn.prepare(ZoneColumns + QStringLiteral("ORDER BY rowid"));
    std::vector<TariffZone> zones;
    while (st.next())
        zones.push_back(zoneFrom(st));
    return zones;
}

std::optional<TariffZone> TariffZones::find(const QString &code)
{
    // Duplicate codes are possible in the query; the earliest row by rowid is returned.
    db::Statement st = m_conn.prepare(ZoneColumns + QStringLiteral("WHERE IDTAR = ? ORDER BY rowid"));
    st.bind(1, code);
    if (st.next())
        return zoneFrom(st);
    return std::nullopt;
}

std::optional<TariffZone> TariffZones::findByName(const QString &name)
{
    db::Statement st = m_conn.prepare(ZoneColumns + QStringLiteral("WHERE naztar = ? ORDER BY rowid"));
    st.bind(1, name);
    if (st.next())
        return zoneFrom(st);
    return std::nullopt;
}

bool TariffZones::usedByMasterList(const QString &code)
{
    // LIMIT 1 stops at the first referring row; only existence matters.
    db::Statement st = m_conn.prepare(QStringLiteral("SELECT 1 FROM Poziv WHERE idtar = ? LIMIT 1"));
    st.bind(1, code);
    return st.next();
}

bool TariffZones::usedByPriceList(const QString &code)
{
    db::Statement st = m_conn.prepare(QStringLiteral("SELECT 1 FROM Tarifiranje WHERE OznakaTarife = ? LIMIT 1"));
    st.bind(1, code);
    return st.next();
}

void TariffZones::store(const TariffZone &zone, const QString &oldCode)
{
    // An empty oldCode inserts; otherwise the update may also change IDTAR itself, since the row
    // is found by its old code in parameter 7.
    db::Statement st =
        oldCode.isEmpty()
            ? m_conn.prepare(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SecPoImpSlabSaobracaj, "
                                            "MinVreme, SlabSaobracaj) VALUES (?, ?, ?, ?, ?, ?)"))
            : m_conn.prepare(QStringLiteral("UPDATE Tarif SET IDTAR = ?, naztar = ?, SecPoImp = ?, "
                                            "SecPoImpSlabSaobracaj = ?, MinVreme = ?, SlabSaobracaj = ? "
                                            "WHERE IDTAR = ?"));
    st.bind(1, zone.idTar).bind(2, zone.naztar).bind(3, zone.secPoImp);
    if (zone.secPoImpSlab)
        st.bind(4, *zone.secPoImpSlab);
    else
        st.bindNull(4);
    st.bind(5, zone.minVreme).bindBool(6, zone.slabSaobracaj);
    if (!oldCode.isEmpty())
        st.bind(7, oldCode);
    st.run();
}

void TariffZones::remove(const QString &code)
{
    // Deletes every Tarif row with this code.
    m_conn.prepare(QStringLiteral("DELETE FROM Tarif WHERE IDTAR = ?")).bind(1, code).run();
}

int TariffZones::nameWidth()
{
    return m_conn.declaredWidth(QStringLiteral("Tarif"), QStringLiteral("naztar"));
}

QStringList TariffZones::impulsePrices(const QString &fallback)
{
    db::Statement st = m_conn.prepare(
        QStringLiteral("SELECT DISTINCT CenaImp FROM Direktne WHERE CenaImp IS NOT NULL ORDER BY CenaImp"));
    QStringList prices;
    while (st.next())
        prices << amountText(st.money(0));
    // Falls back only when no line has a price, so the list is never empty.
    if (prices.isEmpty())
        prices << fallback;
    return prices;
}

} // namespace velmora
