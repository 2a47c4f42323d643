// The preview of a long report, the way a user meets it: "Nenaplaceni
// razgovori" over a database of unpaid calls in 100 rooms (about 100 pages,
// "--report-pages=N" for another length).  A timed command (not Google
// Benchmark): it prints how long the first page takes to show and the
// longest stall of the event loop meanwhile, measured by a 5 ms timer on the
// window's thread, as the record timer and the sockets would feel it.
//
// "--old" measures the preview as it was made before the report had a
// thread of its own: the document filled and laid out on the window's
// thread and painted into a print preview dialog.
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/foundation/appfolder.h"
#include "core/foundation/keappini.h"
#include "core/foundation/money.h"
#include "core/foundation/runcontext.h"
#include "core/foundation/site.h"
#include "core/reports/defaulttemplates.h"
#include "core/reports/reportdata.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportjob.h"
#include "gui/reports/reportpreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace velmora;

namespace {

const QString Key = QStringLiteral("k71-m");
// Rows of nenaplaceno.rpt on an A4 page, room headings and sums included.
constexpr int RowsPerPage = 49;

void makeDatabase(const QString &path, int pages)
{
    if (!db::createDatabase(path, Key))
        qFatal("the database cannot be made");
    db::Connection conn;
    if (conn.open(path, Key) != db::OpenError::None)
        qFatal("the database cannot be opened");
    db::Transaction tx(conn);
    db::Statement insert = conn.prepare(QStringLiteral("INSERT INTO Log (Datum, Lokal, Soba, CO, Broj, Trajanje, Impuls, Cena, naplaceno, "
                                    "stampa) VALUES (?, ?, ?, '1', ?, '00:02:05', '2', ?, 0, 1)"));
    const int calls = pages * RowsPerPage;
    for (int i = 0; i < calls; ++i) {
        const int room = 100 + i % 100;
        insert.bind(1, QStringLiteral("2026-03-%1 %2:%3:00")
                           .arg(i % 28 + 1, 2, 10, QChar(u'0'))
                           .arg(8 + i % 12, 2, 10, QChar(u'0'))
                           .arg(i % 60, 2, 10, QChar(u'0')))
            .bind(2, QString::number(room))
            .bind(3, QString::number(room))
            .bind(4, QStringLiteral("0631%1").arg(i, 6, 10, QChar(u'0')))
            .bind(5, Money::fromUnits(1234500 + (i % 97) * 10000))
            .run();
        insert.reset();
    }
    conn.exec(QStringLiteral("INSERT INTO LogStampa (ID) SELECT ID FROM Log"));
    tx.commit();
}

// The longest time the event loop went without serving its timer.
class StallMeter
{
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    qint64 longest()
    {
        tick();
        return m_longest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int pages = 100;
    bool old = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--report-pages=", 15) == 0)
            pages = std::atoi(argv[i] + 15);
        else if (std::strcmp(argv[i], "--old") == 0)
            old = true;
    }
    QApplication app(argc, argv);
    QTemporaryDir home;
    Site site(home.filePath(QStringLiteral("Velmora")), home.path());
    site.editContext().ShowErrorBoxes = false;
    const QString path = home.filePath(QStringLiteral("telefon.mdb"));
    makeDatabase(path, pages);
    reports::installDefaultTemplates(home.path(), home.path());
    const QString templatePath = reports::templatePath(home.path(), QStringLiteral("nenaplaceno.rpt"));
    reports::ReportData data(path, Key);

    QWidget window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    StallMeter meter;
    QCoreApplication::processEvents();
    const qint64 started = meter.elapsed();
    qint64 firstPage = -1;
    qint64 laidOut = -1;
    int count = 0;
    if (old) {
        QString error;
        std::unique_ptr<QTextDocument> document = reports::buildReportDocument(templatePath, QString(), data, &error);
        if (!document)
            qFatal("%s", qPrintable(error));
        QPrintPreviewDialog dialog(&window);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter *printer) {
            reports::paintReport(*document, *printer, QString());
            if (firstPage < 0)
                firstPage = meter.elapsed() - started;
        });
        dialog.setWindowState(Qt::WindowMaximized);
        dialog.show();
        waitUntil([&] { return firstPage >= 0; });
        count = document->pageCount();
    } else {
        reports::ReportEngine engine(&window);
        const QString error = engine.start(templatePath, QString(), data, reports::ReportDestination::Preview);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        auto *preview = qobject_cast<reports::ReportPreview *>(engine.preview());
        QObject::connect(preview, &reports::ReportPreview::pageShown, [&](int page) {
            if (page == 0 && firstPage < 0)
                firstPage = meter.elapsed() - started;
        });
        QObject::connect(preview, &reports::ReportPreview::laidOut,
                         [&](int) { laidOut = meter.elapsed() - started; });
        // Until every page is laid out and the first drawn from that layout.
        waitUntil([&] { return laidOut >= 0 && preview->hasPage(0); });
        count = preview->pageCount();
        preview->close();
    }
    const qint64 stall = meter.longest();
    if (laidOut < 0)
        laidOut = firstPage;
    std::printf("%s preview of %d pages (%d calls): first page shown in %lld ms, all pages laid out in %lld ms; "
                "longest event-loop stall %lld ms\n",
                old ? "old" : "new", count, pages * RowsPerPage, firstPage, laidOut, stall);
    reports::ReportJob::waitForAll();
    return 0;
}
