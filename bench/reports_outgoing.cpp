// The outgoing call report over a large call database (reportdatabase.h):
// what the window waits for when it opens a month, totals a year, or narrows
// by an extension and a prefix list; sorting, the filter lists and the print
// marking; and the memory the open report holds.  Every benchmark runs on
// the encrypted file and on a PostgreSQL server with the same rows
// (benchserver.h says which server; without one, the server variants are
// reported as skipped).
//
// Goals: first page of a month < 300 ms, count and total of a year < 1 s
// (also the first time, from the disk), extension with prefix list
// < 300 ms, a month sorted by duration < 300 ms, the print marking of a
// month < 1 s on the file and at most twice that on a server.
#include "benchsupport.h"
#include "reportdatabaseserver.h"

#include "core/foundation/appfolder.h"
#include "core/foundation/site.h"
#include "core/reports/outgoingreportmodel.h"
#include "core/reports/outgoingreportprint.h"
#include "core/reports/outgoingreportquery.h"
#include "core/reports/reportlists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

// The report database on each engine: the encrypted file and, when a
// server is configured, the same rows in PostgreSQL.
struct EngineDatabase
{
    const char *name;
    db::Connection conn;
    OutgoingReportLists lists;
    QString unavailable; // why the engine is not measured; empty when it is
};
EngineDatabase g_engines[] = {{"sqlcipher", {}, {}, {}}, {"postgresql", {}, {}, {}}};
bench::ReportDatabase g_target;
constexpr int SqlCipher = 0;
constexpr int PostgreSql = 1;

// The engine's connection, or null after the benchmark was marked skipped.
db::Connection *engineConnection(benchmark::State &state, int engine)
{
    const EngineDatabase &e = g_engines[engine];
    if (!e.unavailable.isEmpty()) {
        state.SkipWithError(e.unavailable.toStdString().c_str()); // the library copies the text
        return nullptr;
    }
    return &g_engines[engine].conn;
}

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
void openReport(benchmark::State &state, int engine, const OutgoingReportFilter &filter)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        OutgoingReportModel model(*conn, hotelOptions(), g_engines[engine].lists.accounts);
        model.refresh(filter);
        model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
        state.counters["calls"] = double(model.matchingCount());
    }
}

void totals(benchmark::State &state, int engine, const OutgoingReportFilter &filter)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const OutgoingReportTotals t = OutgoingReportQuery(*conn, filter).totals();
        benchmark::DoNotOptimize(t.total);
        state.counters["calls"] = double(t.count);
    }
}

void BM_MonthFirstPage(benchmark::State &state, int engine)
{
    openReport(state, engine, month());
}

void BM_MonthRowsWithoutTotals(benchmark::State &state, int engine)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        OutgoingReportQuery q(*conn, month());
        const QList<qint64> ids = q.callIds(2000);
        benchmark::DoNotOptimize(q.rows(ids.mid(0, 200)).size());
    }
}

void BM_MonthTotals(benchmark::State &state, int engine)
{
    totals(state, engine, month());
}

void BM_YearTotals(benchmark::State &state, int engine)
{
    totals(state, engine, year());
}

// The same with a page cache that holds the year's part of the line index:
// most of the time above goes to decrypting pages again.  The file engine's
// own setting, so measured there only.
void BM_YearTotalsLargeCache(benchmark::State &state)
{
    db::Connection &conn = g_engines[SqlCipher].conn;
    db::Statement was = conn.prepare(QStringLiteral("PRAGMA cache_size"));
    const qint64 before = was.next() ? was.integer(0) : -2000;
    conn.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    totals(state, SqlCipher, year());
    // The connection's own size again, for the benchmarks after this one.
    conn.exec(QStringLiteral("PRAGMA cache_size = %1").arg(before));
}

// Drops the file's pages from the system's cache (what a desk meets the
// first time it reads a year after the file was last used, or after other
// work pushed it out).
void dropFromSystemCache(const QString &path)
{
    for (const QString &name : {path, path + QStringLiteral("-wal")}) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The year's totals as the first thing a report window's fresh connection
// reads, with nothing of the file in memory: neither decrypted pages nor
// the system's cache.  Opening (the key derivation) is not counted.
void BM_YearTotalsColdFile(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        db::Connection conn;
        dropFromSystemCache(g_target.path);
        if (conn.open(g_target.path, g_target.key) != db::OpenError::None) {
            state.SkipWithError("cannot open the file");
            return;
        }
        useReportPageCache(conn);
        state.ResumeTiming();
        const OutgoingReportTotals t = OutgoingReportQuery(conn, year()).totals();
        benchmark::DoNotOptimize(t.total);
        state.counters["calls"] = double(t.count);
    }
}

