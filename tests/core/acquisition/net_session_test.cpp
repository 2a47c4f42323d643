// The network session against a real exchange stand-in on 127.0.0.1.
#include "acquisitiontestsupport.h"
#include "core/foundation/recordbuffer.h"

#include "core/acquisition/networksession.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// A listening exchange: remembers what the client sent and can print.
class FakeExchange
{
public:
    // Listens on a free loopback port. Each accepted socket becomes m_peer (the latest one) and is
    // counted. Every readyRead appends the bytes together with the clock time, so tests can check
    // both what the session sent and when.
    FakeExchange()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_peer = s;
                ++m_connections;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    m_received += s->readAll();
                    m_arrivals.append(m_clock.elapsed());
                });
            }
        });
        m_clock.start();
    }
    quint16 port() const { return m_server.serverPort(); }
    // The QPointer becomes null once the socket object is destroyed, so hasPeer is false after
    // that instead of touching a deleted socket.
    bool hasPeer() const { return m_peer && m_peer->state() == QAbstractSocket::ConnectedState; }
    void print(const QByteArray &text)
    {
        // print needs a connected peer. The flush pushes the text out at once so the session sees
        // it without delay.
        m_peer->write(text);
        m_peer->flush();
    }
    void hangUp() { m_peer->disconnectFromHost(); }
    // The exchange goes away (nobody listens on its port) and comes back.
    void goAway()
    {
        // The port is read before close so comeBack can listen on the same one. Abort drops the
        // live connection without a graceful close, so the session sees an error rather than a
        // hang-up.
        m_port = m_server.serverPort();
        m_server.close();
        if (m_peer)
            m_peer->abort();
    }
    bool comeBack() { return m_server.listen(QHostAddress::LocalHost, m_port); }
    // Left public so tests read the received bytes, arrival times and connection count directly.
    QByteArray m_received;
    QList<qint64> m_arrivals;
    int m_connections = 0;
    QElapsedTimer m_clock;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    quint16 m_port = 0;
};

class NetSessionTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        set(QStringLiteral("Startup"), QStringLiteral("HostAddress"), QStringLiteral("127.0.0.1"));
        set(QStringLiteral("Startup"), QStringLiteral("TCPPort"), QString::number(m_exchange.port()));
        // Shortened timings that the tests below depend on: the password wait of 300 ms is matched
        // by the >= 290 check, the reconnect pauses of 100 doubling to 400 by the back-off checks,
        // and idleMinuteMs by the idle test.
        NetworkSession::Timing t;
        t.passwordWaitMs = 300;
        t.loginPauseMs = 50;
        t.reopenPauseMs = 50;
        t.connectedCheckMs = 100;
        t.reconnectFirstMs = 100;
        t.reconnectMaxMs = 400;
        t.idleMinuteMs = 300;
        m_session.setTiming(t);
        // Every state change is appended, so tests can compare the whole sequence, for example
        // exactly one true.
        QObject::connect(&m_session, &NetworkSession::connectionStateChanged,
                         [this](bool connected) { m_states.append(connected); });
    }
    void openAndWait()
    {
        // The wait covers both sides: the session must report connected and the fake must have
        // accepted the socket, so print has a peer to write to.
        m_session.open();
        ASSERT_TRUE(waitFor([&] { return m_session.isConnected() && m_exchange.hasPeer(); }));
    }
    QString log1() const { return QString::fromUtf8(readFile(path(QStringLiteral("LogCentrala1.txt")))); }
    // The manager-interface login of the event profile.
    void eventLoginSettings()
    {
        set(QStringLiteral("Startup"), QStringLiteral("TCP_Login"), QStringLiteral("1"));
        set(QStringLiteral("Startup"), QStringLiteral("TCP_FirstCommand"), QStringLiteral("Action: Login"));
        set(QStringLiteral("Startup"), QStringLiteral("TCP_LoginName"), QStringLiteral("Username: admin"));
        set(QStringLiteral("Startup"), QStringLiteral("TCP_Password"), QStringLiteral("Secret: s3cret"));
        set(QStringLiteral("Startup"), QStringLiteral("TCP_WelcomePoruka"), QStringLiteral("Asterisk Call Manager"));
        set(QStringLiteral("Startup"), QStringLiteral("TCP_ConnectionSuccesPoruka"),
            QStringLiteral("Authentication accepted"));
    }

    // Members are built in declaration order. m_exchange comes first so SetUp can read its port.
    // m_received precedes m_session, which is constructed from it.
    FakeExchange m_exchange;
    RecordBuffer m_received;
    NetworkSession m_session{m_received, site()};
    QList<bool> m_states;
};

