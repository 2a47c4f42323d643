#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmora {

// The twelve "HH:MM" fields of the off-peak periods editor, in the order of
// its groups: working days (od1, do1, od2, do2), Saturday, Sunday.  Each
// field is one settings key of the period family, minutes after midnight.
struct TrafficPeriodField
{
    const char *name; // the field's objectName
    const char *key;  // its settings key
};
constexpr int TrafficPeriodFieldCount = 12;
const std::array<TrafficPeriodField, TrafficPeriodFieldCount> &trafficPeriodFields();

using TrafficPeriodTexts = std::array<QString, TrafficPeriodFieldCount>;

// The fields as the editor shows them: exactly the periods that pricing
// loads (readTrafficPeriods: the stored value, a missing key as the
// declared default 0), each as "HH:MM".
TrafficPeriodTexts readTrafficPeriodTexts();

// Checks every field first: the index of the first text that is no time of
// day (00:00 to 24:00) is returned and nothing is written.  Otherwise each
// key whose value changed is written, and the next priced call uses it
// (pricing reads the periods from the settings); nullopt.
std::optional<int> storeTrafficPeriodTexts(const TrafficPeriodTexts &texts);

} // namespace velmora
