// "Cenovnik Mobilna telefonija" over a real encrypted database, offscreen:
// a typed package name starts package max + 1 and its second row joins it,
// incomplete input does nothing, renaming the package asks and renames
// every row of its number or none, single and marked rows are deleted,
// and prefixes are taken over from the fixed-network price list.
#include "editortestsupport.h"
#include "gui/tariff/frmcenovnikgateway.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace velmora;
using namespace velmora::testing;

// Drives the mobile price-list editor over the PozivGateway table by typing into its named child
// widgets and pressing its buttons, then checks both the stored rows and what the grid shows. Each
// test gets a fresh EditorScratch in init and drops it in cleanup, so rows from one test never
// reach another. Questions the editor asks end up in m_asked and are answered with m_answer, which
// the rename test switches between no and yes. Rows come either through the form (addRow) or from
// plain SQL run before open(), so the editor finds them when it loads.
class FrmCenovnikGateWayTest : public QObject
{
    Q_OBJECT

private:
    // Holds the connection, the query and exec helpers and the message sink; it is rebuilt for
    // every test.
    std::unique_ptr<EditorScratch> m_s;
    QStringList m_asked;
    // Reset to yes in init because renamingAPackageAsks sets it to no partway through.
    bool m_answer = true;

    // Every editor in these tests shares the scratch connection and the same question log and
    // reply.
    std::unique_ptr<FrmCenovnikGateWay> open() { return openEditor<FrmCenovnikGateWay>(m_s->conn, m_asked, m_answer); }
    // setEditText alone does not emit editingFinished, so the signal is emitted by hand to make
    // the editor act on the typed name as if the user had left the field.
    static void choosePackage(QWidget &w, const QString &name)
    {
        auto *combo = child<QComboBox>(w, "CmbTarifniPaket");
        combo->setEditText(name);
        emit combo->lineEdit()->editingFinished();
    }
    // Each row gets the group name "Grupa <prefix>" and 60 seconds; a failing QVERIFY here returns
    // only from this helper, so the caller's later comparisons report the damage.
    static void addRow(QWidget &w, const char *prefix, const char *price)
    {
        QVERIFY(press(w, "CmdNoviZapis"));
        type(w, "TxtPozivni", QString::fromLatin1(prefix));
        type(w, "TxtPozivnagrupa", QStringLiteral("Grupa ") + QString::fromLatin1(prefix));
        type(w, "TxtCena", QString::fromLatin1(price));
        type(w, "TxtVreme", QStringLiteral("60"));
        QVERIFY(press(w, "CmdUpisi"));
    }
    QStringList stored()
    {
        // Rows come back pipe-joined and sorted by package number and prefix, so the expected
        // lists do not depend on insert order.
        return m_s->query("SELECT Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, VremeSekund, "
                          "MinVreme, Start FROM PozivGateway ORDER BY OznakaGrupe, IdPoz");
    }

private slots:
    void init()
    {
        m_s = std::make_unique<EditorScratch>();
        m_asked.clear();
        m_answer = true;
    }
    void cleanup() { m_s.reset(); }

