// Re-pricing and package analysis.
//
// Re-pricing: 100,000 unpaid calls of one month on eight fixed-network lines,
// priced against a price list of a few hundred prefixes; a zone is corrected
// so that about a third of the calls change.  Goals: the preview (read and
// price every call) < 2 s; the write in one transaction, after the lines'
// pulse price was corrected so that every call changes, < 3 s.
//
// Package analysis: one month of the report database (reportdatabase.h,
// 10,000,000 calls by default; "--report-calls=N" for a smaller one), the
// calls to the default mobile prefixes priced by a provider package and
// their line need counted.  Goal < 2 s.
#include "benchsupport.h"
#include "reportdatabase.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "core/records/callbooking.h"
#include "core/records/recordlayout.h"
#include "core/reports/packageanalysis.h"
#include "core/reports/repricing.h"
#include "core/tariff/tariffcache.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <optional>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velmora;

constexpr int Calls = 100000;

// Owns the temporary folder, the Site and the connection of the re-pricing database. Members are
// destroyed in reverse order, so the connection closes before the Site goes and before the folder
// is removed.
struct RepricingDb
{
    QTemporaryDir dir;
    std::optional<Site> site;
    db::Connection conn;
};
// Built on first use by repricingDb() and reset at the end of main, while the QCoreApplication
// still exists.
std::unique_ptr<RepricingDb> g_repricing;
bench::ReportDatabase g_report;

// Builds a new CallBooking and new pricing inputs from the connection on each call, so a price or
// zone changed just before is picked up, once TariffCache has been invalidated.
BookedCallPricing pricingOf(db::Connection &conn)
{
    RecordLayoutState layout;
    CallBooking booking(conn, layout);
    booking.COInArray();
    PricingInputs in;
    loadDefaultIntervals(conn, in);
    return BookedCallPricing(in, booking.BookedLines(), PulseMode::False);
}

// Builds the database on the first call and returns the same one on every later call, so both
// re-pricing benchmarks share its data.
RepricingDb &repricingDb()
{
    if (g_repricing)
        return *g_repricing;
    g_repricing = std::make_unique<RepricingDb>();
    RepricingDb &r = *g_repricing;
    r.site.emplace(QStringLiteral("velmora"), r.dir.path());
    const QString path = r.dir.filePath(QStringLiteral("telefon.mdb"));
    db::createDatabase(path, QStringLiteral("k71-m"));
    r.conn.open(path, QStringLiteral("k71-m"));
    db::Connection &c = r.conn;
    // A fixed seed gives the same 100,000 calls on every run.
    QRandomGenerator rng(21);
    db::Transaction tx(c);
    c.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'G1', 180), ('Z1', 'Z1', 60), "
                          "('Z2', 'Z2', 30), ('Z3', 'Z3', 12)"));
    db::Statement prefix =
        c.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES (?, 'Dest', ?)"));
    QStringList prefixes;
    for (int i = 0; i < 400; ++i) {
        // The prefixes run from "010" to "0409". Zones go Z1, Z2, Z3 in turn, for example i=0
        // gives "010" in Z1 and i=4 gives "014" in Z2, so Z2 holds 133 of the 400 prefixes.
        const QString p = QStringLiteral("0%1").arg(10 + i);
        prefixes << p;
        prefix.reset();
        prefix.bind(1, p).bind(2, QStringLiteral("Z%1").arg(1 + i % 3));
        prefix.run();
    }
    db::Statement line =
        c.prepare(QStringLiteral("INSERT INTO Direktne (Linija, CenaImp, Start, Tarifiranje) VALUES (?, 10000, 0, 0)"));
    for (int l = 1; l <= 8; ++l) {
        line.reset();
        line.bind(1, QString::number(l));
        line.run();
    }
    db::Statement call = c.prepare(QStringLiteral("INSERT INTO Log (Datum, CO, Broj, Trajanje, Cena, Impuls, Lokal) "
                                                  "VALUES (?, ?, ?, ?, 0, '0', '101')"));
    const QDate first(2024, 3, 1);
    for (int i = 0; i < Calls; ++i) {
        const int s = int(rng.bounded(600)) + 1;
        // A day from 1 to 31 March and any second of that day.
        const QDateTime when(first.addDays(rng.bounded(31)), QTime(0, 0).addSecs(rng.bounded(86400)));
        call.reset();
        // The number is a prefix followed by seven digits from 1000000 to 9999998. The duration of
        // 1 to 600 seconds is written as hours:minutes'seconds, so s=150 becomes "00:02'30".
        call.bind(1, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .bind(2, QString::number(1 + rng.bounded(8)))
            .bind(3, prefixes[rng.bounded(prefixes.size())] + QString::number(1000000 + rng.bounded(8999999)))
            .bind(4, QStringLiteral("%1:%2'%3")
                         .arg(s / 3600, 2, 10, QChar(u'0'))
                         .arg(s / 60 % 60, 2, 10, QChar(u'0'))
                         .arg(s % 60, 2, 10, QChar(u'0')));
        call.run();
    }
    tx.commit();
    // Booked as the data stand now.
    TariffCache::invalidate();
    RepricingPreview p(c, pricingOf(c));
    const RepricingQuery march{first, QDate(2024, 3, 31)};
    p.start(march);
    while (p.step(100000)) {
    }
    writeRepricing(c, pricingOf(c), march, p.changes());
    return r;
}

