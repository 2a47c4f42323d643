#include "desk/frmlokalsoba.h"

#include "db/database.h"
#include "desk/desktexts.h"
#include "desk/lokalsoba.h"
#include "foundation/errors.h"
#include "foundation/failure.h"
#include "foundation/logs.h"
#include "foundation/readonlygrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString Window = QStringLiteral("FrmLokalSoba");

// Grid widths of the old twip layout, in pixels.
constexpr int twips(int t)
{
    return t / 15;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

FrmLokalSoba::FrmLokalSoba(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(Window);
    setWindowTitle(interfaceText(QStringLiteral("FormCaptions"), Window, QStringLiteral("Lokali po sobama")));

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("GridLokalSoba"));
    m_grid->setHorizontalHeaderLabels(
        {QString(), MessageOr(43, QStringLiteral("Lokal")), MessageOr(44, QStringLiteral("Soba"))});
    setupReadOnlyGrid(m_grid);
    m_grid->setColumnWidth(0, twips(400));
    m_grid->setColumnWidth(1, twips(1200));
    m_grid->setColumnWidth(2, twips(1200));

    m_extension = new QLineEdit(this);
    m_extension->setObjectName(QStringLiteral("TxtExtension"));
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

    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    connect(m_room, &QLineEdit::textEdited, this, [this] { m_save->setEnabled(true); });
    connect(m_save, &QPushButton::clicked, this, &FrmLokalSoba::save);
    connect(m_end, &QPushButton::clicked, this, &QDialog::close);

    try {
        LokalSoba map(m_conn);
        map.dropEmptyRooms();
        const int width = map.roomWidth();
        if (width > 0)
            m_room->setMaxLength(width);
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 FormLoad ")), e);
    }
    reload();
}

void FrmLokalSoba::reload()
{
    const int current = m_grid->currentRow();
    QList<ExtensionRoom> rows;
    try {
        rows = LokalSoba(m_conn).extensions();
    } catch (const std::exception &e) {
        reportFailure(FailurePlace::message(QStringLiteral("%2 %1 FormLoad ")), e);
    }
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->setItem(i, 0, cell(QString::number(i + 1), Qt::AlignRight));
        m_grid->setItem(i, 1, cell(rows[i].extension, Qt::AlignHCenter));
        m_grid->setItem(i, 2, cell(rows[i].room, Qt::AlignHCenter));
    }
    const int row = rows.isEmpty() ? -1 : qBound(0, current, int(rows.size()) - 1);
    if (row >= 0)
        m_grid->setCurrentCell(row, 1);
    showRow(row);
}

void FrmLokalSoba::showRow(int row)
{
    const bool valid = row >= 0 && row < m_grid->rowCount();
    m_extension->setText(valid ? m_grid->item(row, 1)->text() : QString());
    m_room->setText(valid ? m_grid->item(row, 2)->text() : QString());
    m_room->setEnabled(valid);
    m_save->setEnabled(false);
}

void FrmLokalSoba::save()
{
    if (m_extension->text().isEmpty() || m_room->text().trimmed().isEmpty())
        return;
    try {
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
