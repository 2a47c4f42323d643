// The print engine: a report filled from a real encrypted database and
// written as PDF (read back with pdftotext), pages numbered; a missing
// template is an error text and a box, and the program goes on; the
// preview does not hold the caller.  A long report is made on a thread of
// its own: the event loop keeps turning, progress is reported, and a stop
// leaves nothing behind.
#include "gui/reports/reportengine.h"

#include "../core/support/testsite.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/money.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportrender.h"
#include "gui/reports/reportjob.h"
#include "gui/reports/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "../core/support/pdftext.h"

#include <memory>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::pdfText;

namespace {

const QString Key = QStringLiteral("k71-m");

} // namespace

class ReportEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pdfHoldsTitleRowsTotalNoteAndPageNumbers();
    void missingTemplateIsAnErrorAndTheProgramGoesOn();
    void previewDoesNotHoldTheCaller();
    void previewOfUnreadableDataClosesWithTheError();
    void longReportKeepsTheEventLoopTurning();
    void stoppedJobDeliversNothing();
    void stoppedPdfLeavesNoFile();
    void printerWithoutAPrinterIsAnError();

private:
    void addCalls(int count);
    QString templateFile(const QString &name) const { return templatePath(m_home->folder(), name); }

    std::unique_ptr<test::TestSite> m_home;
    QString m_db;
};

void ReportEngineTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
}

void ReportEngineTest::init()
{
    m_home = std::make_unique<test::TestSite>();
    QVERIFY(m_home->isValid());
    m_db = m_home->path(QStringLiteral("telefon.mdb"));
    QVERIFY(db::createDatabase(m_db, Key));
    QVERIFY(installDefaultTemplates(m_home->folder(), m_home->folder()).failed.isEmpty());
}

void ReportEngineTest::cleanup()
{
    // No job's thread outlives the test's folder.
    ReportJob::waitForAll();
    m_home.reset();
}

void ReportEngineTest::addCalls(int count)
{
    db::Connection conn;
    QCOMPARE(conn.open(m_db, Key), db::OpenError::None);
    db::Transaction tx(conn);
    for (int i = 0; i < count; ++i) {
        conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, CO, Broj, Trajanje, Impuls, Cena, stampa) "
                                    "VALUES (?, '101', '1', ?, '00:01:00', '1', ?, ?)"))
            .bind(1, QStringLiteral("2024-03-%1 10:00:00").arg(i % 28 + 1, 2, 10, QChar(u'0')))
            .bind(2, QStringLiteral("0631%1").arg(i, 5, 10, QChar(u'0')))
            .bind(3, Money::fromUnits(12345000 + i * 10000))
            .bindBool(4, true)
            .run();
    }
    // An unmarked call never reaches the paper.
    conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Broj, Cena, stampa) VALUES "
                                "('2024-03-05 10:00:00', '101', '0999999999', 10000, 0)"))
        .run();
    conn.prepare(QStringLiteral("UPDATE Vlasnik SET Napomena = ?"))
        .bind(1, QStringLiteral("Pozivi ostvareni U Radno Vreme"))
        .run();
    conn.exec(QStringLiteral(
        "INSERT INTO LogStampa (ID) SELECT ID FROM Log WHERE stampa = 1 AND ID NOT IN (SELECT ID FROM LogStampa)"));
    tx.commit();
}

void ReportEngineTest::pdfHoldsTitleRowsTotalNoteAndPageNumbers()
{
    addCalls(3);
    ReportData data(m_db, Key);
    const QString title = QStringLiteral("Lokal: 101    Od 01.03.2024  Do 31.03.2024");
    const QString pdf = m_home->path(QStringLiteral("log.pdf"));
    QCOMPARE(writeReportPdf(templateFile(QStringLiteral("log.rpt")), title, data, pdf), QString());

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Detaljni izveštaj o obavljenim razgovorima")), qPrintable(text));
    // pdftotext sets its own blanks between words.
    QVERIFY2(text.simplified().contains(title.simplified()), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("063100001")));
    QVERIFY(text.contains(QStringLiteral("1,235.50")));
    QVERIFY(text.contains(QStringLiteral("3,706.50"))); // the total
    QVERIFY(!text.contains(QStringLiteral("0999999999")));
    QVERIFY(text.contains(QStringLiteral("Pozivi ostvareni U Radno Vreme")));
    QVERIFY(text.contains(QStringLiteral("Strana 1 od 1")));

    // A long report runs over pages, each numbered, the total on the last.
    addCalls(120);
    ReportEngine engine;
    const QString longPdf = m_home->path(QStringLiteral("long.pdf"));
    QCOMPARE(engine.start(templateFile(QStringLiteral("log1.rpt")), title, data, ReportDestination::Pdf, longPdf),
             QString());
    QVERIFY(pdfText(longPdf).contains(QStringLiteral("101")));
    QCOMPARE(engine.start(templateFile(QStringLiteral("log.rpt")), title, data, ReportDestination::Pdf, longPdf),
             QString());
    const QString pages = pdfText(longPdf);
    const qsizetype count = pages.count(QStringLiteral("Strana "));
    QVERIFY2(count >= 3, qPrintable(pages.right(400)));
    QVERIFY(pages.contains(QStringLiteral("Strana %1 od %1").arg(count)));
    QVERIFY(pages.contains(QStringLiteral("063100119")));
}

