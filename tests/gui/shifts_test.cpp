// Closing the shift and the shift list over a real encrypted database:
// "No" changes nothing; "Yes" closes, resets the cabins' shift amounts,
// writes the shift report (read back with pdftotext, holding the shift's
// total) and asks for a new login unless Supervisor closed; "Zaključi
// Smenu" on the main window's cabin rows does all that, the login coming
// once the shift report's preview is closed; FrmSmena lists
// only shifts with paid calls, shows the chosen one's detail and prints it.
#include "core/desk/shiftmodels.h"
#include "core/desk/shifts.h"
#include "gui/desk/frmsmena.h"
#include "gui/desk/shiftclose.h"

#include "../core/support/testsite.h"
#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/operatorsession.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"
#include "gui/reports/reportpreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using velmora::test::pdfText;

namespace {

// The configured key, so the running program opens the same file.
const QString Key = db::CallDatabase::DefaultPassword;
// Start of the open shift that init inserts. Calls are dated from it (addCall puts them 15 minutes
// later), and the tests expect it back as "01.03.2024 u 08:00" in the question and as 08:00 in the
// report captions.
const QDateTime Opened(QDate(2024, 3, 1), QTime(8, 0));

} // namespace

// Each slot runs on its own temporary site and new database, because init and cleanup run around
// every slot.
class ShiftsTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds the site, then the database and the templates, then opens the connection. It leaves
    // exactly one open shift (zakljucena 0) starting at Opened, which the tests see as shift
    // number 1.
    void init();
    // Closes the connection to the file in the site folder before the site object is dropped.
    void cleanup();
    void answeringNoChangesNothing();
    void closeWritesTheReportAndAsksForANewLoginUnlessSupervisor();
    void cabinRowsButtonClosesTheShiftOfTheRunningProgram();
    void frmSmenaListsShiftsWithPaidCallsAndShowsTheDetail();

private:
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }
    // Adds a call on line '01', dated 15 minutes after Opened. The price is given in Money units:
    // the tests show 1234500 units as 123.45, so 10000 units make one whole. The smena column is
    // left out here, and closing a shift fills it in.
    void addCall(const char *extension, const char *room, qint64 priceUnits, int pulses, bool paid);
    // The rows of smena and the shift of every call, to compare before/after.
    QString snapshot();
    // Answers the next question box with `button` and keeps its text.
    void answerNextQuestion(QMessageBox::StandardButton button);
    ShiftCloseContext context(OperatorSession &session, const QString &pdf);

    // Owns the temporary folder that holds the database, the settings and the PDFs; it is replaced
    // in every init.
    std::unique_ptr<test::TestSite> m_home;
    db::Connection m_conn;
    // Text of the last box answered through answerNextQuestion. It stays empty if no question box
    // was open when the timer fired.
    QString m_question;
};

void ShiftsTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    // Errors are kept out of modal boxes, so none can stop the run or be taken by
    // answerNextQuestion instead of the shift question.
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    QVERIFY(reports::installDefaultTemplates(m_home->folder(), m_home->folder()).failed.isEmpty());
    QCOMPARE(m_conn.open(dbPath(), Key), db::OpenError::None);
    // The inserted row leaves brsmena unset, yet the close question reports it as shift number 1.
    m_conn.prepare(QStringLiteral("INSERT INTO smena (datum1, zakljucena) VALUES (?, 0)")).bind(1, Opened).run();
    // Cleared so a question answered in an earlier slot cannot satisfy this slot's checks.
    m_question.clear();
}

void ShiftsTest::cleanup()
{
    m_conn.close();
    m_home.reset();
}

void ShiftsTest::addCall(const char *extension, const char *room, qint64 priceUnits, int pulses, bool paid)
{
    m_conn
        .prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Cena, Impuls, naplaceno) "
                                "VALUES (?, ?, ?, '01', '0631234567', '00:02:00', ?, ?, ?)"))
        .bind(1, Opened.addSecs(900))
        .bind(2, QString::fromLatin1(extension))
        .bind(3, QString::fromLatin1(room))
        .bind(4, Money::fromUnits(priceUnits))
        .bind(5, QString::number(pulses))
        .bindBool(6, paid)
        .run();
}

