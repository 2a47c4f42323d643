// The bill frame "Stampanje racuna" over a real encrypted call database,
// offscreen: the rooms offered in the fixed-pitch list (largest first, no
// zero or negative sum, no cabin) with aligned amounts, "Ok" asking first
// (default No; No changes nothing), then paying exactly the chosen room's
// unpaid calls and printing its bill (read back from the PDF); a bill that
// cannot reach the printer or its PDF file leaves the calls unpaid; the
// preview charges the bill only when it is printed, and the statement
// window prints it again with exactly its calls; "Pogledaj" and
// "Odustani".
#include "roomwindowfixture.h"

#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/reports/defaulttemplates.h"
#include "gui/desk/framestamparacuna.h"
#include "gui/desk/frmstanje.h"
#include "gui/reports/reportpreview.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using velmora::test::pdfText;

class FrameStampaRacunaTest : public QObject, private test::RoomWindowFixture
{
    Q_OBJECT

private:
    BillFrameOptions options(const QString &pdf = QString())
    {
        BillFrameOptions o = billOptions(pdf);
        o.cabinExtensions = {QStringLiteral("1300")};
        return o;
    }
    // Answers the next message box when it shows; its text and default
    // button are kept.
    struct BoxAnswer
    {
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        bool seen = false;
    };
    void answerNextBox(BoxAnswer &answer, Qt::Key key)
    {
        QTimer::singleShot(0, this, [&answer, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.seen = true;
            answer.text = box->text();
            answer.defaultButton =
                box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            QTest::keyClick(box, key);
        });
    }
    static QStringList entries(QListWidget &list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(openRooms());
        call("12", "0111111111", 10.5);
        call("12", "0112222222", 2.25);
        call("12", "0113333333", 100, true);
        call("7", "0114444444", 1234.5);
        call("120", "0115555555", 3);
        call("3", "0116666666", 0);
        call("1300", "0117777777", 50);
    }

    void cleanup() { closeRooms(); }

