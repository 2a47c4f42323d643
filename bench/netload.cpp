// Load check of the network record input: pbxsim plays unique line records
// over loopback at a fixed rate; the network session appends them to the
// buffer and the record pipeline books them every 3 s like the record timer.
// Every record must be booked, none twice.  Rate and length come from
// LOADCHECK_RATE (default 10000 per second) and LOADCHECK_SECONDS (default
// 5; scripts/loadcheck runs 60).  With LOADCHECK_WEB_CLIENTS (scripts/loadcheck
// runs 50) the web view serves on its own thread meanwhile, and that many
// simulated managers poll the live page every 2 s from another thread; the
// live answers' times are reported.

#include "core/acquisition/networksession.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/operators.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/site.h"
#include "core/records/recorddriver.h"
#include "web/webservice.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <optional>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Unset, unparsable, zero or negative values give the fallback; LOADCHECK_RATE=0 runs at 10000 per
// second.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// PBXSIM names the simulator; otherwise it is looked for relative to this benchmark's own folder.
QString pbxsimPath()
{
    const QString fromEnv = qEnvironmentVariable("PBXSIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/pbxsim/pbxsim");
}

// Managers with the live page open: each asks for what was booked since its
// last answer every two seconds, on a thread of their own.
class LivePollers final : public QObject
{
public:
    // Totals over all pollers; m_mutex guards them because the replies update them on the poll
    // thread while figures() is read from the benchmark thread.
    struct Figures
    {
        qint64 answers = 0;
        qint64 failures = 0;
        qint64 maxMs = 0;
        qint64 totalMs = 0;
        qint64 calls = 0; // calls the answers brought
    };

    // Runs on the poll thread (queued there through invokeMethod), so the manager, timers and
    // replies it makes all belong to that thread. Each client has its own timer and its own
    // `after`, shared by the timer lambda and the reply lambda through a shared_ptr.
    void start(quint16 port, const QByteArray &cookie, int clients)
    {
        m_net = new QNetworkAccessManager(this);
        m_net->setCookieJar(new QNetworkCookieJar(m_net));
        for (int i = 0; i < clients; ++i) {
            auto *timer = new QTimer(this);
            timer->setInterval(2000);
            auto after = std::make_shared<qint64>(0);
            // Every tick asks only for what came after the last value this client saw.
            connect(timer, &QTimer::timeout, this, [this, port, cookie, after] {
                QNetworkRequest request(
                    QUrl(QStringLiteral("http://127.0.0.1:%1/live/data?after=%2").arg(port).arg(*after)));
                request.setRawHeader("Cookie", "velmora_session=" + cookie);
                QElapsedTimer clock;
                clock.start();
                QNetworkReply *reply = m_net->get(request);
                connect(reply, &QNetworkReply::finished, this, [this, reply, clock, after] {
                    const qint64 ms = clock.elapsed();
                    const QByteArray body = reply->readAll();
                    const bool ok = reply->error() == QNetworkReply::NoError;
                    reply->deleteLater();
                    // The value after "last": up to the next comma becomes the next `after`; for a
                    // body with "last":1234, the 7 characters of "last": are skipped and 1234 is
                    // read.
                    const qsizetype at = body.indexOf("\"last\":");
                    if (ok && at >= 0)
                        *after = body.mid(at + 7, body.indexOf(',', at) - at - 7).toLongLong();
                    // A failed reply counts as a failure only; its time goes into no average.
                    QMutexLocker lock(&m_mutex);
                    if (!ok) {
                        ++m_figures.failures;
                        return;
                    }
                    ++m_figures.answers;
                    m_figures.totalMs += ms;
                    m_figures.maxMs = std::max(m_figures.maxMs, ms);
                    // Calls are counted as the occurrences of "id": in the body.
                    m_figures.calls += body.count("\"id\":");
                });
            });
            // Starts are spread over the 2 s interval, e.g. 50 clients start 40 ms apart; std::max
            // keeps the divisor at least 1.
            QTimer::singleShot(i * 2000 / std::max(1, clients), timer, qOverload<>(&QTimer::start));
        }
    }
    Figures figures()
    {
        QMutexLocker lock(&m_mutex);
        return m_figures;
    }

private:
    // Parented to the pollers, so it goes when they are deleted.
    QNetworkAccessManager *m_net = nullptr;
    QMutex m_mutex;
    Figures m_figures;
};

// Logs the built-in Supervisor in; the session cookie's value.
QByteArray webLogin(quint16 port)
{
    // No event loop runs here, so the loop below pumps events until the reply finishes or 30 s
    // pass.
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(port)));
    // Manual redirects keep the login reply itself, whose Set-Cookie header holds the session.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = net.post(request, "name=Supervisor&password=bench-web-1");
    QDeadlineTimer deadline(30000);
    while (!reply->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QByteArray cookie = reply->rawHeader("Set-Cookie");
    reply->deleteLater();
    // The cookie value lies between the first '=' and the first ';'; "velmora_session=abc; Path=/"
    // gives "abc".
    cookie = cookie.mid(cookie.indexOf('=') + 1);
    return cookie.left(cookie.indexOf(';'));
}