// Each smena row becomes one line of its five fields, and each call becomes a line with its ID,
// shift and whether its ID appears in LogStampa. Equal strings before and after mean none of these
// was written.
QString ShiftsTest::snapshot()
{
    QStringList parts;
    db::Statement shifts = m_conn.prepare(
        QStringLiteral("SELECT brsmena, datum1, datum2, \"user\", zakljucena FROM smena ORDER BY rowid"));
    while (shifts.next())
        parts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(shifts.text(0), shifts.text(1), shifts.text(2), shifts.text(3), shifts.text(4));
    db::Statement calls = m_conn.prepare(QStringLiteral(
        "SELECT ID, smena, CASE WHEN ID IN (SELECT ID FROM LogStampa) THEN 1 ELSE 0 END FROM Log ORDER BY ID"));
    while (calls.next())
        parts << QStringLiteral("call %1 smena %2 stampa %3").arg(calls.text(0), calls.text(1), calls.text(2));
    return parts.join(u'\n');
}

// The zero timer fires only once the event loop runs, which happens inside the box's own exec. So
// this must be called before the call that opens the box. If no QMessageBox is the active modal
// widget at that moment, nothing is clicked.
void ShiftsTest::answerNextQuestion(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, this, [this, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        m_question = box->text();
        box->button(button)->click();
    });
}

// Both folders point at the site folder, which holds the templates installed in init. The
// destination and PDF file are set in the braced list and then again by name.
ShiftCloseContext ShiftsTest::context(OperatorSession &session, const QString &pdf)
{
    ShiftCloseContext c{
        m_conn, session, dbPath(), Key, m_home->folder(), m_home->folder(), {}, reports::ReportDestination::Pdf, pdf};
    c.destination = reports::ReportDestination::Pdf;
    c.pdfFile = pdf;
    return c;
}

void ShiftsTest::answeringNoChangesNothing()
{
    // One paid call and one unpaid call, so refusing must leave both the shift rows and both
    // calls' shift and LogStampa state untouched.
    addCall("101", "12", 1234500, 3, true);
    addCall("102", "14", 500000, 1, false);
    const QString before = snapshot();
    OperatorSession session;
    session.set(QStringLiteral("Ana"), 1);
    int resets = 0;
    const QString pdf = m_home->path(QStringLiteral("smena.pdf"));
    ShiftCloseContext c = context(session, pdf);
    // Counts how often closeShift asks for the cabins' shift amounts to be reset. Answering No
    // must leave it at zero.
    c.resetCabinShiftAmounts = [&resets] { ++resets; };

    QWidget window;
    // Queued before closeShift, because closeShift blocks in the question box until it is
    // answered.
    answerNextQuestion(QMessageBox::No);
    const ShiftCloseOutcome outcome = closeShift(c, &window);
    // The text is compared whole, including the CRLF pairs and the tab before the question.
    QCOMPARE(
        m_question,
        QStringLiteral("Zaključuje se smena broj 1 zapoceta 01.03.2024 u 08:00\r\n\r\n\tDa li zelite da nastavite"));
    QVERIFY(!outcome.closed);
    QCOMPARE(snapshot(), before);
    QCOMPARE(resets, 0);
    QCOMPARE(session.name(), QStringLiteral("Ana"));
    QVERIFY(!QFile::exists(pdf));
}