void ReportEngineTest::missingTemplateIsAnErrorAndTheProgramGoesOn()
{
    addCalls(1);
    ReportData data(m_db, Key);
    const QString missing = m_home->path(QStringLiteral("nema.rpt"));
    const QString pdf = m_home->path(QStringLiteral("nema.pdf"));

    QString error = writeReportPdf(missing, QStringLiteral("Naslov"), data, pdf);
    QVERIFY(error.contains(QStringLiteral("ne postoji")));
    QVERIFY(error.contains(missing));
    QVERIFY(!QFile::exists(pdf));

    // With a window the error is shown in a box as well, and logged.
    QWidget window;
    ReportEngine engine(&window);
    QString boxText;
    QTimer::singleShot(0, this, [&boxText] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    error = engine.start(missing, QStringLiteral("Naslov"), data, ReportDestination::Preview);
    QVERIFY(!error.isEmpty());
    QCOMPARE(boxText, error);
    QVERIFY(engine.preview() == nullptr);
    QFile log(m_home->path(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(missing));

    // A broken template and data that cannot be read say so too.
    QFile broken(templateFile(QStringLiteral("smena.rpt")));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{{#rows}} never closed");
    broken.close();
    ReportEngine quiet;
    QVERIFY(quiet.start(broken.fileName(), QString(), data, ReportDestination::Pdf, pdf)
                .contains(QStringLiteral("Greška u šablonu")));
    ReportData wrongKey(m_db, QStringLiteral("pogresna"));
    QVERIFY(quiet.start(templateFile(QStringLiteral("log.rpt")), QString(), wrongKey, ReportDestination::Pdf, pdf)
                .contains(QStringLiteral("lozinka")));

    // And the next report works.
    QCOMPARE(quiet.start(templateFile(QStringLiteral("log.rpt")), QString(), data, ReportDestination::Pdf, pdf),
             QString());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("063100000")));
}

void ReportEngineTest::previewDoesNotHoldTheCaller()
{
    addCalls(2);
    ReportData data(m_db, Key);
    QWidget window;
    ReportEngine engine(&window);
    QCOMPARE(engine.start(templateFile(QStringLiteral("log.rpt")), QStringLiteral("Pregled"), data,
                          ReportDestination::Preview),
             QString());
    auto *preview = qobject_cast<ReportPreview *>(engine.preview());
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QVERIFY(preview->windowState() & Qt::WindowMaximized);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Pregled"));
    // The pages come once the report is laid out, the first in view.
    QTRY_COMPARE(preview->pageCount(), 1);
    QTRY_VERIFY(preview->hasPage(0));
    preview->close();
    QTRY_VERIFY(engine.preview() == nullptr);
}

void ReportEngineTest::previewOfUnreadableDataClosesWithTheError()
{
    addCalls(1);
    ReportData wrongKey(m_db, QStringLiteral("pogresna"));
    QWidget window;
    ReportEngine engine(&window);
    QString boxText;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&boxText] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    watcher.start(20);
    // The rows are read on the job's thread: the preview opens, then closes
    // with the error in a box over the window, and the error is logged.
    QCOMPARE(engine.start(templateFile(QStringLiteral("log.rpt")), QString(), wrongKey, ReportDestination::Preview),
             QString());
    QVERIFY(engine.preview());
    QTRY_VERIFY(boxText.contains(QStringLiteral("lozinka")));
    QTRY_VERIFY(engine.preview() == nullptr);
    QFile log(m_home->path(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("lozinka")));
}

void ReportEngineTest::longReportKeepsTheEventLoopTurning()
{
    addCalls(1500);
    ReportData data(m_db, Key);
    QWidget window;
    ReportEngine engine(&window);

    // A timer on this thread stands for the record timer and the sockets.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    beat.start(10);

    QCOMPARE(engine.start(templateFile(QStringLiteral("log.rpt")), QStringLiteral("Dugačak izveštaj"), data,
                          ReportDestination::Preview),
             QString());
    auto *preview = qobject_cast<ReportPreview *>(engine.preview());
    QVERIFY(preview);
    // start() came back before the report was read and laid out.
    QCOMPARE(preview->pageCount(), 0);
    // The first page shows before the whole report is laid out.
    bool earlyFirstPage = false;
    bool anyPageShown = false;
    connect(preview, &ReportPreview::pageShown, this, [&](int page) {
        if (!anyPageShown)
            earlyFirstPage = page == 0 && preview->pageCount() == 0;
        anyPageShown = true;
    });
    QSignalSpy laidOut(preview, &ReportPreview::laidOut);
    QVERIFY(laidOut.wait(120000));
    QVERIFY2(laidOut.first().first().toInt() >= 20, qPrintable(laidOut.first().first().toString()));
    QTRY_VERIFY_WITH_TIMEOUT(preview->hasPage(0), 60000);
    QVERIFY(earlyFirstPage);
    // Generous for a loaded machine and the sanitizers; the report itself
    // takes many times this.
    QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
    preview->close();
}

void ReportEngineTest::stoppedJobDeliversNothing()
{
    addCalls(600);
    ReportData data(m_db, Key);
    const QString pdf = m_home->path(QStringLiteral("stopped.pdf"));
    const QString templ = templateFile(QStringLiteral("log.rpt"));

    // A job runs to its end, reporting the pages as they are painted...
    {
        ReportJob job([templ, data](const FirstRows &) mutable { return renderReport(templ, QString(), data); },
                      QString());
        QSignalSpy progress(&job, &ReportJob::progress);
        QSignalSpy painted(&job, &ReportJob::painted);
        job.writePdf(pdf);
        QVERIFY(painted.wait(120000));
        QCOMPARE(painted.first().first().toString(), QString());
        QVERIFY(progress.size() > 2);
        const int pages = progress.last().at(1).toInt();
        QVERIFY(pages >= 10);
        QCOMPARE(progress.last().at(0).toInt(), pages);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Strana %1 od %1").arg(pages)));
        QVERIFY(QFile::remove(pdf));
    }

    // ...and, stopped after its first page, delivers nothing more and
    // leaves no file.
    auto job = std::make_unique<ReportJob>(
        [templ, data](const FirstRows &) mutable { return renderReport(templ, QString(), data); }, QString());
    int afterStop = 0;
    bool stopped = false;
    connect(job.get(), &ReportJob::progress, this, [&](int done, int) {
        if (stopped)
            ++afterStop;
        else if (done >= 1) {
            job->cancel();
            stopped = true;
        }
    });
    connect(job.get(), &ReportJob::painted, this, [&] { ++afterStop; });
    connect(job.get(), &ReportJob::failed, this, [&] { ++afterStop; });
    job->writePdf(pdf);
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 120000);
    ReportJob::waitForAll();
    QCoreApplication::processEvents();
    QCOMPARE(afterStop, 0);
    QVERIFY(!QFile::exists(pdf));
}