    void okPaysTheChosenRoomAndPrintsItsBill()
    {
        const QString pdf = m_home->path(QStringLiteral("racun.pdf"));
        FrameStampaRacuna frame(m_conn, options(pdf));
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        QVERIFY(list);
        // Room width 6 (Log.Soba), amounts as wide as "1,234.50" plus two.
        QCOMPARE(entries(*list), (QStringList{"7       1,234.50", "12         12.75", "120         3.00"}));
        QCOMPARE(list->currentRow(), 0);

        list->setCurrentRow(1);
        QStringList questions;
        frame.setQuestionAsker([&questions](const QString &q) {
            questions << q;
            return true;
        });
        QCOMPARE(frame.ok(), QString());
        QCOMPARE(questions,
                 (QStringList{"Soba broj 12\r\nZa naplatu: 12.75\r\n\r\nDa li želite da naplatite ovaj račun?"}));
        QCOMPARE(numbers("naplaceno = 0"), (QStringList{"0114444444", "0115555555", "0116666666", "0117777777"}));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const char *expected : {"0111111111", "0112222222", "10.50", "2.25"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        for (const char *other : {"0113333333", "0114444444", "0115555555"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        QVERIFY(frame.isHidden());
        QCOMPARE(list->count(), 0);
    }

    // A fresh folder, where no report window has put the templates yet:
    // the bill brings its own and is printed and paid.
    void aFreshFolderPrintsTheBillWithTheShippedTemplate()
    {
        closeRooms();
        QVERIFY(openRooms(false));
        call("12", "0111111111", 10.5);
        const QString pdf = m_home->path(QStringLiteral("racun.pdf"));
        QVERIFY(!QFile::exists(m_home->path(QStringLiteral("racun.rpt"))));
        FrameStampaRacuna frame(m_conn, options(pdf));
        frame.setQuestionAsker([](const QString &) { return true; });
        frame.show();
        QCOMPARE(frame.ok(), QString());
        QVERIFY(pdfText(pdf).contains(QStringLiteral("0111111111")));
        QVERIFY(numbers("naplaceno = 0").isEmpty());
    }

    void aBillThatCannotBeMadeLeavesTheCallsUnpaid()
    {
        BillFrameOptions broken = options(m_home->path(QStringLiteral("racun.pdf")));
        broken.billTemplate = QStringLiteral("nema.rpt"); // no such template
        FrameStampaRacuna frame(m_conn, broken);
        frame.setQuestionAsker([](const QString &) { return true; });
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        list->setCurrentRow(1);
        // The missing template is shown in a box; answer it.
        QString boxText;
        QTimer::singleShot(0, this, [&boxText] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        const QString error = frame.ok();
        QVERIFY(!error.isEmpty());
        QCOMPARE(boxText, error);
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
        auto q = m_conn.prepare(
            QStringLiteral("SELECT COUNT(*) FROM Log WHERE ID IN (SELECT ID FROM LogStampa) OR naplata IS NOT NULL"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 0);
        QVERIFY(!QFile::exists(m_home->path(QStringLiteral("racun.pdf"))));
    }

    // The question comes first and Enter answers No: nothing is paid,
    // marked or printed, and the frame stays as it was.
    void questionAnsweredNoChangesNothing()
    {
        const QString pdf = m_home->path(QStringLiteral("racun.pdf"));
        FrameStampaRacuna frame(m_conn, options(pdf));
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        const QStringList shown = entries(*list);
        BoxAnswer answer;
        answerNextBox(answer, Qt::Key_Return);
        QCOMPARE(frame.ok(), QString());
        QVERIFY(answer.seen);
        QCOMPARE(answer.defaultButton, QMessageBox::No);
        QVERIFY2(answer.text.contains(QStringLiteral("Soba broj 7")), qPrintable(answer.text));
        QVERIFY2(answer.text.contains(QStringLiteral("1,234.50")), qPrintable(answer.text));
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
        auto q = m_conn.prepare(
            QStringLiteral("SELECT COUNT(*) FROM Log WHERE ID IN (SELECT ID FROM LogStampa) OR naplata IS NOT NULL"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 0);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(frame.isVisible());
        QCOMPARE(entries(*list), shown);
        QCOMPARE(list->currentRow(), 0);
    }

    // Paper and file go out before the charge: when they cannot, the error
    // is shown and every call stays unpaid and unmarked.
    void undeliveredBillLeavesTheCallsUnpaid_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("no printer") << int(reports::ReportDestination::Printer) << QString();
        QTest::newRow("pdf folder missing") << int(reports::ReportDestination::Pdf) << QStringLiteral("nema/racun.pdf");
    }
    void undeliveredBillLeavesTheCallsUnpaid()
    {
        QFETCH(int, destination);
        QFETCH(QString, pdf);
        if (destination == int(reports::ReportDestination::Printer) && !QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up on this machine");
        BillFrameOptions o = options(pdf.isEmpty() ? QString() : m_home->path(pdf));
        o.destination = reports::ReportDestination(destination);
        FrameStampaRacuna frame(m_conn, o);
        frame.setQuestionAsker([](const QString &) { return true; });
        frame.show();
        BoxAnswer box;
        answerNextBox(box, Qt::Key_Return);
        const QString error = frame.ok();
        QVERIFY(!error.isEmpty());
        QVERIFY(box.seen);
        QCOMPARE(box.text, error);
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
        auto q = m_conn.prepare(
            QStringLiteral("SELECT COUNT(*) FROM Log WHERE ID IN (SELECT ID FROM LogStampa) OR naplata IS NOT NULL"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 0);
    }

    reports::ReportPreview *openBillPreview(FrameStampaRacuna &frame)
    {
        frame.setQuestionAsker([](const QString &) { return true; });
        frame.show();
        frame.findChild<QListWidget *>(QStringLiteral("Combo2"))->setCurrentRow(1);
        if (!frame.ok().isEmpty())
            return nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<reports::ReportPreview *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    // The preview shows the bill and charges nothing: closed unprinted, the
    // calls stay unpaid.  Its first print charges exactly the calls shown;
    // a failed print charges nothing and a later print is a copy.  The
    // statement window prints the bill again: exactly its calls and its
    // total, nothing booked since.
    void previewChargesTheBillWhenItIsPrinted()
    {
        // Paid earlier, in another bill of the room.
        m_conn.exec(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Cena, Impuls, naplaceno, "
                                   "naplata) VALUES ('2024-03-01 10:00:00', '201', '12', '01', '0118888888', "
                                   "'00:01:00', 55000, '1', 1, '2024-03-02 09:00:00')"));
        const QStringList unpaid{"0111111111", "0112222222", "0114444444", "0115555555", "0116666666", "0117777777"};
        BillFrameOptions o = options();
        o.destination = reports::ReportDestination::Preview;
        {
            FrameStampaRacuna frame(m_conn, o);
            reports::ReportPreview *preview = openBillPreview(frame);
            QVERIFY(preview);
            QCOMPARE(numbers("naplaceno = 0"), unpaid);
            preview->close();
            QCOMPARE(numbers("naplaceno = 0"), unpaid);
            auto q = m_conn.prepare(QStringLiteral("SELECT COUNT(*) FROM Log WHERE naplata IS NOT NULL"));
            QVERIFY(q.next());
            QCOMPARE(q.integer(0), 1);
        }

        FrameStampaRacuna frame(m_conn, o);
        reports::ReportPreview *preview = openBillPreview(frame);
        QVERIFY(preview);
        emit preview->printed(QStringLiteral("Štampač nije dostupan"));
        QCOMPARE(numbers("naplaceno = 0"), unpaid);
        call("12", "0119999999", 1); // booked while the bill is shown
        emit preview->printed(QString());
        QCOMPARE(numbers("naplaceno = 0"),
                 (QStringList{"0114444444", "0115555555", "0116666666", "0117777777", "0119999999"}));
        emit preview->printed(QString()); // a copy
        QCOMPARE(numbers("naplaceno = 0").size(), 5);

        const QString pdf = m_home->path(QStringLiteral("kopija.pdf"));
        FrmStanje statement(m_conn, billOptions(pdf));
        statement.showRoom(QStringLiteral("12"));
        QCOMPARE(statement.payments().size(), 2);
        QCOMPARE(statement.payments().first().calls, 2);
        QCOMPARE(statement.payments().first().total.toString(), QStringLiteral("12.75"));
        QCOMPARE(statement.reprintBill(0), QString());
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        for (const char *expected : {"0111111111", "0112222222", "10.50", "2.25", "12.75", "Ukupno poziva: 2"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        for (const char *other : {"0113333333", "0118888888", "0119999999", "0114444444"})
            QVERIFY2(!text.contains(QString::fromLatin1(other)), other);
        // Printing again charges nothing.
        QCOMPARE(numbers("naplaceno = 0"),
                 (QStringList{"0114444444", "0115555555", "0116666666", "0117777777", "0119999999"}));
    }

    // Another desk charges one of the shown calls before the print: the
    // paper no longer matches, so nothing is charged and the user is told.
    void previewPrintedAfterAnotherDeskChargedChargesNothing()
    {
        BillFrameOptions o = options();
        o.destination = reports::ReportDestination::Preview;
        FrameStampaRacuna frame(m_conn, o);
        reports::ReportPreview *preview = openBillPreview(frame);
        QVERIFY(preview);
        m_conn.exec(QStringLiteral("UPDATE Log SET naplaceno = 1, naplata = '2024-03-02 09:00:00' "
                                   "WHERE Broj = '0111111111'"));
        BoxAnswer box;
        answerNextBox(box, Qt::Key_Return);
        emit preview->printed(QString());
        QVERIFY(box.seen);
        QVERIFY2(box.text.startsWith(QStringLiteral("Račun nije naplaćen")), qPrintable(box.text));
        QCOMPARE(numbers("naplaceno = 0"),
                 (QStringList{"0112222222", "0114444444", "0115555555", "0116666666", "0117777777"}));
    }

    void viewAndCancel()
    {
        FrameStampaRacuna frame(m_conn, options());
        frame.show();
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("Combo2"));
        QSignalSpy spy(&frame, &FrameStampaRacuna::statementRequested);
        list->setCurrentRow(2);
        frame.findChild<QPushButton *>(QStringLiteral("CmdPogledaj"))->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("120"));
        QCOMPARE(frame.selectedRoom(), QStringLiteral("120"));

        frame.findChild<QPushButton *>(QStringLiteral("CmdOdustani"))->click();
        QVERIFY(frame.isHidden());
        QCOMPARE(list->count(), 0);
        QCOMPARE(frame.selectedRoom(), QString());
        // Nothing selected: "Ok" does nothing.
        QCOMPARE(frame.ok(), QString());
        QCOMPARE(numbers("naplaceno = 0").size(), 6);
    }
};

QTEST_MAIN(FrameStampaRacunaTest)
#include "framestamparacuna_test.moc"
