// The incoming call report over a real encrypted database: answered and
// missed calls by the configured rule, a time-of-day period, the hour
// steps, the call-back list of callers whose last call was missed, and the
// printed report read back with pdftotext.
#include "gui/reports/frmizvestajdolazni.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/listreport.h"
#include "gui/reports/periodframe.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

// The same key creates the database and opens the window on it.
const QString Key = QStringLiteral("test-key");

// Joins today's date with a "HH:mm:ss" time into a Datum value; for example "07:30:00" becomes
// "<today> 07:30:00".
QString at(const char *time)
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

} // namespace

// Each slot gets a fresh site and database from init.
class FrmIzvestajDolazniTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answeredAndMissed_data();
    void answeredAndMissed();
    void timeOfDayNarrowsThePeriodAndShowsInTheTitle();
    void hourSteps();
    void callBackListsEachCallerWhoseLastCallWasMissed();
    void printedReportHoldsTheCalls();

private:
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }
    std::unique_ptr<FrmIzvestajDolazni> open();

    std::unique_ptr<test::TestSite> m_home;
};

// Seeds one line and six incoming calls from three callers on today's date; two are answered and
// four are missed.
void FrmIzvestajDolazniTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    // Line '01' is registered and every seeded call is on it.
    conn.exec(QStringLiteral("INSERT INTO Direktne (Linija, Broj) VALUES ('01', '0115550001')"));
    // Rows are listed by caller, not by time: B's missed call at 15:00 is later than its answered
    // call at 10:00, and C's last call is 23:59:30. A Transfer of "NA" marks the missed calls in
    // this data.
    const struct
    {
        const char *time, *broj, *transfer;
    } calls[] = {
        {"07:30:00", "0631111111", "NA"},                                   // A: missed, then answered
        {"09:00:00", "0631111111", ""},   {"10:00:00", "0642222222", ""},   // B: answered, then missed
        {"15:00:00", "0642222222", "NA"}, {"12:00:00", "0113333333", "NA"}, // C: missed twice
        {"23:59:30", "0113333333", "NA"},
    };
    // Every call uses extension 101, line '01', one minute of talk and 5 rings; only the time,
    // number and transfer differ.
    for (const auto &c : calls) {
        conn.prepare(QStringLiteral("INSERT INTO Incoming (Datum, Lokal, CO, Broj, Trajanje, Ring, Transfer) "
                                    "VALUES (?, '101', '01', ?, '00:01:00', '5', ?)"))
            .bind(1, at(c.time))
            .bind(2, QString::fromLatin1(c.broj))
            .bind(3, QString::fromLatin1(c.transfer))
            .run();
    }
    // The setting is written during init, before any window is made in a slot.
    QVERIFY(
        settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("CustomPrintIncoming"), QStringLiteral("1")));
}

void FrmIzvestajDolazniTest::cleanup()
{
    m_home.reset();
}

// Unlike the outgoing report window, this one is made without a template folder.
std::unique_ptr<FrmIzvestajDolazni> FrmIzvestajDolazniTest::open()
{
    return std::make_unique<FrmIzvestajDolazni>(m_home->site(), dbPath(), Key);
}

// The rows follow from the seed: 2 answered plus 4 missed make 6, and none are listed when both
// boxes are cleared.
void FrmIzvestajDolazniTest::answeredAndMissed_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<int>("rows");
    QTest::newRow("both") << true << true << 6;
    QTest::newRow("answered only") << true << false << 2;
    QTest::newRow("missed only") << false << true << 4;
    QTest::newRow("neither") << false << false << 0;
}

// The count label must always match the model's row count.
void FrmIzvestajDolazniTest::answeredAndMissed()
{
    QFETCH(bool, answered);
    QFETCH(bool, missed);
    QFETCH(int, rows);
    auto w = open();
    QCOMPARE(w->objectName(), QStringLiteral("FrmIzvestajDolazni"));
    w->findChild<QCheckBox *>(QStringLiteral("CheckAnswered"))->setChecked(answered);
    w->findChild<QCheckBox *>(QStringLiteral("CheckReceived"))->setChecked(missed);
    QCOMPARE(w->model()->rowCount(), rows);
    QCOMPARE(w->countLabel()->text(), QString::number(rows));
}