void ReportEngineTest::stoppedPdfLeavesNoFile()
{
    addCalls(3000);
    ReportData data(m_db, Key);
    const QString pdf = m_home->path(QStringLiteral("long.pdf"));
    QWidget window;
    ReportEngine engine(&window);
    // The box comes when the report takes a while; its "Prekini" stops it.
    bool sawBox = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&sawBox] {
        if (auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget())) {
            QCOMPARE(box->objectName(), QStringLiteral("ReportProgress"));
            sawBox = true;
            box->cancel();
        }
    });
    watcher.start(50);
    const QString error = engine.start(templateFile(QStringLiteral("log.rpt")), QString(), data,
                                       ReportDestination::Pdf, pdf);
    watcher.stop();
    QVERIFY(sawBox);
    QVERIFY2(error.contains(QStringLiteral("prekinuta")), qPrintable(error));
    ReportJob::waitForAll();
    QVERIFY(!QFile::exists(pdf));
    // A stop is the user's: not logged as a fault.
    QVERIFY(!QFile::exists(m_home->path(QStringLiteral("ErrorLog.txt"))));
}

void ReportEngineTest::printerWithoutAPrinterIsAnError()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is set up here: the test would print");
    addCalls(1);
    ReportData data(m_db, Key);
    ReportEngine engine;
    const QString error =
        engine.start(templateFile(QStringLiteral("log.rpt")), QString(), data, ReportDestination::Printer);
    QVERIFY(error.contains(QStringLiteral("štampač")));
}

QTEST_MAIN(ReportEngineTest)
#include "reportengine_test.moc"
