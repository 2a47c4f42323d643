#include "trafficperiods.h"

#include "foundation/keappini.h"
#include "foundation/settingkeys.h"

#include <QStringList>

namespace velmora {

namespace {

PeriodiSlabogSaobracaja g_periods;

qint16 periodValue(const QString &key)
{
    const double v = keys::startup::TrafficPeriod.member(key).number();
    return qint16(qBound(-32768.0, v, 32767.0));
}

} // namespace

PeriodiSlabogSaobracaja UcitajSaobracaj()
{
    static const QStringList prefixes = {QString(), QStringLiteral("Subota"), QStringLiteral("Nedelja")};
    PeriodiSlabogSaobracaja p;
    for (int kind = 0; kind < 3; ++kind) {
        const QString &prefix = prefixes[kind];
        for (int n = 0; n < 2; ++n) {
            // The weekday keys are lower case ("od1"), the others capitalise
            // the word after the day ("Subotaod1"); names compare without case.
            TrafficPeriod &t = p.periods[std::size_t(kind)][std::size_t(n)];
            t.from = periodValue(prefix + QStringLiteral("od") + QString::number(n + 1));
            t.to = periodValue(prefix + QStringLiteral("do") + QString::number(n + 1));
            if (t.from != 0 || t.to != 0)
                p.ImaPerioda = true;
        }
    }
    g_periods = p;
    return p;
}

const PeriodiSlabogSaobracaja &periodiSlabogSaobracaja()
{
    return g_periods;
}

} // namespace velmora
