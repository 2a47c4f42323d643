// Pricing throughput: one million calls against a 3,000-prefix price list
// with peak/off-peak zones and provider packages, through the database
// connection as the record pipeline prices them.
#include "core/tariff/pricing.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "core/tariff/tariffcache.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace {

using namespace velmora;

// Inputs for one priced record, passed field by field to CenaRazgovora; the strings keep the
// textual forms the pricing call parses.
struct Call
{
    LineParams line;
    QString number;
    QString duration;
    QString time;
    QDate date;
};

// Builds n random decimal digits, one bounded(10) draw each; n of zero gives an empty string.
QString digits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Writes five Tarif rows, 3,000 distinct prefixes and 1,200 PozivGateway rows inside one
// transaction, committed only after every insert has run.
void fill(db::Connection &conn, QRandomGenerator &rng, QStringList &prefixes)
{
    db::Transaction tx(conn);
    conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, SecPoImpSlabSaobracaj, "
                             "MinVreme) VALUES ('G1', 'G1', 180, 1, 360, 0), ('Z1', 'Z1', 60, 1, 120, 0), "
                             "('Z2', 'Z2', 30, 0, NULL, 0), ('Z3', 'Z3', 12, 0, NULL, 30), "
                             "('Z4', 'Z4', -2, 0, NULL, 0)"));
    const QStringList zones = {QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")};
    db::Statement ins = conn.prepare(QStringLiteral(
        "INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES (?, ?, ?, ?)"));
    // A prefix is "0", or "00" one time in four, plus 1 to 4 digits, e.g. "0" + "37" gives "037";
    // draws repeat until 3,000 distinct strings exist.
    while (prefixes.size() < 3000) {
        const QString p = (rng.bounded(4) == 0 ? QStringLiteral("00") : QStringLiteral("0")) + digits(rng, 1 + rng.bounded(4));
        // A repeated prefix is redrawn rather than inserted, so the list stays one-to-one with the
        // Tarifiranje rows.
        if (prefixes.contains(p))
            continue;
        prefixes << p;
        // The one prepared statement serves every row, so it is reset before the next values are
        // bound.
        ins.reset();
        // About half of the names start with "@"; the start price is either 0 or 5,000 units, and
        // the zone is one of Z1 to Z4.
        ins.bindAll({p, (rng.bounded(2) ? QStringLiteral("@") : QString()) + QStringLiteral("Destinacija"),
                     zones[rng.bounded(zones.size())], QVariant::fromValue(Money::fromUnits(rng.bounded(2) * 5000))});
        ins.run();
    }
    db::Statement pkg = conn.prepare(QStringLiteral(
        "INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, VremeSekund, "
        "MinVreme, Start) VALUES ('Paket', ?, ?, 'Grupa', ?, ?, ?, ?, 60, 30, ?)"));
    // Prefixes for packages are drawn with repeats allowed; each draw gets two rows, 420 to 1320
    // off the weekend and 1320 to 420 on it, the second with its end below its start.
    for (int i = 0; i < 600; ++i) {
        const QString p = prefixes[rng.bounded(prefixes.size())];
        for (const auto &[from, to, weekend] : {std::tuple{420, 1320, false}, std::tuple{1320, 420, true}}) {
            pkg.reset();
            // The group 1 + i % 3 runs 1 to 3, the same range a call's package takes below.
            pkg.bindAll({1 + i % 3, p, from, to, weekend, QVariant::fromValue(Money::fromUnits(50000 + i)),
                         QVariant::fromValue(Money::fromWhole(1))});
            pkg.run();
        }
    }
    tx.commit();
}

void BM_CenaRazgovora(benchmark::State &state)
{
    QTemporaryDir dir;
    const Site site(dir.filePath(QStringLiteral("Velmora")), dir.path());
    db::Connection conn;
    // A database that cannot be opened marks the benchmark as skipped instead of timing nothing.
    if (conn.open(dir.filePath(QStringLiteral("telefon.mdb")), QStringLiteral("bench"), true) != db::OpenError::None) {
        state.SkipWithError("cannot open the database");
        return;
    }
    db::createSchema(conn);
    // The fixed seed repeats the same price list and calls each run; fill draws first, so changing
    // it shifts every call.
    QRandomGenerator rng(42);
    QStringList prefixes;
    fill(conn, rng, prefixes);

    PricingInputs in;
    loadDefaultIntervals(conn, in);
    // Overwrites the first entry of three period rows after the defaults are loaded, and sets
    // ImaPerioda.
    in.periodi.periods[0][0] = {1320, 420};
    in.periodi.periods[1][0] = {840, 1440};
    in.periodi.periods[2][0] = {0, 1440};
    in.periodi.ImaPerioda = true;

    // 4,096 is a power of two, so the mask below cycles through the calls without a modulo.
    std::vector<Call> calls(4096);
    for (Call &c : calls) {
        // The dialled number is a stored prefix followed by 4 to 7 digits.
        c.number = prefixes[rng.bounded(prefixes.size())] + digits(rng, 4 + rng.bounded(4));
        // Durations take the form "00:MM'SS" with 0 to 19 minutes, e.g. "00:07'03"; times take the
        // form "HH:MM".
        c.duration = QStringLiteral("00:%1'%2").arg(rng.bounded(20), 2, 10, QChar(u'0')).arg(rng.bounded(60), 2, 10, QChar(u'0'));
        c.time = QStringLiteral("%1:%2").arg(rng.bounded(24), 2, 10, QChar(u'0')).arg(rng.bounded(60), 2, 10, QChar(u'0'));
        // Records arrive in time order: the calendar is read once per day.
        c.date = QDate(2024, 7, 1);
        c.line.lineCode = QStringLiteral("CO1");
        c.line.impulsePrice = Money::fromUnits(15000);
        // One call in four gets mode "1" and package 1 to 3.
        if (rng.bounded(4) == 0) {
            c.line.mode = QStringLiteral("1");
            c.line.package = 1 + rng.bounded(3);
        }
    }

    std::size_t i = 0;
    qint64 total = 0;
    std::optional<TariffCache::Batch> batch;
    // With argument 1 a batch is held for the whole timed loop; with 0 none exists.
    if (state.range(0) == 1)
        batch.emplace(conn);
    for (auto _ : state) {
        // i & 4095 wraps at 4,096: iteration 4,096 reuses calls[0].
        const Call &c = calls[i++ & 4095];
        const CallPrice p = CenaRazgovora(conn, in, c.line, c.number, c.duration, c.time, c.date, false);
        total += p.price.units();
        // The running total keeps the price from being discarded as unused.
        benchmark::DoNotOptimize(total);
    }
    // Items processed makes the report show calls per second.
    state.SetItemsProcessed(state.iterations());
}
// Argument 0: the file's data version is read before every call; 1: the
// calls form one batch (the version is read once).
BENCHMARK(BM_CenaRazgovora)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object lives for the whole run and sees the arguments before the benchmark
    // library consumes its own flags.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
