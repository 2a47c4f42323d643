// The maintenance and setup windows over a real encrypted database and a
// running program: the deletion frame's protections, earlier data shown by
// the report windows with their caption and colour, the account code
// window, the data port's connection test against a TCP peer on 127.0.0.1
// while the dialog stays live, and the setup dialog's save and backup.
#include "gui/desk/framebrisanjepodataka.h"
#include "gui/desk/frmaccountcode.h"
#include "gui/desk/maintenancecommands.h"
#include "gui/foundation/dataport.h"
#include "gui/foundation/frmsetup.h"

#include "core/app/application.h"
#include "core/app/networkinput.h"
#include "core/db/calldatabase.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/desk/datamaintenance.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/dates.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "gui/foundation/frmmain.h"
#include "gui/foundation/mainwindowbinding.h"

#include "../core/support/testsite.h"
#include "gui/reports/periodframe.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// The key of every database in these tests: the scratch database, the backup taken from it, and
// the copy the setup dialog writes are all opened with it.
const QString Key = db::CallDatabase::DefaultPassword;
// Read once when the program starts; every call date below is an offset from it, so the 90-day
// limits are checked relative to the day the suite runs.
const QDate Today = QDate::currentDate();

// Looks a control up by object name anywhere under `parent` and returns nullptr when there is
// none; the warning puts the missing name in the test output.
template <typename W> W *child(QObject *parent, const char *name)
{
    // The name is Latin-1 because every caller passes a plain ASCII object name.
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("missing %s", name);
    return w;
}

} // namespace

// Each slot builds its own scratch site and call database in init and drops them in cleanup, so no
// case sees rows or settings left by another.
class DataMaintenanceWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function: a new site, a private config folder, the database created
    // with the key and opened on `m_conn`, and one Direktne row in place before the case starts.
    void init();
    // Runs after every test function, closing the test's connection before the scratch site is
    // destroyed.
    void cleanup();
    void deletionFrameKeepsRecentCallsAndAsksInHotelMode();
    void deletionFrameWithAnImpossibleDateShowsNoCountsAndDeletesNothing();
    void earlierDataSwitchesTheReportWindowsToTheBackup();
    void compactionAsksThenCompactsAndEndsTheProgram();
    void accountCodeNamesAreSavedFromTheWindow();
    void dataPortTestsTheConnectionWhileTheDialogStaysLive();
    void setupSavesTheSettingsAndBacksUpTheDatabase();
    void setupShowsTheStoredModel_data();
    void setupShowsTheStoredModel();

private:
    // The call database lives inside the scratch site, so it goes away with `m_home`.
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }
    // Adds one outgoing call at 10:00 of `day`, from local 101, lasting two minutes and priced at
    // 5 whole units; `charged` sets the naplaceno flag and `acc` the account code.
    void addCall(const QDate &day, bool charged, const char *acc = "");
    // Writes what start-up reads, so that Application::startUp reaches Running on this database.
    void prepareRunningProgram();
    // Returns -1 when the count query yields no row.
    qint64 count(const char *table);

    // Recreated in init for every case; resetting it in cleanup removes the folder.
    std::unique_ptr<test::TestSite> m_home;
    // The test's own connection; the compaction case closes it while the program holds the file
    // and opens it again afterwards.
    db::Connection m_conn;
};

void DataMaintenanceWindowsTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    // Settings written through settings() land under this folder, so each case starts from empty
    // configuration.
    qputenv("XDG_CONFIG_HOME", m_home->path(QStringLiteral("config")).toUtf8());
    // With error boxes off, a failure does not stop the run on a modal box.
    m_home->run().ShowErrorBoxes = false;
    m_home->run().DatabasePath = dbPath();
    QVERIFY(db::createDatabase(dbPath(), Key));
    // Every default report template must install into the site folder; a non-empty `failed` list
    // stops the case here.
    QVERIFY(reports::installDefaultTemplates(m_home->folder(), m_home->folder()).failed.isEmpty());
    // The database was just created with `Key`, so opening it with the same key must give no
    // error.
    QCOMPARE(m_conn.open(dbPath(), Key), db::OpenError::None);
    m_conn.exec(
        QStringLiteral("INSERT INTO Direktne (Linija, Broj, CenaImp, Start) VALUES ('01', '011555', 10000, 0)"));
}