struct PanasonicCase
{
    const char *sendEnter;
    const char *passwordPrompt;
    QByteArray expectedName;
    QByteArray expectedPassword;
};

class PanasonicLoginTest : public NetSessionTest, public ::testing::WithParamInterface<PanasonicCase>
{
};

TEST_P(PanasonicLoginTest, NameAfterHyphenPasswordOneWaitAfterPromptThenRecordsOnly)
{
    // Each case sets whether Enter follows each line, which prompt spelling the exchange prints,
    // and the exact bytes expected back.
    const PanasonicCase c = GetParam();
    set(QStringLiteral("Startup"), QStringLiteral("TCP_Login"), QStringLiteral("1"));
    set(QStringLiteral("Startup"), QStringLiteral("TCP_LoginName"), QStringLiteral("SMDR"));
    set(QStringLiteral("Startup"), QStringLiteral("TCP_Password"), QStringLiteral("PCCSMDR"));
    set(QStringLiteral("Startup"), QStringLiteral("TCP_SendEnter"), QLatin1String(c.sendEnter));
    openAndWait();
    // Connecting alone starts no login; the name is sent only after the exchange prints the
    // hyphen.
    EXPECT_FALSE(m_session.LoginDone());
    EXPECT_EQ(m_states, QList<bool>{true});

    m_exchange.print("-");
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received == c.expectedName; }));

    // The time is taken before the prompt so the arrival gap measures the session's wait after
    // seeing it. 290 leaves 10 ms of slack under passwordWaitMs 300.
    const qint64 promptAt = m_exchange.m_clock.elapsed();
    m_exchange.print(c.passwordPrompt);
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received.size() > c.expectedName.size(); }));
    EXPECT_GE(m_exchange.m_arrivals.last() - promptAt, 290);
    EXPECT_EQ(m_exchange.m_received, c.expectedName + c.expectedPassword);
    EXPECT_TRUE(m_session.LoginDone());
    EXPECT_TRUE(m_session.LoginConfirmed());

    // A record with hyphens after the login must not send the name again.
    const QByteArray record = "10/02/24 10:05AM   102 01 0123-456-789                  00:01'20\r\n";
    m_exchange.print(record);
    ASSERT_TRUE(waitFor([&] { return m_received.endsWith(QString::fromLatin1(record)); }));
    // A condition that is never true makes this a plain 100 ms pause, letting any unwanted send
    // arrive before the check.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(m_exchange.m_received, c.expectedName + c.expectedPassword);
}

// With SendEnter "1", a CR follows the name and the password. The upper- and lower-case prompts
// show the prompt is matched without regard to case.
INSTANTIATE_TEST_SUITE_P(Cases, PanasonicLoginTest,
                         ::testing::Values(PanasonicCase{"0", "Enter Password:", "SMDR", "PCCSMDR"},
                                           PanasonicCase{"1", "ENTER PASSWORD:", "SMDR\r", "PCCSMDR\r"},
                                           PanasonicCase{"1", "enter password:", "SMDR\r", "PCCSMDR\r"}));

TEST_F(NetSessionTest, EventLoginSendsLinesInOrderAndMasksThePassword)
{
    set(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QStringLiteral("YEASTAR"));
    eventLoginSettings();
    openAndWait();
    ASSERT_TRUE(m_session.eventProfile());

    // A greeting that contains TCP_WelcomePoruka starts the event login. Each setting goes out as
    // one line ending in CRLF, followed by an empty line.
    m_exchange.print("Asterisk Call Manager/5.0.2\r\n");
    const QByteArray expected = "Action: Login\r\nUsername: admin\r\nSecret: s3cret\r\n\r\n";
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received == expected; }));
    EXPECT_TRUE(m_session.LoginDone());
    // The login is sent but not yet confirmed until the exchange answers with the success message.
    EXPECT_FALSE(m_session.LoginConfirmed());

    const QString proto = QString::fromUtf8(readFile(path(QStringLiteral("TCP_Kommunikacija.txt"))));
    // The protocol log holds three send entries, and the password line appears without its value.
    EXPECT_EQ(proto.count(QStringLiteral(" Procedura:TCP_Autorizacija_Asterisk Slanje>")), 3);
    EXPECT_TRUE(proto.contains(QStringLiteral("Action: Login")));
    EXPECT_TRUE(proto.contains(QStringLiteral("Username: admin")));
    EXPECT_FALSE(proto.contains(QStringLiteral("s3cret")));

    m_exchange.print("Response: Success\r\nMessage: Authentication accepted\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return m_session.LoginConfirmed(); }));
    EXPECT_TRUE(log1().contains(QStringLiteral(": Dobio potvrdu Con_Succes")));
    // Confirmation must not trigger the login again; the exchange has still received only the
    // first exchange of lines.
    EXPECT_EQ(m_exchange.m_received, expected); // no second login
}

