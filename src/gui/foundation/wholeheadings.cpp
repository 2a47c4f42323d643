/*
 * Keeps horizontal header sections at least as wide as their heading text. keepHeadingWhole marks
 * a header, then widens its sections at once and again whenever a section is resized, the section
 * count changes, or the model present at install changes its horizontal headings or resets.
 * keepHeadingsWhole applies this to every header view in a window.
 */
#include "gui/foundation/wholeheadings.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>

namespace velmora {

namespace {

// Marks a header already watched, so a second call adds no duplicate connections.
const char *const WholeProperty = "velmoraWholeHeadings";

int headingWidth(const QHeaderView *header, int section)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return 0;
    const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QFont font = header->font();
    const QVariant modelFont = model->headerData(section, header->orientation(), Qt::FontRole);
    if (modelFont.canConvert<QFont>())
        font = qvariant_cast<QFont>(modelFont);
    // Headings of the platform style are drawn bold on some platforms.
    font.setBold(true);
    const QFontMetrics fm(font);
    int width = 0;
    // A multi-line heading needs the width of its widest line.
    for (const QString &line : text.split(u'\n'))
        width = std::max(width, fm.horizontalAdvance(line));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int sortArrow = 0;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        sortArrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    // Text 60 pixels wide with margin 4 and no sort arrow needs 60 + 8 + 0 + 2 = 70 pixels.
    return width + 2 * margin + sortArrow + 2;
}

void widen(QHeaderView *header, int section)
{
    // Hidden and zero-width sections are left alone.
    if (section < 0 || header->isSectionHidden(section) || header->sectionSize(section) == 0)
        return;
    // Stretch and ResizeToContents sections are sized by the header itself, so only Interactive
    // and Fixed ones are widened.
    if (header->sectionResizeMode(section) != QHeaderView::Interactive &&
        header->sectionResizeMode(section) != QHeaderView::Fixed)
        return;
    const int wanted = headingWidth(header, section);
    // Sections only grow; the resize emits sectionResized again, but by then the size meets the
    // wanted width and the loop stops.
    if (header->sectionSize(section) < wanted)
        header->resizeSection(section, wanted);
}

void widenAll(QHeaderView *header)
{
    for (int s = 0; s < header->count(); ++s)
        widen(header, s);
}

} // namespace

void keepHeadingWhole(QHeaderView *header)
{
    if (!header || header->orientation() != Qt::Horizontal || header->property(WholeProperty).toBool())
        return;
    header->setProperty(WholeProperty, true);
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header](int section, int, int) { widen(header, section); });
    QObject::connect(header, &QHeaderView::sectionCountChanged, header, [header] { widenAll(header); });
    auto watchModel = [header] {
        if (QAbstractItemModel *model = header->model()) {
            QObject::connect(model, &QAbstractItemModel::headerDataChanged, header,
                             [header](Qt::Orientation o, int, int) {
                                 if (o == Qt::Horizontal)
                                     widenAll(header);
                             });
            QObject::connect(model, &QAbstractItemModel::modelReset, header, [header] { widenAll(header); });
        }
    };
    watchModel();
    widenAll(header);
}

void keepHeadingsWhole(QWidget *window)
{
    // Vertical headers are found too; keepHeadingWhole skips them.
    for (QHeaderView *header : window->findChildren<QHeaderView *>())
        keepHeadingWhole(header);
}

} // namespace velmora
