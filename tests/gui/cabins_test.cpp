// The cabin rows of the main window and "Telefonske govornice" over a real
// encrypted call database, driven offscreen: a call of the record pipeline
// on its row, charge and clear, transfer to a room with its input box, the
// shift amounts, and the editor's refusals.
#include "../core/support/testsite.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/cabins.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/errors.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/records/recordpipeline.h"
#include "gui/desk/cabinrows.h"
#include "gui/desk/frmgovornice.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmora;

namespace {

// Keeps every shown message; the tests assert on the last one to check each refusal's wording.
class RecordingSink final : public ErrorSink
{
public:
    void showMessage(const QString &, const QString &text) override { messages << text; }
    QStringList messages;
};

// Returns null when no child has that object name.
template <typename T> T *child(QWidget &w, const QString &name)
{
    return w.findChild<T *>(name);
}

QLabel *label(QWidget &w, const QString &name)
{
    return child<QLabel>(w, name);
}

} // namespace

class CabinsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestSite> m_home;
    RecordingSink m_sink;
    db::Connection m_db;

    QString dbPath() const { return AppFolder::file(QStringLiteral("telefon.mdb")); }
    // Runs the SQL through the test's own connection; the result is not checked.
    void exec(const char *sql) { m_db.exec(QString::fromUtf8(sql)); }
    static void set(const char *section, const char *key, const QString &value)
    {
        QVERIFY(settings().SetIniValue(QString::fromLatin1(section), QString::fromLatin1(key), value));
    }
    qint64 number(const char *sql)
    {
        auto q = m_db.prepare(QString::fromUtf8(sql));
        // Gives the first column of the first row, or -1 when the query returns no row.
        return q.next() ? q.integer(0) : -1;
    }
    // One open call of a cabin: its Log row and its Temp row.
    void openCall(const char *extension, int whole)
    {
        // Govornica 1 marks this Log row as a cabin call for the given extension.
        m_db.prepare(QStringLiteral("INSERT INTO Log (Cena, Lokal, Govornica) VALUES (?, ?, 1)"))
            .bind(1, Money::fromWhole(whole))
            .bind(2, QString::fromLatin1(extension))
            .run();
        // The Temp row links to the Log row through ZapisId. lastInsertId is read when bind is
        // called, before this insert runs, so it is the Log row's id. Its Log text is what the
        // cabin list shows.
        m_db.prepare(QStringLiteral("INSERT INTO Temp (Lokal, Suma, Log, ZapisId) VALUES (?, ?, ?, ?)"))
            .bind(1, QString::fromLatin1(extension))
            .bind(2, Money::fromWhole(whole))
            .bind(3, QStringLiteral("<I> poziv %1").arg(whole))
            .bind(4, m_db.lastInsertId())
            .run();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<test::TestSite>();
        QVERIFY(m_home->isValid());
        m_home->run().ShowErrorBoxes = false;
        // Messages are cleared for each test because the assertions read the last one.
        m_sink.messages.clear();
        setErrorSink(&m_sink);
        QVERIFY(db::createDatabase(dbPath(), db::CallDatabase::DefaultPassword));
        QCOMPARE(m_db.open(dbPath(), db::CallDatabase::DefaultPassword), db::OpenError::None);
        // Cabin 1300 stores a correction of 200000 and a first pulse of 10000, shown in the editor
        // as 20 % and 1.00. Both are stored at 10000 per unit, and Log's 70000 below is 7.00.
        exec("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 200000, 10000)");
        exec("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1301', 0, 0)");
    }

    void cleanup()
    {
        setErrorSink(nullptr);
        // The connection is closed before the folder is reset, so the database file is no longer
        // open when the folder goes.
        m_db.close();
        m_home.reset();
    }

    void rowsChargeClearAndTransfer()
    {
        openCall("1300", 2);
        openCall("1300", 3);
        Cabins cabins(m_db);
        // load keeps the given order, so 1300 is row 0 and 1301 row 1.
        cabins.load({Cabin{QStringLiteral("1300"), 0, Money()}, Cabin{QStringLiteral("1301"), 0, Money()}});
        CabinRows rows(cabins);
        QStringList asked;
        QString answer;
        // Stands in for the room input box: it records each question and returns whatever answer
        // holds at that moment, empty at first.
        rows.setRoomAsker([&](const QString &question) {
            asked << question;
            return answer;
        });
        int shiftCloses = 0;
        rows.setCloseShift([&] { ++shiftCloses; });
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));

        // Two cabins are loaded, so rows 2 onward, up to the fifth row at index 4, stay hidden.
        QCOMPARE(label(rows, "LblKabina_0")->text(), QStringLiteral("Kabina 1"));
        QVERIFY(label(rows, "LblKabina_1")->isVisible());
        QVERIFY(!label(rows, "LblKabina_2")->isVisible());
        QVERIFY(!child<QComboBox>(rows, "CmbLog_4")->isVisible());
        auto *list = child<QComboBox>(rows, "CmbLog_0");
        QLabel *open = label(rows, "LblCena_0");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("<I> poziv 2")); // a reload shows the first
        // The open amount is the sum of both Temp rows, 2 + 3 = 5.00, on the pale yellow used
        // while calls are open.
        QCOMPARE(open->text(), QStringLiteral("5.00"));
        QCOMPARE(open->textFormat(), Qt::PlainText);
        QCOMPARE(open->palette().color(QPalette::Window), QColor(255, 255, 192));
        QVERIFY(list->toolTip().contains(QStringLiteral("Lokal 1300")));

        // Transfer: the box asks, an empty answer changes nothing.
        QTest::mouseDClick(open, Qt::LeftButton);
        // The empty answer leaves both Temp rows in place.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].startsWith(QStringLiteral("Telefonskih poziva: 2\r\nCena: 5.00")));
        QCOMPARE(number("SELECT COUNT(*) FROM Temp"), 2);
        answer = QStringLiteral("105");
        QTest::mouseDClick(open, Qt::LeftButton);
        // Answering 105 gives both Log rows Soba 105, still unpaid; the list empties and the
        // amount drops to 0.00.
        QCOMPARE(m_sink.messages.last(), QStringLiteral("Na racun sobe 105 je prebaceno 2 poziva"));
        QCOMPARE(number("SELECT COUNT(*) FROM Log WHERE Soba = '105' AND naplaceno = 0"), 2);
        QCOMPARE(list->count(), 0);
        QCOMPARE(open->text(), QStringLiteral("0.00"));
        QVERIFY(open->palette().color(QPalette::Window) != QColor(255, 255, 192));
        QTest::mouseDClick(open, Qt::LeftButton); // nothing open: no question
        // The double click on a cabin with nothing open leaves the count at the earlier two
        // questions.
        QCOMPARE(asked.size(), 2);

        // A new call shows itself; charge and clear pays it.  A call of an
        // excepted number has no Log row: it is collected, but no total
        // counts it.
        m_db.prepare(QStringLiteral("INSERT INTO Log (Cena, Lokal, Govornica) VALUES (70000, '1300', 1)")).run();
        // The 7.00 charge below uses this id, while the 4.00 charge uses 0 and so has no Log row.
        const qint64 logId = m_db.lastInsertId();
        cabins.charge(CabinCharge{0, QStringLiteral("1300"), QStringLiteral("first"), Money::fromWhole(4), 0});
        cabins.charge(CabinCharge{0, QStringLiteral("1300"), QStringLiteral("newest"), Money::fromWhole(7), logId});
        QCOMPARE(list->currentText(), QStringLiteral("newest"));
        // The open amount counts both charges, 4 + 7 = 11.00, and the list shows the newest.
        QCOMPARE(open->text(), QStringLiteral("11.00"));
        child<QToolButton>(rows, "CmdReset_0")->click();
        QCOMPARE(list->count(), 0);
        QCOMPARE(open->text(), QStringLiteral("0.00"));
        // Only the call with a Log row counts: both totals are 7.00, not 11.00, and the Temp rows
        // are gone.
        QCOMPARE(label(rows, "Label7_0")->text(), QStringLiteral("7.00"));
        QCOMPARE(label(rows, "Label2_0")->text(), QStringLiteral("7.00"));
        QCOMPARE(number("SELECT SUM(Cena) FROM Log WHERE naplaceno = 1"), 70000);
        QCOMPARE(number("SELECT COUNT(*) FROM Temp"), 0);

        // The shift close is someone else's: the button calls it, and the
        // shift amounts start again at 0.
        auto *closeShift = child<QPushButton>(rows, "CmdResetSmena");
        QVERIFY(closeShift->isVisible());
        QCOMPARE(closeShift->text(), QStringLiteral("Zaključi Smenu"));
        QCOMPARE(closeShift->toolTip(), QStringLiteral("Zaključivanje Smene"));
        // The button only calls the closer set above; resetting the shift amounts is a separate
        // call made here.
        closeShift->click();
        QCOMPARE(shiftCloses, 1);
        cabins.resetShiftTotals();
        QCOMPARE(label(rows, "Label2_0")->text(), QStringLiteral("0.00"));
        // The shift total Label2 goes back to 0.00, while Label7 keeps 7.00, so the shift reset
        // does not clear it.
        QCOMPARE(label(rows, "Label7_0")->text(), QStringLiteral("7.00"));
    }

    void mainWindowShowsTheCabinCallsOfThePipeline()
    {
        // Panasonic columns, one zone of 60 s a pulse at 1.00 a pulse.
        const char *columns[][2] = {{"Datum1", "1"},     {"Datum2", "8"},     {"Vreme1", "10"},   {"Vreme2", "16"},
                                    {"Lokal1", "18"},    {"Lokal2", "22"},    {"CO1", "24"},      {"CO2", "25"},
                                    {"Broj1", "27"},     {"Broj2", "51"},     {"Ring1", "53"},    {"Ring2", "56"},
                                    {"Trajanje1", "58"}, {"Trajanje2", "65"}, {"AccCode1", "67"}, {"AccCode2", "76"},
                                    {"Transfer1", "78"}, {"Transfer2", "80"}, {"Impuls1", "0"},   {"Impuls2", "0"}};
        for (const auto &c : columns)
            set("Centrala", c[0], QString::fromLatin1(c[1]));
        set("Startup", "ServerSerialPort", QStringLiteral("0"));
        exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)");
        exec("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)");
        // The test connection is closed before the application opens the same file.
        m_db.close();

        Application app(m_home->site());
        app.context().ShowErrorBoxes = false;
        NetworkInput net(app);
        ApplicationDeskHost host(app, net);
        FrmMain w(host);
        bindMainWindow(app, net, w);
        QWidget *area = w.findChild<QWidget *>(QStringLiteral("FrameKabine"));
        // The cabin frame stays hidden until startUp has read the cabins.
        QVERIFY(area->isHidden());
        QCOMPARE(app.startUp(), Application::StartResult::Running);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!area->isHidden());
        // Polled because the window may reach its cabin height after show returns.
        QTRY_COMPARE(w.height(), int(FrmMain::HeightWithCabins));
        QVERIFY(label(w, "LblKabina_1")->isVisible());
        QVERIFY(!label(w, "LblKabina_2")->isVisible());

        // 3 minutes: 3 pulses, +20 %, +1.00.
        const QString line = QStringLiteral("03/15/24") + u' ' + QStringLiteral("10:07AM") + u' ' +
                             QStringLiteral("1300").rightJustified(5) + QStringLiteral(" 01 ") +
                             QStringLiteral("0111234567").leftJustified(25) + u' ' + QString(4, u' ') + u' ' +
                             QStringLiteral("00:03'00");
        app.received().append(line + QStringLiteral("\r\n"));
        app.pipeline()->ObradaRazgovora();
        QCOMPARE(child<QComboBox>(w, "CmbLog_0")->count(), 1);
        // Three 60 s pulses at 1.00 make 3.00; cabin 1300's 20 % correction makes 3.60, and its
        // 1.00 first pulse brings it to 4.60.
        QCOMPARE(label(w, "LblCena_0")->text(), QStringLiteral("4.60"));

        // The menu opens the cabin settings.
        QVERIFY(w.actions().run(QStringLiteral("mnugovornice")));
        // The dialog may appear after the action returns, so the lookup is retried until it is
        // visible.
        QTRY_VERIFY(w.findChild<FrmGovornice *>() && w.findChild<FrmGovornice *>()->isVisible());
        w.findChild<FrmGovornice *>()->close();
        app.shutDown(0);
    }

    void frmGovorniceRefusals()
    {
        openCall("1300", 2);
        // Three more cabins make five, the most the editor takes.
        for (const char *ext : {"1302", "1303", "1304"})
            m_db.prepare(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES (?, 0, 0)"))
                .bind(1, QString::fromLatin1(ext))
                .run();
        // A Log row for 1400, an extension with a call but no cabin, is the extension tried on
        // cabin 1300 below.
        m_db.prepare(QStringLiteral("INSERT INTO Log (Cena, Lokal) VALUES (0, '1400')")).run();
        FrmGovornice dlg(m_db);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *grid = child<QTableView>(dlg, "GridGovornice");
        QCOMPARE(grid->model()->rowCount(), 5);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Korekcija Cene %"));
        // The first row, 1300, shows its stored 200000 as 20 and its 10000 first pulse as 1.00;
        // the extension box stays disabled outside editing.
        QCOMPARE(child<QLineEdit>(dlg, "Text1")->text(), QStringLiteral("20"));
        QCOMPARE(child<QLineEdit>(dlg, "Text2")->text(), QStringLiteral("1.00"));
        QVERIFY(!child<QComboBox>(dlg, "Combo1")->isEnabled());
        auto *save = child<QPushButton>(dlg, "CmdUpdate");
        QVERIFY(!save->isVisible());

        // A sixth cabin is refused.
        child<QPushButton>(dlg, "CmdAdd")->click();
        // While a row is added or edited, Save shows and the grid is disabled; Cancel enables the
        // grid again.
        QVERIFY(save->isVisible() && !grid->isEnabled());
        save->click();
        QCOMPARE(m_sink.messages.last(), QStringLiteral("Maksimalan broj Telefonskih govornica je 5"));
        child<QPushButton>(dlg, "CmdCancel")->click();
        QVERIFY(grid->isEnabled());

        // Cabin 1300 has an open call: its extension stays, its correction
        // may change; it cannot be deleted.
        child<QPushButton>(dlg, "CmdEdit")->click();
        auto *extension = child<QComboBox>(dlg, "Combo1");
        extension->setCurrentText(QStringLiteral("1400"));
        QCOMPARE(extension->currentText(), QStringLiteral("1400"));
        save->click();
        // The box takes the new extension, but the save is refused because 1300 has an open call.
        QVERIFY(m_sink.messages.last().startsWith(QStringLiteral("Ne moze se menjati Lokal na Govornici")));
        extension->setCurrentText(QStringLiteral("1300"));
        child<QLineEdit>(dlg, "Text1")->setText(QStringLiteral("15"));
        save->click();
        // 15 % is stored as 150000, at 10000 per percent, and a successful save hides Save again.
        QCOMPARE(number("SELECT CenaImp FROM Govornice WHERE Lokal = '1300'"), 150000);
        QVERIFY(!save->isVisible());
        child<QPushButton>(dlg, "CmdBrisi")->click();
        QVERIFY(m_sink.messages.last().startsWith(
            QStringLiteral("Postoje neneplaceni razgovori na govornici koju želite brisati")));
        // Deletion was refused, so all five cabins remain.
        QCOMPARE(number("SELECT COUNT(*) FROM Govornice"), 5);

        // The main window reads the cabins at start-up only.
        child<QPushButton>(dlg, "CmdEnd")->click();
        QCOMPARE(m_sink.messages.last(), QStringLiteral("Potrebno je restartovati program"));

        // Only a reading instance's desk deletes cabins.
        set("Startup", "Server", QStringLiteral("0"));
        // With Startup/Server at 0, a new dialog disables CmdBrisi when it is built, so a second
        // dialog is made after the change.
        FrmGovornice client(m_db);
        QVERIFY(!child<QPushButton>(client, "CmdBrisi")->isEnabled());
    }
};

QTEST_MAIN(CabinsTest)
#include "cabins_test.moc"