void BM_MonthExtensionAndPrefixes(benchmark::State &state, int engine)
{
    openReport(state, engine, narrowed(month()));
}

void BM_YearExtensionAndPrefixes(benchmark::State &state, int engine)
{
    openReport(state, engine, narrowed(year()));
}

void BM_MonthInWorkingHours(benchmark::State &state, int engine)
{
    OutgoingReportFilter f = month();
    f.outsideWorkingHours = false;
    openReport(state, engine, f);
}

void BM_MonthAllRows(benchmark::State &state, int engine)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        OutgoingReportModel model(*conn, hotelOptions(), g_engines[engine].lists.accounts);
        model.refresh(month());
        while (model.canFetchMore({}))
            model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
        state.counters["calls"] = double(model.rowCount());
    }
}

void sortMonth(benchmark::State &state, int engine, int column)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    OutgoingReportModel model(*conn, hotelOptions(), g_engines[engine].lists.accounts);
    model.refresh(month());
    for (auto _ : state) {
        model.sort(column);
        model.fetchMore({});
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_MonthSortByPrice(benchmark::State &state, int engine)
{
    sortMonth(state, engine, OutgoingReportModel::Cena);
}

void BM_MonthSortByDuration(benchmark::State &state, int engine)
{
    sortMonth(state, engine, OutgoingReportModel::Trajanje);
}

void BM_StartupLoad(benchmark::State &state, int engine)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const OutgoingReportLists lists = Startup_Load(*conn, true);
        benchmark::DoNotOptimize(lists.extensionItems.size());
        state.counters["extensions"] = double(lists.extensionItems.size() - 1);
    }
}

void BM_PeparePrintMonth(benchmark::State &state, int engine)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    for (auto _ : state) {
        const OutgoingPrintJob job = PeparePrint(*conn, month(), {}, g_engines[engine].lists);
        state.counters["marked"] = double(job.marked);
    }
}

// Another month each time (May, then June, ...): every call of the one
// month loses its mark and every call of the other gets one, which a print
// of the same month again (above) does not write.
void BM_PeparePrintOtherMonth(benchmark::State &state, int engine)
{
    db::Connection *conn = engineConnection(state, engine);
    if (!conn)
        return;
    bool may = true;
    for (auto _ : state) {
        const OutgoingPrintJob job =
            PeparePrint(*conn, may ? period("01.05.2024", "31.05.2024") : month(), {}, g_engines[engine].lists);
        may = !may;
        state.counters["marked"] = double(job.marked);
    }
}

// Each benchmark on both engines, "<name>/sqlcipher" and "<name>/postgresql".
void registerBenchmarks()
{
    using Fn = void (*)(benchmark::State &, int);
    struct Entry
    {
        const char *name;
        Fn fn;
        int iterations; // 0: as many as the library wants
    };
    const Entry entries[] = {
        {"BM_MonthFirstPage", BM_MonthFirstPage, 0},
        {"BM_MonthRowsWithoutTotals", BM_MonthRowsWithoutTotals, 0},
        {"BM_MonthTotals", BM_MonthTotals, 0},
        {"BM_YearTotals", BM_YearTotals, 3},
        {"BM_MonthExtensionAndPrefixes", BM_MonthExtensionAndPrefixes, 0},
        {"BM_YearExtensionAndPrefixes", BM_YearExtensionAndPrefixes, 3},
        {"BM_MonthInWorkingHours", BM_MonthInWorkingHours, 0},
        {"BM_MonthAllRows", BM_MonthAllRows, 0},
        {"BM_MonthSortByPrice", BM_MonthSortByPrice, 0},
        {"BM_MonthSortByDuration", BM_MonthSortByDuration, 3},
        {"BM_StartupLoad", BM_StartupLoad, 0},
        {"BM_PeparePrintMonth", BM_PeparePrintMonth, 3},
        {"BM_PeparePrintOtherMonth", BM_PeparePrintOtherMonth, 2},
    };
    for (const Entry &entry : entries) {
        for (int engine : {SqlCipher, PostgreSql}) {
            const std::string name = std::string(entry.name) + '/' + g_engines[engine].name;
            auto *b = benchmark::RegisterBenchmark(name.c_str(), entry.fn, engine);
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (entry.iterations > 0)
                b->Iterations(entry.iterations);
        }
        if (std::strcmp(entry.name, "BM_YearTotals") == 0) {
            benchmark::RegisterBenchmark("BM_YearTotalsLargeCache/sqlcipher", BM_YearTotalsLargeCache)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(4);
            benchmark::RegisterBenchmark("BM_YearTotalsColdFile/sqlcipher", BM_YearTotalsColdFile)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
        }
    }
}

