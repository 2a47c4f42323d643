// The internal call and exchange message reports over a real encrypted
// database: the period and the choice lists narrow the rows, the last day
// counts to its end, messages of one day come latest first, the row limit
// cuts the grid but not the count, outside hotel mode the room columns and
// lists are hidden, and each prints a PDF that pdftotext reads back.
#include "gui/reports/listreports.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/listreport.h"
#include "gui/reports/listreportwindow.h"
#include "gui/reports/periodframe.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

// Every database of these tests is created and opened with this key: createDatabase in init and
// each Connection in exec must use the same one.
const QString Key = QStringLiteral("test-key");

// Builds a stored timestamp relative to the day the test runs, so each row stays inside or outside
// the report period on any date; day(3, "10:00:00") gives the date three days back as yyyy-MM-dd
// followed by 10:00:00.
QString day(int daysAgo, const char *time)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// The same date as the period frame, the grid and the title show it; shown(90) is the first day of
// the default period.
QString shown(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class ListReportsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void internalCallsFilteredByThePeriodAndTheLists();
    void rowLimitCutsTheGridButNotTheCount();
    void messagesOfADayComeLatestFirst();
    void eachPrintsItsReport();

private:
    void exec(const QString &sql, const QVariantList &values);
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }

    std::unique_ptr<test::TestSite> m_home;
};

// Each test gets a new site and a new database. Error boxes are turned off so a failure cannot
// stop the run on a dialog. Of the three internal calls, one is in the last minute of today, one
// is three days old and one is 120 days old. The three exchange messages are two from yesterday
// and one from today.
void ListReportsTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    const QString internal = QStringLiteral(
        "INSERT INTO InternalCall (Datum, Lokal, Soba, Destination, DestSoba, Trajanje) VALUES (?, ?, '', ?, '', ?)");
    exec(internal, {day(0, "23:59:30"), "101", "205", "00:00:40"}); // the last minute of today
    exec(internal, {day(3, "10:00:00"), "102", "101", "00:01:10"});
    // At 120 days back this call lies outside the default 90-day period, so the grid opens with 2
    // of the 3 calls.
    exec(internal, {day(120, "10:00:00"), "101", "102", "00:02:00"}); // before the 90-day period
    const QString message =
        QStringLiteral("INSERT INTO PorukeSaCentrale (Datum, Vreme, Lokal, Poruka) VALUES (?, ?, ?, ?)");
    // The time "9:05" has no leading zero, so ordering by text would put it after "14:30"; the
    // test below expects the later time first.
    exec(message, {day(1, "00:00:00"), "9:05", "101", "Budjenje"});
    exec(message, {day(1, "00:00:00"), "14:30", "101", "Alarm"});
    exec(message, {day(0, "00:00:00"), "08:00", "102", "Poruka danas"});
}

void ListReportsTest::cleanup()
{
    // Drops the site, so the next init builds everything again from scratch.
    m_home.reset();
}

// Opens a fresh connection for each statement; if the open fails, QCOMPARE fails the test and
// returns before the insert.
void ListReportsTest::exec(const QString &sql, const QVariantList &values)
{
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    conn.prepare(sql).bindAll(values).run();
}

