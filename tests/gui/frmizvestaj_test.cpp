// The outgoing call report window over a real encrypted database: it opens
// on this year, lists the calls of registered lines with their count and
// total, narrows by the chosen extension (and then offers only the detailed
// print), marks the period's invalid date, prints a PDF that pdftotext reads
// back, and a missing template is a message after which the window goes on.
#include "gui/reports/frmizvestaj.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/outgoingreportmodel.h"
#include "gui/reports/periodframe.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "../core/support/pdftext.h"
#include "messageboxcatcher.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

// Passed both to createDatabase and to every Connection::open and window, so each connection and
// the window read the same encrypted file.
const QString Key = QStringLiteral("test-key");

// Builds a timestamp in the "yyyy-MM-dd HH:mm:ss" form stored in Log.Datum, on today's date at the
// given seconds after midnight; for example 23*3600 + 59*60 + 30 = 86370 gives "<today> 23:59:30".
// QTime::addSecs wraps past midnight, so values of 86400 or more would land early on the same
// date.
QString today(int secondsAfterMidnight)
{
    return QDateTime(QDate::currentDate(), QTime(0, 0).addSecs(secondsAfterMidnight))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Each slot runs on a fresh site and database, because init rebuilds them and cleanup drops them.
class FrmIzvestajTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnThisYearWithCountTotalAndLists();
    void chosenExtensionNarrowsAndLeavesOnlyTheDetailedPrint();
    void invalidDateIsMarkedAndNothingRefreshes();
    void printedReportHoldsTitleRowAndTotal();
    void missingTemplateIsAMessageAndTheWindowGoesOn();
    void anImpossiblePeriodIsNeitherPrintedNorPreviewed();

private:
    // Inserts one outgoing call with a fixed duration and impulse count; the price is given in
    // Money units.
    void addCall(const QString &datum, const char *lokal, const char *co, const char *broj, qint64 cenaUnits);
    std::unique_ptr<FrmIzvestaj> open();
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }

    // Owns the temporary site that holds the database file and the report folder; cleanup releases
    // it after each slot.
    std::unique_ptr<test::TestSite> m_home;
};

// Seeds one registered line with one prefix and three calls, all dated today, so the window's
// default period of this year covers every one of them.
void FrmIzvestajTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    m_home->run().ShowErrorBoxes = false;
    // Each connection opened with the same path and key sees the schema created here.
    QVERIFY(db::createDatabase(dbPath(), Key));
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    // Only line '01' is registered, so the call on line '07' below is left out of the window's
    // list and total.
    conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp) VALUES ('01', '0115550001', 10000)"));
    conn.exec(QStringLiteral("INSERT INTO Tarifiranje (Pozivni, Naziv, OznakaTarife) VALUES ('063', 'Mobilna', 'G1')"));
    // The last minute of today counts: the range covers the whole day.
    addCall(today(23 * 3600 + 59 * 60 + 30), "101", "01", "0631234567", 12500);
    // With the 23:59:30 call this gives the two listed calls: 12500 + 20000 = 32500 units, shown
    // as the total 3.25.
    addCall(today(9 * 3600), "102", "01", "0114445556", 20000);
    // A line that Direktne does not know is not listed.
    addCall(today(10 * 3600), "101", "07", "0639999999", 50000);
}

void FrmIzvestajTest::cleanup()
{
    m_home.reset();
}

// Opens its own connection for each insert and binds the placeholders by position 1 to 5 in the
// order of the column list.
void FrmIzvestajTest::addCall(const QString &datum, const char *lokal, const char *co, const char *broj,
                              qint64 cenaUnits)
{
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Trajanje, Impuls, Cena) "
                                "VALUES (?, ?, ?, ?, '00:01:30', '2', ?)"))
        .bind(1, datum)
        .bind(2, QString::fromLatin1(lokal))
        .bind(3, QString::fromLatin1(co))
        .bind(4, QString::fromLatin1(broj))
        .bind(5, Money::fromUnits(cenaUnits))
        .run();
}

