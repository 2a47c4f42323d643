// A fresh installation through the real executable: off-peak periods from
// the settings reach the booked price, a service run ends by itself while
// record processing is stopped, and a new database made with
// --new-database books calls.
#include "core/db/calldatabase.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "processsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

const QString Executable = test::velmoraExecutable();
using test::fileText;
using test::pollUntil;

// One outgoing PANASONIC record in the demo layout: date 1-8, time 10-16
// ("hh:mmAM", the end of the call), extension 19-21, line 24-25, number
// 27-51, duration 58-65 ("hh:mm'ss").
QByteArray outgoingRecord(const QDate &date, const QTime &end, const QString &number, int seconds)
{
    // The record starts as 80 spaces, so any column that no field writes stays blank and the line
    // length is fixed before the fields go in.
    QString line(80, u' ');
    // put takes 1-based, inclusive columns and writes exactly width characters: longer text is cut
    // and shorter text padded with spaces, so replace never changes the line length. For example,
    // put(19, 21, "101") fills indexes 18 to 20.
    const auto put = [&line](int from, int to, const QString &text) {
        const int width = to - from + 1;
        line.replace(from - 1, width, text.left(width).leftJustified(width, u' '));
    };
    // This maps the hour to a 12-hour clock. Hour 0 becomes 12 AM, hour 12 becomes 12 PM, and 23
    // becomes 11 PM, so 23:20 is written as "11:20PM". That is seven characters, exactly columns
    // 10-16.
    const int hour12 = end.hour() % 12 == 0 ? 12 : end.hour() % 12;
    // The date fills the 8 columns exactly, for example "01/07/26" for a date in January of 2026.
    put(1, 8, date.toString(QStringLiteral("MM/dd/yy")));
    put(10, 16,
        QStringLiteral("%1:%2%3")
            .arg(hour12, 2, 10, QChar(u'0'))
            .arg(end.minute(), 2, 10, QChar(u'0'))
            .arg(end.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM")));
    put(19, 21, QStringLiteral("101"));
    put(24, 25, QStringLiteral("01"));
    put(27, 51, number);
    // The duration is hours, minutes and seconds. For 240 s it is "00:04'00", eight characters for
    // columns 58-65.
    put(58, 65,
        QStringLiteral("%1:%2'%3")
            .arg(seconds / 3600, 2, 10, QChar(u'0'))
            .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
            .arg(seconds % 60, 2, 10, QChar(u'0')));
    // Each record ends in CRLF, so several records appended to one QByteArray form a multi-record
    // feed.
    return line.toLatin1() + "\r\n";
}

// Each test owns a QTemporaryDir, and m_home is its "home" subfolder, passed as --home to every
// process started here. Tests that loop over cases point m_home at a fresh folder for each case,
// so no case sees another's database or settings.
class AppFreshInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This stops every test at once with a build hint when the executable path resolved at
        // load time has no file.
        ASSERT_TRUE(QFileInfo::exists(Executable)) << "build the Velmora target first";
        ASSERT_TRUE(m_dir.isValid());
        // The folder itself is not created here. Tests that skip prepare make it with mkpath
        // before writing settings.
        m_home = m_dir.filePath(QStringLiteral("home"));
    }

    // A demo folder (settings, layout, sample tariffs, database) whose test
    // feed holds the given records.
    void prepare(const QByteArray &feed)
    {
        // The feed file always lives in the fixture's own m_dir, even when a test has pointed
        // m_home elsewhere, and each call to prepare overwrites it.
        const QString feedPath = m_dir.filePath(QStringLiteral("feed.txt"));
        QFile f(feedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(feed);
        f.close();
        // --init-demo builds the folder named by --home, reading its records from the file given
        // by --demo-feed.
        const RunResult init = run({QStringLiteral("--init-demo"), QStringLiteral("--demo-feed"), feedPath});
        ASSERT_EQ(init.exitCode, 0) << init.output.toStdString();
    }

    // exitCode stays -1 when the process timed out or did not exit normally, so any test expecting
    // 0 or 1 fails on it.
    struct RunResult
    {
        int exitCode = -1;
        QString output;
    };

    // Runs the program on the folder to its end.
    RunResult run(const QStringList &args, int timeoutMs = 60000)
    {
        QProcess p;
        // Standard output and standard error are merged, so the refusal messages the tests look
        // for ("--force", "not mounted") are found whichever channel carries them.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Executable, QStringList{QStringLiteral("--home"), m_home} + args);
        RunResult r;
        // On timeout the process is killed and reaped. Its output is replaced by a message naming
        // the timeout, so the failing assertion shows why.
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            r.output = QStringLiteral("still running after %1 ms").arg(timeoutMs);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    // Unlike run, this returns as soon as the process has started. The caller polls the database
    // and ends the process itself with terminate.
    void startHeadless(QProcess &p, const QStringList &extra = {})
    {
        p.start(Executable, QStringList{QStringLiteral("--home"), m_home, QStringLiteral("--headless")} + extra);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    KEAppIni settingsFile() const { return KEAppIni(m_home + QStringLiteral("/Velmora.ini")); }
    QString databasePath() const { return m_home + QStringLiteral("/telefon.mdb"); }
    QString databaseKey() const { return test::databaseKey(m_home); }
    QString errorLog() const { return fileText(m_home + QStringLiteral("/ErrorLog.txt")); }
    // The keys kept in dated lines of the settings, oldest first.
    QStringList keptKeys() const
    {
        // This matches only the dated lines, "DatabasePassword-" followed by eight digits, a dash,
        // six digits and an optional numeric suffix. The undated DatabasePassword line holding the
        // current key is never counted. MultilineOption makes ^ and $ apply to each line.
        static const QRegularExpression line(QStringLiteral("^DatabasePassword-\\d{8}-\\d{6}(?:-\\d+)?=(.*)$"),
                                             QRegularExpression::MultilineOption);
        QStringList keys;
        // trimmed removes a trailing carriage return and spaces left in the capture, since the
        // match stops only at a line feed.
        for (auto it = line.globalMatch(fileText(m_home + QStringLiteral("/Velmora.ini"))); it.hasNext();)
            keys << it.next().captured(1).trimmed();
        return keys;
    }
    QString rawLog() const { return fileText(m_home + QStringLiteral("/LogCentrala.txt")); }

    // Runs one statement on the folder's database; false when it failed.
    bool exec(const QString &sql)
    {
        // Every call opens its own connection with the key found in the folder. A failed open and
        // a DbError thrown by the statement both give false.
        db::Connection c;
        if (c.open(databasePath(), databaseKey()) != db::OpenError::None)
            return false;
        try {
            c.exec(sql);
            return true;
        } catch (const db::DbError &) {
            return false;
        }
    }

    // The count is read again on each call, so it can serve as the condition polled while a
    // headless run books records.
    qint64 count(const QString &table) { return test::countRows(m_home, table); }

    QTemporaryDir m_dir;
    QString m_home;
};

// In the sample tariffs the "@"-marked long-distance prefixes have a 60 s
// impulse at the normal rate and 120 s off-peak; a local number (no prefix)
// takes the default zone G1, 180 s and 360 s.
TEST_F(AppFreshInstall, OffPeakPeriodsFromTheSettingsPriceTheBookedCalls)
{
    // Expected impulses are the duration divided by the impulse length, rounded up. Off-peak long
    // distance is 240/120 = 2 and peak is 240/60 = 4. A local number off-peak is 240/360, which
    // rounds up to 1. On Saturday no periods are set, so the normal 60 s gives 4.
    struct Case
    {
        const char *name;
        QDate date;
        QTime end;
        const char *number;
        int seconds;
        // With an impulse price of 1, the booked price equals the impulse count, which the final
        // check compares through Money::fromWhole.
        int impulses; // the line's impulse price is 1
    } const cases[] = {
        {"working day 23:20, off-peak", QDate(2026, 1, 7), QTime(23, 20), "0111000001", 240, 2},
        {"working day 06:30, off-peak", QDate(2026, 1, 7), QTime(6, 30), "0111000002", 240, 2},
        {"working day 12:00, peak", QDate(2026, 1, 7), QTime(12, 0), "0111000003", 240, 4},
        {"working day 23:20, local number at the default zone", QDate(2026, 1, 7), QTime(23, 20), "3241004", 240, 1},
        {"saturday 23:20, no Saturday periods", QDate(2026, 1, 10), QTime(23, 20), "0111000005", 240, 4},
    };
    // All five cases go into one feed and are booked by a single headless run. Their distinct
    // numbers identify each row afterwards.
    QByteArray feed;
    for (const Case &c : cases)
        feed += outgoingRecord(c.date, c.end, QString::fromLatin1(c.number), c.seconds);
    prepare(feed);
    // Working days 21:00 to 07:00.
    const KEAppIni ini = settingsFile();
    // The values are minutes from midnight: 1260 is 21:00 and 420 is 07:00. The period crosses
    // midnight, so 23:20 (1400) and 06:30 (390) fall inside it, and 12:00 (720) does not. They are
    // written once --init-demo has made the settings file.
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("startup"), QStringLiteral("od1"), QStringLiteral("1260")));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("startup"), QStringLiteral("do1"), QStringLiteral("420")));

    QProcess p;
    startHeadless(p);
    const qint64 expected = qint64(std::size(cases));
    // If the rows never arrive, the message shows how many were booked and the error log.
    ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) == expected; }, 60000))
        << count(QStringLiteral("Log")) << " of " << expected << "\n"
        << errorLog().toStdString();
    // The run is asked to stop and must end with code 0 within 30 s.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);

    db::Connection c;
    ASSERT_EQ(c.open(databasePath(), databaseKey()), db::OpenError::None);
    QHash<QString, std::pair<double, Money>> booked;
    db::Statement q = c.prepare(QStringLiteral("SELECT Broj, Impuls, Cena FROM Log"));
    while (q.next())
        booked.insert(q.text(0).trimmed(), {q.real(1), q.money(2)});
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_TRUE(booked.contains(QString::fromLatin1(cs.number)));
        const auto [impulses, price] = booked.value(QString::fromLatin1(cs.number));
        EXPECT_EQ(impulses, cs.impulses);
        // The formatted strings are compared, so the amount and its text form must both match.
        EXPECT_EQ(price.toString(), Money::fromWhole(cs.impulses).toString());
    }
}

