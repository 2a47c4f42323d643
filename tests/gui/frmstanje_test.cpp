// The account window "Stanja na racunu" over a real encrypted call
// database, offscreen: a room's statement lists every unpaid call (a
// thousand of them on the printed statement too), rows clicked into a
// partial bill and out again, the partial bill paying exactly its calls,
// and moving the room's calls after the question — "No" changes nothing.
#include "roomwindowfixture.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/statementmodel.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/reports/defaulttemplates.h"
#include "gui/desk/frmstanje.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using velmora::test::pdfText;

// Drives the FrmStanje account window over the fixture's database, which init seeds anew for each
// test. Room 12 has three unpaid calls of 10.50, 2.25 and 4.00 (16.75 together) and one paid call
// of 100; room 7 has one unpaid call of 1234.50. Tests read the window through its labels, grids
// and combo boxes, act through toggleCall, printPartialBill, reprintBill and move, and check the
// stored outcome with numbers(), compared against dialled numbers. Questions go to an injected
// asker whose answer the test flips, so No and Yes can be tried on the same window; PDFs written
// through the bill options are read back as text.
class FrmStanjeTest : public QObject, private test::RoomWindowFixture
{
    Q_OBJECT

private:
    template <class T> static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        QVERIFY(openRooms());
        m_conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '011555000', 1)"));
        call(QStringLiteral("12"), QStringLiteral("0111111111"), 10.5);
        call(QStringLiteral("12"), QStringLiteral("0112222222"), 2.25, false,
             QStringLiteral("09")); // line not registered
        call(QStringLiteral("12"), QStringLiteral("0113333333"), 4);
        // The fourth argument marks this call paid: it is left out of the statement and stays in
        // room 12 when the unpaid calls move.
        call(QStringLiteral("12"), QStringLiteral("0119999999"), 100, true);
        // Room 7's call gives the window a second room and gives the move test an unpaid total.
        call(QStringLiteral("7"), QStringLiteral("0114444444"), 1234.5);
    }

    void cleanup() { closeRooms(); }

    void statementShowsEveryUnpaidCallAndItsTotal()
    {
        FrmStanje window(m_conn, billOptions());
        // showRoom announces its room through roomChosen.
        QSignalSpy chosen(&window, &FrmStanje::roomChosen);
        window.showRoom(QStringLiteral("12"));
        window.show();
        QCOMPARE(window.room(), QStringLiteral("12"));
        QCOMPARE(chosen.last().first().toString(), QStringLiteral("12"));
        // 10.50 + 2.25 + 4.00 = 16.75; the paid 100 is not counted.
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("16.75"));
        auto *grid = child<QTableView>(window, "GridStanje");
        QVERIFY(grid);
        // Three rows, with the paid call excluded.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->index(1, StatementModel::Dialled).data().toString(), QStringLiteral("0112222222"));
        QCOMPARE(grid->model()->index(1, StatementModel::Line).data().toString(), QString());
        QCOMPARE(grid->model()->index(0, StatementModel::Line).data().toString(), QStringLiteral("011555000"));
        QCOMPARE(grid->model()->index(0, StatementModel::Date).data().toString(), QStringLiteral("20.03.2024 10:00"));
        QVERIFY(grid->isColumnHidden(StatementModel::Id));
        auto *rooms = child<QComboBox>(window, "Combo1");
        // Two rooms, 12 and 7, are offered.
        QCOMPARE(rooms->count(), 2);

        // An empty choice shows the first room with unpaid calls.
        FrmStanje first(m_conn, billOptions());
        // An empty room leaves the choice to the window, which picks 12.
        first.showRoom(QString());
        QCOMPARE(first.room(), QStringLiteral("12"));
    }

    void aThousandCallsAllReachTheStatement()
    {
        {
            // The thousand inserts share one transaction, committed before the window reads them.
            db::Transaction tx(m_conn);
            for (int i = 0; i < 1000; ++i)
                call(QStringLiteral("30"), QStringLiteral("0%1").arg(1200000000 + i), 0.1);
            tx.commit();
        }
        const QString pdf = m_home->path(QStringLiteral("stanje.pdf"));
        FrmStanje window(m_conn, billOptions(pdf));
        window.showRoom(QStringLiteral("30"));
        QCOMPARE(window.statement().calls().size(), 1000);
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("100.00"));
        // An empty string means the print went through; with billOptions(pdf) the output lands in
        // the file read below.
        QCOMPARE(window.printStatement(reports::ReportDestination::Printer), QString());
        // Printing the statement logs every one of its calls in LogStampa.
        QCOMPARE(numbers("ID IN (SELECT ID FROM LogStampa)").size(), 1000);
        QCOMPARE(numbers("Soba = '30' AND naplaceno = 0").size(), 1000); // a statement collects nothing
        const QString text = pdfText(pdf);
        // The first, a middle and the last number, plus the total, all appear on the PDF, so no
        // call was cut off.
        for (const char *expected : {"01200000000", "01200000880", "01200000999", "100.00"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
    }

    void partialBillTakesExactlyTheClickedCalls()
    {
        const QString pdf = m_home->path(QStringLiteral("delimicni.pdf"));
        FrmStanje window(m_conn, billOptions(pdf));
        window.showRoom(QStringLiteral("12"));
        window.show();
        auto *area = child<QWidget>(window, "FrameRacun");
        auto *amount = child<QLabel>(window, "LblZaNaplatu");
        // The partial bill area stays hidden until a row is chosen.
        QVERIFY(area->isHidden());

        // Row 0 is the 10.50 call.
        window.toggleCall(0);
        QVERIFY(area->isVisible());
        QCOMPARE(amount->text(), QStringLiteral("10.50"));
        // Adding row 2's 4.00 gives 14.50.
        window.toggleCall(2);
        QCOMPARE(amount->text(), QStringLiteral("14.50"));
        // The same row again leaves the bill and the amount returns.
        window.toggleCall(0);
        // 14.50 − 10.50 = 4.00.
        QCOMPARE(amount->text(), QStringLiteral("4.00"));
        // Row 1's 2.25 joins: 4.00 + 2.25 = 6.25, for two calls.
        window.toggleCall(1);
        QCOMPARE(amount->text(), QStringLiteral("6.25"));
        QCOMPARE(window.partialBill().calls().size(), 2);
        QCOMPARE(child<QTableView>(window, "GridRacun")->model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("CD"));

        // The question shows the room and the amount; No changes nothing.
        QStringList questions;
        bool answer = false;
        // The asker records each question and returns answer, captured by reference, so later
        // changes to answer change the reply without any modal box.
        window.setQuestionAsker([&](const QString &q) {
            questions << q;
            return answer;
        });
        QSignalSpy changed(&window, &FrmStanje::callsChanged);
        // Declining is not an error: the call returns an empty string.
        QCOMPARE(window.printPartialBill(), QString());
        // The question holds the room, the amount and CRLF line breaks, and must match exactly.
        QCOMPARE(questions,
                 (QStringList{"Soba broj 12\r\nZa naplatu: 6.25\r\n\r\nDa li želite da naplatite ovaj račun?"}));
        QCOMPARE(changed.size(), 0);
        // Four calls are still unpaid: room 12's three and room 7's one.
        QCOMPARE(numbers("naplaceno = 0").size(), 4);
        QCOMPARE(numbers("ID IN (SELECT ID FROM LogStampa)"), QStringList());
        // Nothing was printed: no file and no log rows, and the chosen calls remain chosen.
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(window.partialBill().calls().size(), 2);

        answer = true;
        QCOMPARE(window.printPartialBill(), QString());
        // A paid bill emits callsChanged once.
        QCOMPARE(changed.size(), 1);
        // Left unpaid: the unchosen 10.50 call and room 7's call.
        QCOMPARE(numbers("naplaceno = 0"), (QStringList{"0111111111", "0114444444"}));
        QCOMPARE(numbers("ID IN (SELECT ID FROM LogStampa)"), (QStringList{"0112222222", "0113333333"}));
        const QString text = pdfText(pdf);
        for (const char *expected : {"0112222222", "0113333333"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        // The unchosen call is not on the printed bill.
        QVERIFY(!text.contains(QStringLiteral("0111111111")));
        // The statement shows what is left; the partial area is cleared.
        QVERIFY(area->isHidden());
        QCOMPARE(window.partialBill().calls().size(), 0);
        // The statement reloads to its one remaining call and its 10.50 total.
        QCOMPARE(window.statement().calls().size(), 1);
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("10.50"));
    }

    // A partial bill whose PDF cannot be written pays nothing; the chosen
    // calls stay in the partial bill.
    void undeliveredPartialBillLeavesTheCallsUnpaid()
    {
        // The PDF path lies inside a folder this test never creates, so the bill cannot be
        // written.
        FrmStanje window(m_conn, billOptions(m_home->path(QStringLiteral("nema/delimicni.pdf"))));
        window.setQuestionAsker([](const QString &) { return true; });
        window.showRoom(QStringLiteral("12"));
        window.show();
        window.toggleCall(0);
        window.toggleCall(2);
        QString boxText;
        // The zero-delay timer fires inside the modal box's own event loop, records the box's text
        // and accepts it, so printPartialBill can return.
        QTimer::singleShot(0, this, [&boxText] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        const QString error = window.printPartialBill();
        QVERIFY(!error.isEmpty());
        // The box shows the same text the call returns.
        QCOMPARE(boxText, error);
        QCOMPARE(numbers("naplaceno = 0").size(), 4);
        // No call was logged or given a naplata value.
        QCOMPARE(numbers("ID IN (SELECT ID FROM LogStampa) OR naplata IS NOT NULL"), QStringList());
        // The chosen calls, the statement and the payments are all as they were before the press.
        QCOMPARE(window.partialBill().calls().size(), 2);
        QCOMPARE(window.statement().calls().size(), 3);
        QVERIFY(window.payments().isEmpty());
    }

    // Each earlier bill of the room is listed and printed again with
    // exactly its calls; a room paid in full stays chosen.
    void earlierBillsPrintAgainWithExactlyTheirCalls()
    {
        const QString pdf = m_home->path(QStringLiteral("kopija.pdf"));
        FrmStanje window(m_conn, billOptions(pdf));
        window.setQuestionAsker([](const QString &) { return true; });
        window.showRoom(QStringLiteral("12"));
        window.show();
        auto *list = child<QComboBox>(window, "CmbNaplate");
        auto *reprint = child<QPushButton>(window, "CmdPonovo");
        QVERIFY(list && reprint);
        // A room with no bills yet lists none and cannot reprint.
        QCOMPARE(list->count(), 0);
        QVERIFY(!reprint->isEnabled());

        // The first bill is row 1, the 2.25 call.
        window.toggleCall(1);
        QCOMPARE(window.printPartialBill(), QString());
        // The next bill, in the same second, is a bill of its own.
        window.toggleCall(0);
        // The statement now holds 10.50 and 4.00 as rows 0 and 1; both go into the second bill,
        // for 14.50.
        window.toggleCall(1);
        QCOMPARE(window.printPartialBill(), QString());
        // Room 12 has no unpaid call left.
        QCOMPARE(numbers("Soba = '12' AND naplaceno = 0"), QStringList());
        // Even so, the window keeps room 12 chosen.
        QCOMPARE(window.room(), QStringLiteral("12"));
        QCOMPARE(child<QComboBox>(window, "Combo1")->currentText(), QStringLiteral("12"));
        QCOMPARE(list->count(), 2);
        QVERIFY(reprint->isEnabled());
        // Item 0 is the two-call 14.50 bill and item 1 the single 2.25 bill; each ends with its
        // call count and amount.
        QVERIFY2(list->itemText(0).endsWith(QStringLiteral("(2)  14.50")), qPrintable(list->itemText(0)));
        QVERIFY2(list->itemText(1).endsWith(QStringLiteral("(1)  2.25")), qPrintable(list->itemText(1)));

        list->setCurrentIndex(1);
        // The button reprints the item chosen in the list, here the 2.25 bill.
        reprint->click();
        QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("0112222222")), qPrintable(text));
        for (const char *other : {"0111111111", "0113333333", "0119999999"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        QVERIFY(text.contains(QStringLiteral("Ukupno poziva: 1")));

        // reprintBill takes the list index directly; index 0 is the 14.50 bill.
        QCOMPARE(window.reprintBill(0), QString());
        text = pdfText(pdf);
        for (const char *expected : {"0111111111", "0113333333", "14.50", "Ukupno poziva: 2"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        for (const char *other : {"0112222222", "0119999999"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        // Reprinting changes no payment: only room 7's call remains unpaid.
        QCOMPARE(numbers("naplaceno = 0"), (QStringList{"0114444444"}));
    }

    void moveAsksFirstAndNoChangesNothing()
    {
        FrmStanje window(m_conn, billOptions());
        QStringList questions;
        bool answer = false;
        window.setQuestionAsker([&](const QString &q) {
            questions << q;
            return answer;
        });
        window.showRoom(QStringLiteral("12"));
        window.show();
        auto *target = child<QComboBox>(window, "CmbSobaPrebaci");
        // The target list appears only after CmdPrebaci is pressed.
        QVERIFY(target->isHidden());
        child<QPushButton>(window, "CmdPrebaci")->click();
        QVERIFY(target->isVisible());
        QCOMPARE(target->count(), 2); // the rooms of the log

        // Room 12's numbers are kept to prove that a declined move touches nothing.
        const QStringList before = numbers("Soba = '12'");
        // Room 99 is not among the offered rooms, so the question asks about moving to a room of
        // that number that does not exist.
        window.move(QStringLiteral("99"));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.last(), QStringLiteral("Soba broj 99 Ne postoji \r\nDa li zelite prebacivanje racuna na "
                                                  "fiktivnu Sobu  br 99"));
        // After No, room 12 keeps its calls and stays shown.
        QCOMPARE(numbers("Soba = '12'"), before);
        QCOMPARE(window.room(), QStringLiteral("12"));

        // A room with unpaid calls of its own: the other question.
        window.move(QStringLiteral("7"));
        QCOMPARE(questions.last(), QStringLiteral("Soba broj 7 ima nenaplacene racune u iznosu od: 1,234.50\r\n"
                                                  "Da li zelite dodavanje racuna "));
        QCOMPARE(numbers("Soba = '12'"), before);

        answer = true;
        // After Yes, the move to 99 goes through.
        window.move(QStringLiteral("99"));
        // The listed (unpaid) calls moved; the paid one stays where it was.
        QCOMPARE(numbers("Soba = '99'"), (QStringList{"0111111111", "0112222222", "0113333333"}));
        QCOMPARE(numbers("Soba = '12'"), (QStringList{"0119999999"}));
        // The window follows the calls to room 99, with the same 16.75 total.
        QCOMPARE(window.room(), QStringLiteral("99"));
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("16.75"));
        // The target list hides again after the move.
        QVERIFY(target->isHidden());
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(FrmStanjeTest)
#include "frmstanje_test.moc"
