// Moving a site to PostgreSQL: copying an encrypted file with 100,000 calls
// into an empty server schema, by rows per INSERT statement.  The server
// comes from benchserver.h; without one the benchmark says it was skipped.
#include "benchserver.h"

#include "core/db/database.h"
#include "core/db/databasecopy.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/site.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace velmora::db;

namespace {

// Rows in the source file; the rows/s counter multiplies this by the iterations, so it must stay
// equal to the insert loop's bound.
constexpr int Calls = 100000;
const QString Key = QStringLiteral("k71-m");

// The source file, made once for every run.
QString sourceFile()
{
    // Both statics live until the process exits, so every batch size copies the same file, built
    // on the first call only; an empty path means it is not built yet.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("source.mdb"));
    createDatabase(path, Key);
    Connection conn;
    conn.open(path, Key);
    // All 100,000 inserts share one transaction, committed once after the loop.
    Transaction transaction(conn);
    Statement insert = conn.prepare(
        QStringLiteral("INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, Broj, Trajanje, Govornica, naplaceno, "
                       "stampa, SourceId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?)"));
    // Values follow from i alone; for i = 7: Cena 10007 units, Impuls "7", Datum 2024-01-01
    // 00:04:19 (7 × 37 = 259 s), Lokal "107", Soba "207", CO "08", Broj "0600000007", Trajanje
    // "00:7'7", SourceId 7.
    for (int i = 0; i < Calls; ++i) {
        insert.bind(1, Money::fromUnits(10000 + i % 5000))
            .bind(2, QString::number(i % 17))
            .bind(3, QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 37))
            .bind(4, QString::number(100 + i % 300))
            .bind(5, QString::number(200 + i % 300))
            .bind(6, QStringLiteral("%1").arg(1 + i % 8, 2, 10, QLatin1Char('0')))
            .bind(7, QStringLiteral("06%1").arg(i, 8, 10, QLatin1Char('0')))
            .bind(8, QStringLiteral("00:%1'%2").arg(i % 60).arg(i % 60))
            .bind(9, qint64(i))
            .run();
    }
    transaction.commit();
    return path;
}

void BM_CopyToServer(benchmark::State &state)
{
    const QString base = bench::serverBase();
    if (base.isEmpty()) {
        state.SkipWithError(bench::NoServerMessage);
        return;
    }
    // Rows per INSERT statement, one of the Arg values registered below.
    const int batch = int(state.range(0));
    Connection source;
    source.open(sourceFile(), Key);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The run counter gives each iteration its own schema, e.g. "bench_copy_250_2" for the
        // second run at batch 250; freshServerSchema also drops an older one of that name.
        const QString schema = QStringLiteral("bench_copy_%1_%2").arg(batch).arg(++run);
        Connection target;
        target.open(bench::freshServerSchema(base, schema), QString());
        state.ResumeTiming();
        // Only this call is timed; making and dropping the schema happen with the clock paused.
        const CopyResult result = copyDatabase(source, target, {}, batch);
        state.PauseTiming();
        // The target is closed before its schema is dropped.
        target.close();
        bench::dropServerSchema(base, schema);
        // The schema is already dropped, so a failed copy leaves nothing behind; the copy's own
        // error text becomes the skip message.
        if (!result.ok) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
        state.ResumeTiming();
    }
    // A rate over real time; two iterations count 200,000 rows.
    state.counters["rows/s"] =
        benchmark::Counter(double(Calls) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall time, because much of the work is done by the server process.
BENCHMARK(BM_CopyToServer)
    ->Arg(50)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // The benchmarks run while this site in a temporary folder exists.
    const Site site(home.filePath(QStringLiteral("velmora")), home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