void DataMaintenanceWindowsTest::cleanup()
{
    m_conn.close();
    m_home.reset();
}

void DataMaintenanceWindowsTest::addCall(const QDate &day, bool charged, const char *acc)
{
    // The bind indexes start at 1 and follow the four question marks: date as ISO text, price,
    // charged flag, account code.
    m_conn
        .prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Trajanje, Cena, naplaceno, AccCode) "
                                "VALUES (?, '101', '01', '0631234567', '00:02:00', ?, ?, ?)"))
        .bind(1, toIsoText(QDateTime(day, QTime(10, 0))))
        .bind(2, Money::fromWhole(5))
        .bindBool(3, charged)
        .bind(4, QString::fromLatin1(acc))
        .run();
}

void DataMaintenanceWindowsTest::prepareRunningProgram()
{
    // A layout and a zone, so start-up runs through without a question.
    const char *columns[][2] = {{"Datum1", "1"},  {"Datum2", "8"},  {"Vreme1", "10"},    {"Vreme2", "16"},
                                {"Lokal1", "18"}, {"Lokal2", "22"}, {"CO1", "24"},       {"CO2", "25"},
                                {"Broj1", "27"},  {"Broj2", "51"},  {"Trajanje1", "58"}, {"Trajanje2", "65"}};
    // Each pair goes into the Centrala section as name and value.
    for (const auto &c : columns)
        QVERIFY(
            settings().SetIniValue(QStringLiteral("Centrala"), QString::fromLatin1(c[0]), QString::fromLatin1(c[1])));
    // The tariff row is the zone the comment above asks for.
    m_conn.exec(QStringLiteral("INSERT INTO Tarif (IDTAR, naztar, SecPoImp) VALUES ('G1', 'Osnovna', 60)"));
    // ServerSerialPort is set to "0" before start-up reads it.
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("ServerSerialPort"), QStringLiteral("0")));
    // lokacija points start-up at this test's database rather than at a default location.
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("lokacija"), dbPath()));
}

qint64 DataMaintenanceWindowsTest::count(const char *table)
{
    // The table name is pasted into the SQL text; every caller passes a fixed literal.
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table));
    return q.next() ? q.integer(0) : -1;
}