// Changes the seconds per pulse of zone Z2, which holds about a third of the prefixes. The cache
// is invalidated so the next pricing reads the new value.
void setZone(db::Connection &c, int seconds)
{
    c.prepare(QStringLiteral("UPDATE Tarif SET SecPoImp = ? WHERE IDTAR = 'Z2'")).bind(1, seconds).run();
    TariffCache::invalidate();
}

const RepricingQuery March{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Z2 goes from 30 to 20 seconds during the measurement. At the end it returns to 30, the value the
// stored prices were written with, so the write benchmark starts from matching data.
void BM_RepricingPreview(benchmark::State &state)
{
    db::Connection &c = repricingDb().conn;
    setZone(c, 20);
    qsizetype changed = 0;
    for (auto _ : state) {
        RepricingPreview p(c, pricingOf(c));
        p.start(March);
        // Steps of 2,000 calls, 50 for the whole month, as the preview window advances.
        while (p.step(2000)) {
        }
        changed = p.changedCount();
        benchmark::DoNotOptimize(p.newTotal());
    }
    state.counters["calls"] = Calls;
    state.counters["changed"] = double(changed);
    setZone(c, 30);
}
BENCHMARK(BM_RepricingPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

void setLinePrice(db::Connection &c, qint64 units)
{
    c.prepare(QStringLiteral("UPDATE Direktne SET CenaImp = ?")).bind(1, Money::fromUnits(units)).run();
}

// Every line's pulse price corrected: every call changes.
void BM_RepricingWrite(benchmark::State &state)
{
    db::Connection &c = repricingDb().conn;
    qint64 price = 10000;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        price = price == 10000 ? 12000 : 10000;
        setLinePrice(c, price);
        RepricingPreview p(c, pricingOf(c));
        p.start(March);
        while (p.step(100000)) {
        }
        const std::vector<RepricedCall> changes = p.changes();
        const BookedCallPricing how = pricingOf(c);
        state.ResumeTiming();
        written = writeRepricing(c, how, March, changes);
    }
    state.counters["written"] = written;
    // With an odd number of iterations the last write leaves 12000. In that case the price is set
    // back and written again, so stored prices match 10000.
    if (price != 10000) {
        setLinePrice(c, 10000);
        RepricingPreview p(c, pricingOf(c));
        p.start(March);
        while (p.step(100000)) {
        }
        writeRepricing(c, pricingOf(c), March, p.changes());
    }
}
BENCHMARK(BM_RepricingWrite)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_PackageAnalysisMonth(benchmark::State &state)
{
    bench::ensureReportDatabase(g_report);
    // Static, so the folder outlives the Site that emplace replaces on each run of this benchmark.
    static QTemporaryDir folder;
    static std::optional<Site> site;
    site.emplace(QStringLiteral("velmora"), folder.path());
    db::Connection c;
    c.open(g_report.path, g_report.key);
    TariffCache::invalidate();
    // A package for the mobile prefixes, as a provider offers it.
    c.exec(QStringLiteral("DELETE FROM PozivGateway WHERE OznakaGrupe = 77"));
    for (const char *p : {"062", "063", "064", "065", "069"})
        c.prepare(QStringLiteral("INSERT INTO PozivGateway (Origin, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                                 "VremeSekund, MinVreme, Start, OznakaGrupe) "
                                 "VALUES ('Bench paket', ?, 'Mobilni', 0, 1440, 1, 800, 60, 0, 0, 77)"))
            .bind(1, QString::fromLatin1(p))
            .run();
    BookedCallPricing how = pricingOf(c);
    // The report database writes durations as "00:02:30".
    how.pricing.timeSep2 = u':';
    PackageAnalysisQuery q{QDate(2024, 6, 1), QDate(2024, 6, 30),
                           analysisPrefixes(QStringLiteral("062,063,064,065,069\r\n")), 77};
    size_t calls = 0;
    int lines = 0;
    for (auto _ : state) {
        const PackageAnalysis a = analysePackages(c, how, q);
        calls = a.calls.size();
        lines = a.need.lines();
    }
    c.exec(QStringLiteral("DELETE FROM PozivGateway WHERE OznakaGrupe = 77"));
    state.counters["calls"] = double(calls);
    state.counters["lines"] = lines;
    state.counters["db_calls"] = double(g_report.calls);
}
BENCHMARK(BM_PackageAnalysisMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_report = bench::reportDatabaseFromArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The re-pricing connection and its temporary folder go while the application object still
    // exists.
    g_repricing.reset();
    return 0;
}
