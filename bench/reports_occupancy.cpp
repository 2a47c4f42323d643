// Line and extension occupancy over the large call database
// (reportdatabase.h): one month of lines and of extensions (the outgoing
// and the incoming pass), a year of lines for scale, and the staging of a
// month's rows for the printed report.
//
// Goal: the occupancy of one month < 1 s.
#include "reportdatabase.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"
#include "core/reports/occupancy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

db::Connection *g_conn = nullptr;

OccupancyOptions period(OccupancyKind kind, const QDate &from, const QDate &to)
{
    OccupancyOptions o;
    o.kind = kind;
    o.from = from;
    o.to = to;
    // The generated durations read "00:02:30": both separators ':'.
    o.timeSep2 = u':';
    return o;
}

void measure(benchmark::State &state, const OccupancyOptions &options)
{
    for (auto _ : state) {
        const Occupancy o = readOccupancy(*g_conn, options);
        state.counters["rows"] = double(o.rows.size());
        state.counters["calls"] = double(o.total.outCount + o.total.inCount);
        state.counters["hours"] = double(o.total.seconds()) / 3600.0;
    }
}

void BM_MonthOfLines(benchmark::State &state)
{
    measure(state, period(OccupancyKind::Line, QDate(2024, 3, 1), QDate(2024, 3, 31)));
}

void BM_MonthOfExtensions(benchmark::State &state)
{
    measure(state, period(OccupancyKind::Extension, QDate(2024, 3, 1), QDate(2024, 3, 31)));
}

void BM_YearOfLines(benchmark::State &state)
{
    measure(state, period(OccupancyKind::Line, QDate(2024, 1, 1), QDate(2024, 12, 31)));
}

// The month of extensions read and written to TableStampa, as a print does.
void BM_MonthOfExtensionsStaged(benchmark::State &state)
{
    const OccupancyOptions o = period(OccupancyKind::Extension, QDate(2024, 3, 1), QDate(2024, 3, 31));
    for (auto _ : state)
        StageOccupancy(*g_conn, readOccupancy(*g_conn, o), QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"));
}

BENCHMARK(BM_MonthOfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthOfExtensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOfLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MonthOfExtensionsStaged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::ReportDatabase target = bench::reportDatabaseFromArguments(argc, argv);
    bench::ensureReportDatabase(target);
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Site site(QString::fromLocal8Bit(argv[0]), home.path());
    db::Connection conn;
    if (conn.open(target.path, target.key) != db::OpenError::None) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(target.path), qPrintable(conn.lastErrorText()));
        return 1;
    }
    g_conn = &conn;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