// Narrows one day by time of day and checks both the rows and the title text.
void FrmIzvestajDolazniTest::timeOfDayNarrowsThePeriodAndShowsInTheTitle()
{
    auto w = open();
    w->findChild<QCheckBox *>(QStringLiteral("CheckReceived"))->setChecked(true);
    QCOMPARE(w->model()->rowCount(), 6);
    QVERIFY(!w->title().contains(QStringLiteral("00:00")));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    w->period()->setPeriod(today, today);
    w->vremeOd()->setText(QStringLiteral("08:00"));
    w->vremeDo()->setText(QStringLiteral("16:00"));
    // The range 08:00 to 16:00 drops 07:30:00 and 23:59:30.
    QCOMPARE(w->model()->rowCount(), 4); // 09:00, 10:00, 12:00, 15:00
    QCOMPARE(w->title(), QStringLiteral("Lokal: svi    Od %1 08:00  Do %1 16:00").arg(today));
    // The last minute counts to its end.
    w->vremeDo()->setText(QStringLiteral("23:59"));
    QCOMPARE(w->model()->rowCount(), 5);
    // "Danas" brings the whole day back.
    w->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    QCOMPARE(w->vremeOd()->text(), QStringLiteral("00:00"));
    QCOMPARE(w->model()->rowCount(), 6);
}

// Stepping wraps across midnight in both directions and keeps the minutes; 24:00 is still accepted
// as a time, 25:00 and a non-digit are not.
void FrmIzvestajDolazniTest::hourSteps()
{
    QCOMPARE(FrmIzvestajDolazni::stepHour(QStringLiteral("23:30"), 1), QStringLiteral("00:30"));
    QCOMPARE(FrmIzvestajDolazni::stepHour(QStringLiteral("00:15"), -1), QStringLiteral("23:15"));
    QVERIFY(FrmIzvestajDolazni::isValidTime(QStringLiteral("24:00")));
    QVERIFY(!FrmIzvestajDolazni::isValidTime(QStringLiteral("25:00")));
    QVERIFY(!FrmIzvestajDolazni::isValidTime(QStringLiteral("1_:00")));
    auto w = open();
    // The start time opens at 00:00, so one hour back wraps to 23:00.
    w->findChild<QAbstractButton *>(QStringLiteral("CmdPrevHourOd"))->click();
    QCOMPARE(w->vremeOd()->text(), QStringLiteral("23:00"));
}

// A's last call (09:00) was answered, so A is left out; B (last 15:00) and C (last 23:59:30) each
// appear once, although C missed twice.
void FrmIzvestajDolazniTest::callBackListsEachCallerWhoseLastCallWasMissed()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    auto w = open();
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("Command3")));
    const QString pdf = m_home->path(QStringLiteral("callback.pdf"));
    QCOMPARE(w->printCallBack(ReportDestination::Pdf, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(!text.contains(QStringLiteral("0631111111")), qPrintable(text)); // answered last
    QCOMPARE(text.count(QStringLiteral("0642222222")), 1);
    QCOMPARE(text.count(QStringLiteral("0113333333")), 1);
}

// Here print takes the destination first and the detail flag second, which is not the order used
// by the outgoing report.
void FrmIzvestajDolazniTest::printedReportHoldsTheCalls()
{
    auto w = open();
    w->findChild<QCheckBox *>(QStringLiteral("CheckAnswered"))->setChecked(false);
    w->findChild<QCheckBox *>(QStringLiteral("CheckReceived"))->setChecked(true);
    const QString pdf = m_home->path(QStringLiteral("missed.pdf"));
    QCOMPARE(w->print(ReportDestination::Pdf, false, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("0113333333")), qPrintable(text));
    // The missed call of A, not its answered one.
    QCOMPARE(text.count(QStringLiteral("0631111111")), 1);
    QVERIFY2(text.contains(QStringLiteral("Lokal: svi")), qPrintable(text));
}

QTEST_MAIN(FrmIzvestajDolazniTest)
#include "frmizvestajdolazni_test.moc"
