/*
 * Maps the twelve off-peak editor fields to the periods that pricing loads, in both directions.
 * Reading formats each loaded value with clockText(); storing parses every text with
 * clockTimeOfDay() before any key is written. The field order and the index arithmetic in
 * periodValue() must stay in step.
 */
#include "core/desk/trafficperiodfields.h"

#include "core/foundation/keappini.h"
#include "core/foundation/settingkeys.h"
#include "core/tariff/calendar.h"
#include "core/tariff/trafficperiods.h"

namespace velmora {

namespace {

FamilyMember member(const TrafficPeriodField &field)
{
    return keys::startup::TrafficPeriod.member(QString::fromLatin1(field.key));
}

// The loaded value behind field i (kind, period, from/to in field order).
int periodValue(const PeriodiSlabogSaobracaja &periods, std::size_t i)
{
    // Each day group has four fields and each period two: i / 4 picks the group, (i % 4) / 2 the
    // period and i % 2 from or to, so i = 6 (SubotaOd2) reads periods[1][1].from.
    const TrafficPeriod &t = periods.periods[i / 4][(i % 4) / 2];
    return i % 2 == 0 ? t.from : t.to;
}

} // namespace

const std::array<TrafficPeriodField, TrafficPeriodFieldCount> &trafficPeriodFields()
{
    static const std::array<TrafficPeriodField, TrafficPeriodFieldCount> fields{{
        {"MaskOd1", "od1"},
        {"MaskDo1", "do1"},
        {"MaskOd2", "od2"},
        {"MaskDo2", "do2"},
        {"SubotaOd1", "Subotaod1"},
        {"SubotaDo1", "Subotado1"},
        {"SubotaOd2", "Subotaod2"},
        {"SubotaDo2", "Subotado2"},
        {"NedeljaOd1", "Nedeljaod1"},
        {"NedeljaDo1", "Nedeljado1"},
        {"NedeljaOd2", "Nedeljaod2"},
        {"NedeljaDo2", "Nedeljado2"},
    }};
    return fields;
}

TrafficPeriodTexts readTrafficPeriodTexts()
{
    const PeriodiSlabogSaobracaja periods = readTrafficPeriods(settings());
    TrafficPeriodTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = clockText(periodValue(periods, i));
    return texts;
}

std::optional<int> storeTrafficPeriodTexts(const TrafficPeriodTexts &texts)
{
    std::array<int, TrafficPeriodFieldCount> minutes{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::optional<int> m = clockTimeOfDay(texts[i]);
        // The first bad field ends the store before any key is written.
        if (!m)
            return int(i);
        minutes[i] = *m;
    }
    const PeriodiSlabogSaobracaja before = readTrafficPeriods(settings());
    const auto &fields = trafficPeriodFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only values that differ are written, so a missing key loaded as 0 stays missing when its
        // text is 00:00.
        if (minutes[i] != periodValue(before, i))
            member(fields[i]).write(QString::number(minutes[i]));
    }
    return std::nullopt;
}

} // namespace velmora