void ListReportsTest::internalCallsFilteredByThePeriodAndTheLists()
{
    std::unique_ptr<ListReportWindow> w(makeFrmInterni(m_home->site(), dbPath(), Key));
    QCOMPARE(w->objectName(), QStringLiteral("FrmInterni"));
    // The period opens on the stale-call days (90) up to today.
    QCOMPARE(w->period()->datumOd(), shown(90));
    QVERIFY(w->period()->todayButton()->isHidden());
    QCOMPARE(w->grid()->model()->rowCount(), 2);
    QCOMPARE(w->countLabel()->text(), QStringLiteral("2"));
    // Column 4 holds the called number, and 205 belongs to today's call, so the newest call comes
    // first.
    QCOMPARE(w->grid()->model()->index(0, 4).data().toString(), QStringLiteral("205")); // today's call first
    QVERIFY(w->grid()->isColumnHidden(3));                                              // no hotel
    QVERIFY(w->findChild<QComboBox *>(QStringLiteral("CmbSoba"))->isHidden());

    auto *called = w->findChild<QComboBox *>(QStringLiteral("CmbDestination"));
    const int index = called->findText(QStringLiteral("101"));
    QVERIFY(index > 0);
    called->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which the window reacts to, so the test emits it by
    // hand as a user's choice would.
    emit called->activated(index);
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    // Only the call from 102 three days ago went to 101; the 120-day-old call to 102 stays outside
    // the period.
    QCOMPARE(w->grid()->model()->index(0, 2).data().toString(), QStringLiteral("102"));
    // The title names the chosen number and both ends of the period.
    QCOMPARE(w->title(), QStringLiteral(" Birani Lokal: 101    Od %1  Do %2").arg(shown(90), shown(0)));

    // One day, today: up to its last minute.
    called->setCurrentIndex(0);
    w->period()->setPeriod(shown(0), shown(0));
    // The call at 23:59:30 today still counts, because the last day of the period runs to its end;
    // the three-day-old call drops out.
    QCOMPARE(w->grid()->model()->rowCount(), 1);
}

void ListReportsTest::rowLimitCutsTheGridButNotTheCount()
{
    // The row limit is read when the window is built, so it has to be set first.
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("MaksimumRedovaIzvestaj"),
                                   QStringLiteral("1")));
    std::unique_ptr<ListReportWindow> w(makeFrmInterni(m_home->site(), dbPath(), Key));
    // The label shows the full count of 2 and then how many rows the grid holds.
    QCOMPARE(w->countLabel()->text(), QStringLiteral("2   Prikazano: 1"));
    QCOMPARE(w->grid()->model()->rowCount(), 1);
    // No further fetch is possible, so the limit really cuts the rows instead of deferring them to
    // a lazy load.
    QVERIFY(!w->grid()->model()->canFetchMore(QModelIndex()));
}

void ListReportsTest::messagesOfADayComeLatestFirst()
{
    std::unique_ptr<ListReportWindow> w(makeFrmMassages(m_home->site(), dbPath(), Key));
    QCOMPARE(w->objectName(), QStringLiteral("FrmMassages"));
    QAbstractItemModel *m = w->grid()->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("Poruka danas"));
    QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("Alarm")); // 14:30 before 9:05
    QCOMPARE(m->index(2, 4).data().toString(), QStringLiteral("Budjenje"));
    // Column 1 shows the message's date in dd.MM.yyyy form.
    QCOMPARE(m->index(2, 1).data().toString(), shown(1));
    // Messages of the last day of the period are included.
    w->period()->setPeriod(shown(1), shown(1));
    // Yesterday's two messages are stored at 00:00:00 of that day and are kept; today's message
    // falls outside the period.
    QCOMPARE(m->rowCount(), 2);
}

void ListReportsTest::eachPrintsItsReport()
{
    // pdfText relies on the pdftotext program, so the test fails early with a clear reason when it
    // is absent.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    std::unique_ptr<ListReportWindow> interni(makeFrmInterni(m_home->site(), dbPath(), Key));
    const QString pdf = m_home->path(QStringLiteral("interni.pdf"));
    // An empty string from print means the PDF was written; the same path is used again for the
    // second report.
    QCOMPARE(interni->print(ReportDestination::Pdf, pdf), QString());
    QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("205")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Od ") + shown(90)), qPrintable(text));

    std::unique_ptr<ListReportWindow> messages(makeFrmMassages(m_home->site(), dbPath(), Key));
    QCOMPARE(messages->print(ReportDestination::Pdf, pdf), QString());
    text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Alarm")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Poruka danas")), qPrintable(text));
}

QTEST_MAIN(ListReportsTest)
#include "listreports_test.moc"
