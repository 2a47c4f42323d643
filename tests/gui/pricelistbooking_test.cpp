// An edit in the price-list windows prices the next booked call: the
// running program books a line record, the zone editor on its own
// connection changes the zone's interval, the price-list editor on a
// second connection to the same file (as a client instance has) moves the
// prefix to another zone, and each next record is booked at the new price.
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/records/recordpipeline.h"
#include "editortestsupport.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/tariff/frmtarifnezone.h"
#include "gui/tariff/frmupdate.h"

#include <QComboBox>
#include <QLineEdit>

using namespace velmora;
using namespace velmora::testing;

namespace {

// A Panasonic line of a three-minute call on line 01.
QString record(const char *number)
{
    return QStringLiteral("03/15/24 10:07AM  1200 01 ") + QString::fromLatin1(number).leftJustified(25) + u' ' +
           QString(4, u' ') + u' ' + QStringLiteral("00:03'00") + QStringLiteral("\r\n");
}

void set(const char *section, const char *key, const QString &value)
{
    QVERIFY(settings().SetIniValue(QString::fromLatin1(section), QString::fromLatin1(key), value));
}

} // namespace

class PriceListBookingTest : public QObject
{
    Q_OBJECT

private slots:
    void theNextBookedCallIsPricedWithTheEdit()
    {
        EditorScratch s;
        // Default zone 60 s; Beograd in zone Z1 at 60 s; Z2 at 10 s; 1.00 an impulse on line 01.
        s.exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60), ('Z1', 'Zona 1', 60), "
               "('Z2', 'Zona 2', 10)");
        s.exec("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'Beograd', 'Z1')");
        s.exec("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)");
        s.conn.close();
        const char *columns[][2] = {{"Datum1", "1"},     {"Datum2", "8"},     {"Vreme1", "10"},   {"Vreme2", "16"},
                                    {"Lokal1", "18"},    {"Lokal2", "22"},    {"CO1", "24"},      {"CO2", "25"},
                                    {"Broj1", "27"},     {"Broj2", "51"},     {"Ring1", "53"},    {"Ring2", "56"},
                                    {"Trajanje1", "58"}, {"Trajanje2", "65"}, {"AccCode1", "67"}, {"AccCode2", "76"},
                                    {"Transfer1", "78"}, {"Transfer2", "80"}, {"Impuls1", "0"},   {"Impuls2", "0"}};
        for (const auto &col : columns)
            set("Centrala", col[0], QString::fromLatin1(col[1]));
        set("Startup", "ServerSerialPort", QStringLiteral("0"));

        Application app(s.site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        ApplicationDeskHost host(app, net);
        FrmMain main(host);
        bindMainWindow(app, net, main);
        setErrorSink(&s.sink); // the main window put up its message boxes
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        const auto book = [&](const char *number) {
            app.received().append(record(number));
            app.pipeline()->ObradaRazgovora();
            db::Statement st = app.mainConnection()->prepare(QStringLiteral("SELECT Cena FROM Log ORDER BY ID DESC"));
            return st.next() ? st.money(0).toString() : QStringLiteral("no call");
        };
        QCOMPARE(book("0117654321"), QStringLiteral("3.00")); // 180 s at 60 s an impulse

        // The zone editor on the program's own connection: Z1 at 20 s.
        {
            FrmTarifneZone zones(*app.mainConnection());
            zones.selectRow(1);
            QCOMPARE(child<QLineEdit>(zones, "TxtOznaka")->text(), QStringLiteral("Z1"));
            QVERIFY(press(zones, "CmdIzmeni"));
            child<QLineEdit>(zones, "TxtTrajanjeImpulsa")->setText(QStringLiteral("20"));
            QVERIFY(press(zones, "CmdUpisi"));
            QVERIFY(!zones.inputMode());
        }
        QCOMPARE(book("0117654321"), QStringLiteral("9.00"));

        // The price-list editor on another connection to the file: 011 into Z2.
        {
            db::Connection client;
            QCOMPARE(client.open(app.mainConnection()->path(), db::CallDatabase::DefaultPassword), db::OpenError::None);
            FrmUpdate prices(client);
            QCOMPARE(child<QLineEdit>(prices, "TxtPozivni")->text(), QStringLiteral("011"));
            QVERIFY(press(prices, "CmdIzmeni"));
            child<QComboBox>(prices, "CmbTarifa")->setCurrentText(QStringLiteral("Zona 2"));
            QVERIFY(press(prices, "CmdAdd"));
            QVERIFY(!prices.inputMode());
        }
        QCOMPARE(book("0117654321"), QStringLiteral("18.00"));
        QCOMPARE(book("0217654321"), QStringLiteral("3.00")); // default zone untouched

        QCOMPARE(s.sink.take().size(), 1); // "Upisan zapis ..." of the price-list editor
        app.shutDown(0);
    }
};

QTEST_MAIN(PriceListBookingTest)
#include "pricelistbooking_test.moc"
