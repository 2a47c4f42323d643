/*
 * Reads the twelve off-peak period values from the startup settings into a
 * PeriodiSlabogSaobracaja, building each key from day kind, period number and start or end.
 */
#include "trafficperiods.h"

#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"

#include <QStringList>

namespace velmora {

namespace {

qint16 periodValue(const KEAppIni &store, const QString &key)
{
    const double v = leadingNumber(keys::startup::TrafficPeriod.member(key).text(store));
    // The leading number is clamped to the qint16 range, so 99999 is kept as 32767.
    return qint16(qBound(-32768.0, v, 32767.0));
}

} // namespace

QString trafficPeriodKey(PeriodiSlabogSaobracaja::DayKind kind, int period, bool from)
{
    static const QStringList prefixes = {QString(), QStringLiteral("Subota"), QStringLiteral("Nedelja")};
    // Period numbers are 1-based in the key: Saturday, period 0, start gives "Subotaod1".
    return prefixes[int(kind)] + (from ? QStringLiteral("od") : QStringLiteral("do")) + QString::number(period + 1);
}

PeriodiSlabogSaobracaja readTrafficPeriods(const KEAppIni &store)
{
    PeriodiSlabogSaobracaja p;
    for (int kind = 0; kind < 3; ++kind) {
        const auto k = PeriodiSlabogSaobracaja::DayKind(kind);
        for (int n = 0; n < 2; ++n) {
            TrafficPeriod &t = p.periods[std::size_t(kind)][std::size_t(n)];
            t.from = periodValue(store, trafficPeriodKey(k, n, true));
            t.to = periodValue(store, trafficPeriodKey(k, n, false));
            // A (0, 0) period still covers minute 0, but only a non-zero value marks the periods
            // as set.
            if (t.from != 0 || t.to != 0)
                p.ImaPerioda = true;
        }
    }
    return p;
}

} // namespace velmora
