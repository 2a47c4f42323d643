/*
 * Turns HTML into an A4 portrait PDF held in memory, by printing a QTextDocument onto a QPdfWriter
 * that writes into a QBuffer over the returned bytes.
 */
#include "web/webpdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace velmora::web {

QByteArray htmlToPdf(const QString &html, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Velmora"));
        // 300 dpi, with 15 mm margins on every side.
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(html);
        // QTextDocument::print lays the pages out and numbers them.
        document.print(&writer);
    }
    return bytes;
}

} // namespace velmora::web
