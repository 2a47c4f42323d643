/*
 * Shows a report's pages in a non-modal window while a ReportJob lays out, renders and prints
 * them. The constructor builds the page layout from the default printer, connects the job's
 * signals and asks the job to lay out. Those signals bring progress, an early first page, the page
 * count, page pictures and print results back into the dialog. ReportPageStrip paints only the
 * pages in view and asks pageFor for each picture. pageFor requests missing or wrongly sized
 * pictures from the job, and forgetFarPages trims the m_images cache after each paint. Zooming
 * resizes the strip, which changes the pixel width asked for, so every page in view is requested
 * again.
 */
#include "gui/reports/reportpreview.h"

#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/reports/reportengine.h"
#include "gui/reports/reportjob.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora::reports {

namespace {

// Width of a page at zoom 1 (about its size on paper at 96 dpi) and the
// grey gap around the pages.
constexpr int PageWidth = 800;
constexpr int Gap = 16;
// Pictures kept of pages out of view.
constexpr int KeptPages = 12;

// A word of the preview itself, keyed by its built-in Serbian text.
QString text(const QString &builtIn)
{
    // The built-in text is passed both as the lookup key and as the third argument.
    return interfaceText(QStringLiteral("Texts"), builtIn, builtIn);
}

} // namespace

// The pages one below the other, each drawn when it comes into view.
class ReportPageStrip final : public QWidget
{
public:
    // m_full is the whole sheet and m_body its printable area, both in points; the full rect fixes
    // the page's aspect ratio and the body is where the picture is drawn.
    ReportPageStrip(ReportPreview *preview, const QPageLayout &paper)
        : QWidget(preview), m_preview(preview), m_full(paper.fullRect(QPageLayout::Point)),
          m_body(paper.paintRect(QPageLayout::Point))
    {
    }

    void setPages(int pages)
    {
        m_pages = pages;
        // Resizing to sizeHint makes the scroll area's range follow the page count.
        resize(sizeHint());
        update();
    }
    void setZoom(qreal zoom)
    {
        m_zoom = zoom;
        resize(sizeHint());
        update();
    }
    qreal zoom() const { return m_zoom; }

    QSize pageSize() const
    {
        const int width = qRound(PageWidth * m_zoom);
        // Height keeps the paper's aspect ratio: at zoom 1 a 595 x 842 pt sheet gives width 800
        // and height round(800 * 842 / 595) = 1132.
        return QSize(width, qRound(width * m_full.height() / m_full.width()));
    }
    QSize sizeHint() const override
    {
        const QSize page = pageSize();
        // One Gap at each side and one below every page plus one on top: three such pages give 832
        // x (3 * 1148 + 16) = 832 x 3460.
        return QSize(page.width() + 2 * Gap, m_pages * (page.height() + Gap) + Gap);
    }
    // Width in device pixels of a page's picture.
    int bodyPixelWidth() const
    {
        // Body width in points times screen pixels per point times the device pixel ratio: a 535
        // pt body on a 595 pt sheet at width 800 and ratio 1 gives 719. This width also keys
        // requests, so a new zoom or ratio re-requests the pages.
        return qRound(m_body.width() * pageSize().width() / m_full.width() * devicePixelRatioF());
    }
    // The Gap / 2 offset splits each gap between its neighbours: with pages 1132 high, y = 1150
    // gives (1142 / 1148) = 0 and y = 1160 gives 1. The result is clamped to the last page, and is
    // 0 when there are none.
    int pageAt(int y) const { return qBound(0, (y - Gap / 2) / (pageSize().height() + Gap), qMax(0, m_pages - 1)); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().dark());
        // Before any page is known only the background is drawn and nothing is requested.
        if (m_pages <= 0)
            return;
        const QSize size = pageSize();
        // Scale is screen pixels per point of paper.
        const qreal scale = size.width() / m_full.width();
        // Only pages crossing the exposed rect are drawn, so pages out of view are never
        // requested.
        const int first = pageAt(event->rect().top());
        const int last = pageAt(event->rect().bottom());
        for (int page = first; page <= last; ++page) {
            // Each sheet is centred but stays at least Gap from the left edge when the strip is
            // narrower than the page.
            const QRect sheet(qMax(Gap, (width() - size.width()) / 2), Gap + page * (size.height() + Gap),
                              size.width(), size.height());
            painter.fillRect(sheet, Qt::white);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(sheet.adjusted(0, 0, -1, -1));
            const QRectF body(sheet.left() + (m_body.left() - m_full.left()) * scale,
                              sheet.top() + (m_body.top() - m_full.top()) * scale, m_body.width() * scale,
                              m_body.height() * scale);
            // While no picture is ready only the white sheet shows; a picture of another width is
            // stretched into the body rect.
            if (const QImage *image = m_preview->pageFor(page, bodyPixelWidth()))
                painter.drawImage(body, *image);
        }
        // Trimming follows each paint, with first and last as the pages now in view.
        m_preview->forgetFarPages(first, last);
    }

