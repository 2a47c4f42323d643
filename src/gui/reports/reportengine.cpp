/*
 * Turns a report template and its data into a QTextDocument, lays it out on a paged device with
 * room left for a foot, and paints each page's body with the title and page number at the foot.
 * The HTML comes from renderReport, and reportDocument wraps it. layOutReport must run before
 * paintReportPage, because the page height it paints by is the document's pageSize set there.
 * ReportEngine::start builds data that uses the caller's connection on this thread and hands it to
 * deliver; any other data goes to a ReportJob on its own thread, and waitForPaper keeps the event
 * loop turning until the printer or PDF result comes back. Errors travel as returned text, and
 * fail logs them and shows them.
 */
#include "gui/reports/reportengine.h"

#include "core/foundation/logs.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportrender.h"
#include "gui/foundation/failure.h"
#include "gui/reports/reportjob.h"
#include "gui/reports/reportpreview.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTextDocument>
#include <QTimer>

namespace velmora::reports {

namespace {

// A job shorter than this shows no progress box.
constexpr qint64 QuietMs = 400;

// Built for the device's resolution, so the foot has the same height whether bodyHeight reserves
// its room or paintReportPage draws it.
QFont footFont(const QTextDocument &document, QPaintDevice *device)
{
    QFont font(document.defaultFont(), device);
    font.setPointSizeF(7.5);
    return font;
}

// Height of the page body: the last lines leave room for the foot.
qreal bodyHeight(const QTextDocument &document, QPaintDevice &device)
{
    const QFontMetricsF foot(footFont(document, &device), &device);
    // Two foot heights are kept free: on a device 3300 units high with a foot 40 high, the body
    // gets 3220.
    return device.height() - 2 * foot.height();
}

// Runs a job that ends on paper (printer or PDF) while the event loop
// keeps turning; after a moment a progress box with "Prekini" holds the
// user's input off the windows.  Returns the job's error text; *stopped
// tells a stop by the user.
QString waitForPaper(ReportJob &job, QWidget *parent, bool *stopped)
{
    *stopped = false;
    QString result;
    bool finished = false;
    const auto finish = [&](const QString &error) {
        result = error;
        finished = true;
    };
    // Both signals end the wait; whichever arrives sets the returned text, empty on success.
    QObject::connect(&job, &ReportJob::painted, &job, finish);
    QObject::connect(&job, &ReportJob::failed, &job, finish);
    int done = 0;
    int total = 0;
    QObject::connect(&job, &ReportJob::progress, &job, [&](int d, int t) {
        done = d;
        total = t;
    });

    // Wakes the loop to show the box and its progress.
    QTimer tick;
    // Without this timer, WaitForMoreEvents could sleep while no other events come, and the
    // elapsed time and the box's progress would not be checked.
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    while (!finished) {
        // Without a parent window no box ever appears, so such a wait shows nothing and cannot be
        // stopped by the user.
        if (!box && parent && clock.elapsed() > QuietMs) {
            box = std::make_unique<QProgressDialog>(MessageOr(543, QStringLiteral("Izveštaj se priprema...")),
                                                    MessageOr(544, QStringLiteral("&Prekini")), 0, 0, parent);
            box->setObjectName(QStringLiteral("ReportProgress"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setMinimumDuration(0);
            box->setAutoReset(false);
            box->show();
        }
        if (box) {
            box->setMaximum(total);
            // While total is 0 (filling and laying out) the range 0..0 shows a busy bar; later it
            // reads, for example, 3 of 10.
            box->setValue(total > 0 ? done : 0);
            if (box->wasCanceled()) {
                // Only the flag is set: the job's thread sees it at its next page, and nothing
                // more from it is delivered.
                job.cancel();
                *stopped = true;
                return MessageOr(545, QStringLiteral("Štampa izveštaja je prekinuta."));
            }
        }
        // Until the box shows, the user's input waits: no second print may
        // start inside this one.
        QCoreApplication::processEvents(box ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                            : QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return result;
}

} // namespace

// page counts from 0, so page 0 of 5 reads "Strana 1 od 5"; pages 0 means the count is not known
// yet.
QString reportPageNumber(int page, int pages)
{
    return pages > 0 ? MessageOr(502, QStringLiteral("Strana %1 od %2")).arg(page + 1).arg(pages)
                     : MessageOr(503, QStringLiteral("Strana %1")).arg(page + 1);
}

std::unique_ptr<QTextDocument> reportDocument(const QString &html)
{
    auto document = std::make_unique<QTextDocument>();
    // The default font must be set before setHtml so the HTML's text inherits it.
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The device's page margins are the margins.
    document->setDocumentMargin(0);
    document->setHtml(html);
    return document;
}

std::unique_ptr<QTextDocument> buildReportDocument(const QString &templatePath, const QString &title, ReportData &data,
                                                   QString *error)
{
    const RenderResult result = renderReport(templatePath, title, data);
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return nullptr;
    }
    return reportDocument(result.html);
}

// Each margin is raised to at least MinimumMarginMm: margins of 5 mm become 15, a 20 mm margin
// stays. The minimum margins are cleared so the device's own minimums cannot reject the fitted
// values.
QPageLayout reportPageLayout(QPageLayout layout)
{
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const QMarginsF fitted(std::max(margins.left(), MinimumMarginMm), std::max(margins.top(), MinimumMarginMm),
                           std::max(margins.right(), MinimumMarginMm), std::max(margins.bottom(), MinimumMarginMm));
    // A layout whose margins already suffice comes back untouched, units included.
    if (fitted != margins) {
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMinimumMargins(QMarginsF());
        layout.setMargins(fitted);
    }
    return layout;
}

namespace {

void fitReportMargins(QPagedPaintDevice &device)
{
    const QPageLayout fitted = reportPageLayout(device.pageLayout());
    // The device is only changed when a margin actually grew.
    if (!(fitted.margins(QPageLayout::Millimeter) == device.pageLayout().margins(QPageLayout::Millimeter)))
        device.setPageMargins(fitted.margins(QPageLayout::Millimeter), QPageLayout::Millimeter);
}

} // namespace

// Margins come first because device.width() and height() measure the area inside them; the page
// count depends on the page size set last.
int layOutReport(QTextDocument &document, QPagedPaintDevice &device)
{
    // The printer's own page layout, with room to hold and file the paper.
    fitReportMargins(device);
    // Laid out for the device itself, so fonts and lengths come out at its
    // resolution.
    document.documentLayout()->setPaintDevice(&device);
    document.setPageSize(QSizeF(device.width(), bodyHeight(document, device)));
    return document.pageCount();
}

// The body of page n is the stripe from n*body to (n+1)*body of the laid-out document, moved to
// the top: with body 3220, page 2 shows y 6440 to 9660. The foot sits at the bottom of pageSize,
// below the body.
void paintReportPage(QPainter &painter, QTextDocument &document, const QString &title, int page, int pages,
                     const QSizeF &pageSize)
{
    const qreal width = pageSize.width();
    const qreal body = document.pageSize().height();
    painter.save();
    const QRectF clip(0, page * body, width, body);
    painter.translate(0, -clip.top());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Black text whatever palette the application uses.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.save();
    const QFont font = footFont(document, painter.device());
    const QFontMetricsF foot(font, painter.device());
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF footRect(0, pageSize.height() - foot.height(), width, foot.height());
    const QString number = reportPageNumber(page, pages);
    // The number plus a four-character gap is kept free on the right, and the title is elided into
    // the rest on the left.
    const qreal numberWidth = foot.horizontalAdvance(number) + foot.averageCharWidth() * 4;
    painter.drawText(footRect, Qt::AlignRight | Qt::AlignVCenter, number);
    painter.drawText(footRect.adjusted(0, 0, -numberWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     foot.elidedText(title, Qt::ElideRight, width - numberWidth));
    painter.restore();
}

QString paintReport(QTextDocument &document, QPagedPaintDevice &device, const QString &title,
                    const ReportPageProgress &progress)
{
    QPainter painter;
    // begin opens the device; the first page needs no newPage.
    if (!painter.begin(&device))
        return QStringLiteral("Izveštaj ne može da se pošalje na štampu ili u datoteku.");

    const int pages = layOutReport(document, device);
    const QSizeF pageSize(device.width(), device.height());
    for (int page = 0; page < pages; ++page) {
        // Each later page must be started explicitly; a refusal ends painting with that page's
        // number.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("Strana %1 izveštaja ne može da se odštampa.").arg(page + 1);
        }
        paintReportPage(painter, document, title, page, pages, pageSize);
        // progress gets the pages done so far; returning false stops after the current page.
        if (progress && !progress(page + 1, pages)) {
            // What the printer has not been sent yet is not printed.
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            painter.end();
            return MessageOr(545, QStringLiteral("Štampa izveštaja je prekinuta."));
        }
    }
    if (!painter.end())
        return QStringLiteral("Izveštaj ne može da se završi.");
    return QString();
}

QString writeReportPdf(QTextDocument &document, const QString &title, const QString &pdfFile,
                       const ReportPageProgress &progress)
{
    QPdfWriter writer(pdfFile);
    // A4 with the minimum margins at 300 dpi, whatever printer is set up; paintReport's margin
    // fitting then changes nothing.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(MinimumMarginMm, MinimumMarginMm, MinimumMarginMm, MinimumMarginMm),
                          QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Velmora"));
    const QString error = paintReport(document, writer, title, progress);
    if (!error.isEmpty())
        return QStringLiteral("PDF datoteka %1 ne može da se upiše: %2").arg(pdfFile, error);
    return QString();
}

// Builds the document and writes it in one call, returning the build error when there is no
// document.
QString writeReportPdf(const QString &templatePath, const QString &title, ReportData &data, const QString &pdfFile)
{
    QString error;
    const std::unique_ptr<QTextDocument> document = buildReportDocument(templatePath, title, data, &error);
    if (!document)
        return error;
    return writeReportPdf(*document, title, pdfFile);
}

QString printerMissing()
{
    // A printer counts as missing only when there is neither a default one nor any available one.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
        return QStringLiteral("Nijedan štampač nije podešen.");
    return QString();
}

ReportEngine::ReportEngine(QWidget *parent) : m_parent(parent) {}

// Returns the same text, so callers can write return fail(error).
QString ReportEngine::fail(const QString &error) const
{
    reportFailure(FailurePlace::report(m_parent), error);
    return error;
}

QString ReportEngine::start(const QString &templatePath, const QString &title, ReportData &data,
                            ReportDestination destination, const QString &pdfFile)
{
    // Data read over the caller's connection is filled here, on the caller's thread, inside
    // whatever transaction is open.
    if (!data.opensOwnConnection()) {
        QString error;
        std::unique_ptr<QTextDocument> document = buildReportDocument(templatePath, title, data, &error);
        if (!document)
            return fail(error);
        return deliver(std::move(document), title, destination, pdfFile);
    }

    // What is wrong with the template is said at once; the rows are read on
    // the job's thread.
    const ReportTemplate checked = ReportTemplate::fromFile(templatePath);
    // Only the template is checked here, so its errors show at once; the rows are read later, on
    // the job's thread.
    if (!checked.isValid())
        return fail(checked.error());
    // Checked before any job starts, so no thread is spent on a print that cannot happen.
    if (destination == ReportDestination::Printer && !printerMissing().isEmpty())
        return fail(printerMissing());

    // mutable because renderReport takes the data as non-const.
    auto job = std::make_unique<ReportJob>(
        [templatePath, title, data](const FirstRows &first) mutable {
            return renderReport(templatePath, title, data, QDateTime::currentDateTime(), first);
        },
        title);
    if (destination == ReportDestination::Preview) {
        // m_preview is a QPointer, so preview() becomes null once the window is gone.
        m_preview = ReportPreview::open(std::move(job), m_parent);
        return QString();
    }
    if (destination == ReportDestination::Pdf) {
        job->writePdf(pdfFile);
    } else {
        // Shared because the job keeps the printer until its thread is done with it; the default
        // printer is used without a dialog.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(title);
        job->paint(std::move(printer));
    }
    bool stopped = false;
    const QString error = waitForPaper(*job, m_parent, &stopped);
    // The user's own stop is no fault: said to the caller, not in a box.
    return error.isEmpty() || stopped ? error : fail(error);
}

QString ReportEngine::deliver(std::unique_ptr<QTextDocument> document, const QString &title,
                              ReportDestination destination, const QString &pdfFile)
{
    if (destination == ReportDestination::Pdf) {
        const QString error = writeReportPdf(*document, title, pdfFile);
        return error.isEmpty() ? error : fail(error);
    }

    if (destination == ReportDestination::Printer) {
        if (!printerMissing().isEmpty())
            return fail(printerMissing());
        // Printed here, synchronously: no progress box and no way to stop it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        const QString error = paintReport(*document, printer, title);
        return error.isEmpty() ? error : fail(error);
    }

    // The window goes on while the preview is open; the preview's job owns
    // the document and ends with the preview.
    m_preview = ReportPreview::open(std::make_unique<ReportJob>(std::move(document), title), m_parent);
    return QString();
}

} // namespace velmora::reports
