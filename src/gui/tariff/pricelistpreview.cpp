/*
 * Builds the modal dialog that shows a parsed price-list import before anything is written: a
 * summary of counts, a read-only grid of the rows, the unreadable lines and the write and cancel
 * buttons. confirm runs it and reports whether the user accepted. The dialog only reads the
 * import; the writing is left to the caller.
 */
#include "gui/tariff/pricelistpreview.h"

#include "core/foundation/logs.h"
#include "core/tariff/tariffzones.h"
#include "gui/foundation/readonlygrid.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

PriceListPreview::PriceListPreview(const PriceListImport &import, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PriceListPreview"));
    setWindowTitle(QStringLiteral("Uvoz cenovnika"));
    using Change = PriceListImport::Change;

    auto *summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("LblPregled"));
    summary->setTextFormat(Qt::PlainText);
    // The last count is the number of error entries; those lines never appear in the grid.
    summary->setText(QStringLiteral("Novih: %1   Izmenjenih: %2   Bez izmene: %3   Neispravnih redova: %4")
                         .arg(import.count(Change::New))
                         .arg(import.count(Change::Changed))
                         .arg(import.count(Change::Unchanged))
                         .arg(import.errors.size()));

    // Rows that would change come first.
    std::vector<QStringList> cells;
    // One pass per change kind puts new rows first, then changed, then unchanged, keeping file
    // order within each group.
    for (Change change : {Change::New, Change::Changed, Change::Unchanged}) {
        for (const PriceListImport::Row &r : import.rows) {
            if (r.change == change)
                cells.push_back(
                    {QString::number(r.line), r.prefix, r.name, r.zone, amountText(r.start), changeText(r.change)});
        }
    }
    // Column 0 holds the file line number and column 4 the start price, so those two are
    // right-aligned.
    auto *model = new EditorRows({MessageOr(524, QStringLiteral("Red")), MessageOr(63, QStringLiteral("Pozivni")),
                                 MessageOr(64, QStringLiteral("Naziv")), MessageOr(525, QStringLiteral("Zona")),
                                 QStringLiteral("Start"), MessageOr(526, QStringLiteral("Promena"))}, this);
    model->setRows(std::move(cells));
    model->setAlignment(0, Qt::AlignRight);
    model->setAlignment(4, Qt::AlignRight);
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("GridPregled"));
    grid->setModel(model);
    setupReadOnlyGrid(grid, {.pick = GridPick::Rows, .oneLine = true, .rowPadding = 8});

    auto *errors = new QPlainTextEdit(this);
    errors->setObjectName(QStringLiteral("TxtGreske"));
    errors->setReadOnly(true);
    errors->setPlainText(errorLines(import).join(u'\n'));
    // The error box is always added to the layout but stays hidden when there are no errors.
    errors->setVisible(!import.errors.empty());
    errors->setMaximumHeight(errors->fontMetrics().lineSpacing() * 8);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *write = buttons->addButton(QStringLiteral("&Upiši"), QDialogButtonBox::AcceptRole);
    write->setObjectName(QStringLiteral("CmdUpisi"));
    // Write is enabled only when at least one row is new or changed; an import with nothing to
    // change can only be cancelled.
    write->setEnabled(import.count(Change::New) + import.count(Change::Changed) > 0);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Odustani"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CmdOdustani"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(grid, 1);
    if (!import.errors.empty())
        layout->addWidget(new QLabel(QStringLiteral("Redovi koji se ne upisuju:"), this));
    layout->addWidget(errors);
    layout->addWidget(buttons);

    // As wide as the columns need, within a small office screen.
    ensurePolished();
    grid->resizeColumnsToContents();
    // Width is both frames, the scroll bar, 24 pixels and each column plus 4. With a 1-pixel
    // frame, a 16-pixel bar and columns of 100 and 200, that is 2+16+24+104+204 = 350. The margins
    // are then added and the result is bounded between the size hint and 1200.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width() + 24;
    for (int c = 0; c < model->columnCount(); ++c)
        width += grid->columnWidth(c) + 4;
    // The last column is stretched only after the widths are measured, so it takes up the spare
    // width without changing the sum.
    grid->horizontalHeader()->setStretchLastSection(true);
    const QMargins margins = layout->contentsMargins();
    resize(qBound(sizeHint().width(), width + margins.left() + margins.right(), 1200), 560);
}

bool PriceListPreview::confirm(const PriceListImport &import, QWidget *parent)
{
    PriceListPreview preview(import, parent);
    // Closing the window counts as rejection; only the write button's accept returns true.
    return preview.exec() == QDialog::Accepted;
}

QStringList PriceListPreview::errorLines(const PriceListImport &import)
{
    QStringList lines;
    for (const PriceListImport::Error &e : import.errors)
        lines << QStringLiteral("Red %1: %2").arg(e.line).arg(e.text);
    return lines;
}

} // namespace velmora
