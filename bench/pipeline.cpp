// Replays a mixed exchange feed of 100,000 records through the headless
// record driver into a fresh call database, against a bare insert of the
// same rows in one transaction, and the replay again with the alarm rules
// running after every pass (20 rules of every kind against none).  Each runs on the encrypted file
// ("/sqlcipher") and on a PostgreSQL server ("/postgresql", in a schema of
// its own that is dropped afterwards; benchserver.h says which server).

#include "core/alarms/alarmengine.h"
#include "core/alarms/alarmrule.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "core/records/recorddriver.h"
#include "core/records/recordlayout.h"
#include "core/records/recordpipeline.h"

#include "benchserver.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <optional>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

using namespace velmora;

namespace {

// Records per feed; the items counter multiplies it by the iterations.
constexpr int kRecords = 100000;

QString line(const QString &date, const QString &time, const QString &ext, const QString &co, const QString &dial,
             const QString &ring, const QString &duration)
{
    return date.leftJustified(8) + u' ' + time.leftJustified(7) + u' ' + ext.rightJustified(5) + u' ' +
           co.leftJustified(2) + u' ' + dial.leftJustified(25) + u' ' + ring.rightJustified(4) + u' ' +
           duration.leftJustified(8) + u' ' + QString().leftJustified(10) + u' ' + QString().leftJustified(3);
}

// Outgoing calls on four lines and several prefixes, incoming with and
// without number, internal calls, messages and lines to ignore.
QString mixedFeed()
{
    // Chosen by i % 6, so each of the six prefixes occurs in turn.
    const QString prefixes[] = {QStringLiteral("011"),  QStringLiteral("021"), QStringLiteral("063"),
                                QStringLiteral("0038"), QStringLiteral("12"),  QStringLiteral("0991")};
    QString feed;
    // 80 characters plus CRLF per record, so 84 per record leaves room without regrowing the
    // string.
    feed.reserve(kRecords * 84);
    for (int i = 0; i < kRecords; ++i) {
        const QString ext = QString::number(200 + i % 40);
        const QString co = QStringLiteral("0") + QString::number(1 + i % 4);
        const QString time =
            QStringLiteral("%1:%2AM").arg(1 + i % 11, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString duration =
            QStringLiteral("00:%1'%2").arg(i % 30, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        // Of every 20 records: 0–11 outgoing, 12–13 incoming with a number, 14 incoming without
        // one, 15–16 internal, 17–18 messages, 19 a TEST CALL line. For i = 5 (outgoing):
        // extension "205", line "02", time "06:05AM", number "09911000005", duration "00:05'05".
        const int kind = i % 20;
        QString rec;
        if (kind < 12)
            rec = line(QStringLiteral("03/15/24"), time, ext, co, prefixes[i % 6] + QString::number(1000000 + i),
                       QString(), duration);
        else if (kind < 14)
            rec = line(QStringLiteral("03/15/24"), time, ext, co, QStringLiteral("<I>06%1").arg(i),
                       QStringLiteral("0'05"), duration);
        else if (kind < 15)
            rec = line(QStringLiteral("03/15/24"), time, ext, co, QStringLiteral("<I>"), QStringLiteral("0'05"),
                       duration);
        else if (kind < 17)
            rec = line(QStringLiteral("03/15/24"), time, ext, QString(),
                       QStringLiteral("EXT%1").arg(200 + (i + 7) % 40), QString(), QString());
        else if (kind < 19)
            rec = line(QStringLiteral("03/15/24"), time, ext, QString(), QStringLiteral("Timed Reminder/Answer"),
                       QString(), QString());
        else
            rec = line(QStringLiteral("03/15/24"), time, ext, co, QStringLiteral("TEST CALL"), QString(), duration);
        feed += rec + QStringLiteral("\r\n");
    }
    return feed;
}

// What record i of the feed stores: its time, extension, line, number
// and duration, so that the bare insert writes the rows the replay writes
// and its indexes grow the same way.
struct Fields
{
    // The values the bare insert binds; dialled is used only for the outgoing kinds.
    QString datum, ext, co, dialled, duration;
};

// Mirrors mixedFeed's arithmetic; record i = 5, read as "06:05AM" in the feed, becomes "2024-03-15
// 06:05:00".
Fields fieldsOf(int i)
{
    static const QString prefixes[] = {QStringLiteral("011"),  QStringLiteral("021"), QStringLiteral("063"),
                                       QStringLiteral("0038"), QStringLiteral("12"),  QStringLiteral("0991")};
    Fields f;
    f.datum = QStringLiteral("2024-03-15 %1:%2:00")
                  .arg(1 + i % 11, 2, 10, QLatin1Char('0'))
                  .arg(i % 60, 2, 10, QLatin1Char('0'));
    f.ext = QString::number(200 + i % 40);
    f.co = QStringLiteral("0") + QString::number(1 + i % 4);
    f.dialled = prefixes[i % 6] + QString::number(1000000 + i);
    f.duration = QStringLiteral("00:%1'%2").arg(i % 30, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    return f;
}

enum class Engine { SqlCipher, PostgreSql };

struct Installation
{
    // Declared before site and db, so it is destroyed after them and the folder outlives the open
    // database.
    QTemporaryDir dir;
    std::optional<Site> site;
    db::Connection db;
    // Empty on the file engine, where the destructor has no schema to drop.
    QString server;       // base connection string; empty on the file
    QString serverSchema; // this installation's schema on the server

    explicit Installation(Engine engine)
    {
        bench::preparePanasonicFolder(site, dir);
        // Each of these Startup switches is set to 1 before the driver is built.
        for (const char *k :
             {"IncomingCalls", "IncomingCallsWithoutID", "InterniPozivi", "InterniPoziviSviLokali", "PorukeSacentrale"})
            settings().SetIniValue(QStringLiteral("Startup"), QString::fromLatin1(k), QStringLiteral("1"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("StringZaIgnorisanje"),
                               QStringLiteral("LOGO,TEST"));
        // The file location, replaced by a schema location on the server engine.
        QString location = dir.filePath(QStringLiteral("telefon.db"));
        if (engine == Engine::PostgreSql) {
            // The process id and a counter make every schema name unique, across installations and
            // across benchmark processes sharing one server, e.g. "bench_ingest_4211_3".
            static std::atomic<int> counter{0};
            server = bench::serverBase();
            serverSchema = QStringLiteral("bench_ingest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
            location = bench::freshServerSchema(server, serverSchema);
        }
        // Failures are thrown as DbError, which install() turns into a skipped benchmark.
        if (!db::createDatabase(location, QStringLiteral("k")))
            throw db::DbError(0, QStringLiteral("cannot create the call database at %1").arg(location));
        if (db.open(location, QStringLiteral("k")) != db::OpenError::None)
            throw db::DbError(0, db.lastErrorText());
        // Every run starts from the same tariff tables, so the replays on both engines see the
        // same rows.
        db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30)"));
        db.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z2', 'Zona 2', 12)"));
        // The prefixes 011, 021 and 12 get tariff Z1 and 0038 gets Z2; 063 and 0991 get no row in
        // Tarifiranje.
        for (const char *p : {"011", "021", "12"})
            db.prepare(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES (?, 'x', 'Z1')"))
                .bind(1, QString::fromLatin1(p))
                .run();
        db.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('0038', 'Intl', 'Z2')"));
        for (int l = 1; l <= 4; ++l)
            db.prepare(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES (?, ?, 10000, 0)"))
                .bind(1, QStringLiteral("0%1").arg(l))
                .bind(2, QStringLiteral("0%1").arg(l))
                .run();
    }

    // The database closes before its schema is dropped. A drop failure is printed, not rethrown,
    // since an exception leaving a destructor would end the program.
    ~Installation()
    {
        db.close();
        if (!serverSchema.isEmpty()) {
            try {
                bench::dropServerSchema(server, serverSchema);
            } catch (const db::DbError &e) {
                std::fprintf(stderr, "schema %s left on the server: %s\n", qPrintable(serverSchema), e.what());
            }
        }
    }
};

// False (and the benchmark skipped) when the engine cannot be measured.
bool engineAvailable(benchmark::State &state, Engine engine)
{
    // The file engine is always measured; the server one needs a configured server.
    if (engine == Engine::PostgreSql && bench::serverBase().isEmpty()) {
        state.SkipWithError(bench::NoServerMessage);
        return false;
    }
    return true;
}

// A fresh installation, or null after the benchmark was marked failed.
std::unique_ptr<Installation> install(benchmark::State &state, Engine engine)
{
    try {
        // Any DbError from the set-up becomes a skip message and a null result.
        return std::make_unique<Installation>(engine);
    } catch (const db::DbError &e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// range(0) attaches the journal, range(1) picks the desk's pass budget over the service's.
void BM_PipelineReplay(benchmark::State &state, Engine engine)
{
    if (!engineAvailable(state, engine))
        return;
    // Built once, outside the timed part, and replayed unchanged by every iteration.
    const QString feed = mixedFeed();
    qint64 booked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto inst = install(state, engine);
        // The benchmark is already marked skipped, so the loop ends.
        if (!inst)
            break;
        RecordDriver driver(*inst->site, inst->db);
        driver.start();
        // A backlog is replayed by the service (no window); a desk that
        // reads the exchange itself keeps its passes short (range 1 = 1).
        driver.pipeline().setPassBudget(state.range(1) != 0 ? RecordPipeline::DeskPassMs
                                                             : RecordPipeline::ServicePassMs);
        // Without the journal the buffer keeps its text in memory only.
        const bool journal = state.range(0) != 0;
        if (journal)
            bench::attachJournal(driver.received(), inst->dir, inst->db);
        state.ResumeTiming();
        // Only the replay itself is timed.
        driver.feed(feed);
        state.PauseTiming();
        // Rows booked over all four target tables; the counter reports the last iteration's
        // figure.
        auto q = inst->db.prepare(
            QStringLiteral("SELECT (SELECT count(*) FROM Log) + (SELECT count(*) FROM Incoming) + "
                           "(SELECT count(*) FROM InternalCall) + (SELECT count(*) FROM PorukeSaCentrale)"));
        booked = q.next() ? q.integer(0) : 0;
        if (!driver.received().isEmpty())
            state.SkipWithError("buffer not drained");
        // Detached before the installation goes, since the journal file lies in its folder; this
        // is called even when no journal was attached.
        bench::detachJournal(driver.received());
        // The installation is destroyed while the clock is paused, so dropping the server schema
        // is not timed.
        inst.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(booked);
    // Every record counts as an item, the ignored kind included.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// 20 rules of every kind, set as a site would: they look at every call and
// raise seldom (one duration rule catches the calls of 29 minutes and more,
// about one call in thirty).
void addAlarmRules(db::Connection &conn, int perKind)
{
    // The rules are stored in the installation's own database, where the alarm engine reads them.
    alarms::RuleStore store(conn);
    for (int i = 0; i < perKind; ++i) {
        // Three consecutive extensions that odd-numbered rules are limited to.
        const QStringList someExtensions{QString::number(200 + i % 40), QString::number(201 + i % 40),
                                         QString::number(202 + i % 40)};
        // One rule of each kind per round, so perKind = 20 gives 20 rules of every kind.
        for (int k = alarms::FirstKind; k <= alarms::LastKind; ++k) {
            alarms::AlarmRule r;
            r.name = QStringLiteral("Pravilo %1-%2").arg(k).arg(i);
            r.kind = alarms::AlarmKind(k);
            r.amount = Money::fromWhole(1000 + i);
            // Only duration rules use 29 + 10i minutes: rule 0 gets 29, rule 1 gets 39. The feed's
            // durations have i % 30 minutes, at most 29, so only rule 0 can be reached, by the
            // records with i % 30 = 29.
            r.minutes = r.kind == alarms::AlarmKind::CallDuration ? 29 + i * 10 : 60 + i;
            r.count = 100000;
            // None of the feed's dialled numbers start with these prefixes.
            r.prefixes = {QStringLiteral("0900%1").arg(i), QStringLiteral("00999%1").arg(i)};
            if (i % 2 == 1)
                r.extensions = someExtensions;
            r.mail = i % 4 == 0;
            QString problem;
            // A save returning 0 has failed; the problem text ends the set-up as a DbError.
            if (store.save(r, &problem) == 0)
                throw db::DbError(0, problem);
        }
    }
}

// range(0) is the number of rules per kind; with 0 the engine still runs every check over no
// rules.
void BM_PipelineAlarms(benchmark::State &state, Engine engine)
{
    if (!engineAvailable(state, engine))
        return;
    const QString feed = mixedFeed();
    qint64 raised = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto inst = install(state, engine);
        if (!inst)
            break;
        try {
            // Rules are added with the clock paused.
            addAlarmRules(inst->db, int(state.range(0)));
        } catch (const db::DbError &e) {
            state.SkipWithError(e.what());
            break;
        }
        RecordDriver driver(*inst->site, inst->db);
        driver.start();
        alarms::AlarmEngine alarmEngine(inst->db);
        alarmEngine.setMailRecipients(QStringLiteral("desk@example.com"));
        alarmEngine.start();
        // Directly after each commit: the replay has no event loop to
        // queue it in, and the measured time then holds all of it.
        QObject::connect(&driver.pipeline(), &RecordPipeline::passCommitted, &alarmEngine, [&alarmEngine](int n) {
            // recordsReceived only after a pass that booked something; evaluateBooked after every
            // pass, an empty one included.
            if (n > 0)
                alarmEngine.recordsReceived();
            alarmEngine.evaluateBooked();
        });
        // Unknown numbers are passed straight on to the engine.
        QObject::connect(&driver.pipeline(), &RecordPipeline::unknownNumbersAvailable, &alarmEngine,
                         [&alarmEngine] { alarmEngine.unknownNumberMet(); });
        state.ResumeTiming();
        driver.feed(feed);
        // The silence check belongs to the timed part, like the evaluations above.
        alarmEngine.checkSilence();
        state.PauseTiming();
        // Alarms logged in the last iteration, reported as a counter.
        auto q = inst->db.prepare(QStringLiteral("SELECT count(*) FROM AlarmLog"));
        raised = q.next() ? q.integer(0) : 0;
        if (!driver.received().isEmpty())
            state.SkipWithError("buffer not drained");
        // No journal was attached here, so there is nothing to detach.
        inst.reset();
        state.ResumeTiming();
    }
    state.counters["alarms"] = double(raised);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same rows written directly: one transaction, one cached statement per
// table, values bound (each record's own time, extension, line, number and
// duration, as the replay stores them).
void BM_BareInsert(benchmark::State &state, Engine engine)
{
    // Skips the server engine when no server is configured.
    if (!engineAvailable(state, engine))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto inst = install(state, engine);
        if (!inst)
            break;
        state.ResumeTiming();
        // The commit lies inside the timed part, as the replay's own commits do.
        db::Transaction tx(inst->db);
        for (int i = 0; i < kRecords; ++i) {
            // The same split of kinds as mixedFeed; kind 19 writes nothing.
            const int kind = i % 20;
            const Fields f = fieldsOf(i);
            if (kind < 12) {
                // One cached statement per table, prepared on its first use and reused for the
                // rest.
                auto &s = inst->db.cached(QStringLiteral("INSERT INTO Log (Cena, Impuls, Datum, Lokal, Soba, CO, "
                                                         "Transfer, Broj, Trajanje, AccCode, Govornica, "
                                                         "TarifaVrsta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                // Price, pulses and tariff kind are constants; Lokal and Soba both take the
                // extension.
                s.bind(1, Money::fromWhole(3))
                    .bind(2, qint64(3))
                    .bind(3, f.datum)
                    .bind(4, f.ext)
                    .bind(5, f.ext)
                    .bind(6, f.co)
                    .bind(7, QString())
                    .bind(8, f.dialled)
                    .bind(9, f.duration)
                    .bind(10, QString())
                    .bindBool(11, false)
                    .bind(12, QStringLiteral("0"));
                s.run();
            } else if (kind < 15) {
                auto &s = inst->db.cached(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, Soba, CO, Transfer, "
                                                         "Broj, Trajanje, Ring) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
                s.bind(1, f.datum)
                    .bind(2, f.ext)
                    .bind(3, f.ext)
                    .bind(4, f.co)
                    .bind(5, QString())
                    .bind(6, kind < 14 ? QStringLiteral("06%1").arg(i) : QString())
                    .bind(7, f.duration)
                    .bind(8, QStringLiteral("0'05"));
                s.run();
            } else if (kind < 17) {
                auto &s = inst->db.cached(QStringLiteral("INSERT INTO InternalCall (Datum, Lokal, Soba, Destination, "
                                                         "DestSoba, Trajanje) VALUES (?, ?, ?, ?, ?, ?)"));
                // The same destination the feed names in its EXT field, (i + 7) % 40 above 200.
                const QString destination = QString::number(200 + (i + 7) % 40);
                s.bind(1, f.datum)
                    .bind(2, f.ext)
                    .bind(3, f.ext)
                    .bind(4, destination)
                    .bind(5, destination)
                    .bind(6, QString());
                s.run();
            } else if (kind < 19) {
                auto &s = inst->db.cached(
                    QStringLiteral("INSERT INTO PorukeSaCentrale (Vreme, Datum, Lokal, Poruka) VALUES (?, ?, ?, ?)"));
                // Vreme is the HH:MM part of the time, "2024-03-15 06:05:00" giving "06:05"; Datum
                // is that day at midnight.
                s.bind(1, f.datum.mid(11, 5))
                    .bind(2, QStringLiteral("2024-03-15 00:00:00"))
                    .bind(3, f.ext)
                    .bind(4, QStringLiteral("Timed Reminder/Answer"));
                s.run();
            }
        }
        tx.commit();
        state.PauseTiming();
        // Destroying the installation and its schema is untimed.
        inst.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Wall time, not this process's CPU time: on the server most of the work is
// the server's.
void registerBenchmarks()
{
    // Every benchmark is registered once per engine, its name ending in "/sqlcipher" or
    // "/postgresql".
    const std::pair<Engine, const char *> engines[] = {{Engine::SqlCipher, "sqlcipher"},
                                                       {Engine::PostgreSql, "postgresql"}};
    for (const auto &[engine, name] : engines)
        benchmark::RegisterBenchmark((std::string("BM_BareInsert/") + name).c_str(), BM_BareInsert, engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    // {0,0} has no journal and the service budget, {1,0} adds the journal, {1,1} the journal with
    // the desk budget.
    for (const auto &[engine, name] : engines)
        benchmark::RegisterBenchmark((std::string("BM_PipelineReplay/") + name).c_str(), BM_PipelineReplay, engine)
            ->ArgNames({"journal", "desk"})
            ->Args({0, 0})
            ->Args({1, 0})
            ->Args({1, 1})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    // Zero rules against 20 per kind, five iterations each.
    for (const auto &[engine, name] : engines)
        benchmark::RegisterBenchmark((std::string("BM_PipelineAlarms/") + name).c_str(), BM_PipelineAlarms, engine)
            ->ArgName("rulesPerKind")
            ->Arg(0)
            ->Arg(20)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Registration has to happen before RunSpecifiedBenchmarks so that these benchmarks can be
    // selected and run.
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
