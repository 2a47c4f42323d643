// The billing link in the running program: a line record booked by the
// pipeline reaches the outside database while the main window shows Image1,
// a cabin call waits until it is moved to a room and then goes too.
#include "../core/support/testsite.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/billinglink.h"
#include "core/desk/cabins.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/records/recordpipeline.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// Collects every message the program would show, so a test can fail on any unexpected text instead
// of blocking on a box.
class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

// A Panasonic line of a three-minute call.
QString record(const char *extension, const char *number)
{
    // Fixed-width line: the extension right-justified in 5 characters, line field 01, the number
    // left-justified to 25, an empty four-character field, and the duration 00:03'00. The column
    // table in init gives the positions the parser reads.
    return QStringLiteral("03/15/24") + u' ' + QStringLiteral("10:07AM") + u' ' +
           QString::fromLatin1(extension).rightJustified(5) + QStringLiteral(" 01 ") +
           QString::fromLatin1(number).leftJustified(25) + u' ' + QString(4, u' ') + u' ' + QStringLiteral("00:03'00") +
           QStringLiteral("\r\n");
}

} // namespace

class BillingLinkWindowTest : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init and cleanup build and tear down a fresh folder for each test.
    std::unique_ptr<test::TestSite> m_home;
    RecordingSink m_sink;
    QString m_outside;

    static void set(const char *section, const char *key, const QString &value)
    {
        QVERIFY(settings().SetIniValue(QString::fromLatin1(section), QString::fromLatin1(key), value));
    }
    // B_LOCAL and B_POZBROJ of every outside row, in order.
    QStringList outsideRows()
    {
        db::Connection outside;
        // A database that cannot be opened yields one marker row instead of an error, so
        // QTRY_COMPARE sees a mismatch and keeps polling.
        if (outside.open(m_outside, db::CallDatabase::DefaultPassword) != db::OpenError::None)
            return {QStringLiteral("no outside database")};
        QStringList rows;
        auto q =
            outside.prepare(QStringLiteral("SELECT B_LOCAL, B_POZBROJ, B_TRAJANJERAZ FROM Bracuni ORDER BY rowid"));
        while (q.next())
            rows << q.text(0) + u'|' + q.text(1) + u'|' + q.text(2);
        return rows;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        m_home->run().ShowErrorBoxes = false;
        setErrorSink(&m_sink);

        const QString calls = AppFolder::file(QStringLiteral("telefon.mdb"));
        QVERIFY(db::createDatabase(calls, db::CallDatabase::DefaultPassword));
        db::Connection c;
        QCOMPARE(c.open(calls, db::CallDatabase::DefaultPassword), db::OpenError::None);
        // 1300 is a cabin, so its call is held back until it is moved to a room, while 1200 is an
        // ordinary extension.
        c.exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 0, 0)"));
        c.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
        // One tariff of 60 s a pulse and one Direktne row give the pipeline a price for the test
        // records.
        c.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)"));

        m_outside = AppFolder::file(QStringLiteral("racuni.db"));
        db::Connection outside;
        // The outside database and its Bracuni table are created here, before the path is written
        // to Run/ExtraConnection below.
        QCOMPARE(outside.open(m_outside, db::CallDatabase::DefaultPassword, true), db::OpenError::None);
        outside.exec(QStringLiteral("CREATE TABLE Bracuni (B_LOCAL TEXT, B_DATVREME TEXT, B_POZBROJ TEXT, "
                                    "b_brojimp INTEGER, B_CENARAZ INTEGER, B_TRAJANJERAZ TEXT, b_dvcentrale TEXT)"));

        const char *columns[][2] = {{"Datum1", "1"},     {"Datum2", "8"},     {"Vreme1", "10"},   {"Vreme2", "16"},
                                    {"Lokal1", "18"},    {"Lokal2", "22"},    {"CO1", "24"},      {"CO2", "25"},
                                    {"Broj1", "27"},     {"Broj2", "51"},     {"Ring1", "53"},    {"Ring2", "56"},
                                    {"Trajanje1", "58"}, {"Trajanje2", "65"}, {"AccCode1", "67"}, {"AccCode2", "76"},
                                    {"Transfer1", "78"}, {"Transfer2", "80"}, {"Impuls1", "0"},   {"Impuls2", "0"}};
        // Each pair names a field's start or end column in the record line; the parser reads the
        // line by these positions.
        for (const auto &col : columns)
            set("Centrala", col[0], QString::fromLatin1(col[1]));
        set("Startup", "ServerSerialPort", QStringLiteral("0"));
        set("Run", "ExtraConnection", m_outside);
    }

    void cleanup()
    {
        // The sink is detached so that nothing reports into this test object once the folder is
        // gone.
        setErrorSink(nullptr);
        m_home.reset();
    }

    void bookedCallsReachTheOutsideDatabaseWithImage1Shown()
    {
        Application app(m_home->site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        ApplicationDeskHost host(app, net);
        FrmMain w(host);
        bindMainWindow(app, net, w);
        // After startUp the billing link exists and is open on the outside database named in init.
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        BillingLink *link = app.billingLink();
        QVERIFY(link);
        QVERIFY(link->isOpen());
        auto *image1 = w.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(image1);
        QVERIFY(image1->isHidden());
        QList<bool> shown; // Image1 as each send starts and ends
        // For the single send below, the expected list is true then false.
        connect(link, &BillingLink::sending, &w, [&] { shown << !image1->isHidden(); });

        // Both records go in one buffer and both are booked, but at first only the 1200 line
        // reaches the outside database.
        app.received().append(record("1200", "0117654321") + record("1300", "0111234567"));
        app.pipeline()->ObradaRazgovora();
        // Polled because the row may be written after the call returns; the record's 00:03'00
        // arrives as 00:03:00.
        QTRY_COMPARE(outsideRows(), QStringList({"1200|0117654321|00:03:00"}));
        QCOMPARE(shown, QList<bool>({true, false}));

        // The cabin call goes once it belongs to a room.
        QVERIFY(app.cabins().transferToRoom(0, QStringLiteral("205")).done);
        // The moved call's row carries room 205 in place of the cabin extension 1300.
        QTRY_COMPARE(outsideRows(), QStringList({"1200|0117654321|00:03:00", "205|0111234567|00:03:00"}));
        app.shutDown(0);
        // Any message that reaches the sink during the run fails the test and prints all the
        // messages.
        QVERIFY2(m_sink.messages.isEmpty(), qPrintable(m_sink.messages.join(u'\n')));
    }
};

QTEST_MAIN(BillingLinkWindowTest)
#include "billinglink_test.moc"
