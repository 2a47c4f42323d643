// Load check of the network record input: pbxsim plays unique line records
// over loopback at a fixed rate; the network session appends them to the
// buffer and the record pipeline books them every 3 s like the record timer.
// Every record must be booked, none twice.  Rate and length come from
// LOADCHECK_RATE (default 10000 per second) and LOADCHECK_SECONDS (default
// 5; scripts/loadcheck runs 60).

#include "acquisition/networksession.h"
#include "db/database.h"
#include "db/schema.h"
#include "foundation/appfolder.h"
#include "foundation/keappini.h"
#include "records/recorddriver.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

QString pbxsimPath()
{
    const QString fromEnv = qEnvironmentVariable("PBXSIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/pbxsim/pbxsim");
}

void BM_NetworkLoad(benchmark::State &state)
{
    const int rate = envInt("LOADCHECK_RATE", 10000);
    const int seconds = envInt("LOADCHECK_SECONDS", 5);
    const qint64 records = qint64(rate) * seconds;

    for (auto _ : state) {
        QTemporaryDir dir;
        RunContextOwner run;
        bench::preparePanasonicFolder(dir, run.edit());
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1"));
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("TCPPort"), QString::number(port));
        const QString path = dir.filePath(QStringLiteral("telefon.mdb"));
        db::createDatabase(path, QStringLiteral("k"));
        db::Connection conn;
        conn.open(path, QStringLiteral("k"));
        RecordDriver driver(conn);
        driver.start();
        bench::attachJournal(driver.received(), dir, conn);

        QProcess sim;
        sim.start(pbxsimPath(), {QStringLiteral("--port"), QString::number(port), QStringLiteral("--generate"),
                                 QString::number(records), QStringLiteral("--rate"), QString::number(rate),
                                 QStringLiteral("--quit-when-done")});
        if (!sim.waitForStarted(5000)) {
            state.SkipWithError("pbxsim did not start");
            return;
        }
        QDeadlineTimer ready(60000);
        while (!sim.readAllStandardOutput().contains("listening") && !ready.hasExpired())
            sim.waitForReadyRead(100);

        NetworkSession session(driver.received());
        qint64 maxBuffer = 0;
        qint64 maxPassMs = 0;
        int passes = 0;
        QObject::connect(&session, &NetworkSession::textReceived,
                         [&] { maxBuffer = std::max<qint64>(maxBuffer, driver.received().size()); });
        QTimer timer1;
        timer1.setInterval(3000);
        QObject::connect(&timer1, &QTimer::timeout, [&] {
            QElapsedTimer pass;
            pass.start();
            driver.pipeline().ObradaRazgovora();
            maxPassMs = std::max(maxPassMs, pass.elapsed());
            ++passes;
        });
        QElapsedTimer wall;
        wall.start();
        session.open();
        timer1.start();
        QDeadlineTimer deadline(qint64(seconds) * 1000 * 4 + 60000);
        while (sim.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        // What arrived before the close, then the last pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        timer1.stop();
        driver.feed(QString()); // passes until the buffer is drained
        const qint64 wallMs = wall.elapsed();

        auto q = conn.prepare(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Broj) FROM Log"));
        const bool haveRow = q.next();
        const qint64 booked = haveRow ? q.integer(0) : 0;
        const qint64 distinct = haveRow ? q.integer(1) : 0;
        state.counters["sent"] = double(records);
        state.counters["booked"] = double(booked);
        state.counters["duplicates"] = double(booked - distinct);
        state.counters["wall_s"] = double(wallMs) / 1000.0;
        state.counters["max_pass_ms"] = double(maxPassMs);
        state.counters["max_buffer_chars"] = double(maxBuffer);
        state.counters["passes"] = passes;
        if (booked != records || distinct != records)
            state.SkipWithError("not every record was booked exactly once");
        session.close();
        bench::detachJournal(driver.received());
    }
}

} // namespace

BENCHMARK(BM_NetworkLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
