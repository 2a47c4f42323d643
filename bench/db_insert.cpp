// Booking speed of the call database: 100,000 Log rows in one transaction,
// through the layer's cached statement and through bare SQLCipher calls.
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/dates.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/site.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace velmora::db;

namespace {

// Rows per iteration; both benchmarks and their rows/s counters use it.
constexpr int Rows = 100000;
const QString Key = QStringLiteral("k71-m");
const char *const InsertSql = "INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, Broj, Trajanje, Govornica, "
                              "naplaceno, stampa) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)";

// One Log row's values, in the order of the eight placeholders of InsertSql.
struct Call
{
    Money price;
    QString pulses;
    QDateTime start;
    QString extension;
    QString room;
    QString line;
    QString number;
    QString duration;
};

// The same i always gives the same values, so both benchmarks write identical rows; for i = 40:
// Cena 10040 units, Impuls "6", start 00:24:40, Lokal "140", Soba "240", CO "01", Broj
// "0600000040", Trajanje "00:40'40".
Call callNumber(int i)
{
    return {Money::fromUnits(10000 + i % 5000),
            QString::number(i % 17),
            QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 37),
            QString::number(100 + i % 300),
            QString::number(200 + i % 300),
            QStringLiteral("%1").arg(1 + i % 8, 2, 10, QLatin1Char('0')),
            QStringLiteral("06%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("00:%1'%2").arg(i % 60).arg(i % 60)};
}

// A new file per run, so every iteration inserts into an empty Log table.
QString freshDatabase(QTemporaryDir &dir, int run)
{
    const QString path = dir.filePath(QStringLiteral("bench%1.mdb").arg(run));
    createDatabase(path, Key);
    return path;
}

void BM_InsertLogThroughLayer(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Connection conn;
        // Opening the file is outside the timed part; only the inserts and the commit are
        // measured.
        conn.open(freshDatabase(dir, ++run), Key);
        state.ResumeTiming();
        Transaction transaction(conn);
        for (int i = 0; i < Rows; ++i) {
            const Call c = callNumber(i);
            // The lookup by SQL text runs for every row, so its cost is part of what this
            // benchmark measures.
            Statement &insert = conn.cached(QString::fromLatin1(InsertSql));
            insert.bind(1, c.price)
                .bind(2, c.pulses)
                .bind(3, c.start)
                .bind(4, c.extension)
                .bind(5, c.room)
                .bind(6, c.line)
                .bind(7, c.number)
                .bind(8, c.duration)
                .run();
        }
        transaction.commit();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Same file, key and schema as the layer benchmark, but the rows go through the raw handle, which
// gives the baseline the layer is compared with.
void BM_InsertLogBareSqlCipher(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Connection conn;
        conn.open(freshDatabase(dir, ++run), Key);
        sqlite3 *db = conn.handle();
        state.ResumeTiming();
        // All rows in one transaction, as the layer benchmark does.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // Prepared once per iteration and reused for all 100,000 rows.
        sqlite3_prepare_v2(db, InsertSql, -1, &stmt, nullptr);
        for (int i = 0; i < Rows; ++i) {
            const Call c = callNumber(i);
            const auto text = [&](int index, const QString &value) {
                const QByteArray utf8 = value.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is
                // destroyed when the lambda returns.
                sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            };
            // The price is bound as its integer units and the start time as ISO text, the forms
            // the layer's bind converts them to.
            sqlite3_bind_int64(stmt, 1, c.price.units());
            text(2, c.pulses);
            text(3, toIsoText(c.start));
            text(4, c.extension);
            text(5, c.room);
            text(6, c.line);
            text(7, c.number);
            text(8, c.duration);
            sqlite3_step(stmt);
            // Reset and cleared bindings before the next row.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Three iterations each, measured in wall time.
BENCHMARK(BM_InsertLogThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_InsertLogBareSqlCipher)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const Site site(home.filePath(QStringLiteral("velmora")), home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
