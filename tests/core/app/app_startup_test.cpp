/*
 * Checks how Application starts and closes in a temporary application folder. Each test builds the
 * call database where it needs one, calls startUp, and then checks the start result, the settings
 * written back, the lines in LogCentrala.txt or ErrorLog.txt and the count of open shifts. SetUp
 * turns error boxes on, so start-up messages go to whatever ErrorSink a test installs, and
 * TearDown removes that sink again. Further cases cover the built-in database key and its renewal,
 * a timed service run, a missing database with and without a window, the mapping of start-up error
 * numbers to texts, and the exit question.
 */
#include "core/app/application.h"

#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <QThread>
#include <optional>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Keeps only the message text and drops the title, in the order shown, so first() is the first
// message start-up raised.
class RecordingSink : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

// An unopenable or missing file reads as an empty string, so count() checks on a log that was
// never written give 0 instead of failing here.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class AppStartup : public test::AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // Start-up's messages reach the recording sink.
        run().ShowErrorBoxes = true;
        // No serial port is wanted here: the network seam does nothing yet.
        set("Startup", "ServerSerialPort", "0");
    }
    void TearDown() override
    {
        // Clears the global sink before the folder goes away, so no later test is left with a
        // pointer to a RecordingSink that lived on a finished test's stack.
        setErrorSink(nullptr);
        AppFolderTest::TearDown();
    }

    void makeDatabase()
    {
        // An ASSERT in a void helper only leaves the helper, so the calling test goes on even when
        // the database could not be made.
        ASSERT_TRUE(
            db::createDatabase(AppFolder::file(QStringLiteral("telefon.mdb")), db::CallDatabase::DefaultPassword));
    }

    // Opens a separate connection with the built-in key, so it only works while the database still
    // uses that key. It returns -1 when the count yields no row.
    qint64 openShifts()
    {
        db::Connection c;
        EXPECT_EQ(c.open(AppFolder::file(QStringLiteral("telefon.mdb")), db::CallDatabase::DefaultPassword),
                  db::OpenError::None);
        db::Statement q = c.prepare(QStringLiteral("SELECT COUNT(*) FROM Smena WHERE zakljucena = 0"));
        return q.next() ? q.integer(0) : -1;
    }

    QString log() const { return fileText(AppFolder::file(QStringLiteral("LogCentrala.txt"))); }
};

// Start, a doubled close and a second start: the close emits finished(0) only once, and the second
// start reuses the open shift instead of adding one.
TEST_F(AppStartup, StartAndCloseWriteTheirLinesAndKeepOneOpenShift)
{
    makeDatabase();
    {
        Application app(site());
        ASSERT_EQ(app.startUp(), Application::StartResult::Running);
        EXPECT_TRUE(app.databaseOpen());
        EXPECT_TRUE(app.isRunning());
        EXPECT_EQ(settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("Hotel"), QString()),
                  QStringLiteral("0"));
        EXPECT_EQ(settings().GetIniValue(QStringLiteral("Startup"), QStringLiteral("ProgramVersion"), QString()),
                  Application::version());
        EXPECT_TRUE(app.housekeepingTimer()->isActive());
        int finishedCode = -1;
        QObject::connect(&app, &Application::finished, [&](int code) { finishedCode = code; });
        app.shutDown();
        app.shutDown(); // a second close does nothing
        EXPECT_EQ(finishedCode, 0);
        EXPECT_FALSE(app.databaseOpen());
    }
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("\tVelmora započeo sa radom ")), 1);
    EXPECT_EQ(text.count(QStringLiteral("\tVelmora Prekinuo sa radom ")), 1);
    // The close line is followed by an empty line, so the file ends in two CRLF pairs.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n"))) << text.toStdString();
    // A normal run writes none of the service-mode wording.
    EXPECT_FALSE(text.contains(QStringLiteral("service")));
    EXPECT_EQ(openShifts(), 1);

    // The next start finds the open shift and adds none.
    Application again(site());
    ASSERT_EQ(again.startUp(), Application::StartResult::Running);
    again.shutDown();
    EXPECT_EQ(openShifts(), 1);
}