void ShiftsTest::closeWritesTheReportAndAsksForANewLoginUnlessSupervisor()
{
    // Both cases share one database. After Ana's close a new shift is open, so Supervisor's close
    // is number 2, and its report holds only the calls added in its own pass.
    const struct
    {
        const char *operatorName;
        qint64 priceUnits;
        const char *total;
        bool keepsLogin;
    } cases[] = {
        {"Ana", 12345000, "1,234.50", false},
        {"Supervisor", 7770000, "777.00", true},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.operatorName);
        // The two paid calls always sum to priceUnits exactly. For example, 12345000 splits as
        // 6172500 + 6172500, which shows as 1,234.50; 7770000 splits as 3885000 + 3885000, which
        // shows as 777.00.
        addCall("101", "12", c.priceUnits / 2, 2, true);
        addCall("102", "14", c.priceUnits - c.priceUnits / 2, 1, true);
        // 990000 units would add 99.00. It stays out of the total, and its extension 103 must not
        // appear in the PDF text.
        addCall("103", "15", 990000, 1, false); // unpaid: not in this shift's report
        OperatorSession session;
        session.set(name, 9);
        // A logout emits changed once. Supervisor keeps the login, so that case expects no signal.
        QSignalSpy changed(&session, &OperatorSession::changed);
        int resets = 0;
        const QString pdf = m_home->path(name + QStringLiteral(".pdf"));
        ShiftCloseContext context = this->context(session, pdf);
        context.resetCabinShiftAmounts = [&resets] { ++resets; };

        QWidget window;
        answerNextQuestion(QMessageBox::Yes);
        const ShiftCloseOutcome outcome = closeShift(context, &window);
        QVERIFY2(outcome.closed, c.operatorName);
        QCOMPARE(outcome.number, ++number);
        QCOMPARE(outcome.reportError, QString());
        QCOMPARE(resets, 1);
        QCOMPARE(session.loggedIn(), c.keepsLogin);
        QCOMPARE(changed.count(), c.keepsLogin ? 0 : 1);

        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Izveštaj o smeni")), qPrintable(text));
        // simplified() collapses the layout's spacing, so "Recepcioner" and the name match as
        // single-spaced words.
        QVERIFY2(text.simplified().contains(QStringLiteral("Recepcioner ") + name), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLatin1(c.total)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("103")), qPrintable(text));
    }
}

// Runs the whole program over the test site. It needs a column layout, a tariff, a direct line and
// one cabin so that startUp reaches Running. The cabin row's amount must show the open shift's
// paid call.
void ShiftsTest::cabinRowsButtonClosesTheShiftOfTheRunningProgram()
{
    // A layout, a zone and a line, so start-up runs through; one cabin with
    // a paid call of the open shift.
    const char *columns[][2] = {{"Datum1", "1"},     {"Datum2", "8"},     {"Vreme1", "10"},   {"Vreme2", "16"},
                                {"Lokal1", "18"},    {"Lokal2", "22"},    {"CO1", "24"},      {"CO2", "25"},
                                {"Broj1", "27"},     {"Broj2", "51"},     {"Ring1", "53"},    {"Ring2", "56"},
                                {"Trajanje1", "58"}, {"Trajanje2", "65"}, {"AccCode1", "67"}, {"AccCode2", "76"},
                                {"Transfer1", "78"}, {"Transfer2", "80"}, {"Impuls1", "0"},   {"Impuls2", "0"}};
    // Every column bound is written to the Centrala section before start-up reads the settings. A
    // failed write stops the test.
    for (const auto &c : columns)
        QVERIFY(
            settings().SetIniValue(QStringLiteral("Centrala"), QString::fromLatin1(c[0]), QString::fromLatin1(c[1])));
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0")));
    m_conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
    m_conn.exec(
        QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)"));
    // Cabin 1300 with zero prices. The Log row below is tied to it by Lokal and Govornica 1.
    m_conn.exec(QStringLiteral("INSERT INTO Govornice (Lokal, CenaImp, CenaPrvogimpulsa) VALUES ('1300', 0, 0)"));
    // A paid cabin call dated 10 minutes after Opened, priced 12 whole. That is why the first
    // cabin row shows 12.00 before the close and 0.00 after it.
    m_conn
        .prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Cena, Impuls, Govornica, naplaceno) "
                                "VALUES (?, '1300', ?, '4', 1, 1)"))
        .bind(1, Opened.addSecs(600))
        .bind(2, Money::fromWhole(12))
        .run();

    Application app(m_home->site());
    // The Application has its own run context, so error boxes are turned off there too.
    app.context().ShowErrorBoxes = false;
    // Each object takes the ones before it by reference, which fixes this construction order.
    NetworkInput net(app);
    ApplicationDeskHost host(app, net);
    FrmMain w(host);
    bindMainWindow(app, net, w);
    QCOMPARE(app.startUp(), Application::StartResult::Running);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *shiftAmount = w.findChild<QLabel *>(QStringLiteral("Label2_0"));
    QVERIFY(shiftAmount);
    QCOMPARE(shiftAmount->text(), QStringLiteral("12.00"));
    // Logged in only after start-up, so the close has an operator whose name goes into the preview
    // title and whose login it ends.
    app.operatorSession().set(QStringLiteral("Ana"), 1);

    // Queued before the click, because the button's handler blocks in the question box.
    answerNextQuestion(QMessageBox::Yes);
    w.findChild<QPushButton *>(QStringLiteral("CmdResetSmena"))->click();
    QVERIFY2(m_question.startsWith(QStringLiteral("Zaključuje se smena broj 1 zapoceta 01.03.2024 u 08:00")),
             qPrintable(m_question));
    // After the close, the cabin call carries shift 1, the shift that was open.
    db::Statement shift = m_conn.prepare(QStringLiteral("SELECT smena FROM Log WHERE Lokal = '1300'"));
    QVERIFY(shift.next());
    QCOMPARE(shift.text(0), QStringLiteral("1"));
    QCOMPARE(shiftAmount->text(), QStringLiteral("0.00"));
    // Kept as a QPointer, so the preview's deletion after close can be observed as null.
    QPointer<reports::ReportPreview> preview = w.findChild<reports::ReportPreview *>();
    QVERIFY(preview && preview->isVisible());
    QVERIFY2(preview->windowTitle().startsWith(QStringLiteral("Recepcioner Ana   Trajanje Smene: 01.03.2024 08:00 - ")),
             qPrintable(preview->windowTitle()));
    // The report is Ana's to read and print: no login over it, however
    // often the status is refreshed.
    const auto logins = [&w] { return w.findChildren<QDialog *>(QStringLiteral("frmLogin")); };
    // Three refreshes, each followed by event processing, give any queued login dialog a chance to
    // appear while the preview is still open.
    for (int i = 0; i < 3; ++i) {
        w.refreshStatus();
        QCoreApplication::processEvents();
    }
    QVERIFY(logins().isEmpty());
    QCOMPARE(app.operatorSession().name(), QStringLiteral("Ana"));
    QVERIFY(preview->isVisible());

    // Closed, it hands the desk over: the next refresh asks for a login.
    preview->close();
    // Waits with the event loop running until the preview object is gone. Only then is the
    // operator logged out.
    QTRY_VERIFY(preview.isNull());
    QVERIFY(!app.operatorSession().loggedIn());
    w.refreshStatus();
    // Exactly one login dialog, named frmLogin, must appear after the refresh.
    QTRY_COMPARE(logins().size(), 1);
    QVERIFY(logins().first()->isVisible());
    app.shutDown(0);
}

