#pragma once

#include "core/reports/listreport.h"

#include <QString>

#include <optional>

namespace velmora::reports {

// Conditions the report filters share, for a call table's columns (our
// own names); the chosen values are bound.

// The call's day in Kalendar decides: within VremeOd..VremeDo of a working
// day (inHours), or outside them or on a day off.  A day without a row
// never passes; only the first row of a day counts.
QString workingHoursCondition(const QString &dateColumn, bool inHours);
// Both boxes: no condition; one: its test; none: nothing passes.
std::optional<ListCondition> workingHoursFilter(const QString &dateColumn, bool inHours, bool outsideHours);
// A comma list of number beginnings (split without trimming, empty parts
// left out): the number starts with any of them.  Nothing when empty.
std::optional<ListCondition> prefixFilter(const QString &column, const QString &list);
// A comma list of whole numbers the number is none of.
std::optional<ListCondition> exceptFilter(const QString &column, const QString &list);

} // namespace velmora::reports
