#include "reports/reportengine.h"

#include "foundation/appfolder.h"
#include "foundation/logs.h"
#include "foundation/plaintext.h"
#include "reports/reportdata.h"
#include "reports/reportrender.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace velmora::reports {

namespace {

QString caption()
{
    const QString name = AppFolder::executableName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

} // namespace

std::unique_ptr<QTextDocument> buildReportDocument(const QString &templatePath, const QString &title, ReportData &data,
                                                   QString *error)
{
    const RenderResult result = renderReport(templatePath, title, data);
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return nullptr;
    }
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The device's page margins are the margins.
    document->setDocumentMargin(0);
    document->setHtml(result.html);
    return document;
}

QString paintReport(QTextDocument &document, QPagedPaintDevice &device, const QString &title)
{
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("Izveštaj ne može da se pošalje na štampu ili u datoteku.");

    // Laid out for the device itself, so fonts and lengths come out at its
    // resolution; the last lines of each page leave room for the foot.
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    layout->setPaintDevice(&device);
    QFont footFont(document.defaultFont(), &device);
    footFont.setPointSizeF(7.5);
    const QFontMetricsF foot(footFont, &device);
    const qreal width = device.width();
    const qreal body = device.height() - 2 * foot.height();
    document.setPageSize(QSizeF(width, body));
    const int pages = document.pageCount();

    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("Strana %1 izveštaja ne može da se odštampa.").arg(page + 1);
        }
        painter.save();
        const QRectF clip(0, page * body, width, body);
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();

        painter.setFont(footFont);
        painter.setPen(Qt::black);
        const QRectF footRect(0, device.height() - foot.height(), width, foot.height());
        const QString number = QStringLiteral("Strana %1 od %2").arg(page + 1).arg(pages);
        const qreal numberWidth = foot.horizontalAdvance(number) + foot.averageCharWidth() * 4;
        painter.drawText(footRect, Qt::AlignRight | Qt::AlignVCenter, number);
        painter.drawText(footRect.adjusted(0, 0, -numberWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         foot.elidedText(title, Qt::ElideRight, width - numberWidth));
    }
    if (!painter.end())
        return QStringLiteral("Izveštaj ne može da se završi.");
    return QString();
}

QString writeReportPdf(QTextDocument &document, const QString &title, const QString &pdfFile)
{
    QPdfWriter writer(pdfFile);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Velmora"));
    const QString error = paintReport(document, writer, title);
    if (!error.isEmpty())
        return QStringLiteral("PDF datoteka %1 ne može da se upiše: %2").arg(pdfFile, error);
    return QString();
}

QString writeReportPdf(const QString &templatePath, const QString &title, ReportData &data, const QString &pdfFile)
{
    QString error;
    const std::unique_ptr<QTextDocument> document = buildReportDocument(templatePath, title, data, &error);
    if (!document)
        return error;
    return writeReportPdf(*document, title, pdfFile);
}

ReportEngine::ReportEngine(QWidget *parent) : m_parent(parent) {}

QString ReportEngine::fail(const QString &error) const
{
    UpisiGresku(QStringLiteral("ReportEngine"), error);
    if (m_parent)
        showPlainMessage(m_parent, caption(), error, QMessageBox::Warning);
    return error;
}

QString ReportEngine::start(const QString &templatePath, const QString &title, ReportData &data,
                            ReportDestination destination, const QString &pdfFile)
{
    QString error;
    std::unique_ptr<QTextDocument> document = buildReportDocument(templatePath, title, data, &error);
    if (!document)
        return fail(error);
    return deliver(std::move(document), title, destination, pdfFile);
}

QString ReportEngine::deliver(std::unique_ptr<QTextDocument> document, const QString &title,
                              ReportDestination destination, const QString &pdfFile)
{
    if (destination == ReportDestination::Pdf) {
        const QString error = writeReportPdf(*document, title, pdfFile);
        return error.isEmpty() ? error : fail(error);
    }

    if (destination == ReportDestination::Printer) {
        if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
            return fail(QStringLiteral("Nijedan štampač nije podešen."));
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        const QString error = paintReport(*document, printer, title);
        return error.isEmpty() ? error : fail(error);
    }

    // The window goes on while the preview is open; the preview owns the
    // document and closes with its parent window.
    auto *dialog = new QPrintPreviewDialog(m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->setWindowTitle(title.isEmpty() ? QStringLiteral("Izveštaj") : title);
    QTextDocument *shown = document.release();
    shown->setParent(dialog);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [shown, title](QPrinter *printer) { paintReport(*shown, *printer, title); });
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->show();
    m_preview = dialog;
    return QString();
}

} // namespace velmora::reports
