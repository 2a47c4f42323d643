// Two machines on one PostgreSQL database: a site's encrypted file moved to
// the server, the reading instance booking the exchange's calls on one
// folder, and a second folder (another machine) on the same database: it
// sees every call the reader booked, and while the reader runs it cannot
// read the exchange too; once the reader is gone it can.
#include "core/acquisition/testfeedgenerator.h"
#include "core/foundation/keappini.h"
#include "enginesupport.h"
#include "processsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString Executable = test::velmoraExecutable();
using test::fileText;
using test::pollUntil;

class AppTwoDesks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::onServer())
            GTEST_SKIP() << "needs a database server; runs as pg.AppTwoDesks";
        ASSERT_TRUE(QFileInfo::exists(Executable)) << "build the Velmora target first";
        ASSERT_TRUE(m_dir.isValid());
        m_reader = m_dir.filePath(QStringLiteral("reader"));
        m_desk = m_dir.filePath(QStringLiteral("desk"));
        m_location = test::location(m_dir.filePath(QStringLiteral("site.mdb")));
        ASSERT_FALSE(m_location.isEmpty());
    }

    QString run(const QString &home, const QStringList &arguments, int *exitCode)
    {
        QProcess p;
        p.start(Executable, QStringList{QStringLiteral("--home"), home} + arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

    void startHeadless(QProcess &p, const QString &home)
    {
        p.start(Executable, {QStringLiteral("--home"), home, QStringLiteral("--headless")});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    qint64 booked()
    {
        db::Connection c;
        if (c.open(m_location, QString()) != db::OpenError::None)
            return -1;
        db::Statement q = c.prepare(QStringLiteral("SELECT COUNT(*) FROM Log"));
        return q.next() ? q.integer(0) : -1;
    }

    QTemporaryDir m_dir;
    QString m_reader;
    QString m_desk;
    QString m_location;
};

TEST_F(AppTwoDesks, TheDeskSeesTheReadersCallsAndOnlyOneReadsTheExchange)
{
    // The reader's folder: the demo with a feed of known records, its file
    // then moved to the server.
    TestFeedGenerator gen(4711);
    QByteArray feed;
    int outgoing = 0;
    for (int i = 0; i < 300; ++i) {
        feed += gen.nextLine().toLatin1() + "\r\n";
        if (gen.lastKind() == TestFeedGenerator::Kind::Outgoing)
            ++outgoing;
    }
    const QString feedPath = m_dir.filePath(QStringLiteral("feed.txt"));
    QFile f(feedPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(feed);
    f.close();
    int code = -1;
    QString out = run(m_reader, {QStringLiteral("--init-demo"), QStringLiteral("--demo-feed"), feedPath}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    out = run(m_reader, {QStringLiteral("--copy-database-to"), m_location}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const KEAppIni readerIni(m_reader + QStringLiteral("/Velmora.ini"));
    ASSERT_EQ(readerIni.GetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), QString()), m_location);

    // The desk's folder on another machine: the same settings.
    ASSERT_TRUE(QDir().mkpath(m_desk));
    ASSERT_TRUE(QFile::copy(m_reader + QStringLiteral("/Velmora.ini"), m_desk + QStringLiteral("/Velmora.ini")));

    QProcess reader;
    startHeadless(reader, m_reader);
    ASSERT_TRUE(pollUntil([&] { return booked() == outgoing; }, 90000)) << booked() << " of " << outgoing;

    // Set to read as well, the desk finds the reader's lock in the database
    // and does not read: headless, it ends.
    QProcess second;
    startHeadless(second, m_desk);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(fileText(m_desk + QStringLiteral("/ErrorLog.txt")).contains(QStringLiteral("Druga instanca već čita")))
        << fileText(m_desk + QStringLiteral("/ErrorLog.txt")).toStdString();
    EXPECT_EQ(reader.state(), QProcess::Running);

    // The desk reads the reader's calls from the server.
    out = run(m_desk, {QStringLiteral("--report-summary")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.contains(QStringLiteral("outgoing          %1").arg(outgoing))) << out.toStdString();

    // The reader ends; the desk may read now.
    reader.terminate();
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0);
    QProcess takeOver;
    startHeadless(takeOver, m_desk);
    EXPECT_FALSE(takeOver.waitForFinished(5000));
    EXPECT_EQ(takeOver.state(), QProcess::Running);
    takeOver.terminate();
    ASSERT_TRUE(takeOver.waitForFinished(30000));
    EXPECT_EQ(takeOver.exitCode(), 0);
    EXPECT_EQ(booked(), outgoing);
}

// A new site on an empty server database: the first start makes the tables
// before any step reads them, so it logs no missing table.
TEST_F(AppTwoDesks, AFirstStartOnAnEmptyServerDatabaseMakesItsTablesFirst)
{
    ASSERT_TRUE(QDir().mkpath(m_desk));
    const KEAppIni ini(m_desk + QStringLiteral("/Velmora.ini"));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), m_location));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0")));
    ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Startup"), QStringLiteral("Periodocitavanja"), QStringLiteral("1")));
    int code = -1;
    const QString out = run(
        m_desk, {QStringLiteral("--headless"), QStringLiteral("/s"), QStringLiteral("/t"), QStringLiteral("3")}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(booked(), 0);
    const QString errors = fileText(m_desk + QStringLiteral("/ErrorLog.txt"));
    EXPECT_FALSE(errors.contains(QStringLiteral("does not exist"))) << errors.toStdString();
}

} // namespace
