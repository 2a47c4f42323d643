// The call export over the large call database (reportdatabase.h): one
// month of outgoing calls (about 280,000 on the 10M file), every column, to
// the delimited file, the CSV and the workbook, and a quarter to the CSV
// and the workbook to show that memory does not grow with the rows.  Each
// run reports the rows, the file's size and the peak resident memory the
// export added ("peak_mib": the high-water mark reset before the export,
// minus the memory the program held before it; "process_peak_mib" the
// whole program's high-water mark during the export).
//
// Goals: a month to CSV < 3 s, to XLSX < 10 s, memory flat.
#include "benchsupport.h"
#include "reportdatabase.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"
#include "core/reports/callexport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

db::Connection *g_conn = nullptr;
QTemporaryDir *g_out = nullptr;
QStringList g_columns;

// Resets this process's peak resident memory (VmHWM) to its current size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void exportPeriod(benchmark::State &state, ExportFormat format, const QDate &first, const QDate &last)
{
    ExportOptions options;
    options.table = ExportTable::Log;
    options.columns = g_columns;
    options.format = format;
    options.header = true;
    options.numbering = true;
    options.period = ListPeriod::days(first, last);
    const QString path = g_out->filePath(QStringLiteral("export") + CallExport::extension(format));
    for (auto _ : state) {
        resetPeak();
        const double before = bench::memoryMiB("VmRSS");
        CallExport job(*g_conn, options);
        if (!job.open()) {
            state.SkipWithError("no rows in the period");
            return;
        }
        job.begin(path);
        while (job.step(2000)) {
        }
        job.finish();
        state.counters["rows"] = double(job.written());
        state.counters["file_mib"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        const double peak = bench::memoryMiB("VmHWM");
        state.counters["peak_mib"] = peak - before;
        state.counters["process_peak_mib"] = peak;
        QFile::remove(path);
    }
}

const QDate MonthFirst(2024, 3, 1);
const QDate MonthLast(2024, 3, 31);
const QDate QuarterLast(2024, 5, 31);

void BM_MonthDelimited(benchmark::State &state)
{
    exportPeriod(state, ExportFormat::Delimited, MonthFirst, MonthLast);
}
void BM_MonthCsv(benchmark::State &state)
{
    exportPeriod(state, ExportFormat::Csv, MonthFirst, MonthLast);
}
void BM_MonthXlsx(benchmark::State &state)
{
    exportPeriod(state, ExportFormat::Xlsx, MonthFirst, MonthLast);
}
void BM_QuarterCsv(benchmark::State &state)
{
    exportPeriod(state, ExportFormat::Csv, MonthFirst, QuarterLast);
}
void BM_QuarterXlsx(benchmark::State &state)
{
    exportPeriod(state, ExportFormat::Xlsx, MonthFirst, QuarterLast);
}

BENCHMARK(BM_MonthDelimited)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MonthCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MonthXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QuarterCsv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QuarterXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    const bench::ReportDatabase target = bench::reportDatabaseFromArguments(argc, argv);
    bench::ensureReportDatabase(target);
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir out;
    const Site site(QString::fromLocal8Bit(argv[0]), home.path());
    db::Connection conn;
    if (conn.open(target.path, target.key) != db::OpenError::None) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(target.path), qPrintable(conn.lastErrorText()));
        return 1;
    }
    // Read only: other benchmarks share the file.
    conn.exec(QStringLiteral("PRAGMA query_only = 1"));
    g_conn = &conn;
    g_out = &out;
    // Every column, as the window ticks them when the table is chosen.
    for (const ExportColumn &c : exportColumns(conn, ExportTable::Log))
        g_columns << c.name;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
