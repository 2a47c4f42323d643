#pragma once

#include "core/reports/listreport.h"

#include <QString>

#include <optional>

namespace velmora::reports {

// How the incoming report tells a missed call: a column of Incoming that
// equals, or begins with, a value.  The default, transfer = "NA", is how the
// booking marks a call nobody answered.
struct MissedCallRule
{
    enum class Column { Transfer, Trajanje, Ring };
    Column column = Column::Transfer;
    QString value = QStringLiteral("NA");
    bool prefix = false;

    QString columnName() const;
    // The condition on a row of `table` (a name or an alias).
    ListCondition missed(const QString &table = QStringLiteral("Incoming")) const;
    ListCondition answered(const QString &table = QStringLiteral("Incoming")) const;
    // "transfer = NA", "trajanje begins with 00:00".
    QString describe() const;

    bool operator==(const MissedCallRule &) const = default;
};

// An older condition text in its usual forms: `transfer='NA'`,
// `[incoming].[transfer] = "NA"`, `trajanje like '00:00%'`,
// `left(ring, 2) = '00'`.  Anything else is no rule.
std::optional<MissedCallRule> parseMissedCondition(const QString &text);

// The rule from the settings.  An older condition text is read into the
// rule's keys once (and cleared) and logged; one that is no rule is refused:
// logged, `refused` names it, and the rule stays as the keys say.
struct MissedRuleLoad
{
    MissedCallRule rule;
    bool migrated = false;
    QString refused;
};
MissedRuleLoad loadMissedCallRule();

} // namespace velmora::reports
