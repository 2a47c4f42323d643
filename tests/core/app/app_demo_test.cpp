// The demonstration folder on the real executable, headless: it keeps
// booking after its backlog, puts no serial-port trouble to the user, and a
// feed given to --init-demo is still replayed once.
#include "core/acquisition/testfeedgenerator.h"
#include "core/db/calldatabase.h"
#include "core/foundation/keappini.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

class AppDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(Executable)) << "build the Velmora target first";
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
    }

    void TearDown() override
    {
        if (m_run.state() != QProcess::NotRunning) {
            m_run.kill();
            m_run.waitForFinished(10000);
        }
    }

    void initDemo(const QStringList &extra = {})
    {
        QProcess init;
        init.start(Executable, QStringList{QStringLiteral("--home"), m_home, QStringLiteral("--init-demo")} + extra);
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAll().toStdString();
    }

    void startHeadless()
    {
        m_run.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--headless")});
        ASSERT_TRUE(m_run.waitForStarted(10000));
    }

    void stop()
    {
        m_run.terminate();
        ASSERT_TRUE(m_run.waitForFinished(30000));
        EXPECT_EQ(m_run.exitCode(), 0);
    }

    KEAppIni ini() const { return KEAppIni(m_home + QStringLiteral("/Velmora.ini")); }
    QString runSetting(const char *key) const
    {
        return ini().GetIniValue(QStringLiteral("Run"), QLatin1String(key), QString());
    }

    // Rows of a table; -1 while the database cannot be read.  The key is
    // the folder's own, from its settings.
    qint64 count(const QString &table) const { return test::countRows(m_home, table); }

    QString feedFile() const { return m_home + QStringLiteral("/LogCentralaTest.txt"); }
    QString errorLog() const { return fileText(m_home + QStringLiteral("/ErrorLog.txt")); }

    QTemporaryDir m_dir;
    QString m_home;
    QProcess m_run;
};

// What start-up could say about the port: the missing-port box, or any text
// that sends the user to Options -> Data Source, an item without a window.
void expectNoPortMessage(const QString &errorLog)
{
    EXPECT_FALSE(errorLog.contains(QStringLiteral("There are no registered serial ports"))) << errorLog.toStdString();
    EXPECT_FALSE(errorLog.contains(QStringLiteral("DataSource"))) << errorLog.toStdString();
    EXPECT_FALSE(errorLog.contains(QStringLiteral("serijski port"))) << errorLog.toStdString();
}

TEST_F(AppDemo, BacklogEndsAboutNowAndOnlyTheGeneratedFeedKeepsGenerating)
{
    const QDateTime before = QDateTime::currentDateTime();
    initDemo();
    EXPECT_EQ(runSetting("TestBuferGenerator"), QStringLiteral("1"));
    EXPECT_EQ(runSetting("TestBuferFile"), QStringLiteral("1"));
    const QList<QByteArray> lines = fileText(feedFile()).toLatin1().split('\n');
    ASSERT_GT(lines.size(), 1000);
    // The last line of the backlog ends in the minute of the preparation.
    const QByteArray last = lines.at(lines.size() - 2).left(16);
    const QDateTime lastEnd = QDateTime::fromString(QString::fromLatin1(last), QStringLiteral("MM/dd/yy hh:mmAP"));
    ASSERT_TRUE(lastEnd.isValid()) << last.constData();
    const QDateTime endAt = lastEnd.addYears(100); // two-digit years read as 19yy
    EXPECT_GE(endAt, before.addSecs(-60));
    EXPECT_LE(endAt, QDateTime::currentDateTime());

    // A recorded feed given to --init-demo is an installer's: replayed once.
    m_home = m_dir.filePath(QStringLiteral("given"));
    const QString given = m_dir.filePath(QStringLiteral("given.txt"));
    ASSERT_TRUE(TestFeedGenerator(3).writeFile(given, 10));
    initDemo({QStringLiteral("--demo-feed"), given});
    EXPECT_EQ(runSetting("TestBuferGenerator"), QString());
}

// Whatever ports the machine lists, and with a port that is not there: the
// feed stands in for it, nothing is said about the port, and calls go on
// being booked long after the backlog.
TEST_F(AppDemo, KeepsBookingAfterTheBacklogAndSaysNothingAboutThePort)
{
    struct Case
    {
        const char *name;
        const char *port; // nullptr: as --init-demo leaves it
    } cases[] = {{"port as prepared", nullptr}, {"port that is not there", "/dev/velmora-no-such-port"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_home = m_dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'-'));
        initDemo();
        if (c.port) {
            ASSERT_TRUE(ini().SetIniValue(QStringLiteral("startup"), QStringLiteral("port"), QLatin1String(c.port)));
        }
        startHeadless();
        // The backlog is used up (the replay file goes) and booked.
        ASSERT_TRUE(pollUntil([&] { return !QFileInfo::exists(feedFile()); }, 60000));
        ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) > 1000; }, 60000))
            << count(QStringLiteral("Log"));
        // Two reads apart: new calls have been booked in between, twice.
        for (int round = 0; round < 2; ++round) {
            const qint64 booked = count(QStringLiteral("Log"));
            ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) > booked; }, 30000))
                << "round " << round << ": still " << booked;
        }
        EXPECT_EQ(m_run.state(), QProcess::Running);
        stop();
        expectNoPortMessage(errorLog());
    }
}

TEST_F(AppDemo, ServiceRunOnTheDemoFolderBooksTheBacklogAndEndsByItself)
{
    initDemo();
    m_run.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--headless"), QStringLiteral("/s"),
                             QStringLiteral("/t"), QStringLiteral("2")});
    ASSERT_TRUE(m_run.waitForStarted(10000));
    ASSERT_TRUE(m_run.waitForFinished(120000)) << "still running with " << count(QStringLiteral("Log")) << " calls";
    EXPECT_EQ(m_run.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(feedFile()));
    EXPECT_GT(count(QStringLiteral("Log")), 1000);
}

TEST_F(AppDemo, GivenFeedIsReplayedOnceAndNotExtended)
{
    int outgoing = 0;
    int incoming = 0;
    TestFeedGenerator generator(4711);
    QByteArray feed;
    for (int i = 0; i < 300; ++i) {
        feed += generator.nextLine().toLatin1() + "\r\n";
        outgoing += generator.lastKind() == TestFeedGenerator::Kind::Outgoing;
        incoming += generator.lastKind() == TestFeedGenerator::Kind::Incoming;
    }
    const QString given = m_dir.filePath(QStringLiteral("given.txt"));
    QFile f(given);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(feed);
    f.close();
    initDemo({QStringLiteral("--demo-feed"), given});
    startHeadless();
    ASSERT_TRUE(pollUntil([&] { return !QFileInfo::exists(feedFile()); }, 60000));
    ASSERT_TRUE(pollUntil([&] { return count(QStringLiteral("Log")) == outgoing; }, 30000))
        << count(QStringLiteral("Log")) << " of " << outgoing;
    // Several record-timer ticks (one second each in a demo folder) with
    // nothing left to replay.
    QThread::sleep(4);
    EXPECT_EQ(m_run.state(), QProcess::Running);
    stop();
    EXPECT_EQ(count(QStringLiteral("Log")), outgoing);
    EXPECT_EQ(count(QStringLiteral("Incoming")), incoming);
    EXPECT_FALSE(QFileInfo::exists(feedFile()));
    expectNoPortMessage(errorLog());
}

} // namespace
