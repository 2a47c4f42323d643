// The export window over a real encrypted database: choosing a table lists
// its columns ticked and its count; an export writes the ticked columns to
// the chosen file and remembers its folder; a cancelled dialog, an empty
// table and an export stopped halfway leave no file; exporting before a
// table is chosen is the error message.
#include "gui/reports/frmexport.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/settingkeys.h"
#include "core/foundation/site.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// The database is created with this key, and every connection in these tests must open it with the
// same key.
const QString Key = QStringLiteral("test-key");

} // namespace

// Each test builds a new test site, a new output folder and a database with two Log rows, then
// works the export window through stubbed file and message callbacks.
class FrmExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosingATableListsItsColumnsAndCount();
    void exportWritesTheTickedColumnsAndRemembersTheFolder();
    void nothingIsWrittenWithoutAFileOrRows();
    void exportBeforeChoosingATableIsTheErrorMessage();
    void exportStoppedHalfwayLeavesNoFile();
    void anImpossiblePeriodIsTheFramesMessageAndNoFile();

private:
    std::unique_ptr<FrmExport> open();
    template <typename W> W *child(FrmExport &w, const char *name)
    {
        return w.findChild<W *>(QString::fromLatin1(name));
    }
    // The database sits in the site's home, and its folder is what the save dialog offers while no
    // export folder is stored.
    QString dbPath() const { return m_home->path(QStringLiteral("telefon.mdb")); }
    // Hidden files are listed as well, so a leftover partial or temporary file also counts as
    // written.
    QStringList outFiles() const { return QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<test::TestSite> m_home;
    std::unique_ptr<QTemporaryDir> m_out;
    QStringList m_asked; // the folder and name each save dialog offered
    QString m_answer;    // what the save dialog returns
    // Texts the window would otherwise show to the user.
    QStringList m_messages;
};

void FrmExportTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    m_out = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_out->isValid());
    m_home->run().ShowErrorBoxes = false;
    QVERIFY(db::createDatabase(dbPath(), Key));
    db::Connection conn;
    QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
    // The two calls are inserted newest first, so the export output shows that rows are sorted by
    // date; the doubled quote in SQL stores a single quote in Trajanje.
    conn.exec(QStringLiteral("INSERT INTO Log (Datum, Lokal, Broj, Trajanje, Cena) VALUES "
                             "('2024-03-02 10:00:00', '102', '0112', '00:01''00', 20000), "
                             "('2024-03-01 09:00:00', '101', '0111', '00:00''30', 10000)"));
    m_asked.clear();
    m_messages.clear();
    // By default the save dialog answers with izvoz.txt in the output folder.
    m_answer = m_out->filePath(QStringLiteral("izvoz.txt"));
}

void FrmExportTest::cleanup()
{
    // The output folder is removed before the site.
    m_out.reset();
    m_home.reset();
}

std::unique_ptr<FrmExport> FrmExportTest::open()
{
    auto w = std::make_unique<FrmExport>(m_home->site(), dbPath(), Key);
    // The stub records the offered folder and name, then returns m_answer; an empty answer acts as
    // a cancelled dialog, and the filter argument is ignored.
    w->setFileChooser([this](const QString &folder, const QString &name, const QString &) {
        m_asked << folder << name;
        return m_answer;
    });
    w->setMessenger([this](const QString &message) { m_messages << message; });
    return w;
}

