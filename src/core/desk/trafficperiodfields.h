#pragma once

#include <QString>

#include <array>

namespace velmora {

// The twelve "HH:MM" fields of the off-peak periods editor, in the order of
// its groups: working days (od1, do1, od2, do2), Saturday, Sunday.  Each
// field is one settings key of the period family, minutes after midnight.
struct TrafficPeriodField
{
    const char *name;   // the field's objectName
    const char *key;    // its settings key
    int hoursDefault;   // shown when the key is missing: hours of this / 60
    int minutesDefault; // and minutes of this % 60
};
constexpr int TrafficPeriodFieldCount = 12;
const std::array<TrafficPeriodField, TrafficPeriodFieldCount> &trafficPeriodFields();

using TrafficPeriodTexts = std::array<QString, TrafficPeriodFieldCount>;

// The fields as the editor shows them: a stored value v as v / 60 and
// v % 60, a missing key as its field's defaults.
TrafficPeriodTexts readTrafficPeriodTexts();
// Stores each pair of fields (from, to) whose texts are both clock times as
// minutes after midnight and deletes both keys of any other pair; then
// reloads the periods, so the next priced call uses them.
void storeTrafficPeriodTexts(const TrafficPeriodTexts &texts);

} // namespace velmora
