// The alarm service stopped with the program and started again: what the
// rules held in memory (the silence clock, the silence alarms still up, the
// day's count of unknown numbers, the position in the calls) and the open
// digest go on in the next run, so it neither misses nor repeats an alarm.

#include "alarmtestsupport.h"

#include "core/alarms/alarmservice.h"
#include "core/alarms/mailoutbox.h"
#include "core/app/application.h"

using namespace velmora;
using namespace velmora::alarms;
using velmora::test::AlarmTest;

namespace {

class AlarmRestartTest : public AlarmTest
{
protected:
    // One run of the program over the test database, on the test's clock.
    struct Run
    {
        explicit Run(Site &site) : app(site) {}
        Application app;
        AlarmEngine *engine = nullptr;
    };

    std::unique_ptr<Run> startRun()
    {
        auto run = std::make_unique<Run>(site());
        if (run->app.database().open(dbLocation(), QStringLiteral("k")) != db::OpenError::None) {
            ADD_FAILURE() << "the database did not open";
            return run;
        }
        AlarmService &service = run->app.alarmService();
        service.setClock([this] { return m_now; });
        run->engine = service.engine();
        EXPECT_NE(run->engine, nullptr);
        return run;
    }

    qint64 alarms(const QString &rule)
    {
        db::Statement q = m_db.prepare(QStringLiteral("SELECT count(*) FROM AlarmLog WHERE NazivPravila = ?"));
        q.bind(1, rule);
        return q.next() ? q.integer(0) : -1;
    }

    qint64 stored(const QString &name) { return alarmstate::value(m_db, name).value_or(-99); }
};

AlarmRule rule(AlarmKind kind, const QString &name)
{
    AlarmRule r;
    r.name = name;
    r.kind = kind;
    return r;
}

} // namespace

TEST_F(AlarmRestartTest, AStoppedServiceGoesOnWhereItStopped)
{
    set("Startup", "DatabasePassword", "k"); // the mail thread opens the database as well
    auto silent = rule(AlarmKind::ExchangeSilent, QStringLiteral("Tisina"));
    silent.minutes = 30;
    silent.allDay = true;
    addRule(silent);
    auto unknown = rule(AlarmKind::UnknownNumbers, QStringLiteral("Nepoznati"));
    unknown.count = 3;
    addRule(unknown);
    auto abroad = rule(AlarmKind::DialledPrefix, QStringLiteral("Inostranstvo"));
    abroad.prefixes = {QStringLiteral("00")};
    abroad.mail = true;
    abroad.digestMinutes = 60;
    addRule(abroad);
    LogRow call;
    call.broj = QStringLiteral("0049301234");

    // First run: records at 10:00, two unknown numbers and a call abroad
    // (its digest opens), and a local call the next pass looks at.
    auto run = startRun();
    ASSERT_NE(run->engine, nullptr);
    run->engine->recordsReceived();
    addCall(call);
    run->engine->unknownNumberMet();
    run->engine->unknownNumberMet();
    run->engine->evaluateBooked();
    LogRow local;
    const qint64 lastCall = addCall(local);
    m_now = m_now.addSecs(10); // the pass stores nothing: the minute is not over
    run->engine->evaluateBooked();
    m_now = QDateTime(QDate(2026, 3, 2), QTime(10, 20));
    run->engine->unknownNumberMet(); // met as the program stops: the count reaches the rule now
    run->app.shutDown();
    run.reset();
    EXPECT_EQ(alarms(QStringLiteral("Nepoznati")), 1);
    EXPECT_EQ(stored(QStringLiteral("Log")), lastCall);
    EXPECT_EQ(stored(QStringLiteral("Nepoznati")), 3);
    EXPECT_EQ(stored(QStringLiteral("TisinaSekundi")), 20 * 60);

    // Second run, five minutes later: the silence clock goes on from 20
    // minutes (the time the program was off is not silence).
    m_now = QDateTime(QDate(2026, 3, 2), QTime(10, 25));
    run = startRun();
    ASSERT_NE(run->engine, nullptr);
    EXPECT_EQ(stored(QStringLiteral("TisinaSekundi")), -1); // taken once
    m_now = m_now.addSecs(9 * 60);
    run->engine->checkSilence();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 0);
    m_now = m_now.addSecs(60);
    run->engine->checkSilence();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 1);
    // The same day's count goes on: the rule raised it once.
    run->engine->unknownNumberMet();
    run->engine->evaluateBooked();
    EXPECT_EQ(alarms(QStringLiteral("Nepoznati")), 1);
    // A second call abroad joins the digest the first run opened.
    addCall(call);
    run->engine->evaluateBooked();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM AlarmPosta WHERE Zbirno = 1")), 1);
    run->app.shutDown();
    run.reset();

    // Third run, still silent: the silence alarm is up already, and the
    // records coming again clear it once.
    m_now = m_now.addSecs(5 * 60);
    run = startRun();
    ASSERT_NE(run->engine, nullptr);
    m_now = m_now.addSecs(30 * 60);
    run->engine->checkSilence();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 1);
    run->engine->recordsReceived();
    run->engine->recordsReceived();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 2);
    m_now = m_now.addSecs(20 * 60);
    run->app.shutDown();
    run.reset();

    // A run that ends without its closing sequence (a crash) leaves the
    // next one the clock of its own start, not the older stop's 20 minutes.
    run = startRun();
    ASSERT_NE(run->engine, nullptr);
    run->engine->recordsReceived();
    run.reset();
    m_now = m_now.addSecs(60);
    run = startRun();
    ASSERT_NE(run->engine, nullptr);
    m_now = m_now.addSecs(29 * 60);
    run->engine->checkSilence();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 2);
    m_now = m_now.addSecs(60);
    run->engine->checkSilence();
    EXPECT_EQ(alarms(QStringLiteral("Tisina")), 3);
    run->app.shutDown();

    const QList<OutgoingMail> digest = outbox::due(m_db, m_now.addSecs(3600));
    ASSERT_EQ(digest.size(), 1);
    EXPECT_EQ(digest.first().body.count(QStringLiteral("Inostranstvo")), 2);
}
