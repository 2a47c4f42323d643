#pragma once

#include "core/foundation/money.h"
#include "core/reports/repricing.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

namespace db {
class Connection;
}

// The prefixes of the analysis filter: line breaks removed, the rest split
// at commas; every piece is kept as typed (a leading blank then matches
// nothing), but an empty piece is dropped, as it would match every call.
QStringList analysisPrefixes(const QString &filter);

struct PackageAnalysisQuery
{
    QDate from;
    QDate to; // the whole last day counts
    QStringList prefixes;
    // nullopt: the fixed-network tariff; else the package number.
    std::optional<int> package;
};

// One call of the analysis: as booked and as priced by the chosen tariff.
struct AnalysedCall
{
    QDateTime datum;
    QString broj;
    QString co;
    QString impuls;
    QString trajanje;
    QString tarifaVrsta;
    Money booked;
    // Empty when the call's line is not booked (nothing to price it by).
    std::optional<Money> priced;
};

// How many outside lines a set of calls needed: each call, in order of its
// start, takes the lowest-numbered line whose last call ended strictly
// before it started.  At most maxLines lines are tracked; a call that finds
// none of them free is counted in `unplaced`.
struct LineNeed
{
    static constexpr int MaxLines = 100;
    std::vector<int> callsPerLine;     // LinijePozivi, index 0 = line 1
    std::vector<float> percentPerLine; // LinijeProcenat
    int unplaced = 0;
    int lines() const { return int(callsPerLine.size()); }
};
struct CallSpan
{
    QDateTime start;
    QDateTime end;
};
LineNeed lineNeed(std::vector<CallSpan> calls);

// Both analyses over the booked outgoing calls to the prefixes in the
// period: the prices under the chosen tariff (the window's choice, not the
// lines' own model) and the line need.  Reads only.
struct PackageAnalysis
{
    std::vector<AnalysedCall> calls;
    Money bookedTotal;
    Money pricedTotal;
    LineNeed need;
};
// Throws db::DbError.  No prefixes: an empty analysis.
PackageAnalysis analysePackages(db::Connection &conn, const BookedCallPricing &how, const PackageAnalysisQuery &query);

} // namespace velmora
