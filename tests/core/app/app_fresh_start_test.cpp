// Start-up in process: the off-peak periods are loaded, a missing database
// is answered by the window's handler, and a service run ends on its own
// clock while the record timer stands still.
#include "core/app/application.h"

#include "core/acquisition/timer1.h"
#include "core/app/newdatabase.h"
#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/foundation/logs.h"
#include "core/tariff/pricing.h"
#include "core/tariff/trafficperiods.h"

#include <QFile>

#include "testsupport.h"

using namespace velmora;
using velmora::test::AppFolderTest;
using velmora::test::waitFor;

namespace {

// An unreadable file gives an empty string, so contains checks on a missing log simply fail.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class AppFreshStart : public AppFolderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that set() writes into its folder.
        AppFolderTest::SetUp();
        // Network input with nobody listening: no serial port is wanted.
        set("Startup", "ServerSerialPort", "0");
    }
    QString defaultDatabase() const { return AppFolder::file(QStringLiteral("telefon.mdb")); }
    QString startLog() const { return fileText(AppFolder::file(QStringLiteral("LogCentrala.txt"))); }
};

TEST_F(AppFreshStart, StartUpLoadsTheOffPeakPeriods)
{
    // The database is made with the built-in password so startUp can open it without a handler.
    ASSERT_TRUE(db::createDatabase(defaultDatabase(), db::CallDatabase::DefaultPassword));
    set("startup", "od1", "1260");
    set("startup", "do1", "420");
    set("startup", "Nedeljaod2", "600");
    Application app(site());
    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    const PeriodiSlabogSaobracaja p = PricingInputs::fromSite(site(), u':', u'\'').periodi;
    EXPECT_TRUE(p.ImaPerioda);
    EXPECT_EQ(p.periods[0][0].from, 1260);
    EXPECT_EQ(p.periods[0][0].to, 420);
    EXPECT_EQ(p.periods[2][1].from, 600);
    // 23:20 is 1400 minutes, inside 1260-to-420 across midnight. 12:00 is 720, outside it.
    EXPECT_TRUE(p.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 23 * 60 + 20));
    EXPECT_FALSE(p.offPeak(PeriodiSlabogSaobracaja::WorkingDay, 12 * 60));
    app.shutDown();

    // The next start reads the settings again: no keys, no periods.
    for (const char *key : {"od1", "do1", "Nedeljaod2"})
        ASSERT_TRUE(
            settings().DeleteIniValue(QStringLiteral("startup"), QLatin1String(key), settings().AppIniFileName()));
    // A second Application reads the settings again, so deleting the keys clears ImaPerioda.
    Application again(site());
    ASSERT_EQ(again.startUp(), Application::StartResult::Running);
    EXPECT_FALSE(PricingInputs::fromSite(site(), u':', u'\'').periodi.ImaPerioda);
    again.shutDown();
}

TEST_F(AppFreshStart, ServiceRunEndsOnItsOwnClockWithTheRecordTimerStopped)
{
    ASSERT_TRUE(db::createDatabase(defaultDatabase(), db::CallDatabase::DefaultPassword));
    set("Startup", "Periodocitavanja", "0.1");
    // Service mode with ServiceSeconds set to 0 means the run ends on the service clock alone.
    run().ServiceMode = true;
    run().ServiceSeconds = 0;
    Application app(site());
    bool finished = false;
    // The finished signal must come with code 0. The flag lets waitFor see it.
    QObject::connect(&app, &Application::finished, [&](int code) {
        finished = true;
        EXPECT_EQ(code, 0);
    });
    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    // A new database has no G1 zone: processing stays stopped.
    EXPECT_TRUE(app.processingStopped());
    // The record timer is stopped, so only the service clock can end the run, after counting the
    // hold of 5 down to 0.
    app.timer1()->stop();
    app.setStatusHold(5);
    ASSERT_TRUE(waitFor([&] { return finished; }, 30000));
    // The clock counted the hold down before it ended the run.
    EXPECT_EQ(app.statusHold(), 0);
    EXPECT_FALSE(app.isRunning());
    EXPECT_TRUE(startLog().contains(QStringLiteral("\tVelmora u service modu Prekinuo sa radom ")));
}

TEST_F(AppFreshStart, MissingDatabaseIsAnsweredByTheWindow)
{
    // Only the "choose another file" case creates this file and switches to it. The other cases
    // keep the default path.
    const QString other = path(QStringLiteral("other.mdb"));
    struct Case
    {
        const char *name;
        bool headless;
        std::function<bool(const QString &)> answer;
        Application::StartResult result;
        bool open;
        QString databasePath; // empty: the default one
    } const cases[] = {
        {"create",
         false,
         [](const QString &p) { return NewDatabase::create(p).ok(); },
         Application::StartResult::Running,
         true,
         {}},
        {"choose another file", false,
         [&](const QString &) {
             // The other file is created with the configured password and made current.
             // DatabasePath then points at it.
             return db::createDatabase(other, db::CallDatabase::configuredPassword()) && useDatabaseFile(other);
         },
         Application::StartResult::Running, true, other},
        {"quit", false, [](const QString &) { return false; }, Application::StartResult::MustEnd, false, {}},
        {"headless never asks",
         true,
         [](const QString &) { return true; },
         Application::StartResult::MustEnd,
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Files, lokacija and the start log are reset for each case, so each check sees only this
        // case's start.
        QFile::remove(defaultDatabase());
        QFile::remove(other);
        settings().DeleteIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), settings().AppIniFileName());
        QFile::remove(AppFolder::file(QStringLiteral("LogCentrala.txt")));
        QStringList asked;
        Application app(site());
        app.setHeadless(c.headless);
        app.setMissingDatabaseHandler([&](const QString &p) {
            asked << p;
            return c.answer(p);
        });
        EXPECT_EQ(app.startUp(), c.result);
        EXPECT_EQ(app.databaseOpen(), c.open);
        // Windowed starts call the handler once with the default path. Headless starts never call
        // it.
        EXPECT_EQ(asked, c.headless ? QStringList() : QStringList{defaultDatabase()});
        EXPECT_EQ(runContext().DatabasePath, c.databasePath.isEmpty() ? defaultDatabase() : c.databasePath);
        // The start log gains "započeo" only when the database was opened.
        EXPECT_EQ(startLog().contains(QStringLiteral("započeo")), c.open);
        app.shutDown();
    }
}

} // namespace