// Calls at -200 (uncharged), -120 (charged) and -10 (uncharged) days and one incoming call at -150
// days; the frame's default date is 90 days back, so two calls and the incoming one lie before it.
void DataMaintenanceWindowsTest::deletionFrameKeepsRecentCallsAndAsksInHotelMode()
{
    // Hotel mode is the setting under which the frame asks before removing uncharged calls.
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("Hotel"), QStringLiteral("1")));
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("IncomingCalls"), QStringLiteral("1")));
    addCall(Today.addDays(-200), false);
    addCall(Today.addDays(-120), true);
    addCall(Today.addDays(-10), false);
    m_conn.prepare(QStringLiteral("INSERT INTO Incoming (Datum, Lokal) VALUES (?, '101')"))
        .bind(1, toIsoText(QDateTime(Today.addDays(-150), QTime(9, 0))))
        .run();

    FrameBrisanjePodataka frame(m_conn);
    QStringList asked;
    QStringList told;
    bool answer = false;
    // The asker records each question and returns `answer`, read at the moment of asking, so the
    // same frame can be answered No and then Yes.
    frame.setQuestionAsker([&](const QString &q) {
        asked << q;
        return answer;
    });
    frame.setMessenger([&](const QString &m) { told << m; });
    // Opening fills the date field and recounts the rows before that date.
    frame.open(Today);
    auto *date = child<QLineEdit>(&frame, "MaskEdBox1");
    // The default date is exactly 90 days before today, written as dd.MM.yyyy.
    QCOMPARE(date->text(), Today.addDays(-90).toString(QStringLiteral("dd.MM.yyyy")));
    // Log rows before Today-90: the -200 and -120 calls, 2 in all; the -10 call is newer.
    QCOMPARE(child<QLabel>(&frame, "Label1")->text(), QStringLiteral("Ukupno zapisa za brisanje 2"));
    // The one incoming call at -150 days is before the date.
    QCOMPARE(child<QLabel>(&frame, "Label3")->text(), QStringLiteral("Ukupno zapisa za brisanje 1"));
    // The internal-call box stays disabled in this setup.
    QVERIFY(!child<QCheckBox>(&frame, "CheckInterni")->isEnabled());
    child<QCheckBox>(&frame, "CheckDolazni")->setChecked(true);

    // One day too young: refused, nothing deleted.
    child<QPushButton>(&frame, "CmdNextDate2")->click();
    // Moving the date one day later, to Today-89, adds no call, since none lies between -90 and
    // -89 days.
    QCOMPARE(child<QLabel>(&frame, "Label1")->text(), QStringLiteral("Ukupno zapisa za brisanje 2"));
    // At Today-89 the date is one day inside the 90-day limit, so Ok is refused with a message
    // instead of a question.
    child<QPushButton>(&frame, "CmdOkBrisanje")->click();
    QCOMPARE(told, QStringList{QStringLiteral("Ne mozete brisati podatke mladje od 90 dana")});
    // The refusal also hides the frame, which is why each following step calls open again and
    // ticks the box anew.
    QVERIFY(!frame.isVisible());
    QCOMPARE(count("Log"), 3);

    // Uncharged calls before the date: "No" deletes nothing of any kind.
    frame.open(Today);
    child<QCheckBox>(&frame, "CheckDolazni")->setChecked(true);
    child<QPushButton>(&frame, "CmdOkBrisanje")->click();
    // Only one question: the uncharged outgoing calls before the date.
    QCOMPARE(asked.size(), 1);
    // The amount is the uncharged -200 call alone, 5.00; the -120 call is charged and the -10 call
    // is after the date.
    QVERIFY2(asked.first().contains(QStringLiteral("nenaplaceni Odlazni razgovori u iznosu od 5.00")),
             qPrintable(asked.first()));
    // Answering No leaves the Log table untouched.
    QCOMPARE(count("Log"), 3);
    // The incoming row stays too, even though its box was ticked.
    QCOMPARE(count("Incoming"), 1);

    // The same three steps with Yes: the -200 and -120 calls and the incoming call are deleted.
    answer = true;
    frame.open(Today);
    child<QCheckBox>(&frame, "CheckDolazni")->setChecked(true);
    child<QPushButton>(&frame, "CmdOkBrisanje")->click();
    QCOMPARE(count("Log"), 1); // the call of ten days ago stays
    QCOMPARE(count("Incoming"), 0);
}

