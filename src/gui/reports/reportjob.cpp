#include "gui/reports/reportjob.h"

#include "core/db/threadstate.h"
#include "gui/reports/reportengine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QThread>

namespace velmora::reports {

// The half of a job that lives on its thread: it owns the document from
// the moment it is filled, and every use of it happens here.
class ReportWorker final : public QObject
{
    Q_OBJECT

public:
    ReportWorker(ReportJob::Render render, std::unique_ptr<QTextDocument> document, QString title,
                 std::shared_ptr<std::atomic_bool> cancel, std::shared_ptr<std::atomic_bool> stopPaint)
        : m_render(std::move(render)), m_document(std::move(document)), m_title(std::move(title)),
          m_cancel(std::move(cancel)), m_stopPaint(std::move(stopPaint))
    {
    }

    void layOut(const ReportPaper &paper);
    void paint(const std::shared_ptr<QPagedPaintDevice> &device);
    void writePdf(const QString &pdfFile);
    void renderPage(int page, int width);

signals:
    void progress(int done, int total);
    void firstPage(const QImage &image);
    void laidOut(int pages);
    void failed(const QString &error);
    void pageImage(int page, const QImage &image);
    void painted(const QString &error);

private:
    bool cancelled() const { return m_cancel->load(); }
    // The filled document; false (with failed emitted) when it cannot be made.
    bool ensureDocument(const ReportPaper *paper = nullptr);
    void showFirstPage(const QString &html, const ReportPaper &paper);
    QImage pagePicture(QTextDocument &document, int page, int pages, int width) const;
    ReportPageProgress pageProgress();

