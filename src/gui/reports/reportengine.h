#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QPagedPaintDevice;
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
class ReportEngine final
{
public:
    explicit ReportEngine(QWidget *parent = nullptr);

    // Returns the error text, empty when the report was shown or printed.
    // pdfFile is used only with ReportDestination::Pdf.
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

// The filled report as a document ready for paper; nullptr with the error
// text when it cannot be made.
std::unique_ptr<QTextDocument> buildReportDocument(const QString &templatePath, const QString &title, ReportData &data,
                                                   QString *error);
// Lays the document out on the device's pages and paints them, with
// "title" and "Strana n od m" at the foot of each.  Returns the error text.
QString paintReport(QTextDocument &document, QPagedPaintDevice &device, const QString &title);
// Without any window (QGuiApplication suffices, also offscreen): the report
// as an A4 PDF file.  Returns the error text, empty on success.
QString writeReportPdf(const QString &templatePath, const QString &title, ReportData &data, const QString &pdfFile);
QString writeReportPdf(QTextDocument &document, const QString &title, const QString &pdfFile);

} // namespace velmora::reports