TEST_F(NetSessionTest, ARefusedEventLoginIsLoggedOnceWithoutThePassword)
{
    set(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QStringLiteral("YEASTAR"));
    eventLoginSettings();
    openAndWait();
    m_exchange.print("Asterisk Call Manager/5.0.2\r\n");
    ASSERT_TRUE(waitFor([&] { return m_session.LoginDone(); }));
    m_exchange.print("Response: Error\r\nMessage: Authentication failed\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path(QStringLiteral("ErrorLog.txt"))); }));
    // The same refusal is printed twice, and after a 200 ms pause ErrorLog must still hold exactly
    // one entry for it.
    m_exchange.print("Response: Error\r\nMessage: Authentication failed\r\n\r\n");
    waitFor([] { return false; }, 200);
    const QString errors = QString::fromUtf8(readFile(path(QStringLiteral("ErrorLog.txt"))));
    EXPECT_EQ(errors.count(QStringLiteral("Centrala je odbila prijavu korisnika \"Username: admin\": "
                                          "Authentication failed")),
              1);
    EXPECT_FALSE(errors.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(log1().count(QStringLiteral("s3cret")) > 0);
    EXPECT_FALSE(m_session.LoginConfirmed());
}

TEST_F(NetSessionTest, ReceivedChunksGoToTheRawLogAndTheBufferAndTheEventParserRunsAtOnce)
{
    set(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QStringLiteral("YEASTAR"));
    int runs = 0;
    QStringList seen;
    // The parser runs on every chunk and sees the whole buffer. Only the second run returns
    // non-empty text, and the test then expects an ErrorLog entry naming Socket1 DataArrival.
    m_session.setEventParser([&] {
        ++runs;
        seen.append(m_received);
        return runs == 2 ? QStringLiteral("6Overflow") : QString();
    });
    openAndWait();
    m_exchange.print("Event: Cdr\r\nSource: 2");
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    m_exchange.print("01\r\n");
    ASSERT_TRUE(waitFor([&] { return runs == 2; }));
    // The second run sees both chunks joined, so a record split across reads reaches the parser
    // whole.
    EXPECT_EQ(seen.last(), QStringLiteral("Event: Cdr\r\nSource: 201\r\n"));

    const QString log = log1();
    // The raw log appends CRLF after each chunk, so "2" is logged as "2\r\n" and "01\r\n" as
    // "01\r\n\r\n".
    EXPECT_TRUE(log.contains(QStringLiteral("Event: Cdr\r\nSource: 2\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("01\r\n\r\n")));
    EXPECT_TRUE(QString::fromUtf8(readFile(path(QStringLiteral("ErrorLog.txt"))))
                    .contains(QStringLiteral("Socket1 DataArrival")));
}

// At a stop, what the kernel already accepted from the exchange is read
// before the socket closes, although no event announced it yet.
TEST_F(NetSessionTest, AStopReadsWhatTheExchangeAlreadySentBeforeClosing)
{
    openAndWait();
    m_exchange.print("A\r\nB\r\n");
    ::usleep(100 * 1000);
    m_session.drain(1000);
    m_session.close();
    EXPECT_EQ(m_received.text(), QStringLiteral("A\r\nB\r\n"));
}

TEST_F(NetSessionTest, WatchdogLeavesAHealthySessionAlone)
{
    openAndWait();
    // Connected, no login asked: a line session counts as confirmed.
    EXPECT_TRUE(m_session.LoginConfirmed());
    // The watchdog must find nothing to fix: no close is logged and the fake counts one
    // connection.
    m_session.watchdog();
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(log1().contains(QStringLiteral("Zatvaram")));
    EXPECT_EQ(m_exchange.m_connections, 1);
}

// An exchange that discards its output while nobody listens must not wait
// for the housekeeping tick: the session is made again at once.
TEST_F(NetSessionTest, AConnectionTheExchangeClosesIsMadeAgainAtOnceAndLoggedOnce)
{
    openAndWait();
    // The fake closes from its side, and the session must connect again within 1 s by itself,
    // without a watchdog call.
    m_exchange.hangUp();
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_connections == 2 && m_session.isConnected(); }, 1000));
    EXPECT_EQ(m_states.last(), true);
    m_exchange.print("after\r\n");
    ASSERT_TRUE(waitFor([&] { return m_received.text().contains(QStringLiteral("after")); }));
    const QString log = log1();
    EXPECT_EQ(log.count(QStringLiteral("Veza sa centralom prekinuta (centrala je zatvorila vezu)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Veza sa centralom ponovo uspostavljena")), 1);
}

// A stop closes the connection itself: no loss is logged and nothing is
// tried again.
TEST_F(NetSessionTest, AConnectionTheProgramClosesIsNeitherLoggedAsLostNorMadeAgain)
{
    openAndWait();
    // Waiting 300 ms covers several reconnect pauses, so any retry would show up as a second
    // connection.
    m_session.close();
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_EQ(m_exchange.m_connections, 1);
    EXPECT_FALSE(log1().contains(QStringLiteral("Veza sa centralom prekinuta")));
    EXPECT_FALSE(QString::fromUtf8(readFile(path(QStringLiteral("ErrorLog.txt")))).contains(QStringLiteral("prekinuta")));
}

TEST_F(NetSessionTest, WhileTheExchangeIsAwayAttemptsBackOffAndItsReturnIsTakenAtOnce)
{
    openAndWait();
    QList<qint64> attempts;
    QElapsedTimer clock;
    clock.start();
    // Each entry into ConnectingState marks one attempt and its time.
    QObject::connect(&m_session.TcpClient1(), &QAbstractSocket::stateChanged, [&](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState)
            attempts.append(clock.elapsed());
    });
    m_exchange.goAway();
    waitFor([] { return false; }, 2000);
    // At once, then after 100, 200, 400, 400 ... ms: far fewer than a
    // loop would make, and never more than the longest pause apart.
    ASSERT_GE(attempts.size(), 4);
    EXPECT_LE(attempts.size(), 9);
    EXPECT_LT(attempts.first(), 100);
    for (qsizetype i = 1; i < attempts.size(); ++i) {
        EXPECT_GE(attempts[i] - attempts[i - 1], 80) << i;
        EXPECT_LE(attempts[i] - attempts[i - 1], 1000) << i;
    }
    // The last gap of at least 350 ms shows the pause has grown to the 400 ms cap.
    EXPECT_GE(attempts.last() - attempts[attempts.size() - 2], 350);

    // The fake listens again on the port it had before goAway.
    ASSERT_TRUE(m_exchange.comeBack());
    ASSERT_TRUE(waitFor([&] { return m_session.isConnected() && m_exchange.hasPeer(); }, 1500));
    // One line for the loss and one for the return, however many attempts.
    const QString errors = QString::fromUtf8(readFile(path(QStringLiteral("ErrorLog.txt"))));
    EXPECT_EQ(errors.count(QStringLiteral("Veza sa centralom prekinuta")), 1);
    EXPECT_EQ(errors.count(QStringLiteral("Veza sa centralom ponovo uspostavljena")), 1);
    EXPECT_EQ(log1().count(QStringLiteral("Veza sa centralom prekinuta")), 1);
    EXPECT_EQ(log1().count(QStringLiteral("Veza sa centralom ponovo uspostavljena")), 1);
}

TEST_F(NetSessionTest, ASilentConnectionIsMadeAgainAfterTheIdleMinutesOnlyWhenSet)
{
    // Off by default: a quiet exchange is left alone.
    openAndWait();
    // With TCPIdleMinutes unset, 700 ms of silence, well past idleMinuteMs, still leaves the
    // single connection.
    waitFor([] { return false; }, 700);
    EXPECT_EQ(m_exchange.m_connections, 1);
    m_session.close();

    set(QStringLiteral("Startup"), QStringLiteral("TCPIdleMinutes"), QStringLiteral("1"));
    openAndWait();
    const int before = m_exchange.m_connections;
    // Text now and then keeps the connection.
    for (int i = 0; i < 4; ++i) {
        m_exchange.print("x\r\n");
        waitFor([] { return false; }, 150);
    }
    EXPECT_EQ(m_exchange.m_connections, before);
    // Once the text stops, silence longer than one idle period makes the session reconnect and log
    // the reason.
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_connections == before + 1 && m_session.isConnected(); }, 1500));
    EXPECT_TRUE(log1().contains(QStringLiteral("Centrala ne šalje podatke 1 min")));
}