    ReportJob::Render m_render;
    std::unique_ptr<QTextDocument> m_document;
    QString m_title;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<std::atomic_bool> m_stopPaint;
    // The paper the preview is laid out for: a PDF writer that never paints
    // gives the page's metrics.
    std::unique_ptr<QBuffer> m_sink;
    std::unique_ptr<QPdfWriter> m_paper;
    int m_resolution = 0;
    int m_pages = 0;
};

namespace {

// Rows of the early first page: more than a page holds.
constexpr int FirstPageRows = 120;

} // namespace

bool ReportWorker::ensureDocument(const ReportPaper *paper)
{
    if (m_document)
        return true;
    emit progress(0, 0);
    FirstRows first;
    if (paper && paper->firstPageWidth > 0) {
        first.rows = FirstPageRows;
        first.filled = [this, paper](const QString &html) { showFirstPage(html, *paper); };
    }
    const RenderResult filled = m_render(first);
    if (cancelled())
        return false;
    if (!filled.ok()) {
        emit failed(filled.error);
        return false;
    }
    m_document = reportDocument(filled.html);
    return !cancelled();
}

// Laying out a long table takes seconds; its first rows alone give the
// first page in a moment.  The columns may still shift a little when the
// whole is laid out, and the page count comes then.
void ReportWorker::showFirstPage(const QString &html, const ReportPaper &paper)
{
    if (cancelled())
        return;
    const std::unique_ptr<QTextDocument> first = reportDocument(html);
    // Only a page followed by another is complete.
    if (layOutReport(*first, *m_paper) < 2 || cancelled())
        return;
    emit firstPage(pagePicture(*first, 0, 0, paper.firstPageWidth));
}

QImage ReportWorker::pagePicture(QTextDocument &document, int page, int pages, int width) const
{
    const qreal scale = qreal(width) / m_paper->width();
    QImage image(width, qRound(m_paper->height() * scale), QImage::Format_RGB32);
    // The picture has the paper's resolution, so the foot's font comes out
    // as on paper and the painter's scale shrinks everything alike.
    const int dotsPerMeter = qRound(m_resolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paintReportPage(painter, document, m_title, page, pages, QSizeF(m_paper->width(), m_paper->height()));
    painter.end();
    return image;
}

ReportPageProgress ReportWorker::pageProgress()
{
    m_stopPaint->store(false);
    return [this](int done, int total) {
        emit progress(done, total);
        return !cancelled() && !m_stopPaint->load();
    };
}

void ReportWorker::layOut(const ReportPaper &paper)
{
    m_paper.reset();
    m_sink = std::make_unique<QBuffer>();
    m_paper = std::make_unique<QPdfWriter>(m_sink.get());
    m_paper->setPageLayout(paper.layout);
    m_paper->setResolution(paper.resolution);
    m_resolution = paper.resolution;
    if (!ensureDocument(&paper))
        return;
    m_pages = layOutReport(*m_document, *m_paper);
    if (!cancelled())
        emit laidOut(m_pages);
}

void ReportWorker::renderPage(int page, int width)
{
    if (!m_paper || page < 0 || page >= m_pages || width <= 0 || cancelled())
        return;
    emit pageImage(page, pagePicture(*m_document, page, m_pages, width));
}

void ReportWorker::paint(const std::shared_ptr<QPagedPaintDevice> &device)
{
    if (!ensureDocument())
        return;
    const QString error = paintReport(*m_document, *device, m_title, pageProgress());
    if (!cancelled())
        emit painted(error);
    // The preview's pages are drawn from the paper's layout.
    if (m_paper)
        m_pages = layOutReport(*m_document, *m_paper);
}

void ReportWorker::writePdf(const QString &pdfFile)
{
    if (!ensureDocument())
        return;
    const QString error = writeReportPdf(*m_document, m_title, pdfFile, pageProgress());
    const bool stopped = m_stopPaint->load();
    if (cancelled() || stopped)
        QFile::remove(pdfFile);
    if (!cancelled())
        emit painted(error);
}

namespace {

// Threads of jobs let go while busy; waited for before the program ends.
QList<QPointer<QThread>> &runningThreads()
{
    static QList<QPointer<QThread>> threads;
    return threads;
}

} // namespace

ReportJob::ReportJob(Render render, QString title, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_cancel(std::make_shared<std::atomic_bool>(false)),
      m_stopPaint(std::make_shared<std::atomic_bool>(false)), m_busy(std::make_shared<std::atomic_int>(0))
{
    m_thread = new QThread;
    m_worker = new ReportWorker(std::move(render), nullptr, m_title, m_cancel, m_stopPaint);
    startThread();
}

ReportJob::ReportJob(std::unique_ptr<QTextDocument> document, QString title, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_cancel(std::make_shared<std::atomic_bool>(false)),
      m_stopPaint(std::make_shared<std::atomic_bool>(false)), m_busy(std::make_shared<std::atomic_int>(0))
{
    auto *thread = new QThread;
    m_thread = thread;
    document->setParent(nullptr);
    document->moveToThread(thread);
    m_worker = new ReportWorker(Render(), std::move(document), m_title, m_cancel, m_stopPaint);
    startThread();
}

void ReportJob::startThread()
{
    QThread *thread = m_thread;
    ReportWorker *worker = m_worker;
    thread->setObjectName(QStringLiteral("ReportJob"));
    worker->moveToThread(thread);
    db::releaseThreadStateAtEnd(*thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    // Nothing reaches the caller once the job is cancelled.
    connect(worker, &ReportWorker::progress, this, [this](int done, int total) {
        if (!isCancelled())
            emit progress(done, total);
    });
    connect(worker, &ReportWorker::firstPage, this, [this](const QImage &image) {
        if (!isCancelled())
            emit firstPage(image);
    });
    connect(worker, &ReportWorker::laidOut, this, [this](int pages) {
        if (!isCancelled())
            emit laidOut(pages);
    });
    connect(worker, &ReportWorker::failed, this, [this](const QString &error) {
        if (!isCancelled())
            emit failed(error);
    });
    connect(worker, &ReportWorker::pageImage, this, [this](int page, const QImage &image) {
        if (!isCancelled())
            emit pageImage(page, image);
    });
    connect(worker, &ReportWorker::painted, this, [this](const QString &error) {
        if (!isCancelled())
            emit painted(error);
    });

    static bool waitsAtExit = false;
    if (!waitsAtExit && QCoreApplication::instance()) {
        waitsAtExit = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ReportJob::waitForAll(); });
    }
    runningThreads().append(thread);
    thread->start(QThread::LowPriority);
}

ReportJob::~ReportJob()
{
    // A thread in the middle of a long step is not waited for here (that
    // would hold the event loop): it sees the flag, ends and deletes itself.
    // A request that starts from now on sees the flag and does nothing.
    cancel();
    if (!m_thread)
        return;
    m_thread->quit();
    if (m_busy->load() == 0) {
        m_thread->wait();
        delete m_thread.data();
    }
}

void ReportJob::cancel()
{
    m_cancel->store(true);
}

void ReportJob::waitForAll()
{
    QList<QPointer<QThread>> &threads = runningThreads();
    for (const QPointer<QThread> &thread : std::as_const(threads)) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
    // The ended threads delete themselves through the event queue.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    threads.removeAll(QPointer<QThread>());
}

template <typename Slot> void ReportJob::post(Slot slot)
{
    ReportWorker *worker = m_worker;
    if (isCancelled() || !worker)
        return;
    QMetaObject::invokeMethod(
        worker,
        [worker, slot, busy = m_busy, cancel = m_cancel] {
            ++*busy;
            if (!cancel->load())
                slot(*worker);
            --*busy;
        },
        Qt::QueuedConnection);
}

void ReportJob::layOut(const ReportPaper &paper)
{
    post([paper](ReportWorker &worker) { worker.layOut(paper); });
}

void ReportJob::paint(std::shared_ptr<QPagedPaintDevice> device)
{
    post([device](ReportWorker &worker) { worker.paint(device); });
}

void ReportJob::stopPainting()
{
    m_stopPaint->store(true);
}

void ReportJob::writePdf(const QString &pdfFile)
{
    post([pdfFile](ReportWorker &worker) { worker.writePdf(pdfFile); });
}

void ReportJob::requestPage(int page, int width)
{
    post([page, width](ReportWorker &worker) { worker.renderPage(page, width); });
}

} // namespace velmora::reports

#include "reportjob.moc"
