// The network input inside a headless application: start-up connects the
// record socket to the exchange, the housekeeping tick shows the totals and
// the closing sequence closes the socket.
#include "core/app/application.h"
#include "core/app/networkinput.h"

#include "core/db/calldatabase.h"
#include "core/db/schema.h"
#include "testsupport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace velmora {
namespace {

using Keys = QList<std::pair<const char *, QString>>;

// A fresh application folder with a call database; the record input is the
// network session to the given port on 127.0.0.1.
void prepareFolder(test::TestSite &site, quint16 port, const Keys &extra = {})
{
    ASSERT_TRUE(site.isValid());
    site.run().ShowErrorBoxes = false;
    Keys keys = {
        {"ServerSerialPort", QStringLiteral("0")},
        {"HostAddress", QStringLiteral("127.0.0.1")},
        {"TCPPort", QString::number(port)},
    };
    keys += extra;
    for (const auto &[k, v] : keys)
        site.site().settings().SetIniValue(QStringLiteral("Startup"), QLatin1String(k), v);
    ASSERT_TRUE(db::createDatabase(site.path(QStringLiteral("telefon.mdb")), db::CallDatabase::DefaultPassword));
}

TEST(NetworkInput, StartUpConnectsTickShowsTotalsCloseDisconnects)
{
    test::TestSite site;
    QTcpServer exchange;
    ASSERT_TRUE(exchange.listen(QHostAddress::LocalHost));
    prepareFolder(site, exchange.serverPort());
    if (testing::Test::HasFatalFailure())
        return;

    Application app(site.site());
    app.setHeadless(true);
    NetworkInput input(app);
    input.install();
    QList<bool> states;
    QObject::connect(&input.session(), &NetworkSession::connectionStateChanged, [&](bool on) { states << on; });
    QStringList totals;
    QObject::connect(&input.housekeeping(), &Housekeeping::totalsChanged, [&](const QString &u, const QString &n) {
        totals = {u, n};
    });

    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    ASSERT_TRUE(test::waitFor([&] { return input.session().isConnected(); }, 10000));
    EXPECT_TRUE(exchange.hasPendingConnections() || exchange.waitForNewConnection(1000));

    // Start-up showed the totals of the empty Log; a click on a total runs
    // a tick, as the timer does.
    EXPECT_EQ(totals, (QStringList{QString(), QString()}));
    app.mainConnection()->exec(QStringLiteral("INSERT INTO Log (Cena, Datum, Lokal, naplaceno) "
                                              "VALUES (25000, '2024-03-01 10:00:00', '101', 1)"));
    input.housekeeping().tick();
    EXPECT_EQ(totals, (QStringList{QStringLiteral("2.50"), QStringLiteral("2.50")}));

    app.shutDown();
    EXPECT_FALSE(input.session().isConnected());
    EXPECT_EQ(states.first(), true);
    EXPECT_EQ(states.last(), false);
}

// The first housekeeping tick comes half a second after start-up, while
// the exchange and the program are still in their login dialogue.
struct LoginDialogue
{
    const char *name;
    Keys settings;
    QByteArray greeting;     // printed when the program connects
    QByteArray answered;     // what the program has sent after the tick
    QByteArray prompt;       // printed after the tick, if any
    QByteArray login;        // everything sent once the dialogue is over
    QByteArray confirmation; // printed after the login, if any

    friend void PrintTo(const LoginDialogue &c, std::ostream *os) { *os << c.name; }
};

class FirstTickDuringLogin : public testing::TestWithParam<LoginDialogue>
{
};

TEST_P(FirstTickDuringLogin, WatchdogKeepsTheSessionAndTheLoginCompletes)
{
    const LoginDialogue &c = GetParam();
    test::TestSite site;
    QTcpServer exchange;
    ASSERT_TRUE(exchange.listen(QHostAddress::LocalHost));
    Keys keys = {{"ServerTCPPort", QStringLiteral("1")}, {"TCP_Login", QStringLiteral("1")}};
    prepareFolder(site, exchange.serverPort(), keys + c.settings);
    if (HasFatalFailure())
        return;

    int connections = 0;
    QPointer<QTcpSocket> peer;
    QByteArray received;
    QObject::connect(&exchange, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = exchange.nextPendingConnection()) {
            ++connections;
            peer = s;
            QObject::connect(s, &QTcpSocket::readyRead, [&received, s] { received += s->readAll(); });
            s->write(c.greeting);
        }
    });

    Application app(site.site());
    app.setHeadless(true);
    NetworkInput input(app);
    input.install();
    int ticks = 0;
    QObject::connect(app.housekeepingTimer(), &QTimer::timeout, [&] { ++ticks; });

    ASSERT_EQ(app.startUp(), Application::StartResult::Running);
    ASSERT_TRUE(test::waitFor([&] { return ticks >= 1 && received == c.answered; }, 10000)) << received.toStdString();
    if (!c.prompt.isEmpty())
        peer->write(c.prompt);
    ASSERT_TRUE(test::waitFor([&] { return received == c.login; }, 10000)) << received.toStdString();
    if (!c.confirmation.isEmpty())
        peer->write(c.confirmation);
    ASSERT_TRUE(test::waitFor([&] { return input.session().LoginConfirmed(); }, 10000));

    EXPECT_EQ(connections, 1);
    EXPECT_TRUE(peer && peer->state() == QAbstractSocket::ConnectedState);
    EXPECT_TRUE(input.session().isConnected());
    app.shutDown();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, FirstTickDuringLogin,
    testing::Values(
        LoginDialogue{
            "Line", {{"TelCentrala", QStringLiteral("PANASONIC")}}, "-", "SMDR", "Enter Password:", "SMDRWQNHZTV", ""},
        LoginDialogue{"Event",
                      {{"TelCentrala", QStringLiteral("YEASTAR")},
                       {"TCP_FirstCommand", QStringLiteral("Action: Login")},
                       {"TCP_LoginName", QStringLiteral("Username: admin")},
                       {"TCP_Password", QStringLiteral("Secret: s3cret")},
                       {"TCP_WelcomePoruka", QStringLiteral("Asterisk Call Manager")},
                       {"TCP_ConnectionSuccesPoruka", QStringLiteral("Authentication accepted")}},
                      "Asterisk Call Manager/5.0.2\r\n",
                      "Action: Login\r\nUsername: admin\r\nSecret: s3cret\r\n\r\n",
                      "",
                      "Action: Login\r\nUsername: admin\r\nSecret: s3cret\r\n\r\n",
                      "Response: Success\r\nMessage: Authentication accepted\r\n\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
