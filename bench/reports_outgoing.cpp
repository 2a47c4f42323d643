// The outgoing call report over a large call database (reportdatabase.h):
// what the window waits for when it opens a month, totals a year, or narrows
// by an extension and a prefix list; sorting, the filter lists and the print
// marking; and the memory the open report holds.
//
// Goals: first page of a month < 300 ms, count and total of a year < 1 s,
// extension with prefix list < 300 ms.
#include "benchsupport.h"
#include "reportdatabase.h"

#include "foundation/appfolder.h"
#include "reports/outgoingreportmodel.h"
#include "reports/outgoingreportprint.h"
#include "reports/outgoingreportquery.h"
#include "reports/reportlists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

db::Connection *g_conn = nullptr;
OutgoingReportLists g_lists;

OutgoingReportFilter period(const char *from, const char *to)
{
    OutgoingReportFilter f;
    f.dateFrom = QString::fromLatin1(from);
    f.dateTo = QString::fromLatin1(to);
    return f;
}

OutgoingReportFilter month()
{
    return period("01.06.2024", "30.06.2024");
}

OutgoingReportFilter year()
{
    return period("01.01.2023", "31.12.2023");
}

// One extension (of 240) and two mobile prefixes, the trailing comma as
// people type it.
OutgoingReportFilter narrowed(OutgoingReportFilter f)
{
    f.extension = QStringLiteral("150");
    f.dialled = QStringLiteral("063,064,");
    return f;
}

OutgoingReportOptions hotelOptions()
{
    OutgoingReportOptions o;
    o.hotel = true;
    return o;
}

// What the window shows after a change of filter: count, total, the first page.
void openReport(benchmark::State &state, const OutgoingReportFilter &filter)
{
    for (auto _ : state) {
        OutgoingReportModel model(*g_conn, hotelOptions(), g_lists.accounts);
        model.refresh(filter);
        model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
        state.counters["calls"] = double(model.matchingCount());
    }
}

void totals(benchmark::State &state, const OutgoingReportFilter &filter)
{
    for (auto _ : state) {
        const OutgoingReportTotals t = OutgoingReportQuery(*g_conn, filter).totals();
        benchmark::DoNotOptimize(t.total);
        state.counters["calls"] = double(t.count);
    }
}

void BM_MonthFirstPage(benchmark::State &state)
{
    openReport(state, month());
}

void BM_MonthRowsWithoutTotals(benchmark::State &state)
{
    for (auto _ : state) {
        OutgoingReportQuery q(*g_conn, month());
        const QList<qint64> ids = q.callIds(2000);
        benchmark::DoNotOptimize(q.rows(ids.mid(0, 200)).size());
    }
}

void BM_MonthTotals(benchmark::State &state)
{
    totals(state, month());
}

void BM_YearTotals(benchmark::State &state)
{
    totals(state, year());
}

// The same with a page cache that holds the year's part of the line index:
// most of the time above goes to decrypting pages again.
void BM_YearTotalsLargeCache(benchmark::State &state)
{
    g_conn->exec(QStringLiteral("PRAGMA cache_size = -262144"));
    totals(state, year());
    g_conn->exec(QStringLiteral("PRAGMA cache_size = -2000"));
}

void BM_MonthExtensionAndPrefixes(benchmark::State &state)
{
    openReport(state, narrowed(month()));
}

void BM_YearExtensionAndPrefixes(benchmark::State &state)
{
    openReport(state, narrowed(year()));
}

void BM_MonthInWorkingHours(benchmark::State &state)
{
    OutgoingReportFilter f = month();
    f.outsideWorkingHours = false;
    openReport(state, f);
}

void BM_MonthAllRows(benchmark::State &state)
{
    for (auto _ : state) {
        OutgoingReportModel model(*g_conn, hotelOptions(), g_lists.accounts);
        model.refresh(month());
        while (model.canFetchMore({}))
            model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void sortMonth(benchmark::State &state, int column)
{
    OutgoingReportModel model(*g_conn, hotelOptions(), g_lists.accounts);
    model.refresh(month());
    for (auto _ : state) {
        model.sort(column);
        model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_MonthSortByPrice(benchmark::State &state)
{
    sortMonth(state, OutgoingReportModel::Cena);
}

void BM_MonthSortByDuration(benchmark::State &state)
{
    sortMonth(state, OutgoingReportModel::Trajanje);
}

void BM_StartupLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const OutgoingReportLists lists = Startup_Load(*g_conn, true);
        benchmark::DoNotOptimize(lists.extensionItems.size());
        state.counters["extensions"] = double(lists.extensionItems.size() - 1);
    }
}

void BM_PeparePrintMonth(benchmark::State &state)
{
    for (auto _ : state) {
        const OutgoingPrintJob job = PeparePrint(*g_conn, month(), {}, g_lists);
        state.counters["marked"] = double(job.marked);
    }
}

BENCHMARK(BM_MonthFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthRowsWithoutTotals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthTotals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YearTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_YearTotalsLargeCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_MonthExtensionAndPrefixes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_YearExtensionAndPrefixes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MonthInWorkingHours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthSortByPrice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthSortByDuration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeparePrintMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Memory of the open month report, with the peak counted from just before
// it opens.
void reportMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets VmHWM to the current resident size
    clear.close();
    const double before = bench::memoryMiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    OutgoingReportModel model(*g_conn, hotelOptions(), g_lists.accounts);
    model.refresh(month());
    model.fetchMore({});
    const qint64 firstMs = clock.elapsed();
    std::fprintf(stderr,
                 "Month report on a fresh connection: first page in %lld ms (%lld calls, total %s)\n"
                 "  VmRSS before %.1f MiB, after %.1f MiB, VmHWM %.1f MiB\n",
                 static_cast<long long>(firstMs), static_cast<long long>(model.matchingCount()),
                 qPrintable(model.totalText()), before, bench::memoryMiB("VmRSS"), bench::memoryMiB("VmHWM"));
    while (model.canFetchMore({}))
        model.fetchMore({});
    std::fprintf(stderr, "  all %d rows read: VmRSS %.1f MiB, VmHWM %.1f MiB\n", model.rowCount(),
                 bench::memoryMiB("VmRSS"), bench::memoryMiB("VmHWM"));
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ReportDatabase target = bench::reportDatabaseFromArguments(argc, argv);
    // Made in a child process, so its page cache stays out of the memory
    // figures of this one.
    const pid_t child = fork();
    if (child == 0) {
        try {
            bench::ensureReportDatabase(target);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "No report database at %s\n", qPrintable(target.path));
        return 1;
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    AppFolder::init(QString::fromLocal8Bit(argv[0]), home.path()); // the error log goes there

    db::Connection conn;
    if (conn.open(target.path, target.key) != db::OpenError::None) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(target.path), qPrintable(conn.lastErrorText()));
        return 1;
    }
    g_conn = &conn;
    std::fprintf(stderr, "Report database %s: %lld calls\n", qPrintable(target.path),
                 static_cast<long long>(target.calls));
    g_lists = Startup_Load(conn, true);
    reportMemory();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