// A database still keyed with the program's built-in key: one line in the
// error log per start (never the key), until the key is renewed; a billing
// database that shared the key keeps it.
TEST_F(AppStartup, BuiltInDatabaseKeyIsLoggedOnceAndRenewedOnRequest)
{
    makeDatabase();
    const QString errorLog = AppFolder::file(QStringLiteral("ErrorLog.txt"));
    const QString warning = Application::builtInKeyText();
    {
        Application app(site());
        int changes = 0;
        QObject::connect(&app, &Application::databaseKeyChanged, [&] { ++changes; });
        ASSERT_EQ(app.startUp(), Application::StartResult::Running);
        EXPECT_TRUE(app.databaseKeyBuiltIn());
        EXPECT_EQ(fileText(errorLog).count(warning), 1) << fileText(errorLog).toStdString();
        EXPECT_FALSE(fileText(errorLog).contains(db::CallDatabase::DefaultPassword));

        // Set before the renewal, so renewDatabaseKey keeps the old key for the billing file under
        // ExtraConnectionKey (checked below).
        settings().SetIniValue(QStringLiteral("Run"), QStringLiteral("ExtraConnection"), QStringLiteral("billing.mdb"));
        ASSERT_TRUE(app.renewDatabaseKey());
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(app.databaseKeyBuiltIn());
        EXPECT_EQ(settings().GetIniValue(QStringLiteral("Run"), QStringLiteral("ExtraConnectionKey"), QString()),
                  db::CallDatabase::DefaultPassword);
        // The run goes on on the new key.
        app.mainConnection()->exec(QStringLiteral("INSERT INTO Log (Broj) VALUES ('0113')"));
        app.shutDown();
    }
    // Read after the application is gone: the renewed key is 64 characters long and opens the file
    // in place of the built-in key.
    const QString key = db::CallDatabase::configuredPassword();
    EXPECT_EQ(key.size(), 64);
    EXPECT_FALSE(fileText(errorLog).contains(key)) << "a key never goes into a log";
    db::Connection c;
    EXPECT_EQ(c.open(AppFolder::file(QStringLiteral("telefon.mdb")), key), db::OpenError::None);
    c.close();

    Application again(site());
    ASSERT_EQ(again.startUp(), Application::StartResult::Running);
    EXPECT_FALSE(again.databaseKeyBuiltIn());
    again.shutDown();
    // The second start finds a renewed key, so the warning count stays at the one line from the
    // first start.
    EXPECT_EQ(fileText(errorLog).count(warning), 1);
}

// ServiceSeconds of 1 makes the run expire quickly. The loop polls every 50 ms for up to 10 s
// until serviceTimeUp.
TEST_F(AppStartup, ServiceRunEndsAfterItsLengthUnlessTheStatusIsHeld)
{
    makeDatabase();
    run().ServiceMode = true;
    run().ServiceSeconds = 1;
    Application app(site());
    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    // Right after start the time is not up, so the run goes on.
    EXPECT_FALSE(app.checkServiceEnd());
    QElapsedTimer t;
    t.start();
    while (!app.serviceTimeUp() && t.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(app.serviceTimeUp());
    // A non-zero status hold defers the end even though the time is up. Releasing it with 0 lets
    // checkServiceEnd stop the run.
    app.setStatusHold(3);
    EXPECT_FALSE(app.checkServiceEnd());
    app.setStatusHold(0);
    EXPECT_TRUE(app.checkServiceEnd());
    EXPECT_FALSE(app.isRunning());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("\tVelmora u service modu započeo sa radom ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\tVelmora u service modu Prekinuo sa radom ")));
    // Either duration is accepted, because the measured length depends on the timing of the
    // polling loop.
    EXPECT_TRUE(text.contains(QStringLiteral("\t Predvidjeno Trajanje: 1  Trajanje:  2")) ||
                text.contains(QStringLiteral("\t Predvidjeno Trajanje: 1  Trajanje:  3")))
        << text.toStdString();
    EXPECT_TRUE(app.caption().contains(QStringLiteral(" (service mode) Ugasiću se u ")));
}