    void typedPackagesAreNumberedAndRowsJoinThem()
    {
        auto w = open();
        // The database starts empty, so no package is offered yet.
        QCOMPARE(child<QComboBox>(*w, "CmbTarifniPaket")->count(), 0);
        choosePackage(*w, QStringLiteral("Mobi"));
        addRow(*w, "064", "12,5");
        addRow(*w, "065", "10");
        choosePackage(*w, QStringLiteral("Drugi"));
        addRow(*w, "011", "2");
        // "Mobi" becomes package 1 (max 0 + 1) and "Drugi" package 2; prices are stored times
        // 10000, so "12,5" gives 125000 and "2" gives 20000, and a row covers the whole day as
        // minutes 0 to 1440.
        QCOMPARE(stored(), QStringList({"Mobi|1|064|Grupa 064|0|1440|0|125000|60|0|0",
                                        "Mobi|1|065|Grupa 065|0|1440|0|100000|60|0|0",
                                        "Drugi|2|011|Grupa 011|0|1440|0|20000|60|0|0"}));
        // The grid lists only the current package, "Drugi": 20000 shows as 2.00, and minutes 0 and
        // 1440 show as 00:00 and 24:00.
        QCOMPARE(gridRows(*w->grid()), QStringList("1|011|Grupa 011|00:00|24:00|2.00|60|0.00|0|"));
        QCOMPARE(child<QComboBox>(*w, "CmbTarifniPaket")->count(), 2);

        // Incomplete input stores nothing and names the field.
        QVERIFY(press(*w, "CmdNoviZapis"));
        type(*w, "TxtPozivni", QStringLiteral("012"));
        // A price of "x" is rejected and the form stays in input mode.
        type(*w, "TxtCena", QStringLiteral("x"));
        QVERIFY(press(*w, "CmdUpisi"));
        QVERIFY(w->inputMode());
        type(*w, "TxtCena", QStringLiteral("1"));
        // With a valid price, the empty prefix is now the field that blocks the write.
        type(*w, "TxtPozivni", QString());
        QVERIFY(press(*w, "CmdUpisi"));
        QVERIFY(w->inputMode());
        QVERIFY(press(*w, "CmdOdustani"));
        QCOMPARE(stored().size(), 3);
        // There are two messages, one for each rejected write; only the start of the price message
        // is fixed, so only that part is compared.
        const QStringList told = m_s->sink.take();
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.at(0).startsWith(QStringLiteral("Polje \"Cena\": ")), qPrintable(told.at(0)));
        QCOMPARE(told.at(1), QStringLiteral("Polje \"Pozivni Znak\": polje nije popunjeno"));
    }

    void renamingAPackageAsks()
    {
        // "Mobi" has number 3 and "Drugi" number 4; the second Mobi row runs from minute 420 to
        // 1260, counts weekends and costs 12345.
        m_s->exec("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                  "VremeSekund, MinVreme, Start) VALUES ('Mobi', 3, '064', 'M', 0, 1440, 0, 10000, 60, 0, 0), "
                  "('Mobi', 3, '065', 'M', 420, 1260, 1, 12345, 60, 0, 0), "
                  "('Drugi', 4, '011', 'D', 0, 1440, 0, 10000, 60, 0, 0)");
        auto w = open();
        QCOMPARE(child<QComboBox>(*w, "CmbTarifniPaket")->currentText(), QStringLiteral("Drugi"));
        choosePackage(*w, QStringLiteral("Mobi"));
        w->selectRow(1);
        // 420 minutes are shown as 07:00, and 12345 as 1.2345 with all four decimals.
        QCOMPARE(child<QLineEdit>(*w, "VremeOd")->text(), QStringLiteral("07:00"));
        QCOMPARE(child<QLineEdit>(*w, "TxtCena")->text(), QStringLiteral("1.2345"));
        QVERIFY(child<QCheckBox>(*w, "CheckVikend")->isChecked());

        QVERIFY(press(*w, "CmdIzmeni"));
        child<QComboBox>(*w, "CmbTarifniPaket")->setEditText(QStringLiteral("Mobi Plus"));
        // 22:30 is stored as 1350 minutes.
        type(*w, "VremeDo", QStringLiteral("22:30"));
        // Declining the rename still saves the time change, but both rows keep the name "Mobi".
        m_answer = false;
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_asked, QStringList("Da li želite izmenu naziva tarifnog paketa"));
        // The price keeps its four decimals although the grid shows two.
        QCOMPARE(m_s->query("SELECT Origin, IdPoz, VremeDo, Cena FROM PozivGateway WHERE OznakaGrupe = 3 "
                            "ORDER BY IdPoz"),
                 QStringList({"Mobi|064|1440|10000", "Mobi|065|1350|12345"}));
        // The row stayed in "Mobi", which is shown again.
        QCOMPARE(child<QComboBox>(*w, "CmbTarifniPaket")->currentText(), QStringLiteral("Mobi"));
        QCOMPARE(gridRows(*w->grid()).size(), 2);

        choosePackage(*w, QStringLiteral("Mobi"));
        w->selectRow(0);
        QVERIFY(press(*w, "CmdIzmeni"));
        child<QComboBox>(*w, "CmbTarifniPaket")->setEditText(QStringLiteral("Mobi Plus"));
        // Accepting renames every row of package 3 together, while "Drugi" keeps its own name.
        m_answer = true;
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->query("SELECT DISTINCT Origin FROM PozivGateway WHERE OznakaGrupe = 3"),
                 QStringList("Mobi Plus"));
        QCOMPARE(gridRows(*w->grid()).size(), 2); // the renamed package is shown
    }

    void deletesSingleAndMarkedRows()
    {
        // Four rows of package P, number 1; after the first delete the grid holds 062, 063 and
        // 064.
        m_s->exec("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                  "VremeSekund, MinVreme, Start) VALUES ('P', 1, '061', 'a', 0, 1440, 0, 0, 60, 0, 0), "
                  "('P', 1, '062', 'b', 0, 1440, 0, 0, 60, 0, 0), ('P', 1, '063', 'c', 0, 1440, 0, 0, 60, 0, 0), "
                  "('P', 1, '064', 'd', 0, 1440, 0, 0, 60, 0, 0)");
        auto w = open();
        w->selectRow(0);
        QVERIFY(press(*w, "CmdObrisi"));
        // Deleting a single row asks no question.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(m_s->query("SELECT IdPoz FROM PozivGateway ORDER BY IdPoz"), QStringList({"062", "063", "064"}));

        // A click on the mark cell toggles it; every fill clears the marks.
        QTableView *grid = w->grid();
        const auto clickMark = [&](int row) {
            // Column 10 is the mark column; clicking its centre cell toggles that row's mark.
            const QRect cell = grid->visualRect(grid->model()->index(row, 10));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // The window must be shown and exposed before mouse clicks reach the viewport.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Row 0 is marked, row 2 is marked and then unmarked, and row 1 is marked, so 062 and 063
        // are deleted and only 064 is left.
        clickMark(0);
        clickMark(2);
        clickMark(2);
        clickMark(1);
        QCOMPARE(grid->model()->index(0, 10).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(press(*w, "CmdObrisiOznacene"));
        QCOMPARE(m_s->query("SELECT IdPoz FROM PozivGateway"), QStringList("064"));
        // The refill after deleting leaves the remaining row unmarked.
        QCOMPARE(grid->model()->index(0, 10).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void takesOverPrefixesFromThePriceList()
    {
        // Z1 counts 30 seconds per impulse and F3 has a negative count, which the grid treats as a
        // fixed count.
        m_s->exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('Z1', 'Zona 1', 30), ('F3', 'Fiksna', -3)");
        m_s->exec("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES "
                  "('021', '@Novi Sad', 'Z1', 5000), ('0700', 'Info', 'F3', 0)");
        // Package 5 already holds two time bands for prefix 921.
        m_s->exec("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, NazPoz, VremeOd, VremeDo, Vikend, Cena, "
                  "VremeSekund, MinVreme, Start) VALUES ('P', 5, '921', 'staro', 0, 600, 0, 0, 60, 0, 0), "
                  "('P', 5, '921', 'staro', 600, 1440, 0, 0, 60, 0, 0)");
        auto w = open();
        auto *frame = child<QGroupBox>(*w, "Frame2");
        QVERIFY(!frame->isVisibleTo(w.get()));
        QVERIFY(press(*w, "CmdPreuzmi"));
        QVERIFY(frame->isVisibleTo(w.get()));
        // Removing one leading digit and adding "9" turns 021 into 921 and 0700 into 9700; the "@"
        // is dropped from the shown name, and StartPrice 5000 shows as 0.50.
        type(*w, "TxtUkloni", QStringLiteral("1"));
        type(*w, "TxtDodaj", QStringLiteral("9"));
        // CenaImpulsa missing: 1 an impulse, 60/30 = 2.00 a minute; the fixed count has no price.
        QCOMPARE(gridRows(*child<QTableView>(*w, "GridPozivni")),
                 QStringList({"1|Novi Sad|921|2.00|0.50", "2|Info|9700||0.00"}));

        // 921 is in the package: skipped without overwrite.
        QVERIFY(press(*frame, "Command2"));
        // The take-over frame hides itself once the rows are written.
        QVERIFY(!frame->isVisibleTo(w.get()));
        // Without overwrite, both existing 921 rows stay untouched and only 9700 is added, with
        // weekend set and price 0.
        QCOMPARE(m_s->query("SELECT IdPoz, NazPoz, Cena, VremeSekund, Vikend, Start FROM PozivGateway ORDER BY ID"),
                 QStringList({"921|staro|0|60|0|0", "921|staro|0|60|0|0", "9700|Info|0|60|1|0"}));
        // With overwrite, both rows of 921 become the one taken-over row.
        QVERIFY(press(*w, "CmdPreuzmi"));
        // With the filter "02", only the 021 row, and so only 921, is taken over.
        child<QCheckBox>(*w, "CheckOverwrite")->setChecked(true);
        type(*w, "TxtFiltar", QStringLiteral("02"));
        QCOMPARE(gridRows(*child<QTableView>(*w, "GridPozivni")).size(), 1);
        QVERIFY(press(*frame, "Command2"));
        // The 2.00-a-minute price is stored as 20000 in a single row for the whole day, and it
        // stays in package 5.
        QCOMPARE(
            m_s->query("SELECT IdPoz, NazPoz, Cena, VremeOd, VremeDo, OznakaGrupe FROM PozivGateway ORDER BY IdPoz"),
            QStringList({"921|Novi Sad|20000|0|1440|5", "9700|Info|0|0|1440|5"}));
        QCOMPARE(gridRows(*w->grid()).size(), 2);
    }
};

// A QObject class declared in a .cpp file needs its moc output included here.
QTEST_MAIN(FrmCenovnikGateWayTest)
#include "frmcenovnikgateway_test.moc"
