/*
 * Checks Timer1, whose tick runs its step callbacks in a fixed order: OsveziGovornice, serialPoll,
 * ObradaRazgovora, serviceModeEnd, billingExchange and RefreshStatus. The fixture wires each step
 * to record a label, and the serial step moves m_arriving into the shared RecordBuffer. That lets
 * the tests see which steps a tick skips, that a throwing step is logged while later steps still
 * run, and how the interval follows the reading-period setting.
 */
#include "acquisitiontestsupport.h"

#include "core/acquisition/timer1.h"
#include "core/foundation/recordbuffer.h"

#include <stdexcept>

namespace velmora {
namespace {

class Timer1Test : public test::AppFolderTest
{
protected:
    void wire(Timer1 &timer)
    {
        // note returns a callback that appends a fixed label.
        auto note = [this](const char *step) { return [this, step] { m_steps.append(QString::fromLatin1(step)); }; };
        timer.OsveziGovornice = note("cabins");
        timer.serialPoll = [this] {
            m_steps.append(QStringLiteral("serial"));
            m_received += m_arriving;
        };
        // The pipeline step clears the buffer, as consuming the records would.
        timer.ObradaRazgovora = [this] {
            m_steps.append(QStringLiteral("pipeline"));
            m_received.clear();
        };
        timer.serviceModeEnd = note("service");
        timer.billingExchange = note("billing");
        timer.RefreshStatus = note("status");
    }

    RecordBuffer m_received;
    QStringList m_steps;
    QString m_arriving;
};

TEST_F(Timer1Test, TickRunsItsStepsInOrder)
{
    Timer1 timer(m_received, site());
    wire(timer);

    timer.tick();
    // With an empty buffer the pipeline step is skipped, and so are OsveziGovornice and
    // billingExchange.
    EXPECT_EQ(m_steps, QStringList({"serial", "service", "status"})) << "no records, no pipeline";

    m_steps.clear();
    m_arriving = QStringLiteral("REC\r\n");
    run().ClientInstance = true;
    set(QStringLiteral("Razmena"), QStringLiteral("Folder"), path(QStringLiteral("razmena")));
    timer.tick();
    // With ClientInstance, a Razmena folder and arriving records, all six steps run in order.
    EXPECT_EQ(m_steps, QStringList({"cabins", "serial", "pipeline", "service", "billing", "status"}));
}

TEST_F(Timer1Test, FailingStepIsReportedAndTheTickGoesOn)
{
    Timer1 timer(m_received, site());
    wire(timer);
    timer.serialPoll = [] { throw std::runtime_error("port gone"); };
    timer.tick();
    // The throwing serialPoll is logged to ErrorLog.txt under "FrmMain Subroutine Timer1" with its
    // message. The pipeline does not run because nothing arrived.
    EXPECT_EQ(m_steps, QStringList({"service", "status"}));
    const QByteArray errors = test::readFile(path(QStringLiteral("ErrorLog.txt")));
    EXPECT_TRUE(errors.contains("FrmMain Subroutine Timer1")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("port gone"));
}

TEST_F(Timer1Test, IntervalComesFromTheReadingPeriod)
{
    Timer1 timer(m_received, site());
    timer.loadInterval();
    // The default interval is 3000 ms, a period of 0.25 s gives 250 ms, and 0 is raised to 1 ms.
    EXPECT_EQ(timer.interval(), 3000);
    set(QStringLiteral("Startup"), QStringLiteral("Periodocitavanja"), QStringLiteral("0.25"));
    timer.loadInterval();
    EXPECT_EQ(timer.interval(), 250);
    set(QStringLiteral("Startup"), QStringLiteral("Periodocitavanja"), QStringLiteral("0"));
    timer.loadInterval();
    EXPECT_EQ(timer.interval(), 1);
}

TEST_F(Timer1Test, RunningTimerTicks)
{
    Timer1 timer(m_received, site());
    wire(timer);
    timer.setIntervalSeconds(0.01);
    timer.start();
    // With a 10 ms interval, two status steps mean the started timer has ticked at least twice.
    EXPECT_TRUE(test::waitFor([&] { return m_steps.count(QStringLiteral("status")) >= 2; }));
    timer.stop();
}

} // namespace
} // namespace velmora