private:
    ReportPreview *m_preview;
    QRectF m_full;
    QRectF m_body;
    int m_pages = 0;
    qreal m_zoom = 1.0;
};

// The dialog deletes itself on close, so the returned pointer is only valid while the preview is
// open.
ReportPreview *ReportPreview::open(std::unique_ptr<ReportJob> job, QWidget *parent)
{
    auto *preview = new ReportPreview(std::move(job), parent);
    preview->setWindowState(Qt::WindowMaximized);
    preview->show();
    return preview;
}

ReportPreview::ReportPreview(std::unique_ptr<ReportJob> job, QWidget *parent)
    : QDialog(parent, Qt::Window), m_job(std::move(job))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // An empty job title falls back to the interface text for "Izveštaj".
    setWindowTitle(m_job->title().isEmpty() ? text(QStringLiteral("Izveštaj")) : m_job->title());

    // The pages are laid out as the default printer prints them.
    const QPrinter printer(QPrinter::HighResolution);
    ReportPaper paper;
    paper.layout = reportPageLayout(printer.pageLayout());
    paper.resolution = printer.resolution();

    m_print = new QPushButton(QStringLiteral("Š&tampaj"), this);
    m_print->setObjectName(QStringLiteral("CmdPrint"));
    // Printing is disabled until onLaidOut reports the page count.
    m_print->setEnabled(false);
    m_zoomOut = new QPushButton(QStringLiteral("U&manji"), this);
    m_zoomOut->setObjectName(QStringLiteral("CmdUmanji"));
    m_zoomIn = new QPushButton(QStringLiteral("U&većaj"), this);
    m_zoomIn->setObjectName(QStringLiteral("CmdUvecaj"));
    auto *closeButton = new QPushButton(QStringLiteral("&Zatvori"), this);
    closeButton->setObjectName(QStringLiteral("CmdClose"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LblStrana"));
    m_pageLabel->setTextFormat(Qt::PlainText);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_stop = new QPushButton(QStringLiteral("&Prekini"), this);
    m_stop->setObjectName(QStringLiteral("CmdPrekini"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_print);
    bar->addWidget(m_zoomOut);
    bar->addWidget(m_zoomIn);
    bar->addWidget(m_pageLabel);
    bar->addStretch(1);
    bar->addWidget(m_status);
    bar->addWidget(m_progress);
    bar->addWidget(m_stop);
    bar->addWidget(closeButton);

    // The strip uses the same layout the job receives, so the pictures fit the drawn sheets.
    m_strip = new ReportPageStrip(this, paper.layout);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Pages"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_strip);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(1000, 760);

    connect(m_print, &QPushButton::clicked, this, &ReportPreview::print);
    connect(m_stop, &QPushButton::clicked, this, &ReportPreview::stop);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { zoom(0.8); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel);

    connect(m_job.get(), &ReportJob::progress, this, &ReportPreview::onProgress);
    connect(m_job.get(), &ReportJob::laidOut, this, &ReportPreview::onLaidOut);
    connect(m_job.get(), &ReportJob::failed, this, &ReportPreview::onFailed);
    connect(m_job.get(), &ReportJob::pageImage, this, &ReportPreview::onPageImage);
    connect(m_job.get(), &ReportJob::painted, this, &ReportPreview::onPrinted);

    connect(m_job.get(), &ReportJob::firstPage, this, &ReportPreview::onFirstPage);

    showBusy(text(QStringLiteral("Izveštaj se priprema...")));
    // Taken from the strip at zoom 1, so the early first page comes at the width the strip will
    // ask for; this needs the strip to exist, and layOut runs only after every signal is
    // connected.
    paper.firstPageWidth = m_strip->bodyPixelWidth();
    m_job->layOut(paper);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showBusy(const QString &text)
{
    m_status->setText(text);
    // A 0..0 range puts QProgressBar in its busy state until onProgress gives a total.
    m_progress->setRange(0, 0);
    m_status->show();
    m_progress->show();
    m_stop->show();
}

void ReportPreview::onProgress(int done, int total)
{
    // A total of zero or less means the amount of work is unknown, so the bar goes back to busy.
    if (total <= 0) {
        m_progress->setRange(0, 0);
        return;
    }
    m_progress->setRange(0, total);
    m_progress->setValue(done);
}

void ReportPreview::onFirstPage(const QImage &image)
{
    // Once the real page count is known a late early page is ignored, so it cannot shrink the
    // strip back to one page.
    if (m_pages > 0)
        return;
    m_standIn = image;
    m_strip->setPages(1);
    // pageShown(0) is emitted although hasPage(0) stays false until the real picture of page 0
    // arrives.
    emit pageShown(0);
}

void ReportPreview::onLaidOut(int pages)
{
    // The early first page stands in until its final picture comes.
    m_images.clear();
    m_requested.clear();
    m_pages = pages;
    m_status->hide();
    m_progress->hide();
    m_stop->hide();
    m_print->setEnabled(true);
    m_strip->setPages(pages);
    updatePageLabel();
    emit laidOut(pages);
}

void ReportPreview::onFailed(const QString &error)
{
    // The failure is shown over the parent rather than over the preview being closed.
    QWidget *owner = parentWidget();
    close();
    reportFailure(FailurePlace::report(owner), error);
}

const QImage *ReportPreview::pageFor(int page, int width)
{
    const auto shown = m_images.constFind(page);
    const bool current = shown != m_images.cend() && shown->width() == width;
    // m_requested asks the job once per page and width: page 3 shown at 719 px is requested on the
    // first paint, later paints find 719 recorded and skip, and a zoom to width 899 requests it
    // again.
    if (!current && m_requested.value(page) != width) {
        m_requested.insert(page, width);
        m_job->requestPage(page, width);
    }
    // A picture of another size stands in until the right one comes.
    if (shown != m_images.cend())
        return &*shown;
    return page == 0 && !m_standIn.isNull() ? &m_standIn : nullptr;
}

void ReportPreview::onPageImage(int page, const QImage &image)
{
    // The pending entry is cleared only when the arriving width matches the latest one asked, so a
    // late picture of an older width keeps the newer request open while still standing in.
    if (m_requested.value(page) == image.width())
        m_requested.remove(page);
    m_images.insert(page, image);
    if (page == 0)
        m_standIn = QImage();
    m_strip->update();
    emit pageShown(page);
}

void ReportPreview::forgetFarPages(int first, int last)
{
    // Up to KeptPages pictures are kept whatever their place.
    if (m_images.size() <= KeptPages)
        return;
    for (auto it = m_images.begin(); it != m_images.end();) {
        // Six pages are kept on each side of the visible range: with pages 20 to 21 in view, pages
        // 14 to 27 survive. A dropped page has no pending entry, so scrolling back requests it
        // again.
        if (it.key() < first - KeptPages / 2 || it.key() > last + KeptPages / 2)
            it = m_images.erase(it);
        else
            ++it;
    }
}

void ReportPreview::zoom(qreal factor)
{
    // Zoom stays within 0.5 to 3.0: five zoom-ins from 1 go 1.25, 1.56, 1.95, 2.44 and then clamp
    // at 3.0.
    const qreal zoom = qBound(0.5, m_strip->zoom() * factor, 3.0);
    // The scroll position is kept as a fraction of the strip's height, so the same part of the
    // report stays in view after resizing.
    const qreal at = m_scroll->verticalScrollBar()->value() / qMax(1.0, qreal(m_strip->height()));
    m_strip->setZoom(zoom);
    m_scroll->verticalScrollBar()->setValue(qRound(at * m_strip->height()));
    m_zoomIn->setEnabled(zoom < 3.0);
    m_zoomOut->setEnabled(zoom > 0.5);
}

void ReportPreview::updatePageLabel()
{
    if (m_pages <= 0) {
        m_pageLabel->clear();
        return;
    }
    // The label names the page under the middle of the viewport.
    const int middle = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 2;
    m_pageLabel->setText(reportPageNumber(m_strip->pageAt(middle), m_pages));
}

void ReportPreview::print()
{
    const QString missing = printerMissing();
    // A non-empty text from printerMissing is shown as the failure and nothing is sent to the job.
    if (!missing.isEmpty()) {
        reportFailure(FailurePlace::report(this), missing);
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(windowTitle());
    m_printing = true;
    // m_stopped is reset so an earlier stop does not silence this print's error.
    m_stopped = false;
    m_print->setEnabled(false);
    showBusy(text(QStringLiteral("Štampa...")));
    m_job->paint(std::move(printer));
}

void ReportPreview::onPrinted(const QString &error)
{
    m_printing = false;
    m_status->hide();
    m_progress->hide();
    m_stop->hide();
    m_print->setEnabled(true);
    // An error that follows the user's stop is not shown, but it is still passed on through
    // printed.
    if (!error.isEmpty() && !m_stopped)
        reportFailure(FailurePlace::report(this), error);
    emit printed(error);
}

void ReportPreview::stop()
{
    // While printing, stop ends only the printing and the preview stays open.
    if (m_printing) {
        m_stopped = true;
        m_job->stopPainting();
        return;
    }
    // Stopped while the report is made: nothing is shown.
    m_job->cancel();
    close();
}

} // namespace velmora::reports