void FrmExportTest::choosingATableListsItsColumnsAndCount()
{
    auto w = open();
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Izvoz Podataka"));
    auto *list = child<QListWidget>(*w, "List1");
    QCOMPARE(list->count(), 0);
    QVERIFY(child<QRadioButton>(*w, "Option3")->isChecked());
    QCOMPARE(child<QLineEdit>(*w, "TxtSeparator")->text(), QStringLiteral(","));
    // Before a table is chosen the list is empty, the default choice and separator are set, and
    // the progress bar is hidden.
    QVERIFY(child<QProgressBar>(*w, "ProgressBar1")->isHidden());

    child<QRadioButton>(*w, "Option1")->click();
    QCOMPARE(list->item(0)->text(), QStringLiteral("ID"));
    QCOMPARE(list->item(3)->text(), QStringLiteral("Datum"));
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    // Every column starts ticked, and the count is the two rows inserted in init.
    QCOMPARE(child<QLabel>(*w, "Label2")->text(), QStringLiteral("Ukupno Zapisa: 2"));

    child<QRadioButton>(*w, "Option5")->click();
    QCOMPARE(list->item(2)->text(), QStringLiteral("Datum"));
    // This table has a different column order and no rows.
    QCOMPARE(child<QLabel>(*w, "Label2")->text(), QStringLiteral("Ukupno Zapisa: 0"));
}

void FrmExportTest::exportWritesTheTickedColumnsAndRemembersTheFolder()
{
    auto w = open();
    child<QRadioButton>(*w, "Option1")->click();
    auto *list = child<QListWidget>(*w, "List1");
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text();
        // Only Datum and Lokal stay ticked.
        const bool wanted = name == QLatin1String("Datum") || name == QLatin1String("Lokal");
        list->item(i)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
    child<QRadioButton>(*w, "Option4")->click();
    child<QLineEdit>(*w, "TxtSeparator")->setText(QStringLiteral(";"));
    child<QCheckBox>(*w, "Check1")->setChecked(true);
    w->CmdSave_Click();

    QCOMPARE(m_asked.size(), 2);
    // No folder stored yet: the database's folder.
    QCOMPARE(m_asked[0], QFileInfo(dbPath()).absolutePath());
    QCOMPARE(m_asked[1], QStringLiteral("Telefon") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                             QStringLiteral(".txt"));
    QFile file(m_answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file uses the ";" separator and CRLF line ends, writes dates as dd.MM.yyyy HH:mm:ss, and
    // lists the rows oldest first.
    QCOMPARE(file.readAll(), QByteArray("Datum;Lokal\r\n01.03.2024 09:00:00;101\r\n02.03.2024 10:00:00;102\r\n"));
    // The folder is remembered with a trailing separator.
    QCOMPARE(keys::startup::ExportFolder.text(), m_out->path() + QDir::separator());
    QVERIFY(m_messages.isEmpty());

    // The workbook choice adds its extension to a name typed without one.
    child<QRadioButton>(*w, "OptFormatXlsx")->click();
    // The workbook format disables the text options in Frame1.
    QVERIFY(!child<QGroupBox>(*w, "Frame1")->isEnabled());
    m_answer = m_out->filePath(QStringLiteral("knjiga"));
    w->CmdSave_Click();
    // The second dialog now offers the remembered folder.
    QCOMPARE(m_asked[2], m_out->path() + QDir::separator());
    QVERIFY(QFile::exists(m_answer + QStringLiteral(".xlsx")));
}

void FrmExportTest::nothingIsWrittenWithoutAFileOrRows()
{
    auto w = open();
    // The dialog cancelled: no file, the stored folder unchanged.
    QVERIFY(keys::startup::ExportFolder.write(QStringLiteral("/nowhere/")));
    child<QRadioButton>(*w, "Option1")->click();
    // An empty answer cancels the dialog, which also leaves the stored folder unchanged.
    m_answer.clear();
    w->CmdSave_Click();
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_asked[0], QStringLiteral("/nowhere/"));
    QCOMPARE(keys::startup::ExportFolder.text(), QStringLiteral("/nowhere/"));
    // A table without rows: no dialog at all.
    child<QRadioButton>(*w, "Option2")->click();
    m_answer = m_out->filePath(QStringLiteral("prazno.txt"));
    w->CmdSave_Click();
    // An empty table skips the dialog, so the count of offers stays at 2.
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(outFiles().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void FrmExportTest::exportBeforeChoosingATableIsTheErrorMessage()
{
    auto w = open();
    w->CmdSave_Click();
    // With no table chosen, the save ends in exactly one message.
    QCOMPARE(m_messages.size(), 1);
    // The user reads what is wrong; the routine and the number go to the log.
    QVERIFY2(!m_messages[0].contains(QStringLiteral("CmdSave_Click")), qPrintable(m_messages[0]));
    QVERIFY2(m_messages[0].contains(QStringLiteral("Tabela nije izabrana")), qPrintable(m_messages[0]));
    QFile log(AppFolder::file(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("CmdSave_Click 1")));
    QVERIFY(m_asked.isEmpty());
    QVERIFY(outFiles().isEmpty());
}

void FrmExportTest::anImpossiblePeriodIsTheFramesMessageAndNoFile()
{
    auto w = open();
    w->show();
    child<QRadioButton>(*w, "Option1")->click();
    child<QCheckBox>(*w, "CheckPeriod")->setChecked(true);
    auto *from = child<QLineEdit>(*w, "DatumOd");
    auto *to = child<QLineEdit>(*w, "DatumDo");
    to->setText(QStringLiteral("31.03.2024"));
    // February 31 does not exist; the message names both the value and the „Od“ field.
    from->setText(QStringLiteral("31.02.2024"));
    w->CmdSave_Click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("31.02.2024")), qPrintable(m_messages[0]));
    QVERIFY2(m_messages[0].contains(QStringLiteral("„Od“")), qPrintable(m_messages[0]));
    QVERIFY2(!m_messages[0].contains(QStringLiteral("CmdSave_Click")), qPrintable(m_messages[0]));
    QVERIFY(m_asked.isEmpty());
    QVERIFY(outFiles().isEmpty());

    // The same period made valid exports its calls.
    from->setText(QStringLiteral("01.03.2024"));
    w->CmdSave_Click();
    // The valid period adds no new message and writes the file.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(outFiles(), QStringList{QStringLiteral("izvoz.txt")});
}