// The window gets the site, the database path, the key and the folder from which the report
// templates are read; it is not shown here.
std::unique_ptr<FrmIzvestaj> FrmIzvestajTest::open()
{
    return std::make_unique<FrmIzvestaj>(m_home->site(), dbPath(), Key, m_home->folder());
}

// Checks the state the window opens in: the period, the count and total labels, the grid and its
// hidden columns, the line list and the templates it wrote.
void FrmIzvestajTest::opensOnThisYearWithCountTotalAndLists()
{
    auto w = open();
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("FrmIzvestaj"));
    // The title ends in a space.
    QCOMPARE(w->windowTitle(), QStringLiteral("Potrosnja "));
    QCOMPARE(w->period()->datumOd(), QStringLiteral("01.01.") + QString::number(QDate::currentDate().year()));
    QCOMPARE(w->period()->datumDo(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // Label5 holds the call count: 2, because the line '07' call is not counted.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label5"))->text(), QStringLiteral("2"));
    // Label1 holds the total of the listed calls: 12500 + 20000 units = 3.25.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("3.25"));
    QTableView *grid = w->grid();
    QCOMPARE(grid->model()->rowCount(), 2);
    // Newest first: the call of 23:59:30.
    QCOMPARE(grid->model()->index(0, OutgoingReportModel::BiraniBroj).data().toString(), QStringLiteral("0631234567"));
    // Vreme and Soba are hidden on opening; the Soba check holds because the site is not a hotel.
    QVERIFY(grid->isColumnHidden(OutgoingReportModel::Vreme));
    QVERIFY(grid->isColumnHidden(OutgoingReportModel::Soba)); // not a hotel
    auto *lines = w->findChild<QComboBox *>(QStringLiteral("Combo1"));
    // The line list begins with an empty entry, so a real line is always found at an index above
    // zero.
    QCOMPARE(lines->itemText(0), QString());
    QVERIFY(lines->findText(QStringLiteral("0115550001")) > 0);
    // isVisible is meaningful here only because the window was shown above.
    QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("CmbSoba"))->isVisible());
    // The working-hours frame needs a calendar.
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("FramePozivi"))->isVisible());
    // The default templates were put where the report looks for them.
    QVERIFY(QFile::exists(templatePath(m_home->folder(), QStringLiteral("log1.rpt"))));
}

// Picks extension 102 and checks that the list, the total, the buttons and the combo colour all
// follow that choice.
void FrmIzvestajTest::chosenExtensionNarrowsAndLeavesOnlyTheDetailedPrint()
{
    auto w = open();
    auto *extensions = w->findChild<QComboBox *>(QStringLiteral("Combo2"));
    const int index = extensions->findText(QStringLiteral("102"));
    QVERIFY(index > 0);
    extensions->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, so the test emits it after setting the
    // index by hand.
    emit extensions->activated(index);
    // Only the 09:00 call is on extension 102: 20000 units gives 2.00.
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("2.00"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("CmdSee"))->isEnabled());
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("CmdPrint"))->isEnabled());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("CmdSeeDetail"))->isEnabled());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("CmdPrintDetail"))->isEnabled());
    // The chosen extension is marked with a light yellow base colour.
    QCOMPARE(extensions->palette().color(QPalette::Base), QColor(255, 255, 192));

    // A prefix list with a trailing comma is one prefix.
    extensions->setCurrentIndex(0);
    // Index 0 is the empty entry, which drops the extension filter again.
    emit extensions->activated(0);
    // "063," is read as the single prefix 063; of the two listed calls only 0631234567 starts with
    // it.
    w->findChild<QLineEdit *>(QStringLiteral("TxtBiraniBroj"))->setText(QStringLiteral("063,"));
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label5"))->text(), QStringLiteral("1"));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("CmdSee"))->isEnabled());
}