// Two charged calls, so no question can come up; the case checks only how the frame handles a date
// that cannot exist.
void DataMaintenanceWindowsTest::deletionFrameWithAnImpossibleDateShowsNoCountsAndDeletesNothing()
{
    addCall(Today.addDays(-200), true);
    addCall(Today.addDays(-120), true);
    FrameBrisanjePodataka frame(m_conn);
    QStringList asked;
    QStringList told;
    frame.setQuestionAsker([&](const QString &q) {
        asked << q;
        return true;
    });
    frame.setMessenger([&](const QString &m) { told << m; });
    // With both calls before Today-90, the first count is 2.
    frame.open(Today);
    auto *date = child<QLineEdit>(&frame, "MaskEdBox1");
    QCOMPARE(child<QLabel>(&frame, "Label1")->text(), QStringLiteral("Ukupno zapisa za brisanje 2"));
    // The field's normal background, kept to check that it returns.
    const QColor normal = date->palette().color(QPalette::Base);

    // 31.02 does not exist: the counts of the previous date go with it.
    date->setText(QStringLiteral("31.02.") + QString::number(Today.year() - 1));
    // The loop variable shadows the count member; inside the loop it is a label name, also used as
    // the failure message.
    for (const char *count : {"Label1", "Label3", "Label4"})
        QVERIFY2(child<QLabel>(&frame, count)->text().isEmpty(), count);
    // The invalid background is the one PeriodFrame uses, so both frames mark bad dates alike.
    QCOMPARE(date->palette().color(QPalette::Base), PeriodFrame::invalidColour());

    // Ok says what is wrong, in the period frame's words, and deletes nothing.
    child<QPushButton>(&frame, "CmdOkBrisanje")->click();
    // A single message and no question: the date check comes before any deletion step.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(date->text()), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QStringLiteral("dd.MM.yyyy")), qPrintable(told.first()));
    QVERIFY(asked.isEmpty());
    // Unlike the too-young date in the hotel case, a bad date keeps the frame open for correction.
    QVERIFY(frame.isVisible());
    QCOMPARE(count("Log"), 2);

    // A real date brings the counts and the normal colour back.
    date->setText(Today.addDays(-100).toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(child<QLabel>(&frame, "Label1")->text(), QStringLiteral("Ukupno zapisa za brisanje 2"));
    QCOMPARE(date->palette().color(QPalette::Base), normal);
}

// The backup holds two calls, taken before the third call is added, so a grid showing two rows
// proves the report reads the backup and not the live database.
void DataMaintenanceWindowsTest::earlierDataSwitchesTheReportWindowsToTheBackup()
{
    addCall(Today.addDays(-3), true);
    addCall(Today.addDays(-2), true);
    const QString backupFile = m_home->path(QStringLiteral("Backup/Telefon.mdb"));
    QVERIFY(backup::take(dbPath(), Key, backupFile).ok);
    addCall(Today.addDays(-1), true);
    prepareRunningProgram();

    Application app(m_home->site());
    app.context().ShowErrorBoxes = false;
    NetworkInput net(app);
    ApplicationDeskHost host(app, net);
    FrmMain w(host);
    bindMainWindow(app, net, w);
    // Start-up needs the layout, tariff and lokacija written by prepareRunningProgram.
    QCOMPARE(app.startUp(), Application::StartResult::Running);
    auto *maintenance = w.findChild<MaintenanceCommands *>();
    QVERIFY(maintenance);
    QStringList told;
    // Messages and the file choice go to the lambdas instead of dialogs.
    maintenance->setMessenger([&](const QString &m) { told << m; });
    maintenance->setFileChooser([&](const QString &title, const QString &) {
        // QCOMPARE returns from the enclosing function on failure, so it sits in its own void
        // lambda inside a lambda that must return a QString.
        [&] { QCOMPARE(title, QStringLiteral("Odaberite Rezervnu Kopiju Baze Zapisa Tel. razgovora")); }();
        return backupFile;
    });
    QAction *item = w.menuAction(QStringLiteral("MnuRanijiPodaci"));
    QVERIFY(item && item->isEnabled());
    // The first run of MnuRanijiPodaci switches to the chosen backup.
    QVERIFY(w.actions().run(QStringLiteral("MnuRanijiPodaci")));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    QCOMPARE(item->text(), QStringLiteral("Tekući Podaci"));
    // While earlier data is shown, compaction and MnuIgnorisani are disabled.
    QVERIFY(!w.menuAction(QStringLiteral("MnuCompactDataBase"))->isEnabled());
    QVERIFY(!w.menuAction(QStringLiteral("MnuIgnorisani"))->isEnabled());

    // The report window is found among the visible top-level widgets by object name.
    QVERIFY(w.actions().run(QStringLiteral("MnuIzvestaj")));
    QWidget *report = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("FrmIzvestaj") && top->isVisible())
            report = top;
    QVERIFY(report);
    QVERIFY2(report->windowTitle().endsWith(QStringLiteral("  [Rezervna kopija]")), qPrintable(report->windowTitle()));
    // "BojadefaultBackup" 16768959, a BGR value.
    QCOMPARE(report->palette().color(QPalette::Window), QColor(0xBF, 0xDF, 0xFF));
    auto *grid = report->findChild<QTableView *>();
    QVERIFY(grid);
    // QTRY_COMPARE keeps processing events until the grid holds the backup's 2 rows or the timeout
    // passes.
    QTRY_COMPARE(grid->model()->rowCount(), 2);
    report->close();

    // Back to the current data: the reports read the database again.
    QVERIFY(w.actions().run(QStringLiteral("MnuRanijiPodaci")));
    QCOMPARE(item->text(), QStringLiteral("Raniji Podaci"));
    QVERIFY(w.menuAction(QStringLiteral("MnuCompactDataBase"))->isEnabled());
    // The report path is again the live database.
    QCOMPARE(earlierdata::reportDatabasePath(m_home->site().context()), dbPath());

    // A file that is no call database changes nothing.
    QFile junk(m_home->path(QStringLiteral("junk.mdb")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 2048 bytes of 'j' are a file the database layer must reject.
    junk.write(QByteArray(2048, 'j'));
    junk.close();
    // Called directly with the path, so the file chooser is not used.
    maintenance->showEarlierData(junk.fileName());
    QCOMPARE(told, QStringList{QStringLiteral("Baza Podataka nije odgovarajuca")});
    // The rejected file leaves the menu on current data.
    QCOMPARE(item->text(), QStringLiteral("Raniji Podaci"));
    app.shutDown(0);
}

// Builds a database with free pages, then runs compaction through the menu first answering No and
// then Yes.
void DataMaintenanceWindowsTest::compactionAsksThenCompactsAndEndsTheProgram()
{
    prepareRunningProgram();
    {
        db::Transaction t(m_conn);
        // The 400 inserts share one transaction and one commit.
        for (int i = 0; i < 400; ++i)
            addCall(Today.addDays(-(i % 50)), true);
        t.commit();
    }
    // Rows before midnight of Today-4 go; the 10:00 calls of days 0 to -4 stay, 5 days times 8
    // calls = 40 kept.
    m_conn.prepare(QStringLiteral("DELETE FROM Log WHERE Datum < ?"))
        .bind(1, toIsoText(QDateTime(Today.addDays(-4), QTime(0, 0))))
        .run();
    const qint64 kept = count("Log");
    QVERIFY(kept > 0 && kept < 400);
    {
        db::Statement before = m_conn.prepare(QStringLiteral("PRAGMA freelist_count"));
        QVERIFY(before.next());
        // The deletion leaves pages on the free list, and only a compaction returns them.
        QVERIFY(before.integer(0) > 0); // free pages that only a compaction gives back
    }
    m_conn.close(); // the program wants the file to itself

    Application app(m_home->site());
    app.context().ShowErrorBoxes = false;
    NetworkInput net(app);
    ApplicationDeskHost host(app, net);
    FrmMain w(host);
    bindMainWindow(app, net, w);
    QCOMPARE(app.startUp(), Application::StartResult::Running);
    w.show();
    auto *maintenance = w.findChild<MaintenanceCommands *>();
    QVERIFY(maintenance);
    QStringList asked;
    QStringList told;
    bool answer = false;
    maintenance->setQuestionAsker([&](const QString &q) {
        asked << q;
        return answer;
    });
    maintenance->setMessenger([&](const QString &m) { told << m; });

    // The first run answers No.
    QVERIFY(w.actions().run(QStringLiteral("MnuCompactDataBase")));
    QCOMPARE(asked.value(0), QStringLiteral("Program će se nakon uspešnog pospremanja baze podataka isključiti\r\n"
                                            "Nakon toga ponovo pokrenite program\r\n\r\n"
                                            "Da li želite da nastavite sa pospremanjem Baze Podataka"));
    // The pause gives queued events time to run before visibility is checked.
    QTest::qWait(300);
    QVERIFY(w.isVisible()); // "No" leaves everything as it was

    answer = true;
    // With Yes the program compacts and closes its main window.
    QVERIFY(w.actions().run(QStringLiteral("MnuCompactDataBase")));
    QTRY_VERIFY(!w.isVisible());
    QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    // The file is reopened with the same key once the program has let it go.
    QCOMPARE(m_conn.open(dbPath(), Key), db::OpenError::None);
    // Compaction keeps every remaining row, 40 with the numbers above.
    QCOMPARE(count("Log"), kept);
    db::Statement free = m_conn.prepare(QStringLiteral("PRAGMA freelist_count"));
    QVERIFY(free.next());
    // A free list of 0 shows that the file was rebuilt.
    QCOMPARE(free.integer(0), 0);
}

// Three calls with account codes "100", "20" and "7A"; the window lists two of them, with "100" in
// the first row.
void DataMaintenanceWindowsTest::accountCodeNamesAreSavedFromTheWindow()
{
    addCall(Today, true, "100");
    addCall(Today, true, "20");
    addCall(Today, true, "7A");
    FrmAccountCode window(m_conn);
    auto *grid = child<QTableView>(&window, "GridAccount");
    // Column 1 holds the account code and column 2 the stored name.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("100"));
    auto *name = child<QLineEdit>(&window, "Text1");
    QCOMPARE(name->maxLength(), 20);
    auto *save = child<QPushButton>(&window, "Command1");
    // Save stays disabled until the name field is edited.
    QVERIFY(!save->isEnabled());
    QTest::keyClicks(name, QStringLiteral(" Prodaja"));
    QVERIFY(save->isEnabled());
    // The saved name is "100 Prodaja", so the typed text follows "100" already in the field.
    save->click();
    db::Statement q = m_conn.prepare(QStringLiteral("SELECT Korisnik FROM Account WHERE Account = '100'"));
    QVERIFY(q.next());
    QCOMPARE(q.text(0), QStringLiteral("100 Prodaja"));
    // The grid shows the saved name without reopening the window.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("100 Prodaja"));
}

void DataMaintenanceWindowsTest::dataPortTestsTheConnectionWhileTheDialogStaysLive()
{
    // The listener plays the exchange; port 0 lets the system choose a free port.
    QTcpServer exchange;
    QVERIFY(exchange.listen(QHostAddress::LocalHost, 0));
    DataPort dialog(DataPortLinks(), 2);
    dialog.connectionTest().setTiming({200, 3});
    dialog.show();
    auto *tabs = child<QTabWidget>(&dialog, "SSTab1");
    // The dialog opens on tab 1, where the host and TCP port fields are.
    QCOMPARE(tabs->currentIndex(), 1);
    auto *host = child<QLineEdit>(&dialog, "TextHostAddress");
    auto *port = child<QLineEdit>(&dialog, "TxtTCPPort");
    // 127.0.0.1 has a part 0 and fails the address check; "localhost" passes.
    host->setText(QStringLiteral("127.0.0.1"));
    // The address check runs on editingFinished, which setText does not emit, so the test emits
    // it.
    emit host->editingFinished();
    QVERIFY(!child<QPushButton>(&dialog, "Command4")->isEnabled());
    host->setText(QStringLiteral("localhost"));
    emit host->editingFinished();
    port->setText(QString::number(exchange.serverPort()));
    auto *test = child<QPushButton>(&dialog, "Command4");
    QVERIFY(test->isEnabled());
    // The click only starts the test, which finishes on the event loop.
    test->click();
    auto *status = child<QLabel>(&dialog, "Label10");
    // The click returns at once: the answer comes while events run.
    QCOMPARE(status->text(), QStringLiteral("Pokušaću da uspostavim konekciju"));
    // The test button stays disabled until the answer arrives.
    QVERIFY(!test->isEnabled());
    // QTRY_COMPARE runs events until the connection to the local listener is reported.
    QTRY_COMPARE(status->text(), QStringLiteral("Sve je u redu, Konekcija je uspostavljena"));
    QVERIFY(test->isEnabled());

    // An address with a part 0 is no host: Ok says so, stays open and
    // writes nothing.
    QStringList refused;
    dialog.setMessenger([&](const QString &m) { refused << m; });
    const QString before = keys::startup::HostAddress.text();
    host->setText(QStringLiteral("192.168.0.10"));
    emit host->editingFinished();
    QVERIFY(!test->isEnabled());
    // save returns false and writes nothing for a typed address that fails the check.
    QVERIFY(!dialog.save());
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().startsWith(QStringLiteral("Adresa centrale nije ispravna")), qPrintable(refused.first()));
    // The stored host address is unchanged after the refused save.
    QCOMPARE(keys::startup::HostAddress.text(), before);
    // The same address stored earlier (by hand, or by an older program) is
    // left as it is: Ok does not stop at what nobody typed.
    keys::startup::HostAddress.write(QStringLiteral("192.168.0.10"));
    // Once the same address is already stored, Ok accepts it without a message.
    QVERIFY(dialog.save());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(keys::startup::HostAddress.text(), QStringLiteral("192.168.0.10"));
    host->setText(QStringLiteral("192.168.1.10"));
    emit host->editingFinished();
    QVERIFY(dialog.save());
    QCOMPARE(keys::startup::HostAddress.text(), QStringLiteral("192.168.1.10"));
    // The port saved is the one the listener received.
    QCOMPARE(keys::startup::TcpPort.text(), QString::number(exchange.serverPort()));

    // The serial page refuses a port that does not exist.
    tabs->setCurrentIndex(0);
    child<QComboBox>(&dialog, "Combo1")->setEditText(QStringLiteral("/dev/velmora-no-such-port"));
    QStringList told;
    dialog.setMessenger([&](const QString &m) { told << m; });
    QVERIFY(!dialog.save());
    // The messenger is replaced, so only this refusal appears in `told`.
    QCOMPARE(told, QStringList{QStringLiteral("Ne postoji odabrani port\r\nOdaberite port iz spiska")});
}

// The setup dialog over the test database: Command2 writes a backup to the chosen file, and Ok
// stores the model, owner, database path and current tab.
void DataMaintenanceWindowsTest::setupSavesTheSettingsAndBacksUpTheDatabase()
{
    addCall(Today, true);
    SetupLinks links;
    links.conn = &m_conn;
    links.context = &m_home->run();
    links.databasePath = dbPath();
    links.databaseKey = Key;
    bool saved = false;
    // `saved` records that Ok reached the save callback.
    links.saved = [&](const SetupSaveResult &) { saved = true; };
    FrmSetup dialog(links);
    QStringList told;
    dialog.setMessenger([&](const QString &m) { told << m; });
    const QString target = m_home->path(QStringLiteral("Backup/kopija.mdb"));
    // The chooser is asked for a file to save, with a suggested name beginning "Telefon"; the
    // checks sit in a void lambda because QVERIFY returns on failure.
    dialog.setFileChooser([&](bool save, const QString &, const QString &suggested) {
        [&] {
            QVERIFY(save);
            QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("Telefon")), qPrintable(suggested));
        }();
        return target;
    });
    dialog.show();
    QVERIFY(!child<QPushButton>(&dialog, "CmdUpdateTables")->isEnabled());

    child<QPushButton>(&dialog, "Command2")->click();
    QVERIFY2(told.value(0).startsWith(QStringLiteral("Rezervna kopija baze podataka je sačuvana:")),
             qPrintable(told.join(u'|')));
    db::Connection copy;
    // The backup opens with the same key and holds the one call.
    QCOMPARE(copy.open(target, Key), db::OpenError::None);
    db::Statement calls = copy.prepare(QStringLiteral("SELECT count(*) FROM Log"));
    QVERIFY(calls.next());
    QCOMPARE(calls.integer(0), 1);

    // PHILIPS takes the internal-call tab away.
    auto *model = child<QComboBox>(&dialog, "CmbCentrala");
    model->setCurrentText(QStringLiteral("PHILIPS"));
    // setCurrentText does not emit activated, which Qt sends only for user choices, so the test
    // emits it to run the dialog's model handling.
    emit model->activated(model->currentIndex());
    QVERIFY(!child<QTabWidget>(&dialog, "SSTab1")->isTabEnabled(1));

    child<QLineEdit>(&dialog, "TxtNazivOrganizacije")->setText(QStringLiteral("Hotel Central"));
    child<QLineEdit>(&dialog, "TxtPathBase")->setText(m_home->path(QStringLiteral("nova.mdb")));
    // Tab 5 is current when Ok is pressed, and that index is stored.
    child<QTabWidget>(&dialog, "SSTab1")->setCurrentIndex(5);
    told.clear();
    child<QPushButton>(&dialog, "CmdOk")->click();
    QVERIFY(saved);
    // The restart message comes with the save.
    QCOMPARE(told, QStringList{QStringLiteral("Program morate restartovati da bi promene imale efekta  ")});
    QCOMPARE(keys::startup::ExchangeModel.text(), QStringLiteral("PHILIPS"));
    QCOMPARE(keys::startup::Owner.text(), QStringLiteral("Hotel Central"));
    QCOMPARE(keys::startup::DatabaseLocation.path(), m_home->path(QStringLiteral("nova.mdb")));
    QCOMPARE(keys::run::SetupTab.integer(), 5);
    // The running context keeps the old database path; the new one is only in the settings.
    QCOMPARE(m_home->site().context().DatabasePath, dbPath()); // the new path counts from the next start
}

