// The real executable reading a real exchange simulator over 127.0.0.1:
// whatever happens to the process, every record the exchange printed is
// booked exactly once and the database stays whole.
#include "core/db/database.h"
#include "core/foundation/keappini.h"
#include "pbxitems.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "processsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace velmora;

namespace {

const QString Executable = test::velmoraExecutable();
const QString Simulator = QStringLiteral(VELMORA_BINARY_DIR "/tools/pbxsim/pbxsim");
using test::pollUntil;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The dialled number of generated record n: unique, so a count of distinct
// numbers proves that nothing was booked twice.
QByteArray dialled(qint64 n)
{
    return pbxsim::generatedLine(n).mid(26, 25).trimmed();
}

struct Booked
{
    qint64 rows = -1;
    qint64 distinct = -1;
};

class DataSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(Executable)) << "build the Velmora target first";
        ASSERT_TRUE(QFileInfo::exists(Simulator)) << "build the pbxsim target first";
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
        QProcess init;
        init.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--init-demo")});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAll().toStdString();
        m_port = freePort();
        const KEAppIni ini(m_home + QStringLiteral("/Velmora.ini"));
        const QString st = QStringLiteral("Startup");
        for (const auto &[key, value] :
             std::initializer_list<std::pair<const char *, QString>>{{"ServerSerialPort", QStringLiteral("0")},
                                                                     {"HostAddress", QStringLiteral("127.0.0.1")},
                                                                     {"TCPPort", QString::number(m_port)},
                                                                     {"ServerTCPPort", QStringLiteral("1")},
                                                                     {"UpisBesplatnihPoziva", QStringLiteral("1")},
                                                                     {"Periodocitavanja", QStringLiteral("3")}}) {
            ASSERT_TRUE(ini.SetIniValue(st, QLatin1String(key), value));
        }
        ASSERT_TRUE(ini.SetIniValue(QStringLiteral("Run"), QStringLiteral("TestBufer"), QStringLiteral("0")));
    }

    void TearDown() override
    {
        for (QProcess *p : {&m_peer, &m_reader}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    // The exchange: `count` unique records at `rate` per second; after a
    // reconnect it first sends the last `resend` records again.
    void startExchange(int count, int rate, int resend)
    {
        m_count = count;
        m_peer.start(Simulator, {QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--generate"),
                                 QString::number(count), QStringLiteral("--rate"), QString::number(rate),
                                 QStringLiteral("--resend"), QString::number(resend)});
        ASSERT_TRUE(m_peer.waitForStarted(10000));
        ASSERT_TRUE(m_peer.waitForReadyRead(10000));
    }

    void startReader()
    {
        m_reader.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--headless")});
        ASSERT_TRUE(m_reader.waitForStarted(10000));
    }

    QString rawLog() const
    {
        QFile f(m_home + QStringLiteral("/LogCentrala1.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The last record has reached the reader (its raw log).
    bool everythingReceived() const { return rawLog().contains(QString::fromLatin1(dialled(m_count - 1))); }

    QString key() const { return test::databaseKey(m_home); }

    Booked booked() const
    {
        Booked b;
        db::Connection c;
        if (c.open(m_home + QStringLiteral("/telefon.mdb"), key()) != db::OpenError::None)
            return b;
        try {
            db::Statement q = c.prepare(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Broj) FROM Log"));
            if (q.next()) {
                b.rows = q.integer(0);
                b.distinct = q.integer(1);
            }
        } catch (const db::DbError &) {
        }
        return b;
    }

    QString integrity() const
    {
        db::Connection c;
        if (c.open(m_home + QStringLiteral("/telefon.mdb"), key()) != db::OpenError::None)
            return c.lastErrorText();
        db::Statement q = c.prepare(QStringLiteral("PRAGMA integrity_check"));
        return q.next() ? q.text(0) : QString();
    }

    void expectEveryRecordOnce(int timeoutMs)
    {
        EXPECT_TRUE(pollUntil([&] { return booked().rows >= m_count; }, timeoutMs)) << booked().rows << " of " << m_count;
        const Booked b = booked();
        EXPECT_EQ(b.rows, m_count);
        EXPECT_EQ(b.distinct, m_count);
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
    }

    QTemporaryDir m_dir;
    QString m_home;
    quint16 m_port = 0;
    int m_count = 0;
    QProcess m_peer;
    QProcess m_reader;
};

// SIGTERM (the service unit's stop) books what was received before the
// database closes; the next start does not book the exchange's resent
// records a second time.
TEST_F(DataSafety, SigtermBooksEverythingReceivedAndAResendAfterRestartIsIgnored)
{
    startExchange(3000, 3000, 5);
    startReader();
    ASSERT_TRUE(pollUntil([&] { return everythingReceived(); }, 60000));
    m_reader.terminate();
    ASSERT_TRUE(m_reader.waitForFinished(30000));
    EXPECT_EQ(m_reader.exitCode(), 0);
    const Booked b = booked();
    EXPECT_EQ(b.rows, m_count);
    EXPECT_EQ(b.distinct, m_count);

    // The exchange sends its last five records again to the new connection.
    startReader();
    ASSERT_TRUE(pollUntil(
        [&] {
            QFile ignored(m_home + QStringLiteral("/Ignorisani.txt"));
            return ignored.open(QIODevice::ReadOnly) && ignored.readAll().count("ponovo poslat") == 5;
        },
        30000));
    m_reader.terminate();
    ASSERT_TRUE(m_reader.waitForFinished(30000));
    expectEveryRecordOnce(0);
}

// SIGKILL loses nothing received: the journal holds it and the next start
// books it, once, even though the exchange resends its last records.
TEST_F(DataSafety, SigkillLosesNothingReceivedAndBooksNothingTwice)
{
    startExchange(3000, 3000, 5);
    startReader();
    ASSERT_TRUE(pollUntil([&] { return everythingReceived(); }, 60000));
    ::kill(pid_t(m_reader.processId()), SIGKILL);
    ASSERT_TRUE(m_reader.waitForFinished(10000));
    // Passes run every three seconds: records received since the last one
    // were only in memory and in the journal when the kill came.

    startReader();
    expectEveryRecordOnce(60000);
}

// A second process opening and closing the database (a report run) must not
// take the reader's journal files away: rows committed before a SIGKILL of
// the reader are still there afterwards.
TEST_F(DataSafety, ASecondProcessDoesNotTakeTheReadersJournalAway)
{
    startExchange(2000, 500, 0);
    startReader();
    ASSERT_TRUE(pollUntil([&] { return booked().rows > 0; }, 60000));
    QThread::msleep(1500);

    QProcess summary;
    summary.start(Executable, {QStringLiteral("--home"), m_home, QStringLiteral("--report-summary")});
    ASSERT_TRUE(summary.waitForFinished(30000));
    EXPECT_EQ(summary.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/telefon.mdb-wal")));
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/telefon.mdb-shm")));
    // Let the reader commit more into its journal after the second process
    // left; with the journal files deleted these rows would vanish.
    QThread::msleep(3500);
    const qint64 committed = booked().rows;

    ::kill(pid_t(m_reader.processId()), SIGKILL);
    ASSERT_TRUE(m_reader.waitForFinished(10000));
    EXPECT_GE(booked().rows, committed);
    EXPECT_EQ(integrity(), QStringLiteral("ok"));

    startReader();
    expectEveryRecordOnce(60000);
}

} // namespace
