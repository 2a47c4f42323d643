// The line and extension occupancy windows over a real encrypted database:
// they open on this year with the calls of today up to its last second, show
// the rows and the totals under the grid, and print a PDF that pdftotext
// reads back.
#include "gui/reports/occupancywindow.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "gui/reports/periodframe.h"

#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

// Passphrase for the encrypted test database. createDatabase, every Connection::open and both
// window factories are given this same value, so the windows read the rows that init writes.
const QString Key = QStringLiteral("test-key");

// Builds a Datum value for today's date at midnight plus the given seconds, in the yyyy-MM-dd
// HH:mm:ss form written to Log and Incoming. For example, 9 * 3600 gives today at 09:00:00 and
// 86399 gives 23:59:59. QTime::addSecs wraps past midnight, so the date part always stays today.
QString today(int secondsAfterMidnight)
{
    return QDateTime(QDate::currentDate(), QTime(0, 0).addSecs(secondsAfterMidnight))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class OccupancyWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls init before every test function and every data row, so each row starts from a new
    // site and a new database.
    void init();
    void cleanup();
    void windowsOpenOnThisYearWithRowsAndTotals_data();
    void windowsOpenOnThisYearWithRowsAndTotals();
    void printedReportHoldsRowsPeriodAndTotals_data();
    void printedReportHoldsRowsPeriodAndTotals();

private:
    // Inserts one call row into the named table. The table name is spliced into the SQL text, and
    // the four values are bound.
    void add(const char *table, const QString &datum, const char *co, const char *lokal, const char *trajanje);
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }

    // Owns the temporary site. cleanup resets it after each row, so nothing carries over between
    // rows.
    std::unique_ptr<test::TestSite> m_home;
};

void OccupancyWindowsTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    // Keeps error boxes from opening and blocking the unattended run.
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('01', '0115550001')"));
    // The last seconds of today count: the period covers the whole last day.
    add("Log", today(23 * 3600 + 59 * 60 + 59), "01", "101", "01:00'00");
    // Together with the 01:00'00 call, this gives an outgoing total of 25 hours. That is shown as
    // "1 Dan 01:00'00", over 2 calls.
    add("Log", today(9 * 3600), "01", "102", "24:00'00");
    add("Incoming", today(10 * 3600), "02", "103", "00:00'30");
}

void OccupancyWindowsTest::cleanup()
{
    m_home.reset();
}

void OccupancyWindowsTest::add(const char *table, const QString &datum, const char *co, const char *lokal,
                               const char *trajanje)
{
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.prepare(
            QStringLiteral("INSERT INTO %1 (Datum, CO, Lokal, Trajanje) VALUES (?, ?, ?, ?)").arg(QLatin1String(table)))
        .bind(1, datum)
        .bind(2, QString::fromLatin1(co))
        .bind(3, QString::fromLatin1(lokal))
        .bind(4, QString::fromLatin1(trajanje))
        .run();
}

void OccupancyWindowsTest::windowsOpenOnThisYearWithRowsAndTotals_data()
{
    QTest::addColumn<bool>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("keys");
    // The expected keys in grid order. Lines come from both tables (01 outgoing, 02 incoming), and
    // extensions 101 to 103 likewise.
    QTest::newRow("lines") << true << "FrmIntervalCOLine"
                           << "Zauzetost Telefonskih linija" << QStringList{"01 (0115550001)", "02"};
    QTest::newRow("extensions") << false << "FrmIntervalBusy"
                                << "Extension busy" << QStringList{"101", "102", "103"};
}