// Memory of the open month report, with the peak counted from just before
// it opens.
void reportMemory(EngineDatabase &e)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets VmHWM to the current resident size
    clear.close();
    const double before = bench::memoryMiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    OutgoingReportModel model(e.conn, hotelOptions(), e.lists.accounts);
    model.refresh(month());
    model.fetchMore({});
    const qint64 firstMs = clock.elapsed();
    std::fprintf(stderr,
                 "Month report on a fresh connection (%s): first page in %lld ms (%lld calls, total %s)\n"
                 "  VmRSS before %.1f MiB, after %.1f MiB, VmHWM %.1f MiB\n",
                 e.name, static_cast<long long>(firstMs), static_cast<long long>(model.matchingCount()),
                 qPrintable(model.totalText()), before, bench::memoryMiB("VmRSS"), bench::memoryMiB("VmHWM"));
    while (model.canFetchMore({}))
        model.fetchMore({});
    std::fprintf(stderr, "  all %d rows read: VmRSS %.1f MiB, VmHWM %.1f MiB\n", model.rowCount(),
                 bench::memoryMiB("VmRSS"), bench::memoryMiB("VmHWM"));
}

// Opens one engine's database and loads the report's lists; on failure the
// engine's benchmarks are skipped with the reason.
void openEngine(EngineDatabase &e, const QString &location, const QString &key)
{
    if (e.conn.open(location, key) != db::OpenError::None) {
        e.unavailable = QStringLiteral("cannot open %1: %2").arg(location, e.conn.lastErrorText());
        return;
    }
    useReportPageCache(e.conn); // as the report window's connection
    try {
        e.lists = Startup_Load(e.conn, true);
        reportMemory(e);
    } catch (const db::DbError &error) {
        e.unavailable = QStringLiteral("%1 fails on the report: %2").arg(QString::fromLatin1(e.name), error.message());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ReportDatabase target = bench::reportDatabaseFromArguments(argc, argv);
    g_target = target;
    const QString server = bench::serverBase();
    // Made in a child process, so its page cache stays out of the memory
    // figures of this one.  The server's copy is made there too; its
    // location is the same every time, so only the outcome comes back.
    const pid_t child = fork();
    if (child == 0) {
        int failed = 0;
        try {
            bench::ensureReportDatabase(target);
        } catch (...) {
            _exit(1);
        }
        if (!server.isEmpty()) {
            try {
                double seconds = 0;
                bench::ensureServerReportDatabase(target, server, &seconds);
            } catch (const db::DbError &e) {
                std::fprintf(stderr, "Generation on the server failed: %s\n", e.what());
                failed = 2;
            }
        }
        _exit(failed);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 1) {
        std::fprintf(stderr, "No report database at %s\n", qPrintable(target.path));
        return 1;
    }
    const bool serverReady = WEXITSTATUS(status) == 0;

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Site site(QString::fromLocal8Bit(argv[0]), home.path()); // the error log goes there

    openEngine(g_engines[SqlCipher], target.path, target.key);
    if (!g_engines[SqlCipher].unavailable.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(g_engines[SqlCipher].unavailable));
        return 1;
    }
    std::fprintf(stderr, "Report database %s: %lld calls\n", qPrintable(target.path),
                 static_cast<long long>(target.calls));
    if (server.isEmpty()) {
        g_engines[PostgreSql].unavailable = QString::fromLatin1(bench::NoServerMessage);
    } else if (!serverReady) {
        g_engines[PostgreSql].unavailable = QStringLiteral("the report database on the server could not be made");
    } else {
        const QString location = bench::serverLocation(server, QStringLiteral("bench_report_%1").arg(target.calls));
        openEngine(g_engines[PostgreSql], location, target.key);
        std::fprintf(stderr, "Report database on the server: %s\n", qPrintable(location));
    }
    if (!g_engines[PostgreSql].unavailable.isEmpty())
        std::fprintf(stderr, "PostgreSQL variants skipped: %s\n", qPrintable(g_engines[PostgreSql].unavailable));

    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
