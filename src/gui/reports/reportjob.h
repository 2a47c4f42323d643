#pragma once

#include "core/reports/reportrender.h"

#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QThread;
class QTextDocument;

namespace velmora::reports {

class ReportWorker;

// The paper a report is laid out for: page size, margins and resolution.
struct ReportPaper
{
    QPageLayout layout;
    int resolution = 300;
    // Width in pixels of the early picture of a long report's first page
    // (firstPage); 0: none.
    int firstPageWidth = 0;
};

// One report made on a thread of its own, so the program's event loop (the
// record timer, the exchange's sockets, the windows) keeps turning while a
// long report is read, filled, laid out and painted.  The job reads the
// database only through the render function, which opens a connection of
// its own on that thread.
//
// Every result arrives as a signal on the thread that made the job.  After
// cancel() (or once the job is destroyed) nothing more is delivered.  An
// idle job's thread ends with the job; a busy one finishes the step it is
// in and ends by itself (a PDF begun is removed), so that destroying a job
// never holds the caller.
class ReportJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportJob)

public:
    // Fills the template on the worker thread (renderReport); the first
    // rows are asked for when the preview wants an early first page.
    using Render = std::function<RenderResult(const FirstRows &first)>;

    ReportJob(Render render, QString title, QObject *parent = nullptr);
    // A document filled earlier on this thread; the job takes it over.
    ReportJob(std::unique_ptr<QTextDocument> document, QString title, QObject *parent = nullptr);
    ~ReportJob() override;

    // Fills the report and lays it out on the paper; then laidOut or failed.
    void layOut(const ReportPaper &paper);
    // Fills the report (unless filled already) and paints it on the device,
    // which the job holds until it is done with it; then painted.  A
    // printer's run stopped by cancel() or stopPainting() is aborted.
    void paint(std::shared_ptr<QPagedPaintDevice> device);
    // Stops a paint() or writePdf() under way (painted gives the stop as its
    // error); the laid-out pages stay.
    void stopPainting();
    // Fills the report and writes it as an A4 PDF file; then painted.
    void writePdf(const QString &pdfFile);
    // A picture of one laid-out page, width pixels wide; then pageImage.
    void requestPage(int page, int width);

    void cancel();
    bool isCancelled() const { return m_cancel->load(); }
    const QString &title() const { return m_title; }

    // Ends every job's thread and waits for it (before the program ends).
    static void waitForAll();

signals:
    // done of total pages painted; total 0 while the report is filled and
    // laid out.
    void progress(int done, int total);
    // A long report's first page, laid out from its first rows while the
    // whole is laid out; its foot has no page count yet.
    void firstPage(const QImage &image);
    void laidOut(int pages);
    void failed(const QString &error);
    void pageImage(int page, const QImage &image);
    // Empty on success.
    void painted(const QString &error);

private:
    void startThread();
    template <typename Slot> void post(Slot slot);

    QString m_title;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<std::atomic_bool> m_stopPaint;
    std::shared_ptr<std::atomic_int> m_busy; // requests the thread is running
    QPointer<QThread> m_thread;
    QPointer<ReportWorker> m_worker;
};

} // namespace velmora::reports
