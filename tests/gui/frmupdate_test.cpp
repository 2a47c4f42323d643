// "Update" (the price list) over a real encrypted database, offscreen: the
// grid is the join with the zones, the chosen zone's details and guide
// prices, a row added with the peak/off-peak mark, a duplicate prefix and
// an empty name refused while the input stays, a change, a delete that
// asks and keeps the master list in step, and the CSV import that writes
// nothing before it is confirmed.
#include "editortestsupport.h"
#include "gui/tariff/frmupdate.h"
#include "gui/tariff/pricelistpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace velmora;
using namespace velmora::testing;

// Exercises the price-list editor over a fresh scratch database per test. init seeds three zones,
// three price rows, one direct line and three master-list rows, and cleanup drops them all again.
class FrmUpdateTest : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and released in cleanup, so no test sees rows another test added, changed
    // or deleted.
    std::unique_ptr<EditorScratch> m_s;
    // Collects each question the editor asks before it acts; m_answer is the reply given to every
    // one of them, so a test can set it to false and check that a refused delete changes nothing.
    QStringList m_asked;
    bool m_answer = true;

    // Each call builds a new editor over the scratch connection, wired to the question record and
    // its answer.
    std::unique_ptr<FrmUpdate> open() { return openEditor<FrmUpdate>(m_s->conn, m_asked, m_answer); }
    static QString label(QWidget &w, const char *name) { return child<QLabel>(w, name)->text(); }
    QStringList priceList()
    {
        // Columns come back joined by "|", ordered by prefix as text, so "0999" sorts after "021".
        // StartPrice is in stored units, where 5000 reads as 0.5 in the grid.
        return m_s->query("SELECT Pozivni, Naziv, OznakaTarife, StartPrice FROM Tarifiranje ORDER BY Pozivni");
    }

