// Manager-interface events over a real TCP connection on 127.0.0.1, parsed
// as they arrive and booked into a real encrypted call database.
#include "core/foundation/recordbuffer.h"
#include "dbtestsupport.h"

#include "core/acquisition/networksession.h"
#include "core/records/eventrecords.h"
#include "core/records/recordlayout.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora {
namespace {

// Network round trips get more time than the default.
bool waitFor(const std::function<bool()> &condition)
{
    // Wraps test::waitFor with a limit of 10000 instead of the default.
    return test::waitFor(condition, 10000);
}

// Builds one Cdr event as CRLF-separated lines. Optional debug lines go after Privilege, and the
// block closes with an empty line, so its last two bytes are the final "\r\n". The tests split off
// those two bytes to show that a block is booked only once its closing empty line arrives.
QByteArray block(const char *source, const char *destination, const char *seconds, const char *userField,
                 const QByteArray &debug = QByteArray())
{
    return QByteArray("Event: Cdr\r\nPrivilege: cdr,all\r\n") + debug + "AccountCode: \r\nSource: " + source +
           "\r\nDestination: " + destination +
           "\r\nDestinationContext: from-internal\r\nChannel: SIP/trunk-00000001\r\n"
           "DestinationChannel: SIP/105-00000002\r\nLastApplication: Dial\r\nStartTime: 2024-03-01 10:00:00\r\n"
           "AnswerTime: 2024-03-01 10:00:05\r\nEndTime: 2024-03-01 10:01:05\r\nDuration: 65\r\nBillableSeconds: " +
           seconds +
           "\r\nDisposition: ANSWERED\r\nAMAFlags: DOCUMENTATION\r\nUniqueID: asterisk-1722255899.0\r\n"
           "UserField: " +
           userField + "\r\n\r\n";
}

class NetEventTest : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        DatabaseFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // The date format matches the StartTime lines of block. IncomingCalls lets an inbound
        // block be booked into Incoming.
        m_layout.layout().Model = ExchangeModel::Yeastar;
        m_layout.layout().DateFormat = QStringLiteral("yyyy-MM-dd");
        m_layout.layout().DateSeparator = QStringLiteral("-");
        m_layout.switches().IncomingCalls = true;
        set("Startup", "TelCentrala", "YEASTAR");
        set("Startup", "UpisBesplatnihPoziva", "1");
        set("Startup", "HostAddress", "127.0.0.1");
        set("Startup", "TCP_Login", "1");
        set("Startup", "TCP_FirstCommand", "Action: Login");
        set("Startup", "TCP_LoginName", "Username: admin");
        set("Startup", "TCP_Password", "Secret: s3cret");
        set("Startup", "TCP_WelcomePoruka", "Asterisk Call Manager");

        // The session writes into m_received, and the pipeline behind EventRecords reads the same
        // buffer. The session's parser callback therefore drains what the socket just delivered.
        m_pipeline = std::make_unique<RecordPipeline>(site(), m_db, m_received, m_layout);
        m_pipeline->booking().COInArray();
        m_events = std::make_unique<EventRecords>(*m_pipeline);
        m_session = std::make_unique<NetworkSession>(m_received, site());
        NetworkSession::Timing t;
        t.loginPauseMs = 20;
        m_session->setTiming(t);
        // The wiring of the application: parse at once, confirm on a block.
        m_session->setEventParser([this] { return m_events->ObradiDogadjaje(); });
        // The parser raises loginConfirmed on a block, and the session's confirmed flag follows
        // it.
        QObject::connect(m_events.get(), &EventRecords::loginConfirmed, m_session.get(),
                         [this] { m_session->setLoginConfirmed(true); });
        // m_arrivals counts every textReceived, which is what segment waits on.
        QObject::connect(m_session.get(), &NetworkSession::textReceived, [this] { ++m_arrivals; });
    }
    void TearDown() override
    {
        // The session goes first, because its parser lambda calls m_events. Destroying events or
        // pipeline while the session lives could leave that lambda pointing at a freed object.
        m_session.reset();
        m_events.reset();
        m_pipeline.reset();
        DatabaseFolderTest::TearDown();
    }
    qint64 count(const QString &sql)
    {
        auto q = m_db.prepare(sql);
        // First column of the first row, or -1 when the query gives no row.
        return q.next() ? q.integer(0) : -1;
    }
    // Sends one segment and waits until the session has taken it in.
    void segment(QTcpSocket *peer, const QByteArray &bytes)
    {
        // Taken before the write, so the wait is for this segment's arrival and not an earlier
        // one.
        const int before = m_arrivals;
        peer->write(bytes);
        peer->flush();
        ASSERT_TRUE(waitFor([&] { return m_arrivals > before; }));
    }

    RecordBuffer m_received;
    RecordLayoutState m_layout;
    std::unique_ptr<RecordPipeline> m_pipeline;
    std::unique_ptr<EventRecords> m_events;
    std::unique_ptr<NetworkSession> m_session;
    int m_arrivals = 0;
};