// A service run ends after its length whatever stopped the processing of
// records: the record timer may be stopped, the service clock is not.
TEST_F(AppFreshInstall, ServiceRunEndsWhileProcessingIsStopped)
{
    // Each case breaks record processing a different way after prepare. The service run must still
    // end by itself after 2 seconds with nothing booked.
    struct Case
    {
        const char *name;
        std::function<void()> stop;
        const char *errorLogText; // how the run said why it stopped
    } const cases[] = {
        {"no G1 tariff", [this] { ASSERT_TRUE(exec(QStringLiteral("DELETE FROM TARIF WHERE IDTAR = 'G1'"))); },
         "Nema tarife G1: obrada zapisa je zaustavljena"},
        {"layout unset",
         [this] {
             // This removes the Datum1 key of the Centrala section, the record layout's date
             // setting.
             const KEAppIni ini = settingsFile();
             ASSERT_TRUE(
                 ini.DeleteIniValue(QStringLiteral("Centrala"), QStringLiteral("Datum1"), ini.AppIniFileName()));
         },
         "Format zapisa nije podešen"},
        {"no usable serial port",
         [this] {
             const KEAppIni ini = settingsFile();
             // TestBufer becomes 0 and the port names a device path that does not exist. The run
             // reports that path in the error log.
             ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Run"), QStringLiteral("TestBufer"), QStringLiteral("0")));
             ASSERT_TRUE(ini.SetIniValue(QStringLiteral("startup"), QStringLiteral("port"),
                                         QStringLiteral("/dev/ttyVelmoraNone")));
         },
         "Ne postoji port /dev/ttyVelmoraNone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // A fresh folder for each case keeps the previous case's deleted tariff or edited settings
        // from leaking in.
        m_home = dir.filePath(QStringLiteral("home"));
        QByteArray feed;
        // Five records at 10:00 to 10:04, numbers 0111000000 to 0111000004, 60 s each.
        for (int i = 0; i < 5; ++i)
            feed += outgoingRecord(QDate(2026, 1, 7), QTime(10, i), QStringLiteral("011100000%1").arg(i), 60);
        prepare(feed);
        c.stop();

        // /s asks for the service run and /t 2 its length, which the raw log echoes as
        // "Predvidjeno Trajanje: 2". The 30 s timeout bounds a run that does not end.
        const RunResult r =
            run({QStringLiteral("--headless"), QStringLiteral("/s"), QStringLiteral("/t"), QStringLiteral("2")}, 30000);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(errorLog().contains(QString::fromUtf8(c.errorLogText))) << errorLog().toStdString();
        // With processing stopped, none of the five records may reach Log.
        EXPECT_EQ(count(QStringLiteral("Log")), 0);
        const QString text = rawLog();
        // The tab-led texts are the raw log lines that close a service run, with its planned
        // length and the actual one.
        EXPECT_TRUE(text.contains(QStringLiteral("\tVelmora u service modu Prekinuo sa radom "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\t Predvidjeno Trajanje: 2  Trajanje:  ")));
    }
}

// An unreadable or missing file gives an empty array. Callers hash only files they have just
// written.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST_F(AppFreshInstall, NewDatabaseGetsItsOwnKeyAndBooksCalls)
{
    // --help must list --new-database, the command the later steps and the headless error message
    // rely on.
    const RunResult help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("--new-database"))) << help.output.toStdString();

    QByteArray feed;
    for (int i = 0; i < 3; ++i)
        feed += outgoingRecord(QDate(2026, 1, 7), QTime(10, i), QStringLiteral("324100%1").arg(i), 60);
    prepare(feed);
    const QString demoKey = databaseKey();
    // The settings still hold the demo key while its database file is gone, the state the refusal
    // below protects.
    ASSERT_TRUE(QFile::remove(databasePath()));

    // The settings hold the demo database's key: replaced only when asked.
    const RunResult refused = run({QStringLiteral("--new-database")});
    // Without --force the run ends with 1, names --force, and leaves both the key and the missing
    // file as they were.
    EXPECT_EQ(refused.exitCode, 1) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("--force"))) << refused.output.toStdString();
    EXPECT_EQ(databaseKey(), demoKey);
    EXPECT_FALSE(QFileInfo::exists(databasePath()));

    const RunResult made = run({QStringLiteral("--new-database"), QStringLiteral("--force")});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    // The output names the new file's path but never a key.
    EXPECT_TRUE(made.output.contains(databasePath())) << made.output.toStdString();
    EXPECT_FALSE(made.output.contains(demoKey)) << "a key is never printed";
    const QString key = databaseKey();
    EXPECT_EQ(key.size(), 64);
    EXPECT_NE(key, demoKey);
    EXPECT_NE(key, db::CallDatabase::DefaultPassword);
    // The replaced demo key is kept as the only dated line. The new key is the undated one.
    EXPECT_EQ(keptKeys(), QStringList{demoKey});
    {
        db::Connection c;
        ASSERT_EQ(c.open(databasePath(), key), db::OpenError::None);
        db::Statement zones = c.prepare(QStringLiteral("SELECT COUNT(*) FROM TARIF"));
        ASSERT_TRUE(zones.next());
        EXPECT_EQ(zones.integer(0), 0) << "a new database is empty";
    }
    // Records wait for the default zone; the operator enters it.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO TARIF (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme) "
                                    "VALUES ('G1', 'Lokalni saobraćaj', 60, 0, 0)")));

    QProcess p;
    startHeadless(p);
    ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) == 3; }, 60000))
        << count(QStringLiteral("Log")) << "\n"
        << errorLog().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    db::Connection c;
    ASSERT_EQ(c.open(databasePath(), key), db::OpenError::None);
    db::Statement total = c.prepare(QStringLiteral("SELECT SUM(Impuls) FROM Log"));
    ASSERT_TRUE(total.next());
    EXPECT_EQ(total.integer(0), 3);
}

