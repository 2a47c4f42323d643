// The network input inside a headless application: start-up connects the
// record socket to the exchange, the housekeeping tick shows the totals and
// the closing sequence closes the socket.
#include "desk/networkinput.h"
#include "desk/startup.h"

#include "db/calldatabase.h"
#include "db/schema.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTemporaryDir>

namespace velmora {
namespace {

TEST(NetworkInput, StartUpConnectsTickShowsTotalsCloseDisconnects)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppFolder::init(QStringLiteral("Velmora"), dir.path());
    settings().setAppIniFileName(AppFolder::settingsFilePath());
    shared() = SharedValues();
    shared().ShowErrorBoxes = false;
    QTcpServer exchange;
    ASSERT_TRUE(exchange.listen(QHostAddress::LocalHost));
    const std::pair<const char *, QString> keys[] = {
        {"ServerSerialPort", QStringLiteral("0")},
        {"HostAddress", QStringLiteral("127.0.0.1")},
        {"TCPPort", QString::number(exchange.serverPort())},
    };
    for (const auto &[k, v] : keys)
        settings().SetIniValue(QStringLiteral("Startup"), QLatin1String(k), v);
    ASSERT_TRUE(db::createDatabase(AppFolder::file(QStringLiteral("telefon.mdb")), db::CallDatabase::DefaultPassword));

    Application app;
    app.setHeadless(true);
    NetworkInput input(app);
    input.install();
    QList<bool> states;
    QObject::connect(&input.session(), &NetworkSession::connectionStateChanged, [&](bool on) { states << on; });
    QStringList totals;
    QObject::connect(&input.housekeeping(), &Housekeeping::totalsChanged,
                     [&](const QString &u, const QString &n) { totals = {u, n}; });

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

} // namespace
} // namespace velmora