// An impossible date colours the field and leaves the grid on the last valid period.
void FrmIzvestajTest::invalidDateIsMarkedAndNothingRefreshes()
{
    auto w = open();
    QLineEdit *from = w->period()->datumOdField();
    // 31 February does not exist, so the period becomes invalid.
    w->period()->setDatumOd(QStringLiteral("31.02.2024"));
    QCOMPARE(from->palette().color(QPalette::Base), PeriodFrame::invalidColour());
    QCOMPARE(w->grid()->model()->rowCount(), 2); // the list of the last valid period stays
    // Both listed calls are dated today, so a start date of today still lists the same two rows.
    w->period()->setDatumOd(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(w->grid()->model()->rowCount(), 2);
}

void FrmIzvestajTest::printedReportHoldsTitleRowAndTotal()
{
    // pdfText reads the file back through the pdftotext tool, so the slot fails early when that
    // tool is missing.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    auto w = open();
    const QString pdf = m_home->path(QStringLiteral("detail.pdf"));
    // print returns an empty string on success; true selects the detailed report.
    QCOMPARE(w->print(true, ReportDestination::Pdf, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Od ") + w->period()->datumOd()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("0631234567")), qPrintable(text));
    // The printed report marks calls on every line, registered or not.
    QVERIFY2(text.contains(QStringLiteral("0639999999")), qPrintable(text));
    // 8.25 is the sum of all three calls, line '07' included: 12500 + 20000 + 50000 = 82500 units.
    QVERIFY2(text.contains(QStringLiteral("8.25")), qPrintable(text));
}

// Deleting the template makes print fail with a message box; the window must still filter
// afterwards.
void FrmIzvestajTest::missingTemplateIsAMessageAndTheWindowGoesOn()
{
    auto w = open();
    QVERIFY(QFile::remove(templatePath(m_home->folder(), QStringLiteral("log1.rpt"))));
    QString boxText;
    // A zero-delay timer fires inside the message box's own event loop, so it can read the box's
    // text and accept it, letting print return.
    QTimer::singleShot(0, this, [&boxText] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    const QString error = w->print(false, ReportDestination::Preview);
    QVERIFY(!error.isEmpty());
    QVERIFY2(boxText.contains(QStringLiteral("log1.rpt")), qPrintable(boxText));
    // The window still works.
    w->findChild<QLineEdit *>(QStringLiteral("TxtOsimBroja"))->setText(QStringLiteral("0631234567"));
    QCOMPARE(w->grid()->model()->rowCount(), 1);
}

// With an invalid period shown, printing, previewing and the detail button each show a single
// message and create no file.
void FrmIzvestajTest::anImpossiblePeriodIsNeitherPrintedNorPreviewed()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    auto w = open();
    // Showing the window lets the button click below go through the same path a user would take.
    w->show();
    // The grid keeps the calls of the last valid period...
    w->period()->setDatumOd(QStringLiteral("31.02.2026"));
    QCOMPARE(w->grid()->model()->rowCount(), 2);
    // ...but nothing acts on that period in place of the one shown.
    const QString pdf = m_home->path(QStringLiteral("invalid.pdf"));
    // false and true cover both the summary and the detailed report.
    for (bool detail : {false, true}) {
        // A new catcher is made on each pass, so each count of 1 belongs to one print call only.
        testing::MessageBoxCatcher boxes;
        const QString error = w->print(detail, ReportDestination::Pdf, pdf);
        QVERIFY(!error.isEmpty());
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts.first(), w->period()->invalidMessage());
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("31.02.2026")), qPrintable(boxes.texts.first()));
        // The failed print must not leave a PDF behind; the loop relies on this, because both
        // passes use the same path.
        QVERIFY(!QFile::exists(pdf));
    }
    // The buttons go the same way.
    {
        testing::MessageBoxCatcher boxes;
        // Clicking the detail button, enabled with no extension chosen, must also stop at the
        // invalid period with exactly one message.
        w->findChild<QPushButton *>(QStringLiteral("CmdSeeDetail"))->click();
        QCOMPARE(boxes.texts.size(), 1);
    }
    // A valid period prints again.
    w->period()->setDatumOd(QStringLiteral("01.01.") + QString::number(QDate::currentDate().year()));
    QCOMPARE(w->print(true, ReportDestination::Pdf, pdf), QString());
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("0631234567")), qPrintable(pdfText(pdf)));
}

// QTEST_MAIN makes the QApplication that the widgets and the message boxes need.
QTEST_MAIN(FrmIzvestajTest)
#include "frmizvestaj_test.moc"