TEST_F(AppFreshInstall, NewDatabaseRefusesWhereItWouldLoseOrSplitData)
{
    // An empty lokacija keeps the default path under home. An empty existing means no file is made
    // before the run.
    struct Case
    {
        const char *name;
        const char *lokacija; // relative to the test folder; empty = default path
        const char *existing; // a file made first, relative to the test folder
        const char *output;   // what the refusal says
    } const cases[] = {
        {"existing file", "", "home/telefon.mdb", "already exists"},
        {"journal without its file", "", "home/telefon.mdb-wal", "already exists"},
        {"folder missing (share not mounted)", "share/telefon.mdb", "", "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        m_home = dir.filePath(QStringLiteral("home"));
        const KEAppIni ini = settingsFile();
        // Each case starts from a bare home folder whose settings hold only the key "old-key". The
        // key must survive every refusal.
        ASSERT_TRUE(QDir().mkpath(m_home));
        ASSERT_TRUE(
            ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"), QStringLiteral("old-key")));
        QString target = databasePath();
        // This is a test of the first character: an empty string leaves the default target.
        if (*c.lokacija) {
            target = dir.filePath(QString::fromLatin1(c.lokacija));
            ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), target));
        }
        QByteArray before;
        if (*c.existing) {
            const QString existing = dir.filePath(QString::fromLatin1(c.existing));
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // An 8192-byte file of 'x' is made, and its hash proves the refusal left the bytes
            // untouched.
            f.write(QByteArray(8192, 'x'));
            f.close();
            before = fileHash(existing);
        }

        const RunResult r = run({QStringLiteral("--new-database")});
        EXPECT_NE(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QLatin1String(c.output))) << r.output.toStdString();
        EXPECT_EQ(databaseKey(), QStringLiteral("old-key"));
        if (*c.existing) {
            EXPECT_EQ(fileHash(dir.filePath(QString::fromLatin1(c.existing))), before);
        } else {
            // With no file made, the target's folder was absent. The refusal must not create it.
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).absolutePath())) << "no folder is made up";
        }
        // In the existing-file case the made file is the target itself, so it rightly still
        // exists. For a lone -wal journal, or no file at all (an empty name resolves to the test
        // folder), the target must stay absent.
        const bool targetWasThere = QFileInfo(dir.filePath(QString::fromLatin1(c.existing))) == QFileInfo(target);
        if (!targetWasThere) {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

// lokacija on a share that is not mounted: the mount point is there, empty.
// A new database would take the place of the key that opens the real one.
TEST_F(AppFreshInstall, NewDatabaseKeepsTheKeyOfADatabaseOutOfReach)
{
    // The mount point exists but is empty, and lokacija points into it. The settings hold the key
    // of the database that is out of reach.
    ASSERT_TRUE(QDir().mkpath(m_home));
    const QString share = m_dir.filePath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString target = share + QStringLiteral("/telefon.mdb");
    const KEAppIni ini = settingsFile();
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), target));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"),
                                QStringLiteral("share-key-4f2a")));

    // The refusal ends with 1, says "not mounted", never prints the key, and writes no dated line.
    const RunResult refused = run({QStringLiteral("--new-database")});
    EXPECT_EQ(refused.exitCode, 1) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("not mounted"))) << refused.output.toStdString();
    EXPECT_FALSE(refused.output.contains(QStringLiteral("share-key-4f2a")));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(databaseKey(), QStringLiteral("share-key-4f2a"));
    EXPECT_TRUE(keptKeys().isEmpty());

    // Forced, the run reports the dated DatabasePassword- line that now keeps the old key, without
    // printing its value. A new 64-character key opens the made file.
    const RunResult forced = run({QStringLiteral("--new-database"), QStringLiteral("--force")});
    ASSERT_EQ(forced.exitCode, 0) << forced.output.toStdString();
    EXPECT_TRUE(forced.output.contains(QStringLiteral("DatabasePassword-"))) << forced.output.toStdString();
    EXPECT_FALSE(forced.output.contains(QStringLiteral("share-key-4f2a")));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(databaseKey().size(), 64);
    EXPECT_EQ(keptKeys(), QStringList{QStringLiteral("share-key-4f2a")});
    {
        db::Connection c;
        EXPECT_EQ(c.open(target, databaseKey()), db::OpenError::None);
    }

    // The built-in key is no key of a database of its own: nothing to keep.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("DatabasePassword"),
                                db::CallDatabase::DefaultPassword));
    const RunResult plain = run({QStringLiteral("--new-database")});
    EXPECT_EQ(plain.exitCode, 0) << plain.output.toStdString();
    EXPECT_EQ(keptKeys().size(), 1);
}

TEST_F(AppFreshInstall, HeadlessStartWithoutADatabaseEndsAndNamesTheCommand)
{
    ASSERT_TRUE(QDir().mkpath(m_home));
    // With TestBufer set to 1 and no database anywhere, the headless start must fail with 1.
    ASSERT_TRUE(settingsFile().SetIniValue(QStringLiteral("Run"), QStringLiteral("TestBufer"), QStringLiteral("1")));
    const RunResult r = run({QStringLiteral("--headless")}, 30000);
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    const QString text = errorLog();
    // The error log carries the FormLoad 3024 code and points to --new-database. No database file
    // appears, and the raw log has no start line ("započeo").
    EXPECT_TRUE(text.contains(QStringLiteral("FormLoad 3024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("--new-database"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(databasePath())) << "no database is made without being asked";
    EXPECT_FALSE(rawLog().contains(QStringLiteral("započeo")));
}

} // namespace