// Each row is a stored TelCentrala value, the combo text expected for it, and whether tab 1 is
// enabled.
void DataMaintenanceWindowsTest::setupShowsTheStoredModel_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("incomingTab");
    QTest::newRow("lower case") << QStringLiteral("philips") << QStringLiteral("PHILIPS") << false;
    QTest::newRow("event model") << QStringLiteral("Yeastar") << QStringLiteral("YEASTAR") << true;
    // An unknown stored model shows PANASONIC, the first item, with tab 1 enabled.
    QTest::newRow("unknown") << QStringLiteral("SIEMENS") << QStringLiteral("PANASONIC") << true;
}

void DataMaintenanceWindowsTest::setupShowsTheStoredModel()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, incomingTab);
    // The model is written before the dialog is built, since the dialog reads it when shown.
    QVERIFY(settings().SetIniValue(QStringLiteral("Startup"), QStringLiteral("TelCentrala"), stored));
    SetupLinks links;
    links.conn = &m_conn;
    links.context = &m_home->run();
    FrmSetup dialog(links);
    dialog.show();
    auto *model = child<QComboBox>(&dialog, "CmbCentrala");
    QStringList items;
    for (int i = 0; i < model->count(); ++i)
        items << model->itemText(i);
    // The combo lists exactly these three models in this order.
    QCOMPARE(items, (QStringList{QStringLiteral("PANASONIC"), QStringLiteral("PHILIPS"), QStringLiteral("YEASTAR")}));
    QCOMPARE(model->currentText(), shown);
    // Tab 1 is disabled only for PHILIPS among these rows.
    QCOMPARE(child<QTabWidget>(&dialog, "SSTab1")->isTabEnabled(1), incomingTab);
}

// QTEST_MAIN creates the application object and runs each private slot, with init and cleanup
// around every test function.
QTEST_MAIN(DataMaintenanceWindowsTest)
#include "datamaintenance_test.moc"
