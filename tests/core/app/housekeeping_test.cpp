// Totals and stale-call deletion over a real encrypted call database.
#include "dbtestsupport.h"

#include "core/app/housekeeping.h"

namespace velmora {
namespace {

// A fixed clock makes each days-ago offset land on a stable date relative to the 90-day cut-off.
const QDateTime kNow(QDate(2024, 6, 30), QTime(14, 0));

class HousekeepingTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        // If the base setup failed, m_db cannot be used, so no keeper is built on it.
        if (HasFatalFailure())
            return;
        m_keeper = std::make_unique<Housekeeping>(site(), m_db);
        m_keeper->setClock([] { return kNow; });
        QObject::connect(m_keeper.get(), &Housekeeping::notice, [this](const QString &t) { m_notices << t; });
        set("Startup", "BrisanjeZastarelih", "1");
        set("Startup", "ZastareliPoziviDan", "90");
    }
    void TearDown() override
    {
        // Destroys the keeper first, so it never outlives the database it was given.
        m_keeper.reset();
        DatabaseFolderTest::TearDown();
    }
    // Inserts a Log row at 10:00 on the day daysAgo back. The price is dereferenced from
    // Money::parse, so it must be a text that parses.
    void call(int daysAgo, const char *cena, bool charged)
    {
        auto q =
            m_db.prepare(QStringLiteral("INSERT INTO Log (Cena, Datum, Lokal, naplaceno) VALUES (?, ?, '101', ?)"));
        q.bind(1, *Money::parse(QLatin1String(cena)))
            .bind(2, QDateTime(kNow.date().addDays(-daysAgo), QTime(10, 0)))
            .bindBool(3, charged);
        q.run();
    }
    void incomingCall(int daysAgo)
    {
        auto q = m_db.prepare(QStringLiteral("INSERT INTO Incoming (Datum, Lokal) VALUES (?, '101')"));
        q.bind(1, QDateTime(kNow.date().addDays(-daysAgo), QTime(10, 0)));
        q.run();
    }
    qint64 count(const char *table)
    {
        auto q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return q.next() ? q.integer(0) : -1;
    }

    std::unique_ptr<Housekeeping> m_keeper;
    QStringList m_notices;
};