// The two login dialogues as an exchange runs them; one set of settings
// serves both (the line login sends only the name and the password).
struct LoginInProgressCase
{
    const char *name;
    const char *profile;
    QByteArray greeting;
    QByteArray firstAnswer;  // received when the watchdog runs
    QByteArray prompt;       // printed after the watchdog, if any
    QByteArray login;        // everything received once the dialogue is over
    QByteArray confirmation; // printed after the login, if any

    // gtest calls PrintTo to show a parameter, so failures name the case instead of dumping its
    // bytes.
    friend void PrintTo(const LoginInProgressCase &c, std::ostream *os) { *os << c.name; }
};

class LoginInProgressTest : public NetSessionTest, public ::testing::WithParamInterface<LoginInProgressCase>
{
protected:
    void SetUp() override
    {
        NetSessionTest::SetUp();
        const LoginInProgressCase &c = GetParam();
        set(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), QLatin1String(c.profile));
        eventLoginSettings();
        // Pauses long enough that the watchdog surely runs between two lines.
        NetworkSession::Timing t = m_session.timing();
        // Only the pause between login lines is raised; the other timings stay as the fixture set
        // them.
        t.loginPauseMs = 400;
        m_session.setTiming(t);
    }
};

TEST_P(LoginInProgressTest, WatchdogLeavesTheDialogueAloneAndItCompletes)
{
    const LoginInProgressCase &c = GetParam();
    openAndWait();
    m_exchange.print(c.greeting);
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received == c.firstAnswer; }));
    ASSERT_FALSE(m_session.LoginConfirmed());

    // Runs while the login is half done, either waiting for the prompt or between lines. It must
    // neither close the socket nor start the login again.
    m_session.watchdog();
    if (!c.prompt.isEmpty())
        m_exchange.print(c.prompt);
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received == c.login; }));
    if (!c.confirmation.isEmpty())
        m_exchange.print(c.confirmation);
    ASSERT_TRUE(waitFor([&] { return m_session.LoginConfirmed(); }));

    EXPECT_TRUE(m_session.isConnected());
    EXPECT_EQ(m_exchange.m_connections, 1);
    EXPECT_FALSE(log1().contains(QStringLiteral("Zatvaram")));
    EXPECT_EQ(m_states, QList<bool>{true});
}

