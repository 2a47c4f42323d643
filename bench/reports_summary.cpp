// The summary and group reports over a large call database
// (reportdatabase.h): the yearly summary narrowed to a line and an
// extension (or a group of ten), the monthly summary of one line, every
// line's yearly summary, the year list and a group's amount over a year.
//
// Goal: the yearly summary per line and extension < 1 s.
#include "reportdatabase.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"
#include "core/reports/groupreport.h"
#include "core/reports/summaryreport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

db::Connection *g_conn = nullptr;

// The busiest line and extension, and international calls in the extra
// columns, as the window opens.
SummaryFilter lineAndExtensions(int extensions)
{
    SummaryFilter f;
    f.lines = LineSelection::parse(QStringLiteral("01"));
    f.group = extensions > 0;
    for (int e = 0; e < extensions; ++e)
        f.extensions << QString::number(100 + e);
    f.extra = SummaryExtra::from(true, QStringLiteral("00"), false, QString());
    return f;
}

void report(benchmark::State &state, const std::function<QList<SummaryRow>()> &query)
{
    for (auto _ : state) {
        const QList<SummaryRow> rows = query();
        qint64 calls = 0;
        for (const SummaryRow &r : rows)
            calls += r.count;
        state.counters["calls"] = double(calls);
    }
}

void BM_YearlyPerLineAndExtension(benchmark::State &state)
{
    report(state, [] { return PopuniTabeluG(*g_conn, lineAndExtensions(1)); });
}

void BM_YearlyPerLineAndGroupOfTen(benchmark::State &state)
{
    report(state, [] { return PopuniTabeluG(*g_conn, lineAndExtensions(10)); });
}

void BM_MonthlyPerLineAndExtension(benchmark::State &state)
{
    report(state, [] { return PopuniTabelu(*g_conn, 2024, lineAndExtensions(1)); });
}

void BM_MonthlyPerLine(benchmark::State &state)
{
    report(state, [] { return PopuniTabelu(*g_conn, 2024, lineAndExtensions(0)); });
}

void BM_YearlyAllLines(benchmark::State &state)
{
    report(state, [] {
        SummaryFilter f = lineAndExtensions(0);
        f.lines.all = true;
        return PopuniTabeluG(*g_conn, f);
    });
}

void BM_Years(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(summaryYears(*g_conn).size());
}

void BM_GroupOfTenYearAmount(benchmark::State &state)
{
    const GroupPeriod year = GroupPeriod::fromFields(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    const SummaryFilter f = lineAndExtensions(10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(groupAmount(*g_conn, f.extensions, year));
        benchmark::DoNotOptimize(extensionAmounts(*g_conn, f.extensions, year, &f.lines).size());
    }
}

BENCHMARK(BM_YearlyPerLineAndExtension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearlyPerLineAndGroupOfTen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyPerLineAndExtension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearlyAllLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Years)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupOfTenYearAmount)->Unit(benchmark::kMillisecond);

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
    // Read only: other benchmarks share the file.
    conn.exec(QStringLiteral("PRAGMA query_only = 1"));
    g_conn = &conn;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
