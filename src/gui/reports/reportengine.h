#pragma once

#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace velmora::reports {

class ReportData;

// Where a started report goes.  The numbers of preview and printer are the
// ones the report windows have always used.
enum class ReportDestination {
    Preview = 0, // a maximised preview window; the caller does not wait for it
    Printer = 1, // the default printer, without a print dialog
    Pdf = 2,     // a PDF file (scripting and tests)
};

// The print engine of the report windows: fills a template (".rpt") from the
// data the window prepared and previews, prints or writes it as PDF, with
// the page number and the title at the foot of every page.  A missing or
// broken template, unreadable data or a failed print never ends the
// program: the error text is logged, returned and, when the engine has a
// parent window, shown in a box.
//
// A report whose data the engine reads over its own connection is filled,
// laid out and painted on a thread of its own (ReportJob), so the event
// loop keeps turning however long the report: the preview opens at once and
// shows the pages when they are laid out, printer and PDF wait with a
// progress box that can stop them.  Rows read inside the caller's
// transaction (a bill) are read here, over the caller's connection, and a
// document handed to deliver() goes to paper here: the caller's
// transaction may still be open, and the record timer must not run in it.
class ReportEngine final
{
public:
    explicit ReportEngine(QWidget *parent = nullptr);

    // Returns the error text, empty when the report was shown or printed
    // (for the preview: when its window opened; an error found later is
    // logged and shown the same way).  pdfFile is used only with
    // ReportDestination::Pdf.
    QString start(const QString &templatePath, const QString &title, ReportData &data, ReportDestination destination,
                  const QString &pdfFile = QString());
    // Sends a report filled earlier (buildReportDocument) to its destination.
    QString deliver(std::unique_ptr<QTextDocument> document, const QString &title, ReportDestination destination,
                    const QString &pdfFile = QString());
    // Logs the error and, with a parent window, shows it; returns it.
    QString fail(const QString &error) const;

    // The preview window of the last start, while it is open.
    QWidget *preview() const { return m_preview; }

private:
    QWidget *m_parent;
    QPointer<QWidget> m_preview;
};

// The error text when no printer is set up, else empty.
QString printerMissing();

// The filled report as a document ready for paper; nullptr with the error
// text when it cannot be made.
std::unique_ptr<QTextDocument> buildReportDocument(const QString &templatePath, const QString &title, ReportData &data,
                                                   QString *error);
// The filled HTML as a document ready for paper.
std::unique_ptr<QTextDocument> reportDocument(const QString &html);

// Called after each page painted (done of total); false stops the painting.
using ReportPageProgress = std::function<bool(int done, int total)>;

// Side, top and bottom margins of printed reports at least: room to hold,
// punch and file the paper, whatever less the printer would allow.
inline constexpr qreal MinimumMarginMm = 15.0;
// The printer's page layout with every margin at least MinimumMarginMm.
QPageLayout reportPageLayout(QPageLayout layout);

// The foot's page number: "Strana n od m", "Strana n" while pages is 0.
QString reportPageNumber(int page, int pages);

// Lays the document out for the device's pages (margins fitted as
// reportPageLayout says), the foot's room left free;
// returns the number of pages.
int layOutReport(QTextDocument &document, QPagedPaintDevice &device);
// Paints one page of a document laid out by layOutReport on a device of
// pageSize (in its units): the body and, at the foot, "title" and
// "Strana n od m" ("Strana n" while pages is 0: not known yet).
void paintReportPage(QPainter &painter, QTextDocument &document, const QString &title, int page, int pages,
                     const QSizeF &pageSize);
// Lays the document out on the device's pages and paints them.  Returns the
// error text; a stop by the progress is an error too.
QString paintReport(QTextDocument &document, QPagedPaintDevice &device, const QString &title,
                    const ReportPageProgress &progress = {});
// Without any window (QGuiApplication suffices, also offscreen): the report
// as an A4 PDF file.  Returns the error text, empty on success.
QString writeReportPdf(const QString &templatePath, const QString &title, ReportData &data, const QString &pdfFile);
QString writeReportPdf(QTextDocument &document, const QString &title, const QString &pdfFile,
                       const ReportPageProgress &progress = {});

} // namespace velmora::reports
