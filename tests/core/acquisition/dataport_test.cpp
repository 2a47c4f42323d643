// The data port dialog's core: the address check, the serial settings
// text, what "Ok" writes, and the connection test against a real TCP peer
// on 127.0.0.1 (reached, refused, no answer), a listening test and a real
// pseudo-terminal from socat.
#include "acquisitiontestsupport.h"

#include "core/acquisition/dataport.h"
#include "core/foundation/settingkeys.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {
namespace {

using Tone = ConnectionTest::Tone;

TEST(IspravnaAdresa, AcceptsOnlyHostAddresses)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    // The streamed text names the failing row, because the loop alone would not show which input
    // broke.
    for (const Case c :
         {Case{"192.168.1.10", true}, Case{"1.1.1.1", true}, Case{"254.254.254.254", true}, Case{"localhost", true},
          Case{"loopback", true}, Case{"192.168.0.10", false}, Case{"192.168.1.255", false}, Case{"192.168.1", false},
          Case{"192.168.1.1.1", false}, Case{"192.168..1", false}, Case{"192.168.a.1", false}, Case{"", false},
          Case{"LOCALHOST", false}, Case{"10.0.0.-1", false}})
        EXPECT_EQ(IspravnaAdresa(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(DataPortLists, SettingsTextSplitsAndJoinsAsTheListsShowIt)
{
    struct Case
    {
        const char *stored;
        const char *parity;
        const char *joined;
    };
    // Each row traces split then join. "9600,n,8,1" reads as parity None and rejoins upper-case as
    // "9600,N,8,1". Lower-case "e" in "2400,e,8,1" is not taken as Even, so it comes back as N. An
    // empty text falls back to "9600,N,8,1".
    for (const Case c : {Case{"9600,n,8,1", "None", "9600,N,8,1"}, Case{"9600,E,7,2", "Even", "9600,E,7,2"},
                         Case{"19200,O,8,1", "Odd", "19200,O,8,1"}, Case{"2400,e,8,1", "None", "2400,N,8,1"},
                         Case{"", "None", "9600,N,8,1"}}) {
        const dataport::SerialLine line = dataport::splitSettings(QString::fromLatin1(c.stored));
        EXPECT_EQ(line.parity, QString::fromLatin1(c.parity)) << c.stored;
        EXPECT_EQ(dataport::joinSettings(line), QString::fromLatin1(c.joined)) << c.stored;
    }
    // Round trip over every listed line ending: terminatorFor and newLineName must stay inverse
    // for each name that newLines offers, or the dialog would show a different choice than the one
    // stored.
    for (const QString &name : dataport::newLines())
        EXPECT_EQ(dataport::newLineName(dataport::terminatorFor(name)), name);
}

// Reuses AppFolderTest unchanged; the checks below start by expecting keys to be missing, so they
// rely on the state its SetUp leaves.
class DataPortSaveTest : public test::AppFolderTest
{
};

TEST_F(DataPortSaveTest, OkWritesOnlyValidChangedConnections)
{
    using dataport::Written;
    // Connection 1: an invalid address writes nothing, not even the login.
    EXPECT_EQ(dataport::writeConnection1({QStringLiteral("192.168.0.10"), QStringLiteral("3725")}, true),
              Written::Nothing);
    EXPECT_TRUE(keys::startup::HostAddress.isMissing());
    EXPECT_TRUE(keys::startup::TcpLogin.isMissing());
    // A valid address with the login box on stores host, port and login, and reports Changed.
    EXPECT_EQ(dataport::writeConnection1({QStringLiteral("192.168.1.10"), QStringLiteral("2300")}, true),
              Written::Changed);
    EXPECT_EQ(keys::startup::HostAddress.text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(keys::startup::TcpPort.text(), QStringLiteral("2300"));
    EXPECT_TRUE(keys::startup::TcpLogin.on());
    // The same address and port with the login box off report Nothing, yet the login key still
    // changes. The returned value covers only the address and port, not the login box.
    EXPECT_EQ(dataport::writeConnection1({QStringLiteral("192.168.1.10"), QStringLiteral("2300")}, false),
              Written::Nothing);
    EXPECT_FALSE(keys::startup::TcpLogin.on()) << "the login box is written with any valid address";

    // Connection 2: an invalid address clears the stored one.
    EXPECT_EQ(dataport::writeConnection2({QStringLiteral("10.1.1.2"), QStringLiteral("2301")}), Written::Changed);
    EXPECT_EQ(keys::startup::HostAddress2.text(), QStringLiteral("10.1.1.2"));
    // An invalid second address removes the stored key and reports Cleared, rather than leaving
    // the old address in place.
    EXPECT_EQ(dataport::writeConnection2({QStringLiteral("10.1.1.0"), QStringLiteral("2301")}), Written::Cleared);
    EXPECT_TRUE(keys::startup::HostAddress2.isMissing());

    // The serial line and the reading period.
    dataport::SerialLine line;
    line.baudRate = QStringLiteral("19200");
    line.parity = QStringLiteral("Even");
    EXPECT_EQ(dataport::writeSerial(QStringLiteral("3"), line, QStringLiteral("LF CR")), Written::Changed);
    EXPECT_EQ(keys::startup::Port.text(), QStringLiteral("3"));
    EXPECT_EQ(keys::startup::PortSettings.text(), QStringLiteral("19200,E,8,1"));
    EXPECT_EQ(keys::startup::NewLine.text(), QStringLiteral("LF CR"));
    // Writing identical values a second time reports Nothing, so a repeated Ok does not count as a
    // change.
    EXPECT_EQ(dataport::writeSerial(QStringLiteral("3"), line, QStringLiteral("LF CR")), Written::Nothing);
    // A result of 0 means nothing changed. " 1" equals the stored default despite its leading
    // space, and "abc" gives 0 as well.
    EXPECT_EQ(dataport::writeReadPeriod(QStringLiteral(" 1")), 0) << "the stored default is 1";
    EXPECT_EQ(dataport::writeReadPeriod(QStringLiteral("abc")), 0);
    // The comma is taken as the decimal separator: "2,5" returns 2.5, and the text is stored
    // exactly as typed.
    EXPECT_EQ(dataport::writeReadPeriod(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(keys::startup::ReadPeriod.text(), QStringLiteral("2,5"));
}

// A port that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free loopback port. Closing the server right away leaves that
    // port unused, so a connect to it soon after is refused.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A listener whose queue is full: further connection requests get no
// answer, as from an exchange that is switched off.
class SilentPeer final
{
public:
    SilentPeer()
    {
        // Built on a raw socket so the backlog can be 0 and nothing ever calls accept on it.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Binding to port 0 lets the system choose; getsockname then reads the chosen port back
        // into addr. On any failure the method returns early with m_port still 0, which the test
        // rejects with ASSERT_NE.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        // Fill the queue.
        for (auto &filler : m_fillers) {
            filler.connectToHost(QHostAddress::LocalHost, m_port);
            filler.waitForConnected(300);
        }
    }
    // Closing the listening fd here runs before the member fillers are destroyed.
    ~SilentPeer() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_fillers[3];
};

class ConnectionTestTest : public test::AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // The refused case below expects retry texts numbered up to 3, which matches the second
        // value given here.
        m_test.setTiming({100, 3});
    }
    // Runs the test to its end; the answer and every text shown.
    bool finish(QStringList *shown = nullptr)
    {
        std::optional<bool> done;
        const QMetaObject::Connection answer =
            QObject::connect(&m_test, &ConnectionTest::finished, &m_test, [&done](bool reached) { done = reached; });
        const QMetaObject::Connection seen =
            QObject::connect(&m_test, &ConnectionTest::status, &m_test, [shown](const QString &text, Tone) {
                if (shown)
                    shown->append(text);
            });
        // EXPECT rather than ASSERT, so the disconnects still run after a 10 s timeout;
        // value_or(false) then reports the test as not reached.
        EXPECT_TRUE(test::waitFor([&] { return done.has_value(); }, 10000));
        QObject::disconnect(seen);
        QObject::disconnect(answer);
        return done.value_or(false);
    }
    ConnectionTest m_test;
};

TEST_F(ConnectionTestTest, ClientTestTellsReachedRefusedAndSilentPeers)
{
    QTcpServer exchange;
    ASSERT_TRUE(exchange.listen(QHostAddress::LocalHost, 0));
    m_test.startClient(QStringLiteral("127.0.0.1"), exchange.serverPort());
    // startClient sets its first text at once, before the event loop runs.
    EXPECT_EQ(m_test.text(), QStringLiteral("Pokušaću da uspostavim konekciju"));
    EXPECT_TRUE(finish());
    EXPECT_EQ(m_test.text(), QStringLiteral("Sve je u redu, Konekcija je uspostavljena"));
    EXPECT_EQ(m_test.tone(), Tone::Good);
    EXPECT_FALSE(m_test.running());

    QStringList shown;
    // Nothing listens on closedPort, so every attempt is refused and the retry texts appear before
    // the final failure.
    m_test.startClient(QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_FALSE(finish(&shown));
    EXPECT_TRUE(shown.contains(QStringLiteral("Pokušavam i dalje ( 1 )"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Pokušavam i dalje ( 3 )")));
    EXPECT_TRUE(m_test.text().startsWith(QStringLiteral("Konekcija nije uspostavljena, Proverite parametre\n")));
    // The socket's own error text follows the newline; it must mention the refusal.
    EXPECT_TRUE(m_test.text().contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << m_test.text().toStdString();
    EXPECT_EQ(m_test.tone(), Tone::Bad);

    // A full queue gives no answer at all, so the test ends with the fixed no-answer text instead
    // of a socket error.
    SilentPeer silent;
    ASSERT_NE(silent.port(), 0);
    m_test.startClient(QStringLiteral("127.0.0.1"), silent.port());
    EXPECT_FALSE(finish());
    EXPECT_EQ(m_test.text(), QStringLiteral("Konekcija nije uspostavljena, Proverite parametre\nNema odgovora"));
    EXPECT_FALSE(m_test.running());
}

TEST_F(ConnectionTestTest, ListeningTestAcceptsTheExchangeAndLogsItsText)
{
    quint16 port = 0;
    // Each candidate must stay below 65535 because port + 1 is used later. startListening can
    // still fail if the port is taken again, hence up to 20 attempts.
    for (int attempt = 0; attempt < 20 && !port; ++attempt) {
        const quint16 candidate = closedPort();
        if (candidate < 65535 && m_test.startListening(candidate))
            port = candidate;
    }
    ASSERT_NE(port, 0);
    EXPECT_TRUE(m_test.running());
    QTcpSocket exchange;
    exchange.connectToHost(QHostAddress::LocalHost, port);
    // The tone turns Good once the listening test accepts the incoming connection.
    ASSERT_TRUE(test::waitFor([&] { return m_test.tone() == Tone::Good; }));
    EXPECT_EQ(m_test.text(), QStringLiteral("Sve je u redu, Konekcija sa socktest je uspostavljena\n"
                                            "Pokušaću da uspostavim konekciju"));
    // Bytes received while listening are logged, line end included, into LogCentralaSad.txt in the
    // app folder.
    exchange.write("01/02/24 10:00 101 01 0631234567\r\n");
    const QString log = path(QStringLiteral("LogCentralaSad.txt"));
    EXPECT_TRUE(test::waitFor([&] { return test::readFile(log).contains("0631234567\r\n"); }));

    QTcpSocket second;
    // A connection on the next port is accepted as well, and its text is logged to its own file
    // with suffix 1.
    second.connectToHost(QHostAddress::LocalHost, port + 1);
    ASSERT_TRUE(test::waitFor(
        [&] { return m_test.text().startsWith(QStringLiteral("Sve je u redu, Konekcija sa socktest1")); }));
    second.write("second");
    EXPECT_TRUE(test::waitFor([&] { return test::readFile(path(QStringLiteral("LogCentralaSad1.txt"))) == "second"; }));
    m_test.stop();
    EXPECT_FALSE(m_test.running());
}

TEST_F(ConnectionTestTest, SerialTestOpensThePortAndWaitsForTheExchange)
{
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    m_test.startSerial(pty.readerEnd(), QStringLiteral("9600,n,8,1"));
    // Opening the port succeeds, so the tone stays Neutral while the test waits for data.
    EXPECT_EQ(m_test.tone(), Tone::Neutral) << m_test.text().toStdString();
    QFile peer(pty.peerEnd());
    ASSERT_TRUE(peer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    peer.write("01/02/24 10:00 101\r\n");
    EXPECT_TRUE(finish());
    EXPECT_TRUE(m_test.text().startsWith(QStringLiteral("Sve je u redu, podaci stižu sa porta")))
        << m_test.text().toStdString();
    EXPECT_TRUE(test::readFile(path(QStringLiteral("LogCentralaSad.txt"))).contains("10:00 101"));

    // An open port that stays silent, and a port that does not exist.
    m_test.startSerial(pty.readerEnd(), QStringLiteral("9600,n,8,1"));
    EXPECT_FALSE(finish());
    EXPECT_TRUE(m_test.text().contains(QStringLiteral("podaci nisu stigli"))) << m_test.text().toStdString();
    // A path that does not exist fails at once, with Bad tone and not running, without waiting
    // through finish.
    m_test.startSerial(QStringLiteral("/dev/velmora-no-such-port"), QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(m_test.tone(), Tone::Bad);
    EXPECT_FALSE(m_test.running());
}

} // namespace
} // namespace velmora