void ShiftsTest::frmSmenaListsShiftsWithPaidCallsAndShowsTheDetail()
{
    // Closes shifts straight through Shifts, without the window. Each closeAs finds the shift left
    // open by the one before it.
    Shifts shifts(m_conn);
    const auto closeAs = [&](const QString &user, const QDateTime &now) {
        const std::optional<OpenShift> open = shifts.openShift();
        QVERIFY(open);
        QVERIFY(shifts.close(*open, user, now));
    };
    addCall("101", "12", 1234500, 3, true);
    addCall("101", "12", 100000, 1, true);
    // Shift 1 (Ana) ends at 16:00 with 1234500 + 100000 units. That shows as 133.45 over 3 + 1 = 4
    // pulses, in one detail row for extension 101 and room 12.
    closeAs(QStringLiteral("Ana"), Opened.addSecs(8 * 3600));
    closeAs(QStringLiteral("Bojan"), Opened.addSecs(9 * 3600)); // no paid calls: not listed
    addCall("102", "14", 500000, 2, true);
    addCall("105", "20", 250000, 1, true);
    // Shift 3 starts at 17:00, Bojan's close time, and ends at Opened plus 20 hours, 02.03.2024
    // 04:00. Its calls are dated 08:15, before that start, yet they are counted in it: 500000 +
    // 250000 units show as 75.00 over 3 pulses.
    closeAs(QStringLiteral("Ceca"), Opened.addSecs(20 * 3600));

    // Made on the heap and watched through a QPointer, because clicking Kraj deletes it. The stack
    // window below turns that deletion off.
    auto *window = new FrmSmena(m_home->site(), dbPath(), Key, m_home->folder());
    QPointer<FrmSmena> guard(window);
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("Smena"));
    for (const char *name : {"GridSmena", "GridDetalj", "Label1", "Label2", "Label3", "CmdSee", "CmdPrint", "Kraj"})
        QVERIFY2(window->findChild<QWidget *>(QString::fromLatin1(name)), name);
    auto *list = window->findChild<QTableView *>(QStringLiteral("GridSmena"));
    auto *detail = window->findChild<QTableView *>(QStringLiteral("GridDetalj"));
    const auto cell = [](QTableView *grid, int row, int column) {
        return grid->model()->index(row, column).data().toString();
    };
    const auto label = [window](const char *name) {
        return window->findChild<QLabel *>(QString::fromLatin1(name))->text();
    };

    // Two rows, with the newest shift first. Bojan's shift has no paid calls and is left out.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(cell(list, 0, ShiftListModel::Number), QStringLiteral("3"));
    QCOMPARE(cell(list, 0, ShiftListModel::User), QStringLiteral("Ceca"));
    QCOMPARE(cell(list, 0, ShiftListModel::Start), QStringLiteral("01.03.2024 17:00"));
    QCOMPARE(cell(list, 0, ShiftListModel::End), QStringLiteral("02.03.2024 04:00"));
    QCOMPARE(cell(list, 0, ShiftListModel::Price), QStringLiteral("75.00"));
    QCOMPARE(cell(list, 0, ShiftListModel::Pulses), QStringLiteral("3"));
    QCOMPARE(cell(list, 1, ShiftListModel::Number), QStringLiteral("1"));
    QCOMPARE(cell(list, 1, ShiftListModel::Price), QStringLiteral("133.45"));

    // The first shift is shown at opening.
    QCOMPARE(label("Label1"), QStringLiteral("Ceca Smena broj 3"));
    QCOMPARE(label("Label2"), QStringLiteral("Od  01.03.2024 17:00"));
    QCOMPARE(label("Label3"), QStringLiteral("Do  02.03.2024 04:00"));
    QCOMPARE(detail->model()->rowCount(), 2);
    QCOMPARE(cell(detail, 0, ShiftDetailModel::Extension), QStringLiteral("102"));
    QCOMPARE(cell(detail, 1, ShiftDetailModel::Room), QStringLiteral("20"));

    // Choosing the second row alone updates the labels and the detail grid.
    list->setCurrentIndex(list->model()->index(1, 0));
    QCOMPARE(label("Label1"), QStringLiteral("Ana Smena broj 1"));
    QCOMPARE(detail->model()->rowCount(), 1);
    QCOMPARE(cell(detail, 0, ShiftDetailModel::Room), QStringLiteral("12"));
    QCOMPARE(cell(detail, 0, ShiftDetailModel::Price), QStringLiteral("133.45"));
    QCOMPARE(cell(detail, 0, ShiftDetailModel::Pulses), QStringLiteral("4"));

    // Printed again: the chosen shift's calls and total.
    const QString pdf = m_home->path(QStringLiteral("again.pdf"));
    // An empty string is the success result of print.
    QCOMPARE(window->print(reports::ReportDestination::Pdf, pdf), QString());
    const QString text = pdfText(pdf);
    QVERIFY2(text.simplified().contains(QStringLiteral("Recepcioner Ana Trajanje Smene: 01.03.2024 08:00 - "
                                                       "01.03.2024 16:00")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("133.45")), qPrintable(text));
    // Extension 105 belongs to shift 3, so it must not appear in shift 1's report.
    QVERIFY2(!text.contains(QStringLiteral("105")), qPrintable(text));

    window->findChild<QPushButton *>(QStringLiteral("Kraj"))->click();
    QTRY_VERIFY(guard.isNull());

    // Earlier data: the caption says so; an empty list shows and prints nothing.
    m_conn.exec(QStringLiteral("UPDATE Log SET naplaceno = 0"));
    // Set before the window is built, which adds the "[Rezervna kopija]" suffix to the title.
    m_home->run().EarlierData = true;
    FrmSmena empty(m_home->site(), dbPath(), Key, m_home->folder());
    empty.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(empty.windowTitle(), QStringLiteral("Smena  [Rezervna kopija]"));
    QCOMPARE(empty.shifts()->rowCount(), 0);
    QCOMPARE(empty.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QString());
    const QString none = m_home->path(QStringLiteral("none.pdf"));
    // With no shift chosen, print still returns an empty string but creates no file.
    QCOMPARE(empty.print(reports::ReportDestination::Pdf, none), QString());
    QVERIFY(!QFile::exists(none));
}

QTEST_MAIN(ShiftsTest)
#include "shifts_test.moc"
