#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QSet>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace velmora::reports {

class ReportJob;
class ReportPageStrip;

// The preview of a report (`ReportPreview`): opens at once, maximised and
// not modal, with a progress bar and "Prekini" while the report is filled
// and laid out on its job's thread; a long report's first page shows
// early; then the pages, each drawn on that thread when it comes into
// view.  "Štampaj" prints the same pages on
// the default printer, also on the job's thread.  Closing the preview
// stops the job.  An error of the job is logged and shown over the
// preview's parent, and the preview closes.
class ReportPreview final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPreview)

public:
    // Opens the preview of the job's report and starts laying it out.
    static ReportPreview *open(std::unique_ptr<ReportJob> job, QWidget *parent);
    ~ReportPreview() override;

    // 0 until the report is laid out.
    int pageCount() const { return m_pages; }
    // The first page shows early (pageShown(0)) from the report's first
    // rows; hasPage tells the pictures of the laid-out report.
    bool hasPage(int page) const { return m_images.contains(page); }
    ReportJob &job() const { return *m_job; }

signals:
    void laidOut(int pages);
    void pageShown(int page);
    void printed(const QString &error);

private:
    ReportPreview(std::unique_ptr<ReportJob> job, QWidget *parent);
    void onFirstPage(const QImage &image);
    void onLaidOut(int pages);
    void onProgress(int done, int total);
    void onFailed(const QString &error);
    void onPageImage(int page, const QImage &image);
    void onPrinted(const QString &error);
    void print();
    void stop();
    void zoom(qreal factor);
    void updatePageLabel();
    void showBusy(const QString &text);

    friend class ReportPageStrip;
    // The strip asks for a page it shows; width in device pixels.
    const QImage *pageFor(int page, int width);
    void forgetFarPages(int first, int last);

    std::unique_ptr<ReportJob> m_job;
    ReportPageStrip *m_strip = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_zoomIn = nullptr;
    QPushButton *m_zoomOut = nullptr;
    int m_pages = 0;
    bool m_printing = false;
    bool m_stopped = false;
    QHash<int, QImage> m_images;
    QImage m_standIn; // the early first page
    QHash<int, int> m_requested; // page -> width asked for
};

} // namespace velmora::reports