void BM_NetworkLoad(benchmark::State &state)
{
    const int rate = envInt("LOADCHECK_RATE", 10000);
    const int seconds = envInt("LOADCHECK_SECONDS", 5);
    // Records to send and to expect booked; the defaults give 50,000.
    const qint64 records = qint64(rate) * seconds;

    for (auto _ : state) {
        QTemporaryDir dir;
        std::optional<Site> site;
        bench::preparePanasonicFolder(site, dir);
        // These settings go in before the driver, web view and network session are built.
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("UpisBesplatnihPoziva"), QStringLiteral("1"));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1"));
        quint16 port = 0;
        {
            // Listening on port 0 lets the system pick a free loopback port; the probe closes when
            // this block ends, leaving the number for pbxsim and the TCPPort setting.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("TCPPort"), QString::number(port));
        const QString path = dir.filePath(QStringLiteral("telefon.mdb"));
        db::createDatabase(path, QStringLiteral("k"));
        db::Connection conn;
        conn.open(path, QStringLiteral("k"));
        // The same connection serves the pipeline, the journal and the counts read at the end.
        RecordDriver driver(*site, conn);
        driver.start();
        bench::attachJournal(driver.received(), dir, conn);

        QProcess sim;
        // pbxsim quits after the last record; its exit ends the wait loop below.
        sim.start(pbxsimPath(), {QStringLiteral("--port"), QString::number(port), QStringLiteral("--generate"),
                                 QString::number(records), QStringLiteral("--rate"), QString::number(rate),
                                 QStringLiteral("--quit-when-done")});
        if (!sim.waitForStarted(5000)) {
            state.SkipWithError("pbxsim did not start");
            return;
        }
        QDeadlineTimer ready(60000);
        // Waits up to 60 s for "listening" on pbxsim's output before the session connects to it.
        while (!sim.readAllStandardOutput().contains("listening") && !ready.hasExpired())
            sim.waitForReadyRead(100);

        // The web view and its pollers, when asked for.
        const int webClients = qEnvironmentVariableIntValue("LOADCHECK_WEB_CLIENTS");
        // Declared outside the branch so the service and the thread outlive the polling and are
        // stopped only after the counters are read.
        web::WebService webService;
        QThread pollThread;
        LivePollers *pollers = nullptr;
        if (webClients > 0) {
            setSupervisorPassword(QStringLiteral("bench-web-1"));
            web::WebConfig config;
            // Port 0 lets the service pick its own port, read back through webService.port().
            config.port = 0;
            config.databasePath = path;
            config.databaseKey = QStringLiteral("k");
            config.readingInstance = true;
            config.applicationFolder = site->folder();
            const QString error = webService.start(config);
            if (!error.isEmpty()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            const QByteArray cookie = webLogin(webService.port());
            pollers = new LivePollers;
            // Moved before the thread starts, then started by a call queued to that thread, so its
            // timers and network objects live there.
            pollers->moveToThread(&pollThread);
            pollThread.start();
            QMetaObject::invokeMethod(pollers, [pollers, port = webService.port(), cookie, webClients] {
                pollers->start(port, cookie, webClients);
            });
        }

        NetworkSession session(driver.received(), *site);
        qint64 maxBuffer = 0;
        qint64 maxPassMs = 0;
        int passes = 0;
        // The buffer size is sampled every time text arrives, giving the largest backlog between
        // passes.
        QObject::connect(&session, &NetworkSession::textReceived,
                         [&] { maxBuffer = std::max<qint64>(maxBuffer, driver.received().size()); });
        QTimer timer1;
        timer1.setInterval(3000);
        // Passes every 3 s, as the record timer does; the longest pass is kept.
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
        // Four times the planned length plus 60 s; with 5 s that is 80 s before the wait gives up.
        QDeadlineTimer deadline(qint64(seconds) * 1000 * 4 + 60000);
        while (sim.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        // What arrived before the close, then the last pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // Stopped before the final drain so that no timed pass runs during it.
        timer1.stop();
        driver.feed(QString()); // passes until the buffer is drained
        const qint64 wallMs = wall.elapsed();

        // Counts all Log rows and their distinct numbers; a distinct count below the total means
        // some number was booked more than once.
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
        if (pollers) {
            // Figures are read first; the pollers are then deleted on their own thread, with the
            // benchmark blocking until that is done, and only then does the thread quit.
            const LivePollers::Figures f = pollers->figures();
            QMetaObject::invokeMethod(
                pollers, [pollers] { delete pollers; }, Qt::BlockingQueuedConnection);
            pollThread.quit();
            pollThread.wait();
            // The web view stops after its pollers are gone.
            webService.stop();
            state.counters["web_clients"] = webClients;
            state.counters["live_answers"] = double(f.answers);
            state.counters["live_failures"] = double(f.failures);
            state.counters["live_avg_ms"] = f.answers ? double(f.totalMs) / double(f.answers) : 0.0;
            state.counters["live_max_ms"] = double(f.maxMs);
            state.counters["live_calls_seen"] = double(f.calls);
        }
        // Any missing or doubled record marks the run as failed; the counters are still reported.
        if (booked != records || distinct != records)
            state.SkipWithError("not every record was booked exactly once");
        // The session closes and the journal is detached before the temporary folder goes at the
        // end of the iteration.
        session.close();
        bench::detachJournal(driver.received());
    }
}

} // namespace

// One long iteration, in wall time, since the work is spread over pbxsim, the poll thread and this
// one.
BENCHMARK(BM_NetworkLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
