/*
 * A dialogue mapping each extension to a room through LokalSoba: the grid shows a running number,
 * the extension and the room, and the current row fills the read-only extension field and the
 * editable room field. Typing in the room field enables "Upisi"; save stores the pair and reloads
 * the grid, staying on the same row position. On opening, dropEmptyRooms is called and the room
 * field is capped at the room width before the first read.
 */
#include "gui/desk/frmlokalsoba.h"

#include "core/db/database.h"
#include "core/desk/lokalsoba.h"
#include "core/foundation/editorrows.h"
#include "core/foundation/errors.h"
#include "core/foundation/logs.h"
#include "gui/desk/desktexts.h"
#include "gui/foundation/failure.h"
#include "gui/foundation/readonlygrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmLokalSoba");

// Grid widths of the old twip layout, in pixels.
constexpr int twips(int t)
{
    // Integer division, e.g. 1200 twips give 80 pixels and 400 give 26.
    return t / 15;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrmLokalSoba::FrmLokalSoba(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(Window);
    setWindowTitle(interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Lokali po sobama")));

    m_rows = new EditorRows({QString(), MessageOr(43, QStringLiteral("Lokal")), MessageOr(44, QStringLiteral("Soba"))},
                            this);
    // Column 0 is the running number, 1 the extension and 2 the room; showRow reads columns 1 and
    // 2.
    m_rows->setAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_rows->setAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
    m_rows->setAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridLokalSoba"));
    m_grid->setModel(m_rows);
    setupReadOnlyGrid(m_grid);
    m_grid->setColumnWidth(0, twips(400));
    m_grid->setColumnWidth(1, twips(1200));
    m_grid->setColumnWidth(2, twips(1200));

    m_extension = new QLineEdit(this);
    m_extension->setObjectName(QStringLiteral("TxtExtension"));
    // Only the room of an extension already listed can be changed.
    m_extension->setReadOnly(true);
    m_room = new QLineEdit(this);
    m_room->setObjectName(QStringLiteral("TxtSoba"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Broj &lokala"), m_extension);
    fields->addRow(QStringLiteral("Broj &Sobe"), m_room);

    m_save = button(QStringLiteral("CmdUpisi"), QStringLiteral("&Upisi"), this);
    m_end = button(QStringLiteral("CmdKraj"), QStringLiteral("&Kraj"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_end);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { showRow(current.row()); });
    // textEdited comes only from typing, so showRow's setText does not enable the button.
    connect(m_room, &QLineEdit::textEdited, this, [this] { m_save->setEnabled(true); });
    connect(m_save, &QPushButton::clicked, this, &FrmLokalSoba::save);
    connect(m_end, &QPushButton::clicked, this, &QDialog::close);

    try {
        LokalSoba map(m_conn);
        // This runs before the first reload, so the grid is read after it.
        map.dropEmptyRooms();
        const int width = map.roomWidth();
        // A width of zero or less leaves the field's length limit as it is.
        if (width > 0)
            m_room->setMaxLength(width);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 FormLoad ")), e);
    }
    reload();
}

void FrmLokalSoba::reload()
{
    // The current row is taken before the rows are replaced, to return to the same position.
    const int current = m_grid->currentIndex().row();
    QList<ExtensionRoom> rows;
    try {
        // On a failure rows stays empty and the grid is cleared.
        rows = LokalSoba(m_conn).extensions();
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 FormLoad ")), e);
    }
    // With the selection signals blocked, setRows and setCurrentIndex do not call showRow; it is
    // called once at the end.
    const QSignalBlocker block(m_grid->selectionModel());
    std::vector<QStringList> cells;
    cells.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        cells.push_back({QString::number(i + 1), rows[i].extension, rows[i].room});
    m_rows->setRows(std::move(cells));
    // The old row is clamped to the new count, e.g. row 5 with 3 rows gives 2, and no current row
    // (-1) gives 0.
    const int row = rows.isEmpty() ? -1 : qBound(0, current, int(rows.size()) - 1);
    if (row >= 0)
        m_grid->setCurrentIndex(m_rows->index(row, 1));
    showRow(row);
}

void FrmLokalSoba::showRow(int row)
{
    const bool valid = row >= 0 && row < m_rows->rowCount();
    m_extension->setText(valid ? m_rows->text(row, 1) : QString());
    m_room->setText(valid ? m_rows->text(row, 2) : QString());
    // The room is editable only with a row, and Save waits for the next edit.
    m_room->setEnabled(valid);
    m_save->setEnabled(false);
}

void FrmLokalSoba::save()
{
    // A missing extension or a blank room is ignored without a message.
    if (m_extension->text().isEmpty() || m_room->text().trimmed().isEmpty())
        return;
    try {
        // When store returns false, the grid is not reloaded and no message is shown.
        if (!LokalSoba(m_conn).store(m_extension->text(), m_room->text()))
            return;
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 CmdUpisi ")), e);
        return;
    }
    reload();
    m_save->setEnabled(false);
}

} // namespace velmora