void FrmExportTest::exportStoppedHalfwayLeavesNoFile()
{
    {
        db::Connection conn;
        QCOMPARE(conn.open(dbPath(), Key), db::OpenError::None);
        // The 10000 extra calls, one second apart, go in as a single transaction, giving 10002
        // rows in all.
        db::Transaction tx(conn);
        db::Statement insert = conn.prepare(
            QStringLiteral("INSERT INTO Log (Datum, Lokal, Broj, Trajanje) VALUES (?, '101', '1', '00:00''10')"));
        for (int i = 0; i < 10000; ++i) {
            insert.bind(
                1,
                QDateTime(QDate(2024, 4, 1), QTime(0, 0)).addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            insert.run();
            insert.reset();
        }
        tx.commit();
    }
    for (const char *format : {"OptFormatText", "OptFormatCsv", "OptFormatXlsx"}) {
        auto w = open();
        child<QRadioButton>(*w, format)->click();
        child<QRadioButton>(*w, "Option1")->click();
        qint64 stoppedAt = 0;
        // A new window and a new connection are made for each format; the first progress report
        // clicks "Odustani".
        connect(w.get(), &FrmExport::progressed, w.get(), [&](qint64 written) {
            // The progress bar must be visible whenever the window itself is shown.
            QVERIFY(child<QProgressBar>(*w, "ProgressBar1")->isVisible() || !w->isVisible());
            stoppedAt = written;
            // "Odustani" during the export stops it.
            child<QPushButton>(*w, "Command2")->click();
        });
        w->CmdSave_Click();
        // The stop must come after some rows are written but before all 10002 are.
        QVERIFY2(stoppedAt > 0 && stoppedAt < 10002, format);
        QVERIFY(!w->isExporting());
        QVERIFY2(outFiles().isEmpty(), qPrintable(outFiles().join(u' ')));
    }
}

QTEST_MAIN(FrmExportTest)
#include "frmexport_test.moc"