void OccupancyWindowsTest::windowsOpenOnThisYearWithRowsAndTotals()
{
    QFETCH(bool, line);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, keys);
    // The factory picks the window kind. The unique_ptr owns the window and destroys it at the end
    // of the row.
    std::unique_ptr<OccupancyWindow> w(line ? makeFrmIntervalCOLine(m_home->site(), dbPath(), Key)
                                            : makeFrmIntervalBusy(m_home->site(), dbPath(), Key));
    w->show();
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), caption);
    // The default period runs from 1 January of the current year to today, both in dd.MM.yyyy
    // form.
    QCOMPARE(w->period()->datumOd(), QStringLiteral("01.01.") + QString::number(QDate::currentDate().year()));
    QCOMPARE(w->period()->datumDo(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    for (const char *control : {"Command1", "CmdDanas", "CmdPrint", "CmdSee"})
        QVERIFY2(w->findChild<QPushButton *>(QString::fromLatin1(control)), control);
    // The progress bar is hidden again once the first load has finished.
    QVERIFY(w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isHidden());

    QAbstractItemModel *grid = w->grid()->model();
    QCOMPARE(grid->rowCount(), keys.size());
    for (int r = 0; r < keys.size(); ++r)
        QCOMPARE(grid->index(r, OccupancyModel::Key).data().toString(), keys[r]);
    // The raw-seconds columns stay in the model for sums, but the grid hides them.
    QVERIFY(w->grid()->isColumnHidden(OccupancyModel::OutSeconds));
    QVERIFY(w->grid()->isColumnHidden(OccupancyModel::InSeconds));
    // Outgoing time and count, incoming time and count, then their sum: 25 h plus 30 s gives "1
    // Dan 01:00'30". The label order must match the names below.
    const QStringList totals = {"1 Dan 01:00'00", "2", "00:00'30", "1", "1 Dan 01:00'30"};
    const QList<QLabel *> labels = w->totalLabels();
    const char *names[] = {"LblVremeOut", "LblCountOut", "LblVremeIn", "LblCountIn", "LblVremeInOut"};
    for (int i = 0; i < totals.size(); ++i) {
        QCOMPARE(labels[i]->objectName(), QString::fromLatin1(names[i]));
        QCOMPARE(labels[i]->text(), totals[i]);
    }

    // A period without calls: no rows, zero totals.
    w->period()->setPeriod(QStringLiteral("01.01.2001"), QStringLiteral("31.01.2001"));
    // Refreshing for a period with no calls empties the grid, and the totals fall back to zero.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(labels[0]->text(), QStringLiteral("00:00'00"));
    QCOMPARE(labels[1]->text(), QStringLiteral("0"));
    // "Danas" covers today to its last second.
    w->findChild<QPushButton *>(QStringLiteral("CmdDanas"))->click();
    QCOMPARE(grid->rowCount(), keys.size());
    // The count is 2 again only if the 23:59:59 call falls inside today's period.
    QCOMPARE(labels[1]->text(), QStringLiteral("2"));
}

void OccupancyWindowsTest::printedReportHoldsRowsPeriodAndTotals_data()
{
    QTest::addColumn<bool>("line");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("key");
    // The printed heading differs from the window caption; here only the Zauzetost heading wording
    // is checked.
    QTest::newRow("lines") << true << "Zauzetost telefonskih linija"
                           << "01 (0115550001)";
    QTest::newRow("extensions") << false << "Zauzetost lokala"
                                << "103";
}

void OccupancyWindowsTest::printedReportHoldsRowsPeriodAndTotals()
{
    QFETCH(bool, line);
    QFETCH(QString, heading);
    QFETCH(QString, key);
    // Fails rather than skips when pdftotext is not on the PATH.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    std::unique_ptr<OccupancyWindow> w(line ? makeFrmIntervalCOLine(m_home->site(), dbPath(), Key)
                                            : makeFrmIntervalBusy(m_home->site(), dbPath(), Key));
    const QString pdf = m_home->path(QStringLiteral("occupancy.pdf"));
    // print returns an empty string on success and an error text otherwise.
    QCOMPARE(w->print(ReportDestination::Pdf, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(heading), qPrintable(text));
    QVERIFY2(text.contains(key), qPrintable(text));
    // The period line is written with no space after "Period:", followed by from and to joined by
    // " - ".
    QVERIFY2(text.contains(QStringLiteral("Period:") + w->period()->datumOd() + QStringLiteral(" - ") +
                           w->period()->datumDo()),
             qPrintable(text));
    // The grand total of outgoing plus incoming, the same value as the LblVremeInOut label.
    QVERIFY2(text.contains(QStringLiteral("1 Dan 01:00'30")), qPrintable(text));
}

QTEST_MAIN(OccupancyWindowsTest)
#include "occupancywindows_test.moc"
