// "Direktne linije" over a real encrypted call database, offscreen: lines
// registered from the calls on opening, a change enabling "Upisi", a line
// switched to a provider package, a save of a line that is gone, a delete
// that takes the line's calls only after "Yes", and the saved price reaching
// the pipeline's line table.
#include "tariffwindowfixture.h"

#include "core/foundation/settingkeys.h"
#include "core/records/callbooking.h"
#include "core/records/recordlayout.h"
#include "gui/tariff/frmlinije.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace velmora;

// Each slot gets a freshly seeded database from init; the fixture supplies exec, count and the
// message sink.
class FrmLinijeTest : public QObject, private test::TariffWindowFixture
{
    Q_OBJECT

    static QStringList gridRows(const QTableView &grid)
    {
        // Joins each row's cells with '|' in column order, so an empty cell shows as two
        // separators side by side.
        QStringList out;
        const QAbstractItemModel *m = grid.model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(u'|');
        }
        return out;
    }

    template <typename T> static T *child(const QWidget &w, const char *name)
    {
        // Logs a warning when a control is missing and returns null, so the QVERIFY that follows
        // fails on that name.
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }

private slots:
    void init()
    {
        QVERIFY(open());
        exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start, Tarifiranje, Seconds_Ignore) "
                            "VALUES ('01', '011 555', ?, 0, 0, 3)"),
             {QVariant::fromValue(Money::fromDouble(1.5))});
        exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('09', '09', NULL)"));
        for (const char *co : {"01", "01", "01", "02"})
            exec(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Cena) VALUES ('2025-03-04 10:00:00', "
                                "'21', ?, '011', 0)"),
                 {QString::fromLatin1(co)});
        exec(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, CO) VALUES ('2025-03-04 11:00:00', '21', '01')"));
        // The packages get groups 1 and 2; Paket B, combo index 1, is stored as TarifniPaket 2.
        for (const auto &[origin, group] : {std::pair{"Paket A", 1}, std::pair{"Paket B", 2}})
            exec(QStringLiteral("INSERT INTO PozivGateway (Origin, OznakaGrupe, IdPoz, VremeOd, VremeDo) "
                                "VALUES (?, ?, '06', 0, 1440)"),
                 {QString::fromLatin1(origin), group});
        keys::startup::PulsePrice.write(QStringLiteral("2"));
        keys::centrala::LineBooked.member(QStringLiteral("02")).write(QStringLiteral("0"));
    }
    void cleanup() { close(); }

    // Walks one line through an edit, a switch to a package and a switch back with a price for
    // every line.
    void opensWithTheLinesOfTheCallsAndEditsALine()
    {
        FrmLinije w(m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Direktne linije"));
        auto *grid = child<QTableView>(w, "GridDirektne");
        auto *line = child<QLineEdit>(w, "Text2");
        auto *number = child<QLineEdit>(w, "Text1");
        auto *price = child<QLineEdit>(w, "Text3");
        auto *start = child<QLineEdit>(w, "TxtStart");
        auto *ignore = child<QLineEdit>(w, "TxtSecIgnore");
        auto *pricing = child<QComboBox>(w, "CmbTarifa");
        auto *package = child<QComboBox>(w, "Combo1");
        auto *save = child<QPushButton>(w, "Command1");
        auto *remove = child<QPushButton>(w, "Command3");
        QVERIFY(grid && line && number && price && start && ignore && pricing && package && save && remove);
        QVERIFY(child<QPushButton>(w, "Command2") && child<QCheckBox>(w, "CheckDefaultCena") &&
                child<QLabel>(w, "Label5"));

        // The line without a price is gone; the line that only the calls know
        // is added with the default price.
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("CO Line"));
        QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Ign.Sec"));
        QCOMPARE(gridRows(*grid), (QStringList{"1|01|011 555|1.5|0|Fiksna telefonija (TELEKOM)||3",
                                               "2|02|02|2|0|Fiksna telefonija (TELEKOM)||0"}));
        QCOMPARE(line->text(), QStringLiteral("01"));
        QCOMPARE(price->text(), QStringLiteral("1.5"));
        QVERIFY(package->isHidden());
        QVERIFY(!save->isEnabled());
        QVERIFY(remove->isEnabled());
        QCOMPARE(package->count(), 2);

        // A change enables "Upisi"; choosing another row drops it.
        price->selectAll();
        // Typing "2,25" shows "2.25", so a comma is taken as the decimal point.
        QTest::keyClicks(price, QStringLiteral("2,25"));
        QCOMPARE(price->text(), QStringLiteral("2.25"));
        QVERIFY(save->isEnabled());
        // Moving to another row reloads its fields and disables the save button; going back to row
        // 0 shows the saved 1.5 again.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(line->text(), QStringLiteral("02"));
        QVERIFY(!save->isEnabled());
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QCOMPARE(price->text(), QStringLiteral("1.5"));

        // The line becomes a package line: start 0, no price or start shown.
        pricing->setCurrentIndex(1);
        // activated is emitted by hand, because setCurrentIndex does not send it.
        emit pricing->activated(1);
        QVERIFY(!package->isHidden());
        QVERIFY(save->isEnabled());
        package->setCurrentIndex(1);
        emit package->activated(1);
        // A start of 5 is typed, but the saved package line is stored with Start 0.
        start->setText(QStringLiteral("5"));
        // Set to "1" first, so reading "0" afterwards shows that saving wrote it.
        keys::run::LinesInOrder.write(QStringLiteral("1"));
        save->click();
        QVERIFY2(m_sink.messages.isEmpty(), qPrintable(m_sink.messages.join(u'\n')));
        // On a package line the price and start cells are empty and the package name is shown.
        QCOMPARE(gridRows(*grid), (QStringList{"1|01|011 555|||Mobilna telefonija / VoIP|Paket B|3",
                                               "2|02|02|2|0|Fiksna telefonija (TELEKOM)||0"}));
        QCOMPARE(line->text(), QStringLiteral("01"));
        QCOMPARE(package->currentText(), QStringLiteral("Paket B"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Direktne WHERE Linija = '01' AND Tarifiranje = 1 AND "
                                      "TarifniPaket = 2 AND Start = 0")),
                 1);
        QCOMPARE(keys::run::LinesInOrder.text(), QStringLiteral("0"));

        // Back to the fixed network with a new price, for every line.
        pricing->setCurrentIndex(0);
        emit pricing->activated(0);
        QVERIFY(package->isHidden());
        price->setText(QStringLiteral("0.8"));
        start->setText(QStringLiteral("0.1"));
        // With CheckDefaultCena set, the save gives both lines price 0.8 and start 0.1, also
        // stores them as the default prices, and then unchecks the box.
        child<QCheckBox>(w, "CheckDefaultCena")->setChecked(true);
        save->click();
        QCOMPARE(gridRows(*grid), (QStringList{"1|01|011 555|0.8|0.1|Fiksna telefonija (TELEKOM)||3",
                                               "2|02|02|0.8|0.1|Fiksna telefonija (TELEKOM)||0"}));
        QVERIFY(!child<QCheckBox>(w, "CheckDefaultCena")->isChecked());
        QCOMPARE(keys::startup::PulsePrice.text(), QStringLiteral("0.8"));
        QCOMPARE(keys::startup::StartPulsePrice.text(), QStringLiteral("0.1"));
    }

    // "Upisi" writes "0" to DirektneUNiz; the pipeline's reload then prices
    // the line's calls with what was saved.
    void aSavedPriceReachesThePipelinesLineTable()
    {
        // The booking reads the line table before the window changes it, so the old price 1.5 is
        // loaded.
        RecordLayoutState layout;
        CallBooking booking(m_db, layout);
        QVERIFY(booking.COInArray());
        QCOMPARE(booking.bookedLine(QStringLiteral("01"))->CenaImp, Money::fromDouble(1.5));

        FrmLinije w(m_db);
        auto *price = child<QLineEdit>(w, "Text3");
        price->selectAll();
        // selectAll first, so the typed 4 replaces 1.5 and is not added to it.
        QTest::keyClicks(price, QStringLiteral("4"));
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(keys::run::LinesInOrder.text(), QStringLiteral("0"));
        QVERIFY(booking.COInArray());
        Money start;
        QCOMPARE(booking.lineParams(QStringLiteral("01"), Money(), start).impulsePrice, Money::fromWhole(4));
    }

    // The line is deleted behind the window's back, so the save finds no row, shows one message
    // and leaves the save button disabled.
    void aLineThatIsGoneIsNotFound()
    {
        FrmLinije w(m_db);
        exec(QStringLiteral("DELETE FROM Direktne WHERE Linija = '01'"));
        auto *number = child<QLineEdit>(w, "Text1");
        QTest::keyClicks(number, QStringLiteral("7"));
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(m_sink.messages, QStringList{QStringLiteral("Nije pronađen podatak")});
        QVERIFY(!child<QPushButton>(w, "Command1")->isEnabled());
    }

    // The asker answers No first and then Yes, through the same captured flag.
    void deletesALineWithItsCallsOnlyAfterYes()
    {
        FrmLinije w(m_db);
        QStringList questions;
        bool answer = false;
        w.setQuestionAsker([&](const QString &q) {
            questions << q;
            return answer;
        });
        auto *remove = child<QPushButton>(w, "Command3");
        remove->click();
        // The count of 4 is the line's 3 outgoing calls plus its 1 incoming call.
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Brišete liniju 01\r\ni sve pripadajuće zapise\r\nBroj zapisa: 4")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE CO = '01'")), 3);
        // After No, Direktne still holds 01 and the 02 added on opening.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Direktne")), 2);

        answer = true;
        remove->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Log WHERE CO = '01'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Incoming WHERE CO = '01'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Log")), 1);
        QCOMPARE(gridRows(*child<QTableView>(w, "GridDirektne")),
                 QStringList{"1|02|02|2|0|Fiksna telefonija (TELEKOM)||0"});
        QCOMPARE(child<QLineEdit>(w, "Text2")->text(), QStringLiteral("02"));
        QVERIFY(m_sink.messages.isEmpty());
    }

    // With no calls and no lines, opening shows one message and an empty grid.
    void withoutLinesItSaysWhenNumbersCanBeEntered()
    {
        exec(QStringLiteral("DELETE FROM Log"));
        exec(QStringLiteral("DELETE FROM Direktne"));
        FrmLinije w(m_db);
        QCOMPARE(m_sink.messages,
                 QStringList{QStringLiteral(
                     "Telefonske brojeve mozete unositi \r\nnakon prijema podataka iz telefonske centrale")});
        QCOMPARE(child<QTableView>(w, "GridDirektne")->model()->rowCount(), 0);
    }
};

QTEST_MAIN(FrmLinijeTest)
#include "frmlinije_test.moc"
