// "Tarifne zone" over a real encrypted database, offscreen: the grid as
// the zones are stored (a fixed count in parentheses), the modes, a zone
// added and changed, each save refused with its message while the input
// stays, a code in use kept, and a delete refused or asked about.
#include "editortestsupport.h"
#include "gui/tariff/frmtarifnezone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace velmora;
using namespace velmora::testing;

class FrmTarifneZoneTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorScratch> m_s;
    QStringList m_asked;
    bool m_answer = true;

    std::unique_ptr<FrmTarifneZone> open() { return openEditor<FrmTarifneZone>(m_s->conn, m_asked, m_answer); }
    QStringList zones()
    {
        return m_s->query("SELECT IDTAR, naztar, SecPoImp, SecPoImpSlabSaobracaj, MinVreme, SlabSaobracaj "
                          "FROM Tarif ORDER BY IDTAR");
    }

private slots:
    void init()
    {
        m_s = std::make_unique<EditorScratch>();
        m_asked.clear();
        m_answer = true;
        m_s->exec("INSERT INTO Tarif (IDTAR, naztar, SecPoImp, SlabSaobracaj, MinVreme, SecPoImpSlabSaobracaj) VALUES "
                  "('Z1', 'Zona 1', 30, 1, 5, 60), ('F3', 'Fiksna', -3, 0, 0, NULL), ('Z2', 'Zona 2', 15, 0, 0, NULL)");
        m_s->exec("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '1', 15000), ('02', '2', 20000)");
        m_s->exec("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('011', 'Beograd', 'Z1')");
        m_s->exec("INSERT INTO Poziv (idpoz, nazpoz, idtar, Origin) VALUES ('021', 'Novi Sad', 'Z2', '*')");
    }
    void cleanup() { m_s.reset(); }

    void opensOnTheFirstZoneInNormalMode()
    {
        auto w = open();
        QCOMPARE(gridRows(*child<QTableView>(*w, "GridTarifa")),
                 QStringList({"|Fiksna|NE|(3)||0|F3", "|Zona 1|DA|30|60|5|Z1", "|Zona 2|NE|15||0|Z2"}));
        // The fixed count shows in its own field; the interval is 0.
        QCOMPARE(child<QLineEdit>(*w, "TxtTarifnaZona")->text(), QStringLiteral("Fiksna"));
        QCOMPARE(child<QLineEdit>(*w, "TxtTrajanjeImpulsa")->text(), QStringLiteral("0"));
        QVERIFY(child<QCheckBox>(*w, "CheckFiksniBrojImpulsa")->isChecked());
        QVERIFY(child<QLineEdit>(*w, "TxtBrojImpulsa")->isVisibleTo(w.get()));
        QCOMPARE(child<QLineEdit>(*w, "TxtBrojImpulsa")->text(), QStringLiteral("3"));
        // Impulse prices of the lines; a minute of the fixed count is 3 × 1.50.
        QCOMPARE(child<QComboBox>(*w, "CmbCena")->currentText(), QStringLiteral("1.5"));
        QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("4.500"));
        QCOMPARE(child<QLabel>(*w, "LblCenaMinutPDV")->text(), QStringLiteral("5.400"));
        QVERIFY(!child<QLineEdit>(*w, "TxtTarifnaZona")->isEnabledTo(w.get()));
        QVERIFY(!button(*w, "CmdUpisi")->isVisibleTo(w.get()));

        w->selectRow(1);
        QCOMPARE(child<QLineEdit>(*w, "TxtTrajanjeImpulsa")->text(), QStringLiteral("30"));
        QCOMPARE(child<QLineEdit>(*w, "TxtTrajanjeImpulsaSS")->text(), QStringLiteral("60"));
        QVERIFY(child<QCheckBox>(*w, "CheckJakSaobracaj")->isChecked());
        QVERIFY(!child<QLineEdit>(*w, "TxtBrojImpulsa")->isVisibleTo(w.get()));
        QCOMPARE(child<QLabel>(*w, "Label1")->text(), QStringLiteral("3.000"));
    }

    void addsAZoneAndRefusesBadInputWithItsMessage()
    {
        auto w = open();
        QVERIFY(press(*w, "CmdDodaj"));
        QVERIFY(w->inputMode());
        QVERIFY(!w->editing());
        QVERIFY(child<QLineEdit>(*w, "TxtTarifnaZona")->isEnabledTo(w.get()));
        QVERIFY(!button(*w, "CmdDodaj")->isVisibleTo(w.get()));
        QVERIFY(!w->grid()->isEnabled());
        // The fixed count of the zone shown (F3) is not carried into the new one.
        QVERIFY(!child<QCheckBox>(*w, "CheckFiksniBrojImpulsa")->isChecked());
        QVERIFY(child<QLineEdit>(*w, "TxtTrajanjeImpulsa")->isEnabled());

        struct Step
        {
            const char *interval;
            const char *name;
            const char *code;
            const char *message;
        };
        const Step refused[] = {
            {"", "Međugradska", "M", "U polju sek. po impulsu treba upisati trajanje impulsa u sekundama"},
            // Letters are refused by the field's name before the save rules.
            {"x", "Međugradska", "M", "Polje \"Sek. po impulsu\": upišite broj, na primer 2.5"},
            {"20", "", "M", "Unesite Naziv Tarifne zone"},
            {"20", "Međugradska", "", "Unesite Oznaku Tarifne zone"},
        };
        for (const Step &step : refused) {
            type(*w, "TxtTrajanjeImpulsa", QString::fromLatin1(step.interval));
            type(*w, "TxtTarifnaZona", QString::fromUtf8(step.name));
            type(*w, "TxtOznaka", QString::fromLatin1(step.code));
            QVERIFY(press(*w, "CmdUpisi"));
            QCOMPARE(m_s->sink.take(), QStringList(QString::fromUtf8(step.message)));
            QVERIFY(w->inputMode());
        }
        // A code another zone has is refused: prices would find two zones.
        type(*w, "TxtTarifnaZona", QStringLiteral("Međugradska"));
        type(*w, "TxtOznaka", QStringLiteral("Z1 "));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->sink.take(), QStringList("Tarifna zona sa oznakom Z1 već postoji"));
        QVERIFY(w->inputMode());
        QCOMPARE(zones().size(), 3);

        type(*w, "TxtOznaka", QStringLiteral(" M "));
        // A minimum time that is no number is refused, never stored as 0;
        // an empty one is 0.
        type(*w, "TxtMinVreme", QStringLiteral("nešto"));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->sink.take(), QStringList(QStringLiteral(
                                       "Polje \"Minimalno vreme za obračun (sec)\": upišite ceo broj od 0 do 255")));
        QVERIFY(w->inputMode());
        type(*w, "TxtMinVreme", QString());
        QVERIFY(press(*w, "CmdUpisi"));
        QVERIFY2(m_s->sink.messages.isEmpty(), qPrintable(m_s->sink.messages.join(u'\n')));
        QVERIFY(!w->inputMode());
        QCOMPARE(zones(), QStringList({"F3|Fiksna|-3.0|<null>|0|0", "M|Međugradska|20.0|<null>|0|0",
                                       "Z1|Zona 1|30.0|60.0|5|1", "Z2|Zona 2|15.0|<null>|0|0"}));
        // The new zone is the row shown.
        QCOMPARE(child<QLineEdit>(*w, "TxtOznaka")->text(), QStringLiteral("M"));
    }

    void changesAZoneButKeepsACodeInUse()
    {
        auto w = open();
        // Z2 is used by the master list: its code stays.
        w->selectRow(2);
        QVERIFY(press(*w, "CmdIzmeni"));
        QVERIFY(w->editing());
        type(*w, "TxtOznaka", QStringLiteral("Z9"));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->sink.take(), QStringList("Ne mozete menjati oznaku Tarifne zone\r\n"
                                               "Postoje pozivni telefonski brojevi koji je koriste"));
        QVERIFY(!w->inputMode());
        QCOMPARE(child<QLineEdit>(*w, "TxtOznaka")->text(), QStringLiteral("Z2"));

        // F3 is used by nothing: a new code, a fixed count of 4.
        w->selectRow(0);
        QVERIFY(press(*w, "CmdIzmeni"));
        type(*w, "TxtOznaka", QStringLiteral("F4"));
        type(*w, "TxtBrojImpulsa", QStringLiteral("4"));
        QVERIFY(press(*w, "CmdUpisi"));
        QVERIFY2(m_s->sink.messages.isEmpty(), qPrintable(m_s->sink.messages.join(u'\n')));
        // Off-peak periods on, a per-impulse interval again.
        w->selectRow(2);
        QVERIFY(press(*w, "CmdIzmeni"));
        child<QCheckBox>(*w, "CheckJakSaobracaj")->setChecked(true);
        type(*w, "TxtTrajanjeImpulsaSS", QString());
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->sink.take(),
                 QStringList("U polju sek. po impulsu(Slab saobraćaj) treba upisati trajanje impulsa u sekundama"));
        // Letters are refused by the field's name before the save rules.
        type(*w, "TxtTrajanjeImpulsaSS", QStringLiteral("abc"));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->sink.take(), QStringList(QStringLiteral("Polje \"Sek. po impulsu (Slab saobraćaj)\": ") +
                                               QStringLiteral("upišite broj, na primer 2") +
                                               runContext().DecimalSeparator + QStringLiteral("5")));
        type(*w, "TxtTrajanjeImpulsaSS", QStringLiteral("22,5"));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(zones(),
                 QStringList({"F4|Fiksna|-4.0|<null>|0|0", "Z1|Zona 1|30.0|60.0|5|1", "Z2|Zona 2|15.0|22.5|0|1"}));
        // "Odustani" drops the input.
        QVERIFY(press(*w, "CmdIzmeni"));
        type(*w, "TxtTarifnaZona", QStringLiteral("Drugo"));
        QVERIFY(press(*w, "CmdOdustani"));
        QVERIFY(!w->inputMode());
        QCOMPARE(child<QLineEdit>(*w, "TxtTarifnaZona")->text(), QStringLiteral("Zona 2"));
    }

    void aNameLongerThanTheColumnIsKeptWhole()
    {
        // Stored before the limit (or by hand): saving another change keeps it.
        const QString longName = QStringLiteral("Lokalni saobraćaj (podrazumevana zona)");
        m_s->exec("UPDATE Tarif SET naztar = 'Lokalni saobraćaj (podrazumevana zona)' WHERE IDTAR = 'Z2'");
        auto w = open();
        w->selectRow(2);
        QCOMPARE(child<QLineEdit>(*w, "TxtTarifnaZona")->text(), longName);
        QVERIFY(press(*w, "CmdIzmeni"));
        type(*w, "TxtTrajanjeImpulsa", QStringLiteral("16"));
        QVERIFY(press(*w, "CmdUpisi"));
        QCOMPARE(m_s->query("SELECT naztar, SecPoImp FROM Tarif WHERE IDTAR = 'Z2'"),
                 QStringList(longName + QStringLiteral("|16.0")));
        // A new zone is held to the column's 30 characters again.
        QVERIFY(press(*w, "CmdDodaj"));
        QCOMPARE(child<QLineEdit>(*w, "TxtTarifnaZona")->maxLength(), 30);
        QVERIFY(press(*w, "CmdOdustani"));
    }

    void deletesOnlyAnUnusedZoneAfterTheQuestion()
    {
        auto w = open();
        w->selectRow(1); // Z1 prices Beograd
        QVERIFY(press(*w, "CmdBrisi"));
        QCOMPARE(m_s->sink.take(), QStringList("Ne mozete brisati Tarifnu zonu Zona 1\r\n"
                                               "Postoje pozivni telefonski brojevi koji je koriste"));
        QVERIFY(m_asked.isEmpty());

        w->selectRow(0);
        m_answer = false;
        QVERIFY(press(*w, "CmdBrisi"));
        QCOMPARE(m_asked, QStringList("Brisete tarifnu zonu Fiksna\r\nDa li ste sigurni "));
        QCOMPARE(zones().size(), 3);
        m_answer = true;
        QVERIFY(press(*w, "CmdBrisi"));
        QCOMPARE(m_s->query("SELECT IDTAR FROM Tarif ORDER BY IDTAR"), QStringList({"Z1", "Z2"}));
        QCOMPARE(gridRows(*w->grid()).size(), 2);
    }
};

QTEST_MAIN(FrmTarifneZoneTest)
#include "frmtarifnezone_test.moc"