// For Line, the greeting "-" sends TCP_LoginName as the name and the prompt sends TCP_Password;
// FirstCommand and the welcome text are not used. For Event, the greeting sends the first line and
// the rest follow after the pause.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, LoginInProgressTest,
    ::testing::Values(LoginInProgressCase{"Line", "PANASONIC", "-", "Username: admin",
                                          "Enter Password:", "Username: adminSecret: s3cret", ""},
                      LoginInProgressCase{"Event", "YEASTAR", "Asterisk Call Manager/5.0.2\r\n", "Action: Login\r\n",
                                          "", "Action: Login\r\nUsername: admin\r\nSecret: s3cret\r\n\r\n",
                                          "Response: Success\r\nMessage: Authentication accepted\r\n\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetSessionTest, WatchdogDropsALoginThatNeverCompletesAfterTheLoginTimeout)
{
    set(QStringLiteral("Startup"), QStringLiteral("TCP_Login"), QStringLiteral("1"));
    // With no TCP_LoginName set in this test, the name sent is SMDR, and no prompt ever follows. A
    // login not finished within 100 ms is too old for the watchdog.
    m_session.setLoginTimeout(100);
    openAndWait();
    QElapsedTimer connected;
    connected.start();
    m_exchange.print("-");
    ASSERT_TRUE(waitFor([&] { return m_exchange.m_received == "SMDR"; }));
    // The exchange never asks for the password.
    waitFor([&] { return connected.elapsed() > 150; });

    m_session.watchdog();
    // The watchdog closes and reconnects; waiting for the connect entry in the log ensures the
    // second connection is counted before the checks. Both login flags start over on the new
    // socket.
    ASSERT_TRUE(waitFor([&] { return log1().contains(QStringLiteral(": Konektovan socket")); }));
    EXPECT_EQ(m_exchange.m_connections, 2);
    EXPECT_TRUE(log1().contains(QStringLiteral(": Zatvaram socket")));
    EXPECT_FALSE(m_session.LoginDone());
    EXPECT_FALSE(m_session.LoginConfirmed());
}

// An exchange that vanishes without closing is only noticed by probes.
TEST_F(NetSessionTest, BothSocketsProbeTheExchangeWithShortKeepAlives)
{
    // A second fake on its own port lets both sockets be opened and checked.
    FakeExchange second;
    set(QStringLiteral("Startup"), QStringLiteral("HostAddress2"), QStringLiteral("127.0.0.1"));
    set(QStringLiteral("Startup"), QStringLiteral("TCPPort2"), QString::number(second.port()));
    openAndWait();
    m_session.openSecond();
    ASSERT_TRUE(
        waitFor([&] { return second.hasPeer() && m_session.TcpClient2().state() == QAbstractSocket::ConnectedState; }));

    struct Option
    {
        const char *name;
        int level;
        int option;
        int expected;
    };
    // Each option is read from the real descriptor with getsockopt and compared with the constant
    // the session exposes.
    const Option options[] = {
        {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, 1},
        {"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, NetworkSession::KeepAliveIdleS},
        {"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, NetworkSession::KeepAliveIntervalS},
        {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, NetworkSession::KeepAliveProbes},
        {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, NetworkSession::UserTimeoutMs},
    };
    for (QTcpSocket *socket : {&m_session.TcpClient1(), &m_session.TcpClient2()}) {
        const int fd = int(socket->socketDescriptor());
        ASSERT_GE(fd, 0);
        for (const Option &o : options) {
            int value = -1;
            socklen_t size = sizeof value;
            ASSERT_EQ(::getsockopt(fd, o.level, o.option, &value, &size), 0) << o.name;
            EXPECT_EQ(value, o.expected) << socket->objectName().toStdString() << ' ' << o.name;
        }
    }
    // Short enough that a dead exchange is noticed within a minute.
    EXPECT_LE(NetworkSession::KeepAliveIdleS + NetworkSession::KeepAliveIntervalS * NetworkSession::KeepAliveProbes,
              60);
}

TEST_F(NetSessionTest, NoExchangeListeningLeavesTheSocketClosedAndLogsTheError)
{
    set(QStringLiteral("Startup"), QStringLiteral("TCPPort"), QStringLiteral("1"));
    m_session.open();
    ASSERT_TRUE(waitFor([&] {
        return QString::fromUtf8(readFile(path(QStringLiteral("ErrorLog.txt"))))
            .contains(QStringLiteral("Socket1 Error"));
    }));
    EXPECT_FALSE(m_session.isConnected());
}

TEST_F(NetSessionTest, SecondSourceJoinsTheBufferAndItsOwnLog)
{
    FakeExchange second;
    set(QStringLiteral("Startup"), QStringLiteral("HostAddress2"), QStringLiteral("127.0.0.1"));
    set(QStringLiteral("Startup"), QStringLiteral("TCPPort2"), QString::number(second.port()));
    QString shown;
    QObject::connect(&m_session, &NetworkSession::bufferShown, [&](const QString &b) { shown = b; });
    // The buffer is filled in advance to show that the second source appends to what is already
    // held rather than replacing it.
    m_received = QStringLiteral("held ");
    m_session.openSecond();
    ASSERT_TRUE(waitFor([&] { return second.hasPeer(); }));
    second.print("01/02/02 10:15AM  1200 01 123\r\n");
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    // bufferShown carries the whole buffer, while LogCentrala2.txt holds only this source's chunk
    // plus CRLF.
    EXPECT_EQ(shown, QStringLiteral("held 01/02/02 10:15AM  1200 01 123\r\n"));
    EXPECT_EQ(readFile(path(QStringLiteral("LogCentrala2.txt"))), QByteArray("01/02/02 10:15AM  1200 01 123\r\n\r\n"));
}

} // namespace
} // namespace velmora::test