// With a window the missing file is reported through the sink with number 3024, which
// openErrorToStep gives FileMissing. The start still reports Running but without a database.
TEST_F(AppStartup, MissingDatabaseIsReportedAndStartUpGoesOnWithAWindow)
{
    RecordingSink sink;
    setErrorSink(&sink);
    Application app(site());
    EXPECT_EQ(app.startUp(), Application::StartResult::Running);
    EXPECT_FALSE(app.databaseOpen());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(sink.messages.first().startsWith(QStringLiteral("FormLoad 3024 ")))
        << sink.messages.first().toStdString();
    app.shutDown();
}

// Headless, the same missing file ends the start (MustEnd). The error goes to ErrorLog.txt, no
// start line is logged, and the settings file stays byte for byte the same.
TEST_F(AppStartup, MissingDatabaseEndsAHeadlessRun)
{
    const QString settingsBefore = fileText(AppFolder::settingsFilePath());
    Application app(site());
    app.setHeadless(true);
    EXPECT_EQ(app.startUp(), Application::StartResult::MustEnd);
    EXPECT_TRUE(fileText(AppFolder::file(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("FormLoad 3024")));
    EXPECT_FALSE(log().contains(QStringLiteral("započeo")));
    // A start that fails writes nothing into the settings.
    EXPECT_EQ(fileText(AppFolder::settingsFilePath()), settingsBefore);
}

// 3045 and 3356 end the run. The port errors put the given port text ("3") into their message and
// let the run go on. Any other number becomes "FormLoad <number> <description>".
TEST(AppStartupMessages, ErrorNumbersMapToTheirMessages)
{
    struct Case
    {
        int number;
        QString expected;
        bool mustEnd;
    } cases[] = {
        {3045, QStringLiteral("Nedostupna baza podataka\nPotrazite aplikaciju u status baru"), true},
        {3356, QStringLiteral("Nedostupna baza podataka"), true},
        {8005, QStringLiteral("Ne mogu da otvorim serijski port 3\n Probajte sa drugim portom Options -> DataSource"),
         false},
        {8012, QStringLiteral("Ne mogu da otvorim serijski port 3\n Probajte sa drugim portom Options -> DataSource"),
         false},
        {8002, QStringLiteral("Ne postoji port 3\nUnesite oznaku serijskog porta Options -> DataSource"), false},
        {94, QStringLiteral("FormLoad 94 Invalid use of Null"), false},
    };
    for (const Case &c : cases) {
        // Starts each flag at the opposite of the expected value, so the check proves
        // startupMessage writes the flag in both directions.
        bool mustEnd = !c.mustEnd;
        const QString text = Application::startupMessage({c.number, QStringLiteral("Invalid use of Null")},
                                                         QStringLiteral("3"), false, &mustEnd);
        EXPECT_EQ(text, c.expected) << c.number;
        EXPECT_EQ(mustEnd, c.mustEnd) << c.number;
    }
    EXPECT_EQ(Application::openErrorToStep(db::OpenError::Locked, {}).number, 3045);
    EXPECT_EQ(Application::openErrorToStep(db::OpenError::FileMissing, {}).number, 3024);
}

// With IzlazPotvrda "0" there is no question. With "1" the default text is asked unless
// IzlazPotvrdaTekst is set, and mainMenu does not change the outcome in these cases. The settings
// change between calls on one application, so exitQuestion reads them on each call.
TEST_F(AppStartup, ExitQuestion)
{
    struct Case
    {
        const char *confirm;
        const char *ownText;
        bool mainMenu;
        QString expected;
    } cases[] = {
        {"0", "", true, QString()},
        {"1", "", true, QStringLiteral("Da li zaista želite ugasiti aplikaciju")},
        {"1", "", false, QStringLiteral("Da li zaista želite ugasiti aplikaciju")},
        {"1", "Zatvoriti?", false, QStringLiteral("Zatvoriti?")},
        {"1", "Zatvoriti?", true, QStringLiteral("Zatvoriti?")},
    };
    Application app(site());
    for (const Case &c : cases) {
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrda"),
                               QString::fromLatin1(c.confirm));
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IzlazPotvrdaTekst"),
                               QString::fromUtf8(c.ownText));
        EXPECT_EQ(app.exitQuestion(c.mainMenu), c.expected) << c.confirm << c.ownText;
    }
}

} // namespace