TEST_F(NetEventTest, SegmentsAndBlocksFromALocalManagerInterface)
{
    QTcpServer server;
    // listen without a port lets the system pick a free one, which serverPort then reports for the
    // TCPPort setting.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    set("Startup", "TCPPort", QByteArray::number(server.serverPort()).constData());
    m_session->open();
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections() || server.waitForNewConnection(10); }));
    QPointer<QTcpSocket> peer = server.nextPendingConnection();
    ASSERT_TRUE(peer);
    QByteArray login;
    // Collects everything the session sends, to check its login lines.
    QObject::connect(peer, &QTcpSocket::readyRead, [&] { login += peer->readAll(); });
    ASSERT_TRUE(waitFor([&] { return m_session->isConnected(); }));

    // The welcome line starts with TCP_WelcomePoruka, after which the session sends its login
    // lines ending with an empty line.
    segment(peer, "Asterisk Call Manager/5.0.2\r\n");
    ASSERT_TRUE(waitFor([&] { return login.endsWith("Secret: s3cret\r\n\r\n"); }));
    segment(peer, "Response: Success\r\nMessage: Authentication accepted\r\n\r\n");

    // One block in three segments, cut inside a line and before the end.
    const QByteArray first = block("201", "0111111111", "75", "");
    // The first 100 bytes end inside a line.
    segment(peer, first.left(100));
    // Everything up to, but not including, the final CRLF. The block is still open, so Log stays
    // empty.
    segment(peer, first.mid(100, first.size() - 102));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 0);
    // The closing CRLF completes the block, and exactly one row is booked.
    segment(peer, first.right(2));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 1);
    // The confirmation arrived through the loginConfirmed connection, not by setting it directly.
    EXPECT_TRUE(m_session->LoginConfirmed());

    // Two blocks in one segment, the second with debug headers and inbound.
    segment(peer, block("202", "0222222222", "3725", "") +
                      block("0633333333", "105", "125", "inbound",
                            "SequenceNumber: 155\r\nFile: cdr_manager.c\r\nLine: 309\r\nFunc: manager_log\r\n"
                            "SystemName: asterisk\r\n"));
    // A block whose end comes with the start of the next one.
    const QByteArray fourth = block("204", "0444444444", "0", "");
    segment(peer, fourth.left(fourth.size() - 2));
    segment(peer, fourth.right(2) + QByteArray("Event: Cdr\r\nSource: 2"));

    // The blocks from 201, 202 and 204 go to Log, and the inbound one goes to Incoming.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT Broj) FROM Log")), 3);
    // BillableSeconds sets the duration, not Duration. For example, 3725 = 3600 + 2·60 + 5 gives
    // 01:02:05.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Broj = '0222222222' AND Trajanje = '01:02:05'")), 1);
    // 125 seconds gives 00:02:05. CO is taken from DestinationChannel.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Incoming WHERE Lokal = '105' AND Broj = '0633333333' "
                                   "AND Trajanje = '00:02:05' AND CO = 'SIP/105-00000002'")),
              1);
    // Only the unfinished tail is left unparsed in the buffer.
    EXPECT_EQ(m_received, QStringLiteral("Event: Cdr\r\nSource: 2"));
    // Each configured login line is sent as is with CRLF, and one empty line closes the action.
    EXPECT_EQ(login, QByteArray("Action: Login\r\nUsername: admin\r\nSecret: s3cret\r\n\r\n"));
}

TEST_F(NetEventTest, TheSimulatorPlaysTheCaptureAndBothCallsAreBooked)
{
    const QString pbxsim = QStringLiteral(VELMORA_BINARY_DIR "/tools/pbxsim/pbxsim");
    if (!QFile::exists(pbxsim))
        GTEST_SKIP() << "pbxsim not built";
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    QProcess sim;
    sim.start(pbxsim, {QStringLiteral("--mode"), QStringLiteral("ami"), QStringLiteral("--port"), QString::number(port),
                       QStringLiteral("--file"), QStringLiteral(VELMORA_FIXTURES_DIR "/ami-server-stream.txt"),
                       QStringLiteral("--rate"), QStringLiteral("100")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // Connect only after the simulator says it is listening.
    ASSERT_TRUE(waitFor([&] { return sim.readAllStandardOutput().contains("listening"); }));
    set("Startup", "TCPPort", QByteArray::number(port).constData());
    set("Startup", "TCP_ConnectionSuccesPoruka", "Authentication accepted");
    m_session->open();
    EXPECT_TRUE(waitFor([&] { return count(QStringLiteral("SELECT COUNT(*) FROM Log")) == 2; }));
    EXPECT_TRUE(m_session->LoginConfirmed());
    // Kill the simulator and wait for it to end before the test returns.
    sim.kill();
    sim.waitForFinished(5000);
}

} // namespace
} // namespace velmora