// Each case empties both tables first. Of the two incoming calls (120 and 3 days back) only the
// older one goes, so one always remains. In hotel mode a single unpaid stale call (91 days) keeps
// all three outgoing calls and raises the blocking notice.
TEST_F(HousekeepingTest, StaleCallDeletion)
{
    const struct
    {
        const char *name;
        bool hotel;
        QList<std::pair<int, bool>> calls; // days ago, charged
        qint64 logLeft;
        qint64 incomingLeft;
        const char *notice;
    } cases[] = {
        {"one stale call is kept", false, {{91, false}, {5, false}}, 2, 1, nullptr},
        {"two stale calls go, the fresh one stays",
         false,
         {{91, false}, {200, true}, {5, false}},
         1,
         1,
         "Obrisano 2 poziva"},
        // The cut-off is midnight of the day 90 days back: that day stays.
        {"the cut-off day itself stays", false, {{90, false}, {90, false}}, 2, 1, nullptr},
        {"hotel: one unpaid stale call blocks outgoing deletion",
         true,
         {{91, false}, {95, true}, {96, true}},
         3,
         1,
         "Postoje zastareli nenaplaceni razgovori, Brisanje nije izvrseno"},
        {"hotel: paid stale calls go", true, {{91, true}, {95, true}, {5, false}}, 1, 1, "Obrisano 2 poziva"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_db.exec(QStringLiteral("DELETE FROM Log"));
        m_db.exec(QStringLiteral("DELETE FROM Incoming"));
        m_notices.clear();
        set("startup", "Hotel", c.hotel ? "1" : "0");
        for (const auto &[days, charged] : c.calls)
            call(days, "1.00", charged);
        incomingCall(120);
        incomingCall(3);
        m_keeper->BrisiZastarele();
        EXPECT_EQ(count("Log"), c.logLeft);
        // Stale incoming calls go in every mode, blocked or not.
        EXPECT_EQ(count("Incoming"), c.incomingLeft);
        EXPECT_EQ(m_notices, c.notice ? QStringList{QLatin1String(c.notice)} : QStringList{});
    }
}

TEST_F(HousekeepingTest, DeletionOffKeepsEverything)
{
    set("Startup", "BrisanjeZastarelih", "0");
    call(300, "1", false);
    call(300, "1", false);
    incomingCall(300);
    m_keeper->BrisiZastarele();
    EXPECT_EQ(count("Log"), 2);
    EXPECT_EQ(count("Incoming"), 1);
}

// An empty Log shows empty totals, not zeros. The first total sums every call, 1500.50 + 2.25 +
// 0.25 = 1,503.00. The second sums only charged calls, 1500.50 + 0.25 = 1,500.75, and both use a
// thousands separator.
TEST_F(HousekeepingTest, TotalsCountChargedCallsByTheirFlag)
{
    m_keeper->tick();
    EXPECT_EQ(m_keeper->LblUtrosenoSuma(), QString());
    EXPECT_EQ(m_keeper->LblNaplacenoSuma(), QString());

    QStringList shown;
    QObject::connect(m_keeper.get(), &Housekeeping::totalsChanged, [&](const QString &u, const QString &n) {
        shown = {u, n};
    });
    call(1, "1500.50", true);
    call(1, "2.25", false);
    call(1, "0.25", true);
    m_keeper->tick(); // as a click on a total label does
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1,503.00"), QStringLiteral("1,500.75")}));
}

// With the counter at TicksPerCycle, Server "0" deletes nothing and leaves the counter where it
// is. Server "1" deletes the 100-day calls, runs the line rebuild once and resets the counter to
// 0. The watchdog runs on both ticks. Once ReadingInstance is false, a tick skips the watchdog and
// only moves the counter from 0 to 1.
TEST_F(HousekeepingTest, TheCycleTickDeletesRebuildsAndCountsAgain)
{
    int rebuilds = 0;
    int watchdogs = 0;
    m_keeper->setLineRebuild([&] {
        ++rebuilds;
        return true;
    });
    m_keeper->setWatchdog([&] { ++watchdogs; });
    m_keeper->setWatchdogEnabled(true);
    set("Run", "DirektneUNiz", "0");
    call(100, "1", false);
    call(100, "1", false);

    const struct
    {
        const char *server;
        qint64 logLeft;
        int counterAfter;
        int rebuilds;
    } cases[] = {{"0", 2, Housekeeping::TicksPerCycle, 0}, {"1", 0, 0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server);
        set("Startup", "Server", c.server);
        rebuilds = 0;
        m_keeper->setTickCounter(Housekeeping::TicksPerCycle);
        m_keeper->tick();
        EXPECT_EQ(count("Log"), c.logLeft);
        EXPECT_EQ(m_keeper->tickCounter(), c.counterAfter);
        EXPECT_EQ(rebuilds, c.rebuilds);
        // Totals stay current in both; a tick reads them before it deletes.
        EXPECT_EQ(m_keeper->LblUtrosenoSuma(), QStringLiteral("2.00"));
    }
    EXPECT_EQ(watchdogs, 2);

    run().ReadingInstance = false;
    m_keeper->tick();
    EXPECT_EQ(watchdogs, 2);
    EXPECT_EQ(m_keeper->tickCounter(), 1);
}

// The timer first fires after FirstIntervalMs and then switches to IntervalMs. That long interval
// is why only one tick arrives before stop().
TEST_F(HousekeepingTest, FirstTickComesSoonThenTheLongInterval)
{
    int ticks = 0;
    QObject::connect(&m_keeper->TimerSuma(), &QTimer::timeout, [&] { ++ticks; });
    m_keeper->start();
    EXPECT_EQ(m_keeper->TimerSuma().interval(), Housekeeping::FirstIntervalMs);
    test::waitFor([&] { return ticks != 0; });
    ASSERT_EQ(ticks, 1);
    EXPECT_EQ(m_keeper->TimerSuma().interval(), Housekeeping::IntervalMs);
    m_keeper->stop();
}

} // namespace
} // namespace velmora