private slots:
    void init()
    {
        m_s = std::make_unique<EditorScratch>();
        m_asked.clear();
        m_answer = true;
        // Z1 has off-peak periods (1, 60 s an impulse) and a minimum time of 5, while Z2 has
        // neither. F3's negative -3 is shown as a fixed count of 3 impulses instead of an
        // interval.
        m_s->exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj) VALUES "
                  "('Z1', 'Zona 1', 30, 1, 5, 60), ('Z2', 'Zona 2', 15, 0, 0, NULL), ('F3', 'Fiksna', -3, 0, 0, NULL)");
        // The leading "@" marks a row as peak/off-peak and shows as DA. Zone XX is not in Tarif,
        // so "0999" stays in the table but never reaches the grid.
        m_s->exec("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife, StartPrice) VALUES "
                  "('021', '@Novi Sad', 'Z1', 5000), ('011', 'Beograd', 'Z1', 0), ('0999', 'Bez zone', 'XX', 0)");
        // CenaImp 10000 is on the same scale as StartPrice, where 10000 reads as 1.00.
        m_s->exec("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '1', 10000)");
        // 021 has two origins and 011 the "*" origin, so the delete test can check that every
        // origin row of a prefix goes.
        m_s->exec("INSERT INTO Poziv (idpoz, nazpoz, idtar, Origin) VALUES "
                  "('021', 'Novi Sad', 'Z1', '011'), ('021', 'Novi Sad', 'Z1', '018'), ('011', 'Beograd', 'Z1', '*')");
    }
    void cleanup() { m_s.reset(); }

    // Opens on the first grid row, 011. The guide price adds the start to the impulse cost, so 021
    // gives 60/30 × 1.00 + 0.5 = 2.500 and the fixed zone gives 3 + 0.5 = 3.500.
    void showsTheJoinAndTheChosenZone()
    {
        auto w = open();
        // The row whose zone does not exist is not listed; "@" is shown as DA.
        QCOMPARE(gridRows(*w->grid()), QStringList({"1|011|Beograd|30|NE|0|Z1", "2|021|Novi Sad|30|DA|0.5|Z1"}));
        QCOMPARE(child<QLineEdit>(*w, "TxtNaziv")->text(), QStringLiteral("Beograd"));
        QCOMPARE(child<QComboBox>(*w, "CmbTarifa")->currentText(), QStringLiteral("Zona 1"));
        QCOMPARE(child<QComboBox>(*w, "CmbTarifa")->count(), 4); // "-" and three zones
        QCOMPARE(label(*w, "LblOznaka"), QStringLiteral("Z1"));
        QCOMPARE(label(*w, "LblImpulsniInterval"), QStringLiteral("30"));
        QCOMPARE(label(*w, "LblImpIntSS"), QStringLiteral("60"));
        QCOMPARE(label(*w, "LblMinVreme"), QStringLiteral("5"));
        // Guide prices at 1.00 an impulse: 60/30 and 60/60.
        QCOMPARE(label(*w, "Label6"), QStringLiteral("2.000"));
        QCOMPARE(label(*w, "Label10"), QStringLiteral("1.000"));
        QVERIFY(!child<QCheckBox>(*w, "CheckJakSaobracaj")->isChecked());

        // Zero-based, so this is the second grid row, 021.
        w->selectRow(1);
        QCOMPARE(child<QLineEdit>(*w, "TxtNaziv")->text(), QStringLiteral("Novi Sad"));
        QVERIFY(child<QCheckBox>(*w, "CheckJakSaobracaj")->isChecked());
        QCOMPARE(label(*w, "Label6"), QStringLiteral("2.500")); // start 0.5 added

        // A fixed count shows its count instead of the interval.
        QVERIFY(press(*w, "CmdIzmeni"));
        // A zone switched while editing updates the labels at once, with nothing saved yet.
        child<QComboBox>(*w, "CmbTarifa")->setCurrentText(QStringLiteral("Fiksna"));
        QVERIFY(child<QLabel>(*w, "LblFiksniBrojImpulsa")->isVisibleTo(w.get()));
        QVERIFY(!child<QLabel>(*w, "LblImpulsniInterval")->isVisibleTo(w.get()));
        QCOMPARE(label(*w, "LblFiksniBrojImpulsa"), QStringLiteral("3"));
        QCOMPARE(label(*w, "Label6"), QStringLiteral("3.500"));
        QCOMPARE(label(*w, "Label10"), QStringLiteral("-"));
        QVERIFY(!child<QCheckBox>(*w, "CheckJakSaobracaj")->isEnabled());
        // Cancel reloads the stored row, so the combo returns to the zone in the table.
        QVERIFY(press(*w, "CmdOdustani"));
        QCOMPARE(child<QComboBox>(*w, "CmbTarifa")->currentText(), QStringLiteral("Zona 1"));
    }

    // The refusals are met in a fixed order: no zone, then no name, then a duplicate prefix, then
    // a bad start. Input mode survives each one, so the typed fields can be corrected and saved
    // again.
    void addsARowAndRefusesWithTheMessages()
    {
        auto w = open();
        QVERIFY(press(*w, "CmdNoviZapis"));
        QVERIFY(w->inputMode());
        QVERIFY(!w->grid()->isEnabled());
        QCOMPARE(child<QComboBox>(*w, "CmbTarifa")->currentText(), QStringLiteral("-"));
        // press is false because the save button is disabled, not because saving failed.
        QVERIFY(!press(*w, "CmdAdd")); // no zone: "Upisi" is off
        // ... and no figures of the zone of the row shown before.
        QCOMPARE(label(*w, "LblOznaka"), QString());
        QCOMPARE(label(*w, "Label6"), QString());

        child<QComboBox>(*w, "CmbTarifa")->setCurrentText(QStringLiteral("Zona 1"));
        type(*w, "TxtPozivni", QStringLiteral("018"));
        QVERIFY(press(*w, "CmdAdd"));
        QCOMPARE(m_s->sink.take(), QStringList("Unesite Naziv mesta koje Pozivate"));
        QVERIFY(w->inputMode());

        type(*w, "TxtNaziv", QStringLiteral("Niš"));
        type(*w, "TxtPozivni", QStringLiteral("021"));
        QVERIFY(press(*w, "CmdAdd"));
        // The refusal names the duplicate's grid row number, which is 021's position 2.
        QCOMPARE(m_s->sink.take(), QStringList("Pozivni Znak 021 Postoji pod rednim brojem 2"));
        QVERIFY(w->inputMode());

        // A free prefix is restored so that only the start can cause the next refusal.
        type(*w, "TxtPozivni", QStringLiteral("018"));
        // A start that is no amount is refused by name, never stored as 0.
        type(*w, "TxtStart", QStringLiteral("nije broj"));
        QVERIFY(press(*w, "CmdAdd"));
        const QStringList refused = m_s->sink.take();
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().startsWith(QStringLiteral("Polje \"Start (uspostavljanje veze)\": ")),
                 qPrintable(refused.first()));
        QVERIFY(w->inputMode());
        type(*w, "TxtStart", QString());                                 // no start: 0
        QVERIFY(child<QCheckBox>(*w, "CheckJakSaobracaj")->isChecked()); // Zona 1 has off-peak periods
        QVERIFY(press(*w, "CmdAdd"));
        // Once a new row is saved, input mode ends, the grid reloads, and the new row stays
        // current.
        QCOMPARE(m_s->sink.take(), QStringList("Upisan zapis \r\nNiš Pozivni znak 018 Impulsni interval je 30"));
        QVERIFY(!w->inputMode());
        QCOMPARE(priceList(),
                 QStringList({"011|Beograd|Z1|0", "018|@Niš|Z1|0", "021|@Novi Sad|Z1|5000", "0999|Bez zone|XX|0"}));
        QCOMPARE(gridRows(*w->grid()).at(1), QStringLiteral("2|018|Niš|30|DA|0|Z1"));
        QCOMPARE(child<QLineEdit>(*w, "TxtPozivni")->text(), QStringLiteral("018"));
    }

    void changesAndDeletesARow()
    {
        auto w = open();
        w->selectRow(1);
        QVERIFY(press(*w, "CmdIzmeni"));
        QVERIFY(w->editing());
        // A comma decimal is accepted and stored as 12500, on the scale where 5000 reads as 0.5.
        type(*w, "TxtStart", QStringLiteral("1,25"));
        child<QComboBox>(*w, "CmbTarifa")->setCurrentText(QStringLiteral("Zona 2"));
        QVERIFY(!child<QCheckBox>(*w, "CheckJakSaobracaj")->isChecked()); // Zona 2 has none
        QVERIFY(press(*w, "CmdAdd"));
        m_s->sink.take();
        // With the box now unchecked, the name is stored without its "@".
        QCOMPARE(priceList().at(1), QStringLiteral("021|Novi Sad|Z2|12500"));

        // Its own prefix is no duplicate when the row is changed.
        QVERIFY(press(*w, "CmdIzmeni"));
        // Saving an unchanged row gives one confirmation message and no duplicate refusal.
        QVERIFY(press(*w, "CmdAdd"));
        QCOMPARE(m_s->sink.take().size(), 1);
        QVERIFY(!w->inputMode());

        m_answer = false;
        QVERIFY(press(*w, "CmdObrisi"));
        // The question holds the prefix and the name separated by two spaces.
        QCOMPARE(m_asked, QStringList("Brisete Zapis\r\n021  Novi Sad"));
        QCOMPARE(priceList().size(), 3);
        m_answer = true;
        QVERIFY(press(*w, "CmdObrisi"));
        QCOMPARE(priceList(), QStringList({"011|Beograd|Z1|0", "0999|Bez zone|XX|0"}));
        // One origin only (Zona "0"): the prefix goes from the master list everywhere.
        QCOMPARE(m_s->query("SELECT idpoz, Origin FROM Poziv"), QStringList("011|*"));
        // Only 011 remains in the grid, since 0999 has no zone.
        QCOMPARE(gridRows(*w->grid()).size(), 1);
    }

    void importsACsvFileOnlyOnceConfirmed()
    {
        // The CSV sits beside the scratch database, so it is cleaned up with it.
        const QString file = m_s->path + QStringLiteral(".csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Pozivni;Naziv;Zona;Start\n"
                "011;Beograd;Z1;0\n"
                "021;@Novi Sad;Z2;0.5\n"
                "031;Užice;ZX;0\n"
                "032;Čačak;Z2;1.5\n");
        f.close();

        auto w = open();
        std::optional<PriceListImport> shown;
        bool confirm = false;
        // The confirmer keeps the analysed import for the checks below and returns whatever
        // confirm holds at the time of the call.
        w->setImportConfirmer([&](const PriceListImport &import) {
            shown = import;
            return confirm;
        });
        const QStringList before = priceList();
        // A declined confirmation writes nothing and returns 0, yet the analysis is still handed
        // over.
        QCOMPARE(w->importFile(file), 0);
        QVERIFY(shown);
        QCOMPARE(priceList(), before);
        using Change = PriceListImport::Change;
        QCOMPARE(shown->count(Change::New), 1);
        QCOMPARE(shown->count(Change::Changed), 1);
        QCOMPARE(shown->count(Change::Unchanged), 1);
        QCOMPARE(PriceListPreview::errorLines(*shown), QStringList("Red 4: tarifna zona ne postoji: ZX"));

        PriceListPreview preview(*shown);
        QCOMPARE(child<QLabel>(preview, "LblPregled")->text(),
                 QStringLiteral("Novih: 1   Izmenjenih: 1   Bez izmene: 1   Neispravnih redova: 1"));
        QCOMPARE(child<QPlainTextEdit>(preview, "TxtGreske")->toPlainText(),
                 QStringLiteral("Red 4: tarifna zona ne postoji: ZX"));
        // Preview rows are listed new first, then changed, then unchanged, and each is led by its
        // file line number.
        QCOMPARE(gridRows(*child<QTableView>(preview, "GridPregled")),
                 QStringList(
                     {"5|032|Čačak|Z2|1.5|novi", "3|021|@Novi Sad|Z2|0.5|izmenjen", "2|011|Beograd|Z1|0|bez izmene"}));

        confirm = true;
        // Only the new and changed rows are written, which makes 2. The unchanged row and the
        // erroneous row are skipped.
        QCOMPARE(w->importFile(file), 2);
        // A start of 1.5 is stored as 15000, and 021 keeps its stored start of 5000.
        QCOMPARE(priceList(), QStringList({"011|Beograd|Z1|0", "021|@Novi Sad|Z2|5000", "032|Čačak|Z2|15000",
                                           "0999|Bez zone|XX|0"}));
        QCOMPARE(gridRows(*w->grid()).size(), 3);
        QVERIFY2(m_s->sink.messages.isEmpty(), qPrintable(m_s->sink.messages.join(u'\n')));
    }
};

QTEST_MAIN(FrmUpdateTest)
#include "frmupdate_test.moc"
