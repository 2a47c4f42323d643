#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace velmora {

class KEAppIni;

// One off-peak period of a day kind, minutes after midnight.  from <= to
// covers from..to inclusive; from > to runs over midnight.  (0, 0) still
// covers minute 0.
struct TrafficPeriod
{
    qint16 from = 0;
    qint16 to = 0;

    bool covers(int minute) const
    {
        if (from <= to)
            return minute >= from && minute <= to;
        return minute >= from || minute <= to;
    }
};

// The off-peak periods of the three day kinds, two periods each, and
// whether any of the twelve values is set at all.
struct PeriodiSlabogSaobracaja
{
    enum DayKind { WorkingDay = 0, Saturday = 1, Sunday = 2 };

    std::array<std::array<TrafficPeriod, 2>, 3> periods{};
    bool ImaPerioda = false;

    bool offPeak(DayKind kind, int minute) const
    {
        const auto &p = periods[std::size_t(kind)];
        return p[0].covers(minute) || p[1].covers(minute);
    }
};

// The settings key of one period value: day kind, period 0 or 1, and its
// start (from) or end.  The working-day keys are lower case ("od1"), the
// others capitalise the day ("Subotaod1"); names compare without case.
QString trafficPeriodKey(PeriodiSlabogSaobracaja::DayKind kind, int period, bool from);

// Reads the twelve period keys of a settings store (startup/od1 ...
// Nedeljado2, each read as a number with the declared default "0").  This
// is the one reading of the periods: the pricing inputs take it as the
// site's settings are now (PricingInputs::fromSite) and the periods editor
// shows it.
PeriodiSlabogSaobracaja readTrafficPeriods(const KEAppIni &store);

} // namespace velmora
